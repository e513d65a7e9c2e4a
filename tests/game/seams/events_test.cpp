// The game's runtime events against their declarations (game/events.cpp): every event the sources
// or the data tables send or hear is declared, and every declared event is both sent and heard, but
// for those whose declaration says who outside the game sends or hears it. A declared note that
// became untrue (the game hears the event now) fails too, so the notes never hide a new fault.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "game/declarations.h"
#include "game/seams/source_events.h"
#include "platform/core/seams.h"

namespace {

nlohmann::json readTable(const std::string& file) {
    std::ifstream in(std::string(HW_SOURCE_DIR) + "/" + file);
    return nlohmann::json::parse(in, nullptr, false);
}

void heardBy(seams::EventUse& use, const std::string& name, const std::string& file) { use.heard[name].push_back({file, 0}); }

// The data tables that listen: the tutorial's rules (their triggers and cancels; a run that ends
// raises the event named after its rule), the badge definitions and the pig-wizard visits.
std::set<std::string>& ruleNames() {
    static std::set<std::string> names;
    return names;
}

void addTables(seams::EventUse& use) {
    const std::string rulesFile = "assets/data/tutorial/tutorialrules.json";
    const auto rules = readTable(rulesFile);
    std::set<std::string> names;
    for (const auto& rule : rules["data"]["rules"])
        if (rule.contains("name")) names.insert(rule["name"].get<std::string>());
    for (const auto& rule : rules["data"]["rules"])
        for (const char* field : {"event", "cancelEvent"}) {
            if (!rule.contains(field)) continue;
            const auto& v = rule[field];
            if (v.is_string()) heardBy(use, v.get<std::string>(), rulesFile);
            for (const auto& e : v.is_array() ? v : nlohmann::json::array()) heardBy(use, e.get<std::string>(), rulesFile);
        }
    for (const auto& [name, at] : use.heard)
        if (names.count(name)) use.sent[name].push_back({rulesFile, 0});
    ruleNames() = names;
    const std::string badgeFile = "assets/data/AchievementData.json";
    const auto badges = readTable(badgeFile);
    for (const auto& [id, row] : badges["data"].items())
        for (const char* field : {"event", "flagEvent"})
            if (row.contains(field)) heardBy(use, row[field].get<std::string>(), badgeFile);
    const std::string wizardFile = "assets/data/pigWizardEvents.json";
    const auto visits = readTable(wizardFile);
    for (const auto& visit : visits["data"])
        if (visit.contains("event")) heardBy(use, visit["event"].get<std::string>(), wizardFile);
}

const seams::EventUse& gameEvents() {
    static const seams::EventUse use = [] {
        auto u = seams::scan(seams::readTree(std::string(HW_SOURCE_DIR) + "/src"));
        addTables(u);
        return u;
    }();
    return use;
}

std::string where(const std::vector<seams::Place>& at) {
    std::string out;
    for (const auto& p : at) out += (out.empty() ? "" : ", ") + p.file + ":" + std::to_string(p.line);
    return out;
}

bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// The reader on the forms the game writes: a name sent and one heard each way, a constant, a
// local picked by a ternary, a range-for of listeners, a comparison; texts in comments and a
// name that is only a table's value count for nothing.
TEST(EventSeams, TheReaderKnowsTheGamesForms) {
    const std::string header = R"src(
class Cloud { public:
    static constexpr const char* kGoneEvent = "evtCloudGone";  // "evtInAComment"
};)src";
    const std::string source = R"src(
void Cloud::go() {
    platform::runtime().dispatchEvent(tbl({{"name", Cloud::kGoneEvent}}));
    dispatch(tbl({{"name", "evtSentNowhere"}, {"egg", Value("evtOnlyAValue")}}));
    const char* evt = wet ? "evtRainA" : "evtRainB";
    after(50, [evt] { platform::runtime().dispatchEvent(tbl({{"name", evt}})); });
    /* listen("evtInABlock", f); */
    if (e["name"].toString() == "evtCompared") return;
    auto s = R"x(listen("evtInARawText", f))x";
}
void Sky::start() {
    id = platform::runtime().addEventListener(Cloud::kGoneEvent, fn);
    for (const char* name : {"evtRainA", "evtHeardOnly"}) listen(name, fn);
    on('"', "evtRainB");
}
)src";
    const auto use = seams::scan({seams::Source::parse("cloud.h", header), seams::Source::parse("cloud.cpp", source)});
    auto names = [](const std::map<std::string, std::vector<seams::Place>>& m) {
        std::set<std::string> out;
        for (const auto& [n, at] : m) out.insert(n);
        return out;
    };
    EXPECT_EQ(names(use.sent), (std::set<std::string>{"evtCloudGone", "evtRainA", "evtRainB", "evtSentNowhere"}));
    EXPECT_EQ(names(use.heard), (std::set<std::string>{"evtCloudGone", "evtCompared", "evtHeardOnly", "evtRainA", "evtRainB"}));
    ASSERT_EQ(use.sent.at("evtSentNowhere").size(), 1u);
    EXPECT_EQ(use.sent.at("evtSentNowhere")[0].file, "cloud.cpp");
    EXPECT_EQ(use.sent.at("evtSentNowhere")[0].line, 4);
}

TEST(EventSeams, EveryEventTheGameNamesIsDeclared) {
    game::declareSeams();
    const auto& use = gameEvents();
    ASSERT_GT(use.sent.size(), 50u) << "the sources were not found under " << HW_SOURCE_DIR;
    for (const auto* uses : {&use.sent, &use.heard})
        for (const auto& [name, at] : *uses)
            if (!platform::seams::event(name) && !ruleNames().count(name))  // a rule's run raises its own name
                ADD_FAILURE() << "\"" << name << "\" is used (" << where(at) << ") and declared nowhere (game/events.cpp)";
}

TEST(EventSeams, EveryDeclaredEventIsSentAndHeard) {
    game::declareSeams();
    const auto& use = gameEvents();
    for (const auto* shape : platform::seams::events()) {
        if (startsWith(shape->where, "tests/")) continue;  // a test's own probe
        // The platform's own events ("touch", "key", "enterFrame"...) are declared as the platform
        // sends them; the reader follows the game's names only.
        if (!platform::seams::isGameEventName(shape->name)) continue;
        const std::string& name = shape->name;
        const bool sentOutside = shape->outside.find("sent by") != std::string::npos,
                   heardOutside = shape->outside.find("heard by") != std::string::npos;
        if (!use.sent.count(name) && !sentOutside)
            ADD_FAILURE() << "\"" << name << "\" is declared and nothing sends it"
                          << (use.heard.count(name) ? " (heard at " + where(use.heard.at(name)) + ")" : "");
        if (!use.heard.count(name) && !heardOutside)
            ADD_FAILURE() << "\"" << name << "\" is sent (" << (use.sent.count(name) ? where(use.sent.at(name)) : "")
                          << ") and nothing hears it; if only the outside does, its declaration says who";
        if (heardOutside && use.heard.count(name))
            ADD_FAILURE() << "\"" << name << "\" is heard in the game now (" << where(use.heard.at(name)) << "): drop its note";
        if (sentOutside && use.sent.count(name))
            ADD_FAILURE() << "\"" << name << "\" is sent in the game now (" << where(use.sent.at(name)) << "): drop its note";
    }
}

}  // namespace

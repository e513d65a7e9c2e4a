// The screen checks of the tour (screen_check.h) over every screen the journeys of tests/journeys
// reach, as a player meets them in the shipped game, in each of the game's languages: each
// screenshot of a journey with the tree dumped beside it. A fault the checks find fails the test
// unless it is accepted on purpose (kAccepted) or listed as known (journey_findings.h), and a
// listed fault that no longer comes fails it too, so the list is deleted as the screens are
// mended. The pictures go to build/shots/journeys/ (English) and build/shots/journeys/CODE/.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "game/run/hatchwell_process.h"
#include "game/run/screen_lint.h"
#include "platform/value/json.h"
#include "support/online_world.h"

namespace {

namespace fs = std::filesystem;
using platform::Value;
using hwtour::Accepted;

// Faults of the journeys' screens accepted on purpose, each with its reason.
const Accepted kAccepted[] = {
    // The wallet waits beyond the right edge and slides in when a scene asks for it.
    {"", "off-screen", "coinDisplay", "the wallet parked to slide in"},
    // The title's blobs rise at random over the whole screen, its version and notice lines too.
    {"", "text-covered", "/ risingblob", "a rising blob of the title"},
    // Falling weather drifts in front of the yards and the neighbourhood, a few specks at a time.
    {"", "text-covered", "/ art/neighborhood/weather/", "falling weather"},
    // The nursery's ring of baskets seen from the front: a back basket stands behind the front one.
    {"", "overlap", "a basket: 3 / a basket: 2", "the ring's back basket behind its front one"},
    // The ring's left basket stands on the table before the back door's foot, its egg's wish cloud
    // beside the door's middle: a tap there opens the door (the front check).
    {"", "overlap", "backDoor / a basket: ", "the left basket before the back door's foot"},
    // While the homeland question is open the wallet slides in over the top of the yard's add
    // button, which that question disables (drawn faded) until it is answered.
    {"returning-days-10-homeland", "overlap", "group / housec", "the disabled add button under the wallet"},
    // The adoption line-up turns sideways under the edge of the shop's panel.
    {"", "overlap", "qvCoverFlow / art/menus/inventory/bx_shelf_landscape", "the line-up under the panel's edge"},
    // The rays turning behind a new best score are a decoration, not the score's frame.
    {"-results", "text-past-rim", "/ newBestSpinner", "the new-best rays behind the score"},
    // The old price of a sale is struck through on purpose.
    {"", "text-covered", "/ crossout", "the sale's strike-through"},
    // The neighbourhood's new-mail bubble bobs on its mailbox; a tap on either opens the mailbox.
    {"", "overlap", "mailbox / mailIcon", "one target drawn as two pictures"},
    // The hatch's rising sparkles and the growth's puff and rays pass over the texts in a moment.
    {"", "text-covered", "/ art/menus/multiplayer/goldegg_sparkles", "a passing sparkle"},
    {"", "text-covered", "/ art/particles/partsmoke.png", "the growth's passing puff"},
    {"", "text-covered", "/ art/fx/rays.png", "the growth's passing rays"},
};

#include "game/run/journey_findings.h"

// Whether a list's languages ("" for all, else codes apart by spaces) hold this one.
bool speaks(const std::string& languages, const std::string& code) {
    if (languages.empty()) return true;
    std::istringstream in(languages);
    for (std::string c; in >> c;)
        if (c == code) return true;
    return false;
}

bool matches(const Finding& k, const std::string& language, const std::string& screen, const hwtour::Fault& f) {
    // An entry without an object stands for every fault of its kind on the screen (a bubble's
    // words, each a text of its own, cut by the screen's edge).
    return speaks(k.languages, language) && screen.find(k.screen) != std::string::npos && f.kind == k.kind &&
           (!*k.what || f.what.find(hwtour::whatIn(language, k.what)) != std::string::npos);
}

// A part of a run: a journey's steps, whole or up to the screenshot whose name ends in
// "-" + upTo + ".png"; lint false plays them without their screenshots (another journey checks them).
struct Part {
    const char* script;
    const char* upTo = nullptr;
    bool lint = true;
};
// One run of hatchwell from its start time on the folder the runs before left.
struct Leg {
    std::vector<Part> parts;
    const char* start;
};
struct Journey {
    const char* name;
    std::vector<Leg> legs;
    bool online = false;           // against a test online world
    const char* languages = "";    // the languages it is walked in ("" for all, else codes apart by spaces)
};

const Part kFirstDay{"first-day.json", nullptr, false};
const char* const kDay1 = "2027-03-01T09:00:00";

const Journey kJourneys[] = {
    // The first day from an empty folder, then its return from the title.
    {"first_day", {{{{"first-day.json"}}, kDay1}, {{{"returning.json"}}, "2027-03-02T18:00:00"}}},
    // The way off the first day to the neighbourhood and its house.
    {"first_day_hood", {{{{"first-day.json", "nursery-again", false}, {"first-day-hood.json"}}, kDay1}}},
    // The online world on the folder the first day left.
    {"online_world", {{{kFirstDay}, kDay1}, {{{"online-world.json"}}, "2027-03-02T17:00:00"}}, true},
    // A returning player's three days on that folder: the first two in one run (the game sent to
    // the background overnight), the third after a restart.
    {"returning_days",
     {{{kFirstDay}, kDay1}, {{{"returning-days.json"}}, "2027-03-02T10:00:00"}, {{{"returning-days-3.json"}}, "2027-03-04T10:30:00"}}},
};

std::string shotStem(const Value& step) {
    const std::string s = step["screenshot"].toString("");
    return s.size() > 4 ? s.substr(0, s.size() - 4) : "";
}

bool endsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

struct InLanguage {
    const Journey* journey;
    const char* language;
};

class JourneyLint : public hwrun::HatchwellProcess, public ::testing::WithParamInterface<InLanguage> {
protected:
    std::string shots = std::string(HW_BUILD_DIR) + "/../shots/journeys";
    std::string language;

    // The runs' folder under the build folder, where a cleaner of /tmp leaves it alone: the runs
    // write into it for minutes.
    void SetUp() override {
        HatchwellProcess::SetUp();
        if (root.empty()) return;
        fs::remove_all(root);
        root = std::string(HW_BUILD_DIR) + "/journey_lint/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : root)
            if (c == ' ') c = '_';
        fs::remove_all(root);
        fs::create_directories(root);
    }

    // The leg's steps as one script, a tree dump after each screenshot kept; its screens in order.
    Value stepsOf(const Leg& leg, std::vector<std::string>& screens) {
        auto out = platform::Table::make();
        for (const Part& p : leg.parts) {
            std::string text;
            EXPECT_TRUE(platform::readFile(std::string(HW_SOURCE_DIR) + "/tests/journeys/" + p.script, text)) << p.script;
            const Value steps = platform::jsonDecode(text);
            bool reached = !p.upTo;
            for (size_t i = 1; i <= steps.length(); ++i) {
                const Value s = steps[static_cast<int>(i)];
                const std::string stem = shotStem(s);
                if (stem.empty()) {
                    out->append(s);
                    continue;
                }
                if (p.lint) {
                    out->append(s);
                    out->append(platform::tbl({{"dump-tree", stem + ".json"}}));
                    screens.push_back(stem);
                }
                if (p.upTo && endsWith(stem, std::string("-") + p.upTo)) {
                    reached = true;
                    break;
                }
            }
            EXPECT_TRUE(reached) << p.script << " has no stop " << p.upTo;
        }
        return Value(out);
    }
};

TEST_P(JourneyLint, EveryScreenPassesTheScreenChecks) {
    const Journey& j = *GetParam().journey;
    language = GetParam().language;
    if (language != "en") shots += "/" + language;
    fs::create_directories(shots);
    fs::create_directories(path("data"));

    std::unique_ptr<testonline::World> world;
    if (j.online) {
        // The seeded world, its invitation paid for by the inviter (a first-day player has no charms).
        std::ifstream seedFile(testonline::defaultSeeds());
        testonline::json seeds = testonline::json::parse(seedFile, nullptr, false);
        ASSERT_TRUE(seeds.is_object());
        seeds["invitations"][0]["MultiEggData"]["payForFriends"] = true;
        ASSERT_TRUE(platform::writeFile(path("world.json"), seeds.dump()));
        world = std::make_unique<testonline::World>(path("world.json"));
        ASSERT_TRUE(world->seeded() && world->start());
    }

    std::vector<std::string> screens, faults;
    // The faults found, one "screen, kind, what, detail" a line apart by tabs, for the lists.
    std::ofstream found(shots + "/" + j.name + ".faults");
    unsetenv("HW_ENV");
    unsetenv("HW_GALLERY");
    for (size_t n = 0; n < j.legs.size(); ++n) {
        const Leg& leg = j.legs[n];
        const size_t before = screens.size();
        const std::string script = "leg" + std::to_string(n) + ".json";
        ASSERT_TRUE(platform::writeFile(path(script), platform::jsonEncode(stepsOf(leg, screens), true)));
        if (world) setenv("HW_ONLINE_ADDRESS", world->address().c_str(), 1);
        // Each frame drawn as the window draws it: a screen where nothing moves draws none.
        setenv("HW_DRAWN_FRAMES", hwtour::kDrawnFramesMs, 1);
        const hwrun::Result r = finish(start({"--headless", "--language", language, "--data-dir", path("data"), "--start-time", leg.start,
                                              "--script", path(script)}),
                                       std::chrono::seconds(240));
        unsetenv("HW_DRAWN_FRAMES");
        unsetenv("HW_ONLINE_ADDRESS");
        std::string why;
        platform::writeFile(shots + "/" + j.name + "_leg" + std::to_string(n) + ".log", r.err, &why);
        EXPECT_EQ(r.code, 0) << "leg " << n << " of " << j.name << " failed:\n" << r.err.substr(r.err.size() > 4000 ? r.err.size() - 4000 : 0);
        if (screens.size() > before)
            for (const auto& s : hwtour::standInsOf(r.err)) faults.push_back(std::string(leg.parts.back().script) + ": stand-in drawn: " + s);
        for (const auto& u : hwtour::unsavedChangesOf(r.err)) faults.push_back("leg " + std::to_string(n) + ": " + u);
        for (const auto& d : hwtour::drawnAtRestOf(r.err)) {
            const bool checked = std::find(screens.begin() + static_cast<long>(before), screens.end(), d.screen) != screens.end();
            if (checked && !hwtour::acceptedBy(kAccepted, language, d.screen, hwtour::Fault{"drawn-at-rest", d.why, ""}))
                faults.push_back(d.screen + ": drawn-at-rest: " + d.why);
        }
    }
    if (world) world->stop();

    // Each screen's faults: accepted, known (each listed one must still come), or a fault.
    std::set<const Finding*> seen;
    for (const auto& screen : screens) {
        std::vector<hwtour::Fault> faultsOf;
        std::string why;
        if (!hwtour::lintScreen(root, screen, faultsOf, why)) {
            ADD_FAILURE() << screen << " was not reached";
            continue;
        }
        EXPECT_TRUE(why.empty()) << why;
        std::set<std::string> lines;
        for (const auto& f : faultsOf) {
            if (hwtour::acceptedBy(kAccepted, language, screen, f)) continue;
            const Finding* known = nullptr;
            for (const auto* list : {&kBeingMended, &kJourneyOpen})
                for (const Finding& k : *list)
                    if (!known && matches(k, language, screen, f)) known = &k;
            found << screen << '\t' << f.kind << '\t' << f.what << '\t' << f.detail << '\n';
            if (known) seen.insert(known);
            else if (const std::string line = hwtour::faultLine(screen, f); lines.insert(line).second) faults.push_back(line);
        }
        for (const char* ext : {".png", ".json"})
            fs::copy_file(path(screen + ext), shots + "/" + screen + ext, fs::copy_options::overwrite_existing);
    }
    std::string all;
    for (const auto& f : faults) all += "  " + f + "\n";
    EXPECT_TRUE(faults.empty()) << language << ": " << faults.size() << " faults:\n" << all;
    // A listed fault of a screen this journey checks that no longer comes: its screen was mended.
    for (const auto* list : {&kBeingMended, &kJourneyOpen})
        for (const Finding& k : *list) {
            if (!speaks(k.languages, language) || seen.count(&k)) continue;
            const bool mine = std::any_of(screens.begin(), screens.end(), [&](const std::string& s) { return s.find(k.screen) != std::string::npos; });
            EXPECT_FALSE(mine) << language << ": " << k.screen << ": " << k.kind << ": " << k.what
                               << " is no longer found: delete it from journey_findings.h";
        }
}

std::vector<InLanguage> everyJourneyInEveryLanguage() {
    std::vector<InLanguage> out;
    for (const char* l : hwtour::kLanguages)
        for (const Journey& j : kJourneys)
            if (speaks(j.languages, l)) out.push_back({&j, l});
    return out;
}

void PrintTo(const InLanguage& p, std::ostream* os) { *os << p.journey->name << " in " << p.language; }

INSTANTIATE_TEST_SUITE_P(Journeys, JourneyLint, ::testing::ValuesIn(everyJourneyInEveryLanguage()),
                         [](const ::testing::TestParamInfo<InLanguage>& i) {
                             const std::string name = i.param.journey->name;
                             return i.param.language == std::string("en") ? name : name + "_" + i.param.language;
                         });

}  // namespace

// A day away while the care scene is open: the game is suspended, the wall clock moves on and the
// game resumes; the scene must then show what the needs say (the egg's look, the meters, the alert)
// without a restart.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <utility>
#include <string>

#include "game/data/models/modelEgg.h"
#include "game/run/care_save.h"
#include "game/run/hatchwell_process.h"
#include "platform/core/files.h"
#include "platform/value/json.h"

using platform::Value;

namespace {

// The mouth's state in a dump ("cute" for an image named "mouth:cute"), "" without one.
std::string mouthState(const Value& tree) {
    Value mouth = hwrun::findNode(tree, "mouth");
    Value kids = mouth["children"];
    for (size_t i = 1; kids.isTable() && i <= kids.length(); ++i) {
        const std::string n = kids[static_cast<int>(i)]["name"].toString("");
        if (n.rfind("mouth:", 0) == 0) return n.substr(6);
    }
    return "";
}

// A care meter's visible fill ("greenFill" or "redFill") and how far its top stands below the top
// of the meter's back, in points: a fill slides down inside its mask as the need empties.
std::pair<std::string, double> meterFill(const Value& tree, const std::string& meter) {
    Value mask = hwrun::findNode(hwrun::findNode(tree, "CareMeter_" + meter), "fillMaskGroup");
    const double top = mask["children"][1]["bounds"][2].toNumber(0);
    for (const char* name : {"greenFill", "redFill"}) {
        Value f = hwrun::findNode(mask, name);
        if (f.isTable() && f["isVisible"].toBool(true)) return {name, f["bounds"][2].toNumber(0) - top};
    }
    return {"", 0};
}

class HatchwellResume : public hwrun::HatchwellProcess {};

TEST_F(HatchwellResume, ADayAwayShowsOnTheCareSceneAtResume) {
    ASSERT_TRUE(hwcare::writeCareSave(path("data")));
    std::string why;
    ASSERT_TRUE(util::installRequire(&why)) << why;
    ASSERT_TRUE(platform::writeFile(path("away.json"), R"([{"wait": 3500},
        {"touch": [480, 300], "phase": "began"}, {"touch": [480, 300], "phase": "ended"}, {"wait": 4000},
        {"touch": [480, 330], "phase": "began"}, {"touch": [480, 330], "phase": "ended"}, {"wait": 2000},
        {"touch": [480, 450], "phase": "began"}, {"touch": [480, 450], "phase": "ended"}, {"wait": 2500},
        {"screenshot": "before.png"}, {"dump-tree": "before.json"},
        {"system": "suspend"}, {"advance-clock": 86400}, {"system": "resume"}, {"wait": 1500},
        {"screenshot": "after.png"}, {"dump-tree": "after.json"}])"));
    // A fixed seed: which need the egg asks for at resume is drawn, and the draws come from the
    // start's second without one.
    setenv("HW_ENV", "dev", 1);
    setenv("HW_RANDOM_SEED", "1", 1);
    hwrun::Result r = run({"--headless", "--data-dir", path("data"), "--script", path("away.json")});
    unsetenv("HW_RANDOM_SEED");
    unsetenv("HW_ENV");
    ASSERT_EQ(r.code, 0) << r.err;
    Value before = readTree("before.json"), after = readTree("after.json");
    ASSERT_TRUE(hwrun::findNode(before, "vGame").isTable()) << "not in the care scene";
    ASSERT_TRUE(hwrun::findNode(after, "vGame").isTable()) << "the resume left the care scene";
    // A well cared-for egg smiles; after a day without food, rest or play it does not.
    const std::string was = mouthState(before), is = mouthState(after);
    EXPECT_TRUE(was == "happy" || was == "cute" || was == "cuter") << was;
    EXPECT_FALSE(is.empty() || is == "happy" || is == "cute" || is == "cuter") << is;
    for (const char* meter : {"food", "energy", "mood"}) {
        auto [wasFill, wasDrop] = meterFill(before, meter);
        auto [isFill, isDrop] = meterFill(after, meter);
        EXPECT_EQ(wasFill, "greenFill") << meter;
        EXPECT_EQ(isFill, "redFill") << meter << " is not red after a day away";
        // Empty: the fill has slid down past where any fed, rested or happy meter stood.
        EXPECT_GT(isDrop, wasDrop + 20) << meter;
        EXPECT_GT(isDrop, 100) << meter << " still shows a fill after a day away";
    }
    // The egg asks for what it lacks: its request bubble is up.
    Value ask = hwrun::findNode(after, "eggPrefImage");
    EXPECT_TRUE(ask.isTable() && ask["isVisible"].toBool(true)) << "no request at resume";
}

// The care scene's egg visible in the dump, its feral note in the nursery's basket.
bool eggShown(const Value& tree) {
    Value actor = hwrun::findNode(hwrun::findNode(tree, "vGame"), "zaririactor");
    return actor.isTable() && actor["isVisible"].toBool(true);
}
bool runawayNoteShown(const Value& tree) {
    Value note = hwrun::findNode(hwrun::findNode(tree, "vNursery"), "feralNote");
    return note.isTable() && note["isVisible"].toBool(true);
}

// Thirty days away while the care scene is open, with the runaway time a care session leaves
// (the push service's feral moment) falling in the time away: the egg leaves at resume and the
// player sees what a restart shows, the nursery with the runaway note in the egg's basket, not the
// egg sitting on as if nothing happened. The back key there leads on to the neighbourhood.
TEST_F(HatchwellResume, ThirtyDaysAwayShowTheRunawayAtResumeAsARestartDoes) {
    ASSERT_TRUE(hwcare::writeCareSave(path("data"), 1, [](game::Application& app) {
        for (const auto& [id, egg] : app.manager->eggs) egg->data.set("feralNotif", platform::engine().clock.wallSeconds() + 86400);
    }));
    std::string why;
    ASSERT_TRUE(util::installRequire(&why)) << why;
    const char* toCare = R"({"wait": 3500},
        {"touch": [480, 300], "phase": "began"}, {"touch": [480, 300], "phase": "ended"}, {"wait": 4000},
        {"touch": [480, 330], "phase": "began"}, {"touch": [480, 330], "phase": "ended"}, {"wait": 2000},
        {"touch": [480, 450], "phase": "began"}, {"touch": [480, 450], "phase": "ended"}, {"wait": 2500},)";
    ASSERT_TRUE(platform::writeFile(path("away.json"), std::string("[") + toCare + R"(
        {"dump-tree": "before.json"},
        {"system": "suspend"}, {"advance-clock": 2592000}, {"system": "resume"}, {"wait": 3000},
        {"screenshot": "after.png"}, {"dump-tree": "after.json"},
        {"key": "back"}, {"wait": 3000}, {"screenshot": "after_back.png"}, {"dump-tree": "after_back.json"}])"));
    // The restart: the same folder thirty days on, through the title and the house.
    // real time: the child's wall clock starts from the system's, so "30 days on" is from it
    const std::time_t later = std::time(nullptr) + 30 * 86400 + 60;
    char at[32];
    std::strftime(at, sizeof at, "%Y-%m-%dT%H:%M:%S", std::localtime(&later));
    ASSERT_TRUE(platform::writeFile(path("restart.json"), R"([{"wait": 3500},
        {"touch": [480, 300], "phase": "began"}, {"touch": [480, 300], "phase": "ended"}, {"wait": 4000},
        {"touch": [480, 330], "phase": "began"}, {"touch": [480, 330], "phase": "ended"}, {"wait": 3000},
        {"dump-tree": "restart.json.tree"}])"));
    // The pictures land beside the scripts, where the test reads them; $HW_SHOTS gets copies.
    const std::string shots = keptShots();
    setenv("HW_ENV", "dev", 1);
    hwrun::Result r = run({"--headless", "--data-dir", path("data"), "--script", path("away.json")});
    ASSERT_EQ(r.code, 0) << r.err;
    Value saved = readBack(path("data"));
    std::filesystem::copy(path("data"), path("restarted"));
    hwrun::Result again = run({"--headless", "--data-dir", path("restarted"), "--start-time", at, "--script", path("restart.json")});
    unsetenv("HW_ENV");
    ASSERT_EQ(again.code, 0) << again.err;
    if (std::filesystem::is_directory(shots))
        for (const char* shot : {"after.png", "after_back.png"})
            std::filesystem::copy_file(path(shot), shots + "/away30_" + shot, std::filesystem::copy_options::overwrite_existing);

    Value before = readTree("before.json"), after = readTree("after.json"), restart = readTree("restart.json.tree");
    ASSERT_TRUE(eggShown(before)) << "not in the care scene";
    ASSERT_TRUE(runawayNoteShown(restart)) << "a restart shows no runaway: the egg did not leave";
    EXPECT_FALSE(eggShown(after)) << "the egg still sits in the care scene after it left";
    EXPECT_TRUE(runawayNoteShown(after)) << "the resume shows no runaway note, where a restart does";
    Value eggs = saved["eggs"];
    ASSERT_TRUE(eggs.isTable());
    eggs.table()->forEach([](const Value&, const Value& egg) {
        EXPECT_EQ(egg["status"].toString(), "feral") << "the egg is saved as what the nursery shows";
        return true;
    });
    // The nursery's back key leads on.
    Value back = readTree("after_back.json");
    EXPECT_TRUE(hwrun::findNode(back, "vNhood").isTable()) << "the back key left no way on";
}

}  // namespace

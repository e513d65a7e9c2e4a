// The nursery's multiplayer hint as a player's run meets it: the carousel turns to an empty basket,
// the shop-keeper points at its multiplayer button, a tap on the single-player adopt button beside
// it is not lost halfway to his lock, and he stands clear of the exit button.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelUser.h"
#include "game/run/hatchwell_process.h"
#include "platform/core/files.h"
#include "platform/render/image_io.h"
#include "platform/value/json.h"
#include "support/script_runs.h"

namespace {

namespace fs = std::filesystem;
using platform::tbl;
using platform::Value;

class HatchwellHintLock : public hwrun::HatchwellProcess {};

platform::Bounds boundsOf(const Value& n) {
    const Value b = n["bounds"];
    return b.length() == 4 ? platform::Bounds::box(b[1].toNumber(), b[2].toNumber(), b[3].toNumber(), b[4].toNumber())
                           : platform::Bounds();
}


// A player past the tutorial and the first adoption after it: an egg in basket 1, basket 2 bought
// and empty (both adopt buttons: a second egg has been had).
void writeSave(const fs::path& data) {
    fs::create_directories(data);
    hwscript::writeSave(data, [](game::Application& app) {
        auto user = app.manager->sessionUser();
        for (const char* f : {"tutIntro", "tutNursery", "tutGame", "tutAll"}) user->sess(f, "done");
        for (int b : {1, 2}) user->unlockBasket(b);
        user->data.set("totaleggs", 2);
        app.manager->setLSItem("FirstNonTutorialAdoptioncompleted", 1);
        auto house = data::models::sessionHouse();
        ASSERT_TRUE(house);
        app.manager->createEgg(tbl({{"houseid", house->_id}, {"basketid", 1}, {"name", "Pip"}, {"eggtype", "normal"}}),
                               [](const Value&, const std::shared_ptr<data::models::modelBase>& e, const Value&) { ASSERT_TRUE(e); });
    });
}

// The steps to the nursery, the carousel turned from the egg to the empty basket, and a tap on its
// single-player adopt button (down, then up 100 ms later) `at` ms after the turn.
std::string steps(int at) {
    return R"([{"wait": 500}, {"touch": [480, 300], "phase": "began"}, {"touch": [480, 300], "phase": "ended"},
 {"wait": 3500}, {"touch": [480, 330], "phase": "began"}, {"touch": [480, 330], "phase": "ended"},
 {"wait": 5000}, {"touch": [300, 250], "phase": "began"}, {"wait": 50}, {"touch": [330, 250], "phase": "moved"},
 {"wait": 50}, {"touch": [420, 250], "phase": "moved"}, {"wait": 50}, {"touch": [720, 250], "phase": "moved"},
 {"wait": 300}, {"touch": [720, 250], "phase": "ended"}, {"wait": )" +
           std::to_string(at - 300) + R"(}, {"screenshot": "before.png"}, {"dump-tree": "before.json"},
 {"touch": [406, 463], "phase": "began", "id": 2}, {"wait": 40}, {"dump-tree": "held.json"}, {"wait": 60},
 {"touch": [406, 463], "phase": "ended", "id": 2},
 {"wait": 2500}, {"screenshot": "after.png"}, {"dump-tree": "after.json"}])";
}

// The tap lands on the button while the hint comes: before his lock, under its start, inside it
// and after it. A press under way when the lock starts is the player's; one that starts inside the
// lock is held, visibly: the hint's finger nods at it, and the scene stays.
TEST_F(HatchwellHintLock, ATapOnTheAdoptButtonIsNotLostHalfwayToTheHint) {
    struct Case {
        int at;       // ms after the turn
        bool opens;   // the adoption shop opens
    } cases[] = {{900, true}, {1000, true}, {1700, false}, {2500, false}, {3500, true}};
    const fs::path data = path("data");
    writeSave(data);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at);
        const fs::path run = path("at" + std::to_string(c.at));
        fs::create_directories(run);
        fs::copy(data, run / "data", fs::copy_options::recursive);
        ASSERT_TRUE(platform::writeFile((run / "steps.json").string(), steps(c.at)));
        const hwrun::Result r = this->run({"--headless", "--data-dir", (run / "data").string(), "--script", (run / "steps.json").string()});
        ASSERT_EQ(r.code, 0) << r.err;
        std::string before, after;
        ASSERT_TRUE(platform::readFile((run / "before.json").string(), before));
        ASSERT_TRUE(platform::readFile((run / "after.json").string(), after));
        const Value b = platform::jsonDecode(before);
        const Value button = hwrun::findNode(b, "isSinglePlayerAdopt");
        ASSERT_TRUE(button["isVisible"].truthy()) << "the empty basket in front";
        EXPECT_EQ(after.find("\"vAdoption\"") != std::string::npos, c.opens) << "the adoption shop";
        EXPECT_EQ(after.find("\"vNursery\"") != std::string::npos, !c.opens) << "the nursery";
        if (c.opens) continue;
        // Held where the player sees it: the hint's pointing finger nods at the press, and is back
        // at its size after it.
        std::string held;
        ASSERT_TRUE(platform::readFile((run / "held.json").string(), held));
        const auto scaleOf = [](const Value& tree) { return hwrun::findNode(tree, "gesture")["xScale"].toNumber(1); };
        ASSERT_TRUE(hwrun::findNode(b, "gesture")["isVisible"].truthy()) << "the hint points at the multiplayer button";
        EXPECT_NEAR(scaleOf(b), 1, 1e-6);
        EXPECT_LT(scaleOf(platform::jsonDecode(held)), 0.99) << "the finger nods at the held press";
        // His word on the screen; the exit button shows as drawn, its red, not his cloud
        // (the egg's basket beside him leaves him no height clear of everything).
        const Value a = platform::jsonDecode(after);
        EXPECT_NEAR(scaleOf(a), 1, 1e-6);
        ASSERT_TRUE(hwrun::findNode(a, "zaruBubble")["isVisible"].truthy()) << "he speaks";
        platform::render::Pixels shot;
        std::string err;
        ASSERT_TRUE(platform::render::readImageFile((run / "after.png").string(), shot, &err)) << err;
        const platform::Bounds exit = boundsOf(hwrun::findNode(a, "btn_exit"));
        ASSERT_FALSE(exit.empty());
        const double kx = shot.width / 960.0, ky = shot.height / 640.0;
        const uint8_t* px = shot.at(static_cast<int>((exit.xMin + exit.xMax) / 2 * kx), static_cast<int>((exit.yMin + exit.yMax) / 2 * ky - 20 * ky));
        EXPECT_TRUE(px[0] > 180 && px[1] < 120 && px[2] < 120) << "the exit's red at its middle: " << int(px[0]) << "," << int(px[1]) << "," << int(px[2]);
    }
}

}  // namespace

// The shop-keeper's word on a tantrum in the nursery as a player's run shows it: he stands clear of
// the exit button, and the "Time out!" of a tapped tantrum floats where his bubble's words are not.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelUser.h"
#include "game/data/eggs/eggmanager.h"
#include "game/run/hatchwell_process.h"
#include "platform/core/files.h"
#include "platform/render/image_io.h"
#include "platform/value/json.h"
#include "support/script_runs.h"

namespace {

namespace fs = std::filesystem;
using platform::tbl;
using platform::Value;

// The suite's name on the shared process fixture, which supplies the test's folder and runs the
// game.
class HatchwellTantrum : public hwrun::HatchwellProcess {};

// A node's box from its dumped bounds, a 1-based list of left, top, right and bottom. A node
// without four numbers gives a default Bounds, which the caller has to test with empty() before
// reading a place from it.
platform::Bounds boundsOf(const Value& n) {
    const Value b = n["bounds"];
    return b.length() == 4 ? platform::Bounds::box(b[1].toNumber(), b[2].toNumber(), b[3].toNumber(), b[4].toNumber())
                           : platform::Bounds();
}

// Depth-first search for the first node whose text equals the words exactly; nil when there is
// none. A node that does not state isVisible counts as visible. Visibility is asked of the
// matching node alone, so a hidden parent does not stop the search below it.
Value findText(const Value& n, const std::string& text) {
    if (!n.isTable()) return {};
    if (n["text"].toString("") == text && n["isVisible"].toBool(true)) return n;
    const Value kids = n["children"];
    for (size_t i = 1; kids.isTable() && i <= kids.length(); ++i)
        if (Value f = findText(kids[static_cast<int>(i)], text); !f.isNil()) return f;
    return {};
}

TEST_F(HatchwellTantrum, TheShopKeeperStandsClearOfTheExitAndTimeOutFloatsClearOfHisWords) {
    const fs::path data = path("data");
    fs::create_directories(data);
    // The save is prepared through the game's own models before the run starts: tutorial flags
    // marked done, baskets 1 and 2 unlocked, an egg in each, and the tantrum on basket 1's egg
    // only. An ASSERT in here ends just the lambda it stands in; the test itself goes on to the
    // run.
    hwscript::writeSave(data, [](game::Application& app) {
        auto user = app.manager->sessionUser();
        for (const char* f : {"tutIntro", "tutNursery", "tutGame", "tutAll"}) user->sess(f, "done");
        for (int b : {1, 2}) user->unlockBasket(b);
        auto house = data::models::sessionHouse();
        ASSERT_TRUE(house);
        for (int basket : {1, 2})
            app.manager->createEgg(tbl({{"houseid", house->_id}, {"basketid", basket}, {"name", "Pip"}, {"eggtype", "normal"}}),
                                   [basket](const Value&, const std::shared_ptr<data::models::modelBase>& e, const Value&) {
                                       ASSERT_TRUE(e);
                                       if (basket == 1) e->data.set("tantrum", tbl({{"name", "clutter"}, {"expiry", 1e12}}));
                                   });
    });
    // To the nursery; his word comes after 2 s; a tap on the tantrum egg in front cages it.
    ASSERT_TRUE(platform::writeFile(path("steps.json"), R"([{"wait": 500}, {"touch": [480, 300], "phase": "began"},
        {"touch": [480, 300], "phase": "ended"}, {"wait": 3500}, {"touch": [480, 330], "phase": "began"},
        {"touch": [480, 330], "phase": "ended"}, {"wait": 7000}, {"screenshot": "hint.png"}, {"dump-tree": "hint.json"},
        {"touch": [480, 420], "phase": "began"}, {"touch": [480, 420], "phase": "ended"}, {"wait": 300},
        {"screenshot": "timeout.png"}, {"dump-tree": "timeout.json"}, {"wait": 2500}, {"dump-tree": "after.json"}])"));
    // The script's waits decide what each dump can show: hint.json comes 7 s after the tap into
    // the nursery, timeout.json 0.3 s after the tap on the egg, while the words still float, and
    // after.json another 2.5 s later.
    const hwrun::Result r = run({"--headless", "--data-dir", data.string(), "--script", path("steps.json")});
    ASSERT_EQ(r.code, 0) << r.err;
    std::string hint, timeout, after;
    ASSERT_TRUE(platform::readFile(path("hint.json"), hint));
    ASSERT_TRUE(platform::readFile(path("timeout.json"), timeout));
    ASSERT_TRUE(platform::readFile(path("after.json"), after));
    const Value h = platform::jsonDecode(hint), t = platform::jsonDecode(timeout), a = platform::jsonDecode(after);
    ASSERT_TRUE(hwrun::findNode(h, "zaru")["isVisible"].truthy()) << "he speaks";
    ASSERT_TRUE(hwrun::findNode(h, "zaruBubble")["isVisible"].truthy());
    // The exit button shows as drawn: its red, not his cloud's white.
    platform::render::Pixels shot;
    std::string err;
    ASSERT_TRUE(platform::render::readImageFile(path("hint.png"), shot, &err)) << err;
    const platform::Bounds exit = boundsOf(hwrun::findNode(h, "btn_exit"));
    // Without a real box the sample point below would not lie on the button, and the colour check
    // would say nothing about it.
    ASSERT_FALSE(exit.empty());
    // Bounds are in the 960x640 units of the tree, the screenshot in its own pixels: a shot 1920
    // wide gives kx = 2, so x = 100 in the tree is pixel column 200.
    const double kx = shot.width / 960.0, ky = shot.height / 640.0;
    // The sample lies 20 units above the button's middle, scaled like the rest: a middle at y = 50
    // with ky = 2 reads pixel row 60.
    const uint8_t* px = shot.at(static_cast<int>((exit.xMin + exit.xMax) / 2 * kx), static_cast<int>((exit.yMin + exit.yMax) / 2 * ky - 20 * ky));
    // Green and blue must be low as well as red high, since white has a high red too.
    EXPECT_TRUE(px[0] > 180 && px[1] < 120 && px[2] < 120) << "the exit's red at its middle: " << int(px[0]) << "," << int(px[1]) << "," << int(px[2]);
    // "Time out!" floats at its place, and his bubble is elsewhere or out of sight meanwhile.
    const Value words = findText(t, "Time out!");
    ASSERT_FALSE(words.isNil());
    const platform::Bounds w = boundsOf(words);
    // Compares the middle of the words' box, so their width, which depends on the font, does not
    // matter: a centre of 481.5 passes, 483 does not.
    EXPECT_NEAR((w.xMin + w.xMax) / 2, 480, 2) << "at its place from the start, not flown in";
    const Value bubble = hwrun::findNode(t, "zaruBubble");
    // A hidden bubble cannot cover the words, so its place is compared only while it shows.
    if (bubble["isVisible"].truthy()) {
        const platform::Bounds b = boundsOf(bubble);
        // Two boxes overlap only when they do so on both axes, and edges that merely touch do not
        // count. Words at x 400 to 560 and a bubble at 500 to 800 share x, but with y 300 to 340
        // against 100 to 200 they are clear of each other.
        EXPECT_FALSE(std::min(b.xMax, w.xMax) > std::max(b.xMin, w.xMin) && std::min(b.yMax, w.yMax) > std::max(b.yMin, w.yMin))
            << "the bubble over the floating words";
    }
    EXPECT_TRUE(hwrun::findNode(a, "zaruBubble")["isVisible"].truthy()) << "his word back once they have floated";
}

}  // namespace

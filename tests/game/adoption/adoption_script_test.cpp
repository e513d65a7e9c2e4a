// The adoption road as a player walks it, headless from the start (tools/scripts/adoption.json):
// the nursery's adopt button, the shop after its first automatic scroll, the pen, a pick, the name
// typed into the field, the care scene, and back in the nursery the new egg in its basket; a second
// run on the same folder finds the egg saved.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "framework/qvl1000/qvGlobals.h"
#include "framework/qvl1000/qvServices.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/app/Application.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/app/main_app.h"
#include "platform/app/cli.h"
#include "platform/app/headless.h"
#include "platform/app/rendering.h"
#include "platform/core/engine.h"
#include "platform/core/files.h"
#include "platform/core/modules.h"
#include "platform/display/display.h"
#include "platform/value/json.h"
#include "support/fresh_start.h"

namespace {

namespace fs = std::filesystem;
using platform::tbl;
using platform::Value;

void resetEverything() {
    testsupport::resetEngine();
    data::models::resetAppSession();
}

std::string readAll(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the game on the folder; inspect sees the started game after the run (or, with
// script empty, right after start).
int runOn(const fs::path& dir, const std::string& script, const std::function<void()>& atStart = {},
          const std::function<void()>& atEnd = {}) {
    resetEverything();
    platform::setDataDir(dir.string());
    platform::installRenderer();
    platform::app::CommandLine cl;
    cl.headless = true;
    cl.dataDir = dir.string();
    if (script.empty()) cl.frames = 1;
    else cl.script = script;
    int code = platform::app::runHeadless(cl, [&] {
        ASSERT_TRUE(game::startApplication(cl));
        if (atStart) atStart();
    });
    if (atEnd) atEnd();
    resetEverything();
    qvl1000::resetServices();
    return code;
}

// A player past the tutorials with baskets 1 and 2, an egg in basket 2 and 500 coins.
void withAnEggAndCoins() {
    auto app = game::APP();
    auto user = app->manager->sessionUser();
    for (const char* f : {"tutIntro", "tutNursery", "tutGame", "tutAll"}) user->sess(f, "done");
    for (int b : {1, 2}) user->unlockBasket(b);
    user->data.set("coins", 500);
    user->data.set("totaleggs", 1);
    auto house = data::models::sessionHouse();
    app->manager->createEgg(tbl({{"houseid", house->_id}, {"basketid", 2}, {"name", "Bo"}, {"eggtype", "normal"}}),
                            [](const Value&, const std::shared_ptr<data::models::modelBase>&, const Value&) {});
    app->manager->saveAll();
}

TEST(AdoptionScript, FromTheAdoptButtonThroughShopPenAndNamingToTheNewEggInItsBasket) {
    const fs::path out = fs::path(HW_BUILD_DIR) / "adoption_shots";
    fs::remove_all(out);
    fs::create_directories(out / "data");
    fs::copy_file(fs::path(HW_SOURCE_DIR) / "tools/scripts/adoption.json", out / "adoption.json");
    ASSERT_EQ(runOn(out / "data", "", withAnEggAndCoins), 0);

    EXPECT_EQ(runOn(out / "data", (out / "adoption.json").string()), 0);
    for (const char* shot : {"adopt_nursery.png", "adopt_shop.png", "adopt_pen.png", "adopt_pen_picked.png", "adopt_naming.png",
                             "adopt_named.png", "adopt_care.png", "adopt_back_in_nursery.png"})
        EXPECT_TRUE(fs::exists(out / shot)) << shot;
    // The shop after the first visit's scroll: "normal" in front, free.
    const std::string shop = readAll(out / "adopt_shop_tree.json");
    EXPECT_NE(shop.find("bg_type"), std::string::npos);
    EXPECT_NE(shop.find("Free!"), std::string::npos);
    EXPECT_NE(readAll(out / "adopt_pen_tree.json").find("bg_variations"), std::string::npos);
    EXPECT_NE(readAll(out / "adopt_care_tree.json").find("sv_playroom"), std::string::npos) << "the care scene";

    // A second run on the folder finds Pip saved in basket 1, the shop's scroll done for good.
    EXPECT_EQ(runOn(out / "data", "", {}, [] {}), 0);
    bool found = false;
    double scroll = 0;
    runOn(out / "data", "", [&] {
        auto app = game::APP();
        scroll = app->manager->getLSItem("adoptionScroll", Value(0)).toNumber(0);
        for (const auto& [id, e] : app->manager->eggs)
            if (e && e->data["name"].toString("") == "Pip" && e->data["slot"].toNumber(0) == 1) found = true;
    });
    EXPECT_TRUE(found) << "Pip in basket 1 after a restart";
    EXPECT_EQ(scroll, 1);
    platform::resetFolders();
}

// Then, past the adoption, the shared eggs (tools/scripts/shared_eggs.json): the new front egg
// shows its banner, growth meter and insta-hatch button; two days later a new entry plays the
// referral egg's descent and leaves the golden egg in the highest-numbered basket not bought.
TEST(SharedEggsScript, TheAdoptedEggShowsItsPanelAndTwoDaysLaterTheGoldenReferralEggDescends) {
    const fs::path out = fs::path(HW_BUILD_DIR) / "shared_shots";
    fs::remove_all(out);
    fs::create_directories(out / "data");
    fs::copy_file(fs::path(HW_SOURCE_DIR) / "tools/scripts/shared_eggs.json", out / "shared_eggs.json");
    ASSERT_EQ(runOn(out / "data", "", withAnEggAndCoins), 0);
    EXPECT_EQ(runOn(out / "data", (out / "shared_eggs.json").string()), 0);
    for (const char* shot : {"shared_front_egg.png", "shared_referral_descent.png", "shared_referral_egg.png"})
        EXPECT_TRUE(fs::exists(out / shot)) << shot;
    const std::string front = readAll(out / "shared_front_egg_tree.json");
    EXPECT_NE(front.find("Pip"), std::string::npos) << "the name banner";
    EXPECT_NE(front.find("CareGrowth"), std::string::npos) << "the growth meter";
    EXPECT_NE(front.find("ButtonInstaHatch"), std::string::npos) << "the insta-hatch button";
    const std::string referral = readAll(out / "shared_referral_egg_tree.json");
    EXPECT_NE(referral.find("referralEgg"), std::string::npos);
    EXPECT_EQ(referral.find("referralTouchCover"), std::string::npos) << "the descent is over";
    // A tap on the golden egg without an online name asks first, under the share popup's title.
    const std::string ask = readAll(out / "shared_referral_ask_tree.json");
    EXPECT_NE(ask.find("Make an online profile first"), std::string::npos);
    EXPECT_NE(ask.find("Share an egg with a friend!"), std::string::npos) << "its title ribbon";
}

}  // namespace


// The companion-watch service and the sticker tracker's count.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "game/comps/actor/addonStickerTracker.h"
#include "game/addons/addonWatch.h"
#include "game/data/models/user_fixture.h"
#include "platform/core/engine.h"
#include "platform/core/files.h"
#include "platform/display/display.h"
#include "framework/qvl1000/addons/qvAddons.h"
#include "framework/qvl1100/qvApplicationBase.h"
#include "framework/qvl1000/utils/qvMath.h"

using namespace platform;
using addons::addonStickerTracker;
using addons::addonWatch;
using testdata::kNow;

namespace {

// Checks what the companion watch is told and how the sticker tracker counts, with lambdas in
// place of the watch's native functions. Each table passed to watchSync is kept in sent, and
// supported is read again at each call of watchIsSupported, so a test can take the watch away
// halfway by flipping it. The tests call sync and sendImage on the one watch made in SetUp, then
// compare the returned bool with what the lambdas recorded. State carries over from step to step
// within a test, so the steps depend on their order.
struct AddonsTest : testdata::UserFixture {
    std::vector<Value> sent;
    std::shared_ptr<addonWatch> watch;
    bool supported = true;
    void SetUp() override {
        UserFixture::SetUp();
        watch = addonWatch::create();
        watch->native.watchIsSupported = [this] { return supported; };
        watch->native.watchSync = [this](const Value& d) { sent.push_back(d); };
    }
    void TearDown() override {
        // The tracker's instance is reached through a static call, so it is dropped here while the
        // base fixture's user still stands.
        addonStickerTracker::setInstance(nullptr);
        UserFixture::TearDown();
    }
};

}  // namespace

TEST_F(AddonsTest, TheWatchGetsTheWholeTable) {
    EXPECT_TRUE(watch->isSupported());
    EXPECT_TRUE(watch->sync("coins", tbl({{"coins", 5}})));
    // The delay of 1 does not hold the call back: the send is recorded when sync returns, and the
    // 1 shows up only in the timestamp.
    EXPECT_TRUE(watch->sync("careCosts", tbl({{"food", 2}}), 1));
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].path("coins.coins").toNumber(), 5) << "the whole table each time";
    EXPECT_EQ(sent[1].path("careCosts.food").toNumber(), 2);
    EXPECT_EQ(sent[0]["timestamp"].toNumber(), kNow);
    EXPECT_EQ(sent[1]["timestamp"].toNumber(), kNow + 1) << "now plus the delay";
    // Clears the key in the recorded payload as a probe. Were that payload the watch's own table,
    // coins would be gone from synchronizedData too.
    sent[1].set("coins", Value());
    EXPECT_TRUE(watch->synchronizedData["coins"].isTable()) << "the native side gets a copy";

    // Collected but not sent while delayed; sent whole afterwards.
    watch->delaySync = true;
    // A held update answers false although its table is kept; the sync without arguments below
    // carries it out.
    EXPECT_FALSE(watch->sync("eggs", tbl({{"Eg1__", tbl()}})));
    EXPECT_EQ(sent.size(), 2u);
    watch->delaySync = false;
    EXPECT_TRUE(watch->sync());
    EXPECT_TRUE(sent.back()["eggs"].isTable());

    // Nothing during a visit, without a watch or without the native sync.
    owner->visiting = true;
    EXPECT_FALSE(watch->sync("coins", 1));
    owner->visiting = false;
    supported = false;
    EXPECT_FALSE(watch->sync("coins", 1));
    EXPECT_FALSE(watch->isSupported());
    // The two refused calls passed the plain number 1, yet the path still reads 5. A refusal
    // stores nothing, unlike delaySync, which stores the value and holds back just the send.
    EXPECT_EQ(watch->synchronizedData.path("coins.coins").toNumber(), 5);
    supported = true;
    watch->native.watchSync = nullptr;
    EXPECT_FALSE(watch->sync("coins", 1));
    EXPECT_EQ(sent.size(), 3u);

    // The desktop has no watch.
    auto plain = addonWatch::create();
    EXPECT_FALSE(plain->isSupported());
    EXPECT_FALSE(plain->sync("coins", 1));
}

TEST_F(AddonsTest, AddonsAreAppliedUnderTheirKeys) {
    addonWatch::registerAddon();
    addonStickerTracker::registerAddon();
    // Two stickers in state 2 and one in state 3 must give an unstuck count of 2, so the sticker
    // in state 3 is left out.
    user->data.set("stickers", tbl({{"normal", tbl({{"egg", 2}, {"cute", 2}, {"dark", 3}})}}));
    auto app = qvl1100::qvApplicationBase::create(tbl({{"delaybegin", true}}));
    ASSERT_TRUE(qvl1000::applyAddon(addonWatch::kModulePath, app, tbl()));
    // The key in the parameters decides the name in app->addons; the watch is applied without one
    // and is found under "watch".
    ASSERT_TRUE(qvl1000::applyAddon(addonStickerTracker::kModulePath, app, tbl({{"key", "stk"}})));
    EXPECT_EQ(app->addons["watch"].as<addonWatch>(), addonWatch::instance());
    auto tracker = app->addons["stk"].as<addonStickerTracker>();
    ASSERT_TRUE(tracker);
    EXPECT_EQ(tracker, addonStickerTracker::instance());
    EXPECT_EQ(tracker->unstuck, 2) << "counted from the user's sticker states";
    app->destroy();
    qvl1000::unregisterAddon(addonWatch::kModulePath);
    qvl1000::unregisterAddon(addonStickerTracker::kModulePath);

    owner->currentuser = nullptr;
    EXPECT_EQ(addonStickerTracker::create()->unstuck, 0) << "no user yet";
}

TEST_F(AddonsTest, TheEggsPictureGoesToTheWatchAtMostOnceAWhile) {
    std::vector<std::pair<std::string, std::string>> pictures;
    watch->native.watchSendImage = [&](const std::string& id, const std::string& path) { pictures.emplace_back(id, path); };
    auto picture = platform::display::newGroup(nullptr);
    platform::display::newRect(picture, 40, 40, 60, 80);
    const std::string temporary = platform::folderPath(platform::Folder::Temporary);

    ASSERT_TRUE(watch->sendImage(*picture, "Eg1__"));
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].first, "Eg1__");
    EXPECT_EQ(pictures[0].second, temporary + "/Eg1__.png") << "the watch names the egg back by the file";
    EXPECT_TRUE(platform::fileExists(pictures[0].second));
    // The limit holds per egg (30 s when B has no usable value); forced pictures go out anyway.
    struct Case {
        double at;
        const char* egg;
        bool force, sent;
    } cases[] = {{kNow + 1, "Eg1__", false, false}, {kNow + 1, "Eg2__", false, true}, {kNow + 29, "Eg1__", false, false},
                 {kNow + 29, "Eg1__", true, true},  {kNow + 58, "Eg1__", false, false}, {kNow + 59, "Eg1__", false, true},
                 {kNow - 100, "Eg1__", false, true}};  // a clock set back never blocks it
    // The picture sent above starts Eg1__ at kNow. The forced one at kNow + 29 restarts the limit,
    // so kNow + 58 is 29 s later and refused, while kNow + 59 is 30 s later and goes out.
    for (const auto& c : cases) {
        setWall(c.at);
        EXPECT_EQ(watch->sendImage(*picture, c.egg, c.force), c.sent) << c.egg << " at " << c.at - kNow;
    }
    EXPECT_TRUE(logged("IMAGE_SAVE_MAX_SECONDS"));
    data::models::modelUser::B = tbl({{"IMAGE_SAVE_MAX_SECONDS", 0}});
    // The clock does not move between these two calls, so the second would be refused under any
    // positive limit.
    EXPECT_TRUE(watch->sendImage(*picture, "Eg1__"));
    EXPECT_TRUE(watch->sendImage(*picture, "Eg1__")) << "0: no limit";

    // An id never names a file outside the temporary folder, nor one the watch would name back
    // as another egg.
    const size_t sentBefore = pictures.size();
    // Forced, so the time limit cannot be what refuses these; the id alone is.
    for (const char* id : {"../../x/y", "Eg1.x", "Eg 1"}) EXPECT_FALSE(watch->sendImage(*picture, id, true)) << id;
    EXPECT_EQ(pictures.size(), sentBefore);
    EXPECT_FALSE(platform::fileExists(temporary + "/../../x/y.png"));
    // Record ids are drawn from letters, digits and "!_-": every one of them makes a picture.
    const std::string everyIdCharacter = qvl1000::qvMath::RID_ALPHABET;
    // Takes the alphabet 13 characters at a time; substr shortens the last piece. The leading E
    // keeps each id from starting with punctuation.
    for (size_t at = 0; at < everyIdCharacter.size(); at += 13) {
        const std::string id = "E" + everyIdCharacter.substr(at, 13);
        EXPECT_TRUE(watch->sendImage(*picture, id, true)) << id;
        EXPECT_TRUE(platform::fileExists(temporary + "/" + id + ".png")) << id;
    }

    // Nothing during a visit, without a watch, without the native function or without an id.
    const size_t n = pictures.size();
    owner->visiting = true;
    // These calls are forced as well, with an id not used before, so each false comes from the one
    // condition just changed.
    EXPECT_FALSE(watch->sendImage(*picture, "Eg3__", true));
    owner->visiting = false;
    supported = false;
    EXPECT_FALSE(watch->sendImage(*picture, "Eg3__", true));
    supported = true;
    EXPECT_FALSE(watch->sendImage(*picture, "", true));
    EXPECT_FALSE(watch->sendEggImage(nullptr, true));
    watch->native.watchSendImage = nullptr;
    EXPECT_FALSE(watch->sendImage(*picture, "Eg3__", true));
    EXPECT_EQ(pictures.size(), n);
    picture->removeSelf();
}

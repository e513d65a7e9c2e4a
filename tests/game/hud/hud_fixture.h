#pragma once
// The started game (the dialog fixture's care scene) with what the HUD tests share: a restart on
// the same documents (reading back what was saved), the charm purse, taps on buttons and a panel
// group to put pieces in.

#include "game/dialogs/app_fixture.h"

#include "game/data/items/dbmanager.h"
#include "game/widgets/popups/layout.h"
#include "platform/value/json.h"

namespace testhud {

using platform::tbl;
using platform::Value;

struct HudFixture : testdialogs::AppFixture {
    platform::GroupPtr host;

    void SetUp() override {
        AppFixture::SetUp();
        Log::debugLevel = Log::LEVEL_DEBUG;  // the refusals below are logged as warnings
        host = platform::display::newGroup(nullptr);
    }
    void TearDown() override {
        if (host) host->removeSelf();
        host = nullptr;
        AppFixture::TearDown();
    }
    // The game stops here as if killed (the documents as they are on disk now are what the next
    // start finds) and starts again on them: only what reached the saved game survives.
    // beforeStop runs once the disk's state is taken (what the stop does to the game then no
    // longer matters).
    void restartFromDisk(const std::function<void()>& beforeStop = {}) {
        app->manager->waitForSaves();
        const std::string snap = docs + "_snap";
        std::filesystem::remove_all(snap);
        std::filesystem::copy(docs, snap, std::filesystem::copy_options::recursive);
        if (beforeStop) beforeStop();
        if (host) host->removeSelf();
        host = nullptr;
        stopGame();
        std::filesystem::remove_all(docs);
        std::filesystem::rename(snap, docs);
        startAgain();
        if (HasFatalFailure()) return;
        Log::debugLevel = Log::LEVEL_DEBUG;
        host = platform::display::newGroup(nullptr);
    }
    // A visit of Rosa's house as the online world reports it: one egg "Visitor" (id Eg1__) in basket
    // 3; heartCount is the visit's count for that basket (none when nil).
    std::shared_ptr<data::models::modelEgg> enterVisit(const Value& heartCount = Value(41)) {
        Value result = platform::jsonDecode(R"({"CV": 5, "UN": "Rosa", "H": 3, "AI": 3,
            "sharedData": {"_id": "OTHER", "activeHouse": 2,
                           "houses": {"Ab3x_": {"_id": "Ab3x_", "housetype": 2}},
                           "eggs": [{"_id": "Eg1__", "name": "Visitor", "slot": 3, "eggtype": 1}],
                           "backyard": []}})");
        if (!heartCount.isNil()) result.set("B3H", heartCount);
        app->manager->enterVisitMode(result);
        auto it = app->manager->eggs.find("Eg1__");
        return it == app->manager->eggs.end() ? nullptr : it->second;
    }
    void setCharms(double n) { user()->adjustCharms(tbl({{"charms", n - user()->getCharms()}})); }
    Value obj(const platform::DisplayObjectPtr& o) const { return Value(std::static_pointer_cast<platform::Object>(o)); }
    // A press and release in the middle of a visible object, then past the buttons' lockout.
    void press(const platform::DisplayObjectPtr& o) {
        ASSERT_TRUE(o);
        tapOn(*o);
        run(300);
    }
    std::shared_ptr<popups::Popup> activePopup() const {
        return std::dynamic_pointer_cast<popups::Popup>(popups::getActivePopup());
    }
};

}  // namespace testhud

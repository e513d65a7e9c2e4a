// A scene that cannot be entered or built leaves the player where they were: the loading overlay
// goes, touches and the back key work again, one error line is logged. Reached every way a scene is
// asked for: a shelf entry, a button, the back key and the game's own scripts (the shell's hook).
#include <algorithm>

#include "front_fixture.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "game/addons/addonDialog.h"
#include "game/comps/shelf/shelfmenu.h"
#include "game/widgets/popups/base.h"
#include "game/util/l10n.h"
#include "game/uiservices/screencapture.h"
#include "game/util/require.h"
#include "game/data/shell.h"
#include "game/views/collections/vBadgeBox.h"
#include "game/views/collections/vScrapbook.h"
#include "game/widgets/button.h"

namespace {

using platform::tbl;

constexpr const char* kMissing = "views.vNoSuchScene";

class EnterFailed : public FrontTest {
protected:
    std::shared_ptr<game::Application> app;
    void SetUp() override {
        FrontTest::SetUp();
        app = start(true);
        ASSERT_TRUE(app);
        app->manager->sessionUser()->sess("tutAll", "done");
        go("views.vNhood");
        go("views.vNursery");
        ASSERT_EQ(app->getCurrentViewName(), "vNursery");
    }
    void TearDown() override {
        app.reset();
        FrontTest::TearDown();
    }
    void go(const char* v) {
        app->gotoView(v);
        platform::engine().stepFrames(40);
    }
    static void tap(const platform::DisplayObjectPtr& o) {
        const auto b = o->contentBounds();
        const double x = (b.xMin + b.xMax) / 2, y = (b.yMin + b.yMax) / 2;
        auto& in = platform::display::input();
        in.touch(platform::display::TouchPhase::Began, x, y, 7);
        in.touch(platform::display::TouchPhase::Ended, x, y, 7);
    }
    size_t errorLines() const {
        return static_cast<size_t>(std::count_if(log.lines.begin(), log.lines.end(),
                                                 [](const std::string& l) { return l.find("ERROR") != std::string::npos; }));
    }
    std::string logText() const {
        std::string all;
        for (const auto& l : log.lines) all += l + "\n";
        return all;
    }
    // Where the player was, with the overlay gone, one error line, and the controls answering:
    // the back key goes back from the nursery to the neighbourhood.
    void expectStayedAndControlsBack(const std::vector<std::string>& was, const char* way) {
        platform::engine().stepFrames(60);
        EXPECT_EQ(app->getCurrentViewName(), "vNursery") << way;
        EXPECT_EQ(history(*app), was) << way;
        EXPECT_FALSE(app->isLoading()) << way << ": the loading overlay stayed";
        EXPECT_EQ(errorLines(), 1u) << way << "\n" << logText();
        platform::display::input().key("back", "down");
        platform::display::input().key("back", "up");
        platform::engine().stepFrames(60);
        EXPECT_EQ(app->getCurrentViewName(), "vNhood") << way << ": the back key no longer works";
    }
};

TEST_F(EnterFailed, TheShelfsBadgesAndScrapbookLeaveThePlayerInTheScene) {
    // Both scenes exist: their registrations are taken away for the tap, so neither can be built.
    const std::pair<const char*, void (*)()> scenes[] = {{"badges", &game::views::vBadgeBox::registerScene},
                                                         {"scrapbook", &game::views::vScrapbook::registerScene}};
    for (const auto& [id, registerScene] : scenes) {
        const std::string module = std::string(util::kGameNamespace) + (id == std::string("badges") ? ".views.vBadgeBox" : ".views.vScrapbook");
        go("views.vNursery");
        ASSERT_TRUE(app->shelf) << id;
        app->shelf->open();
        platform::engine().stepFrames(60);
        auto entry = app->shelf->entry(id);
        ASSERT_TRUE(entry) << id;
        const auto was = history(*app);
        log.lines.clear();
        qvl1000::classes().remove(module);
        tap(entry);
        platform::engine().stepFrames(60);
        registerScene();
        // The shelf is as the player left it: the back key closes it first.
        EXPECT_EQ(app->shelf->state, "opened") << id;
        platform::display::input().key("back", "down");
        platform::display::input().key("back", "up");
        platform::engine().stepFrames(60);
        EXPECT_EQ(app->shelf->state, "closed") << id;
        expectStayedAndControlsBack(was, id);
    }
}

TEST_F(EnterFailed, AButtonTheBackKeyAndAScriptLeaveThePlayerInTheScene) {
    {
        // A button that covers the screen and asks for the scene, as the wallet's and the popups' do.
        auto button = widgets::Button::create(tbl({{"width", 200}, {"height", 100}, {"onRelease", platform::fn([](const platform::Args&) -> Value {
                                                       auto a = game::APP();
                                                       a->showLoad([] { game::APP()->gotoView(kMissing); });
                                                       return {};
                                                   })}}));
        ASSERT_TRUE(button);
        platform::display::stage()->insert(button);
        button->setPosition(480, 320);
        const auto was = history(*app);
        log.lines.clear();
        tap(button);
        expectStayedAndControlsBack(was, "button");
        button->removeSelf();
    }
    {
        // The back key to a previous scene that cannot be entered keeps the way back.
        go("views.vNursery");
        app->insertViewAtIndex(kMissing, static_cast<int>(app->history.size()), Value());
        const auto was = history(*app);
        log.lines.clear();
        platform::display::input().key("back", "down");
        platform::display::input().key("back", "up");
        platform::engine().stepFrames(60);
        EXPECT_EQ(app->getCurrentViewName(), "vNursery");
        EXPECT_EQ(history(*app), was) << "the history is kept";
        EXPECT_FALSE(app->isLoading());
        EXPECT_EQ(errorLines(), 1u) << logText();
        app->history.erase(app->history.end() - 2);
    }
    {
        // The game's scripts (needs simulation, tutorial) go through the shell's hook.
        go("views.vNursery");
        const auto was = history(*app);
        log.lines.clear();
        app->showLoad(true, [] { util::shell::gotoView(kMissing); });
        expectStayedAndControlsBack(was, "script");
    }
}

// A view whose module is there but makes nothing: the old scene comes back.
TEST_F(EnterFailed, ASceneThatCannotBeBuiltBringsThePlayerBack) {
    platform::modules().setLoaded(std::string(util::kGameNamespace) + ".views.vUnbuildable",
                                  tbl({{"new", platform::fn([](const platform::Args&) -> Value { return {}; })}}));
    const auto was = history(*app);
    log.lines.clear();
    app->showLoad(true, [] { game::APP()->gotoView("views.vUnbuildable"); });
    platform::engine().stepFrames(120);
    EXPECT_EQ(app->getCurrentViewName(), "vNursery");
    EXPECT_TRUE(app->currentView && !app->currentView->destroyed()) << "the nursery is there again";
    EXPECT_EQ(history(*app), was);
    EXPECT_FALSE(app->isLoading());
    EXPECT_TRUE(log.has("new gave nothing")) << logText();
    platform::display::input().key("back", "down");
    platform::display::input().key("back", "up");
    platform::engine().stepFrames(60);
    EXPECT_EQ(app->getCurrentViewName(), "vNhood");
}

TEST_F(EnterFailed, ADialogThatCannotBeBuiltLeavesThePlayerInTheScene) {
    const auto was = history(*app);
    log.lines.clear();
    auto opened = addons::addonDialog::openDialog(Value("dialogNoSuchThing"), tbl({}));
    EXPECT_FALSE(opened.dialog);
    EXPECT_FALSE(addons::addonDialog::topDialog());
    expectStayedAndControlsBack(was, "dialog");
}

TEST_F(EnterFailed, TheFirstPhotosNoticeOpensAsThePopupNext) {
    auto game = std::make_shared<util::screencapture::GameScene>();
    game->actor = platform::display::newRect(nullptr, 480, 400, 100, 100);
    game->body = game->actor;
    log.lines.clear();
    ASSERT_TRUE(util::screencapture::captureScreen({"default", game, true}));
    platform::engine().stepFrames(400);
    auto popup = std::dynamic_pointer_cast<popups::Popup>(popups::getActivePopup());
    ASSERT_TRUE(popup) << logText();
    EXPECT_EQ(popup->userData()["call"]["title"]["text"].toString(""), L("screenCapTitle"));
    EXPECT_EQ(errorLines(), 0u) << logText();
    EXPECT_TRUE(app->manager->getLSItem("screencapture").truthy());
    game->actor->removeSelf();
}

}  // namespace

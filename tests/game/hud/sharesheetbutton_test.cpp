// The share button as the started game makes it (`APP.sharesheet` on the `Tutorial` layer): its
// place, fades and tooltip, what a press hands to each kind's share picture, the screen-capture
// share with its file, one share at a time, and the wallet pushing it down.

#include "game/comps/hud/sharesheetbutton.h"

#include "hud_fixture.h"

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "game/comps/hud/coinDisplay.h"
#include "game/comps/shelf/shelfmenu.h"
#include "game/data/models/modelHouse.h"
#include "game/uiservices/replays.h"
#include "game/uiservices/screencapture.h"
#include "game/uiservices/sharePictures.h"
#include "game/util/l10n.h"
#include "game/util/textBox.h"
#include "game/widgets/button.h"
#include "game/widgets/infobubble.h"
#include "platform/core/files.h"
#include "platform/display/content.h"
#include "platform/display/shown.h"
#include "platform/render/capture.h"
#include "platform/render/image_io.h"

namespace testhud {
namespace {

namespace sp = util::sharePictures;
using comps::sharesheetbutton;

// What the press reached: the share pictures' data, the shares handed to the platform, the
// analytics, and what was visible when the screen was captured and when the share went out.
struct ShareButtonTest : HudFixture {
    // Pairs of kind and data, one for each press that ended in a share picture.
    std::vector<std::pair<std::string, Value>> pictures;
    // shares holds the options given to the platform's share sheet. events holds one table per
    // analytics call, with its name and data.
    std::vector<Value> shares, events;
    // Objects whose visibility is noted at capture and at share. A test fills this before it
    // presses, and no entry may be null by then.
    std::vector<platform::DisplayObjectPtr> watched;
    // One inner list per capture or share, in the order of watched.
    std::vector<std::vector<bool>> atCapture, atShare;
    platform::ImageObjectPtr taken;  // the last capture the button took itself
    // When false, the share listener is not called and the sheet counts as still open.
    bool answerShares = true;

    void SetUp() override {
        HudFixture::SetUp();
        // Reset before anything is replaced, so the capture function copied below is the default
        // one and not a wrapper left by an earlier test.
        sharesheetbutton::resetHooks();
        sp::resetServices();
        auto& h = sharesheetbutton::hooks();
        // fn is a reference into the map, so each assignment replaces that kind's entry. The kind
        // is copied into the lambda, which outlives the loop.
        for (auto& [kind, fn] : h.shares)
            fn = [this, k = kind](const Value& data) {
                pictures.emplace_back(k, data);
                return true;
            };
        h.analytics = [this](const std::string& e, const Value& d) { events.push_back(tbl({{"event", Value(e)}, {"data", d}})); };
        // Copied before the hook is overwritten. Calling the hook from inside its own replacement
        // would recurse without end.
        auto real = h.captureScreen;
        h.captureScreen = [this, real] {
            // Noted before the real capture runs, so it shows what is on the stage at that moment.
            atCapture.push_back(visibility());
            taken = real();
            return taken;
        };
        // A fixed friend code lets the share message be compared word for word.
        sp::services().friendCode = [] { return std::string("QX7RT2"); };
        sp::services().share = [this](const Value& o) {
            atShare.push_back(visibility());
            shares.push_back(o);
            // The listener is called before share returns, so by default each sheet has already
            // reported when the press is over.
            if (answerShares) o["listener"].call({tbl({{"action", "sent"}})});
            return true;
        };
    }
    void TearDown() override {
        // The hooks and services capture this fixture, so both are reset before it goes away.
        sharesheetbutton::resetHooks();
        sp::resetServices();
        HudFixture::TearDown();
    }
    std::vector<bool> visibility() const {
        std::vector<bool> v;
        for (const auto& o : watched) v.push_back(o->isVisible());
        return v;
    }
    sharesheetbutton& share() { return *app->sharesheet; }
    // On top of the stage, as the photo capture puts it, so the tap reaches it whatever the scene.
    void pressShare() {
        platform::display::stage()->insert(share().group);
        // Moving the group to another parent changes what its coordinates mean, so it is placed
        // afresh before the press.
        share().position();
        press(share().button);
    }
};

TEST_F(ShareButtonTest, NewIsVisibleOnlyWhenHiddenIsExactlyFalseAndSitsInTheTopRightCorner) {
    ASSERT_TRUE(app->sharesheet);
    EXPECT_EQ(share().parent(), qvl1000::global("Tutorial").as<platform::Group>()) << "made on the tutorial layer";
    EXPECT_FALSE(share().group->isVisible());
    EXPECT_EQ(share().group->alpha(), 0);

    // The text "false" is not the boolean, and an absent value counts as hidden too.
    struct Case {
        const char* name;
        Value hidden;
        bool visible;
    } cases[] = {{"absent", Value(), false}, {"false", Value(false), true}, {"true", Value(true), false}, {"text", Value("false"), false}};
    auto& as = AS();
    for (const auto& c : cases) {
        auto made = sharesheetbutton::create(tbl({{"parent", obj(host)}, {"hidden", c.hidden}}));
        ASSERT_TRUE(made && made->button && made->bubble) << c.name;
        EXPECT_EQ(made->group->isVisible(), c.visible) << c.name;
        EXPECT_EQ(made->group->alpha(), c.visible ? 1 : 0) << c.name;
        // The button is enabled even in a hidden group. It is the invisible group that keeps
        // touches away.
        EXPECT_TRUE(made->button->isEnabled()) << c.name;
        auto b = made->button->contentBounds();
        // Measured from the visible screen's edges and not from the content's, with a margin of 8
        // on both sides.
        EXPECT_NEAR(b.xMax, as.screen.left + as.screen.width - 8, 0.5) << c.name;
        EXPECT_NEAR(b.yMin, as.screen.top + 8, 0.5) << c.name;
        auto ui = made->bubble->ui();
        EXPECT_FALSE(ui->isVisible()) << c.name << ": the tooltip starts hidden";
        EXPECT_NEAR(made->bubble->bg->contentBounds().xMax, b.xMax, 0.5) << c.name << ": right edges meet";
        EXPECT_NEAR(ui->contentBounds().yMin, b.yMax + 2, 0.5) << c.name << ": the tail's end just under the button";
        // Removed so that the next case's button does not lie over this one.
        made->group->removeSelf();
    }
}

TEST_F(ShareButtonTest, IsShownOnlyOnceTheFadeInEndsAndAHideDuringItEndsInvisible) {
    share().show(tbl({{"id", "minigame"}}));
    EXPECT_FALSE(share().isShown());
    // 50 ms falls inside the fade and 200 ms is past its end. The checks below depend on both.
    run(50);
    EXPECT_FALSE(share().isShown()) << "still fading in";
    EXPECT_GT(share().group->alpha(), 0);
    share().hide();
    // The button stops taking presses at the start of the fade-out, while the group is still
    // partly visible.
    EXPECT_FALSE(share().enabled);
    EXPECT_FALSE(share().button->isEnabled());
    run(200);
    EXPECT_EQ(share().group->alpha(), 0) << "the hide won over the fade-in";
    EXPECT_FALSE(share().group->isVisible()) << "faded out, it takes no touch";
    EXPECT_FALSE(share().isShown());

    // Shown again after a hide, which must also clear away what the interrupted fades left behind.
    share().show(tbl({{"id", "minigame"}}));
    run(200);
    EXPECT_TRUE(share().isShown());
    EXPECT_EQ(share().instanceId, "minigame");
    share().hide(0);
    // No time runs between hide(0) and these checks, so neither the group nor the tooltip may wait
    // for a fade.
    EXPECT_FALSE(share().group->isVisible()) << "hide(0) is at once";
    EXPECT_FALSE(share().bubble->ui()->isVisible());
    EXPECT_TRUE(share().instanceId.empty());
    // The list of objects to hide is dropped with the id, so one showing cannot hide things for
    // the next.
    EXPECT_TRUE(share().hideObjs.isNil());
}

TEST_F(ShareButtonTest, EachKindHandsItsDataToItsSharePictureAndPutsBackWhatItHid) {
    const Value egg = tbl({{"name", "Dot"}}), badge = tbl({{"final", tbl({{"grade", "A"}})}});
    const Value list = platform::arr({Value("PZ_PID_Galaxy")}), gifts = platform::arr({tbl({{"item", "hat1"}})});
    const Value gift = tbl({{"itemid", "fdcupcake"}});
    // Everything a showing can carry; each kind passes on only its own fields.
    Value all = tbl({{"view", "vGame"}, {"score", 420}, {"highScore", 900}, {"difficulty", "hard"}, {"egg", egg},
                     {"hatchbadge", badge}, {"unlocks", list}, {"hatchrewards", tbl({{"coins", 30}})},
                     {"rewards", gifts}, {"badgeicon", "art/badge.png"}, {"gift", gift}});
    struct Case {
        const char* kind;
        // When false, the scores are taken out of the showing and the picture must receive 0 for
        // both.
        bool withScores;
        std::map<std::string, Value> passed;
    };
    const std::vector<Case> cases = {
        {"minigame", true, {{"score", Value(420)}, {"highScore", Value(900)}, {"view", Value("vGame")}, {"difficulty", Value("hard")}}},
        {"minigame", false, {{"score", Value(0)}, {"highScore", Value(0)}, {"view", Value("vGame")}, {"difficulty", Value("hard")}}},
        {"hatchscreen", true, {{"view", Value("vGame")}, {"egg", egg}, {"hatchbadge", badge}}},
        {"unlocks", true, {{"view", Value("vGame")}, {"unlocks", list}}},
        {"wizardgifts", true, {{"view", Value("vGame")}, {"rewards", gifts}}},
        {"achievement", true, {{"view", Value("vGame")}, {"rewards", gifts}, {"badgeicon", Value("art/badge.png")}}},
        {"rainbowlake", true, {{"view", Value("vGame")}, {"gift", gift}}},
    };
    auto panel = platform::display::newRect(host, 100, 100, 50, 50);
    // Listed for hiding although it is already hidden. It tells putting back the earlier state
    // apart from simply showing each listed object.
    auto gone = platform::display::newRect(host, 200, 100, 50, 50);
    gone->setVisible(false);
    for (const auto& c : cases) {
        pictures.clear();
        events.clear();
        // Copied because a Value table is shared. Without the copy, the case without scores would
        // remove them from all as well.
        Value opts(all.table()->shallowCopy());
        opts.set("id", c.kind);
        if (!c.withScores) {
            opts.set("score", Value());
            opts.set("highScore", Value());
        }
        opts.set("hideObjs", platform::arr({obj(panel), obj(gone)}));
        share().show(opts);
        run(200);
        pressShare();
        ASSERT_EQ(pictures.size(), 1u) << c.kind;
        EXPECT_EQ(pictures[0].first, c.kind);
        const Value& data = pictures[0].second;
        // The size check catches fields that should not have been passed on, and the loop then
        // compares those that should. For minigame without scores the size is still 4, as the
        // zeros are passed.
        EXPECT_EQ(data.table()->size(), c.passed.size()) << c.kind << ": " << data.describe(2);
        for (const auto& [k, v] : c.passed) EXPECT_EQ(data[k.c_str()], v) << c.kind << " " << k;
        EXPECT_TRUE(shares.empty()) << c.kind << ": no screen capture";
        EXPECT_TRUE(panel->isVisible() && share().button->isVisible()) << c.kind << ": shown again";
        EXPECT_FALSE(gone->isVisible()) << c.kind << ": what was hidden before stays hidden";
        ASSERT_EQ(events.size(), 1u) << c.kind;
        EXPECT_EQ(events[0]["event"], Value("sharesheet"));
        EXPECT_EQ(events[0]["data"]["id"], Value(std::string("sharesheet") + c.kind));
        // Ends this showing at once, so the next case starts from a hidden button.
        share().hide(0);
    }
}

TEST_F(ShareButtonTest, AScreenCaptureWritesTheScreenshotAndSharesItWithTheFriendCode) {
    auto panel = platform::display::newRect(host, 300, 300, 80, 80);
    // The second place is filled once the showing has begun. Nothing is captured before that, so
    // the null is never read.
    watched = {panel, nullptr};
    share().show(tbl({{"id", "stickerbook"}, {"hideObjs", platform::arr({obj(panel)})}}));
    // watched now holds the panel and then the button, which is the order of the expected lists
    // below.
    watched[1] = share().button;
    run(200);
    pressShare();
    ASSERT_EQ(atCapture.size(), 1u) << "the screen is captured at the press";
    EXPECT_EQ(atCapture[0], (std::vector<bool>{false, false})) << "without the listed objects and the button";
    ASSERT_EQ(shares.size(), 1u);
    EXPECT_EQ(atShare[0], (std::vector<bool>{true, true})) << "both back before the share opens";
    EXPECT_EQ(shares[0]["message"], Value(util::format(L("REFERRAL_PLAY_PROMPT"), {Value("QX7RT2")})));
    // The comparison above would also hold for a text without a placeholder. This makes sure that
    // the code really appears in it.
    EXPECT_NE(shares[0]["message"].str().find("QX7RT2"), std::string::npos);
    EXPECT_EQ(shares[0]["image"]["filename"], Value("screenshot.jpg"));
    EXPECT_EQ(shares[0]["image"]["baseDir"], Value("temporary"));
    const std::string path = platform::pathFor("screenshot.jpg", platform::Folder::Temporary);
    std::ifstream in(path, std::ios::binary);
    // Starts as zeros, so a file that cannot be read fails the checks below.
    char magic[2] = {};
    in.read(magic, 2);
    // A plain char may be signed, and then the byte 0xFF would compare as -1.
    EXPECT_EQ(static_cast<unsigned char>(magic[0]), 0xFF) << path << " is a JPEG";
    EXPECT_EQ(static_cast<unsigned char>(magic[1]), 0xD8);
    platform::render::Pixels px;
    // The first two bytes only show the format. Decoding the file shows that it is a whole picture
    // and gives its size.
    ASSERT_TRUE(platform::render::readImageFile(path, px));
    EXPECT_EQ(px.width, static_cast<int>(platform::display::content().screenPixelWidth())) << "at screen resolution";
    EXPECT_EQ(px.height, static_cast<int>(platform::display::content().screenPixelHeight()));
    ASSERT_TRUE(taken);
    // Either state will do: removed for good, or merely without a parent.
    EXPECT_TRUE(taken->isRemoved() || !taken->parent()) << "the capture made for the share is gone from the screen";
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["data"]["id"], Value("sharesheetstickerbook"));
}

// A photo of the screen as a scene takes it: the wallet out of the picture, the share button
// offering the photo on top of the stage, both given back when the photo ends.
TEST_F(ShareButtonTest, APhotoOfTheScreenHidesTheWalletOffersThePhotoAndGivesBothBack) {
    ASSERT_TRUE(app->coind && app->coind->group());
    // Shown on purpose, so that the check after the capture sees the photo hide it.
    app->coind->group()->setVisible(true);
    auto pic = util::screencapture::captureScreen({"default", std::make_shared<util::screencapture::GameScene>(), false});
    ASSERT_TRUE(pic);
    EXPECT_FALSE(app->coind->group()->isVisible()) << "no wallet while the photo shows";
    EXPECT_EQ(share().instanceId, "screencapture");
    EXPECT_EQ(share().group->parent(), platform::display::stage());
    // With the default of 2500 ms this runs 3000 ms, enough for the photo to end and for both to
    // be given back.
    run(data::models::tuning("SCREENCAP_VISIBLE_TIME", 2500) + 500);
    EXPECT_TRUE(app->coind->group()->isVisible());
    EXPECT_TRUE(share().instanceId.empty()) << "the offer ends with the photo";
    ASSERT_TRUE(app->tutorial && app->tutorial->layer);
    EXPECT_EQ(share().group->parent(), app->tutorial->layer) << "back on the tutorial layer";
}

// The neighbourhood offers the share as a house becomes owned, with its settings shelf hidden
// while the screen is captured.
struct NhoodShareTest : ShareButtonTest {
    // These cases go to the neighbourhood themselves and do not start in the care scene.
    bool startsInCare() const override { return false; }
};

TEST_F(NhoodShareTest, AHouseBoughtSharesTheNeighbourhoodWithoutTheShelf) {
    user()->sess("tutAll", "done");  // the shelf stays over the neighbourhood from now on
    // The second round has the shelf hidden beforehand, and the share must not bring it up.
    for (bool shelfShown : {true, false}) {
        app->gotoView("views.vNhood", tbl({{"noCollapse", true}}));
        run(1500);
        ASSERT_TRUE(app->shelf) << shelfShown;
        auto shelf = std::static_pointer_cast<platform::DisplayObject>(app->shelf);
        // The purchase event is sent by hand, so no house has to be bought for the offer to
        // appear.
        platform::runtime().dispatchEvent(tbl({{"name", data::models::modelHouse::kPurchasedEvent}}));
        run(200);
        EXPECT_TRUE(share().isShown()) << shelfShown;
        EXPECT_EQ(share().instanceId, "neighborhood");
        // Set after the offer has appeared, so what is put back must be the state at the press and
        // not the one at the time of the offer.
        shelf->setVisible(shelfShown);
        watched = {shelf, share().button};
        // The second round must find exactly one capture and one share of its own.
        atCapture.clear();
        atShare.clear();
        pressShare();
        ASSERT_EQ(atCapture.size(), 1u) << shelfShown;
        EXPECT_EQ(atCapture[0], (std::vector<bool>{false, false})) << shelfShown << ": shelf and button out of the picture";
        ASSERT_EQ(atShare.size(), 1u) << shelfShown;
        // Only the shelf's entry differs between the rounds. The button returns in both.
        EXPECT_EQ(atShare[0], (std::vector<bool>{shelfShown, true})) << shelfShown << ": back before the share opens";
        EXPECT_EQ(shelf->isVisible(), shelfShown) << "a shelf hidden before stays hidden";
        // Shown again, so the next round does not inherit the hidden shelf.
        shelf->setVisible(true);
    }
}

TEST_F(ShareButtonTest, AGivenCaptureIsSavedAndStaysWithItsOwner) {
    // A coloured rectangle plays the photo that a scene has already taken and still owns.
    auto picture = platform::display::newRect(host, 480, 320, 400, 300);
    picture->setFillColor(0.9, 0.2, 0.2);
    share().show(tbl({{"id", "screencapture"}, {"screencap", obj(picture)}}));
    run(200);
    pressShare();
    EXPECT_TRUE(atCapture.empty()) << "no capture of its own";
    ASSERT_EQ(shares.size(), 1u);
    // Unlike a capture made by the button itself, which is removed after the share, this one has
    // to survive.
    EXPECT_FALSE(picture->isRemoved());
    platform::render::Pixels px;
    ASSERT_TRUE(platform::render::readImageFile(platform::pathFor("screenshot.jpg", platform::Folder::Temporary), px));
    EXPECT_GT(px.width, 0);
}

TEST_F(ShareButtonTest, PressingTwiceOpensOneShareSheet) {
    // Keeps the listener silent, so the first share stays open until the test answers it below.
    answerShares = false;  // the sheet is still open
    share().show(tbl({{"id", "screencapture"}}));
    run(200);
    // Does what pressShare() does up to the press, because this test needs two taps with no time
    // between them.
    platform::display::stage()->insert(share().group);
    share().position();
    tapOn(*share().button);
    tapOn(*share().button);  // at once, inside the button's lockout
    // Waits until the button accepts presses again. The next one is then refused because of the
    // open sheet, not because of the lockout.
    run(300);
    press(share().button);  // after the lockout, the first sheet still open
    EXPECT_EQ(shares.size(), 1u);
    EXPECT_TRUE(share().button->isVisible()) << "a refused press still puts the button back";
    // Reports the end of the first share, after which another may start.
    shares.back()["listener"].call({tbl({{"action", "sent"}})});
    share().show(tbl({{"id", "screencapture"}}));
    run(200);
    pressShare();
    EXPECT_EQ(shares.size(), 2u) << "the next share once the first reported";
}

TEST_F(ShareButtonTest, PositionPlacesTheOriginOnAContentPointBelowTheRecordingIndicator) {
    auto layer = platform::display::newGroup(host);
    // An offset layer makes content and local coordinates differ. To land on 0, 0 the group has to
    // stand at -100, -50 inside it.
    layer->setPosition(100, 50);
    layer->insert(share().group);
    ASSERT_TRUE(app->replays && app->replays->indicator);
    auto& indicator = *app->replays->indicator;
    // Half the height of the indicator, half that of the button, and a gap of 16.
    const double drop = indicator.contentHeight() / 2 + share().button->contentHeight() / 2 + 16;
    struct Case {
        Value opts;
        bool recording;
        double x, y;  // where the origin lands on the content
    } cases[] = {{tbl(), false, 0, 0},
                 {tbl({{"xOffset", 10}, {"yOffset", 20}}), false, 10, 20},
                 {tbl(), true, 0, drop},
                 {tbl({{"yOffset", 5}}), true, 0, 5 + drop}};
    for (const auto& c : cases) {
        // The drop depends on whether the indicator is visible, so showing it is enough and no
        // recording has to run.
        indicator.setVisible(c.recording);
        share().position(c.opts);
        auto origin = share().group->localToContent(0, 0);
        // Checked in content coordinates, so the expected points hold whatever the parent's
        // offset.
        EXPECT_NEAR(origin.x, c.x, 1e-6) << c.opts.describe();
        EXPECT_NEAR(origin.y, c.y, 1e-6) << c.opts.describe() << (c.recording ? " recording" : "");
    }
    indicator.setVisible(false);
    // Another parent's origin, the group staying where it is.
    share().position(tbl({{"parent", obj(host)}}));
    EXPECT_EQ(share().parent(), layer);
    // Reckoned from host, x becomes 0, where the group's own layer would give -100.
    EXPECT_NEAR(share().group->x(), 0, 1e-6);
}

TEST_F(ShareButtonTest, TheTooltipShowsAtCaptureAndBeforeTheTutorialButNeverAfterTheFirstPress) {
    auto tooltip = [&] {
        // Long enough for the tooltip's fade to end, so the alpha check below does not meet it
        // halfway.
        run(400);
        auto ui = share().bubble->ui();
        return ui->isVisible() && ui->alpha() > 0.99;
    };
    // The order matters. The fourth step presses the button, and the two after it repeat
    // situations in which the tooltip showed before.
    struct Step {
        const char* what;
        bool tutorialDone;
        const char* id;
        bool press, shows;
    } steps[] = {
        {"before the tutorial", false, "minigame", false, true},
        {"after the tutorial", true, "minigame", false, false},
        {"a capture after the tutorial", true, "screencapture", false, true},
        {"pressed", true, "screencapture", true, false},
        {"a capture after a press", true, "screencapture", false, false},
        {"before the tutorial after a press", false, "hatchscreen", false, false},
    };
    for (const auto& s : steps) {
        // A nil Value takes the mark away again, which puts the user back before the end of the
        // tutorial for the last step.
        user()->sess("tutAll", s.tutorialDone ? Value("done") : Value());
        share().show(tbl({{"id", s.id}}));
        if (s.press) {
            run(300);
            pressShare();
        }
        EXPECT_EQ(tooltip(), s.shows) << s.what;
        // Each step begins with the tooltip hidden, so one that is visible belongs to the step
        // just shown.
        share().hide(0);
    }
}

TEST_F(ShareButtonTest, TheWalletPushesTheButtonUnderItsLowestPanelAndBackToTheTop) {
    auto wallet = app->coind;
    ASSERT_TRUE(wallet);
    // The wallet holds the same group and button and can therefore move them when its panels
    // change.
    EXPECT_EQ(wallet->sharesheet, share().group) << "attached at start-up";
    EXPECT_EQ(wallet->sharebutton, std::static_pointer_cast<platform::DisplayObject>(share().button));
    share().show(tbl({{"id", "minigame"}}));
    wallet->enable();
    wallet->showHouse(false).showBank(false);
    run(300);
    // The lower of the two bottom edges counts. If the panels ended at 60 and 100, the button's
    // top would have to be at 108.
    double lowest = std::max(wallet->housec.g->contentBounds().yMax, wallet->bankc.g->contentBounds().yMax);
    EXPECT_NEAR(share().button->contentBounds().yMin, lowest + 8, 0.5) << "just under the wallet";
    wallet->hideBank();
    run(300);
    // With the bank panel hidden only the house panel counts, so the button has to move back up.
    EXPECT_NEAR(share().button->contentBounds().yMin, wallet->housec.g->contentBounds().yMax + 8, 0.5) << "under the house panel";
    wallet->hide();
    run(300);
    auto parent = share().parent();
    // The group's y cancels its parent's, so the origin lies at the top of the content whichever
    // layer holds it.
    EXPECT_NEAR(share().y(), -(parent ? parent->y() : 0), 1e-6) << "back at the top edge";
}

// Fault mended: the tooltip stood at a fixed distance under the button, so a long language's words
// (four lines in German) grew back over the button. Over the nursery, as the photo capture offers it,
// in every language it covers neither the button nor another control of the scene.
TEST_F(ShareButtonTest, TheTooltipCoversNoControlOverTheNurseryInEveryLanguage) {
    // The destructor loads English again on each way out, including a failed ASSERT that returns
    // in the middle of the loop.
    struct English {
        ~English() { util::l10n::load("en"); }
    } restore;
    // With the tutorial done, only the screencapture id used below still brings up the tooltip.
    user()->sess("tutAll", "done");
    user()->unlockBasket(1);
    app->gotoView("views.vNursery", tbl({{"noCollapse", true}}));
    run(2000);
    platform::display::stage()->insert(share().group);
    share().position();
    // Asks the wallet to place the button now, as the position just set leaves its panels out of
    // account.
    if (app->coind) app->coind->placeShareSheetNow();
    const auto& sc = AS().screen;
    const auto screen = platform::Bounds::box(sc.left, sc.top, sc.right, sc.bottom);
    for (const char* language : {"en", "de", "es", "fr", "it", "ja", "ko", "nb", "pt", "zh_Hans", "zh_Hant"}) {
        SCOPED_TRACE(language);
        // Loaded before show(), so the tooltip takes its text, and with it its height, from this
        // language.
        ASSERT_TRUE(util::l10n::load(language));
        share().show(tbl({{"id", "screencapture"}}));
        run(400);
        auto ui = share().bubble->ui();
        ASSERT_TRUE(ui->isVisible() && ui->alpha() > 0.99) << "the tooltip shows";
        EXPECT_EQ(share().bubble->text->text, L("SHARESHEET_TOOLTIP")) << "in the language chosen";
        // Both rectangles are read after the fade, when the tooltip stands at its final place and
        // size.
        const auto tip = platform::display::shownBounds(*ui);
        const auto button = platform::display::shownBounds(*share().button);
        // Touching is allowed, so equal edges pass.
        EXPECT_GE(tip.yMin, button.yMax) << "the tooltip reaches over the button";
        EXPECT_LE(tip.yMax, sc.bottom);
        std::vector<platform::Bounds> controls;
        // Collects the scene's controls within the screen. The share group is passed along so that
        // the button and its own tooltip are not counted among them.
        widgets::InfoBubble::thingsToKeepOff(*platform::display::stage(), share().group.get(), screen, controls, false);
        // Two boxes overlap only if they do so on both axes. A control ending at y 50 and a
        // tooltip starting at 50 give 50 > 50, which is false, so touching edges pass.
        for (const auto& c : controls)
            EXPECT_FALSE(std::min(c.xMax, tip.xMax) > std::max(c.xMin, tip.xMin) && std::min(c.yMax, tip.yMax) > std::max(c.yMin, tip.yMin))
                << "over a control at " << c.xMin << "," << c.yMin << " " << c.width() << "x" << c.height();
        // Hidden at once, so the next language starts with a new showing.
        share().hide(0);
    }
}

}  // namespace
}  // namespace testhud

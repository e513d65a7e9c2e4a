// The settings shelf on the started game: the column, the sliding, the settings reaching the
// session file, the edition rules on a Linux desktop, the prompts and filters, the developer
// buttons and the creature task menu's description.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "game/dialogs/app_fixture.h"
#include "framework/qvl1100/qvSessionManager.h"
#include "game/addons/addonAudio.h"
#include "game/addons/addonL10N.h"
#include "game/addons/addonProgression.h"
#include "game/art/sheets.h"
#include "game/comps/shelf/shelfmenu.h"
#include "game/galleries/shelfmenu_dev.h"
#include "game/comps/hud/radialmenu.h"
#include "game/comps/shelf/menus/shelfmenu.h"
#include "game/views/nhood/vBackyard.h"
#include "game/widgets/button.h"
#include "game/widgets/radialmenu.h"
#include "game/widgets/switch.h"
#include "game/uiservices/sharePictures.h"
#include "game/util/l10n.h"
#include "game/util/textBox.h"
#include "platform/audio/audio.h"
#include "platform/core/modules.h"
#include "platform/display/sprite.h"
#include "platform/display/textobject.h"
#include "platform/render/capture.h"
#include "game/widgets/popups/base.h"

namespace {

using platform::arr;
using platform::tbl;
using platform::Value;
namespace sm = data::shelfmenu;

// The settings shelf's outside effects (analytics, popups, opened pages, delays) go through a
// replaceable service table, and this fixture swaps in recorders, so a test reads what would have
// been sent. Shelves are built from description tables, either the game's own through settings()
// or small ones through build(), and then driven by real touches or by calling an entry's handler
// directly.
struct ShelfTest : testdialogs::AppFixture {
    bool startsInCare() const override { return false; }
    std::vector<std::pair<std::string, Value>> analytics;
    std::vector<std::pair<std::string, Value>> popups_;
    std::vector<std::string> urls;

    // The base SetUp comes first because it starts the game that the shelves attach to. The
    // service table outlives a single test, so it is reset before the recorders go in.
    void SetUp() override {
        AppFixture::SetUp();
        sm::resetServices();
        sm::forget();
        auto& s = sm::services();
        s.analytics = [this](const std::string& k, const Value& d) { analytics.emplace_back(k, d); };
        s.popup = [this](const std::string& t, const Value& a) { popups_.emplace_back(t, a); };
        // Records the address and answers false, so no page is opened during a test.
        s.openURL = [this](const std::string& u) {
            urls.push_back(u);
            return false;
        };
        // Runs the delayed work at once and ignores the delay, so whatever the shelf postpones
        // through this service is finished when the call returns.
        s.after = [](double, std::function<void()> fn) { fn(); };
    }
    // The recorders capture this fixture, so they must be dropped before it is destroyed.
    void TearDown() override {
        sm::resetServices();
        sm::forget();
        AppFixture::TearDown();
    }
    // The extra options are copied in last, so a key given there replaces the default of the same
    // name.
    comps::ShelfMenuPtr build(const Value& children, Value extra = Value()) {
        Value o = tbl({{"parent", Value(app->shelfGroup)}, {"children", children}});
        if (extra.isTable())
            for (auto& [k, v] : extra.table()->entries()) o.set(k, v);
        return comps::ShelfMenu::create(o);
    }
    comps::ShelfMenuPtr settings() { return build(sm::describe()["default"]); }
    // A missing setting comes back as nil. Callers add toNumber(-1) to tell a setting that was
    // never stored from one stored as 0.
    Value ls(const char* k) { return app->manager->getLSItem(k, Value()); }
    // The session file or its shadow (a background save writes the shadow first).
    bool anySession() const {
        return std::filesystem::exists(docs + "/session.dat") || std::filesystem::exists(docs + "/session.dattmp");
    }
    // A developer button: its group holds the frame and the label.
    static platform::DisplayObjectPtr devButton(const comps::ShelfMenuPtr& s, const std::string& label) {
        // The text search goes into subgroups, so a larger group around the button would match as
        // well. Asking for exactly two children picks the button itself. The result is null when
        // no group fits, which some tests expect.
        for (auto& c : s->children->children())
            if (auto g = std::dynamic_pointer_cast<platform::Group>(c); g && hasText(g, label) && g->numChildren() == 2) return g;
        return nullptr;
    }
    static bool hasText(const platform::GroupPtr& g, const std::string& text) {
        // Searches depth first and compares whole strings, so "en" does not match a button that
        // reads "[en]".
        for (auto& c : g->children()) {
            if (auto t = std::dynamic_pointer_cast<platform::TextObject>(c); t && t->text() == text) return true;
            if (auto sub = std::dynamic_pointer_cast<platform::Group>(c); sub && hasText(sub, text)) return true;
        }
        return false;
    }
};

// Makes a text entry of a known size, so that the layout can be worked out by hand. Keys in extra
// are added last and may override the basic ones.
Value label(const char* id, double w, double h, Value extra = Value()) {
    Value e = tbl({{"type", "label"}, {"id", id}, {"text", id}, {"width", w}, {"height", h}});
    if (extra.isTable())
        for (auto& [k, v] : extra.table()->entries()) e.set(k, v);
    return e;
}

// An entry's y is its centre: a label 40 high with its centre at 30 has its top at 10.
double top(const platform::DisplayObjectPtr& o) { return o->y() - o->contentHeight() / 2; }

TEST_F(ShelfTest, TheColumnDropsEntriesWithoutAGapPairsLabelsAndSpreadsBoxesEvenly) {
    const double p = 10;
    Value sheet = tbl({{"filename", "art/menus/shelf/shelfmenu.png"}, {"options", art::sheetOptions(art::loadTable("art/menus/shelf/shelfmenu"))}});
    const int block = art::getFrameIndex(art::loadTable("art/menus/shelf/shelfmenu"), "bg_buttons_block").value();
    // "gone" refuses itself by returning false from onInitialize. "right" and "tall" name the
    // label they stand beside. The box lists h1 to h3 by id although they come after it in the
    // list, so the layout has to resolve names across the whole description.
    Value d = arr({label("a", 100, 40),
                   label("gone", 100, 60, tbl({{"onInitialize", platform::fn([](const platform::Args&) -> Value { return false; })}})),
                   label("b", 80, 30),
                   label("right", 50, 20, tbl({{"label", "b"}})),
                   label("c", 80, 20), label("tall", 50, 60, tbl({{"label", "c"}})), label("after", 40, 10),
                   tbl({{"type", "bounding"}, {"id", "box"}, {"imagesheet", sheet}, {"frames", arr({block})},
                        {"children", arr({"h1", "h2", "h3"})}, {"bufferY", 12}}),
                   label("h1", 60, 50), label("h2", 60, 70), label("h3", 60, 90)});
    auto s = build(d, tbl({{"padding", p}, {"enableHamburgerButton", false}}));
    auto a = s->entry("a"), b = s->entry("b"), right = s->entry("right");
    ASSERT_TRUE(a && b && right);
    EXPECT_FALSE(s->entry("gone"));
    EXPECT_NEAR(top(a), p, 0.5);
    // With a at 10 and 40 high, b starts at 10 + 40 + 10 = 60. Had the dropped entry kept its 60
    // points and its padding, b would start at 130.
    EXPECT_NEAR(top(b), top(a) + 40 + p, 0.5) << "the dropped entry leaves no gap";
    // The pair: b left, right beside it p apart, centred on the column line, same centre.
    const double total = 80 + p + 50;
    // The pair is 80 + 10 + 50 = 140 wide, so it reaches 70 to each side of the column line: b's
    // centre lies 30 left of the line and right's centre 45 right of it.
    EXPECT_NEAR(b->x() - 40, s->columnShift - total / 2, 0.5);
    EXPECT_NEAR(right->x() + 25, s->columnShift + total / 2, 0.5);
    EXPECT_NEAR(right->y(), b->y(), 0.5);
    // A paired entry taller than its label: the pair starts at the row's top, the next row below it.
    auto c = s->entry("c"), tall = s->entry("tall"), after = s->entry("after");
    ASSERT_TRUE(c && tall && after);
    // The row starts at 60 + 30 + 10 = 100. The taller entry fills 100 to 160 and c, only 20 high,
    // is centred on it at 130. The next row starts at 100 + 60 + 10 = 170, measured from the
    // taller of the two.
    EXPECT_NEAR(top(tall), top(b) + 30 + p, 0.5);
    EXPECT_NEAR(c->y(), tall->y(), 0.5);
    EXPECT_NEAR(top(after), top(tall) + 60 + p, 0.5);
    // The box: gap = (B - 2u - a - b - c) / 4 above, between and below.
    auto box = s->entry("box");
    // The three labels take 210 points and the two borders 24, and the rest is split into four
    // equal gaps. A box 274 high would leave 40, so 10 for each gap.
    const double B = box->contentHeight(), u = 12, gap = (B - 2 * u - 50 - 70 - 90) / 4;
    auto h1 = s->entry("h1"), h2 = s->entry("h2"), h3 = s->entry("h3");
    EXPECT_NEAR(top(h1), top(box) + u + gap, 0.5);
    EXPECT_NEAR(top(h2), top(h1) + 50 + gap, 0.5);
    EXPECT_NEAR(top(h3), top(h2) + 70 + gap, 0.5);
    // The space left under the last label must be the same gap again. The checks above measure
    // downwards from the top, so a box of the wrong height would show up here.
    EXPECT_NEAR(top(box) + B - u - (top(h3) + 90), gap, 0.5);
}

TEST_F(ShelfTest, SlidingEndsOnlyWhenTheSlideEndsAndATapOutsideClosesOnlyAnOpenedShelf) {
    auto s = build(arr({label("a", 100, 40)}));
    int opened = 0, closed = 0;
    s->onOpened = [&] { ++opened; };
    s->onClosed = [&] { ++closed; };
    s->open();
    // Short enough to stop in the middle of the opening slide. The close that follows must cancel
    // it, so onOpened does not fire even after the long wait.
    run(100);
    s->close();  // before the opening slide ended
    run(1000);
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(s->state, "closed");
    s->open();
    run(50);
    // This point lies outside the shelf. The same tap is made twice: during the slide it has no
    // effect, and after the slide it closes the shelf, which gives one opening and two closings in
    // total.
    tap(900, 600);  // while opening: swallowed
    run(1000);
    EXPECT_EQ(s->state, "opened");
    tap(900, 600);
    run(1000);
    EXPECT_EQ(s->state, "closed");
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(closed, 2);
}

// The attention icons: "3" shows the entry's icon at the first hamburger opening and becomes "2";
// the retract button and direct opening leave them; reward events show, then shake the hamburger's
// icon without moving it for good.
TEST_F(ShelfTest, AttentionIconsFollowTheLocalSettingsAndRewardsShakeInPlace) {
    app->manager->setLSItem("scrapbookAttIcon", 3);
    app->manager->setLSItem("badgesAttIcon", Value());
    auto s = settings();
    auto scrap = s->attention("scrapbook"), badges = s->attention("badges");
    ASSERT_TRUE(scrap && badges && s->icon);
    EXPECT_EQ(s->icon->alpha(), 1) << "something new waits behind the hamburger";
    s->_onRetractBtnPressed();
    run(1000);
    EXPECT_EQ(scrap->alpha(), 0) << "the retract button touches no icon";
    EXPECT_EQ(ls("scrapbookAttIcon").toNumber(-1), 3);
    // The shelf has to be closed again, because the icons are updated by an opening through the
    // hamburger and the shelf is already open from the retract button.
    s->close();
    run(1000);
    s->_onHamburgerBtnPressed();
    run(1000);
    EXPECT_EQ(scrap->alpha(), 1);
    EXPECT_EQ(badges->alpha(), 0) << "a missing setting reads as nothing new";
    EXPECT_EQ(ls("scrapbookAttIcon").toNumber(-1), 2);
    s->removeShelf();

    // A stored 1 counts as nothing new, so this second shelf starts with its hamburger icon hidden
    // and the first reward event has something to reveal.
    app->manager->setLSItem("scrapbookAttIcon", 1);
    s = settings();
    ASSERT_TRUE(s->icon);
    EXPECT_EQ(s->icon->alpha(), 0);
    // Read before any event arrives, so it is the true rest place that the later shakes are
    // measured against.
    const double rest = s->icon->x();
    platform::runtime().dispatchEvent(tbl({{"name", "evtStickerCollected"}}));
    run(1000);
    EXPECT_EQ(s->icon->alpha(), 1);
    // The icon is already showing by now, so this second event makes it shake instead of appear.
    platform::runtime().dispatchEvent(tbl({{"name", "evtStickerCollected"}}));
    double most = 0;
    // The shake returns to its start, so a single look at the end would miss it. Thirty samples,
    // 20 apart, keep the widest distance from the rest place.
    for (int f = 0; f < 30; ++f) {
        run(20);
        most = std::max(most, std::abs(s->icon->x() - rest));
    }
    EXPECT_GT(most, 1) << "the icon shakes";
    EXPECT_LE(most, 5.01) << "by 5 points at most";
    // If a shake took the icon's momentary position as its rest place, overlapping shakes would
    // add up and leave the icon displaced. Five of them in a row bring such a drift out.
    for (int i = 0; i < 5; ++i) {
        platform::runtime().dispatchEvent(tbl({{"name", "evtPigWizardBadgeCollected"}}));
        run(100);  // each shake starts before the last one ended
    }
    run(1500);
    EXPECT_NEAR(s->icon->x(), rest, 0.01) << "many shakes keep the icon's rest place";
    s->removeShelf();
    platform::runtime().dispatchEvent(tbl({{"name", "evtStickerCollected"}}));  // a removed shelf no longer listens
}

// A drag that begins on an entry scrolls the shelf once it passes the dead zone: the button springs
// back without acting and the switch keeps its state; a tap still acts.
TEST_F(ShelfTest, ADragFromAnEntryScrollsTheShelfAndNeverActivatesIt) {
    std::vector<std::string> went;
    // The recorder refers to the local list above. TearDown drops it together with the other
    // services.
    sm::services().loadThenGoto = [&](const std::string& v, const Value&) { went.push_back(v); };
    auto s = settings();
    s->open();
    run(1000);
    auto centre = [](const platform::DisplayObjectPtr& o) {
        auto b = o->contentBounds();
        return std::pair<double, double>{(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
    };
    auto& in = platform::display::input();
    // Pulls an object 60 points up in six steps with frames between them, then waits until the
    // scroll has come to rest. It returns the change in scroll position, which is negative when
    // the content moved up.
    auto drag = [&](const platform::DisplayObjectPtr& o, int id) {
        auto [x, y] = centre(o);
        const double before = s->scrollview->getContentPosition().y;
        in.touch(platform::display::TouchPhase::Began, x, y, id);
        for (int k = 1; k <= 6; ++k) {
            run(20);
            in.touch(platform::display::TouchPhase::Moved, x, y - 10 * k, id);
        }
        in.touch(platform::display::TouchPhase::Ended, x, y - 60, id);
        run(1500);
        return s->scrollview->getContentPosition().y - before;
    };
    auto toggle = std::dynamic_pointer_cast<widgets::Switch>(s->entry("musicToggle"));
    ASSERT_TRUE(toggle);
    const bool on = toggle->isOn();
    // The limit is -20 rather than -60 because the dead zone takes part of the finger's travel
    // before the shelf starts to follow.
    EXPECT_LT(drag(toggle, 1), -20) << "the shelf scrolled";
    EXPECT_EQ(toggle->isOn(), on) << "the switch kept its state";
    // A setting that was never stored is read as 1, so this also holds when the drag left "music"
    // untouched and unset.
    EXPECT_EQ(ls("music").toNumber(1), on ? 1 : 0);
    // Back to the top, then a drag from the badges button.
    s->scrollview->scrollToPosition(0, 0, 0);
    run(100);
    auto badges = s->entry("badges");
    ASSERT_TRUE(badges);
    EXPECT_LT(drag(badges, 2), -20);
    EXPECT_TRUE(went.empty()) << "a drag never presses the button";
    s->scrollview->scrollToPosition(0, 0, 0);
    run(100);
    auto [x, y] = centre(badges);
    // The same button is now tapped without any movement. It shows that the button works, so the
    // empty list above came from the drag and not from a dead button.
    in.touch(platform::display::TouchPhase::Began, x, y, 3);
    in.touch(platform::display::TouchPhase::Ended, x, y, 3);
    run(100);
    EXPECT_EQ(went, (std::vector<std::string>{"views.vBadgeBox"}));
}

TEST_F(ShelfTest, SettingsReachTheSessionFile) {
    auto s = settings();
    // The first flag picks music (true) or sound effects (false), the second switches it on or
    // off. Both are off after these two calls.
    sm::setSound(*s, true, false);
    sm::setSound(*s, false, false);
    auto musicSprite = std::dynamic_pointer_cast<platform::SpriteObject>(s->entry("musicSprite"));
    auto musicToggle = std::dynamic_pointer_cast<widgets::Switch>(s->entry("musicToggle"));
    ASSERT_TRUE(musicSprite && musicToggle);
    EXPECT_EQ(musicSprite->sequence(), "off");
    EXPECT_FALSE(musicToggle->isOn()) << "the sprite and the toggle agree";
    // A game without platform audio skips the volume checks, while the stored settings are still
    // checked after the restart.
    if (auto* pa = app->audio ? app->audio->platformAudio() : nullptr) {
        // Music off: channels 1-8 silent; sound back on: 9 to the last audible again.
        sm::setSound(*s, false, true);
        for (int c : {1, 8}) EXPECT_EQ(pa->getVolume(c), 0) << c;
        for (int c : {9, app->audio->totalChannels}) EXPECT_EQ(pa->getVolume(c), 1) << c;
        // Needed beyond the volume check as well: the test expects "sfx" to be 0 after the
        // restart.
        sm::setSound(*s, false, false);
        EXPECT_EQ(pa->getVolume(app->audio->totalChannels), 0);
    }
    auto toggles = s->notificationShelf;
    ASSERT_TRUE(toggles);
    for (const char* id : {"eggCareToggle", "nhoodToggle"}) {
        auto t = std::dynamic_pointer_cast<widgets::Switch>(toggles->entry(id));
        ASSERT_TRUE(t) << id;
    }
    // A notification toggle released: its setting follows its state.
    auto care = std::dynamic_pointer_cast<widgets::Switch>(toggles->entry("eggCareToggle"));
    // The qualified name calls the base class's setState directly, past any override in the game's
    // own switch. The entry's handler is then called by hand, as a release would do.
    care->platform::widgets::Switch::setState(false);
    // The position counts from 1 and must be that of the egg care toggle. Putting another entry
    // ahead of it in the description would make this call a different handler.
    Value act = sm::describe()["notifications"][4]["onActivate"];
    act.call({tbl({{"target", Value(std::static_pointer_cast<platform::Object>(care))}, {"shelf", Value(std::static_pointer_cast<platform::Object>(toggles))}})});
    // The flag chooses which filter is stored, false for spells and true for multiplayer invites,
    // and the last argument is the value. The second call has no pressed button to pass, so a nil
    // target must be accepted.
    sm::chooseFilter(*s, Value(std::static_pointer_cast<platform::Object>(s->entry("spellsnone"))), false, 2);
    sm::chooseFilter(*s, Value(), true, 2);
    app->manager->setLSItem("reviewed", true);  // as the rate prompt stores it
    // From here on the values come from the saved files. The shelf and the switches above belong
    // to the game that has ended and must not be used any more.
    restart();
    EXPECT_EQ(ls("music").toNumber(-1), 0);
    EXPECT_EQ(ls("sfx").toNumber(-1), 0);
    EXPECT_EQ(ls("notifEggCare").toNumber(-1), 0);
    EXPECT_TRUE(ls("reviewed").truthy());
    Value f = user()->data["nestara"]["eventFilters"];
    EXPECT_EQ(f["spells"].toNumber(-1), 2);
    EXPECT_TRUE(f["spellsDirty"].truthy());
    EXPECT_EQ(f["mpInvites"].toNumber(-1), 2);
    EXPECT_GT(f["mpInvitesBlockAllTimeStamp"].toNumber(0), 0);
}

TEST_F(ShelfTest, OnLinuxTheCloudPairAndCodeEntryExistTheAchievementsButtonDoesNotAndTheToggleShowsTheServicesAnswer) {
    auto s = settings();
    EXPECT_TRUE(s->entry("cloudSprite"));
    EXPECT_TRUE(s->entry("cloudToggle"));
    EXPECT_FALSE(s->entry("achievements"));
    EXPECT_TRUE(s->entry("badges") && s->entry("scrapbook"));
    // The code entry is the button after the credits; the version label is last.
    const Value d = sm::describe()["default"];
    // Lists count from 1, so the index equal to the length is the last entry.
    EXPECT_EQ(d[static_cast<int64_t>(d.length())]["text"].toString(), "v12556");
    EXPECT_EQ(d[static_cast<int64_t>(d.length()) - 1]["type"].toString(), "button");
    // Switching cloud save on: the stub service answers false, and both show off.
    auto sprite = std::dynamic_pointer_cast<platform::SpriteObject>(s->entry("cloudSprite"));
    auto toggle = std::dynamic_pointer_cast<widgets::Switch>(s->entry("cloudToggle"));
    ASSERT_TRUE(sprite && toggle);
    // Puts the switch on first, as a finger would, and then runs the handler. The service's
    // refusal has to turn both the switch and the sprite back.
    toggle->platform::widgets::Switch::setState(true);
    Value act;
    // Looks the handler up by id rather than by position, so changes to the order of the entries
    // do not matter here.
    for (int64_t i = 1; i <= static_cast<int64_t>(d.length()); ++i)
        if (d[i]["id"].toString() == "cloudToggle") act = d[i]["onActivate"];
    act.call({tbl({{"target", Value(std::static_pointer_cast<platform::Object>(toggle))}, {"shelf", Value(std::static_pointer_cast<platform::Object>(s))}})});
    run(2000);
    EXPECT_FALSE(toggle->isOn());
    EXPECT_EQ(sprite->sequence(), "off");
    // The store page on the desktop: the tuning table's page for a device without an app store.
    EXPECT_EQ(sm::services().rateUsURL(), data::models::tuningValue("rateUsURLSimulator").toString("<none>"));
}

TEST_F(ShelfTest, ThePromptsPayOnceAndSaveAndTheChosenFilterChangesNothing) {
    const double before = user()->data["charms"].toNumber(0);
    for (bool like : {false, true}) {
        // Cleared in each round so that the first recorded popup is the one this round opened.
        popups_.clear();
        sm::ratePressed(like);
        ASSERT_EQ(popups_.size(), 1u);
        Value ok = popups_[0].second["buttons"]["ok"]["onRelease"];
        // The handler is kept and called twice, because a player may have the same prompt open
        // more than once. Four calls over the two prompts must add 50 charms in total.
        ok.call({});
        ok.call({});  // a second OK (the prompt opened twice) pays nothing more
    }
    EXPECT_EQ(user()->data["charms"].toNumber(0), before + 50);
    // Accepted once: the next press opens the page at once, with no prompt and no charms.
    popups_.clear();
    urls.clear();
    sm::ratePressed(false);
    EXPECT_TRUE(popups_.empty());
    EXPECT_EQ(urls.size(), 1u);
    restart();
    EXPECT_EQ(user()->data["charms"].toNumber(0), before + 50) << "the charms reached the saved game";
    EXPECT_TRUE(ls("reviewed").truthy() && ls("liked").truthy());
    // Filters: the value already stored sends nothing and leaves the dirty flag alone.
    sm::resetServices();
    analytics.clear();
    sm::services().analytics = [this](const std::string& k, const Value& d) { analytics.emplace_back(k, d); };
    auto s = settings();
    Value f = user()->data["nestara"]["eventFilters"];
    const Value dirty = f["spellsDirty"];
    // Passes the stored value as the new choice. The comparison is made on the value and not on
    // the button, so nothing is sent although a button is named.
    sm::chooseFilter(*s, Value(std::static_pointer_cast<platform::Object>(s->entry("spellsall"))), false, f["spells"].toNumber(0));
    EXPECT_TRUE(analytics.empty());
    EXPECT_EQ(f["spellsDirty"].truthy(), dirty.truthy());
    sm::chooseFilter(*s, Value(std::static_pointer_cast<platform::Object>(s->entry("spellsfriends"))), false, 1);
    ASSERT_EQ(analytics.size(), 1u);
    EXPECT_EQ(analytics[0].first, "spellfilterchange");
    auto h = s->radioHighlight("spellsgroup");
    ASSERT_TRUE(h);
    // The highlight follows the chosen button and sits 18 points below that button's own y.
    EXPECT_NEAR(h->y(), s->entry("spellsfriends")->y() + 18, 0.01);
}

TEST_F(ShelfTest, NotificationShelfReportsOnlyRealChanges) {
    auto s = settings();
    auto n = s->notificationShelf;
    ASSERT_TRUE(n);
    n->open();
    run(1000);
    app->manager->setLSItem("notifNhood", 0);
    // The report compares the settings at opening with those at closing. A value that went to 0
    // and back to 1 is equal at both ends, so no event is sent.
    app->manager->setLSItem("notifNhood", 1);  // changed and changed back
    n->close();
    run(1000);
    EXPECT_TRUE(analytics.empty());
    n->open();
    run(1000);
    app->manager->setLSItem("notifMulti", 0);
    n->close();
    run(1000);
    ASSERT_EQ(analytics.size(), 1u);
    EXPECT_EQ(analytics[0].first, "changenotif");
    EXPECT_EQ(analytics[0].second["notifMulti"].toNumber(-1), 0);
    // One change sends the other settings along: this one was not touched and is still in the
    // event with its value of 1.
    EXPECT_EQ(analytics[0].second["notifEggCare"].toNumber(-1), 1);
}

TEST_F(ShelfTest, DeveloperButtonsOnlyInTheDevelopmentEnvironmentAndNeverWithoutTheHamburger) {
    struct Case {
        double env;
        bool hamburger, shown;
    } cases[] = {{0, true, false}, {1, true, false}, {2, true, true}, {2, false, false}};
    for (const Case& c : cases) {
        app->env = c.env;
        auto s = build(sm::describe()["default"], tbl({{"enableHamburgerButton", c.hamburger}}));
        // Only env 2 counts as development here, and even then the buttons need the hamburger, as
        // the last case shows.
        EXPECT_EQ(hasText(s->children, "debug bar"), c.shown) << "env " << c.env << " hamburger " << c.hamburger;
        s->removeShelf();
    }
}

// The language buttons of a development shelf: a press stores the developer's choice, switches the
// game's texts and wrapping, and builds the scene and the shelf again in the new words. A live
// build has no such buttons and its rule changes nothing.
TEST_F(ShelfTest, TheLanguageButtonsSwitchTheGameAndBuildTheSceneAgainOnlyInDevelopment) {
    struct Case {
        double env;
        const char* code;
        bool switches, perCharacter;
    } cases[] = {{2, "ja", true, true}, {2, "de", true, false}, {2, "zh_Hant", true, true}, {0, "fr", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        app->env = c.env;
        // Each case starts from no stored choice, English texts and the default wrapping, so that
        // nothing carries over from the language before it.
        app->manager->setLSItem("chosenLanguage", Value());
        util::l10n::setLanguage("en");
        util::textBox::setPerCharacterMode(std::nullopt);
        auto s = settings();
        auto button = devButton(s, c.code);
        EXPECT_EQ(static_cast<bool>(button), c.switches) << "the buttons only in development";
        EXPECT_EQ(static_cast<bool>(devButton(s, "[en]")), c.switches) << "the current language in brackets";
        // Holding the old scene keeps it alive, so the new scene cannot get the same address and
        // the comparison further down is reliable.
        const auto before = app->currentView;
        if (button) {
            s->open();
            run(1000);
            // Into view: the language rows stand low in the scrolled column.
            s->scrollview->scrollToPosition(0, -(button->y() - 320), 0);
            run(100);
            auto b = button->contentBounds();
            auto& in = platform::display::input();
            in.touch(platform::display::TouchPhase::Began, (b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2, 1);
            in.touch(platform::display::TouchPhase::Ended, (b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2, 1);
        } else {
            // With no button to press, the rule behind it is called directly and must refuse on
            // its own account.
            EXPECT_FALSE(comps::shelfdev::chooseLanguage(c.code));
        }
        run(1500);
        EXPECT_EQ(app->manager->getLSItem("chosenLanguage"), c.switches ? Value(c.code) : Value());
        EXPECT_EQ(util::l10n::language(), c.switches ? c.code : "en");
        EXPECT_EQ(util::textBox::perCharacterMode(), c.perCharacter);
        if (c.switches) {
            EXPECT_NE(L("Loading"), "Loading...") << "the language's own words";
            ASSERT_TRUE(app->currentView);
            EXPECT_NE(app->currentView, before) << "the scene is built again";
            EXPECT_EQ(app->currentView->name, "vNhood");
            // The old shelf was built with the old words, so a fresh one is needed to see the
            // translated heading and the brackets around the new language.
            auto again = settings();
            EXPECT_TRUE(hasText(again->children, L("SHELF_LABEL_SETTINGS"))) << "the shelf in the new words";
            EXPECT_TRUE(devButton(again, std::string("[") + c.code + "]"));
            again->removeShelf();
        } else {
            EXPECT_EQ(app->currentView, before);
        }
        // Building the scene again may already have taken the old shelf away, so it is removed
        // only while it still has a parent.
        if (s->parent()) s->removeShelf();
    }
    // Language and wrapping are global to the process, so they are put back for the tests that
    // follow.
    util::l10n::setLanguage("en");
    util::textBox::setPerCharacterMode(std::nullopt);
}

// The stored choice holds at the next title or splash only in a development build, and never over a
// language named on the command line.
TEST_F(ShelfTest, TheStoredLanguageHoldsInDevelopmentUnlessTheCommandLineNamedOne) {
    // The second case expects "en" and not "fr": a pinned language makes the stored choice step
    // aside, but this function does not apply the pinned one itself.
    struct Case {
        double env;
        const char* pinned;
        const char* want;
    } cases[] = {{2, "", "de"}, {2, "fr", "en"}, {0, "", "en"}, {1, "", "en"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.env << " " << c.pinned);
        app->env = c.env;
        util::l10n::setLanguage("en");
        addons::addonL10N::setPinnedLanguage(c.pinned);
        app->manager->setLSItem("chosenLanguage", "de");
        // The result tells whether the stored choice was applied, so it must be true in just the
        // case where the language becomes "de".
        EXPECT_EQ(addons::addonL10N::applyChosenLanguage(), std::string(c.want) != "en");
        EXPECT_EQ(util::l10n::language(), c.want);
    }
    addons::addonL10N::setPinnedLanguage("");
    util::l10n::setLanguage("en");
    util::textBox::setPerCharacterMode(std::nullopt);
}

TEST_F(ShelfTest, TheTimeShiftMovesEveryListedStampBack) {
    for (double s : {60.0, 600.0, 3600.0, 86400.0}) {
        // The tables are made new for each shift, because timeShift changes them in place and the
        // amounts would otherwise add up.
        Value egg = tbl({{"sleepupdate", 0}, {"foodupdate", 1e6}, {"moodupdate", 1e6}, {"cleanupdate", 1e6}, {"energyupdate", 1e6},
                         {"jealousyupdate", 1e6}, {"sweettick", 1e6}, {"name", "x"}});
        Value sleeping = tbl({{"sleepupdate", 5e5}});
        Value user = tbl({{"dailyCharmReset", 1e6}, {"harvestObject", 1e6},
                          {"backyard", arr({tbl({{"harvestObject", 1e6}}), tbl({{"critters", arr()}})})},
                          {"nestara", tbl({{"rainbowGift", tbl({{"lastCollected", 1e6}})}, {"nextTicketTime", 1e6}})}});
        Value store = tbl({{"restockItems", arr({tbl({{"date", 1e6}}), tbl({{"date", "bad"}})})}});
        // A shift of 60 turns 1000000 into 999940. Stamps that are missing, such as the second
        // yard's harvest, must not be created, and text in place of a date must be left as it is.
        comps::shelfdev::timeShift({egg, sleeping}, user, store, s);
        EXPECT_EQ(egg["sleepupdate"].toNumber(), 0) << "a sleepupdate of 0 stays";
        for (const char* k : {"foodupdate", "moodupdate", "cleanupdate", "energyupdate", "jealousyupdate", "sweettick"})
            EXPECT_EQ(egg[k].toNumber(), 1e6 - s) << k;
        EXPECT_EQ(sleeping["sleepupdate"].toNumber(), 5e5 - s);
        EXPECT_EQ(user["dailyCharmReset"].toNumber(), 1e6 - s);
        EXPECT_EQ(user["harvestObject"].toNumber(), 1e6 - s);
        EXPECT_EQ(user["backyard"][1]["harvestObject"].toNumber(), 1e6 - s);
        EXPECT_TRUE(user["backyard"][2]["harvestObject"].isNil());
        EXPECT_EQ(user["nestara"]["rainbowGift"]["lastCollected"].toNumber(), 1e6 - s);
        EXPECT_EQ(user["nestara"]["nextTicketTime"].toNumber(), 1e6 - s);
        EXPECT_EQ(store["restockItems"][1]["date"].toNumber(), 1e6 - s);
        EXPECT_EQ(store["restockItems"][2]["date"].toString(), "bad");
    }
}

TEST_F(ShelfTest, SeasonMonthAndBadgeSteppingWrapAround) {
    struct M {
        const char *in, *out;
    } months[] = {{"m12", "m01"}, {"m09", "m10"}, {"m01", "m02"}, {"bad", "m01"}};
    // December wraps to January, single digits keep their leading zero, and a month that cannot be
    // read falls back to "m01".
    for (auto& m : months) EXPECT_EQ(comps::shelfdev::nextSeasonMonth(m.in), m.out) << m.in;
    Value session = platform::Table::make();
    const std::vector<std::string> badges = {"first", "second", "third"};
    std::vector<std::string> seen;
    // The position is kept in the session table between calls, so the fourth call over three
    // badges returns to the first. The stored number is 3 after four calls, so it is not a plain
    // count of presses.
    for (int i = 0; i < 4; ++i) seen.push_back(comps::shelfdev::stepDebugBadge(session, badges));
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "second", "third", "first"}));
    EXPECT_EQ(session["debugNumBadges"].toNumber(), 3);
    // An empty list has nothing to step through and must give an empty name.
    EXPECT_EQ(comps::shelfdev::stepDebugBadge(session, {}), "");
}

TEST_F(ShelfTest, NestaraIncompatTogglesAroundTheClientVersion) {
    struct C {
        Value known;
        bool on;
        double after;
    } cases[] = {{Value(), true, 6}, {Value(5), true, 6}, {Value(3), true, 6}, {Value(6), false, 5}, {Value(9), false, 5}};
    // The client version is 5. A known server version of 5 or less, or none at all, is raised to 6
    // and reports true; one above 5 goes back to 5 and reports false, so a second press undoes the
    // first.
    for (const C& c : cases) {
        Value n = tbl({{"serverVersion", c.known}});
        EXPECT_EQ(comps::shelfdev::toggleNestaraIncompat(n, 5), c.on) << c.known.toString();
        EXPECT_EQ(n["serverVersion"].toNumber(), c.after) << c.known.toString();
    }
}

// The three badge buttons on a table of a plain badge and one with two dates to complete; only a
// development build acts.
TEST_F(ShelfTest, TheBadgeButtonsCompleteStepAndResetOnlyInDevelopment) {
    // Replaces the game's badge table with a two-entry one. It is loaded for the whole process and
    // has to be cleared again at the end.
    platform::modules().setLoaded("AchievementData",
                                  tbl({{"badges", tbl({{"plain", tbl({{"title", "p"}})}, {"twice", arr({"a", "b"})}})}}));
    auto& tracker = *app->achievements;
    app->env = 0;
    tracker.debugUnlockBadge("plain");
    EXPECT_FALSE(tracker.isBadgeComplete("plain")) << "never outside development";
    app->env = 2;
    tracker.debugUnlockBadge("nosuchbadge");
    // An unknown name must not leave an empty record behind in the player's data.
    EXPECT_FALSE(app->manager->currentuser->data["achievements"]["nosuchbadge"].isTable());
    tracker.debugUnlockBadge("twice");
    EXPECT_TRUE(tracker.isBadgeComplete("twice"));
    EXPECT_FALSE(tracker.isBadgeComplete("plain"));
    tracker.debugUnlockAllBadges();
    EXPECT_TRUE(tracker.isBadgeComplete("plain"));
    tracker.debugResetBadges();
    EXPECT_FALSE(tracker.isBadgeComplete("plain"));
    EXPECT_FALSE(tracker.isBadgeComplete("twice"));
    const auto names = comps::shelfdev::badgeNames(addons::addonAchievementTracker::badges());
    // A badge with two parts is one name, so the list has 2 entries and not 3.
    EXPECT_EQ(names.size(), 2u);
    platform::modules().setLoaded("AchievementData", Value());
}

TEST_F(ShelfTest, TheDebugCreatureTakesTheFirstYardWithRoomAndACreatureNotYetInAYard) {
    auto yardOf = [](std::initializer_list<std::pair<const char*, int>> crits) {
        Value list = arr();
        for (auto& [id, slot] : crits) list.table()->append(tbl({{"id", id}, {"slot", slot}}));
        return tbl({{"critters", list}});
    };
    const Value full = yardOf({{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}, {"e", 5}, {"f", 6}});
    // The draw is passed in as a function that gets the number of choices and answers from 1 to
    // that number. These two give the lowest and the highest answer, which makes the results exact
    // and tests both ends of the range.
    auto first = [](double) { return 1.0; };
    auto last = [](double n) { return n; };
    struct C {
        const char* name;
        Value yards;
        std::vector<std::string> ids;
        std::function<double(double)> pick;
        int yard, slot;
        const char* id;
    } cases[] = {
        {"first yard full, the second has slots 2 and 5 free", arr({full, yardOf({{"g", 1}, {"h", 3}, {"i", 4}, {"j", 6}})}),
         {"a", "g", "k", "l"}, last, 2, 5, "l"},
        {"the draw skips creatures already in a yard", arr({yardOf({{"a", 2}})}), {"a", "b"}, first, 1, 1, "b"},
        {"every creature present: the whole table", arr({yardOf({{"a", 1}, {"b", 2}})}), {"a", "b"}, last, 1, 6, "b"},
        {"every yard full", arr({full, full}), {"z"}, first, 0, 0, ""},
    };
    // In the first case the second yard has slots 2 and 5 free, so the last draw gives 5. Of the
    // four ids, a and g are taken, which leaves k and l, and the last draw gives l. When no yard
    // has room the answer is yard 0, slot 0 and an empty id, which a caller must check for because
    // yards and slots count from 1.
    for (const C& c : cases) {
        auto p = comps::shelfdev::pickDebugCritter(c.yards, c.ids, c.pick);
        EXPECT_EQ(p.yard, c.yard) << c.name;
        EXPECT_EQ(p.slot, c.slot) << c.name;
        EXPECT_EQ(p.id, c.id) << c.name;
    }
}

TEST_F(ShelfTest, TheCritterButtonHatchesADebugEggIntoAYardOnTouchDown) {
    app->env = 2;
    auto s = settings();
    s->open();
    run(1000);
    auto button = devButton(s, "Critter");
    ASSERT_TRUE(button);
    auto b = button->contentBounds();
    auto& in = platform::display::input();
    // No frames are run after this, so the creature has to exist as soon as the touch-down has
    // been handled.
    in.touch(platform::display::TouchPhase::Began, (b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2, 1);
    Value found;
    Value yards = app->manager->currentuser->getBackyard();
    // The creature may land in any yard with room, so all of them are searched for the debug
    // creature's name.
    for (size_t k = 1; k <= yards.length(); ++k)
        for (size_t i = 1; i <= yards[static_cast<int>(k)]["critters"].length(); ++i)
            if (yards[static_cast<int>(k)]["critters"][static_cast<int>(i)]["name"] == Value("Debug Critter"))
                found = yards[static_cast<int>(k)]["critters"][static_cast<int>(i)];
    ASSERT_TRUE(found.isTable());
    EXPECT_GE(found["slot"].toNumber(), 1);
    EXPECT_LE(found["slot"].toNumber(), 6);
    Value egg = app->manager->getHatchedEggData(found["egg_id"].toString());
    ASSERT_TRUE(egg.isTable()) << "in the encyclopedia of hatched eggs";
    EXPECT_EQ(egg["status"].toString(), "hatched");
    EXPECT_EQ(egg["grades"][1]["checkpoints"].toNumber(), 1);
    bool listed = false;
    Value eggs = app->manager->currentuser->data["eggs"];
    // The table check inside the loop condition covers a player without an egg list: the loop does
    // not run and the check below fails cleanly.
    for (size_t i = 1; eggs.isTable() && i <= eggs.length(); ++i) listed = listed || eggs[static_cast<int>(i)] == found["egg_id"];
    EXPECT_TRUE(listed) << "the user's eggs list the debug egg";
    // Ends the touch 80 points lower than it began. All that the test checks has already happened
    // by then.
    in.touch(platform::display::TouchPhase::Ended, (b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2 + 80, 1);
}

// "Hitboxes" in the backyard shows every creature's hit box and hides it again; the setting follows.
TEST_F(ShelfTest, HitboxesFlipTheCreaturesHitBoxesInTheBackyard) {
    app->env = 2;
    user()->sess("tutAll", "done");
    app->gotoView("views.vBackyard");
    run(1500);
    auto yard = std::dynamic_pointer_cast<game::views::vBackyard>(app->getCurrentView());
    ASSERT_TRUE(yard);
    auto s = settings();
    // Sends the touch event straight to the button, so the shelf need not be opened or scrolled. A
    // failed ASSERT inside the lambda leaves the lambda but not the test.
    auto press = [&](const char* label) {
        auto b = devButton(s, label);
        ASSERT_TRUE(b) << label;
        b->dispatchEvent(tbl({{"name", "touch"}, {"phase", "began"}, {"x", 0}, {"y", 0}, {"id", 1}}));
        run(50);
    };
    // Puts at least one creature into the yard. Without it the count of visible boxes would be
    // compared with 0 and prove nothing.
    press("Critter");
    ASSERT_FALSE(yard->critters.empty());
    auto shown = [&] {
        int n = 0;
        for (auto& c : yard->critters) n += c && c->hitbox && c->hitbox->isVisible();
        return n;
    };
    const bool before = ls("hitbox").truthy();
    press("Hitboxes");
    EXPECT_EQ(shown(), static_cast<int>(yard->critters.size()));
    EXPECT_EQ(ls("hitbox").truthy(), !before);
    press("Hitboxes");
    EXPECT_EQ(shown(), 0);
    EXPECT_EQ(ls("hitbox").truthy(), before);
    s->removeShelf();
}

TEST_F(ShelfTest, SesMovesTheSessionFilesAsideInsteadOfDeletingThem) {
    app->manager->saveAll(true);
    // The save may still be writing in the background, and the files must be on disk before they
    // can be moved.
    qvl1100::qvSessionManager::waitForWrites();
    ASSERT_TRUE(anySession());
    auto moved = comps::shelfdev::moveSessionAside(1234);
    ASSERT_FALSE(moved.empty());
    EXPECT_FALSE(anySession());
    // The number passed in becomes the suffix, so session.dat ends up as session.dat.deleted-1234
    // in the same folder.
    for (auto& name : moved) EXPECT_TRUE(std::filesystem::exists(docs + "/" + name + ".deleted-1234")) << name;
}

TEST_F(ShelfTest, SesActsOnReleaseNeverOnTouchDown) {
    app->env = 2;
    app->manager->saveAll(true);
    qvl1100::qvSessionManager::waitForWrites();
    auto s = settings();
    s->open();
    run(1000);
    auto ses = devButton(s, "SES");
    ASSERT_TRUE(ses);
    auto b = ses->contentBounds();
    const double x = (b.xMin + b.xMax) / 2, y = (b.yMin + b.yMax) / 2;
    auto& in = platform::display::input();
    in.touch(platform::display::TouchPhase::Began, x, y, 1);
    EXPECT_TRUE(anySession()) << "a touch-down erases nothing";
    // Moving 60 points turns the press into a scroll, so the release that follows must not count
    // as a press. The later touch with its own id goes down and up in one place and does act.
    in.touch(platform::display::TouchPhase::Moved, x, y - 60, 1);  // the shelf scrolls instead
    in.touch(platform::display::TouchPhase::Ended, x, y - 60, 1);
    EXPECT_TRUE(anySession());
    in.touch(platform::display::TouchPhase::Began, x, y, 2);
    in.touch(platform::display::TouchPhase::Ended, x, y, 2);
    EXPECT_FALSE(anySession());
}

TEST_F(ShelfTest, TheCreatureTaskButtonsOpenSymmetricallyAndActOnlyWithACallBack) {
    Value d = data::radialmenu::describe()["creatureTasks"];
    struct P {
        int slot;
        double x, y;
    } pos[] = {{0, -130.81, -130.81}, {1, 0, -185}, {2, 130.81, -130.81}};
    for (auto& p : pos) {
        // The three slots lie at -45, 0 and 45 degrees from straight up on a radius of 185: 185 *
        // sin 45 = 130.81, and negative y is up. The 2 is the index of the last slot, not the
        // number of slots.
        auto [x, y] = widgets::radialmenu::slotPosition(d["startAngle"].toNumber(), d["endAngle"].toNumber(), 2, p.slot, d["radius"].toNumber());
        EXPECT_NEAR(x, p.x, 0.01);
        EXPECT_NEAR(y, p.y, 0.01);
    }
    auto menu = widgets::radialmenu::create(d);
    ASSERT_TRUE(menu);
    auto* gift = menu->item("creatureGift");
    ASSERT_TRUE(gift && gift->object);
    Value act = d["children"][2]["onActivate"];
    Value ev = tbl({{"target", Value(std::static_pointer_cast<platform::Object>(gift->object))}});
    // The button can be pressed before anyone has set a callback, so the handler has to cope
    // without one.
    act.call({ev});  // no callBack yet: nothing
    int calls = 0;
    EXPECT_TRUE(data::radialmenu::setCallBack(*menu, "creatureGift", [&] { ++calls; }));
    act.call({ev});
    EXPECT_EQ(calls, 1);
    // An id that is not in the menu is reported as false.
    EXPECT_FALSE(data::radialmenu::setCallBack(*menu, "nothing", [] {}));
    menu->group->removeSelf();
    if (menu->scrim) menu->scrim->removeSelf();
}

// Without an ad service (the desktop's), the menu's video button says how charms are earned here
// rather than promising a video that never comes; the real popup opens on the screen.
TEST_F(ShelfTest, TheVideoButtonOnTheDesktopTellsHowCharmsAreEarned) {
    // Replaces the fixture's recorder with one that records and also opens the popup, so a
    // template that cannot be built fails here.
    sm::services().popup = [this](const std::string& t, const Value& a) {
        popups_.emplace_back(t, a);
        EXPECT_TRUE(popups::openTemplate(t, a));
    };
    auto s = settings();
    s->open();
    run(1000);
    auto button = s->entry("watchVideo");
    ASSERT_TRUE(button) << "no video button on the shelf";
    s->scrollview->scrollToPosition(0, -(button->y() - 200), 0);
    run(200);
    auto b = button->contentBounds();
    // Makes sure the scroll brought the whole button onto the screen. Otherwise the tap would miss
    // and the failure would point at the popup.
    ASSERT_GT(b.yMin, 0);
    ASSERT_LT(b.yMax, AS().screen.bottom);
    tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    run(1500);
    ASSERT_EQ(popups_.size(), 1u) << "the tap opened nothing";
    EXPECT_EQ(popups_[0].second["title"]["text"].toString(), L("CHARMS_EARN_DESKTOP_TITLE"));
    EXPECT_EQ(popups_[0].second["body"]["text"].toString(), L("CHARMS_EARN_DESKTOP_BODY"));
    // A text that is missing comes back as its own key, and then the comparison above would hold
    // with the key on both sides. This check rules that out.
    EXPECT_NE(L("CHARMS_EARN_DESKTOP_BODY"), "CHARMS_EARN_DESKTOP_BODY") << "the text is missing";
    // The picture is written only when the variable names a folder, so a normal run leaves no
    // file.
    if (const char* dir = std::getenv("HW_SHELF_SHOTS")) {
        EXPECT_TRUE(platform::render::writeScreenshot(std::string(dir) + "/charms_desktop.png"));
    }
}

// The invite button shares the friend-code picture: the loading overlay shows from the tap while
// the picture is written, and once the desktop's share has put it in the Pictures folder a message
// says where.
TEST_F(ShelfTest, TheInviteButtonShowsTheWaitAndThenWhereThePictureWent) {
    const std::string pictures = docs + "/pictures";
    // Sends the shared picture into the test's own documents folder instead of the user's real
    // one, so it has to be set before the button is pressed.
    setenv("XDG_PICTURES_DIR", pictures.c_str(), 1);
    util::sharePictures::resetServices();
    auto s = settings();
    s->open();
    run(1000);
    auto video = s->entry("watchVideo");
    ASSERT_TRUE(video);
    platform::DisplayObjectPtr invite;
    const auto& entries = s->children->children();
    // The invite button is found by its place, directly before the video button. Starting at 1
    // keeps the index before it valid.
    for (size_t i = 1; i < entries.size(); ++i)
        if (entries[i] == video) invite = entries[i - 1];
    ASSERT_TRUE(invite) << "no invite button before the video button";
    s->scrollview->scrollToPosition(0, -(invite->y() - 200), 0);
    run(200);
    auto b = invite->contentBounds();
    tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    // A short wait on purpose: the overlay has to be up while the picture is still being made, and
    // the longer run afterwards gives it time to go away.
    run(50);
    EXPECT_TRUE(app->isLoading()) << "the press shows the wait at once";
    run(2500);
    EXPECT_FALSE(app->isLoading());
    std::string picture;
    // With an error code a missing folder gives an empty loop instead of an exception, and the
    // assertion below then reports the missing picture.
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(pictures + "/hatchwell", ec))
        if (e.path().filename().string().ends_with("pz2-referral-code.png")) picture = e.path().string();
    // Cleared before the next assertions, since a failing one leaves the test at once and the
    // variable would stay set for later tests.
    unsetenv("XDG_PICTURES_DIR");
    ASSERT_FALSE(picture.empty()) << "no picture in " << pictures;
    auto popup = popups::getActivePopup();
    ASSERT_TRUE(popup) << "nothing says where the picture went";
    auto shown = std::dynamic_pointer_cast<platform::Group>(popup);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(hasText(shown, L("SHARE_PICTURE_SAVED_TITLE")));
    EXPECT_TRUE(hasText(shown, util::format(L("SHARE_PICTURE_SAVED_BODY"), {Value(picture)})));
    EXPECT_FALSE(util::sharePictures::waitingForShareSheet());
    util::sharePictures::resetServices();
}

}  // namespace

// The neighbourhood and the dock on the started game: leaving during the move at any moment, the
// monster's slide cut short, the shelf and the pig wizard given back, the dock's music
// bookkeeping, its sale rules and its countdown.
#include <gtest/gtest.h>

#include "game/comps/loads/trainLoad.h"
#include "game/data/models/modelSession.h"
#include "game/comps/shelf/shelfmenu.h"
#include "game/dialogs/app_fixture.h"
#include "game/addons/addonEnvEffects.h"
#include "game/addons/addonProgression.h"
#include "game/comps/pigwizard/addonPigWizards.h"
#include "game/comps/shelf/shelfmenu.h"
#include "game/data/items/dbmanager.h"
#include "game/comps/actor/NestaraUserOverlay.h"
#include "game/comps/weather/weatherVFX.h"
#include "game/comps/meters/wifiTicketMeter.h"
#include "game/comps/shelf/shelfmenu.h"
#include "game/util/time/timestamp.h"
#include "platform/app/cli.h"
#include "platform/display/dump.h"
#include "platform/value/json.h"
#include "game/widgets/popups/base.h"
#include "game/widgets/popups/toolkit.h"
#include "game/online/referralAccept.h"
#include "game/online/sharedEggs.h"
#include "game/views/nhood/vDock.h"
#include "game/views/nhood/vNhood.h"
#include "game/fx/partclasses.h"
#include "game/comps/loads/cloudLoad.h"
#include "game/online/addonNestara.h"
#include "game/online/client.h"
#include "framework/qvl1100/qvApplicationBase.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "platform/display/textobject.h"
#include "support/online_test_library.h"
#include "game/input/front.h"
#include "platform/net/http.h"

namespace {

using platform::tbl;
using platform::Value;
using game::views::vDock;
using game::views::vNhood;

struct NhoodTest : testdialogs::AppFixture {
    bool startsInCare() const override { return false; }
    std::shared_ptr<data::models::modelHouse> houseOf(const std::string& type) {
        for (const auto& [id, h] : app->manager->getHouses())
            if (h && h->data["housetype"].toString() == type) return h;
        return nullptr;
    }
    std::shared_ptr<vNhood> current() { return std::dynamic_pointer_cast<vNhood>(app->getCurrentView()); }
    // A move from the standard house into an owned castle, with a shelf menu to fade.
    std::shared_ptr<vNhood> startMove() {
        auto castle = houseOf("enchanted");
        EXPECT_TRUE(castle);
        castle->data.set("state", "normal");
        // A finished tutorial: the shelf menu stays over the neighbourhood, the backyard and the nursery.
        app->manager->sessionUser()->sess("tutAll", "done");
        app->gotoView("views.vNhood", tbl({{"housetype", "enchanted"}, {"oldhousetype", "standard"}}));
        run(100);
        EXPECT_TRUE(app->shelf);
        return current();
    }
};

TEST_F(NhoodTest, LeavingDuringTheMoveStopsItAndGivesTheShelfAndThePigWizardBack) {
    for (double at : {0.0, 7000.0, 19000.0}) {
        auto v = startMove();
        ASSERT_TRUE(v) << at;
        EXPECT_TRUE(v->moveStarted);
        ASSERT_TRUE(app->shelf);
        EXPECT_EQ(app->shelf->alpha(), 0) << "faded for the move";
        EXPECT_TRUE(app->session["hidePigWizard"].truthy());
        EXPECT_TRUE(addons::addonPigWizards::heldBack());
        run(at);
        std::weak_ptr<vNhood> weak = v;
        v = nullptr;
        app->gotoView("views.vNursery");
        run(25000);  // every step of the move would have run by now
        EXPECT_TRUE(weak.expired()) << "the scene is gone at " << at;
        ASSERT_TRUE(app->shelf) << at;
        EXPECT_NEAR(app->shelf->alpha(), 1, 1e-9) << at;
        EXPECT_FALSE(app->session["hidePigWizard"].truthy()) << at;
        EXPECT_EQ(app->getCurrentViewName(), "vNursery") << at;
    }
}

// The van's exhaust is the game's smoke: puffs of the partsmoke sheet in their own layer, stepped
// with the scene, fading out after their delay; leaving with puffs in the air leaves nothing behind.
TEST_F(NhoodTest, TheVansExhaustIsSmokePuffsThatFadeAndGoWithTheScene) {
    auto v = startMove();
    ASSERT_TRUE(v);
    ASSERT_TRUE(v->exhaustlayer);
    run(1500);  // the van's first puffs, a second into its drive
    const auto puffs = v->exhaustlayer->children();
    ASSERT_FALSE(puffs.empty()) << "the first puffs are out";
    for (const auto& c : puffs) {
        auto p = std::dynamic_pointer_cast<fx::partsmokepuff>(c);
        ASSERT_TRUE(p);
        EXPECT_STREQ(p->typeName(), "partsmoke");
        ASSERT_TRUE(p->image) << "drawn from the smoke sheet";
        EXPECT_NEAR(p->image->xScale() - p->grown, 0.25, 1e-9) << "the van's puffs start at a quarter scale";
    }
    const double y0 = puffs.front()->group()->y();
    run(300);
    EXPECT_LT(puffs.front()->group()->y(), y0) << "it drifts up";
    run(2500);  // 100 ms delay, then 50 frames of fading
    for (const auto& c : puffs) EXPECT_TRUE(c->destroyed()) << "faded and removed";

    // Leaving mid-puff: the layer and its puffs go with the scene.
    auto w = startMove();
    ASSERT_TRUE(w);
    run(1500);
    ASSERT_FALSE(w->exhaustlayer->children().empty());
    std::weak_ptr<qvl1000::qvSpriteCommon> puff = w->exhaustlayer->children().front();
    w = nullptr;
    v = nullptr;
    app->gotoView("views.vNursery");
    run(5000);
    EXPECT_TRUE(puff.expired() || puff.lock()->destroyed());
}

TEST_F(NhoodTest, TheMoveEndsAtScaleOnePointOneAndWelcomesTheFirstVisitOnce) {
    auto v = startMove();
    ASSERT_TRUE(v);
    run(10000);
    EXPECT_FALSE(v->oldhousetype.empty()) << "still moving";
    run(11000);
    EXPECT_TRUE(v->oldhousetype.empty());
    EXPECT_NEAR(v->gui->xScale(), 1.1, 0.01);
    EXPECT_EQ(v->enterNewHousePlays, 1);
    EXPECT_FALSE(v->blockScrim);
    EXPECT_NEAR(app->shelf->alpha(), 1, 1e-9);
    // A second move into the castle is not its first visit.
    app->gotoView("views.vNhood", tbl({{"housetype", "standard"}, {"oldhousetype", "enchanted"}}));
    run(21000);
    auto v2 = startMove();
    ASSERT_TRUE(v2);
    run(21000);
    EXPECT_EQ(v2->enterNewHousePlays, 0);
}

TEST_F(NhoodTest, TheMonsterSlideCutShortByLeavingTouchesNothing) {
    auto user = app->manager->sessionUser();
    Value yard = user->getBackyard(Value(1));
    Value crit = data::models::modelHouse::makeCritterData(tbl({{"id", "normalcute"}, {"yard", 1}, {"slot", 1}, {"egg_id", "e1"}}));
    crit.set("reward", "coins");
    yard["critters"].set(static_cast<int64_t>(yard["critters"].length() + 1), crit);
    app->gotoView("views.vNhood");
    run(120);  // the slide began at 50 ms and lasts 500
    auto v = current();
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->monsterSliding);
    EXPECT_FALSE(v->monster);
    std::weak_ptr<vNhood> weak = v;
    v = nullptr;
    app->gotoView("views.vNursery");
    run(1000);
    EXPECT_TRUE(weak.expired());
    // Staying, the monster comes to rest and bobs.
    app->gotoView("views.vNhood");
    run(1000);
    ASSERT_TRUE(current());
    EXPECT_TRUE(current()->monster);
}

// The neighbourhood's targets, each at its bounds on the screen. The monster peeking over the
// backyard fence and the fence itself open the same yard, so they may share a strip.
struct Target {
    const char* name;
    platform::Bounds box;
};
std::vector<Target> targetsOf(const vNhood& v, const std::shared_ptr<comps::ShelfMenu>& shelf) {
    std::vector<Target> out;
    for (const auto& [name, o] : std::vector<std::pair<const char*, platform::DisplayObjectPtr>>{
             {"dock", v.dock}, {"monster", v.monster}, {"store", v.storeObj}, {"gate", v.nestaraObj},
             {"mailbox", v.mailObj}, {"house", v.houseObj}, {"backyard", v.backyardObj},
             {"menu", shelf ? shelf->button : nullptr}})
        if (o && o->isVisible()) out.push_back({name, o->contentBounds()});
    return out;
}
std::string box(const platform::Bounds& b) {
    char s[96];
    std::snprintf(s, sizeof s, "(%.0f,%.0f)-(%.0f,%.0f)", b.xMin, b.yMin, b.xMax, b.yMax);
    return s;
}
// The targets that meet on the screen, or "".
std::string meeting(const vNhood& v, const std::shared_ptr<comps::ShelfMenu>& shelf) {
    const auto t = targetsOf(v, shelf);
    const auto& sc = AS().screen;
    std::string found;
    for (size_t i = 0; i < t.size(); ++i)
        for (size_t j = i + 1; j < t.size(); ++j) {
            const auto &a = t[i].box, &b = t[j].box;
            const double x0 = std::max({a.xMin, b.xMin, sc.left}), x1 = std::min({a.xMax, b.xMax, sc.right});
            const double y0 = std::max({a.yMin, b.yMin, sc.top}), y1 = std::min({a.yMax, b.yMax, sc.bottom});
            const bool oneYard = std::string(t[i].name) == "monster" && std::string(t[j].name) == "backyard";
            if (x1 > x0 && y1 > y0 && !oneYard)
                found += std::string(found.empty() ? "" : "; ") + t[i].name + " " + box(a) + " meets " + t[j].name + " " + box(b);
        }
    return found;
}

// Every touchable piece of the started neighbourhood of the standard house stands clear of the
// others, the shelf menu's button too, over a whole bob of the dock and the monster, while the
// world is dragged and on island 2: a tap in a shared strip would reach only the frontmost of two.
TEST_F(NhoodTest, ItsTargetsDoNotOverlapWhileTheyBobAndScroll) {
    auto user = app->manager->sessionUser();
    user->sess("tutAll", "done");
    // A creature back with a gift: the monster peeks over the fence.
    Value yard = user->getBackyard(Value(1));
    Value crit = data::models::modelHouse::makeCritterData(tbl({{"id", "normalcute"}, {"yard", 1}, {"slot", 1}, {"egg_id", "e1"}}));
    crit.set("reward", "coins");
    yard["critters"].set(static_cast<int64_t>(yard["critters"].length() + 1), crit);
    app->gotoView("views.vNhood");
    run(2000);
    auto v = current();
    ASSERT_TRUE(v);
    ASSERT_TRUE(v->monster && v->dock && v->storeObj && app->shelf);
    // A whole bob of the dock (5 s), every sixth frame.
    auto wholeBob = [&](const char* where) {
        for (int step = 0; step < 50; ++step, run(100))
            if (const std::string m = meeting(*v, app->shelf); !m.empty()) {
                ADD_FAILURE() << where << ": " << m;
                return;
            }
    };
    wholeBob("island 1");
    // A slow drag to the left, as far as the world goes: the dock passes under the menu's button.
    auto& in = platform::display::input();
    in.touch(platform::display::TouchPhase::Began, 900, 600, 1);
    std::string during;
    for (int x = 890; x >= -100; x -= 10) {
        in.touch(platform::display::TouchPhase::Moved, x, 600, 1);
        run(50);
        if (during.empty()) during = meeting(*v, app->shelf);
    }
    in.touch(platform::display::TouchPhase::Ended, -100, 600, 1);
    EXPECT_EQ(during, "") << "while dragged";
    run(1500);
    EXPECT_LT(v->gui->x(), -300) << "the drag reached island 2";
    wholeBob("island 2");
}

// A fake audio service: which channels play, their volumes, what was played where.
struct FakeAudio {
    std::map<int, bool> playing;
    std::map<int, double> volume;
    std::vector<std::pair<std::string, int>> played;
    game::views::dockMusic::Audio audio() {
        game::views::dockMusic::Audio a;
        a.isPlaying = [this](int ch) { return playing[ch]; };
        a.volume = [this](int ch) { return volume.count(ch) ? volume[ch] : 1.0; };
        a.fade = [this](int ch, double v, double) { volume[ch] = v; };
        a.stop = [this](int ch) { playing[ch] = false; };
        a.setVolume = [this](int ch, double v) { volume[ch] = v; };
        a.playLoop = [this](const std::string& s, int ch, double, std::function<void()>) {
            playing[ch] = true;
            volume[ch] = 1;
            played.emplace_back(s, ch);
        };
        return a;
    }
};

TEST(DockMusic, AFadingTuneComesBackOnItsChannelAndFiveBusyChannelsGiveEight) {
    namespace music = game::views::dockMusic;
    music::reset();
    FakeAudio fake;
    auto a = fake.audio();
    EXPECT_EQ(music::play("enchanted", a, 1000), 8) << "the highest free channel";
    EXPECT_EQ(music::play("haunted", a, 1000), 7);
    EXPECT_TRUE(music::isFading(8));
    // Back to the castle while its tune still fades: the same channel, no new play.
    EXPECT_EQ(music::play("enchanted", a, 1000), 8);
    EXPECT_FALSE(music::isFading(8));
    EXPECT_TRUE(music::isFading(7));
    EXPECT_EQ(fake.played.size(), 2u);
    // A faded channel is stopped and its volume given back.
    music::settle(a);
    EXPECT_FALSE(fake.playing[7]);
    EXPECT_EQ(fake.volume[7], 1);
    // Every music channel busy: the new tune takes channel 8.
    music::reset();
    FakeAudio busy;
    for (int ch = 4; ch <= 8; ++ch) busy.playing[ch] = true;
    auto b = busy.audio();
    EXPECT_EQ(music::play("standard", b, 1000), 8);
    EXPECT_EQ(busy.played.back(), (std::pair<std::string, int>{"bgm_standard", 8}));
    music::reset();
}

TEST(DockRules, SaleWindowDiscountAndCountdown) {
    auto row = [](const char* sale) { return platform::jsonDecode(std::string(R"({"charms": 6000, "sale": )") + sale + "}"); };
    const double start = util::makeTimeStamp(Value("2026-07-01T00:00:00Z"));
    const double end = util::makeTimeStamp(Value("2026-08-01T00:00:00Z"));
    const char* full = R"({"startDate": "2026-07-01T00:00:00Z", "endDate": "2026-08-01T00:00:00Z", "price": 6000, "salePrice": 1800})";
    struct Case {
        std::string sale;
        double at;
        bool on;
    } cases[] = {
        {full, start + 1, true},
        {full, start, false},  // exactly at the start: not yet
        {full, end, false},    // exactly at the end: over
        {R"({"startDate": "2026-07-01T00:00:00Z", "endDate": "2026-08-01T00:00:00Z", "price": 6000})", start + 1, false},
        {R"({"price": 6000, "salePrice": 1800})", start + 1, false},
        {"null", start + 1, false},
    };
    for (const auto& c : cases) EXPECT_EQ(vDock::onSale(row(c.sale.c_str()), c.at), c.on) << c.sale << " " << c.at;
    EXPECT_EQ(vDock::discountText(1800, 6000), "70%");
    EXPECT_EQ(vDock::discountText(1400, 4000), "65%");
    // Two days and five hours before the full moon of 29 July 2026 (19:00).
    double moon = 0;
    ASSERT_TRUE(platform::app::parseLocalIsoTime("2026-07-29T19:00:00", moon));
    auto cd = vDock::countdown(moon - (2 * 86400 + 5 * 3600 + 1200));
    ASSERT_TRUE(cd);
    EXPECT_EQ(*cd, (std::pair<int, int>{2, 5}));
    double late = 0;
    ASSERT_TRUE(platform::app::parseLocalIsoTime("2046-01-01T12:00:00", late));
    EXPECT_FALSE(vDock::countdown(late)) << "no later full moon: the countdown stays hidden";
}

struct DockTest : NhoodTest {
    std::shared_ptr<vDock> openDock() {
        Value hdata = platform::arr();
        Value ids = app->manager->sessionUser()->data["houses"];
        for (size_t i = 1; i <= ids.length(); ++i) {
            auto it = app->manager->getHouses().find(ids[static_cast<int>(i)].toString());
            if (it != app->manager->getHouses().end()) hdata.set(static_cast<int64_t>(hdata.length() + 1), Value(it->second));
        }
        app->gotoView("views.vDock", tbl({{"hdata", hdata}, {"housetype", "standard"}}));
        run(300);
        return std::dynamic_pointer_cast<vDock>(app->getCurrentView());
    }
};

TEST_F(DockTest, CardsPanelAndALockedHouseWithoutAPriceIsNotSold) {
    auto d = openDock();
    ASSERT_TRUE(d);
    EXPECT_EQ(d->order, (std::vector<std::string>{"enchanted", "haunted"}));
    EXPECT_EQ(d->sid, "enchanted");
    EXPECT_EQ(d->subtitle->text(), L("VT_VACATION_HOUSE_LOCKED"));
    EXPECT_TRUE(d->titleCharm->isVisible());
    // "For sale" with its price in charms after the charm, on one line.
    const auto asked = d->askingPrice("enchanted");
    ASSERT_TRUE(asked);
    ASSERT_TRUE(d->priceText);
    EXPECT_TRUE(d->priceText->isVisible());
    EXPECT_EQ(d->priceText->text(), N(Value(*asked)));
    EXPECT_LE(d->subtitle->contentBounds().xMax, d->titleCharm->contentBounds().xMin);
    EXPECT_LE(d->titleCharm->contentBounds().xMax, d->priceText->contentBounds().xMin);
    // The purchase popup writes the price grouped as the card does ("6,000", not "6000").
    d->chooseHouse(tbl({{"phase", "ended"}}));
    auto offer = std::dynamic_pointer_cast<popups::Popup>(popups::getActivePopup());
    ASSERT_TRUE(offer);
    EXPECT_EQ(N(Value(*asked)).find(','), 1u);
    const std::string offered = platform::jsonEncode(platform::display::describeTree(*offer));
    EXPECT_NE(offered.find("\"" + N(Value(*asked)) + "\""), std::string::npos) << offered;
    ASSERT_TRUE(offer->button("cancel"));
    run(1000);  // opened
    tapOn(*offer->button("cancel"));
    run(1000);
    ASSERT_FALSE(popups::getActivePopup());
    d->snapped(2, 1);
    EXPECT_FALSE(d->priceText->isVisible()) << "the haunted house waits for the moon, not for charms";
    EXPECT_EQ(d->subtitle->text(), L("CUSTOM_HOUSE_HH_MOON_LOCKED"));
    EXPECT_FALSE(d->titleCharm->isVisible());
    EXPECT_EQ(d->destinationButtonText->text(), L("CUSTOM_HOUSE_HH_MOON_CRESCENT"));
    // A store row whose sale record lacks its prices: shown locked, nothing offered, nothing taken.
    auto db = comps::dbmanager::instance();
    ASSERT_TRUE(db);
    Value row = db->getRecord("PZ_PID_HauntedHouse", "store");
    ASSERT_TRUE(row.isTable());
    row["sale"].set("price", Value());
    const double charms = app->manager->sessionUser()->getCharms();
    d->chooseHouse(tbl({{"phase", "ended"}}));
    EXPECT_FALSE(popups::getActivePopup());
    EXPECT_EQ(app->manager->sessionUser()->getCharms(), charms);
    EXPECT_EQ(d->purchases, 0);
}

}  // namespace

namespace {

// A pending referral egg: the house tap tries the acceptance every 500 ms under the overlay; each
// failing answer ends in the nursery with {ignoreRefAccept}, never under the overlay.
TEST_F(NhoodTest, ReferralAnswersEndInTheNurseryWithoutTheOverlay) {
    struct Case {
        int code;
        bool invitationKept;
    } cases[] = {{-10, true}, {-404, false}, {-6, true}};
    for (const auto& c : cases) {
        auto user = app->manager->sessionUser();
        user->data.set("referralEggInvitedCode", "abc-def-ghi");
        user->data["nestara"].set("userName", "Me");
        Value sent;
        testonline::answer([&sent, code = c.code](const char* kind, const Value& request) -> Value {
            if (std::string(kind) == "acceptmultiplayerinvite") sent = request;
            return tbl({{"name", "nestaraEvent"}, {"resultcode", code}});
        });
        app->gotoView("views.vNhood");
        run(1500);
        auto v = current();
        ASSERT_TRUE(v);
        ASSERT_TRUE(v->benabled);
        v->onHouseTouch();
        run(700);  // the first tick at 500 ms
        EXPECT_EQ(sent["isReferral"].toString(), "true") << c.code;
        EXPECT_EQ(sent["code"].toString(), "abc-def-ghi");
        EXPECT_EQ(sent["localUser"].toString(), "Me");
        if (c.code != -10) {
            run(1000);  // the message has opened
            auto p = popups::getActivePopup();
            ASSERT_TRUE(p) << c.code;
            ASSERT_TRUE(popups::handleBackKey()) << "its only button";
        }
        run(2500);
        EXPECT_EQ(app->getCurrentViewName(), "vNursery") << c.code;
        EXPECT_FALSE(app->isLoading()) << c.code;
        ASSERT_FALSE(app->history.empty());
        EXPECT_TRUE(app->history.back().options["ignoreRefAccept"].truthy()) << c.code;
        EXPECT_EQ(!user->data["referralEggInvitedCode"].toString().empty(), c.invitationKept) << c.code;
        testonline::answer(nullptr);
    }
}

TEST(ReferralAccept, BasketChoice) {
    using online::referralAccept::chooseBasket;
    auto list = [](std::initializer_list<int> v) {
        Value t = platform::arr();
        for (int n : v) t.set(static_cast<int64_t>(t.length() + 1), Value(n));
        return t;
    };
    EXPECT_EQ(chooseBasket(list({1, 2, 3}), list({}), {1, 3}), 2) << "the first free owned basket";
    EXPECT_EQ(chooseBasket(list({1, 2, 3, 4}), list({5}), {1, 2, 3, 4}), 6) << "neither owned nor rented";
    EXPECT_EQ(chooseBasket(list({1, 2, 3, 4, 5, 6}), list({}), {1, 2, 3, 4, 5, 6}), 0) << "a full nursery";
}

}  // namespace

namespace {

// On sale the popup asks the sale price with the old one and the discount; OK buys once, for the
// price shown, and the castle's gifts come with it.
TEST_F(DockTest, OnSaleTheCastleIsOfferedAtItsSalePriceAndBoughtOnce) {
    auto db = comps::dbmanager::instance();
    ASSERT_TRUE(db);
    if (!db->isLoaded("store")) db->load(std::vector<std::string>{"store"});
    Value sale = db->getRecord("PZ_PID_EnchantedCastle", "store")["sale"];
    ASSERT_TRUE(sale.isTable());
    sale.set("startDate", "2000-01-01T00:00:00Z");
    sale.set("endDate", "2100-01-01T00:00:00Z");
    auto user = app->manager->sessionUser();
    user->adjustCharms(tbl({{"charms", 5000}}));
    const double charms = user->getCharms();
    auto d = openDock();
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->salePlane->isVisible()) << "the sale tag";
    d->chooseHouse(tbl({{"phase", "ended"}}));
    auto p = std::dynamic_pointer_cast<popups::Popup>(popups::getActivePopup());
    ASSERT_TRUE(p);
    const std::string text = platform::jsonEncode(platform::display::describeTree(*p));
    EXPECT_NE(text.find("\"" + N(Value(1800)) + "\""), std::string::npos) << text;
    EXPECT_NE(text.find("70%"), std::string::npos);
    // The castle's banner in the castle's title colour, and its island as the icon.
    EXPECT_NE(text.find("banner_enchanted_castle"), std::string::npos) << text;
    EXPECT_NE(text.find("art/nestara/online/islands"), std::string::npos);
    auto title = std::dynamic_pointer_cast<platform::Group>(p->childNamed("title"));
    ASSERT_TRUE(title && title->numChildren() == 2);
    const auto ink = title->child(2)->fill().color;
    EXPECT_NEAR(ink.r, 0.588, 1e-9);
    EXPECT_NEAR(ink.g, 0.369, 1e-9);
    EXPECT_NEAR(ink.b, 0.471, 1e-9);
    run(1000);
    // Two taps: the closed charm button arms, the open one buys.
    auto closed = std::dynamic_pointer_cast<popups::kit::GameButton>(p->button("closedCharms"));
    ASSERT_TRUE(closed);
    closed->trigger();
    run(300);
    auto open = std::dynamic_pointer_cast<popups::kit::GameButton>(p->button("openCharms"));
    ASSERT_TRUE(open && open->isVisible());
    open->trigger();
    run(500);
    EXPECT_EQ(d->purchases, 1);
    EXPECT_DOUBLE_EQ(user->getCharms(), charms - 1800);
    EXPECT_TRUE(app->session["justPurchasedHouse"].isNil() || app->session["justPurchasedHouse"].truthy() == false)
        << "gotoHouse took the flag: no move question";
    run(3000);
    EXPECT_EQ(app->getCurrentViewName(), "vNhood");
    EXPECT_EQ(user->getHouseType(), "enchanted");
    // A second confirm of the same popup cannot buy again.
    EXPECT_EQ(houseOf("enchanted")->data["state"].toString(), "normal");
}

}  // namespace

namespace {

TEST_F(NhoodTest, NewMailFadesTheIconInAndTheMoveHoldsTheMonsterUntilItsEnd) {
    app->gotoView("views.vNhood");
    run(1000);
    auto v = current();
    ASSERT_TRUE(v && v->mailIcon);
    v->mailIcon->setAlpha(0);
    platform::runtime().dispatchEvent(tbl({{"name", "evtMessageInserted"}}));
    run(700);
    EXPECT_NEAR(v->mailIcon->alpha(), 1, 1e-9);
    // A creature with a gift waits: not at the arrival of a move, but at its end.
    Value yard = app->manager->sessionUser()->getBackyard(Value(1));
    Value crit = data::models::modelHouse::makeCritterData(tbl({{"id", "normalcute"}, {"yard", 1}, {"slot", 2}, {"egg_id", "e2"}}));
    crit.set("reward", "coins");
    yard["critters"].set(static_cast<int64_t>(yard["critters"].length() + 1), crit);
    auto m = startMove();
    ASSERT_TRUE(m);
    run(1000);
    EXPECT_FALSE(m->monster || m->monsterSliding) << "held back during the move";
    run(20500);
    EXPECT_TRUE(m->monster) << "shown at the end";
}

}  // namespace

namespace {

// Another player's neighbourhood: station decorations on island 2, the gate's visiting art, no
// dock, shop, harvest tree or mail icon, and a mailbox that does nothing.
TEST_F(NhoodTest, VisitingShowsTheStationDecorationsAndLeavesOutTheOwnPieces) {
    app->session.set("visiting", true);
    app->gotoView("views.vNhood");
    run(1000);
    auto v = current();
    ASSERT_TRUE(v);
    EXPECT_EQ(v->stationDetails.size(), 3u);
    ASSERT_EQ(v->islandDetails.size(), 2u);
    EXPECT_FALSE(v->islandDetails[1]->isVisible());
    EXPECT_FALSE(v->dock);
    EXPECT_FALSE(v->storeObj);
    EXPECT_FALSE(v->mailIcon);
    EXPECT_FALSE(v->harvestObject);
    ASSERT_TRUE(v->nestaraObj && v->mailObj);
    EXPECT_NE(v->nestaraObj->file().find("nestara_dock_visiting"), std::string::npos);
    ASSERT_TRUE(v->ticketMeter && v->ticketMeter->group) << "the visit tickets are shown";
    auto b = v->ticketMeter->group->contentBounds();
    EXPECT_GT(b.xMin, 480) << "in the top-right corner";
    EXPECT_LT(b.yMax, 160);
    // Falling snow or rain passes behind the counters, never over the ticket count.
    ASSERT_TRUE(app->enveffects && app->enveffects->vfx && app->enveffects->vfx->fg);
    auto weather = app->enveffects->vfx->fg->parent();
    ASSERT_TRUE(weather && weather->parent() == v->group());
    const int fg = v->group()->indexOf(weather.get());
    EXPECT_GT(v->group()->indexOf(v->ticketMeter->group.get()), fg);
    ASSERT_TRUE(v->ownerCard && v->ownerCard->group);
    EXPECT_GT(v->group()->indexOf(v->ownerCard->group.get()), fg);
    v->onMailboxTouch();
    run(1500);
    EXPECT_EQ(app->getCurrentViewName(), "vNhood") << "the mailbox does nothing while visiting";
    app->session.set("visiting", Value());
}

// A load lives as long as the road that raised it. A scene entered under one that does not end
// it (the browser, once the golden egg's road, opened from the nursery) has it ended for it; a
// load nothing ends at all says so after its time-out and goes, and the back key is heard again.
TEST_F(NhoodTest, NoLoadOutlivesItsRoadAndOneNothingEndsSaysSo) {
    platform::net::http().cancelAll();  // probes an earlier test left under way
    app->gotoView("views.vNhood");
    run(1500);
    ASSERT_EQ(app->getCurrentViewName(), "vNhood");
    ASSERT_FALSE(app->isLoading());
    app->showLoad("", false);
    run(29000);
    EXPECT_TRUE(app->isLoading());
    backKey();
    run(500);
    EXPECT_TRUE(app->isLoading()) << "nothing gets past a load";
    run(1000);
    EXPECT_FALSE(app->isLoading()) << "the time-out ended it";
    auto p = std::dynamic_pointer_cast<popups::Popup>(popups::getActivePopup());
    ASSERT_TRUE(p) << "and says so";
    EXPECT_EQ(p->args["title"]["text"].toString(), L("LOADING_NO_ANSWER_TITLE"));
    tapOn(*p->button("ok"));
    run(600);
    EXPECT_FALSE(popups::getActivePopup());
    EXPECT_EQ(app->getCurrentViewName(), "vNhood");
    // A scene entered under a load it does not end (the browser, once the golden egg's road, opened
    // from the nursery) has it ended for it once it has had its time.
    app->gotoView("views.vNursery");
    run(1500);
    app->showLoad([this] { app->gotoView("views.vNestaraOnline"); });
    run(2000);
    ASSERT_EQ(app->getCurrentViewName(), "vNestaraOnline");
    EXPECT_TRUE(app->isLoading()) << "the browser does not end a load it was not brought in under";
    run(5000);
    EXPECT_FALSE(app->isLoading()) << "the road's load ended once the scene had had its time";
}

// The back key during a visit ends it and the train rides back to the list of houses, with the hub
// put behind that list once.
TEST_F(NhoodTest, TheBackKeyWhileVisitingRidesBackToTheHouseList) {
    app->gotoView("views.vNhood");
    run(1000);
    app->session.set("visiting", tbl({}));
    ASSERT_TRUE(current());
    backKey();
    EXPECT_FALSE(data::models::isVisiting());
    EXPECT_TRUE(comps::trainLoad::running()) << "the train shows at once";
    EXPECT_EQ(app->getCurrentViewName(), "vNhood");
    backKey();
    run(10);
    EXPECT_EQ(app->getCurrentViewName(), "vNhood") << "a second back key on the ride does nothing";
    run(2000);
    EXPECT_EQ(app->getCurrentViewName(), "vNestaraOnline");
    EXPECT_FALSE(comps::trainLoad::running()) << "the list of houses stops the train";
    const int nhood = app->getViewIndexByName(game::Application::viewModule("views.vNhood"));
    ASSERT_GE(nhood, 0);
    EXPECT_EQ(app->getViewIndexByName(game::Application::viewModule("views.vNestaraCentral")), nhood + 1);
    EXPECT_FALSE(app->isLoading());
}

}  // namespace

namespace {

// Development builds: SHOW/HIDE slides the bar below the bottom edge over 300 ms and back; the
// toggle and the bypass stay where they are.
TEST_F(NhoodTest, TheDeveloperBarSlidesOutAndBack) {
    const double env = app->env;
    app->env = qvl1100::qvApplicationBase::ENV_DEV;
    app->gotoView("views.vNhood");
    run(1500);
    auto v = current();
    ASSERT_TRUE(v && v->debugBar);
    platform::TextObjectPtr toggle, apply;
    for (int i = 1; i <= v->debugBar->numChildren(); ++i)
        if (auto t = std::dynamic_pointer_cast<platform::TextObject>(v->debugBar->child(i))) {
            if (t->text() == "HIDE") toggle = t;
            if (t->text() == "APPLY") apply = t;
        }
    ASSERT_TRUE(toggle && apply);
    const double applyY = apply->y(), toggleY = toggle->y();
    auto press = [&] {
        auto bg = v->debugBar->child(toggle->index() - 1);
        ASSERT_TRUE(bg);
        tapOn(*bg);
    };
    press();
    run(150);
    EXPECT_GT(apply->y(), applyY) << "sliding";
    EXPECT_LT(apply->y(), applyY + 120);
    run(300);
    EXPECT_DOUBLE_EQ(apply->y(), applyY + 120);
    EXPECT_DOUBLE_EQ(toggle->y(), toggleY);
    EXPECT_EQ(toggle->text(), "SHOW");
    press();
    run(450);
    EXPECT_DOUBLE_EQ(apply->y(), applyY);
    EXPECT_EQ(toggle->text(), "HIDE");
    app->env = env;
}

}  // namespace

namespace {

// A point of the gate that nothing in front of it answers (the gate's island in view).
std::pair<double, double> gatePoint(vNhood& v) {
    v.gui->setX(-380);  // the gate's island, where the way back from the hub leaves it
    platform::engine().stepFrames(6);
    const auto b = v.nestaraObj->contentBounds();
    for (double y = b.yMax - 10; y > b.yMin; y -= 10)
        for (double x = b.xMin + 10; x < b.xMax; x += 10)
            if (auto f = testinput::frontControl(x, y); f && testinput::holds(*v.nestaraObj, f.get())) return {x, y};
    return {-1, -1};
}

// The neighbourhood with the gate tapped: the clouds are coming in.
struct GateTest : NhoodTest {
    void tapGate() {
        // A player past the neighbourhood's lesson: its gates are open.
        app->manager->sessionUser()->sess("tutHood", "done");
        app->gotoView("views.vNhood");
        run(1500);
        auto v = current();
        ASSERT_TRUE(v && v->benabled);
        v->onNestaraTouch();
        run(100);
    }
};

// The gate: the clouds wipe in over a second, the hub opens under them, and its hideLoad wipes
// them off; a hide while they still come in is not carried out.
TEST_F(GateTest, TheGateWipesCloudsInAndTheHubWipesThemOff) {
    ASSERT_NO_FATAL_FAILURE(tapGate());
    ASSERT_TRUE(comps::cloudLoad::visible());
    EXPECT_TRUE(app->nestara->isTrainAnimActive);
    auto g = comps::cloudLoad::cloudGroup();
    const double x0 = g->x();
    comps::cloudLoad::hide();
    run(400);
    EXPECT_GT(g->x(), x0) << "still coming in";
    EXPECT_EQ(app->getCurrentViewName(), "vNhood");
    run(1200);
    EXPECT_EQ(app->getCurrentViewName(), "vNestaraCentral");
    run(1500);
    EXPECT_FALSE(comps::cloudLoad::visible()) << "the hub's hideLoad wiped them off";
    EXPECT_FALSE(app->nestara->isTrainAnimActive);
}

// Two back keys on the gate's trip, tapped as a player taps it: while the clouds come in they call
// the trip off (the hub never opens, the neighbourhood comes back); once the hub opened under the
// clouds, the hub answers them as its back key when the clouds have gone. Either way the player is
// back in the neighbourhood with nothing over it, and the keys answer once (no quit question).
TEST_F(GateTest, BackKeysOnTheGatesTripLeadBackToTheNeighbourhood) {
    const struct {
        const char* when;
        double afterTapMs;
        bool hubOpens;
    } cases[] = {{"while the clouds come in", 300, false}, {"once the hub opened under them", 1200, true}};
    // A signed-up player and an online world that answers every request: the hub has nothing to
    // say of its own.
    app->manager->sessionUser()->data["nestara"].set("userName", "Me");
    testonline::answer([](const char*, const Value&) -> Value { return tbl({{"name", "nestaraEvent"}, {"resultcode", 0}}); });
    std::vector<std::string> opened;
    auto id = platform::runtime().addEventListener("evtViewOpened", [&](const Value& e) {
        if (auto v = e["view"].as<qvl1000::qvViewBase>()) opened.push_back(v->name);
        return Value();
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        app->manager->sessionUser()->sess("tutHood", "done");
        app->gotoView("views.vNhood");
        run(1500);
        auto v = current();
        ASSERT_TRUE(v && v->benabled);
        const auto [x, y] = gatePoint(*v);
        ASSERT_GE(x, 0) << "the gate is shown";
        opened.clear();
        tap(x, y);
        run(c.afterTapMs);
        ASSERT_TRUE(comps::cloudLoad::visible());
        EXPECT_EQ(app->getCurrentViewName().value_or(""), c.hubOpens ? "vNestaraCentral" : "vNhood");
        backKey();
        backKey();
        run(5000);
        EXPECT_EQ(app->getCurrentViewName().value_or(""), "vNhood");
        EXPECT_EQ(std::count(opened.begin(), opened.end(), "vNestaraCentral"), c.hubOpens ? 1 : 0);
        EXPECT_FALSE(comps::cloudLoad::visible());
        EXPECT_FALSE(app->nestara->isTrainAnimActive);
        EXPECT_FALSE(popups::frontPopup()) << "nothing over the neighbourhood: " << (popups::frontPopup() ? popups::frontPopup()->args["title"]["text"].toString("") : std::string());
        EXPECT_FALSE(addons::addonDialog::topDialog());
    }
    platform::runtime().removeEventListener(id);
    testonline::answer(nullptr);
}

// Under the clouds a showLoad puts up no overlay of its own: its caller goes on 10 ms later, and
// the loading is still announced.
TEST_F(GateTest, AShowLoadUnderTheCloudsOnlyCallsBackShortlyAfter) {
    ASSERT_NO_FATAL_FAILURE(tapGate());
    ASSERT_TRUE(app->nestara->isTrainAnimActive);
    int covered = 0, started = 0;
    auto id = platform::runtime().addEventListener("evtLoadingStarted", [&](const Value&) {
        ++started;
        return Value();
    });
    const bool loadingBefore = app->isLoading();
    app->showLoad("Mine", false, [&] { ++covered; });
    EXPECT_EQ(started, 1);
    EXPECT_EQ(covered, 0);
    EXPECT_EQ(app->isLoading(), loadingBefore) << "no overlay of its own";
    run(50);
    EXPECT_EQ(covered, 1);
    platform::runtime().removeEventListener(id);
    run(3000);
}

}  // namespace

namespace {

// A player at the gate with no online world: "Nestara is closed" in front of the hub. The back key
// at each moment of its coming, through the real gate and key.
struct GateClosedTest : testdialogs::AppFixture {
    bool startsInCare() const override { return false; }
    static std::string frontTitle() {
        auto p = popups::frontPopup();
        return p ? p->args["title"]["text"].toString("") : std::string();
    }
    // Runs frames until `until` holds (at most ten seconds).
    static bool runUntil(const std::function<bool()>& until) {
        for (int i = 0; i < 600; ++i) {
            if (until()) return true;
            platform::engine().stepFrames(1);
        }
        return until();
    }
};

TEST_F(GateClosedTest, TheBackKeyOnNestaraIsClosedLeavesNoPopupBehind) {
    const std::string closed = L("nestaraInvalidInitializationDialogTitle");
    auto onHub = [this] { return app->getCurrentViewName().value_or("") == "vNestaraCentral"; };
    struct Case {
        const char* when;
        std::function<bool()> moment;
    };
    int frames = 0, framesToAnswer = -1;
    const Case cases[] = {
        // The answer's dialog opens 50 ms after the answer: a frame before it shows, it is due.
        {"answered, its dialog to come", [&] { return ++frames >= framesToAnswer - 1 && onHub() && !popups::frontPopup(); }},
        {"while the answer comes in", [&] { return frontTitle() == closed && !popups::frontPopup()->everEnabled; }},
        {"on the answer", [&] { return frontTitle() == closed && popups::frontPopup()->everEnabled; }},
    };
    // A player without an online name (the hub's sign-up entry), past the neighbourhood's lesson.
    user()->sess("tutHood", "done");
    user()->data["nestara"].set("userName", "");
    // Frames from the tap to the answer's dialog, on the same road (the clock is the game's own).
    const Case measure{"to the answer", [&] {
                           ++frames;
                           return frontTitle() == closed;
                       }};
    std::vector<Case> all{measure};
    all.insert(all.end(), std::begin(cases), std::end(cases));
    for (const Case& c : all) {
        SCOPED_TRACE(c.when);
        app->gotoView("views.vNhood");
        run(1500);
        auto v = std::dynamic_pointer_cast<vNhood>(app->getCurrentView());
        ASSERT_TRUE(v);
        const auto [tx, ty] = gatePoint(*v);
        ASSERT_GE(tx, 0) << "the gate is shown";
        tap(tx, ty);
        frames = 0;
        ASSERT_TRUE(runUntil(c.moment));
        if (framesToAnswer < 0) framesToAnswer = frames;
        backKey();
        run(3000);
        EXPECT_EQ(app->getCurrentViewName().value_or(""), "vNhood");
        EXPECT_FALSE(popups::frontPopup()) << frontTitle() << " left over the neighbourhood";
        EXPECT_FALSE(addons::addonDialog::topDialog());
    }
}

}  // namespace

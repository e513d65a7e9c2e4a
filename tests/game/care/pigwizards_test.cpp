// The pig-wizard visits on the started game: the stored visit's table, the queue, the clean-up at
// set-up, birthday windows in local time, the presents' cycle and eligibility, the transfer's
// defaults, and the badge ceremony in the real neighbourhood, each gift given once.
#include <cstdlib>
#include <ctime>

#include "game/care/care_fixture.h"
#include "platform/widgets/widget.h"
#include "game/widgets/popups/base.h"
#include "game/comps/shelf/shelfmenu.h"
#include "game/comps/hud/sharesheetbutton.h"

#include "game/addons/addonAchievementTracker.h"
#include "game/comps/pigwizard/addonPigWizards.h"
#include "game/comps/pigwizard/pigWizardActions.h"
#include "game/comps/pigwizard/pigWizardObjects.h"
#include "game/comps/shelf/menus/shelfmenu.h"
#include "framework/qvl1000/ui/particles/qvParticleBase.h"
#include "framework/qvl1000/ui/qv2DLayer.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/views/nhood/vNhood.h"
#include "platform/display/sprite.h"

namespace testcare {
namespace {

using addons::addonPigWizards;
using Change = addonPigWizards::Change;

// Local time is the zone the test names, and back afterwards.
struct Zone {
    std::string before;
    bool had = false;
    explicit Zone(const char* tz) {
        if (const char* b = std::getenv("TZ")) {
            before = b;
            had = true;
        }
        setenv("TZ", tz, 1);
        tzset();
    }
    ~Zone() {
        if (had) setenv("TZ", before.c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }
};

struct PigWizards : CareFixture {
    addonPigWizards& pw() { return *app->pigwizards; }
    Value active() { return addonPigWizards::record()["activeEvent"]; }
    void complete(const std::string& id) {
        auto& t = *app->achievements;
        const Value def = addons::addonAchievementTracker::badges()[Value(id)];
        t.updateProgress(id, def["total"].toNumber(1));
        if (t.getBadgeState(id).empty()) t.badgeCompleted(id);
    }
    std::shared_ptr<game::views::vNhood> nhood() {
        app->gotoView("views.vNhood");
        run(4000);
        return std::dynamic_pointer_cast<game::views::vNhood>(app->currentView);
    }
    // Presses the named button of the open page.
    void press(const char* name) {
        ASSERT_TRUE(pw().popup) << name;
        std::function<platform::DisplayObjectPtr(const platform::GroupPtr&)> find = [&](const platform::GroupPtr& g) -> platform::DisplayObjectPtr {
            for (const auto& c : g->children()) {
                if (c->name == name) return c;
                if (auto cg = std::dynamic_pointer_cast<platform::Group>(c))
                    if (auto f = find(cg)) return f;
            }
            return nullptr;
        };
        auto b = find(pw().popup);
        ASSERT_TRUE(b) << name;
        run(600);  // the page has opened
        const auto bb = b->contentBounds();
        tap((bb.xMin + bb.xMax) / 2, (bb.yMin + bb.yMax) / 2);
    }
};

TEST_F(PigWizards, TheStoredVisitMovesByOneTable) {
    struct Case { const char* from; Change change; const char* to; };
    for (const Case c : {Case{"", Change::Triggered, "triggered"}, Case{"triggered", Change::FlewIn, "seen"},
                         Case{"seen", Change::HouseMoved, "triggered"}, Case{"seen", Change::OtherVisitEnded, "triggered"},
                         Case{"triggered", Change::HouseMoved, "triggered"}, Case{"seen", Change::OwnVisitEnded, ""},
                         Case{"triggered", Change::OwnVisitEnded, ""}, Case{"seen", Change::Invalid, ""}})
        EXPECT_EQ(addonPigWizards::next(c.from, c.change), c.to) << c.from << " " << static_cast<int>(c.change);
}

// The rating event while the like visit is active queues it; it comes once the like visit ends.
// A data-defined visit triggers once per installation.
TEST_F(PigWizards, AVisitTriggeredWhileAnotherIsActiveWaitsInTheQueue) {
    platform::runtime().dispatchEvent(tbl({{"name", "evtLikeUs"}}));
    EXPECT_EQ(active()["name"], Value("PigWizardLikeUs"));
    EXPECT_EQ(active()["state"], Value("triggered"));
    platform::runtime().dispatchEvent(tbl({{"name", "evtRateUs"}}));
    run(50);
    platform::runtime().dispatchEvent(tbl({{"name", "evtRateUs"}}));
    Value q = addonPigWizards::record()["queue"];
    ASSERT_EQ(q.length(), 1u) << "queued once";
    EXPECT_EQ(q[1], Value("PigWizardRateUs"));
    EXPECT_EQ(app->manager->getLSItem("PigWizardRateUs"), Value(1));
    pw().eventDef.name = "PigWizardLikeUs";
    pw().onPopupClose();
    EXPECT_EQ(active()["name"], Value("PigWizardRateUs"));
    EXPECT_EQ(active()["state"], Value("triggered"));
    EXPECT_EQ(addonPigWizards::record()["queue"].length(), 0u);
}

// At set-up a ceremony with nothing completed, or a name no visit has, is cleared and the queue
// goes on; a stored ceremony with a completed badge stays.
TEST_F(PigWizards, SetUpClearsAStaleVisitAndTheQueueGoesOn) {
    struct Case { const char* stored; bool completedBadge; const char* after; };
    for (const Case c : {Case{"PigWizardAchievement", false, "PigWizardTransfer"}, Case{"NoSuchVisit", false, "PigWizardTransfer"},
                         Case{"PigWizardAchievement", true, "PigWizardAchievement"}}) {
        Value r = addonPigWizards::record();
        r.set("activeEvent", tbl({{"name", c.stored}, {"state", "seen"}}));
        r.set("queue", platform::arr({"PigWizardTransfer"}));
        user()->data.set("achievements", tbl());
        if (c.completedBadge) user()->data["achievements"].set("bookworm", tbl({{"state", "completed"}, {"completionDate", 5}}));
        auto fresh = std::make_shared<addonPigWizards>();
        fresh->setUp();
        EXPECT_EQ(active()["name"], Value(c.after)) << c.stored;
    }
}

TEST_F(PigWizards, BirthdayWindowsStartAtLocalMidnightAndEndWithTheYear) {
    Zone zone("America/New_York");
    auto local = [](int y, int m, int d, int h = 0) {
        std::tm t{};
        t.tm_year = y - 1900;
        t.tm_mon = m - 1;
        t.tm_mday = d;
        t.tm_hour = h;
        t.tm_isdst = -1;
        return static_cast<double>(std::mktime(&t));
    };
    struct Case { int year, month, day; double duration, start, end; };
    const Case cases[] = {
        {2027, 6, 15, 172800, local(2027, 6, 15), local(2027, 6, 17)},
        {2027, 2, 29, 3600, local(2027, 3, 1), local(2027, 3, 1, 1)},   // no 29 February: 1 March
        {2028, 2, 29, 3600, local(2028, 2, 29), local(2028, 2, 29, 1)},
        {2027, 12, 31, 172800, local(2027, 12, 31), local(2028, 1, 1)},  // ends with the year
    };
    for (const Case& c : cases) {
        const auto [start, end] = addonPigWizards::birthdayWindow(c.year, c.month, c.day, c.duration);
        EXPECT_EQ(start, c.start) << c.year << "/" << c.month << "/" << c.day;
        EXPECT_EQ(end, c.end) << c.year << "/" << c.month << "/" << c.day;
    }
    struct Date { Value month, day; bool usable; };
    for (const Date& d : {Date{Value(2), Value(29), true}, Date{Value(13), Value(1), false}, Date{Value(0), Value(5), false},
                         Date{Value(5), Value(32), false}, Date{Value(5), Value(0), false}, Date{Value(), Value(), false},
                         Date{Value("5"), Value(3), false}})
        EXPECT_EQ(addonPigWizards::usableBirthDate(d.month, d.day), d.usable) << d.month.toString() << "/" << d.day.toString();
}

TEST_F(PigWizards, BirthdayPresentsCycleAndTheGiveawayNeedsItsFlagExactly) {
    const Value gifts = platform::arr({tbl({{"n", 1}}), tbl({{"n", 2}}), tbl({{"n", 3}})});
    struct Case { size_t years; double n; };
    for (const Case c : {Case{0, 1}, Case{2, 3}, Case{3, 1}, Case{4, 2}})
        EXPECT_EQ(addonPigWizards::birthdayGift(c.years, gifts)["n"].toNumber(), c.n) << c.years;
    EXPECT_TRUE(addonPigWizards::birthdayGift(2, platform::arr()).isNil());
    user()->data.set("nestara", tbl());
    struct Give { Value flag, given; bool presented; };
    for (const Give& g : {Give{Value(1), Value(0), true}, Give{Value(1), Value(), true}, Give{Value(2), Value(0), false},
                         Give{Value(), Value(0), false}, Give{Value(1), Value(1), false}}) {
        app->manager->setLSItem("flag1", g.flag);
        app->manager->setLSItem("giveaway1", g.given);
        EXPECT_EQ(pw().chooseVisit().first == addonPigWizards::kGiveaway, g.presented) << g.flag.toString() << " " << g.given.toString();
    }
}

// On the birthday the wizard comes at every entry and the seen count rises; after the window the
// count goes out once with "birthdaygift" collectedGift false.
TEST_F(PigWizards, TheBirthdayWizardComesInItsWindowAndTheMissedOneIsReportedOnce) {
    const auto today = platform::localDate(platform::engine().clock.wallSeconds());
    user()->data.set("nestara", tbl({{"birthMonth", today.month}, {"birthDay", today.day}}));
    EXPECT_EQ(pw().chooseVisit().first, addonPigWizards::kBirthday);
    EXPECT_EQ(pw().chooseVisit().first, addonPigWizards::kBirthday);
    EXPECT_EQ(user()->data["birthdayWizardSeenCount"], Value(2));
    user()->data.set("collectedGiftYears", platform::arr({today.year}));
    EXPECT_NE(pw().chooseVisit().first, addonPigWizards::kBirthday) << "collected this year";
    user()->data.set("collectedGiftYears", platform::arr());
    // Yesterday's birthday with a window of an hour: passed.
    const auto yesterday = platform::localDate(platform::engine().clock.wallSeconds() - 2 * 86400);
    user()->data.set("nestara", tbl({{"birthMonth", yesterday.month}, {"birthDay", yesterday.day}}));
    if (yesterday.year == today.year) {
        pw().chooseVisit();
        EXPECT_TRUE(user()->data["birthdayWizardSeenCount"].isNil()) << "reported and cleared";
    }
}

// The transfer with no stored amounts gives 10 coins and 1 charm, once.
TEST_F(PigWizards, TheTransferGivesItsDefaultsOnce) {
    platform::runtime().dispatchEvent(tbl({{"name", "evtZaririTransfer"}}));
    EXPECT_EQ(active()["name"], Value("PigWizardTransfer"));
    const double coins = user()->getCoins(), charms = user()->getCharms();
    addonPigWizards::Visit v;
    for (size_t i = 1; i <= addonPigWizards::dataVisits().length(); ++i) {
        const Value d = addonPigWizards::dataVisits()[static_cast<int>(i)];
        if (d["name"] == Value("PigWizardTransfer")) {
            EXPECT_EQ(d["pageinfo"][1]["ok"], Value("transfer"));
        }
    }
    auto s = nhood();
    ASSERT_TRUE(s);
    ASSERT_TRUE(pw().pigwizard) << "the wizard flew in";
    pw().nextPage("");
    press("ok");
    run(100);
    EXPECT_EQ(user()->getCoins(), coins + 10);
    EXPECT_EQ(user()->getCharms(), charms + 1);
    pw().popup = nullptr;
    pw().nextPage("");
    press("ok");  // the same first page again, as after a restart mid-visit
    run(100);
    EXPECT_EQ(user()->getCoins(), coins + 10);
    EXPECT_EQ(user()->getCharms(), charms + 1);
}

// Two badges completed in a row: one ceremony; in the neighbourhood the wizard flies in, his pages
// present each badge in completion order and collect it; the badge mark is set; he flies off and
// the visit is over.
TEST_F(PigWizards, TheCeremonyPresentsAndCollectsEachCompletedBadgeOnce) {
    complete("stickemup");
    run(1100);  // a later completion second
    complete("bookworm");
    EXPECT_EQ(active()["name"], Value(addonPigWizards::kCeremony));
    EXPECT_EQ(addonPigWizards::record()["queue"].length(), 0u) << "one ceremony for both";
    EXPECT_EQ(addonPigWizards::getBadgesForEvent(), (std::vector<std::string>{"stickemup", "bookworm"}));
    const double charms = user()->getCharms();
    int finished = 0;
    const auto id = platform::runtime().addEventListener("evtPigWizardFinished", [&](const Value& e) -> Value {
        if (e["eventName"] == Value(addonPigWizards::kCeremony)) ++finished;
        return {};
    });
    auto s = nhood();
    ASSERT_TRUE(s);
    ASSERT_TRUE(pw().pigwizard);
    EXPECT_EQ(active()["state"], Value("seen"));
    ASSERT_EQ(pw().eventDef.pageinfo.size(), 4u) << "intro, two badges, outro";
    pw().nextPage("");
    press("next");  // the background's wipe turns the page
    run(1600);
    EXPECT_EQ(pw().pagenumber, 2);
    EXPECT_EQ(app->achievements->getBadgeState("stickemup"), "collected");
    EXPECT_EQ(app->achievements->getBadgeState("bookworm"), "completed") << "collected on its own page";
    EXPECT_EQ(app->manager->getLSItem("badgesAttIcon"), Value(3));
    press("next");
    run(600);
    EXPECT_EQ(app->achievements->getBadgeState("bookworm"), "collected");
    const double after = user()->getCharms();
    EXPECT_GT(after, charms);
    press("next");  // the last badge: the wipe out turns to the outro
    run(1600);
    EXPECT_EQ(pw().pagenumber, 4);
    press("ok");
    run(100);
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(active()["name"].isNil());
    EXPECT_EQ(user()->getCharms(), after) << "nothing given twice";
    run(3000);
    platform::runtime().removeEventListener(id);
}

// A tap on the waiting wizard opens his first page: while his bust speaks at the screen's edge the
// figure at the house fades away (its hat stood over the page's box); he comes back to fly off.
TEST_F(PigWizards, TheFigureAtTheHouseStepsAsideWhileHisBustSpeaks) {
    platform::runtime().dispatchEvent(tbl({{"name", "evtRateUs"}}));
    auto s = nhood();
    ASSERT_TRUE(s && pw().pigwizard);
    run(2500);  // landed
    auto figure = pw().pigwizard;
    EXPECT_EQ(figure->alpha(), 1);
    const auto b = figure->contentBounds();
    tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    run(400);
    ASSERT_TRUE(pw().popup) << "the tap on the figure opened the page";
    EXPECT_EQ(figure->alpha(), 0) << "no second wizard behind the page";
    {
        // His bust stands in front of the box's left end, none of him past the screen's edge and
        // clear of the page's words, once the page stands open.
        run(1000);
        platform::DisplayObjectPtr bust, box, words;
        for (const auto& c : pw().popup->children()) {
            if (c->name == "icon") bust = c;
            if (c->name == "background") box = c;
            if (c->name == "body") words = c;
        }
        ASSERT_TRUE(bust && box && words);
        const auto bb = bust->contentBounds(), xb = box->contentBounds(), wb = words->contentBounds();
        const auto& as = AS();
        EXPECT_GE(bb.xMin, as.screen.left);
        EXPECT_GE(bb.yMin, as.screen.top);
        EXPECT_LT(bb.xMin, xb.xMin) << "he stands at the box's left end";
        EXPECT_LE(bb.xMax, wb.xMin) << "clear of the words";
        EXPECT_GT(bust->index(), box->index()) << "in front of the box";
    }
    press("cancel");
    run(400);
    ASSERT_TRUE(pw().popup) << "the decline page";
    EXPECT_EQ(figure->alpha(), 0);
    press("ok");
    run(100);
    EXPECT_FALSE(pw().popup);
    EXPECT_EQ(figure->alpha(), 1) << "seen again as he flies off";
    EXPECT_FALSE(figure->isRemoved());
    run(3000);
    EXPECT_TRUE(figure->isRemoved()) << "gone beyond the corner";
}

// The ceremony lends the share button to each badge's page (a picture of that badge and its
// rewards) and takes it back to the tutorial layer after; the page buttons wait for the wipe, and
// the settings shelf fades out under the background and back after it.
TEST_F(PigWizards, TheCeremonyLendsTheShareButtonAndFadesTheShelf) {
    complete("stickemup");
    auto s = nhood();
    ASSERT_TRUE(s);
    ASSERT_TRUE(pw().pigwizard);
    ASSERT_TRUE(app->sharesheet && app->sharesheet->group);
    auto within = [](const platform::DisplayObjectPtr& o, const platform::DisplayObjectPtr& g) {
        for (auto p = o ? o->parent() : nullptr; p; p = p->parent())
            if (p == g) return true;
        return false;
    };
    pw().nextPage("");
    press("next");  // the background wipes in
    run(100);
    ASSERT_TRUE(pw().popup);
    auto next = std::dynamic_pointer_cast<platform::widgets::Widget>(pw().popup->button("next"));
    ASSERT_TRUE(next);
    EXPECT_FALSE(next->isEnabled()) << "no page turns under the wipe";
    run(1500);
    ASSERT_EQ(pw().pagenumber, 2);
    EXPECT_EQ(app->sharesheet->instanceId, "achievement");
    EXPECT_TRUE(within(app->sharesheet->group, pw().popup)) << "in the badge's page";
    EXPECT_EQ(app->sharesheet->badgeicon, addons::addonAchievementTracker::badges()["stickemup"]["icon"]);
    ASSERT_TRUE(app->shelf) << "the neighbourhood's settings shelf";
    EXPECT_FALSE(app->shelf->isVisible()) << "the shelf faded out under the background";
    press("next");  // the wipe out turns to the outro
    run(1600);
    EXPECT_EQ(pw().pagenumber, 3);
    EXPECT_TRUE(app->sharesheet->instanceId.empty()) << "hidden with the rewards";
    ASSERT_TRUE(app->tutorial && app->tutorial->layer);
    EXPECT_EQ(app->sharesheet->group->parent(), app->tutorial->layer);
    EXPECT_TRUE(app->shelf->isVisible());
    EXPECT_EQ(app->shelf->alpha(), 1);
    press("ok");
    run(3000);
}

// The rating is paid once with its flag, however often its OK comes (a second visit page, the
// shelf's own prompt after it); a house move sends the waiting wizard back to flying in.
TEST_F(PigWizards, TheRatingPaysOnceAndAHouseMoveBringsTheWizardInAgain) {
    std::vector<std::string> opened;
    data::shelfmenu::services().openURL = [&](const std::string& url) {
        opened.push_back(url);
        return true;
    };
    platform::runtime().dispatchEvent(tbl({{"name", "evtRateUs"}}));
    auto s = nhood();
    ASSERT_TRUE(s && pw().pigwizard);
    EXPECT_EQ(active()["state"], Value("seen"));
    const double charms = user()->getCharms();
    pw().nextPage("");
    press("ok");
    run(100);
    EXPECT_EQ(opened.size(), 1u) << "the store page opened";
    EXPECT_EQ(user()->getCharms(), charms + 25);
    EXPECT_EQ(app->manager->getLSItem("reviewed"), Value(true));
    EXPECT_EQ(pw().pagenumber, 2) << "the accept page";
    pw().popup = nullptr;
    pw().nextPage("");
    press("ok");
    run(100);
    EXPECT_EQ(user()->getCharms(), charms + 25) << "paid once";
    pw().popup = nullptr;
    const auto before = pw().pigwizard;
    platform::runtime().dispatchEvent(tbl({{"name", "evtMovingAnimationCompleted"}}));
    ASSERT_TRUE(pw().pigwizard);
    EXPECT_NE(pw().pigwizard, before) << "a fresh wizard";
    EXPECT_LT(pw().pigwizard->x(), 0) << "flying in again from beyond the corner";
    EXPECT_EQ(active()["state"], Value("seen"));
    data::shelfmenu::resetServices();
}

// The birthday's confetti and cupcakes and the giveaway's presents fall over the background from
// the screen's top, spinning either way (presents never); once the background is wiped away the
// pieces fall on and their layer goes; a scene left mid-fall takes them with it.
TEST_F(PigWizards, PresentsFallOverTheBackgroundUntilItIsWipedAway) {
    namespace pwa = comps::pigWizardActions;
    struct Case {
        const char* kind;
        const char* second;
        bool spins;
    };
    for (const Case c : {Case{"birthday", "partbirthday", true}, Case{"giveaway", "partpresent", false}}) {
        SCOPED_TRACE(c.kind);
        auto s = nhood();
        ASSERT_TRUE(s);
        if (std::string(c.kind) == "birthday") pwa::showBirthdayBackground(tbl({}));
        else pwa::showGiveawayBackground(tbl({}));
        run(3000);
        auto& st = pwa::state();
        ASSERT_TRUE(st.fallLayer);
        int confetti = 0, second = 0, spinning = 0;
        const auto& as = AS();
        for (const auto& ch : st.fallLayer->children()) {
            auto* p = dynamic_cast<qvl1000::qvParticleBase*>(ch.get());
            ASSERT_TRUE(p);
            const std::string kind = p->typeName();
            if (kind == "partconfetti") ++confetti;
            if (kind == c.second) {
                ++second;
                EXPECT_EQ(p->rot.has_value(), c.spins) << "cupcakes spin, presents do not";
            }
            if (p->rot && std::abs(*p->rot) > 0) ++spinning;
            const auto b = ch->group()->contentBounds();
            EXPECT_GT(b.xMax, as.screen.left - 1);
            EXPECT_LT(b.xMin, as.screen.right + 1);
        }
        EXPECT_GT(confetti, 20) << "about 20 a second";
        EXPECT_GE(second, 3) << "about 2 a second";
        EXPECT_GE(spinning, confetti);
        // In front of the background.
        auto g = s->group();
        EXPECT_GT(g->indexOf(st.fallLayer->group().get()), g->indexOf(st.wizardui.get()));
        pwa::hideBackground(tbl({}));
        run(2500);
        EXPECT_FALSE(st.wizardui);
        EXPECT_FALSE(st.confetti || st.birthday || st.present) << "the emitters stop with the wipe";
        ASSERT_TRUE(st.fallLayer) << "the last pieces are still falling";
        run(12000);
        EXPECT_FALSE(st.fallLayer) << "the layer goes once the last piece has fallen";
    }
    // Leaving mid-fall.
    nhood();
    pwa::showBirthdayBackground(tbl({}));
    run(1500);
    ASSERT_TRUE(pwa::state().fallLayer);
    app->gotoView("views.vNursery");
    run(3000);
    EXPECT_FALSE(pwa::state().fallLayer);
    EXPECT_FALSE(pwa::state().confetti);
}

TEST_F(PigWizards, FiguresAndSpinsAsDesigned) {
    EXPECT_EQ(comps::pigWizardObjects::still("rezidida", "default"), "art/npc/rezidida/still1.png");
    EXPECT_EQ(comps::pigWizardObjects::still("rezidida", "celebrate"), "") << "he has only the default still";
    const Value seq = comps::pigWizardObjects::sequences();
    ASSERT_EQ(seq.length(), 3u);
    EXPECT_EQ(seq[1]["name"], Value("fly"));
    EXPECT_EQ(seq[2]["frames"][1], Value(9));
    EXPECT_NEAR(seq[3]["time"].toNumber(), 800.0 / 3, 1e-9);
    EXPECT_DOUBLE_EQ(comps::pigWizardActions::spinFor(0.25, 0.5, 1.5), -360);
    EXPECT_DOUBLE_EQ(comps::pigWizardActions::spinFor(0.75, 0.5, 1.5), 360);
}

}  // namespace
}  // namespace testcare

// The two-tap charm purchases: the charm button, the confirmation popup and the insta-hatch
// button, on the started game. The purse is read again at the confirming tap, a purchase reaches
// the saved game at once, and an insta-hatch is never free nor charged twice.
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/data/nestara.h"
#include "hud_fixture.h"
#include "game/hatch/hatch_continue.h"

#include "game/comps/hud/ButtonInstaHatch.h"
#include "game/comps/hud/charmButton.h"
#include "game/comps/dialogs/charmsPopup.h"
#include "game/comps/hud/coinDisplay.h"
#include "game/hatch/dialogHatch.h"
#include "game/data/stats/statengine.h"
#include "game/online/sharedEggs.h"
#include "support/online_test_library.h"

using namespace testhud;
using comps::charmButton;

namespace {

struct CharmTest : HudFixture {
    int purchases = 0, opens = 0, closes = 0;
    std::shared_ptr<charmButton> make(double price, const char* type = "standard") {
        auto b = charmButton::create(tbl({{"charms", price},
                                          {"parent", obj(host)},
                                          {"buttonType", type},
                                          {"onPurchase", platform::fn([this](const platform::Args&) -> Value {
                                               ++purchases;
                                               return {};
                                           })},
                                          {"onOpen", platform::fn([this](const platform::Args&) -> Value {
                                               ++opens;
                                               return {};
                                           })},
                                          {"onClose", platform::fn([this](const platform::Args&) -> Value {
                                               ++closes;
                                               return {};
                                           })}}));
        if (b) b->group->setPosition(480, 400);
        run(50);
        return b;
    }
};

TEST_F(CharmTest, TheButtonShowsRedBelowThePriceAndBuysInTwoTaps) {
    struct Case {
        double held, price;
        const char* state;
    };
    for (const Case& c : {Case{25, 25, "closed"}, Case{24, 25, "red"}, Case{0, 0, "closed"}}) {
        SCOPED_TRACE(c.held);
        setCharms(c.held);
        auto b = make(c.price);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->state, c.state);
        EXPECT_EQ(b->btnRed->isVisible(), std::string(c.state) == "red");
        EXPECT_EQ(b->btnClosed->isVisible(), std::string(c.state) == "closed");
        b->group->removeSelf();
    }
    // With 60 charms and a price of 25: the first purchase leaves 35 (closed again), the second
    // 10 (red).
    setCharms(60);
    auto b = make(25);
    press(b->btnClosed);
    EXPECT_EQ(b->state, "open");
    EXPECT_EQ(opens, 1);
    EXPECT_DOUBLE_EQ(user()->getCharms(), 60);  // nothing taken by opening
    press(b->btnOpen);
    EXPECT_DOUBLE_EQ(user()->getCharms(), 35);
    EXPECT_EQ(purchases, 1);
    EXPECT_EQ(b->state, "closed");
    EXPECT_EQ(closes, 0);  // a purchase does not count as closing
    press(b->btnClosed);
    press(b->btnOpen);
    EXPECT_DOUBLE_EQ(user()->getCharms(), 10);
    EXPECT_EQ(b->state, "red");
}

// Fault mended: the purse is read again at the confirming tap; short of the price nothing is
// taken (the user model would floor the balance at 0 and sell for less) and the button turns red.
TEST_F(CharmTest, AConfirmationShortOfThePriceTakesNothing) {
    setCharms(30);
    auto b = make(25);
    press(b->btnClosed);
    setCharms(10);  // spent elsewhere while the button was open
    press(b->btnOpen);
    EXPECT_DOUBLE_EQ(user()->getCharms(), 10);
    EXPECT_EQ(purchases, 0);
    EXPECT_EQ(b->state, "red");
    EXPECT_TRUE(b->btnRed->isVisible());
    EXPECT_FALSE(b->btnOpen->isVisible());
}

TEST_F(CharmTest, ATapElsewhereClosesItAndReachesNothingBelow) {
    setCharms(30);
    int below = 0;
    auto under = platform::display::newRect(host, 200, 200, 100, 100);
    under->addEventListener("touch", [&](const Value& e) -> Value {
        if (e["phase"].toString("") == "began") ++below;
        return true;
    });
    auto b = make(25);
    press(b->btnClosed);
    tap(200, 200);
    run(50);
    EXPECT_EQ(b->state, "closed");
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(below, 0);
    EXPECT_DOUBLE_EQ(user()->getCharms(), 30);
    // Closed, the scrim takes nothing.
    tap(200, 200);
    EXPECT_EQ(below, 1);
}

TEST_F(CharmTest, AChargeOfZeroIsFreeButThePriceStillDecides) {
    setCharms(30);
    auto b = make(25, "skip");
    ASSERT_TRUE(b);
    b->setState("open");
    b->setCharms(0);
    press(b->btnOpen);
    EXPECT_DOUBLE_EQ(user()->getCharms(), 30);
    EXPECT_EQ(purchases, 1);
    EXPECT_EQ(b->state, "closed");  // 30 still reach the price of 25
    setCharms(20);
    b->setState("open");
    press(b->btnOpen);
    EXPECT_DOUBLE_EQ(user()->getCharms(), 20);
    EXPECT_EQ(b->state, "red");  // the price given at creation decides, not the charge
}

TEST_F(CharmTest, UnknownTypesAndStatesAreRefused) {
    EXPECT_EQ(charmButton::create(tbl({{"charms", 5}, {"buttonType", "gold"}})), nullptr);
    EXPECT_TRUE(log.has("unknown buttonType"));
    auto b = make(5);
    b->setState("half-open");
    EXPECT_TRUE(log.has("Invalid state passed to charmButton:setState()!"));
    EXPECT_NE(b->state, "half-open");
    // Removing the group removes the scrim with it.
    std::weak_ptr<platform::DisplayObject> scrim = b->scrim;
    b->group->removeSelf();
    ASSERT_TRUE(scrim.lock());
    EXPECT_TRUE(scrim.lock()->isRemoved());
}

TEST_F(CharmTest, APurchaseReachesTheSavedGameAtOnce) {
    setCharms(40);
    app->manager->saveAll(true);
    auto b = make(25);
    press(b->btnClosed);
    press(b->btnOpen);
    EXPECT_DOUBLE_EQ(user()->getCharms(), 15);
    restartFromDisk();
    EXPECT_DOUBLE_EQ(user()->getCharms(), 15);
}

// ---- the confirmation popup ----

struct CharmsPopupTest : HudFixture {
    int bought = 0, cancelled = 0;
    std::shared_ptr<popups::Popup> open(double price) {
        auto p = comps::charmsPopup::create(tbl({{"template", "Basket_Charms"},
                                                 {"price", price},
                                                 {"titleText", "Basket"},
                                                 {"bodyText", "A basket?"},
                                                 {"callBack", platform::fn([this, price](const platform::Args&) -> Value {
                                                      ++bought;
                                                      user()->adjustCharms(tbl({{"charms", -price}}));
                                                      return {};
                                                  })},
                                                 {"cancelCallback", platform::fn([this](const platform::Args&) -> Value {
                                                      ++cancelled;
                                                      return {};
                                                  })}}));
        run(600);
        return p;
    }
};

TEST_F(CharmsPopupTest, OpenTurnBackAndConfirm) {
    setCharms(30);
    auto p = open(20);
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->button("closedCharms")->isVisible());
    EXPECT_FALSE(p->button("buyCharms")->isVisible());
    EXPECT_FALSE(p->button("openCharms")->isVisible());
    press(p->button("closedCharms"));
    EXPECT_EQ(activePopup(), p);  // the first tap keeps the popup
    EXPECT_TRUE(p->button("openCharms")->isVisible());
    // A tap on the popup's background turns it back.
    auto bg = p->childNamed("background");
    ASSERT_TRUE(bg);
    auto bb = bg->contentBounds();
    tap(bb.xMin + 30, bb.yMin + 60);
    run(50);
    EXPECT_TRUE(p->button("closedCharms")->isVisible());
    EXPECT_FALSE(p->button("openCharms")->isVisible());
    press(p->button("closedCharms"));
    press(p->button("openCharms"));
    run(600);
    EXPECT_EQ(bought, 1);
    EXPECT_DOUBLE_EQ(user()->getCharms(), 10);
    EXPECT_NE(activePopup(), p);
}

// Fault mended: the wallet lent to the popup was placed in the popup's own frame, off the right
// edge of the screen (x about 1190 to 1451) while the player paid. It keeps its place on the
// screen, in front of the popup, and goes back where it was when the popup closes.
TEST_F(CharmsPopupTest, TheLentWalletShowsOnTheScreenAndGoesBack) {
    setCharms(30);
    ASSERT_TRUE(app->coind && app->coind->ui);
    auto w = app->coind->ui;
    const auto parent = w->parent();
    const double x0 = w->x(), y0 = w->y();
    auto p = open(20);
    ASSERT_TRUE(p);
    run(1500);  // the charm panel slides in
    ASSERT_TRUE(app->coind->bankc.g && app->coind->bankc.g->isVisible() && app->coind->bankc.label);
    const auto b = app->coind->bankc.label->contentBounds();  // the charms the player reads
    const auto& screen = AS().screen;
    EXPECT_GE(b.xMin, screen.left);
    EXPECT_LE(b.xMax, screen.right);
    EXPECT_GE(b.yMin, screen.top);
    EXPECT_LE(b.yMax, screen.bottom);
    press(p->button("cancel"));
    run(600);
    EXPECT_EQ(w->parent(), parent);
    EXPECT_DOUBLE_EQ(w->x(), x0);
    EXPECT_DOUBLE_EQ(w->y(), y0);
}

// Fault mended: affordability was tested only at opening; the confirming tap tests it again.
TEST_F(CharmsPopupTest, AConfirmationShortOfThePriceBuysNothingAndOffersCharms) {
    setCharms(30);
    auto p = open(20);
    press(p->button("closedCharms"));
    setCharms(5);
    press(p->button("openCharms"));
    EXPECT_EQ(bought, 0);
    EXPECT_DOUBLE_EQ(user()->getCharms(), 5);
    EXPECT_EQ(activePopup(), p);
    EXPECT_TRUE(p->button("buyCharms")->isVisible());
    EXPECT_FALSE(p->button("openCharms")->isVisible());
}

TEST_F(CharmsPopupTest, TooFewCharmsOfferTheStoreAndCancelCostsNothing) {
    setCharms(3);
    auto p = open(20);
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->button("buyCharms")->isVisible());
    EXPECT_FALSE(p->button("closedCharms")->isVisible());
    press(p->button("cancel"));
    run(600);
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(bought, 0);
    EXPECT_DOUBLE_EQ(user()->getCharms(), 3);
}

TEST_F(CharmsPopupTest, MissingOptionsAreProgrammingErrors) {
    const Value full = tbl({{"template", "Basket_Charms"},
                            {"callBack", platform::fn([](const platform::Args&) -> Value { return {}; })},
                            {"price", 5},
                            {"titleText", "t"},
                            {"bodyText", "b"}});
    const std::pair<const char*, const char*> cases[] = {
        {"template", "A template must bu supplied for charmsPopup"},
        {"callBack", "A callback function must be supplied for charmsPopup"},
        {"price", "A price must be supplied for the charmsPopup"},
        {"titleText", "A title must be given for the charmsPopup"},
        {"bodyText", "Body text must be given for the charmsPopup"},
    };
    for (auto& [key, text] : cases) {
        SCOPED_TRACE(key);
        Value o = tbl({});
        for (auto& [k, v] : full.table()->entries()) o.set(k, v);
        o.set(key, Value());
        EXPECT_EQ(comps::charmsPopup::create(o), nullptr);
        EXPECT_TRUE(log.has(text));
    }
}

// ---- insta-hatch ----

struct InstaHatchTest : HudFixture {
    std::shared_ptr<data::models::modelEgg> egg;
    std::shared_ptr<comps::ButtonInstaHatch> button;
    int tappedEvents = 0;
    platform::ListenerId listener = 0;
    void SetUp() override {
        HudFixture::SetUp();
        listener = platform::runtime().addEventListener("evtTappedIntaHatch", [this](const Value&) -> Value {
            ++tappedEvents;
            return {};
        });
    }
    void TearDown() override {
        platform::runtime().removeEventListener(listener);
        comps::ButtonInstaHatch::connectionCheck() = nullptr;
        testonline::answer(nullptr);
        button = nullptr;
        egg = nullptr;
        HudFixture::TearDown();
    }
    void makeButton() {
        egg = watchedEgg();
        ASSERT_TRUE(egg);
        button = comps::ButtonInstaHatch::create(tbl({{"parent", obj(host)}, {"egg", Value(egg)}, {"x", 480}, {"y", 320}}));
        ASSERT_TRUE(button);
    }
    void makeButtonFor(const std::shared_ptr<data::models::modelEgg>& e) {
        button = comps::ButtonInstaHatch::create(tbl({{"parent", obj(host)}, {"egg", Value(e)}, {"x", 480}, {"y", 320}}));
        ASSERT_TRUE(button);
    }
    std::shared_ptr<comps::dialogHatch> hatchDialog() const {
        return std::dynamic_pointer_cast<comps::dialogHatch>(addons::addonDialog::topDialog());
    }
    void confirmPopup() {
        auto p = activePopup();
        ASSERT_TRUE(p);
        press(p->button("closedCharms"));
        press(p->button("openCharms"));
        run(100);
    }
    double created() const { return egg->data["created"].toNumber(); }
};

TEST_F(InstaHatchTest, ConfirmingHatchesAndChargesOnceAtConfirmation) {
    user()->sess("tutAll", "done");
    setCharms(250);
    makeButton();
    const double before = created();
    press(button->button);
    run(600);
    auto p = activePopup();
    ASSERT_TRUE(p);
    EXPECT_DOUBLE_EQ(user()->getCharms(), 250);  // opening takes nothing
    confirmPopup();
    EXPECT_DOUBLE_EQ(user()->getCharms(), 50);
    EXPECT_LT(created(), before);  // ready to hatch
    auto d = hatchDialog();
    ASSERT_TRUE(d);
    EXPECT_TRUE(d->instahatch);
    // The hatch sequence's end charges nothing more.
    ASSERT_TRUE(d->scene && d->scene->ContinueButton);
    auto s = d->scene;
    // The first hatch after the tutorial also unlocks an egg type, behind a continue of its own.
    testhatch::toLastContinue(s, run, [s] { s->ContinueButton->trigger(); });
    s->ContinueButton->trigger();
    run(300);
    EXPECT_DOUBLE_EQ(user()->getCharms(), 50);
    EXPECT_TRUE(egg->data["instaHatchPaid"].isNil());
}

// The purchase is pending through the hatch sequence: a suspend and a stop there leave the price
// taken and the egg ready to hatch after a reload, never a free hatch.
TEST_F(InstaHatchTest, ASuspendAndAStopMidSequenceNeverGiveAFreeHatch) {
    user()->sess("tutAll", "done");
    setCharms(250);
    app->manager->saveAll(true);
    makeButton();
    const std::string id = egg->_id;
    press(button->button);
    run(600);
    confirmPopup();
    ASSERT_TRUE(hatchDialog());
    const double readyCreated = created();
    app->onSuspendApp();
    // The hatch scene's script, stopped mid-way, keeps its buttons alive (a leak of the hatch
    // scene's coroutine, seen at exit): the dialog is closed after the disk's state is taken.
    restartFromDisk([] { addons::addonDialog::closeAllDialogs(); });
    EXPECT_DOUBLE_EQ(user()->getCharms(), 50);
    ASSERT_TRUE(app->manager->eggs.count(id));
    auto again = app->manager->eggs[id];
    ASSERT_TRUE(again);
    EXPECT_DOUBLE_EQ(again->data["created"].toNumber(), readyCreated);  // still ready to hatch
    EXPECT_TRUE(again->data["instaHatchPaid"].truthy());                 // and paid for
}

// An egg whose insta-hatch was paid and cut short (the mark kept through a kill): its button asks
// no price again and never does nothing: the hatch plays, ending for nothing more.
TEST_F(InstaHatchTest, AnEggPaidBeforeHatchesAtTheTapForNothingMore) {
    user()->sess("tutAll", "done");
    setCharms(250);
    makeButton();
    press(button->button);
    run(600);
    confirmPopup();
    auto d = hatchDialog();
    ASSERT_TRUE(d);
    ASSERT_TRUE(egg->data["instaHatchPaid"].truthy());
    addons::addonDialog::closeDialog(Value(d->id));  // cut short, the mark kept
    run(100);
    ASSERT_TRUE(egg->watch());
    makeButtonFor(egg);
    press(button->button);
    run(600);
    EXPECT_FALSE(activePopup()) << "no price asked again";
    auto again = hatchDialog();
    ASSERT_TRUE(again) << "the button did nothing";
    EXPECT_TRUE(again->instahatch);
    auto s = again->scene;
    ASSERT_TRUE(s && s->ContinueButton);
    testhatch::toLastContinue(s, run, [s] { s->ContinueButton->trigger(); });
    s->ContinueButton->trigger();
    run(300);
    EXPECT_DOUBLE_EQ(user()->getCharms(), 50) << "charged once";
    EXPECT_TRUE(egg->data["instaHatchPaid"].isNil());
}

TEST_F(InstaHatchTest, TooFewCharmsOrACancelCostNothing) {
    user()->sess("tutAll", "done");
    setCharms(150);
    makeButton();
    const double before = created();
    press(button->button);
    run(600);
    auto p = activePopup();
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->button("buyCharms")->isVisible());
    press(p->button("cancel"));
    run(600);
    EXPECT_DOUBLE_EQ(user()->getCharms(), 150);
    EXPECT_DOUBLE_EQ(created(), before);
    EXPECT_EQ(hatchDialog(), nullptr);
    // An egg the stats engine does not watch is not sold a hatch.
    setCharms(250);
    egg->unwatch();
    EXPECT_FALSE(comps::ButtonInstaHatch::confirm(egg));
    EXPECT_DOUBLE_EQ(user()->getCharms(), 250);
}

TEST_F(InstaHatchTest, DuringTheTutorialThePopupCannotBeDismissed) {
    user()->sess("tutAll", "");
    setCharms(250);
    makeButton();
    press(button->button);
    run(600);
    auto p = activePopup();
    ASSERT_TRUE(p);
    EXPECT_EQ(tappedEvents, 1);
    EXPECT_FALSE(p->closeOnOutsideTap);
    auto cancel = std::dynamic_pointer_cast<platform::widgets::Button>(p->button("cancel"));
    ASSERT_TRUE(cancel);
    EXPECT_FALSE(cancel->isEnabled());
    tap(5, 5);  // outside
    run(600);
    EXPECT_EQ(activePopup(), p);
}

TEST_F(InstaHatchTest, ASharedEggNeedsTheConnectionAndTheLock) {
    user()->sess("tutAll", "done");
    setCharms(250);
    makeButton();
    egg->data.set("isMultiplayer", true);
    egg->data.set("MultiplayerId", "CE1");
    egg->data.set("MultiplayerCreator", "Rosa");
    struct Case {
        bool connected;
        int code;
        const char* title;  // nullptr: the purchase popup opens
    };
    const Case cases[] = {
        {false, 0, "MULTIPLAYER_NO_INTERNET"},
        {true, data::nestara::kResultIncompatibleVersion, "nestaraIncompatibleVersionDialogTitle"},
        {true, data::nestara::kResultFloodProtection, "MULTIPLAYER_NO_INTERNET"},
        {true, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        comps::ButtonInstaHatch::connectionCheck() = [c](std::function<void(bool)> answer) { answer(c.connected); };
        testonline::answer([c](const char* kind, const Value&) -> Value {
            // The check after the request decides.
            const std::string k = kind;
            return k == "requestmultiplayerlock" || k == "checkmultiplayerlock" ? tbl({{"resultcode", c.code}, {"haveLock", c.code >= 0}}) : Value();
        });
        press(button->button);
        run(700);
        auto p = activePopup();
        ASSERT_TRUE(p);
        if (c.title) EXPECT_EQ(p->args["title"]["text"].toString(), L(c.title));
        else EXPECT_TRUE(p->button("openCharms"));
        EXPECT_FALSE(app->isLoading());
        p->close(tbl({{"force", true}}));
        run(600);
    }
    EXPECT_DOUBLE_EQ(user()->getCharms(), 250);
}

}  // namespace

// The report card dialog (fits the screen, closes beside the card, on its button and the back key,
// never on the card; stands over the hatch and leaves it going), the egg selection panel (slides,
// no scrim, its meter follows the egg, hide closes after the slide) and the adoption view.
#include "game/dialogs/app_fixture.h"

#include <functional>

#include "game/comps/effects/BadgeReveal.h"
#include "game/comps/actor/adoptionactor.h"
#include "game/hatch/dialogHatch.h"
#include "game/comps/dialogs/dialogReportCard.h"
#include "game/hatch/hatchscene.h"
#include "game/popups/ReportCardWrapper.h"
#include "game/widgets/popups/layout.h"
#include "platform/display/shown.h"
#include "platform/display/content.h"
#include "platform/display/dump.h"

using namespace testdialogs;
using comps::dialogAdoptView;
using comps::dialogEggSelect;
using comps::dialogReportCard;

namespace {

// One owner's grade record. The four needs share the list {3, 1, 0}, whose entries add up to the 4
// checkpoints; only the tantrum count is a parameter, so the two owners of a shared egg can be
// given records that differ.
Value grades(double tantrums) {
    Value l = platform::arr({3, 1, 0});
    return tbl({{"checkpoints", 4}, {"mood", l}, {"energy", l}, {"food", l}, {"clean", l}, {"sick", 0},
                {"tantrum", tantrums}, {"feral", 0}, {"death", 0}});
}

// The first drawn object of that name under o (o itself included), depth first.
platform::DisplayObjectPtr named(const platform::DisplayObjectPtr& o, const std::string& name) {
    // A null root gives null, so the result of an earlier lookup or cast may be passed in without
    // a check.
    if (!o) return nullptr;
    if (o->name == name) return o;
    // The static_cast below is valid only for groups, so this test must stay in front of it. The
    // loop returns at the first match, which makes the order of the children decide between
    // objects of the same name.
    if (o->isGroup())
        for (const auto& c : static_cast<platform::Group&>(*o).children())
            if (auto f = named(c, name)) return f;
    return nullptr;
}

// Opens dialogs with a callback that records into keys, so a test can check how often a dialog
// reported as well as what it reported. It also prepares the graded egg that the report card tests
// show.
struct CardDialogTest : AppFixture {
    std::vector<std::string> keys;
    Value callback() {
        return platform::fn([this](const platform::Args& a) -> Value {
            // The key is the second argument. A call with fewer arguments is still recorded, as an
            // empty string, so an unexpected call can't pass for no call.
            keys.push_back(a.size() > 1 ? a[1].toString("") : "");
            return {};
        });
    }
    // Returns null when nothing opened or when the dialog is of another type than D, so the tests
    // assert the result before using it.
    template <class D>
    std::shared_ptr<D> open(const char* module, Value options) {
        // The recorder is added only where the options bring no callback of their own.
        if (options["callback"].isNil()) options.set("callback", callback());
        return std::dynamic_pointer_cast<D>(addons::addonDialog::openDialog(Value(module), options).dialog);
    }
    // Puts grades on the fixture's watched egg and returns null if there is none. A single egg
    // gets a list of one record; a shared one gets an owner list and one record for each owner,
    // two in all.
    std::shared_ptr<data::models::modelEgg> gradedEgg(bool shared) {
        auto egg = watchedEgg();
        if (!egg) return nullptr;
        if (shared) {
            // This name has to match an entry of the owners list below, so that the signed-in
            // player counts among the egg's owners.
            user()->data["nestara"].set("userName", "Me");
            egg->data.set("isMultiplayer", true);
            egg->data.set("MultiplayerCreator", "Rosa");
            egg->data.set("owners", platform::arr({"Rosa", "Me"}));
            egg->data.set("grades", platform::arr({grades(1), grades(2)}));
        } else {
            egg->data.set("grades", platform::arr({grades(2)}));
        }
        return egg;
    }
};

}  // namespace

// Runs the same checks on a single and a shared egg, since the shared card has another frame and a
// record for each of two owners.
TEST_F(CardDialogTest, TheReportCardFitsTheScreenWithItsHeaderAboveTheFrame) {
    auto& content = platform::display::content();
    for (bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "shared" : "single");
        auto egg = gradedEgg(shared);
        ASSERT_TRUE(egg);
        auto d = open<dialogReportCard>("dialogReportCard", tbl({{"egg", Value(egg)}}));
        ASSERT_TRUE(d && d->card && d->header && d->title);
        EXPECT_EQ(d->card->multiplayer, shared);
        EXPECT_EQ(d->title->text(), "Pip");
        // Everything drawn lies on the screen.
        auto all = dialogReportCard::drawnBounds(d->cardBody);
        // The visible height runs from screenOriginY to contentHeight - screenOriginY: an origin
        // of -20 with a height of 640 gives -20 to 660. The half unit allows for rounding.
        EXPECT_GE(all.yMin, content.screenOriginY() - 0.5);
        EXPECT_LE(all.yMax, content.contentHeight() - content.screenOriginY() + 0.5);
        EXPECT_GE(all.xMin, -0.5);
        EXPECT_LE(all.xMax, content.contentWidth() + 0.5);
        // The header stands above the frame and clear of the avatars, the close button right of
        // the title frame.
        auto frame = d->card->frame;
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->name, shared ? "frame_multi_player" : "frame_single_player");
        auto hb = d->header->contentBounds();
        // Measured over the whole card group, because parts that rise above the frame would be
        // missed by the frame's own bounds.
        auto cardTop = dialogReportCard::drawnBounds(d->card->group).yMin;
        EXPECT_LE(hb.yMax, frame->contentBounds().yMin + 0.5);
        EXPECT_LE(hb.yMax, cardTop + 0.5);
        ASSERT_TRUE(d->CloseButton && d->titleFrame);
        EXPECT_GT(d->CloseButton->contentBounds().xMin, d->titleFrame->contentBounds().xMax);
        // Closed by its id so that the next round starts without this card on top.
        addons::addonDialog::closeDialog(Value(d->id));
    }
}

// Each round opens a new card, shows that taps on the card leave it open, and then closes it in
// one of three ways.
TEST_F(CardDialogTest, TheReportCardClosesBesideTheCardOnItsButtonAndTheBackKeyNeverOnTheCard) {
    struct Case {
        const char* how;
        std::function<void(dialogReportCard&)> act;
    };
    const Case cases[] = {
        {"a touch beside the card",
         [](dialogReportCard&) { platform::display::input().touch(platform::display::TouchPhase::Began, 10, 630, 1); }},
        {"the close button", [](dialogReportCard& d) { tapOn(*d.CloseButton); }},
        {"the back key", [](dialogReportCard&) { backKey(); }},
    };
    auto egg = gradedEgg(false);
    ASSERT_TRUE(egg);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        auto d = open<dialogReportCard>("dialogReportCard", tbl({{"egg", Value(egg)}}));
        ASSERT_TRUE(d);
        tapOn(*d->card->stamp);
        tapOn(*d->title);
        // Gives a close wrongly started by the two taps time to take effect before the check.
        run(100);
        EXPECT_FALSE(d->destroyed()) << "a tap on the card closed it";
        c.act(*d);
        run(100);
        EXPECT_TRUE(d->destroyed());
        EXPECT_EQ(addons::addonDialog::topDialog(), nullptr);
        // The first case sends only the start of a touch, so the card has to close on Began. The
        // end is sent after the checks, which leaves touch 1 released for the next round.
        platform::display::input().touch(platform::display::TouchPhase::Ended, 10, 630, 1);
    }
    // The fixture did supply a callback here, so an empty list means that none of the three ways
    // of closing called it.
    EXPECT_TRUE(keys.empty());  // the card has no callback keys
    // Without an egg nothing opens.
    auto none = addons::addonDialog::openDialog(Value("dialogReportCard"), tbl({}));
    // A refused open is reported by the id -1 and a line in the log.
    EXPECT_EQ(none.id, -1);
    EXPECT_TRUE(log.has("dialogReportCard: no egg"));
}

TEST_F(CardDialogTest, TheHatchBadgeOpensTheCardAboveTheHatchWhichGoesOnAfterIt) {
    auto egg = gradedEgg(false);
    ASSERT_TRUE(egg);
    // The dialog is fetched in the next statement without any time passing, so the event has to
    // open it during the dispatch.
    platform::runtime().dispatchEvent(tbl({{"name", "forcehatch"}, {"id", egg->_id}, {"skipGrow", true}}));
    auto hatchDialog = std::dynamic_pointer_cast<comps::dialogHatch>(addons::addonDialog::topDialog());
    ASSERT_TRUE(hatchDialog && hatchDialog->scene);
    run(200);
    auto& badge = hatchDialog->scene->RevealBadge;
    ASSERT_TRUE(badge);
    // The badge is shown and enabled by hand, which saves waiting for the scene to reach its
    // reveal.
    badge->show();
    badge->enableButton();
    run(300);
    tapOn(*badge->buttonGroup);
    run(50);
    auto card = std::dynamic_pointer_cast<dialogReportCard>(addons::addonDialog::topDialog());
    ASSERT_TRUE(card);
    EXPECT_EQ(card->egg, egg);
    // Drawn above the hatch: later in the shared layer.
    auto layer = popups::activeLayer();
    ASSERT_TRUE(layer);
    EXPECT_GT(layer->indexOf(card->ui.get()), layer->indexOf(hatchDialog->ui.get()));
    // One full touch beside the card must close the card alone. If it also reached the hatch
    // below, the checks on hatchDialog would show it.
    platform::display::input().touch(platform::display::TouchPhase::Began, 10, 630, 1);
    platform::display::input().touch(platform::display::TouchPhase::Ended, 10, 630, 1);
    run(100);
    EXPECT_TRUE(card->destroyed());
    EXPECT_FALSE(hatchDialog->destroyed());
    EXPECT_EQ(addons::addonDialog::topDialog(), hatchDialog);
    // The hatch plays on to its continue.
    for (int i = 0; i < 4000 && hatchDialog->scene->continueEvent != hatch::kContinueEvent; ++i) run(10);
    EXPECT_EQ(hatchDialog->scene->continueEvent, hatch::kContinueEvent);
    ASSERT_TRUE(hatchDialog->scene->ContinueButton);
    hatchDialog->scene->ContinueButton->trigger();
    run(100);
    EXPECT_TRUE(hatchDialog->destroyed());
    EXPECT_EQ(app->getCurrentViewName(), "vBackyard");
}

// The card as drawn, opened by the hatch's grade badge and as the card popup (alone and for a
// shared egg): the title ribbon is centred on the frame, the egg and its emblem stand inside the
// frame's ink border, and the "Report Card" heading is one row's step above the first row.
TEST_F(CardDialogTest, TheCardsRibbonIsCentredItsEggWithinTheFrameAndItsHeadingOneRowAbove) {
    // What the checks need from an opened card, whichever way it was opened. An opener that fails
    // returns it empty, and the assertion after the call turns that into a test failure.
    struct Drawn {
        platform::DisplayObjectPtr ribbon;
        platform::GroupPtr card;
        // The closure holds a shared pointer to the dialog or popup, so the owner stays alive
        // until it is closed.
        std::function<void()> close;
    };
    struct Case {
        const char* how;
        std::function<Drawn()> open;
    };
    const Case cases[] = {
        {"the hatch's badge",
         [&]() -> Drawn {
             auto egg = gradedEgg(false);
             if (!egg) return {};
             platform::runtime().dispatchEvent(tbl({{"name", "forcehatch"}, {"id", egg->_id}, {"skipGrow", true}}));
             auto hatch = std::dynamic_pointer_cast<comps::dialogHatch>(addons::addonDialog::topDialog());
             if (!hatch || !hatch->scene) return {};
             // The badge takes taps once its reveal is over.
             for (int i = 0; i < 4000; ++i) {
                 // Fetched anew on each turn, since the scene may not have made the badge yet.
                 auto& b = hatch->scene->RevealBadge;
                 // All conditions must hold together: a button that is enabled while its group is
                 // still fading in is not ready. The alpha is compared with 0.99, so the wait
                 // doesn't hang on reaching exactly 1.
                 if (b && b->button && b->button->enabled && b->group->isVisible() && b->group->alpha() > 0.99) break;
                 run(10);
             }
             auto& badge = hatch->scene->RevealBadge;
             if (!badge) return {};
             tapOn(*badge->buttonGroup);
             run(500);
             auto d = std::dynamic_pointer_cast<dialogReportCard>(addons::addonDialog::topDialog());
             // If the tap did not open the card, the hatch is still the top dialog, the cast gives
             // null and the case fails as not opened.
             if (!d || !d->card) return {};
             return {d->titleFrame, d->card->group, [d] { addons::addonDialog::closeDialog(Value(d->id)); }};
         }},
        {"the card popup", [&]() -> Drawn {
             auto egg = gradedEgg(false);
             auto p = egg ? popups::ReportCardWrapper::create(tbl({{"egg", Value(egg)}})) : nullptr;
             if (!p) return {};
             // Lets the popup's opening run before anything is measured.
             run(1000);
             // The popup names the card its body.
             return {named(p, "titleframe"), std::dynamic_pointer_cast<platform::Group>(named(p, "body")),
                     [p] { p->close(tbl({{"force", true}})); }};
         }},
        {"the shared egg's card popup", [&]() -> Drawn {
             auto egg = gradedEgg(true);
             auto p = egg ? popups::ReportCardWrapper::create(tbl({{"egg", Value(egg)}})) : nullptr;
             if (!p) return {};
             run(1000);
             // The popup names the card its body.
             return {named(p, "titleframe"), std::dynamic_pointer_cast<platform::Group>(named(p, "body")),
                     [p] { p->close(tbl({{"force", true}})); }};
         }},
    };
    // The frames' ink border and its rounded corners: what lies within this much of the edge
    // stands on the border.
    constexpr double kBorder = 12;
    auto middle = [](const platform::Bounds& b) { return platform::Point{(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2}; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        const Drawn d = c.open();
        // Also covers close, because calling an empty std::function would throw.
        ASSERT_TRUE(d.ribbon && d.card && d.close);
        auto part = [&](const std::string& name) { return named(d.card, name); };
        // The kind of card is told by which frame it contains, so the checks below serve single
        // and shared cards alike.
        auto frame = part("frame_multi_player") ? part("frame_multi_player") : part("frame_single_player");
        ASSERT_TRUE(frame);
        const auto f = frame->contentBounds();
        EXPECT_NEAR(middle(d.ribbon->contentBounds()).x, middle(f).x, 3) << "the ribbon centred on the frame";
        for (const char* name : {"zaririactor", "emblem"}) {
            SCOPED_TRACE(name);
            auto o = part(name);
            ASSERT_TRUE(o);
            const auto b = platform::display::shownBounds(*o);
            // Empty bounds would say nothing about the border, so an object that shows nothing
            // fails here.
            ASSERT_FALSE(b.empty());
            // A frame from 100 to 400 leaves 112 to 388 for the egg and the emblem.
            EXPECT_GE(b.xMin, f.xMin + kBorder);
            EXPECT_LE(b.xMax, f.xMax - kBorder);
            EXPECT_GE(b.yMin, f.yMin + kBorder);
            EXPECT_LE(b.yMax, f.yMax - kBorder);
        }
        auto heading = part("heading");
        ASSERT_TRUE(heading);
        // The heading comes first and the rows follow in child order, so the card must hold its
        // rows from top to bottom for the gaps to come out positive. Children count as rows by the
        // prefix "row:".
        std::vector<double> ys{middle(heading->contentBounds()).y};
        for (const auto& o : d.card->children())
            if (o->name.rfind("row:", 0) == 0) ys.push_back(middle(o->contentBounds()).y);
        ASSERT_EQ(ys.size(), 9u) << "the heading and eight rows";
        // Taken between the first two rows and not from the heading, whose own gap is then
        // compared with it. The size check above makes these indexes valid.
        const double step = ys[2] - ys[1];
        // Without this, rows lying on top of one another would pass as evenly spaced with a step
        // of 0.
        EXPECT_GT(step, 0);
        // With rows at 100, 130 and 160 the step is 30, and the heading may stand between 68 and
        // 72.
        for (size_t i = 1; i < ys.size(); ++i) EXPECT_NEAR(ys[i] - ys[i - 1], step, 2) << "the gap above line " << i + 1;
        d.close();
        run(500);
    }
}

TEST_F(CardDialogTest, TheEggPanelSlidesInFollowsItsEggAndClosesAfterItsSlideOut) {
    auto egg = watchedEgg();
    ASSERT_TRUE(egg);
    const double ch = platform::display::content().contentHeight();
    auto d = open<dialogEggSelect>("dialogEggSelect", tbl({{"egg", Value(egg)}, {"title", "Pip"}}));
    ASSERT_TRUE(d);
    // Read before any time has passed: the panel starts one whole content height above its place.
    // At a height of 640 it slides from -640 to -416.
    EXPECT_DOUBLE_EQ(d->gui->y(), -ch);
    // The background exists but is neither seen nor touchable, so it doesn't dim the scene or take
    // its touches.
    EXPECT_FALSE(d->bg->isVisible());
    EXPECT_FALSE(d->bg->isHitTestable());
    EXPECT_TRUE(d->buttons.empty());
    ASSERT_TRUE(d->titleText);
    EXPECT_EQ(d->titleText->text(), "Pip");
    run(250);
    EXPECT_NEAR(d->gui->y(), -0.65 * ch, 0.01);
    // What is shown lies on the screen.
    ASSERT_EQ(d->meters.size(), 1u);
    auto mb = d->meters[0]->ui->contentBounds();
    // The panel comes to rest still shifted up by 0.65 of the height, so only its lower part is on
    // the screen. At a height of 640, something at 500 in the panel shows at 84.
    EXPECT_GE(mb.yMin, 0);
    EXPECT_LE(mb.yMax, ch);
    EXPECT_GE(d->titleText->contentBounds().yMin, 0);
    // The meter follows the egg's need.
    auto& mood = d->meters[0]->rows[0];
    ASSERT_EQ(mood.stat, "mood");
    // Kept to prove a real change: a bar that had stood at 0 all along would pass the equality
    // below but not the comparison with this.
    const double before = mood.fraction;
    egg->data.set("mood", 0);
    egg->set("mood", 0);
    run(100);
    EXPECT_LT(mood.fraction, before);
    EXPECT_DOUBLE_EQ(mood.fraction, 0);
    // hide: closed only when the 300 ms slide has ended.
    d->hide();
    // A repeated call must not close the panel early. The checks at 200 and 400 ms lie on either
    // side of the slide's end.
    d->hide();
    run(200);
    EXPECT_FALSE(d->destroyed());
    run(200);
    EXPECT_TRUE(d->destroyed());
    EXPECT_EQ(addons::addonDialog::topDialog(), nullptr);
    // No buttons: the back key closes it at once.
    auto again = open<dialogEggSelect>("dialogEggSelect", tbl({{"egg", Value(egg)}}));
    ASSERT_TRUE(again);
    // Pressed while the panel is still sliding in. The 50 ms that follow are shorter than a slide,
    // so a close that waited for one would fail.
    backKey();
    run(50);
    EXPECT_TRUE(again->destroyed());
}

// The fraction is value / max held to 0..1: 50 of 100 gives 0.5, 150 gives 1 and -5 gives 0. A max
// of 0 or less gives 0 instead of a division, and so does a value that is not a number, which
// ordinary comparisons would not catch.
TEST(EggMeterBars, AFractionOfTheNeedHeldToTheBar) {
    struct Case {
        double value, max, fraction;
    };
    const Case cases[] = {{50, 100, 0.5}, {150, 100, 1}, {-5, 100, 0}, {10, 0, 0}, {10, -1, 0}, {NAN, 100, 0}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(comps::eggMeter::fractionOf(c.value, c.max), c.fraction) << c.value;
}

TEST_F(CardDialogTest, TheAdoptionViewShowsItsTypeAndPriceAndReportsCancelBesideThePanel) {
    struct Case {
        const char* name;
        Value cost;
        std::function<void(dialogAdoptView&)> act;
        // The price as displayed, with a comma between thousands, and the one key the callback
        // must receive.
        std::string price, key;
    };
    const Case cases[] = {
        {"no cost, a tap beside the panel", Value(),
         [](dialogAdoptView&) { tap(8, 8); }, "0", "cancel"},
        {"buy", Value(1500), [](dialogAdoptView& d) { tapOn(*d.buttons[1]); }, "1,500", "buy"},
        {"the back key", Value(20), [](dialogAdoptView&) { backKey(); }, "20", "cancel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder gathers over the whole test, so it is emptied to let each round compare its
        // full list.
        keys.clear();
        auto actor = comps::adoptionactor::create(tbl({{"eggtype", "galaxy"}}));
        Value options = tbl({{"egg", Value(std::static_pointer_cast<platform::Object>(actor))}});
        // For the nil case the option is left out altogether, which must show a price of 0.
        if (!c.cost.isNil()) options.set("cost", c.cost);
        auto d = open<dialogAdoptView>("dialogAdoptView", options);
        ASSERT_TRUE(d && d->price && d->typeText && d->description);
        EXPECT_EQ(d->price->text(), c.price);
        EXPECT_EQ(d->typeText->text(), L("galaxyEggType"));
        EXPECT_EQ(d->description->text(), L("galaxyEggDesc"));
        EXPECT_EQ(d->titleText->text(), L("adoptEggTypeTitle"));
        // Must hold before the indexing below and before the buy case, which taps the second
        // button.
        ASSERT_EQ(d->buttons.size(), 2u);
        EXPECT_EQ(d->buttons[0]->key, "cancel");
        EXPECT_EQ(d->buttons[1]->key, "buy");
        // The dialog shows the very actor it was handed, moved into its own group.
        EXPECT_EQ(actor->ui->parent(), d->eggGroup);
        // A tap on the panel does nothing.
        tapOn(*d->description);
        run(400);
        EXPECT_FALSE(d->destroyed());
        EXPECT_TRUE(keys.empty());
        c.act(*d);
        run(400);
        EXPECT_TRUE(d->destroyed());
        // Compares the whole list, so a second report from the same dialog would fail as well.
        EXPECT_EQ(keys, std::vector<std::string>{c.key});
    }
}

// The care gauges on the started game: the care meters, the growth meter and ruler, the funnel,
// the growth cloud and the care scene's handling of results and requests.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "care_fixture.h"
#include "care_senders.h"
#include "game/addons/addonEggPrefs.h"
#include "game/addons/addonL10N.h"
#include "game/comps/meters/CareFunnel.h"
#include "game/comps/meters/CareGrowth.h"
#include "game/comps/meters/CareMeter.h"
#include "game/comps/meters/GrowthCloudAnimation.h"
#include "game/comps/meters/GrowthRuler.h"
#include "game/comps/hud/spinner.h"
#include "game/data/models/modelUser.h"
#include "game/data/rooms.h"
#include "game/data/stats/statengine.h"
#include "game/views/care/vDeadEgg.h"
#include "game/views/care/vGameCare.h"
#include "game/util/textBox.h"
#include "game/widgets/infobubble.h"
#include "game/data/shell.h"
#include "platform/core/runtime.h"
#include "platform/display/display.h"
#include "platform/text/linebreak.h"
#include "platform/text/utf8.h"

namespace testcare {
namespace {

using comps::CareMeter;
using comps::gauges::GaugeEgg;

// Counts a runtime event and keeps the last one.
struct Catch {
    // Kept so that the destructor takes off this listener and no other.
    platform::ListenerId id = 0;
    int count = 0;
    // Holds an empty Value until the first event comes, so tests read it after checking count or
    // after an action that must have sent the event.
    Value last;
    // The listener captures this, so a Catch must stay where it was built: a copy or a move would
    // leave the runtime calling the old address. Tests keep it as a local, declared before the
    // action whose events it must count.
    explicit Catch(const char* name) {
        id = platform::runtime().addEventListener(name, [this](const Value& e) -> Value {
            ++count;
            last = e;
            return {};
        });
    }
    // Runs on each way out of the test, a failed ASSERT's early return included, so the runtime
    // never calls into a dead local.
    ~Catch() { platform::runtime().removeEventListener(id); }
};

// A tuning value changed for one test.
struct TuningOverride {
    std::string key;
    Value old;
    // old is read in the initialiser list, before the body writes the new value. Overrides of one
    // key may nest, since locals are destroyed in reverse order and the first value comes back
    // last.
    TuningOverride(const char* k, const Value& v) : key(k), old(data::models::modelUser::B[k]) {
        data::models::modelUser::B.set(k, v);
    }
    ~TuningOverride() { data::models::modelUser::B.set(key, old); }
};

// A sample egg whose body knows one stat and only its maximum, so a size worked out from it can
// depend on nothing else in the body.
GaugeEgg bodyWithMax(const char* stat, double max) {
    GaugeEgg e = GaugeEgg::sample({});
    e.sampleBody = tbl({{stat, tbl({{"max", max}})}});
    return e;
}

// Goes through the platform::Object base that Value is built from. The cast pointer shares
// ownership with the egg passed in.
Value eggValue(const std::shared_ptr<data::models::modelEgg>& egg) { return Value(std::static_pointer_cast<platform::Object>(egg)); }

// The fixture for gauges built by hand, outside a scene: they hang under parent, a group made anew
// for each test. Tests destroy their own gauges before TearDown removes the group.
struct Gauges : CareFixture {
    platform::GroupPtr parent;
    void SetUp() override {
        CareFixture::SetUp();
        parent = platform::display::newGroup(nullptr);
        platform::display::attachToEngine();  // sprites advance with the frames, as in the runners
    }
    void TearDown() override {
        // TearDown runs even when SetUp failed fatally, so parent may still be null here. The
        // group goes before the base fixture takes the game down, the reverse of the order in
        // SetUp.
        if (parent) parent->removeSelf();
        parent.reset();
        CareFixture::TearDown();
    }
    // Puts egg and mode into the options only when given, so a null egg or mode 0 reaches create()
    // as a missing key and the meter's own defaults apply.
    std::shared_ptr<CareMeter> meter(const char* stat, const std::shared_ptr<data::models::modelEgg>& e = nullptr, int mode = 0) {
        Value o = tbl({{"parent", comps::gauges::asValue(parent)}, {"x", 100}, {"y", 300}, {"stat", stat}});
        if (e) o.set("egg", eggValue(e));
        if (mode) o.set("mode", mode);
        return CareMeter::create(o);
    }
    // Writes the stat in both places that hold it: the egg's data and, when the engine knows this
    // egg, the engine's points. Writing only one would leave the two disagreeing about the same
    // stat.
    void setStat(const char* stat, double v) {
        egg->data.set(stat, v);
        if (auto engine = data::stats::eggtimer(); engine && engine->has(*egg)) engine->setPoints(*egg, stat, v);
    }
};

// The size is the number of steps the maximum reaches, never under 1, and a mode other than 0 is
// taken as the size itself. With the steps below, 250 reaches 100 and 200 and gives 2, 699 gives
// 6, and 50 reaches none but still gives 1.
TEST_F(Gauges, MeterSizesFollowTheSessionStepsAndTheMode) {
    // Round steps of 100, so that the expected sizes can be read off the maximum; both sides of a
    // step are tried with 699 and 700.
    app->session.set("eggMeterSizes", tbl({{"mood", tbl({{"steps", platform::arr({100, 200, 300, 400, 500, 600, 700})}})}}));
    struct Case {
        double max;
        int mode, size;
    } cases[] = {{50, 0, 1}, {100, 0, 1}, {250, 0, 2}, {699, 0, 6}, {700, 0, 7}, {5000, 0, 7}, {50, 8, 8}, {5000, 3, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(CareMeter::getMeterSize("mood", bodyWithMax("mood", c.max), c.mode), c.size) << c.max << " mode " << c.mode;
    // The table's sizes are the ones the art was drawn for.
    const auto& s = CareMeter::sizes();
    EXPECT_EQ(s[0].height, 100);
    EXPECT_EQ(s[6].emptyOffset, 128);
    EXPECT_EQ(s[7].width, 128);
    // The stat and its art have different names: food is drawn with the hunger pictures, and the
    // icon's path is built from the art name, with false choosing the red one.
    EXPECT_EQ(CareMeter::artName("food"), "hunger");
    EXPECT_EQ(CareMeter::iconFor("food", false), "art/menus/meter/icon_hunger_red.png");
}

// Red reaches up to and including the threshold, here a seventh of the maximum (50400 / 7 = 7200).
// The event marks the crossing and not the state: 7201 sends it, 9000 does not send it again.
TEST_F(Gauges, TheThresholdIsRedAndCrossingItAnnouncesGreenOnce) {
    // Listening starts before the meter is built, so the count of 0 further down also covers its
    // construction.
    Catch green("evtMeterTurnedGreen");
    setStat("mood", 0);
    auto m = meter("mood", egg);
    EXPECT_EQ(m->redThreshold, 7200);
    EXPECT_EQ(m->maxValue, 50400);
    EXPECT_EQ(m->colour, "red");
    m->setValue(7200);
    EXPECT_EQ(m->colour, "red");
    EXPECT_EQ(green.count, 0);
    m->setValue(7201);
    EXPECT_EQ(m->colour, "green");
    EXPECT_EQ(green.count, 1);
    EXPECT_EQ(green.last["meter"].toString(), "mood");
    m->setValue(9000);
    EXPECT_EQ(green.count, 1);
    // Out of range values show clamped; the fill sits at the empty offset when empty.
    m->setValue(-5);
    EXPECT_EQ(m->value, 0);
    EXPECT_DOUBLE_EQ(m->red.fillGroup->y(), m->emptyOffset);
    m->setValue(1e9);
    EXPECT_EQ(m->value, 50400);
    // The fill group slides from emptyOffset at nothing to 0 at full. The empty meter is checked
    // on the red fill and the full one on the green, as each colour has its own fill group.
    EXPECT_DOUBLE_EQ(m->green.fillGroup->y(), 0);
    m->destroy();
}

// A meter that starts above its threshold has crossed nothing, so building it green must stay
// silent.
TEST_F(Gauges, AMeterBuiltGreenAnnouncesNothingAndTheLargeOneNeverDrips) {
    Catch green("evtMeterTurnedGreen");
    setStat("energy", 50400);
    auto m = meter("energy", egg);
    auto big = meter("energy", egg, 8);
    EXPECT_EQ(green.count, 0);
    EXPECT_EQ(m->colour, "green");
    // Long enough for the normal meter to drip at least twice. Only a lower bound is asked of it,
    // while the large one must stay at exactly 0 over the same time.
    run(12000);
    EXPECT_GE(m->drips, 2);
    EXPECT_EQ(big->drips, 0);
    EXPECT_EQ(big->size, 8);
    m->destroy();
    big->destroy();
}

// The count is the size of the change divided by 3200, rounded down and held between 1 and 24. So
// 7200 gives 2 (2.25), 50400 gives 15 (15.75), 6399 still gives 1, and -6400 gives 2 because the
// sign does not matter.
TEST_F(Gauges, IconCountsAndTheInFlightLimit) {
    struct Case {
        double delta;
        int n;
    } cases[] = {{7200, 2}, {50400, 15}, {0, 1}, {6399, 1}, {-6400, 2}, {1e9, 24}};
    for (const auto& c : cases) EXPECT_EQ(CareMeter::iconCountFor(c.delta), c.n) << c.delta;
    Catch icons("evtEggAttributeChange");
    auto m = meter("mood", egg);
    // Pretends that 20 icons are already flying, which leaves room for four under the limit of 24.
    m->iconCount = 20;
    m->sendAttributeIconEmitEvent(32000);  // 10 icons asked, 4 left
    EXPECT_EQ(icons.last["count"].toNumber(), 4);
    // The change is shared among the icons really sent, 32000 / 4 = 8000 each, and not among the
    // ten asked for, which would carry 3200 each and lose the rest.
    EXPECT_DOUBLE_EQ(icons.last["value"].toNumber(), 8000);
    EXPECT_EQ(*m->iconCount, 24);
    const int before = icons.count;
    m->sendAttributeIconEmitEvent(32000);
    EXPECT_EQ(icons.count, before);  // full: nothing sent
    m->sendAttributeIconEmitEvent(0);
    m->iconCount = 0;
    // With room again, a change of 0 still sends one icon, in agreement with iconCountFor(0), and
    // it goes out with the red picture.
    m->sendAttributeIconEmitEvent(0);
    EXPECT_EQ(icons.last["count"].toNumber(), 1);
    EXPECT_EQ(icons.last["icon"].toString(), "art/menus/meter/icon_mood_red.png");
    m->destroy();
}

// Zero, a negative number, text and no value at all are each refused as tuning. The counts must
// then be the ones that IconCountsAndTheInFlightLimit finds with the tuning untouched.
TEST_F(Gauges, DamagedTuningTakesTheShippedValue) {
    for (const Value& bad : {Value(0), Value(-3), Value("x"), Value()}) {
        // Both overrides live for one round of the loop, so the good values are back before the
        // next bad one is set.
        TuningOverride div("attrIconsDiv", bad);
        TuningOverride mx("attrIconsMax", bad);
        // Cleared in each round, or the message logged for an earlier bad value would satisfy the
        // search for this one.
        log.lines.clear();
        EXPECT_EQ(CareMeter::iconCountFor(7200), 2);
        EXPECT_EQ(CareMeter::iconCountFor(1e9), 24);
        bool logged = false;
        for (const auto& l : log.lines) logged = logged || l.find("attrIconsDiv") != std::string::npos;
        EXPECT_TRUE(logged) << bad.toString();
    }
    // The total of 1297 is the one the growth meter test reads under normal tuning, so a 0 here
    // has been replaced and not used.
    TuningOverride ffm("FFM_GROWTH", 0);
    auto t = comps::CareGrowth::textsFor(GaugeEgg::of(egg), 1);
    EXPECT_EQ(t.points, "0/1297");
}

// Two filters are tried one after the other: the same stat on another egg, then another stat on
// the same egg. Neither may send icons from this meter.
TEST_F(Gauges, AMeterFollowsOnlyItsOwnEgg) {
    auto other = makeEgg(2);
    ASSERT_TRUE(other);
    Catch icons("evtEggAttributeChange");
    auto m = meter("mood", egg);
    other->adjust("mood", 7200);
    EXPECT_EQ(icons.count, 0);
    egg->adjust("mood", 7200);
    EXPECT_EQ(icons.count, 1);
    // A change of 7200 makes two icons, by the rule of iconCountFor.
    EXPECT_EQ(icons.last["count"].toNumber(), 2);
    egg->adjust("food", 7200);
    EXPECT_EQ(icons.count, 1);
    m->destroy();
}

TEST_F(Gauges, GrowthMeterTextsAndRuler) {
    egg->data.set("growthStage", 1);
    // Half of the 129600 that fills the stage, so the fill should stand halfway between
    // emptyOffset and 0.
    egg->data.set("growthLevel", 64800);
    auto g = comps::CareGrowth::create(tbl({{"parent", comps::gauges::asValue(parent)}, {"egg", eggValue(egg)}, {"noinstahatch", true}}));
    EXPECT_EQ(g->phaseVal->text(), "1/2");
    EXPECT_EQ(g->pointsVal->text(), "648/1297");
    EXPECT_EQ(g->rewardVal->text(), "100");
    EXPECT_DOUBLE_EQ(g->fillGrowthGroup->y(), 0.5 * g->emptyOffset);
    auto r = comps::GrowthRuler::create(tbl({{"parent", comps::gauges::asValue(parent)}, {"egg", eggValue(egg)}}));
    // The ruler has three markers for two growth stages. A marker in progress is drawn at 0.6 of
    // its size, and the whole ruler is at 0.6 opacity until the stage is full.
    ASSERT_EQ(r->stageIcons.size(), 3u);
    EXPECT_EQ(r->stageIcons[0].state, "progress");
    EXPECT_EQ(r->stageIcons[1].state, "empty");
    EXPECT_EQ(r->stageIcons[2].state, "empty");
    EXPECT_DOUBLE_EQ(r->group()->alpha(), 0.6);
    EXPECT_DOUBLE_EQ(r->stageIcons[0].ui->xScale(), 0.6);
    EXPECT_DOUBLE_EQ(r->stageIcons[2].ui->xScale(), 1);
    // The stage full: the ruler at full opacity, the first marker done.
    egg->data.set("growthLevel", 129600);
    // The level was written straight into the egg's data, so both gauges are told to read it again
    // before they are checked.
    r->update();
    g->update();
    EXPECT_DOUBLE_EQ(r->group()->alpha(), 1);
    EXPECT_EQ(r->stageIcons[0].state, "complete");
    // The second marker is already in progress although growthStage is still 1: a full level is
    // enough to move the ruler on, before the egg is made to grow.
    EXPECT_EQ(r->stageIcons[1].state, "progress");
    EXPECT_DOUBLE_EQ(g->fillGrowthGroup->y(), 0);
    // Every stage full.
    egg->data.set("growthStage", 2);
    r->update();
    g->update();
    for (const auto& mk : r->stageIcons) EXPECT_EQ(mk.state, "complete");
    EXPECT_EQ(g->phaseVal->text(), "2/2");
    // Drops keep dripping into the tank.
    egg->data.set("growthLevel", 0);
    ASSERT_TRUE(g->growthDropSprite);
    ASSERT_TRUE(g->growthSplashSprite);
    // The drops and the splash are played over frames, so time has to pass before a splash can be
    // counted.
    run(6000);
    EXPECT_GE(g->splashes, 1);
    g->destroy();
    r->destroy();
}

// A full stage swaps the growth meter for a button, and pressing the button swaps them back. Which
// button it is depends on whether the full stage is the last one.
TEST_F(Gauges, TheFunnelShowsTheReadyButtonAndPressingGrowSendsForcegrow) {
    // All three are set up before the funnel exists, because creating it on an egg that is already
    // full sends the announcement at once.
    Catch readyGrow("evtEggReadyGrow"), readyHatch("evtEggReadyHatch"), grow("forcegrow");
    egg->data.set("growthStage", 1);
    egg->data.set("growthLevel", 129600);
    auto f = comps::CareFunnel::create(tbl({{"parent", comps::gauges::asValue(parent)}, {"x", 400}, {"y", 300}, {"egg", eggValue(egg)}}));
    EXPECT_EQ(readyGrow.count, 1);
    EXPECT_TRUE(f->growButton->isVisible());
    EXPECT_FALSE(f->careGrowth->ui->isVisible());
    // Another egg's stage counts for nothing; this egg's again only repeats the announcement.
    platform::runtime().dispatchEvent(tbl({{"name", "evtEggGrowthStageCompleted"}, {"eggid", "someone-else"}}));
    EXPECT_EQ(readyGrow.count, 1);
    platform::runtime().dispatchEvent(tbl({{"name", "evtEggGrowthStageCompleted"}, {"eggid", egg->_id}}));
    EXPECT_EQ(readyGrow.count, 2);
    f->touch(f->growButton);
    // Checked with no time run since the press: the event is sent by the press itself, while the
    // button goes away only over the following frames.
    EXPECT_EQ(grow.count, 1);
    EXPECT_EQ(grow.last["id"].toString(), egg->_id);
    // Gives the swap from the button back to the growth meter time to finish.
    run(1600);
    EXPECT_FALSE(f->growButton->isVisible());
    EXPECT_TRUE(f->careGrowth->ui->isVisible());
    f->destroy();
    // The last stage full: the hatch button at once.
    egg->data.set("growthStage", 2);
    // Stage and level are both set again, so this half does not depend on what forcegrow did to
    // the egg above.
    egg->data.set("growthLevel", 129600);
    auto h = comps::CareFunnel::create(tbl({{"parent", comps::gauges::asValue(parent)}, {"x", 400}, {"y", 300}, {"egg", eggValue(egg)}}));
    // This Catch has listened from the start, so a count of 1 also shows that the funnel at stage
    // 1 never announced a hatch.
    EXPECT_EQ(readyHatch.count, 1);
    EXPECT_TRUE(h->hatchButton->isVisible());
    h->destroy();
}

// A tap on the meters of the care scene shows their tooltip on the screen whole, its first line
// too, in the languages whose texts are longest.
TEST_F(Gauges, TheMetersTooltipStandsWithinTheScreen) {
    for (const char* language : {"en", "de", "fr", "pt"}) {
        SCOPED_TRACE(language);
        // Set before the scene is opened, so that the scene and its bubble are built with this
        // language's texts.
        util::l10n::setLanguage(language);
        auto s = open();
        ASSERT_TRUE(s && s->care);
        auto f = s->care->funnel();
        ASSERT_TRUE(f && f->infobubble && f->meterEnergy);
        // The tap goes to the middle of the meter's real bounds on the stage, wherever the layout
        // has put it.
        const auto meter = f->meterEnergy->group()->contentBounds();
        tap((meter.xMin + meter.xMax) / 2, (meter.yMin + meter.yMax) / 2);
        run(600);
        auto ui = f->infobubble->ui();
        ASSERT_TRUE(ui && ui->isVisible());
        EXPECT_GT(ui->alpha(), 0.9);
        const auto& sc = AS().screen;
        // The background, the tip and the words are measured one by one, since words that spill
        // out of the background would not show in its bounds.
        for (const auto& part : {f->infobubble->bg->contentBounds(), f->infobubble->tip->contentBounds(),
                                 f->infobubble->text->group()->contentBounds()}) {
            EXPECT_GE(part.yMin, sc.top);
            EXPECT_LE(part.yMax, sc.bottom);
            EXPECT_GE(part.xMin, sc.left);
            EXPECT_LE(part.xMax, sc.right);
        }
        EXPECT_EQ(f->infobubble->text->text, L("CARE_METER_TOOLTIP_01") + "\n\n" + L("CARE_METER_TOOLTIP_02"));
        // Nothing it explains lies under it, and no control of the scene is drawn over it (the
        // room button was drawn over its words); it lies over a control only when it is drawn in
        // front of everything (the camera button was under its words, in sight over them).
        struct Thing {
            std::string what;
            platform::Bounds box;
            bool after;  // drawn after the bubble
        };
        std::vector<Thing> keepOff;
        for (const auto& m : {f->meterMood, f->meterEnergy, f->meterHunger}) keepOff.push_back({"a meter", m->group()->contentBounds(), false});
        // A touch area that covers 0.6 of the screen or more is taken for a backdrop and not for a
        // control; otherwise the bubble could not stand anywhere.
        const double screenArea = (sc.right - sc.left) * (sc.bottom - sc.top);
        // Turns true once the walk has met the bubble. Children are visited in drawing order, so
        // whatever comes after that point is drawn over it.
        bool past = false;
        // A std::function rather than a plain lambda because it calls itself for the children of
        // each group.
        std::function<void(const platform::DisplayObject&)> controls = [&](const platform::DisplayObject& o) {
            if (&o == ui.get()) {
                past = true;
                return;
            }
            // The funnel's group is not entered, as its meters are already in the list. An object
            // that is hidden or almost clear is left out together with its children.
            if (&o == f->group().get() || !o.isVisible() || o.alpha() <= 0.01) return;
            // The egg the scene is played on may lie under it for the moment it shows.
            if (o.name == "zaririactor" && !past) return;
            const auto b = o.contentBounds();
            // A control counts if it is drawn after the bubble, where it would cover the words.
            // One drawn before it counts only when the bubble is not in front of everything.
            if ((o.hasEventListener("touch") || o.hasEventListener("tap")) && !b.empty() && b.width() * b.height() < 0.6 * screenArea &&
                (past || !f->infobubble->inFront()))
                keepOff.push_back({o.name.empty() ? o.typeName() : o.name, b, past});
            // Groups are searched even when they have just been listed themselves, so a button
            // inside a touchable panel gets its own entry.
            if (o.isGroup())
                for (const auto& c : static_cast<const platform::Group&>(o).children()) controls(*c);
        };
        controls(*platform::display::stage());
        for (const auto& part : {f->infobubble->bg->contentBounds(), f->infobubble->tip->contentBounds()})
            for (const auto& k : keepOff) {
                // Width and height of the overlap; either is negative when the boxes are apart. An
                // overlap of up to 1 is let through, so boxes that only touch pass: 100 to 200
                // against 199.5 to 300 gives 0.5.
                const double w = std::min(part.xMax, k.box.xMax) - std::max(part.xMin, k.box.xMin);
                const double h = std::min(part.yMax, k.box.yMax) - std::max(part.yMin, k.box.yMin);
                EXPECT_FALSE(w > 1 && h > 1) << k.what << (k.after ? " over it" : " under it") << " at " << k.box.xMin << ", " << k.box.yMin;
            }
    }
    // The language is set for the whole program and not for the scene, so English is put back for
    // the tests that follow.
    util::l10n::setLanguage("en");
}

// The tooltip's real words in every language, at each width it may take (its own, and wider in
// steps of 30 up to 420 where its place is short): its coloured words are pieces of their own, and
// no line starts at the seam after one (English had ", energy and" start a line), nor with a
// closing mark in Japanese and Chinese (、。・), nor ends with an opening one; the coloured words
// keep their colour at every width.
TEST_F(Gauges, TheMetersTooltipStartsNoLineWithTheMarkAfterAColouredWord) {
    for (const std::string& language : addons::addonL10N::languageCodes()) {
        SCOPED_TRACE(language);
        addons::addonL10N::switchLanguage(language);
        // Per character, a line may break inside what words() takes for one word, so the
        // comparison of whole words at the end is made only in the other mode.
        const bool perCharacter = util::textBox::perCharacterMode();
        auto s = open();
        ASSERT_TRUE(s && s->care);
        auto f = s->care->funnel();
        ASSERT_TRUE(f && f->infobubble && f->meterEnergy && f->funnelBack);
        const auto meter = f->meterEnergy->group()->contentBounds();
        tap((meter.xMin + meter.xMax) / 2, (meter.yMin + meter.yMax) / 2);
        run(600);
        auto bubble = f->infobubble;
        ASSERT_TRUE(bubble->text && bubble->text->group());
        // A copy, because the loop below lays the bubble's text out again and needs the same words
        // each time.
        const std::string text = bubble->text->text;
        ASSERT_EQ(text, L("CARE_METER_TOOLTIP_01") + "\n\n" + L("CARE_METER_TOOLTIP_02"));
        // The words a reader reads, without the marks.
        std::string plain;
        // Going byte by byte is fine for UTF-8: the marks are ASCII and no byte of a longer
        // character equals one. For example "*ab*\n\ncd" becomes "ab  cd".
        for (char c : text) {
            if (c == '\n') plain += ' ';
            else if (std::string("*{}<>").find(c) == std::string::npos) plain += c;
        }
        // Splits on any run of white space, so the double space left by a blank line makes no
        // empty word.
        auto words = [](const std::string& t) {
            std::vector<std::string> out;
            std::istringstream in(t);
            for (std::string w; in >> w;) out.push_back(w);
            return out;
        };
        const Value marked = bubble->text->args["altFontColor"];
        ASSERT_TRUE(marked.isTable());
        // Tells a coloured piece by the green channel alone, the second entry of the colour table
        // counted from 1, with a small tolerance for rounding.
        const auto green = [&](const platform::TextObject& t) { return std::fabs(t.fill().color.g - marked[2].toNumber()) < 0.01; };
        std::vector<std::string> greenAtOwn;
        // The bubble's own width follows the back of the funnel. If that were 320 wide, the widths
        // tried would be 280, 310, 340, 370 and 400.
        const double own = f->funnelBack->width() - 40;
        for (double width = own; width <= 420; width += 30) {
            SCOPED_TRACE(width);
            Value o = tbl();
            // The arguments go into a fresh table, so that the text and width of this round are
            // not written into the table being walked.
            bubble->text->args.table()->forEach([&](const Value& k, const Value& v) { o.set(k, v); });
            o.set("text", text);
            o.set("width", width);
            o.set("relayout", true);
            bubble->setText(o);
            auto g = bubble->text->group();
            std::map<int, std::string> lines;
            std::vector<std::string> greens;
            // Children count from 1 and the word pieces begin at the second. Each piece is a group
            // whose last child is the text object that is read; the ones before it are passed
            // over.
            for (int i = 2; i <= g->numChildren(); ++i) {
                auto pg = std::dynamic_pointer_cast<platform::Group>(g->child(i));
                auto main = std::dynamic_pointer_cast<platform::TextObject>(pg->child(pg->numChildren()));
                // Pieces with the same line number are joined in child order, which puts the seams
                // between coloured and plain words back inside one string. The map then hands the
                // lines out from top to bottom.
                lines[static_cast<int>(pg->userData()["line"].toNumber())] += main->text();
                if (green(*main)) greens.push_back(main->text());
            }
            // With a single line there would be no break for the checks below to judge.
            ASSERT_GE(lines.size(), 2u);
            // The first round has exactly the width own, so comparing the doubles with == is
            // sound. It records the coloured words that every wider layout must repeat.
            if (width == own) greenAtOwn = greens;
            EXPECT_FALSE(greens.empty());
            EXPECT_EQ(greens, greenAtOwn) << "the coloured words at another width";
            std::vector<std::string> read;
            for (const auto& [n, line] : lines) {
                size_t pos = 0;
                const uint32_t first = platform::text::nextCodepoint(line, pos);
                EXPECT_FALSE(platform::text::noLineStart(first)) << "line " << n << " starts: " << line;
                // Spaces at the end of a line cannot be seen and are dropped first. For a line of
                // nothing but spaces the search gives npos, npos + 1 wraps to 0, and kept is
                // empty, which the check below passes over.
                const std::string kept = line.substr(0, line.find_last_not_of(' ') + 1);
                // Steps back from the last byte to the start of its character, past continuation
                // bytes of the form 10xxxxxx. The mark "、" is E3 80 81, so the walk goes from 81
                // over 80 to E3.
                size_t lastAt = kept.empty() ? 0 : kept.size() - 1;
                while (lastAt > 0 && (static_cast<unsigned char>(kept[lastAt]) & 0xC0) == 0x80) --lastAt;
                EXPECT_FALSE(!kept.empty() && platform::text::noLineEnd(platform::text::nextCodepoint(kept, lastAt)))
                    << "line " << n << " ends: " << line;
                for (const auto& w : words(line)) read.push_back(w);
            }
            // By word: each word whole on one line.
            if (!perCharacter) {
                // A word broken over two lines would show up here as two entries, and a lost or
                // repeated one would shift the rest.
                EXPECT_EQ(read, words(plain));
            }
        }
    }
    addons::addonL10N::switchLanguage("en");
}

TEST_F(Gauges, TheSpinnerShowsOneRingLowTwoHigh) {
    auto f = comps::CareFunnel::create(tbl({{"parent", comps::gauges::asValue(parent)}, {"egg", eggValue(egg)}}));
    // Without showForever the spinner goes away by itself, which is why its alpha is 0 after the
    // second run.
    f->showSpinner(tbl({{"effectLevel", "low"}}));
    run(200);
    EXPECT_TRUE(f->spinner->ui->isVisible());
    EXPECT_TRUE(f->spinner->small->isVisible()) << "a low effect level keeps the small ring only";
    EXPECT_FALSE(f->spinner->big->isVisible());
    run(2500);
    EXPECT_DOUBLE_EQ(f->spinner->ui->alpha(), 0);
    f->showSpinner(tbl({{"effectLevel", "high"}, {"showForever", true}}));
    // Longer than the 2700 in which the first spinner had faded, so a full alpha now comes from
    // showForever.
    run(3000);
    EXPECT_TRUE(f->spinner->small->isVisible());
    EXPECT_DOUBLE_EQ(f->spinner->ui->alpha(), 1);
    f->destroy();
}

TEST_F(Gauges, TheCloudNeedsLoadAndUnloadStopsItsDrops) {
    // Starts from a known state, whether or not the started game had loaded the cloud already.
    comps::GrowthCloudAnimation::unload();
    log.lines.clear();
    EXPECT_FALSE(comps::GrowthCloudAnimation::play(tbl({{"parent", comps::gauges::asValue(parent)}})));
    bool said = false;
    for (const auto& l : log.lines) said = said || l.find(comps::GrowthCloudAnimation::kNotLoaded) != std::string::npos;
    EXPECT_TRUE(said);
    comps::GrowthCloudAnimation::load();
    EXPECT_TRUE(comps::GrowthCloudAnimation::play(tbl({{"parent", comps::gauges::asValue(parent)}, {"effectLevel", "low"}})));
    // No effect level is given here, and the sum below shows that it counts as medium.
    EXPECT_TRUE(comps::GrowthCloudAnimation::play(tbl({{"parent", comps::gauges::asValue(parent)}})));
    EXPECT_EQ(comps::GrowthCloudAnimation::runningClouds(), 2u);
    EXPECT_EQ(comps::GrowthCloudAnimation::pendingDrips(), static_cast<size_t>(comps::GrowthCloudAnimation::dropsFor("low") +
                                                                              comps::GrowthCloudAnimation::dropsFor("medium")));
    comps::GrowthCloudAnimation::unload();
    EXPECT_EQ(comps::GrowthCloudAnimation::runningClouds(), 0u);
    EXPECT_EQ(comps::GrowthCloudAnimation::pendingDrips(), 0u);
    // A drop timer that had outlived unload() would fire during this run, on things that are gone.
    run(4000);  // nothing left to fire
}

// The text shows the two largest units, the second one padded to two digits, and seconds alone
// under a minute. 90061 is 86400 + 3600 + 61, so it reads 1 day 01 hours and the last 61 seconds
// are dropped. A negative time reads as 0.
TEST_F(Gauges, LockNoticeTimes) {
    using game::views::careEvents;
    struct Case {
        double r;
        const char* text;
    } cases[] = {{59, " 59 seconds"},          {3600, " 1 hours 00 minutes"}, {0, " 0 seconds"},
                 {-40, " 0 seconds"},          {61, " 1 minutes 01 seconds"}, {90061, " 1 days 01 hours"},
                 {86400 * 3 + 7200, " 3 days 02 hours"}};
    for (const auto& c : cases) EXPECT_EQ(careEvents::lockTimeText(c.r), c.text) << c.r;
}

TEST_F(Gauges, ResultsMatchTheirRequests) {
    using game::views::careEvents;
    // Builds a request with just the two fields the matching is tried on, its kind and its name.
    auto req = [](const char* kind, const char* name) { return tbl({{"kind", kind}, {"name", name}}); };
    // The item in a result may be a plain id or a table with an id. A cure that names no item
    // fulfils no medicine request, a tickle needs no details, only the energy meter turning green
    // ends a sleep request, and without a request nothing matches.
    struct Case {
        const char* event;
        Value e;
        Value request;
        bool match;
    } cases[] = {
        {"evtEggFeedingSuccess", tbl({{"item", "fdapple"}}), req("food", "fdapple"), true},
        {"evtEggFeedingSuccess", tbl({{"item", "fdpear"}}), req("food", "fdapple"), false},
        {"evtEggReadingSuccess", tbl({{"item", tbl({{"id", "bkborelog"}})}}), req("books", "bkborelog"), true},
        {"evtEggCured", tbl({}), req("medicine", "mdpill"), false},
        {"evtEggCured", tbl({{"item", "mdpill"}}), req("medicine", "mdpill"), true},
        {"evtEggTickled", tbl({}), req("microgame", "tickle"), true},
        {"evtMeterTurnedGreen", tbl({{"meter", "mood"}}), req("minigame", "sleep"), false},
        {"evtMeterTurnedGreen", tbl({{"meter", "energy"}}), req("minigame", "sleep"), true},
        {"evtMinigamePlayed", tbl({{"minigame", "eggbalance"}}), req("minigame", "eggbalance"), true},
        {"evtComboEnded", tbl({{"combos", 3}}), req("microgame", "combos"), true},
        {"evtComboEnded", tbl({{"combos", 3}}), Value(), false},
    };
    for (const auto& c : cases) EXPECT_EQ(careEvents::matches(c.event, c.e, c.request), c.match) << c.event;
    EXPECT_EQ(careEvents::getRoomAndTabForRequest(req("food", "x"), data::rooms::requestRooms()), std::make_pair(std::string("kitchen"), 1));
    EXPECT_EQ(careEvents::getRoomAndTabForRequest(req("medicine", "x"), data::rooms::requestRooms()), std::make_pair(std::string("bathroom"), 2));
    EXPECT_EQ(careEvents::getRoomAndTabForRequest(req("microgame", "tickle"), data::rooms::requestRooms()), std::make_pair(std::string("playroom"), 0));
    // A risky request has no room of its own, which comes back as an empty room name with tab 0.
    EXPECT_EQ(careEvents::getRoomAndTabForRequest(req("riskyrequest", "antfarm"), data::rooms::requestRooms()), std::make_pair(std::string(""), 0));
}

}  // namespace
}  // namespace testcare

namespace testcare {
namespace {

// Adds requests to the gauges fixture. They go in through the game's own preference addon and not
// by writing the egg's data, so the scene hears of them in the usual way.
struct CareRequests : Gauges {
    void ask(const std::shared_ptr<data::models::modelEgg>& e, const char* item, const char* kind) {
        app->manager->eggPrefs->activatePreference(e, tbl({{"item", item}, {"category", kind}, {"trigger", "test"}}));
    }
};

TEST_F(CareRequests, TheExpiryIsHeldOnlyForTheSceneEggInItsRoom) {
    auto other = makeEgg(2);
    ASSERT_TRUE(other);
    auto s = open(tbl({{"firstRoom", "playroom"}}));
    ASSERT_TRUE(s);
    ASSERT_EQ(s->curroom, "playroom");
    // Both eggs ask for the same book, so the only difference between the two answers below is
    // which egg it is.
    ask(egg, "bkborelog", "books");
    ask(other, "bkborelog", "books");
    // Another egg of the house is never held in the scene egg's place.
    EXPECT_FALSE(util::shell::delayRequestExpiry(other));
    EXPECT_TRUE(s->expiredRequestDelayed.empty());
    EXPECT_TRUE(util::shell::delayRequestExpiry(egg));
    // What is remembered is the room in which the request is held, so that leaving this room can
    // end it.
    EXPECT_EQ(s->expiredRequestDelayed, "playroom");
    // Its time ran out while held: leaving the room ends it.
    s->gotoRoom("kitchen", true);
    // The held request is ended in the course of the room change, so some time is run before
    // looking.
    run(300);
    EXPECT_FALSE(egg->getActiveRequest().isTable());
    EXPECT_TRUE(other->getActiveRequest().isTable());
    // A request of another room is not held.
    ask(egg, "fdtangelo", "food");
    // Back in the playroom, while food belongs to the kitchen: the egg is the right one this time
    // and only the room is wrong.
    s->gotoRoom("playroom", true);
    run(300);
    EXPECT_FALSE(util::shell::delayRequestExpiry(egg));
}

TEST_F(CareRequests, FeedingTheRequestedFoodFadesTheBubbleAndGrantsGrowth) {
    auto other = makeEgg(2);
    auto s = open(tbl({{"firstRoom", "kitchen"}}));
    ASSERT_TRUE(s && s->care);
    ask(egg, "fdtangelo", "food");
    Catch fulfil(addons::addonEggPrefs::kFulfilRequestEvent);
    const double before = egg->data["growthLevel"].toNumber(0);
    // Another egg's meal fulfils nothing for this egg.
    fed(other, "fdtangelo");
    // As long as the whole wait after the right meal further down (500 + 700), so a wrong match
    // would have had time to show itself.
    run(1200);
    EXPECT_EQ(fulfil.count, 0);
    EXPECT_TRUE(egg->getActiveRequest().isTable());
    fed(egg, "fdtangelo");
    // A second meal during the fade changes nothing.
    fed(egg, "fdtangelo");
    run(500);
    EXPECT_EQ(fulfil.count, 0);  // the bubble still fades
    run(700);
    EXPECT_EQ(fulfil.count, 1);
    // Two meals were given, but only one transition may have run, or the growth would be granted
    // twice.
    EXPECT_EQ(s->care->fulfilledTransitions, 1);
    EXPECT_FALSE(egg->getActiveRequest().isTable());
    EXPECT_GT(egg->data["growthLevel"].toNumber(0), before);
    // The effect level is worked out from the growth that the event says was gained, so the scene
    // and the event must agree.
    EXPECT_EQ(s->care->lastEffectLevel, game::views::careEvents::effectLevelFor(fulfil.last["growthGain"].toNumber(0)));
    EXPECT_EQ(comps::GrowthCloudAnimation::runningClouds(), 1u);
    auto f = s->care->funnel();
    ASSERT_TRUE(f);
    // The funnel spins after the cloud has done its part, so its single spin is checked only after
    // this further run.
    run(2600);
    EXPECT_EQ(f->spins, 1);
}

// The fulfilled request's empty cloud flies to its place above the funnel, over the room button's
// corner, and squeezes its drops there: the button stays the frontmost thing at its middle.
TEST_F(CareRequests, TheRoomButtonStaysInFrontOfTheFulfilledRequestsCloud) {
    auto s = open(tbl({{"firstRoom", "kitchen"}}));
    ASSERT_TRUE(s && s->care && s->navButton);
    ask(egg, "fdtangelo", "food");
    run(1200);
    fed(egg, "fdtangelo");
    run(1200 + 2100);  // the bubble's fade, then the cloud's flight
    // The cloud must still be there at this moment; once it had gone, the order of drawing could
    // not be tested.
    ASSERT_EQ(comps::GrowthCloudAnimation::runningClouds(), 1u);
    const auto nav = s->navButton->contentBounds();
    const double x = (nav.xMin + nav.xMax) / 2, y = (nav.yMin + nav.yMax) / 2;
    // Front to back: the button (its picture, then itself) before the cloud.
    const auto hits = platform::display::hitTest(platform::display::stage(), x, y);
    // Gives the place of the first hit that fits, or -1 for none. The hits run from front to back,
    // so a smaller number is nearer to the player.
    auto at = [&](const std::function<bool(const platform::DisplayObjectPtr&)>& is) {
        for (size_t i = 0; i < hits.size(); ++i)
            if (is(hits[i])) return static_cast<int>(i);
        return -1;
    };
    const int cloudAt = at([](const platform::DisplayObjectPtr& o) { return o->name == "growthCloud"; });
    const int buttonAt = at([&](const platform::DisplayObjectPtr& o) {
        // The hit may be the button's picture and not the button, so its parents are followed
        // upwards until the button is met.
        for (auto p = o; p; p = p->parent())
            if (p == s->navButton) return true;
        return false;
    });
    ASSERT_GE(cloudAt, 0) << "the cloud stands over the button's middle";
    // Needed before the comparison: a button that was not hit at all gives -1, which would pass as
    // being in front of the cloud.
    ASSERT_GE(buttonAt, 0);
    EXPECT_LT(buttonAt, cloudAt) << "the button in front of the cloud";
}

TEST_F(CareRequests, TappingAFoodBubbleInThePlayroomOpensTheKitchenOnTabOne) {
    struct Shelf : game::views::careShelf {
        // Points at the test's own vector, which therefore has to outlive the shelf.
        std::vector<int>* picks;
        explicit Shelf(std::vector<int>* p) : picks(p) {}
        void setMenu(const Value&) override {}
        void show(bool) override {}
        void hide() override {}
        void close() override {}
        void selectIdx(int tab) override { picks->push_back(tab); }
        std::string state() const override { return "closed"; }
        bool isVisible() const override { return true; }
        void destroy() override {}
    };
    std::vector<int> picks;
    // shelfMaker() gives a reference to one maker shared by every scene, so the old one is kept
    // here and put back at the end. The replacement captures a local by reference and must not be
    // called after this test.
    auto keep = game::views::vGame::shelfMaker();
    game::views::vGame::shelfMaker() = [&](game::views::vGame&) { return std::make_shared<Shelf>(&picks); };
    auto s = open(tbl({{"firstRoom", "playroom"}}));
    ASSERT_TRUE(s);
    ask(egg, "fdtangelo", "food");
    // Sends the event of a tap on the bubble directly, with the request as it stands in the egg's
    // data.
    platform::runtime().dispatchEvent(tbl({{"name", "evtEggPrefTouched"}, {"eggid", egg->_id}, {"request", egg->data["request"]}}));
    run(500);
    EXPECT_EQ(s->curroom, "kitchen");
    // Stops the test here if no tab was chosen, since back() on an empty vector is undefined.
    ASSERT_FALSE(picks.empty());
    EXPECT_EQ(picks.back(), 1);
    // A tap about another egg leads nowhere.
    s->gotoRoom("playroom", true);
    run(300);
    platform::runtime().dispatchEvent(tbl({{"name", "evtEggPrefTouched"}, {"eggid", "not-this-egg"}}));
    run(300);
    EXPECT_EQ(s->curroom, "playroom");
    game::views::vGame::shelfMaker() = keep;
}

TEST_F(CareRequests, AttributeChangesThrowIconsThatFlyBackIntoTheMeter) {
    auto s = open(tbl({{"firstRoom", "playroom"}}));
    ASSERT_TRUE(s);
    auto f = s->care->funnel();
    ASSERT_TRUE(f);
    // By the rule of iconCountFor, 7200 makes two icons.
    egg->adjust("mood", 7200);
    run(150);
    // The icons are found in the scene's game layer by their type name. One is enough here, while
    // the meter's own count must already stand at two.
    int icons = 0;
    for (const auto& c : s->gamelayer->children())
        if (c && std::string(c->typeName()) == "parteggattribute") ++icons;
    EXPECT_GE(icons, 1);
    EXPECT_EQ(*f->meterMood->iconCount, 2);
    run(6000);  // landed, flown back and killed
    // Each icon gives its place back when it ends. If one did not, the count would creep up to the
    // limit and the meter would stop sending.
    EXPECT_EQ(*f->meterMood->iconCount, 0);
}

}  // namespace
}  // namespace testcare

namespace testcare {
namespace {

TEST_F(CareRequests, ARiskyRequestRunsToItsEndAndTheEngineHearsBeforeTheDeathScreen) {
    auto s = open(tbl({{"firstRoom", "playroom"}}));
    ASSERT_TRUE(s && s->care);
    // Either flag alone leads to the death path: the third case dies by the result, and the last
    // is forced although its state is a success.
    struct Case {
        const char* state;
        bool died, forced;
        const char* toast;  // "" when the death path runs instead
    } cases[] = {{"success", false, false, "RISKYREQUEST_ANTFARM_SUCCESS"},
                 {"failure", false, false, "RISKYREQUEST_ANTFARM_FAILURE"},
                 {"failure", true, false, ""},
                 {"success", false, true, ""}};
    for (const auto& c : cases) {
        ask(egg, "antfarm", "riskyrequest");
        Catch fulfil(addons::addonEggPrefs::kFulfilRequestEvent);
        // Remembers which view was current when the event was sent. This shows the order of the
        // two steps, which a count taken afterwards could not.
        std::string viewAtFulfil;
        auto id = platform::runtime().addEventListener(addons::addonEggPrefs::kFulfilRequestEvent, [&](const Value&) -> Value {
            viewAtFulfil = app->currentView ? app->currentView->name : "";
            return {};
        });
        s->care->riskyDone(tbl({{"state", c.state}, {"eggDied", c.died}}), c.forced);
        // Taken off by hand within the round, because the listener refers to a local of this
        // round.
        platform::runtime().removeEventListener(id);
        EXPECT_EQ(fulfil.count, 1) << c.state;
        EXPECT_EQ(fulfil.last["requeststate"].toString(), c.state);
        EXPECT_EQ(viewAtFulfil, "vGame");
        bool toast = false;
        // The toast is looked for before any time is run, among the direct children of the hud,
        // which count from 1.
        for (int i = 1; i <= s->hud->numChildren(); ++i)
            if (auto t = std::dynamic_pointer_cast<platform::TextObject>(s->hud->child(i)))
                toast = toast || (*c.toast && t->text() == L(c.toast));
        EXPECT_EQ(toast, *c.toast != 0) << c.state << " died " << c.died;
        // Time for the toast to run its course or for the death path to change the view.
        run(3600);
        if (!*c.toast) {
            // The death path left for the death screen, which recorded the death; the egg is
            // brought back (free) for the next case.
            auto dead = std::dynamic_pointer_cast<game::views::vDeadEgg>(app->currentView);
            ASSERT_TRUE(dead) << c.state;
            EXPECT_EQ(dead->egg, egg);
            EXPECT_EQ(dead->eggRequest, "antfarm");
            dead->accept(game::death::Offer{game::death::Payment::Haunted, 0});
            run(300);
            // The death screen has replaced the old scene, so s is pointed at a new one, and the
            // check that follows covers it as well.
            s = open(tbl({{"firstRoom", "playroom"}}));
        }
        ASSERT_TRUE(s && s->care);
    }
    // A cancelled dare is a dismissal.
    ask(egg, "antfarm", "riskyrequest");
    Catch expired("evtEggPrefExpired");
    s->care->riskyDone(tbl({{"state", "cancelled"}}), false);
    // Cancelling goes out as an expiry marked dismissed, and not through the fulfil event that
    // carries success and failure.
    EXPECT_EQ(expired.count, 1);
    EXPECT_TRUE(expired.last["dismissed"].truthy());
}

}  // namespace
}  // namespace testcare

/*
 * Builds the care scene's gauges and decides when the growth meter gives way to a button. init
 * creates the parts back to front, checks once whether the stage is already full, and only then
 * listens for later completions; update passes the tick on to the parts. A button release goes
 * through touch, which asks for a connection first when the egg is multiplayer, and on to pressed,
 * which sends the request and swaps the button back for the meter after a hold. Callbacks that can
 * run late hold the funnel weakly and test destroyed(), so they do nothing once it is gone.
 */
#include "game/comps/meters/CareFunnel.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/art/sheets.h"
#include "game/comps/hud/spinner.h"
#include "game/data/models/modelEgg.h"
#include "game/online/addonNestara.h"
#include "game/util/l10n.h"
#include "game/util/random.h"
#include "game/util/textBox.h"
#include "game/widgets/button.h"
#include "game/widgets/infobubble.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"
#include "platform/display/display.h"

namespace comps {

using platform::tbl;
using platform::Value;
namespace disp = platform::display;

namespace {
constexpr const char* kDir = "art/menus/meters/";
constexpr const char* kReadySound = "growth_button_ready";
const platform::Point kGrowthAt{2, 114};
}  // namespace

// The comparison also takes in a stage beyond the count: with 4 stages, 4 and 5 both count as last
// and 3 does not. It chooses between hatching and growing in readyCheck and in the stage listener
// alike.
bool CareFunnel::isLastStage() const { return egg.growthStage() >= egg.stageCount(); }

// The button starts hidden; readyCheck, the stage listener or tutorialShowButton reveals it. Its
// release goes to touch together with the button itself, since one handler serves both buttons.
platform::GroupPtr CareFunnel::makeButton(const std::string& image, double bx, double by) {
    auto b = disp::newGroup(group());
    disp::newImage(b, std::string(kDir) + image);
    b->setPosition(bx, by);
    b->setVisible(false);
    // Weak references keep the handler, which lives with the button, from holding the button and
    // the funnel alive. shared_from_this needs the funnel to be owned by a shared_ptr already, so
    // this can't run from a constructor.
    std::weak_ptr<CareFunnel> weak = std::static_pointer_cast<CareFunnel>(shared_from_this());
    std::weak_ptr<platform::Group> wb = b;
    widgets::MakeButton(b, tbl({{"onRelease", platform::fn([weak, wb](const platform::Args&) -> Value {
                                     auto s = weak.lock();
                                     auto bb = wb.lock();
                                     if (s && bb && !s->destroyed()) s->touch(bb);
                                     return {};
                                 })}}));
    return b;
}

void CareFunnel::init(const Value& options) {
    // A second init is ignored; it would otherwise build all parts twice and overwrite the id of
    // the first stage listener, which teardown could then no longer remove.
    if (initd) return;
    qvl1000::qvSpriteBase::init(options);
    auto model = options["egg"].as<data::models::modelEgg>();
    egg = gauges::GaugeEgg::of(model);
    auto g = group();
    g->name = "CareFunnel";
    x = options["x"].toNumber(0);
    y = options["y"].toNumber(0);
    g->setPosition(x, y);
    gauges::loadSound(kReadySound);
    std::weak_ptr<CareFunnel> weak = std::static_pointer_cast<CareFunnel>(shared_from_this());
    // 1. The parts, back to front.
    spinner = spinner::create(tbl({{"parent", gauges::asValue(g)}}));
    // Made before the funnel's images, the spinner lies behind them; it shares the growth meter's
    // position, so its glow surrounds that meter.
    spinner->ui->setPosition(kGrowthAt.x, kGrowthAt.y);
    spinner->ui->setScale(0.5, 0.5);
    spinner->ui->setAlpha(0);
    spinner->ui->setVisible(false);
    funnelBack = disp::newImage(g, std::string(kDir) + "funnel_back.png");
    funnelBack->setPosition(0, 1);
    auto meter = [&](const char* stat, double mx) {
        Value o = tbl({{"parent", gauges::asValue(g)}, {"x", mx}, {"y", -24}, {"stat", stat}});
        if (model) o.set("egg", Value(std::static_pointer_cast<platform::Object>(model)));
        return CareMeter::create(o);
    };
    meterMood = meter("mood", -52);
    meterEnergy = meter("energy", 0);
    meterHunger = meter("food", 52);
    funnelFront = disp::newImage(g, std::string(kDir) + "funnel_front.png");
    funnelFront->setPosition(0, 26);
    if (auto sheet = art::newSheet(std::string(kDir) + "vfx_flames")) {
        Value seqs = platform::arr({});
        // Each sequence repeats a single frame, so one flame shape stands for 100 ms until the
        // loop event below swaps it: k = 2 gives "CareMeterFlame2" with the frames 2 and 2.
        for (int k = 1; k <= 3; ++k)
            seqs.table()->append(tbl({{"name", "CareMeterFlame" + std::to_string(k)},
                                      {"frames", platform::arr({k, k})},
                                      {"time", 100},
                                      {"loopCount", 0}}));
        flameSprite = disp::newSprite(g, sheet, seqs);
        if (flameSprite) {
            flameSprite->setPosition(31, 40);
            flameSprite->setSequence("CareMeterFlame1");
            flameSprite->play();
            std::weak_ptr<platform::SpriteObject> wf = flameSprite;
            // The flicker comes from changing the sequence at each loop. The draw is repeated
            // until it differs from the current one: from CareMeterFlame2 a drawn 2 is thrown away
            // and 1 or 3 is kept, so the flame never rests on one shape for two loops. The sprite
            // is held weakly because it owns this listener.
            flameSprite->addEventListener("sprite", [wf](const Value& e) -> Value {
                auto f = wf.lock();
                if (!f || e["phase"].toString() != "loop") return {};
                const std::string cur = f->sequence();
                std::string next = cur;
                while (next == cur) next = "CareMeterFlame" + std::to_string(static_cast<int>(util::random(1, 3)));
                f->setSequence(next);
                f->play();
                return {};
            });
        }
    }
    Value go = tbl({{"parent", gauges::asValue(g)}, {"x", kGrowthAt.x}, {"y", kGrowthAt.y}});
    // Without a model the option is left out, and CareGrowth then makes a sample egg of its own.
    if (model) go.set("egg", Value(std::static_pointer_cast<platform::Object>(model)));
    careGrowth = CareGrowth::create(go);
    growButton = makeButton("btn_grow.png", 3, 116);
    growButton->name = "growButton";
    hatchButton = makeButton("btn_hatch.png", 3, 116);
    hatchButton->name = "hatchButton";
    // During the tutorial the hatch button stands 5 points lower and a fifth larger.
    if (gauges::inTutorial()) {
        hatchButton->setPosition(3, 121);
        hatchButton->setScale(1.2, 1.2);
    }
    // 2. Ready check, silent.
    readyCheck();
    particleLayer = qvl1000::qv2DLayer::create(tbl({{"timek", 2.5}, {"parent", gauges::asValue(g)}}));
    // Particles rank 0 and everything else 2, so particles sort before the other children whatever
    // their position; the default order decides only between two children of the same rank.
    particleLayer->ysort = [](const qvl1000::qv2DLayer::Child& a, const qvl1000::qv2DLayer::Child& b) {
        auto rank = [](const qvl1000::qvSpriteCommon& c) { return c.typeName() == std::string("qv3DParticle") ? 0 : 2; };
        const int ra = rank(*a), rb = rank(*b);
        if (ra != rb) return ra < rb;
        return qvl1000::qv2DLayer::defaultOrder(*a, *b);
    };
    // 4. The tooltip, only when built after the tutorial.
    if (gauges::tutorialDone() && meterEnergy) {
        // The tooltip is anchored on the energy meter because that is the middle one of the three.
        const platform::Point at{meterEnergy->x, meterEnergy->y};
        infobubble = widgets::InfoBubble::create(tbl({{"parent", gauges::asValue(g)},
                                                      {"x", at.x},
                                                      {"y", at.y},
                                                      {"hidden", true},
                                                      {"tooltip", true},
                                                      {"target", tbl({{"x", at.x}, {"y", at.y}})}}));
        if (infobubble) {
            infobubble->setText(tbl({{"text", L("CARE_METER_TOOLTIP_01") + "\n\n" + L("CARE_METER_TOOLTIP_02")},
                                     {"fontSize", 25},
                                     // The meters' green, darker, so its words read on the bubble's white (3:1).
                                     {"altFontColor", platform::arr({0.16, 0.57, 0.12})},
                                     {"width", funnelBack->width() - 40}}));
            // This has to follow setText, since the bubble's height depends on its text. A bubble
            // 200 high goes up by 200 / 2 - 10 = 90, which leaves its lower edge 10 points below
            // the anchor if it was centred there.
            infobubble->ui()->setY(infobubble->ui()->y() - (infobubble->ui()->height() / 2 - 10));
        }
        // A tap anywhere on the funnel's group opens the tooltip. A release whose id equals the
        // bubble's closeEventId is skipped, or the tap that closed the bubble would open it again
        // at once. The place is worked out at each opening, as the things around it may have
        // moved.
        widgets::MakeSimpleButton(g, tbl({{"onRelease", platform::fn([weak](const platform::Args& a) -> Value {
                                               auto s = weak.lock();
                                               if (!s || s->destroyed() || !s->infobubble) return {};
                                               Value ev = a.empty() ? Value() : a[0];
                                               if (!ev["id"].isNil() && ev["id"] == s->infobubble->closeEventId) return {};
                                               s->keepTooltipOnScreen();
                                               s->infobubble->fadeIn();
                                               return {};
                                           })}}));
    }
    // Registered last because the handler uses the buttons and the growth meter without null
    // checks. The id is kept so that teardown can remove the listener from the runtime, which
    // outlives the funnel.
    stageListener_ = platform::runtime().addEventListener("evtEggGrowthStageCompleted", [weak](const Value& e) -> Value {
        if (auto s = weak.lock(); s && !s->destroyed()) s->evtEggGrowthStageCompleted(e);
        return {};
    });
}

// Raised by half its height over meters that stand high on the screen, the narrow tooltip ran off
// the screen's top: it keeps its place where it fits, else moves to the nearest place on the screen
// clear of what the player taps or reads there (anywhere on the screen when none is), its text laid
// out wider (fewer lines) if need be.
void CareFunnel::keepTooltipOnScreen() {
    auto g = group();
    if (!infobubble || !infobubble->text || !g) return;
    // The search starts from the width the text was laid out with; a missing or zero width leaves
    // the bubble where it is.
    const double w = infobubble->text->args["width"].toNumber(0);
    if (!(w > 0)) return;
    std::vector<double> widths{w};
    // Wider layouts are offered in steps of 30 up to 420: a text 300 wide gives 300, 330, 360, 390
    // and 420. A text already wider than 390 keeps its own width as the sole candidate.
    for (double more = 30; w + more <= 420; more += 30) widths.push_back(w + more);
    constexpr double kMargin = 6;
    const auto& sc = AS().screen;
    const auto screen = platform::Bounds::box(sc.left, sc.top, sc.right, sc.bottom);
    const auto area = platform::Bounds::box(sc.left + kMargin, sc.top + kMargin, sc.right - kMargin, sc.bottom - kMargin);
    // It never hides the meters it explains, nor the controls and words around them; where no
    // such place is, it may lie over words that are not the meters', never under a control.
    std::vector<platform::Bounds> meters, taps, all;
    // The meters are gathered separately because all three attempts below must keep clear of them,
    // even the last one, which gives up on everything else.
    for (const auto& m : {meterMood, meterEnergy, meterHunger})
        if (m && m->group()) meters.push_back(m->group()->contentBounds());
    if (auto stage = disp::stage()) {
        widgets::InfoBubble::thingsToKeepOff(*stage, g.get(), screen, all);
        widgets::InfoBubble::thingsToKeepOff(*stage, g.get(), screen, taps, false);
    }
    // The egg, which stands over half the scene, is where the player plays, not a control beside
    // the meters: the tooltip may lie over it for the moment it shows.
    const double most = 0.4 * screen.width() * screen.height();
    // Anything covering at least 40 % of the screen is dropped from both lists: on a screen of 400
    // by 800 that means 128000 square points or more. Left in, such a big box would leave hardly
    // any clear place. The meters are added only afterwards, so this filter can't remove them.
    for (auto* list : {&all, &taps})
        list->erase(std::remove_if(list->begin(), list->end(), [most](const platform::Bounds& b) { return b.width() * b.height() >= most; }),
                    list->end());
    all.insert(all.end(), meters.begin(), meters.end());
    taps.insert(taps.end(), meters.begin(), meters.end());
    // Back among the gauges first, where it is drawn when a place is clear.
    auto stage = disp::stage();
    // An earlier opening may have left the bubble in front, so it is put back before the search.
    infobubble->drawInFront(false, stage, g);
    // The attempts run from strict to loose, and the first that succeeds ends the search: first
    // clear of everything gathered, then of the controls and the meters only. The || keeps the
    // second from moving a bubble that the first has already placed.
    if (infobubble->standClear(all, area, widths) || infobubble->standClear(taps, area, widths)) return;
    // Else it is drawn in front of everything while it shows, so nothing stands over its words;
    // a tap on it closes it, and the control it lay over is there again.
    infobubble->standClear(meters, area, widths);
    infobubble->drawInFront(true, stage, g);
}

void CareFunnel::readyCheck() {
    // Reaching the stage's growth exactly counts as full: with a need of 50, a level of 50 passes
    // and 49.9 returns. An egg that isn't valid shows no button. Unlike the stage listener this
    // plays no sound, as the egg may have been ready long before the scene opened.
    if (!egg.valid() || egg.growthLevel() < egg.stageGrowth(egg.growthStage())) return;
    if (isLastStage()) {
        hatchButton->setVisible(true);
        careGrowth->ui->setVisible(false);
        platform::runtime().dispatchEvent(tbl({{"name", "evtEggReadyHatch"}}));
    } else {
        growButton->setVisible(true);
        careGrowth->ui->setVisible(false);
        platform::runtime().dispatchEvent(tbl({{"name", "evtEggReadyGrow"}}));
    }
}

// The meters and the growth meter rest while the group is hidden, but the particle layer and the
// spinner go on, so effects under way still run to their end.
void CareFunnel::update() {
    if (destroyed()) return;
    qvl1000::qvSpriteBase::update();
    if (auto g = group(); g && g->isVisible()) {
        for (auto& m : {meterMood, meterEnergy, meterHunger})
            if (m) m->update();
        if (careGrowth) careGrowth->update();
    }
    if (particleLayer) particleLayer->update();
    if (spinner) spinner->update();
}

void CareFunnel::showSpinner(const Value& options) {
    const double delay = options["delay"].toNumber(1);
    const std::string level = options["effectLevel"].toString();
    const bool forever = options["showForever"].truthy();
    std::weak_ptr<CareFunnel> weak = std::static_pointer_cast<CareFunnel>(shared_from_this());
    // A new request replaces a pending one, whether that was still waiting to start or waiting to
    // fade out; otherwise the older timer would fade the new showing early.
    if (spintimer) platform::engine().timers.cancel(spintimer);
    spintimer = platform::engine().timers.performWithDelay(delay, [weak, level, forever](const Value&) {
        auto s = weak.lock();
        if (!s || s->destroyed() || !s->spinner || !s->spinner->ui || s->spinner->ui->isRemoved()) return;
        auto ui = s->spinner->ui;
        // A fade-out from an earlier showing may still be running and would pull the alpha back to
        // 0 against the fade-in below.
        platform::engine().transitions.cancel(std::static_pointer_cast<platform::Tweenable>(ui));
        if (s->spintimer) platform::engine().timers.cancel(s->spintimer);
        s->spintimer.reset();
        ++s->spins;
        s->spinner->play(0, tbl({{"effectLevel", level}}));
        ui->setAlpha(0);
        platform::TransitionOptions in;
        // The alpha was just set to 0, so the fade-in takes (1 - 0) * 100 = 100 ms.
        in.time = (1 - ui->alpha()) * 100;
        platform::engine().transitions.to(ui, {{"alpha", 1}}, in);
        if (forever) return;
        // The fade-out starts 1700 ms after the fade-in began and takes 500 ms, so a showing lasts
        // 2200 ms in all. With showForever no such timer is set, and the spinner stays until
        // something else hides it.
        s->spintimer = platform::engine().timers.performWithDelay(1700, [weak](const Value&) {
            auto ss = weak.lock();
            if (!ss || ss->destroyed() || !ss->spinner) return;
            ss->spintimer.reset();
            platform::TransitionOptions out;
            out.time = 500;
            platform::engine().transitions.to(ss->spinner->ui, {{"alpha", 0}}, out);
        });
    });
}

// Hides the single parts and not the group, so update still reaches the meters and they hold
// current values when they come back.
void CareFunnel::tutorialHideUI() {
    for (auto o : std::initializer_list<platform::DisplayObjectPtr>{funnelBack, spinner ? spinner->ui : nullptr, funnelFront,
                                                                   flameSprite, careGrowth ? careGrowth->ui : nullptr, growButton,
                                                                   hatchButton})
        if (o) o->setVisible(false);
    for (auto& m : {meterMood, meterEnergy, meterHunger})
        if (m && m->ui) m->ui->setVisible(false);
}

// Doesn't mirror tutorialHideUI: the two buttons and the spinner stay hidden. The grow button has
// its own way back through tutorialShowButton.
void CareFunnel::tutorialShowUI() {
    for (auto o : std::initializer_list<platform::DisplayObjectPtr>{funnelBack, funnelFront, flameSprite,
                                                                   careGrowth ? careGrowth->ui : nullptr})
        if (o) o->setVisible(true);
    for (auto& m : {meterMood, meterEnergy, meterHunger})
        if (m && m->ui) m->ui->setVisible(true);
}

// Fades the button in unless forced; the ready sound plays either way. The growth meter isn't
// hidden here, unlike in the stage listener.
void CareFunnel::tutorialShowButton(const Value& options) {
    growButton->setVisible(true);
    if (!options["force"].truthy()) {
        growButton->setAlpha(0);
        platform::TransitionOptions o;
        o.time = options["time"].toNumber(500);
        platform::engine().transitions.to(growButton, {{"alpha", 1}}, o);
    }
    gauges::playSound(kReadySound);
}

void CareFunnel::evtEggGrowthStageCompleted(const Value& event) {
    // The event is broadcast to every listener, so completions of other eggs are filtered out by
    // id.
    if (event["eggid"].toString() != egg.id()) return;
    if (isLastStage()) {
        // The visibility test keeps the sound from playing again when the button is already up,
        // for instance after readyCheck. The ready event below goes out regardless.
        if (!hatchButton->isVisible()) {
            hatchButton->setVisible(true);
            careGrowth->ui->setVisible(false);
            gauges::playSound(kReadySound);
        }
        platform::runtime().dispatchEvent(tbl({{"name", "evtEggReadyHatch"}}));
    } else {
        // In the tutorial the grow button isn't raised here, since tutorialShowButton decides when
        // it appears; listeners still hear that the egg is ready.
        if (!gauges::inTutorial() && !growButton->isVisible()) {
            growButton->setVisible(true);
            careGrowth->ui->setVisible(false);
            gauges::playSound(kReadySound);
        }
        platform::runtime().dispatchEvent(tbl({{"name", "evtEggReadyGrow"}}));
    }
}

void CareFunnel::pressed(const platform::GroupPtr& button) {
    if (button == hatchButton) platform::runtime().dispatchEvent(tbl({{"name", "forcehatch"}, {"id", egg.id()}, {"skipGrow", true}}));
    else platform::runtime().dispatchEvent(tbl({{"name", "forcegrow"}, {"id", egg.id()}}));
    std::weak_ptr<CareFunnel> weak = std::static_pointer_cast<CareFunnel>(shared_from_this());
    std::weak_ptr<platform::Group> wb = button;
    // The button stays up for kPressHold (1500 ms) after the request went out, then the growth
    // meter takes its place again. In the tutorial the button goes but the meter isn't brought
    // back here.
    platform::engine().timers.performWithDelay(kPressHold, [weak, wb](const Value&) {
        auto s = weak.lock();
        auto b = wb.lock();
        if (!s || s->destroyed() || !b || b->isRemoved()) return;
        b->setVisible(false);
        if (!gauges::inTutorial() && s->careGrowth && s->careGrowth->ui) s->careGrowth->ui->setVisible(true);
    });
}

void CareFunnel::touch(const platform::GroupPtr& button) {
    // A button that was hidden in the meantime is ignored, so a late release can't send a second
    // request.
    if (!button || !button->isVisible()) return;
    if (!egg.isMultiplayer()) return pressed(button);
    auto app = game::context();
    if (!app) return;
    std::weak_ptr<CareFunnel> weak = std::static_pointer_cast<CareFunnel>(shared_from_this());
    std::weak_ptr<platform::Group> wb = button;
    // The answer can come long after the tap. The overlay is hidden even when the funnel has since
    // been destroyed, and only the press itself is dropped then. A missing online addon counts as
    // no connection.
    app->showLoad(L("CIC_REDEEM_CONNECTING"), false, [weak, wb]() {
        auto a = game::context();
        auto answer = [weak, wb](bool connected) {
            auto a2 = game::context();
            if (connected) {
                if (a2) a2->hideLoad();
                auto s = weak.lock();
                auto b = wb.lock();
                if (s && b && !s->destroyed()) s->pressed(b);
            } else if (a2) {
                a2->gotoView("views.vNursery", tbl({{"needConnection", true}}));
            }
        };
        if (a && a->nestara) a->nestara->checkInternetConnection(answer);
        else answer(false);
    });
}

void CareFunnel::teardown() {
    // The fades and timers belong to the engine and not to the funnel, so they are cancelled
    // before the parts they act on are destroyed. The base class tears down last, once the
    // children are gone.
    if (spinner && spinner->ui) platform::engine().transitions.cancel(std::static_pointer_cast<platform::Tweenable>(spinner->ui));
    if (spintimer) platform::engine().timers.cancel(spintimer);
    spintimer.reset();
    if (stageListener_) platform::runtime().removeEventListener(stageListener_);
    // Zero means no listener, which makes a repeated teardown harmless at this point.
    stageListener_ = 0;
    for (auto& m : {meterMood, meterEnergy, meterHunger})
        if (m) m->destroy();
    if (careGrowth) careGrowth->destroy();
    if (particleLayer) particleLayer->destroy();
    if (infobubble) infobubble->removeSelf();
    infobubble.reset();
    qvl1000::qvSpriteBase::teardown();
}

}  // namespace comps

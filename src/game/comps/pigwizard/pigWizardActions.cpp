/*
 * Carries out what happens on screen during a pig wizard's visit: gives items, wipes a full-screen
 * picture in and out, drops confetti over it and shows reward icons one after another. The actions
 * share one state(), so a hide action finds there what an earlier show action made. A wipe runs
 * with the page's buttons off; its end turns them on again and, with waitForCallback set, moves
 * the visit on through the controller's nextPage. Reward displays wait in a queue, and hideRewards
 * sends away the one shown first.
 */
#include "game/comps/pigwizard/pigWizardActions.h"

#include "framework/qvl1000/ui/particles/qvParticleBase.h"
#include "framework/qvl1000/ui/particles/qvParticleEmitterBase.h"
#include "framework/qvl1000/ui/qv2DLayer.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/addons/addonAudio.h"
#include "game/comps/pigwizard/addonPigWizards.h"
#include "game/addons/addonTutorial.h"
#include "game/comps/effects/KoreanSparkleWipe.h"
#include "game/comps/shelf/rewardicon.h"
#include "game/comps/hud/sharesheetbutton.h"
#include "game/comps/shelf/shelfmenu.h"
#include "game/comps/hud/spinner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelUser.h"
#include "game/widgets/popups/base.h"
#include "game/util/random.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"
#include "platform/native/device.h"
#include "platform/widgets/button.h"

namespace comps::pigWizardActions {

using platform::tbl;
using platform::Value;
namespace display = platform::display;

namespace {

// Where the reward display stands and how large it grows, in the landscape frame.
constexpr double kDisplayTop = 130, kDisplayScale = 0.6;

// The blink of each shown display, alive until it is sent away.
std::vector<std::shared_ptr<std::function<void(size_t)>>>& presenters() {
    // Runs parallel to pigWizardRewardQueue: showRewards appends to both and hideRewards drops the
    // front of both, so index n here belongs to display n there.
    static std::vector<std::shared_ptr<std::function<void(size_t)>>> p;
    return p;
}

Value obj(const platform::GroupPtr& g) { return Value(std::static_pointer_cast<platform::Object>(g)); }

platform::GroupPtr sceneGroup() {
    auto app = game::context();
    return app && app->currentView ? app->currentView->group() : nullptr;
}

// The visit's page on show (the popup engine's active one otherwise).
popups::PopupPtr pagePopup() {
    auto app = game::context();
    if (app && app->pigwizards && app->pigwizards->popup) return app->pigwizards->popup;
    return std::dynamic_pointer_cast<popups::Popup>(popups::getActivePopup());
}

// The open popup's page buttons: off and greyed while a wipe runs, so no page turns under it.
void setPopupButtons(bool on) {
    auto p = pagePopup();
    if (!p) return;
    for (const char* n : {"ok", "cancel", "next"}) {
        auto b = p->button(n);
        if (!b) continue;
        if (auto w = std::dynamic_pointer_cast<platform::widgets::Widget>(b)) w->setEnabled(on);
        platform::DisplayObjectPtr tinted = b;
        // For a button with a default view the tint goes on that view; anything else is tinted
        // itself.
        if (auto btn = std::dynamic_pointer_cast<platform::widgets::Button>(b); btn && btn->defaultView()) tinted = btn->defaultView();
        tinted->setFillColor(on ? 1.0 : 0.5);
    }
}

// The settings shelf fades out under the background and back after it; faded out it is also
// hidden, as an object at alpha 0 still takes touches.
void fadeShelf(bool in) {
    auto app = game::context();
    auto shelf = app ? app->shelf : nullptr;
    if (!shelf) return;
    auto& tr = platform::engine().transitions;
    // A fade still running the other way would work against the new one on the same alpha, so it
    // is cancelled first.
    tr.cancel(platform::TweenablePtr(shelf));
    platform::TransitionOptions o;
    o.time = 250;
    if (in) {
        shelf->setVisible(true);
    } else {
        std::weak_ptr<ShelfMenu> ws = shelf;
        o.onComplete = [ws](const platform::TweenablePtr&) {
            // Alpha is checked again when the fade ends, so a shelf that has been brought back
            // meanwhile is not hidden.
            if (auto sh = ws.lock(); sh && sh->alpha() <= 0) sh->setVisible(false);
        };
    }
    tr.to(shelf, {{"alpha", in ? 1.0 : 0.0}}, o);
}

// The share button back in the tutorial objects' layer, placed on the stage.
std::shared_ptr<sharesheetbutton> shareButtonHome() {
    // showRewards moves the button's group into the open popup; inserting it into the tutorial
    // layer takes it out again, so it does not stay tied to a page that is about to close. Returns
    // null when there is no button to move.
    auto app = game::context();
    auto share = app ? app->sharesheet : nullptr;
    if (!share || !share->group) return nullptr;
    if (app->tutorial && app->tutorial->layer) app->tutorial->layer->insert(share->group);
    share->position();
    return share;
}

// The falling pieces stop; their layer goes once the last piece has left the screen, or with
// the scene.
void stopFalling() {
    auto& s = state();
    for (auto* e : {&s.confetti, &s.birthday, &s.present})
        if (*e) {
            (*e)->stop();
            // The empty pointer is what FallWatch reads as "this stream has stopped"; the layer
            // itself is left alone here, as pieces may still be falling in it.
            e->reset();
        }
}

// Runs beside the layer as an updater of its own and removes it when all three emitters are gone
// and no piece is left. It holds the layer weakly, so watching does not keep it alive.
struct FallWatch : qvl1000::qvUpdater {
    std::weak_ptr<qvl1000::qv2DLayer> layer;
    void update() override {
        auto l = layer.lock();
        auto& s = state();
        // A watcher whose layer is gone or is no longer the one in the state does nothing, so it
        // cannot destroy a successor.
        if (!l || s.fallLayer != l) return;
        if (s.confetti || s.birthday || s.present || l->numChildren() > 0) return;
        // The layer leaves the updater list before it is destroyed; the local pointer keeps the
        // object alive through both steps.
        if (auto app = game::context()) app->removeUpdater(l);
        l->destroy();
        s.fallLayer = nullptr;
    }
};

// Starts confetti plus a second stream chosen by kind. Streams from an earlier call are stopped
// first, but a layer that still has pieces in it is used again, so those fall to their end among
// the new ones.
void startFalling(const char* kind) {
    auto g = sceneGroup();
    auto app = game::context();
    if (!g || !app) return;
    auto& s = state();
    stopFalling();
    if (!s.fallLayer) {
        s.fallLayer = qvl1000::qv2DLayer::create(tbl({{"parent", obj(g)}, {"sort", false}}));
        if (!s.fallLayer || !s.fallLayer->group()) {
            s.fallLayer = nullptr;
            return;
        }
        s.fallLayer->group()->name = "pigWizardFall";
        // The layer's origin on the content's, so the pieces' screen edges are the screen's.
        const auto origin = g->contentToLocal(0, 0);
        // Example: in a scene group shifted by (-200, 0) at scale 1, content point (0, 0) is local
        // (200, 0), and placing the layer there cancels the shift. This is worked out once, when
        // the layer is made.
        s.fallLayer->group()->setPosition(origin.x, origin.y);
        app->addUpdater(s.fallLayer);
        auto watch = std::make_shared<FallWatch>();
        watch->layer = s.fallLayer;
        app->addUpdater(watch);
        // The listener lives on the layer's own group, so a strong pointer here would make the
        // layer keep itself alive.
        std::weak_ptr<qvl1000::qv2DLayer> wl = s.fallLayer;
        // Covers a scene that goes while pieces still fall: both updaters are taken out, and the
        // state is cleared only if it still points at this layer.
        s.fallLayer->group()->addEventListener("finalize", [wl, watch](const Value&) -> Value {
            auto l = wl.lock();
            if (auto a = game::context()) {
                if (l) a->removeUpdater(l);
                a->removeUpdater(watch);
            }
            auto& st = state();
            if (l && st.fallLayer == l) {
                stopFalling();
                st.fallLayer = nullptr;
            }
            return {};
        });
    }
    // The background group was moved to the front just before, so the layer has to be raised after
    // it, a reused layer above all.
    s.fallLayer->group()->toFront();
    auto& as = AS();
    auto tune = [](const char* key, double fallback) { return data::models::tuning(key, fallback); };
    // From the top-left corner over the whole visible width, falling straight down (the flat
    // layer's +y), each piece with a spin of its own either way round.
    auto stream = [&](const std::string& name, const std::string& module, double top, double rate, double fallMin, double fallMax,
                      std::optional<std::pair<double, double>> spin) {
        // The spawn setting is inverted for the emitter: 20 becomes 1000 / 20 = 50 and 2 becomes
        // 500. The floor of 0.01 keeps a zero or negative setting from dividing by zero; it gives
        // 100000.
        Value e = tbl({{"name", name},
                       {"classes", "parts." + module},
                       {"timek", 1},
                       {"rate", 1000.0 / std::max(rate, 0.01)},
                       {"x", as.screen.left},
                       {"y", as.screen.top + top},
                       {"offMin", platform::arr({0, 0, 0})},
                       {"offMax", platform::arr({as.screen.width, 0, 0})},
                       {"forMin", platform::arr({0, fallMin, 0})},
                       {"forMax", platform::arr({0, fallMax, 0})},
                       {"gMin", platform::arr({0, 0, 0})},
                       {"gMax", platform::arr({0, 0, 0})},
                       {"pargs", tbl({{"notouch", true}})}});
        auto em = s.fallLayer->emit(e);
        if (em && spin) {
            // Copied out as plain numbers because the function stored on the emitter outlives this
            // call and its spin parameter.
            const double lo = spin->first, hi = spin->second;
            em->efn = [lo, hi](const std::shared_ptr<qvl1000::qvParticleBase>& p, qvl1000::qvParticleEmitterBase&) {
                if (p) p->rot = spinFor(util::random(), lo, hi);
            };
        }
        return em;
    };
    s.confetti = stream("confetti", "partconfetti", 0, tune("BIRTHDAY_CONFETTI_SPAWN_RATE", 20), tune("BIRTHDAY_CONFETTI_MIN_FALL_SPEED", 150),
                        tune("BIRTHDAY_CONFETTI_MAX_FALL_SPEED", 300),
                        std::pair{tune("BIRTHDAY_CONFETTI_MIN_ROTATION_SPEED", 0.2), tune("BIRTHDAY_CONFETTI_MAX_ROTATION_SPEED", 1)});
    // Any kind other than "birthday" falls through to the presents.
    const bool cupcakes = std::string(kind) == "birthday";
    auto& second = cupcakes ? s.birthday : s.present;
    // The second stream starts 100 above the screen's top edge, so its pieces come in from
    // outside. Presents use the same BIRTHDAY_CUPCAKE settings for rate and fall speed, but get no
    // spin.
    second = stream(kind, cupcakes ? "partbirthday" : "partpresent", -100, tune("BIRTHDAY_CUPCAKE_SPAWN_RATE", 2),
                    tune("BIRTHDAY_CUPCAKE_MIN_FALL_SPEED", 120), tune("BIRTHDAY_CUPCAKE_MAX_FALL_SPEED", 220),
                    cupcakes ? std::optional<std::pair<double, double>>{std::pair{tune("BIRTHDAY_CUPCAKE_MIN_ROTATION_SPEED", 0.1),
                                                                                 tune("BIRTHDAY_CUPCAKE_MAX_ROTATION_SPEED", 0.4)}}
                             : std::nullopt);
}

void turnPage(bool wait) {
    if (!wait) return;
    if (auto app = game::context(); app && app->pigwizards) app->pigwizards->nextPage("next");
}

// Wipes the picture in (reveal) or out. Whichever way it ends, with or without a picture, the
// buttons come back on and a waiting page is turned; a path that skipped this would leave the
// visit stuck on a greyed page.
void wipe(const char* type, bool reveal, const Value& options) {
    auto& s = state();
    const bool wait = options["waitForCallback"].truthy();
    // Without a picture there is nothing to wipe: the page waiting for it turns at once.
    if (!s.wizardui || !s.pigWizardBg) {
        if (!reveal && s.wizardui) s.wizardui->removeSelf();
        if (!reveal) s.wizardui = nullptr;
        setPopupButtons(true);
        turnPage(wait);
        return;
    }
    // Remembers which group this wipe was started for. If showBackground has put up a new one
    // before a wipe-out ends, the pointers differ and the new picture is left standing.
    std::weak_ptr<platform::Group> wg = s.wizardui;
    Value done = platform::fn([reveal, wait, wg](const platform::Args&) -> Value {
        auto& st = state();
        if (!reveal && wg.lock() == st.wizardui) {
            stopFalling();
            // The share button is taken home before the group is removed and before the page
            // turns.
            shareButtonHome();
            if (st.wizardui) st.wizardui->removeSelf();
            st.wizardui = nullptr;
            st.pigWizardBg = nullptr;
        }
        // The buttons are turned on before the page is, since pagePopup() may give another popup
        // once nextPage has run.
        setPopupButtons(true);
        turnPage(wait);
        if (reveal) platform::runtime().dispatchEvent(tbl({{"name", "evtAchSparkleIn"}}));
        return {};
    });
    s.wipe = KoreanSparkleWipe::create(tbl({{"parent", obj(s.wizardui)}, {"target", Value(std::static_pointer_cast<platform::Object>(s.pigWizardBg))},
                                   {"type", type}, {"time", 1000}, {"rate", 15}, {"scaleMin", 0.6}, {"scaleMax", 1},
                                   {"minoffset", -2}, {"maxoffset", 2}, {"oncomplete", done}}));
}

}  // namespace

// One instance for the whole program, made on first use. It is not tied to a scene, so what
// belongs to a scene must be cleared from it when that scene goes, as the fall layer's finalize
// listener does.
State& state() {
    static State s;
    return s;
}

void openURL(const Value& options) {
    if (options["url"].isString()) platform::native::device().openURL(options["url"].str());
}

// Takes two shapes: a table with an "item" key is a single gift and is wrapped into a list of one,
// while a table without it is taken as the list itself. The user is saved straight after the gift.
void giveItem(const Value& options) {
    auto user = data::models::sessionUser();
    if (!user || !options.isTable()) return;
    const Value list = options["item"].isNil() ? options : platform::arr({options});
    user->giveItems(list);
    user->save(true);
}

void playSound(const Value& options) {
    if (auto& audio = addons::addonAudio::service(); audio && options["sound"].isString()) audio->play(options["sound"].str());
}

void lockControls(const Value& options) {
    if (auto app = game::context(); app && app->tutorial) app->tutorial->lockControls(options["exclude"]);
}

// Puts the picture up and wipes it in from the left. A group left from an earlier call is removed
// first, so at most one is held in the state.
void showBackground(const Value& options) {
    auto g = sceneGroup();
    if (!g) return;
    auto& s = state();
    setPopupButtons(false);
    if (s.wizardui) s.wizardui->removeSelf();
    s.wizardui = display::newGroup(g);
    s.wizardui->toFront();
    auto& as = AS();
    s.pigWizardBg = display::newImageRect(s.wizardui, kBackground, as.screen.width, as.screen.height);
    // This is the middle of a screen that reaches from screen.top down to the content's bottom
    // edge: with content from 0 to 640 and a top of -40, 320 - 20 = 300.
    if (s.pigWizardBg) s.pigWizardBg->setPosition(as.content.centerX, as.content.centerY + as.screen.top / 2);
    if (auto& audio = addons::addonAudio::service()) audio->play("achievement_sparkle_wipe");
    wipe("filltoright", true, options);
    fadeShelf(false);
}

void hideBackground(const Value& options) {
    setPopupButtons(false);
    if (auto& audio = addons::addonAudio::service()) audio->play("achievement_sparkle_wipe_out");
    // Sent as the wipe-out begins, whereas evtAchSparkleIn is sent once the wipe-in has finished.
    platform::runtime().dispatchEvent(tbl({{"name", "evtAchSparkleOut"}}));
    fadeShelf(true);
    // With no picture up there is no wipe to wait for, so the page is released here at once.
    if (!state().wizardui) {
        setPopupButtons(true);
        turnPage(options["waitForCallback"].truthy());
        return;
    }
    wipe("cleartoleft", false, options);
}

// Lasts only until the next wipe ends, because the end of a wipe turns the buttons on regardless
// of who turned them off.
void disableButtons(const Value&) { setPopupButtons(false); }
void enableButtons(const Value&) { setPopupButtons(true); }

void showBirthdayBackground(const Value& options) {
    // The background comes first: it moves its own group to the front and would cover a layer
    // raised before it.
    showBackground(options);
    startFalling("birthday");
}

void showGiveawayBackground(const Value& options) {
    showBackground(options);
    startFalling("present");
}

// Adds one reward display: the icons lie on top of each other in one group that pops in, then
// blink in turn until hideRewards takes the display away. Several displays can be queued.
void showRewards(const Value& options) {
    auto g = sceneGroup();
    if (!g) return;
    auto& s = state();
    auto& as = AS();
    auto d = std::make_shared<RewardDisplay>();
    // The share button offers a picture of what is shown: in the open popup while it shows.
    if (auto app = game::context(); app && app->sharesheet && app->sharesheet->group) {
        auto share = app->sharesheet;
        if (auto p = pagePopup()) p->insert(share->group);
        share->position();
        // A string icon marks a badge; without one the share sheet is told it shows the wizard's
        // gifts.
        const bool badge = options["icon"].isString();
        share->show(tbl({{"id", badge ? "achievement" : "wizardgifts"},
                         {"view", app->currentView ? Value(app->currentView->name) : Value()},
                         {"rewards", options["rewards"]},
                         {"badgeicon", options["icon"]}}));
    }
    if (options["spinner"].truthy()) {
        s.pigWizardRewardSpinner = spinner::create(tbl({{"parent", obj(g)}}));
        if (s.pigWizardRewardSpinner && s.pigWizardRewardSpinner->ui) {
            s.pigWizardRewardSpinner->ui->setPosition(as.content.centerX, as.screen.top + kDisplayTop);
            s.pigWizardRewardSpinner->play();
        }
    }
    d->group = display::newGroup(g);
    // Landscape: above the speech page, which stands on the screen's bottom edge.
    d->group->setPosition(as.content.centerX, as.screen.top + kDisplayTop);
    if (options["icon"].isString())
        if (auto img = display::newImage(d->group, options["icon"].str())) d->icons.push_back(img);
    const Value rewards = options["rewards"];
    // Value lists count from 1. Rewards that are not a table add no icons.
    for (size_t i = 1; rewards.isTable() && i <= rewards.length(); ++i) {
        const Value r = rewards[static_cast<int>(i)];
        auto icon = rewardicon::create(tbl({{"parent", obj(d->group)}, {"item", r["item"]}, {"quantity", r["quantity"]}}));
        if (icon && icon->ui) d->icons.push_back(icon->ui);
    }
    for (auto& i : d->icons) i->setAlpha(0);
    // The first icon is already visible while the group pops in; the blinking starts only after
    // that.
    if (!d->icons.empty()) d->icons.front()->setAlpha(1);
    d->group->setAlpha(0);
    auto& tr = platform::engine().transitions;
    platform::TransitionOptions a;
    a.time = 200;
    // The queue owns the display. The blink holds it weakly, so a display that has been dropped
    // ends the chain instead of being kept alive by it.
    std::weak_ptr<RewardDisplay> wd = d;
    // Each icon in turn blinks for 3 s, with the granted sound.
    auto present = std::make_shared<std::function<void(size_t)>>();
    // The function starts itself again through its own transition; a strong pointer to itself
    // would never be released. The lasting owner is the presenters() list.
    std::weak_ptr<std::function<void(size_t)>> self = present;
    *present = [wd, self](size_t n) {
        auto disp = wd.lock();
        if (!disp || disp->icons.empty() || !disp->group || disp->group->isRemoved()) return;
        auto& t = platform::engine().transitions;
        if (disp->blink) t.cancel(disp->blink);
        // Wraps round: with three icons, n = 3 shows icon 0 again. A single icon blinks over and
        // over, with the sound every 3 s.
        disp->current = n % disp->icons.size();
        if (auto& audio = addons::addonAudio::service()) audio->play("achievement_granted");
        for (auto& i : disp->icons) i->setAlpha(0);
        auto icon = disp->icons[disp->current];
        icon->setAlpha(1);
        platform::TransitionOptions o;
        o.time = 3000;
        // The tween runs from alpha 1 to 1, so the whole blink comes from this curve: 1 at the
        // start, 0.4 at 1500 ms, 0.7 at 2250 ms and 1 again at 3000 ms.
        o.easingFn = [](double t0, double dur, double, double) { return t0 < dur / 2 ? 1 - t0 / (dur / 2) * 0.6 : 0.4 + (t0 - dur / 2) / (dur / 2) * 0.6; };
        std::weak_ptr<std::function<void(size_t)>> wp = self;
        const size_t next = disp->current + 1;
        o.onComplete = [wp, next](const platform::TweenablePtr&) {
            if (auto p = wp.lock()) (*p)(next);
        };
        // Kept so that the next icon's turn, or hideRewards, can cancel it.
        disp->blink = t.to(icon, {{"alpha", 1}}, o);
    };
    a.onComplete = [present](const platform::TweenablePtr&) { (*present)(0); };
    // Three tweens on the same scale follow each other without overlap: up to 2.25 * 0.6 = 1.35 by
    // 200 ms, back to 1.05 by 400 ms, and settling at 1.2 by 600 ms.
    tr.to(d->group, {{"xScale", 2.25 * kDisplayScale}, {"yScale", 2.25 * kDisplayScale}, {"alpha", 1}}, a);
    platform::TransitionOptions b;
    b.time = 200;
    b.delay = 200;
    tr.to(d->group, {{"xScale", 1.75 * kDisplayScale}, {"yScale", 1.75 * kDisplayScale}}, b);
    b.delay = 400;
    tr.to(d->group, {{"xScale", 2 * kDisplayScale}, {"yScale", 2 * kDisplayScale}}, b);
    presenters().push_back(present);
    s.pigWizardRewardQueue.push_back(d);
}

// Sends the oldest display away. The share button is put back and hidden even when the queue is
// empty; the spinner goes only when hideSpinner asks for it.
void hideRewards(const Value& options) {
    auto& s = state();
    if (auto share = shareButtonHome()) share->hide();
    if (options["hideSpinner"].truthy() && s.pigWizardRewardSpinner) {
        s.pigWizardRewardSpinner->destroy();
        s.pigWizardRewardSpinner = nullptr;
    }
    if (s.pigWizardRewardQueue.empty()) return;
    auto d = s.pigWizardRewardQueue.front();
    s.pigWizardRewardQueue.erase(s.pigWizardRewardQueue.begin());
    if (!presenters().empty()) presenters().erase(presenters().begin());
    if (!d->group) return;
    platform::TransitionOptions o;
    // The display has already left the queue, so this capture keeps it alive while it slides out.
    // The blink is cancelled before the group is removed, as it works on an icon inside that
    // group.
    o.onComplete = [d](const platform::TweenablePtr&) {
        if (d->blink) platform::engine().transitions.cancel(d->blink);
        if (d->group) d->group->removeSelf();
        // With no icons left, a blink call that still comes returns at once.
        d->icons.clear();
    };
    platform::engine().transitions.to(d->group, {{"y", 800}, {"alpha", 0}}, o);
}

double spinFor(double r, double minTurns, double maxTurns) {
    const double turns = r < 0.5 ? -(minTurns + 2 * r * (maxTurns - minTurns)) : minTurns + 2 * (r - 0.5) * (maxTurns - minTurns);
    return 360 * turns;
}

}  // namespace comps::pigWizardActions

// The hatch sequence: one coroutine on the tutorial's script player that calls the hatch scene's
// actions, waits on the millisecond clock and on the scene's named events.
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/comps/hud/sharesheetbutton.h"
#include "game/data/tuning/TweakHatchSequence.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelSession.h"
#include "game/hatch/hatchscene.h"

namespace hatch {

using platform::arr;
using platform::tbl;
using platform::Value;
namespace w = tutorial::wait;

namespace {

// Looked up when a step runs, not when the script starts. The leading :: keeps the name from
// resolving to hatch::data where that namespace is in scope.
double tw(const char* key) { return ::data::tweak(key); }
// Builds the nested table {events = {done = ev}}, which hands an action the event name that a
// later WaitForEvent waits for.
Value done(const char* ev) { return tbl({{"events", tbl({{"done", ev}})}}); }
Value timed(double ms) { return tbl({{"time", ms}}); }
// Adds one entry and returns the table, so calls nest: with(done("x"), "time", 300) holds both the
// event and the time.
Value with(Value t, const char* key, Value v) {
    t.set(key, std::move(v));
    return t;
}

// Gives null when there is no app context or no share sheet, so callers test the result. It is
// fetched anew at each use and not kept across a wait.
std::shared_ptr<comps::sharesheetbutton> shareButton() {
    auto app = game::context();
    return app ? app->sharesheet : nullptr;
}

// Registers the event name with the script's player, and does nothing when args holds no player.
// The script calls it before the button that gets the same name is faded in.
void listenToEvent(const Value& args, const char* ev) {
    if (auto p = args["player"].as<tutorial::scriptplayer>()) p->registerEvent(ev);
}

}  // namespace

// Takes args by value because a coroutine's parameters live in its frame: the script reads them
// after many suspensions, when the caller's own copy may be gone. A truthy "cancel" or a missing
// scene ends it before anything is shown.
tutorial::Script hatchScript(Value args) {
    if (args["cancel"].truthy()) co_return;
    auto sceneOf = [args] { return args["scene"].as<hatchscene>(); };
    auto s = sceneOf();
    if (!s) co_return;
    auto& as = AS();
    // Each resume takes the scene again: the host may have dropped it meanwhile.
#define SCENE \
    s = sceneOf(); \
    if (!s || s->destroyed()) co_return

    s->setupRaisingParticles(tbl({{"layers", arr({2, 4, 6})}}));
    for (int l : {2, 4, 6})
        s->fadeLayer(tbl({{"layer", l}, {"from", 0}, {"to", 1}, {"time", tw("RaisingParticleFadeInTime")}, {"delay", 0}}));
    co_await w::WaitMS(args, tw("BGFadeInDelay"));
    // This check belongs after a wait and before the next use of s. When it fails the coroutine
    // just ends, and "hatchsequencefinished" is not raised on that path, so a host that destroys
    // the scene can't count on that event.
    SCENE;
    // Layer 1 is made transparent at once, before BG is added and shown in it. With the order
    // turned round, the background could appear at full strength before its fade from 0 starts.
    s->fadeLayer(tbl({{"layer", 1}, {"to", 0}, {"time", 0}}));
    s->AddToLayer("BG", 1);
    s->showObject("BG", tbl({{"hide", false}, {"alpha", 1}}));
    s->fadeLayer(with(with(with(with(done("fadeInBG_done"), "layer", 1), "from", 0), "to", 1), "time", tw("BGFadeInTime")));
    co_await w::WaitForEvent(args, "fadeInBG_done");
    SCENE;
    s->AddToLayer("egg", 5);
    // The egg brightens from half grey to white while it rises. No event is tied to this 2450 ms
    // tint, so changing its length doesn't move the later steps.
    s->animateFillColor("egg", tbl({{"from", arr({0.5, 0.5, 0.5, 1})}, {"to", arr({1, 1, 1, 1})}, {"time", 2450}}));
    // The rise runs on during the 1000 ms wait below and the fade-in of the rays; the script joins
    // up with it again at the wait for "moveY_done".
    s->moveObjectY("egg", with(with(done("moveY_done"), "to", as.h50 + tw("EggFinalOffsetY")), "time", tw("EggRiseTime")));
    s->AddSfx(tbl({{"sound", "hatchrewards_start_amb"}, {"delay", 0}}));
    co_await w::WaitMS(args, 1000);
    SCENE;
    s->moveObjectX("god_rays", tbl({{"to", as.width / 2}, {"time", 0}}));
    s->moveObjectY("god_rays", tbl({{"to", as.height / 2 + as.screen.top}, {"time", 0}}));
    s->AddToLayer("god_rays", 1);
    s->fadeInObject("god_rays", timed(tw("GodRaysFadeInTime")));
    co_await w::WaitForEvent(args, "moveY_done");
    SCENE;
    // Only the translation shake carries a done event, so its time decides when the script moves
    // on. The rotation shake has a time of its own and should be tuned together with it.
    s->setShakeTranslation("egg", with(with(with(with(done("shake_done"), "amplitude", tw("EggTranslationShakeAmplitude")),
                                                 "frequency", tw("EggTranslationShakeFrequency")),
                                            "decay", tw("EggTranslationShakeDecay")),
                                       "time", tw("EggTranslationShakeTime")));
    s->setShakeRotation("egg", tbl({{"amplitude", tw("EggRotationShakeAmplitude")},
                                    {"frequency", tw("EggRotationShakeFrequency")},
                                    {"decay", tw("EggRotationShakeDecay")},
                                    {"time", tw("EggRotationShakeTime")}}));
    s->AddSfx(tbl({{"sound", "hatchrewards_egg_shake"}, {"delay", 0}}));
    co_await w::WaitForEvent(args, "shake_done");
    // Two waits can follow each other without a scene check because s isn't touched between them;
    // the check comes before the explosion.
    co_await w::WaitMS(args, tw("HatchRayExplosionDelay"));
    SCENE;
    // The burst, the fading rays, the egg's growth and its glow all start in the same step. The
    // glow alone is waited for, so EggGlowEffectTime sets when the shell sequence begins.
    s->doHatchExplosion(tbl({{"layer", 3}}));
    s->fadeOutObject("god_rays", timed(tw("GodRaysFadeOutTime")));
    s->scaleObjectX("egg", tbl({{"to", tw("EggFinalScale")}, {"time", tw("EggScaleUpTime")}}));
    s->scaleObjectY("egg", tbl({{"to", tw("EggFinalScale")}, {"time", tw("EggScaleUpTime")}}));
    s->animateGlow("egg", with(with(with(done("glow_done"), "from", tw("EggGlowEffectStartValue")), "to",
                                    tw("EggGlowEffectEndValue")),
                               "time", tw("EggGlowEffectTime")));
    co_await w::WaitForEvent(args, "glow_done");
    SCENE;
    s->removeEffect("egg");
    co_await w::WaitMS(args, tw("EggExplodeShellDelay"));
    SCENE;
    s->explodeShell(tbl({{"layer", 7}}));
    // The critter is placed with time 0 and its glow started before it is added to its layer and
    // shown, so that it doesn't first appear elsewhere or without the effect.
    s->moveObjectX("critter", tbl({{"to", as.w50}, {"time", 0}}));
    s->moveObjectY("critter", tbl({{"to", as.h50}, {"time", 0}}));
    s->animateGlow("critter", with(with(with(with(done("glow_done2"), "from", tw("CritterGlowEffectStartValue")), "to",
                                             tw("CritterGlowEffectEndValue")),
                                        "time", tw("CritterGlowEffectTime")),
                                   "critter", true));
    s->AddToLayer("critter", 5);
    s->showObject("critter", tbl({{"hide", false}, {"alpha", 1}}));
    // The next step is timed by this delay and not by the end of the critter's glow, so the two
    // may overlap.
    co_await w::WaitMS(args, tw("CongratTextDelay"));
    SCENE;
    s->showCongratText(done("congrats_done"));
    s->AddSfx(tbl({{"sound", "hatchrewards_congrats_text"}, {"delay", 0}}));
    co_await w::WaitForEvent(args, "congrats_done");
    co_await w::WaitMS(args, tw("YouHatchedTextDelay"));
    SCENE;
    s->showYouHatchedText();
    s->AddSfx(tbl({{"sound", "hatchrewards_sub_text"}, {"delay", 0}}));
    co_await w::WaitMS(args, tw("GradeBadgeDelay"));
    SCENE;
    s->showBadge();
    s->AddSfx(tbl({{"sound", "hatchrewards_grade_badge"}, {"delay", 0}}));
    co_await w::WaitMS(args, tw("HatchRewardTextDelay"));
    SCENE;
    // The tutorial's hatch pays nothing (its rewards wait for the tutorial's end): no reward shown.
    if (data::models::tutorialDone() && !(s->egg && s->egg->data["hatchRewardsGiven"].truthy())) {
        s->fadeOutCongratText();
        s->fadeOutYouHatchedText();
        s->showHatchRewardText(done("hatchrewardtext_done"));
        s->AddSfx(tbl({{"sound", "hatchrewards_hatchreward_text"}, {"delay", 0}}));
        co_await w::WaitForEvent(args, "hatchrewardtext_done");
        co_await w::WaitMS(args, tw("RewardBannerDelay"));
        SCENE;
        // Zeroed before the banner appears, so the base reward and then the bonus rows count up
        // from 0.
        s->setRewardTotal(0);
        s->showRewardBanner(timed(tw("RewardBannerFadeInTime")));
        s->showBonusPanel(timed(tw("BonusPanelFadeInTime")));
        co_await w::WaitMS(args, tw("RewardBannerBaseRewardAnimateDelay"));
        SCENE;
        s->animateRewardTotal(tbl({{"total", s->getHatchReward()}, {"hit", false}, {"time", tw("RewardBannerBaseRewardAnimateTime")}}));
        co_await w::WaitMS(args, tw("RewardBannerBonusRewardDelay"));
        SCENE;
        s->AddSfx(tbl({{"sound", "hatchrewards_start_amb"}, {"delay", 0}}));
        s->resetBonusContentIndex();
        // The next row is fetched before the pause, so no delay follows the last one: three rows
        // give two pauses, and an empty list gives none. The fetched row is kept in the coroutine
        // frame across the wait.
        for (Value row = s->getNextBonusContent(); row.isTable();) {
            s->setBonusPanelContent(row);
            s->AddSfx(tbl({{"sound", "hatchrewards_coin_reward"}, {"delay", 440}}));
            s->animateCoinsToTotal(row);
            row = s->getNextBonusContent();
            if (!row.isTable()) break;
            co_await w::WaitMS(args, tw("RewardBannerBonusShowDelay"));
            SCENE;
        }
    }
    co_await w::WaitMS(args, tw("ShareSheetShowDelay"));
    SCENE;
    if (auto share = shareButton()) {
        share->show(tbl({{"id", "hatchscreen"},
                         {"hideObjs", s->getHideObjList()},
                         {"egg", s->egg ? Value(s->egg) : Value()},
                         {"hatchbadge", s->hatchbadge}}));
        // Cancels the parent's vertical offset: with the parent at y = -40 the button gets y = 40
        // and, if the parent is unscaled, lands at 0 in the space the parent sits in.
        if (auto parent = share->parent()) share->setY(-parent->y());
    }
    s->enableExtendedGradeButton();
    s->resetUnlockIndex();
    Value unlock = s->getNextUnlock();
    // No table means nothing was unlocked, and the sequence takes its short ending here. Otherwise
    // this first unlock is kept for the item and panel steps further down.
    if (!unlock.isTable()) {
        listenToEvent(args, "continuebutton2");
        s->fadeInContinueButton(tbl({{"event", "continuebutton2"}}));
        co_await w::WaitForEvent(args, "continuebutton2");
        // Needs no scene check, since from here on only args and the share button are used. The
        // finish event is therefore raised even if the scene went away while the button was
        // waiting.
        w::RaiseEvent(args, "hatchsequencefinished");
        if (auto share = shareButton()) share->hide();
        co_return;
    }
    listenToEvent(args, "continuebutton1");
    s->fadeInContinueButton(tbl({{"event", "continuebutton1"}}));
    co_await w::WaitForEvent(args, "continuebutton1");
    // Unlike the short ending, this path goes on using the scene after the tap, so it must be
    // taken and checked again.
    SCENE;
    if (auto share = shareButton()) share->hide();
    s->clearDelayedActions();
    s->showObject("critter", tbl({{"hide", true}, {"alpha", 1}}));
    s->fadeOutObject("critter", timed(300));
    s->fadeOutHatchRewardText(timed(300));
    s->fadeOutRewardBanner(timed(300));
    s->fadeOutBonusPanel(timed(300));
    s->fadeOutContinueButton(timed(300));
    s->hideBadge(timed(300));
    s->clearLayerParticles(7);
    s->AddToLayer("unlockegg_glow", 5);
    auto glow = s->getObjectByName("unlockegg_glow");
    s->moveObjectX("unlockegg_glow", tbl({{"to", as.w50}, {"time", 0}}));
    // Starts the glowing egg above the top edge: a height of 300 gives y = -150, which with a
    // centred anchor puts its lower edge at 0. If the object isn't found, it starts at y = 0.
    s->moveObjectY("unlockegg_glow", tbl({{"to", glow ? -glow->contentHeight() / 2 : 0}, {"time", 0}}));
    s->scaleObjectX("unlockegg_glow", tbl({{"to", tw("UnlockGlowEggInitialScale")}, {"time", 0}}));
    s->scaleObjectY("unlockegg_glow", tbl({{"to", tw("UnlockGlowEggInitialScale")}, {"time", 0}}));
    // Shown only after the instant moves and scaling, so the descent begins from the prepared
    // position and size.
    s->showObject("unlockegg_glow", tbl({{"hide", false}, {"alpha", 1}}));
    s->moveObjectY("unlockegg_glow", with(with(done("moveY_done2"), "to", as.h50 + tw("UnlockGlowEggFinalOffsetY")), "time",
                                          tw("UnlockGlowEggDescendTime")));
    s->fadeInObject("god_rays", timed(tw("GodRaysFadeInTime")));
    co_await w::WaitForEvent(args, "moveY_done2");
    co_await w::WaitMS(args, tw("UnlockGlowEggBeforeScaleUpDelay"));
    SCENE;
    s->fadeOutObject("god_rays", timed(tw("GodRaysFadeOutTime")));
    // The delay lets the egg swell before it fades. Its done event is awaited only after the
    // unlock item has begun to appear, so the two fades can cross.
    s->fadeOutObject("unlockegg_glow", with(with(done("unlockegg_fadeout_done"), "delay", tw("UnlockGlowEggFadeOutDelay")),
                                            "time", tw("UnlockGlowEggFadeOutTime")));
    for (auto* axis : {"scaleObjectX", "scaleObjectY"}) {
        Value o = tbl({{"to", tw("UnlockGlowEggFinalScale")}, {"time", tw("UnlockGlowEggScaleUpTime")}, {"ease", "outExpo"}});
        if (std::string(axis) == "scaleObjectX") s->scaleObjectX("unlockegg_glow", o);
        else s->scaleObjectY("unlockegg_glow", o);
    }
    // The item is made now but joins layer 5 and fades in after UnlockItemFadeInDelay, once the
    // explosion has been started. Keep this call ahead of those that use the name "unlockegg".
    s->createUnlockItem(unlock);
    s->doUnlockExplosion(tbl({{"layer", 3}, {"delay", tw("UnlockRayExplosionDelay")}}));
    s->AddSfx(tbl({{"sound", "hatchprogression_explosion"}, {"delay", 0}}));
    co_await w::WaitMS(args, tw("UnlockItemFadeInDelay"));
    SCENE;
    s->AddToLayer("unlockegg", 5);
    s->fadeInObject("unlockegg", timed(tw("UnlockItemFadeInTime")));
    co_await w::WaitForEvent(args, "unlockegg_fadeout_done");
    co_await w::WaitMS(args, tw("UnlockGlowEggAfterFadeOutDelay"));
    SCENE;
    s->showRewardBanner(tbl({{"wipe", true}, {"time", tw("RewardBannerTransitionTime")}}));
    co_await w::WaitMS(args, tw("UnlockBonusBannerFadeInDelay"));
    SCENE;
    s->showBonusPanel(timed(tw("BonusPanelFadeInTime")));
    if (auto share = shareButton())
        share->show(tbl({{"id", "unlocks"},
                         {"hideObjs", s->getHideObjList()},
                         {"unlocks", s->unlocks},
                         {"hatchrewards", s->hatchrewards}}));
    // The first unlock's item is already on screen, so the first pass only fills the panel. With
    // two unlocks the order is: content 1, pause, swap the item, content 2, end. Fetching the next
    // unlock before the pause avoids a delay after the last.
    while (unlock.isTable()) {
        s->setUnlockContent(unlock);
        unlock = s->getNextUnlock();
        if (!unlock.isTable()) break;
        co_await w::WaitMS(args, tw("UnlockItemDelay"));
        SCENE;
        if (s->getObjectByName("unlockegg")) {
            s->fadeOutObject("unlockegg", timed(tw("UnlockItemFadeOutTime")));
            // Waits as long as the fade-out lasts, so the old item has gone before a new one is
            // made under the same name. If there is no such object the swap is skipped and only
            // the panel content changes.
            co_await w::WaitMS(args, tw("UnlockItemFadeOutTime"));
            SCENE;
            s->createUnlockItem(unlock);
            s->AddToLayer("unlockegg", 5);
            s->fadeInObject("unlockegg", timed(tw("UnlockItemFadeInTime")));
        }
    }
    // The short ending uses the same event name, but it returns before this point, so one run
    // registers it once.
    listenToEvent(args, "continuebutton2");
    s->fadeInContinueButton(tbl({{"event", "continuebutton2"}}));
    co_await w::WaitForEvent(args, "continuebutton2");
    w::RaiseEvent(args, "hatchsequencefinished");
#undef SCENE
}

}  // namespace hatch

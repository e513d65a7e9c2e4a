// The cinematic's characters and the stage around them: the first egg (mood, shadow, canned
// animations, eyes, peeking, wavering), the pointing finger's small action queue, the shop-keeper
// in his golf cart with his speech bubble, the naming popup, the house that slides up with the
// egg at its door, the leaves and the door's pulse, and the touches reported to the script.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/ui/particles/qvParticleEmitterBase.h"
#include "framework/qvl1000/ui/qv2DLayer.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/addons/addonDisplayEffects.h"
#include "game/comps/hud/finger.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/intro/introdata.h"
#include "game/intro/introscene.h"
#include "game/widgets/popups/base.h"
#include "game/popups/eggRenaming.h"
#include "game/util/l10n.h"
#include "game/widgets/infobubble.h"
#include "platform/core/engine.h"
#include "platform/core/seams.h"
#include "platform/display/sprite.h"

namespace intro {

using platform::tbl;
using platform::Value;

namespace {

platform::Transitions& tr() { return platform::engine().transitions; }

// Null while there is no game context, so each caller tests the result before starting or
// cancelling an effect.
std::shared_ptr<addons::addonDisplayEffects> effects() {
    auto app = game::context();
    return app ? app->displayeffects : nullptr;
}

Value obj(const std::shared_ptr<platform::Object>& o) { return Value(o); }

// The speech bubble is reached through the group's user data, because the scene holds just the
// group. A null group gives null.
std::shared_ptr<widgets::InfoBubble> bubbleOf(const platform::GroupPtr& g) {
    return g ? g->userData()["_infobubble"].as<widgets::InfoBubble>() : nullptr;
}

}  // namespace

// ---- the egg ----

void Scene::setEggMood(const std::string& name, const Value& o) {
    const platform::seams::Options checked("intro.setEggMood", o);
    // A mood that is missing or is not a string becomes "default", so calling with no mood puts
    // the egg back to that one.
    const std::string mood = o["mood"].isString() ? o["mood"].toString() : "default";
    // Once the house egg exists it takes the mood whatever name was given. showHouse has removed
    // the "egg" object by then, so a lookup by name would find nothing.
    if (houseEgg) {
        houseEgg->setMood(mood);
        return;
    }
    auto f = getObjectByName(name);
    if (!f.object || !f.object->eggActor) {
        Log::warn("setEggMode() Unable to find object " + name);
        return;
    }
    f.object->eggActor->setMood(mood);
}

// The scene objects are searched first. The house egg stands in for the name "egg" alone, so
// another unknown name ends in the warning.
void Scene::setEggShadow(const std::string& name, const Value& o) {
    const platform::seams::Options checked("intro.setEggShadow", o);
    auto f = getObjectByName(name);
    auto actor = f.object ? f.object->eggActor : nullptr;
    if (!actor && name == "egg") actor = houseEgg;
    if (!actor) {
        Log::warn("setEggShadow() Unable to find object " + name);
        return;
    }
    const bool visible = o["visible"].truthy();
    // The shadow is made the first time it is asked for. Hiding a shadow that was never made does
    // nothing, and the pointer is tested again below because it may still be null after the
    // update.
    if (visible && !actor->shadow) actor->updateShadow();
    if (actor->shadow) actor->shadow->setVisible(visible);
}

void Scene::playEggAnimation(const std::string& name, const Value& o) {
    const platform::seams::Options checked("intro.playEggAnimation", o);
    if (!o["animation"].isString()) return;
    auto f = getObjectByName(name);
    auto actor = f.object ? f.object->eggActor : nullptr;
    if (!actor) return;
    // Both options are handed on as they came, nil included, so no default is chosen here.
    Value opts = tbl({{"doNotRestore", o["doNotRestore"]}, {"playbackFactor", o["playbackFactor"]}});
    // A name that cannot be played queues nothing, so a wait on its end never stalls.
    actor->queueAnimFile("data.animations." + o["animation"].toString(), opts);
}

// An egg that is not there counts as done, so a script waiting on it goes on instead of waiting
// forever.
bool Scene::isEggAnimationDone(const std::string& name) const {
    auto f = getObjectByName(name);
    auto actor = f.object ? f.object->eggActor : nullptr;
    return !actor || !actor->animRunning();
}

void Scene::setEggEyeTracking(const std::string& name, const Value& o) {
    const platform::seams::Options checked("intro.setEggEyeTracking", o);
    auto f = getObjectByName(name);
    if (!f.object || !f.object->eggActor) {
        Log::error(std::string(kLogPrefix) + "setEggEyeTracking() - Cannot find: " + name);
        return;
    }
    auto& actor = *f.object->eggActor;
    // A point needs both numbers and wins over a target: with x, y and "target" all given, the
    // target is not read. With x alone the point is ignored and the target decides.
    if (o["x"].isNumber() && o["y"].isNumber()) {
        actor.trackTarget(tbl({{"x", o["x"]}, {"y", o["y"]}}));
        return;
    }
    platform::DisplayObjectPtr target;
    // Scene objects come before the shop-keeper, so an object that is itself named "zaru" would be
    // the one looked at.
    if (o["target"].isString()) {
        auto t = getObjectByName(o["target"].toString());
        if (t.object) target = t.object->ui;
        else if (o["target"].toString() == "zaru") target = mrZaru;
    }
    // No target, or a name that matches nothing, passes nil, the same value acceptName and
    // destroyCharacters use to end the tracking.
    actor.trackTarget(target ? obj(target) : Value());
}

namespace {
// The house egg's lean while it peeks, in degrees, and its width in door widths.
constexpr double kHouseEggLean = 20;
constexpr double kHouseEggDoorWidths = 0.95;
}  // namespace

// Just the flag changes here; the poses are taken in eggActorStep. The house egg has its own
// motion record because it is not one of the scene objects, and while it exists the name is not
// looked at.
void Scene::setEggPeeking(const std::string& name, bool on) {
    if (houseEgg) {
        houseEggMotion.peeking = on;
        return;
    }
    auto f = getObjectByName(name);
    if (!f.object || !f.object->eggActor) {
        Log::error(std::string(kLogPrefix) + "setEggPeeking() - Cannot find: " + name);
        return;
    }
    f.object->motion.peeking = on;
}

void Scene::setEggWavering(const std::string& name, bool on) {
    auto f = getObjectByName(name);
    if (!f.object || !f.object->eggActor) {
        Log::error(std::string(kLogPrefix) + "setEggWavering() - Cannot find: " + name);
        return;
    }
    auto& o = *f.object;
    if (on) {
        o.motion.wavering = true;
        // The resting x is kept because each step writes eggPosX afresh from it. The clock
        // restarts at 0, where the sine is 0, so the egg starts from its place without a jump.
        o.motion.waveringX = o.eggPosX;
        o.motion.waveringTime = 0;
    } else {
        // The resting x is restored just when a waver was running. Otherwise waveringX may be an
        // old value and the egg would jump to it.
        if (o.motion.wavering) o.eggPosX = o.motion.waveringX;
        o.motion.wavering = false;
    }
}

// One step for either kind of egg. The actor updates first, then the peek and the waver are laid
// over it. The object may be null, in which case there is no eggPosX to move and wavering is
// skipped.
void Scene::eggActorStep(comps::zaririactor& actor, SceneObject::EggMotion& m, SceneObject* object, double dt) {
    actor.update();
    const double t = simTimer;
    // The pose flips when more than 2 units of simTimer have passed since the last flip.
    // lastPeekType names the pose now held: from "norm" the egg leans, and from anything else it
    // straightens.
    if (m.peeking && t - m.lastPeekTime > 2) {
        if (m.lastPeekType == "norm") {
            // The house egg stands at the door: a full lean would lay it along the wall.
            actor.setPose(&m == &houseEggMotion ? kHouseEggLean : 60, 0);
            m.lastPeekType = "inv";
        } else {
            actor.poseNormal();
            m.lastPeekType = "norm";
        }
        m.lastPeekTime = t;
    }
    if (m.wavering && object) {
        m.waveringTime += dt;
        // The ramp r multiplies the phase, not the swing, so the waver starts slowly. At 0.5 the
        // angle is 60 * 0.5 = 30 degrees and the offset 20 * 0.5 = 10. From 1 on r stays 1, and
        // the offset swings between -20 and 20 once every 3 units of time.
        const double r = m.waveringTime < 1 ? m.waveringTime : 1;
        object->eggPosX = m.waveringX + 20 * std::sin(m.waveringTime * 120 * std::numbers::pi / 180 * r);
    }
}

// ---- the finger ----

namespace {

// The finger's group made visible and the hand at full alpha for a motion that starts at once.
void showForMotion(comps::finger& f) {
    // Visibility belongs to the group and alpha to the hand, so both are set: a visible group with
    // a faded hand would still show nothing.
    if (f.ui) f.ui->setVisible(true);
    if (f.hand) f.hand->setAlpha(1);
}

}  // namespace

// The shared path of the four motions below. The verb names the call for the options check, and
// the motion is a member function of the finger, called with the options unchanged. Without a
// finger the result is null, so callers must test it.
std::shared_ptr<comps::finger> Scene::startFinger(const char* verb, FingerMotion motion, const Value& o) {
    const platform::seams::Options checked(verb, o);
    if (!finger) return nullptr;
    // This comes before the motion starts, so the finger is seen from its first step.
    showForMotion(*finger);
    ((*finger).*motion)(o);
    return finger;
}

std::shared_ptr<comps::finger> Scene::moveFinger(const Value& o) { return startFinger("intro.moveFinger", &comps::finger::travel, o); }
std::shared_ptr<comps::finger> Scene::circleFinger(const Value& o) { return startFinger("intro.circleFinger", &comps::finger::circle, o); }
std::shared_ptr<comps::finger> Scene::pingpongFinger(const Value& o) { return startFinger("intro.pingpongFinger", &comps::finger::pingpong, o); }
std::shared_ptr<comps::finger> Scene::rotateFinger(const Value& o) { return startFinger("intro.rotateFinger", &comps::finger::rotate, o); }

// Unlike startFinger, queueing does not make the finger visible; showFinger or a direct motion has
// to do that.
void Scene::queueFingerAction(const Value& action) {
    const platform::seams::Options checked("intro.queueFingerAction", action);
    if (finger) finger->queueAction(action);
}

void Scene::clearFingerQueue() {
    if (finger) finger->clearQueue();
}

void Scene::flipFinger() {
    if (finger) finger->flip();
}

// Waiting actions count as well as the current one, so the finger is still busy in a gap between
// two queued actions, when the current one is "none".
bool Scene::fingerBusy() const { return finger && (!finger->isCurrentAction("none") || !finger->queue.empty()); }

// Works out where the hand's centre must be for its tip to touch a spot on the target. The spot is
// given as fractions of the target's bounds: 0.5, 0.5 is the middle and 0, 0 the upper left
// corner. The result is in the finger group's own coordinates, and a fixed point is returned when
// target or finger is missing.
Scene::Point Scene::fingerPointing(const platform::DisplayObjectPtr& target, double fx, double fy, double angle) const {
    if (!target || !finger || !finger->ui) return {550, 300};
    auto b = target->contentBounds();
    // The fingertip lies half the hand's height from its centre, along the way the hand points
    // (up at rotation 0, turned clockwise by the angle).
    const double half = finger->hand ? finger->hand->height() * std::abs(finger->hand->yScale()) / 2 : 62;
    // The library's sine and cosine take radians. At 0 degrees the centre goes straight below the
    // tip by half the hand's height. At 90 the hand points right, so the centre lies that far to
    // the left of the tip at the same height.
    const double a = angle * std::numbers::pi / 180;
    const double tipx = b.xMin + (b.xMax - b.xMin) * fx, tipy = b.yMin + (b.yMax - b.yMin) * fy;
    auto p = finger->ui->contentToLocal(tipx - half * std::sin(a), tipy + half * std::cos(a));
    return {p.x, p.y};
}

// With a time the finger fades; without one the change is immediate. An empty show means two
// things: in a fade it counts as hiding, while in the immediate case it leaves the visibility
// alone, so a call can just move the finger.
std::shared_ptr<comps::finger> Scene::showFinger(std::optional<bool> show, const Value& o) {
    const platform::seams::Options checked("intro.showFinger", o);
    if (!finger || !finger->ui) return finger;
    auto& f = *finger;
    if (o["time"].isNumber()) {
        // This must be read before the next line makes the group visible, since both branches
        // below depend on how it was.
        const bool wasHidden = !f.ui->isVisible();
        f.ui->setVisible(true);
        if (show.value_or(false)) {
            // The start position goes into the fade only where it is a number, so a missing sx or
            // sy stays absent rather than being sent as nil or 0.
            Value in = tbl({{"time", o["time"]}});
            if (o["sx"].isNumber()) in.set("sx", o["sx"]);
            if (o["sy"].isNumber()) in.set("sy", o["sy"]);
            if (wasHidden) in.set("resetalpha", true);
            f.fadein(in);
        } else if (wasHidden) {
            // Fading out a finger that was already hidden needs no motion, but the group was made
            // visible above and has to be hidden again.
            f.ui->setVisible(false);
        } else {
            // The motion on show ends with the fade, and the finger is hidden after it.
            if (!f.isCurrentAction("none")) f.stop();
            // The callback holds the group weakly, so a pending fade does not keep it alive and
            // does nothing once it is gone.
            std::weak_ptr<platform::DisplayObject> wg = f.ui;
            f.fadeout(tbl({{"time", o["time"]},
                           {"fn", platform::fn([wg](const platform::Args&) -> Value {
                                if (auto g = wg.lock()) g->setVisible(false);
                                return {};
                            })}}));
        }
        return finger;
    }
    // A hand left faint by a fade would stay faint in a visible group, so full alpha is restored
    // here.
    if (f.hand) f.hand->setAlpha(1);
    if (show) f.ui->setVisible(*show);
    if (o["sx"].isNumber()) f.ui->setX(o["sx"].toNumber());
    if (o["sy"].isNumber()) f.ui->setY(o["sy"].toNumber());
    return finger;
}

// ---- the shop-keeper ----

void Scene::showMrZaru(bool show, const Value& o) {
    const platform::seams::Options checked("intro.showMrZaru", o);
    // Everything below moves the group, so without it there is nothing to do in either direction.
    if (!zaruGroup) return;
    platform::TransitionOptions t;
    if (show) {
        zaruGroup->setVisible(true);
        t.time = o["time"].toNumber(500);
        t.easing = o["transition"].isString() ? o["transition"].toString() : "linear";
        tr().to(zaruGroup, {{"x", 0}}, t);
        return;
    }
    t.time = o["time"].toNumber(500);
    std::weak_ptr<platform::Group> wg = zaruGroup;
    // The group is hidden when the move ends, not when it starts, so the cart is seen leaving.
    t.onComplete = [wg](const platform::TweenablePtr&) {
        if (auto g = wg.lock()) g->setVisible(false);
    };
    // He leaves upwards and to the left. A group 600 wide and 400 high goes to x -198 and y -400.
    tr().to(zaruGroup, {{"x", -0.33 * zaruGroup->contentWidth()}, {"y", -zaruGroup->contentHeight()}}, t);
}

void Scene::setMrZaruSequence(const std::string& sequence) {
    if (!mrZaru) return;
    // A sequence the sprite lacks leaves it showing what it showed.
    if (!mrZaru->setSequence(sequence)) return;
    // Playing follows the switch, so it is the new sequence that runs.
    mrZaru->play();
}

void Scene::mrZaruEndo(const Value& o) {
    const platform::seams::Options checked("intro.mrZaruEndo", o);
    if (!mrZaru) return;
    auto sp = mrZaru;
    // Rotation turns about the anchor, so the lower right corner is made the pivot and the cart
    // tips over it. The position is set with the anchor because it now places that corner.
    sp->setAnchor(1, 1);
    sp->setPosition(sp->contentWidth(), sp->contentHeight() + 100);
    struct Leg {
        double angle, ms;
    };
    // Each leg is a target angle in degrees and a length in milliseconds: a tip to 9, a swing back
    // to -3, then a rest at 2, 383 ms in all.
    static constexpr Leg kLegs[] = {{9, 117}, {-3, 183}, {2, 83}};
    // Each leg starts when the one before ends (its start value is read when its delay ends).
    double at = o["delay"].toNumber(0);
    // The delays add up so that the legs follow one another. With a delay of 100 they start at
    // 100, 217 and 400, and the last ends at 483.
    for (const auto& l : kLegs) {
        platform::TransitionOptions t;
        t.time = l.ms;
        t.delay = at;
        t.easing = "inOutQuad";
        tr().to(sp, {{"rotation", l.angle}}, t);
        at += l.ms;
    }
}

void Scene::setMrZaruHovering(bool on, const Value& o) {
    const platform::seams::Options checked("intro.setMrZaruHovering", o);
    auto fx = effects();
    if (!on) {
        if (!zaruGroup || !mrZaru) {
            hovermrpeeg.reset();
            return;
        }
        // Hovering is cancelled by the id that fx->hover returned. With no id there is nothing to
        // cancel, which is logged and not treated as a failure.
        if (!hovermrpeeg || !fx) Log::info(std::string(kLogPrefix) + "setMrZaruHovering() - NOTHING TO CANCEL");
        else fx->CancelID(*hovermrpeeg);
        hovermrpeeg.reset();
        return;
    }
    if (!zaruGroup || !mrZaru || !fx) {
        hovermrpeeg.reset();
        return;
    }
    // Amplitude and frequency get their defaults when nil, so an amplitude of 0 is passed on as 0.
    // The group names fall back when they are not strings.
    Value opts = tbl({{"object", obj(mrZaru)},
                      {"amplitude", o["amplitude"].isNil() ? Value(10) : o["amplitude"]},
                      {"frequency", o["frequency"].isNil() ? Value(4) : o["frequency"]},
                      {"group", o["group"].isString() ? o["group"] : Value("hoverRaVudezGolfCart")},
                      {"subgroup", o["subgroup"].isString() ? o["subgroup"] : Value("hover")},
                      {"norestore", true}});
    hovermrpeeg = fx->hover(opts);
}

// Fades the speech in or out. While it is fully shown, an invisible rectangle over the screen
// turns a touch into "skiptext".
void Scene::showZaruText(bool show, const Value& o) {
    const platform::seams::Options checked("intro.showZaruText", o);
    if (!zaruGroup || !zaruTextGroup) return;
    platform::TransitionOptions t;
    t.time = o["time"].toNumber(0);
    std::weak_ptr<Scene> weak = std::static_pointer_cast<Scene>(shared_from_this());
    // An earlier fade is cancelled before a new one starts. Otherwise the end of an old fade-out
    // could hide a text that has just been shown again.
    tr().cancel(std::static_pointer_cast<platform::Tweenable>(zaruTextGroup));
    if (show) {
        zaruTextGroup->setVisible(true);
        zaruTextGroup->setAlpha(0);
        t.onComplete = [weak](const platform::TweenablePtr&) {
            auto s = weak.lock();
            // The scene may have been torn down during the fade, and showing twice must not lay a
            // second rectangle over the first.
            if (!s || s->destroyed || s->zaruBubbleTapper || !s->zaruGroup) return;
            auto& as = AS();
            auto r = platform::display::newRect(s->zaruGroup, as.screen.centerX,
                                                as.screen.centerY, as.screen.width,
                                                as.screen.height);
            r->name = "zaruBubbleTapper";
            r->setAlpha(0);
            // An object with alpha 0 gets no touches unless it is made hit testable, so without
            // this line the rectangle would catch nothing.
            r->setHitTestable(true);
            r->addEventListener("touch", [weak](const Value& e) -> Value {
                // Every phase is claimed, so touches do not reach the stage below, but only
                // "began" raises the event: one tap skips once, not again on its move or end.
                if (e["phase"] != Value("began")) return true;
                if (auto sc = weak.lock(); sc && sc->raise) sc->raise("skiptext");
                return true;
            });
            s->zaruBubbleTapper = r;
        };
        tr().to(zaruTextGroup, {{"alpha", 1}}, t);
        return;
    }
    t.onComplete = [weak](const platform::TweenablePtr&) {
        auto s = weak.lock();
        if (!s) return;
        // The rectangle lasts until the fade-out ends, so the stage stays covered until then. It
        // is null when the text was hidden before its fade-in had finished.
        if (s->zaruBubbleTapper) s->zaruBubbleTapper->removeSelf();
        s->zaruBubbleTapper = nullptr;
        if (s->zaruTextGroup) s->zaruTextGroup->setVisible(false);
    };
    tr().to(zaruTextGroup, {{"alpha", 0}}, t);
}

std::optional<double> Scene::setPeegtext(int line) {
    // The name is read at each call, so once acceptName has stored one, later lines are built with
    // it.
    const std::string name = egg ? egg->data["name"].toString() : std::string();
    auto l = introdata::speechLine(line, name);
    // No such line gives an empty result and leaves the bubble as it was, which tells the caller
    // that the speech is over.
    if (!l) return std::nullopt;
    if (auto b = bubbleOf(zaruTextGroup)) {
        b->setText(tbl({{"text", l->text},
                        {"fonts", tbl({{"regular", "Andes"}, {"bold", "AndesExtraBold"}})},
                        {"fontSize", 30},
                        {"fontColor", platform::arr({115.0 / 255, 116.0 / 255, 101.0 / 255})},
                        {"width", 423}}));
    }
    // The delay is returned even when there is no bubble to show the text, so the script's timing
    // does not depend on it.
    return l->delay;
}

std::optional<double> Scene::setNextZaruText() { return setPeegtext(++zaruNextTextSeq); }

// ---- naming, house and stage ----

void Scene::showBanner(bool show) {
    // A second call while the popup is open falls through and does nothing, so there is one popup
    // at a time.
    if (show && !banner) {
        auto f = getObjectByName("egg");
        auto actor = f.object ? f.object->eggActor : nullptr;
        if (!actor) return;
        std::weak_ptr<Scene> weak = std::static_pointer_cast<Scene>(shared_from_this());
        // Cleared for each new popup, so a dismissal of an earlier one is not taken for this one.
        namingDismissed = false;
        // Closed other than by its accept or by the script (the back key closes it): no name comes.
        Value closed = platform::fn([weak](const platform::Args&) -> Value {
            auto s = weak.lock();
            // After an accept namingFinished is set, so the closing that follows is not reported
            // as a dismissal.
            if (!s || s->destroyed || !s->banner || s->namingFinished) return {};
            s->banner = nullptr;
            s->namingDismissed = true;
            return {};
        });
        // Accepting passes the typed text to acceptName and leaves banner set; showBanner(false)
        // or destroyCharacters then closes the popup.
        banner = popups::EggRenaming::create(tbl(
            {{"actor", obj(actor)},
             {"closeCallback", closed},
             {"adoption", true},
             {"closeOnOutsideTap", false},
             {"title", tbl({{"text", ::L("NAMING_EGG_TITLE")}})},
             {"accept", tbl({{"onRelease", platform::fn([weak](const platform::Args&) -> Value {
                              auto s = weak.lock();
                              if (s && s->banner) s->acceptName(s->banner->text());
                              return {};
                          })}})}}));
        return;
    }
    if (!show && banner) {
        if (banner->popup && banner->popup->close) banner->popup->close(Value());
        banner = nullptr;
    }
}

void Scene::acceptName(const std::string& typed) {
    auto f = getObjectByName("egg");
    // The eyes are released on every accept, while the steps below run once.
    if (f.object && f.object->eggActor) f.object->eggActor->trackTarget(Value());
    if (!namingFinished) {
        // The flag is set before the event is raised, so a handler that leads back here cannot
        // store a second name.
        namingFinished = true;
        // The event goes out before the name is written, so a handler that reads the name at once
        // would still find the old one.
        if (raise) raise("finishediting");
        // The name is stored once, exactly as typed.
        if (egg && egg->data.isTable()) egg->data.set("name", Value(typed));
        if (egg) egg->save(true);
        if (auto u = data::models::sessionUser()) {
            u->sess("tutIntro", "named");
            u->save(true);
        }
    }
}

void Scene::showHouse(const Value& o) {
    const platform::seams::Options checked("intro.showHouse", o);
    // The scene's own egg goes first, even when there is no house. From then on a lookup of "egg"
    // fails, and the mood, shadow and peeking calls turn to the house egg.
    if (auto f = getObjectByName("egg"); f.object) removeObject(f.object);
    if (!houseGroup) return;
    // Made once: a second call slides the house up again with the same egg.
    if (egg && !houseEgg) {
        houseEgg = egg->getActor(true, tbl({{"noShadow", true}}));
        if (houseEgg && houseEgg->ui) {
            // The actor places its group at its own x and y every step.
            houseEgg->x = -35;
            houseEgg->y = 221;
            // The height z is subtracted because y grows downwards; placeHouseEgg uses the same
            // formula when it moves the egg.
            houseEgg->ui->setPosition(-35, 221 - houseEgg->z);
            houseEgg->ui->setScale(0.5, 0.5);
            houseGroup->insert(houseEgg->ui);
            houseEggPlaced = false;
            // The egg was inserted last and would be drawn over the door, so the door is brought
            // in front of it again.
            if (houseDoor) houseDoor->toFront();
        }
    }
    auto& as = AS();
    houseGroup->setVisible(true);
    // The slide starts half the group's height below the lower edge. With content 640 high and a
    // group of 400, y goes from 840 to 320 - 40 = 280.
    houseGroup->setY(as.content.height + houseGroup->contentHeight() / 2);
    platform::TransitionOptions t;
    t.time = o["time"].toNumber(4200);
    t.delay = o["delay"].toNumber(0);
    t.easing = o["transition"].isString() ? o["transition"].toString() : "outSine";
    std::weak_ptr<Scene> weak = std::static_pointer_cast<Scene>(shared_from_this());
    t.onComplete = [weak](const platform::TweenablePtr&) {
        // Raised when the slide ends, delay included, and not if the scene was destroyed
        // meanwhile.
        if (auto s = weak.lock(); s && !s->destroyed && s->raise) s->raise("houseshown");
    };
    tr().to(houseGroup, {{"y", as.content.centerY - 40}}, t);
    // The descent's column of clouds clears away while the house comes up: the band it stopped
    // at hung heavy over the house for the rest of the scene.
    platform::TransitionOptions clear;
    // The same time and delay as the slide, so both start and end together.
    clear.time = t.time;
    clear.delay = t.delay;
    // The search is tied to position 0, so it tests for a prefix: "clouds_2" fades and
    // "my_clouds_2" does not. The objects become transparent but stay in the list.
    for (auto& obj : displayList)
        if (obj->ui && obj->eggName.rfind("clouds_", 0) == 0) tr().to(obj->ui, {{"alpha", 0}}, clear);
}

void Scene::placeHouseEgg() {
    // The flag is set only when every part is there, so a call that comes too early changes
    // nothing and a later one can still place the egg.
    if (houseEggPlaced || !houseEgg || !houseEgg->ui || !houseEgg->body || !houseDoor || !houseGroup) return;
    houseEggPlaced = true;
    // The actor draws its body well above its origin (once it has laid itself out), so the given
    // place put the egg on the mushroom's cap: its feet go onto the doorstep, behind the door.
    auto door = houseDoor->contentBounds();
    // No wider than the doorway (at the given scale it stood twice as wide, over the wall).
    if (const auto upright = houseEgg->body->contentBounds(); upright.width() > 0) {
        // The factor can shrink but not enlarge. With a door 100 wide, an egg of 190 gets 95 / 190
        // = 0.5, and one of 60 stays at 1.
        const double k = std::min(1.0, kHouseEggDoorWidths * door.width() / upright.width());
        houseEgg->ui->setScale(houseEgg->ui->xScale() * k, houseEgg->ui->yScale() * k);
    }
    // Measured again because the scaling above changed the bounds; the earlier ones would put the
    // feet in the wrong place.
    auto body = houseEgg->body->contentBounds();
    // The feet are the middle of the body's lower edge. Feet and doorstep are both converted to
    // the house group's coordinates, so it does not matter how far the house has slid.
    auto feet = houseGroup->contentToLocal((body.xMin + body.xMax) / 2, body.yMax);
    // Beside the door, its left side tucked behind the door's right edge: it peeks out from there.
    auto step = houseGroup->contentToLocal(door.xMax + body.width() * 0.25, door.yMax);
    // The shift goes into the actor's own x and y, because its next step would undo a change made
    // to the group alone. The group is then set too, so the egg is in place at once.
    houseEgg->x += step.x - feet.x;
    houseEgg->y += step.y - feet.y;
    houseEgg->ui->setPosition(houseEgg->x, houseEgg->y - houseEgg->z);
}

void Scene::blowLeaves(const Value& o) {
    const platform::seams::Options checked("intro.blowLeaves", o);
    if (!em) return;
    std::weak_ptr<Scene> weak = std::static_pointer_cast<Scene>(shared_from_this());
    const double blow = o["blowTime"].toNumber(1200);
    // The field holds whichever timer is pending, first the delay and then the blowing time, so
    // destroyCharacters can cancel either through it.
    leafBlowerTimer = platform::engine().timers.performWithDelay(o["delay"].toNumber(0), [weak, blow](const Value&) {
        auto s = weak.lock();
        if (!s || s->destroyed || !s->em) return;
        s->em->start();
        s->leafBlowerTimer = platform::engine().timers.performWithDelay(blow, [weak](const Value&) {
            auto sc = weak.lock();
            if (!sc || !sc->em) return;
            sc->em->stop();
            // With this cleared, a later call to blowLeaves returns at its first test.
            sc->em = nullptr;  // the leaves blow once
            sc->leafBlowerTimer = nullptr;
        });
    });
}

void Scene::pulseHouseDoor(bool on) {
    auto fx = effects();
    if (!fx) return;
    if (!on) {
        // This pair of names must match the one given to pulow below and the one in
        // destroyCharacters, or the pulse would go on.
        fx->CancelGroup("tutorial", "doorpulse");
        return;
    }
    if (!houseDoor) return;
    fx->pulow(tbl({{"object", obj(houseDoor)}, {"xScale", 1.2}, {"yScale", 1.2}, {"time", 600},
                   {"group", "tutorial"}, {"subgroup", "doorpulse"}}));
}

void Scene::listenTouches(const platform::DisplayObjectPtr& d, bool on) {
    if (!d) return;
    // Removed first in both cases, so switching on twice does not report each touch twice.
    d->removeEventListener("touch");
    if (!on) return;
    std::weak_ptr<Scene> weak = std::static_pointer_cast<Scene>(shared_from_this());
    // The listener belongs to the object, so a strong reference to it here would keep the object
    // alive through its own listener.
    std::weak_ptr<platform::DisplayObject> wd = d;
    // The touch is not claimed: it goes on to what lies below.
    d->addEventListener("touch", [weak, wd](const Value& e) -> Value {
        auto s = weak.lock();
        if (!s || s->destroyed || !s->touch) return false;
        Value ev = e;
        // The event names the object listened to as its target, so the script can tell which one
        // was touched.
        if (auto t = wd.lock()) ev.set("target", obj(t));
        s->touch(ev);
        return false;
    });
}

void Scene::addDoorListener() { listenTouches(houseDoor, true); }
void Scene::removeDoorListener() { listenTouches(houseDoor, false); }

// The name is looked up when the call is made, so the object must already be on stage; an unknown
// name is ignored.
void Scene::addTouchListener(const std::string& name) {
    auto f = getObjectByName(name);
    if (f.object) listenTouches(f.object->ui, true);
}

void Scene::removeTouchListener(const std::string& name) {
    auto f = getObjectByName(name);
    if (f.object) listenTouches(f.object->ui, false);
}

// Ends what could still act on the characters, such as timers, effects, finger motions and the
// popup, before the house egg is destroyed. Each part is tested first, so it also works on a scene
// that was only partly built.
void Scene::destroyCharacters() {
    if (leafBlowerTimer) platform::engine().timers.cancel(leafBlowerTimer);
    leafBlowerTimer = nullptr;
    if (auto fx = effects()) {
        if (hovermrpeeg) fx->CancelID(*hovermrpeeg);
        fx->CancelGroup("tutorial", "doorpulse");
    }
    hovermrpeeg.reset();
    // The queue is emptied before the finger stops, so no waiting action is left to follow the one
    // being stopped.
    clearFingerQueue();
    if (finger) finger->stop();
    if (mrZaru) tr().cancel(std::static_pointer_cast<platform::Tweenable>(mrZaru));
    if (houseGroup) tr().cancel(std::static_pointer_cast<platform::Tweenable>(houseGroup));
    if (banner && banner->popup && banner->popup->close) banner->popup->close(tbl({{"force", true}}));
    banner = nullptr;
    if (houseEgg) {
        // The gaze is released while the actor still exists, so it no longer refers to its target
        // when it is destroyed.
        houseEgg->trackTarget(Value());
        houseEgg->destroy();
    }
    houseEgg = nullptr;
    // Listeners still attached to objects find this null and let the touch pass, so nothing more
    // is reported to the script.
    touch = nullptr;
}

}  // namespace intro

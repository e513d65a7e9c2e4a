// The cinematic's characters and the stage around them: the first egg (mood, shadow, canned
// animations, eyes, peeking, wavering), the pointing finger's small action queue, the shop-keeper
// in his golf cart with his speech bubble, the naming popup, the house that slides up with the
// egg at its door, the leaves and the door's pulse, and the touches reported to the script.
#include <cmath>
#include <numbers>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/ui/particles/qvParticleEmitterBase.h"
#include "framework/qvl1000/ui/qv2DLayer.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/Application.h"
#include "game/addons/addonDisplayEffects.h"
#include "game/comps/zaririactor.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/intro/introdata.h"
#include "game/intro/introscene.h"
#include "game/popups/base.h"
#include "game/popups/eggRenaming.h"
#include "game/util/l10n.h"
#include "game/widgets/infobubble.h"
#include "platform/core/engine.h"
#include "platform/display/sprite.h"

namespace intro {

using platform::tbl;
using platform::Value;

namespace {

platform::Transitions& tr() { return platform::engine().transitions; }

std::shared_ptr<addons::addonDisplayEffects> effects() {
    auto app = game::APP();
    return app ? app->displayeffects : nullptr;
}

Value obj(const std::shared_ptr<platform::Object>& o) { return Value(o); }

std::shared_ptr<widgets::InfoBubble> bubbleOf(const platform::GroupPtr& g) {
    return g ? g->userData()["_infobubble"].as<widgets::InfoBubble>() : nullptr;
}

}  // namespace

// ---- the egg ----

void Scene::setEggMood(const std::string& name, const Value& o) {
    const std::string mood = o["mood"].isString() ? o["mood"].toString() : "default";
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

void Scene::setEggShadow(const std::string& name, const Value& o) {
    auto f = getObjectByName(name);
    auto actor = f.object ? f.object->eggActor : nullptr;
    if (!actor && name == "egg") actor = houseEgg;
    if (!actor) {
        Log::warn("setEggShadow() Unable to find object " + name);
        return;
    }
    const bool visible = o["visible"].truthy();
    if (visible && !actor->shadow) actor->updateShadow();
    if (actor->shadow) actor->shadow->setVisible(visible);
}

void Scene::playEggAnimation(const std::string& name, const Value& o) {
    if (!o["animation"].isString()) return;
    auto f = getObjectByName(name);
    auto actor = f.object ? f.object->eggActor : nullptr;
    if (!actor) return;
    Value opts = tbl({{"doNotRestore", o["doNotRestore"]}, {"playbackFactor", o["playbackFactor"]}});
    // A name that cannot be played queues nothing, so a wait on its end never stalls.
    actor->queueAnimFile("data.animations." + o["animation"].toString(), opts);
}

bool Scene::isEggAnimationDone(const std::string& name) const {
    auto f = getObjectByName(name);
    auto actor = f.object ? f.object->eggActor : nullptr;
    return !actor || !actor->animRunning();
}

void Scene::setEggEyeTracking(const std::string& name, const Value& o) {
    auto f = getObjectByName(name);
    if (!f.object || !f.object->eggActor) {
        Log::error(std::string(kLogPrefix) + "setEggEyeTracking() - Cannot find: " + name);
        return;
    }
    auto& actor = *f.object->eggActor;
    if (o["x"].isNumber() && o["y"].isNumber()) {
        actor.trackTarget(tbl({{"x", o["x"]}, {"y", o["y"]}}));
        return;
    }
    platform::DisplayObjectPtr target;
    if (o["target"].isString()) {
        auto t = getObjectByName(o["target"].toString());
        if (t.object) target = t.object->ui;
        else if (o["target"].toString() == "zaru") target = mrZaru;
    }
    actor.trackTarget(target ? obj(target) : Value());
}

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
        o.motion.waveringX = o.eggPosX;
        o.motion.waveringTime = 0;
    } else {
        if (o.motion.wavering) o.eggPosX = o.motion.waveringX;
        o.motion.wavering = false;
    }
}

void Scene::eggActorStep(comps::zaririactor& actor, SceneObject::EggMotion& m, SceneObject* object, double dt) {
    actor.update();
    const double t = simTimer;
    if (m.peeking && t - m.lastPeekTime > 2) {
        if (m.lastPeekType == "norm") {
            actor.setPose(60, 0);
            m.lastPeekType = "inv";
        } else {
            actor.poseNormal();
            m.lastPeekType = "norm";
        }
        m.lastPeekTime = t;
    }
    if (m.wavering && object) {
        m.waveringTime += dt;
        const double r = m.waveringTime < 1 ? m.waveringTime : 1;
        object->eggPosX = m.waveringX + 20 * std::sin(m.waveringTime * 120 * std::numbers::pi / 180 * r);
    }
}

// ---- the finger ----

void Scene::queueFingerAction(const Value& action) {
    if (!action.isTable() || !action["action"].isString()) return;
    fingerQueue_.push_back(action);
    if (!fingerRunning_) nextFingerAction();
}

void Scene::clearFingerQueue() {
    fingerQueue_.clear();
    fingerLoop_ = Value();
    if (finger) tr().cancel(std::static_pointer_cast<platform::Tweenable>(finger));
    fingerRunning_ = false;
}

void Scene::nextFingerAction() {
    if (fingerQueue_.empty() || destroyed) {
        fingerRunning_ = false;
        return;
    }
    Value a = fingerQueue_.front();
    fingerQueue_.erase(fingerQueue_.begin());
    runFingerAction(a);
}

void Scene::runFingerAction(const Value& a) {
    if (!finger) return;
    fingerRunning_ = true;
    std::weak_ptr<Scene> weak = std::static_pointer_cast<Scene>(shared_from_this());
    auto next = [weak](const platform::TweenablePtr&) {
        if (auto s = weak.lock(); s && !s->destroyed) s->nextFingerAction();
    };
    const std::string kind = a["action"].toString();
    auto f = finger;
    f->setVisible(true);
    platform::TransitionOptions t;
    t.time = a["time"].toNumber(1000);
    t.delay = a["delay"].toNumber(0);
    if (kind == "pingpong") {
        // There and back, half of the time each way, again and again (loop -1: for ever).
        double sx = a["sx"].toNumber(f->x()), sy = a["sy"].toNumber(f->y());
        double dx = a["dx"].toNumber(0), dy = a["dy"].toNumber(0);
        if (a["offset"].truthy()) {
            dx += sx;
            dy += sy;
        }
        f->setPosition(sx, sy);
        f->setAlpha(1);
        const double loops = a["loop"].toNumber(0);
        t.time = t.time / 2;
        t.easing = "inOutQuad";
        auto back = t;
        back.delay = 0;
        Value rest = a;
        if (loops > 0) rest.set("loop", loops - 1);
        const bool again = loops != 0;
        back.onComplete = [weak, rest, again, next](const platform::TweenablePtr& p) {
            auto s = weak.lock();
            if (!s || s->destroyed) return;
            Value r = rest;
            r.set("delay", 0);
            if (again) s->runFingerAction(r);
            else next(p);
        };
        t.onComplete = [weak, sx, sy, back](const platform::TweenablePtr&) {
            auto s = weak.lock();
            if (!s || s->destroyed || !s->finger) return;
            tr().to(s->finger, {{"x", sx}, {"y", sy}}, back);
        };
        tr().to(f, {{"x", dx}, {"y", dy}}, t);
    } else if (kind == "rotate") {
        if (a["sx"].isNumber()) f->setPosition(a["sx"].toNumber(), a["sy"].toNumber());
        f->setRotation(a["sangle"].toNumber(f->rotation()));
        t.onComplete = next;
        tr().to(f, {{"rotation", a["dangle"].toNumber(f->rotation())}}, t);
    } else if (kind == "fadein" || kind == "fadeout") {
        if (kind == "fadein" && a["sx"].isNumber()) f->setPosition(a["sx"].toNumber(), a["sy"].toNumber());
        t.time = a["time"].toNumber(500);
        t.onComplete = next;
        tr().to(f, {{"alpha", kind == "fadein" ? 1.0 : 0.0}}, t);
    } else {  // "move"
        if (a["sx"].isNumber()) f->setPosition(a["sx"].toNumber(), a["sy"].toNumber());
        t.onComplete = next;
        tr().to(f, {{"x", a["dx"].toNumber(f->x())}, {"y", a["dy"].toNumber(f->y())}}, t);
    }
}

void Scene::showFinger(std::optional<bool> show, const Value& o) {
    if (!finger) return;
    auto f = finger;
    if (o["time"].isNumber()) {
        const bool wasHidden = !f->isVisible();
        f->setVisible(true);
        platform::TransitionOptions t;
        t.time = o["time"].toNumber();
        if (show.value_or(false)) {
            if (o["sx"].isNumber()) f->setPosition(o["sx"].toNumber(), o["sy"].toNumber());
            if (wasHidden) f->setAlpha(0);
            tr().to(f, {{"alpha", 1}}, t);
        } else if (wasHidden) {
            f->setVisible(false);
        } else {
            std::weak_ptr<platform::DisplayObject> wf = f;
            t.onComplete = [wf](const platform::TweenablePtr&) {
                if (auto d = wf.lock()) d->setVisible(false);
            };
            tr().to(f, {{"alpha", 0}}, t);
        }
        return;
    }
    f->setAlpha(1);
    if (show) f->setVisible(*show);
    if (o["sx"].isNumber()) f->setPosition(o["sx"].toNumber(), o["sy"].toNumber());
}

// ---- the shop-keeper ----

void Scene::showMrZaru(bool show, const Value& o) {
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
    t.onComplete = [wg](const platform::TweenablePtr&) {
        if (auto g = wg.lock()) g->setVisible(false);
    };
    tr().to(zaruGroup, {{"x", -0.33 * zaruGroup->contentWidth()}, {"y", -zaruGroup->contentHeight()}}, t);
}

void Scene::setMrZaruSequence(const std::string& sequence) {
    if (!mrZaru) return;
    // A sequence the sprite lacks leaves it showing what it showed.
    if (!mrZaru->setSequence(sequence)) return;
    mrZaru->play();
}

void Scene::mrZaruEndo(const Value& o) {
    if (!mrZaru) return;
    auto sp = mrZaru;
    sp->setAnchor(1, 1);
    sp->setPosition(sp->contentWidth(), sp->contentHeight() + 100);
    struct Leg {
        double angle, ms;
    };
    static constexpr Leg kLegs[] = {{9, 117}, {-3, 183}, {2, 83}};
    // Each leg starts when the one before ends (its start value is read when its delay ends).
    double at = o["delay"].toNumber(0);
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
    auto fx = effects();
    if (!on) {
        if (!zaruGroup || !mrZaru) {
            hovermrpeeg.reset();
            return;
        }
        if (!hovermrpeeg || !fx) Log::info(std::string(kLogPrefix) + "setMrZaruHovering() - NOTHING TO CANCEL");
        else fx->CancelID(*hovermrpeeg);
        hovermrpeeg.reset();
        return;
    }
    if (!zaruGroup || !mrZaru || !fx) {
        hovermrpeeg.reset();
        return;
    }
    Value opts = tbl({{"object", obj(mrZaru)},
                      {"amplitude", o["amplitude"].isNil() ? Value(10) : o["amplitude"]},
                      {"frequency", o["frequency"].isNil() ? Value(4) : o["frequency"]},
                      {"group", o["group"].isString() ? o["group"] : Value("hoverRaVudezGolfCart")},
                      {"subgroup", o["subgroup"].isString() ? o["subgroup"] : Value("hover")},
                      {"norestore", true}});
    hovermrpeeg = fx->hover(opts);
}

void Scene::showZaruText(bool show, const Value& o) {
    if (!zaruGroup || !zaruTextGroup) return;
    platform::TransitionOptions t;
    t.time = o["time"].toNumber(0);
    std::weak_ptr<Scene> weak = std::static_pointer_cast<Scene>(shared_from_this());
    tr().cancel(std::static_pointer_cast<platform::Tweenable>(zaruTextGroup));
    if (show) {
        zaruTextGroup->setVisible(true);
        zaruTextGroup->setAlpha(0);
        t.onComplete = [weak](const platform::TweenablePtr&) {
            auto s = weak.lock();
            if (!s || s->destroyed || s->zaruBubbleTapper || !s->zaruGroup) return;
            auto& as = AS();
            auto r = platform::display::newRect(s->zaruGroup, as.screen.centerX,
                                                as.screen.centerY, as.screen.width,
                                                as.screen.height);
            r->name = "zaruBubbleTapper";
            r->setAlpha(0);
            r->setHitTestable(true);
            r->addEventListener("touch", [weak](const Value& e) -> Value {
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
        if (s->zaruBubbleTapper) s->zaruBubbleTapper->removeSelf();
        s->zaruBubbleTapper = nullptr;
        if (s->zaruTextGroup) s->zaruTextGroup->setVisible(false);
    };
    tr().to(zaruTextGroup, {{"alpha", 0}}, t);
}

std::optional<double> Scene::setPeegtext(int line) {
    const std::string name = egg ? egg->data["name"].toString() : std::string();
    auto l = introdata::speechLine(line, name);
    if (!l) return std::nullopt;
    if (auto b = bubbleOf(zaruTextGroup)) {
        b->setText(tbl({{"text", l->text},
                        {"fonts", tbl({{"regular", "Andes"}, {"bold", "AndesExtraBold"}})},
                        {"fontSize", 30},
                        {"fontColor", platform::arr({115.0 / 255, 116.0 / 255, 101.0 / 255})},
                        {"width", 423}}));
    }
    return l->delay;
}

std::optional<double> Scene::setNextZaruText() { return setPeegtext(++zaruNextTextSeq); }

// ---- naming, house and stage ----

void Scene::showBanner(bool show) {
    if (show && !banner) {
        auto f = getObjectByName("egg");
        auto actor = f.object ? f.object->eggActor : nullptr;
        if (!actor) return;
        std::weak_ptr<Scene> weak = std::static_pointer_cast<Scene>(shared_from_this());
        banner = popups::EggRenaming::create(tbl(
            {{"actor", obj(actor)},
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
    if (f.object && f.object->eggActor) f.object->eggActor->trackTarget(Value());
    if (!namingFinished) {
        namingFinished = true;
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
    if (auto f = getObjectByName("egg"); f.object) removeObject(f.object);
    if (!houseGroup) return;
    if (egg && !houseEgg) {
        houseEgg = egg->getActor(true, tbl({{"noShadow", true}}));
        if (houseEgg && houseEgg->ui) {
            houseEgg->ui->setPosition(-35, 221);
            houseEgg->ui->setScale(0.5, 0.5);
            houseGroup->insert(houseEgg->ui);
            if (houseDoor) houseDoor->toFront();
        }
    }
    auto& as = AS();
    houseGroup->setVisible(true);
    houseGroup->setY(as.content.height + houseGroup->contentHeight() / 2);
    platform::TransitionOptions t;
    t.time = o["time"].toNumber(4200);
    t.delay = o["delay"].toNumber(0);
    t.easing = o["transition"].isString() ? o["transition"].toString() : "outSine";
    std::weak_ptr<Scene> weak = std::static_pointer_cast<Scene>(shared_from_this());
    t.onComplete = [weak](const platform::TweenablePtr&) {
        if (auto s = weak.lock(); s && !s->destroyed && s->raise) s->raise("houseshown");
    };
    tr().to(houseGroup, {{"y", as.content.centerY - 40}}, t);
}

void Scene::blowLeaves(const Value& o) {
    if (!em) return;
    std::weak_ptr<Scene> weak = std::static_pointer_cast<Scene>(shared_from_this());
    const double blow = o["blowTime"].toNumber(1200);
    leafBlowerTimer = platform::engine().timers.performWithDelay(o["delay"].toNumber(0), [weak, blow](const Value&) {
        auto s = weak.lock();
        if (!s || s->destroyed || !s->em) return;
        s->em->start();
        s->leafBlowerTimer = platform::engine().timers.performWithDelay(blow, [weak](const Value&) {
            auto sc = weak.lock();
            if (!sc || !sc->em) return;
            sc->em->stop();
            sc->em = nullptr;  // the leaves blow once
            sc->leafBlowerTimer = nullptr;
        });
    });
}

void Scene::pulseHouseDoor(bool on) {
    auto fx = effects();
    if (!fx) return;
    if (!on) {
        fx->CancelGroup("tutorial", "doorpulse");
        return;
    }
    if (!houseDoor) return;
    fx->pulow(tbl({{"object", obj(houseDoor)}, {"xScale", 1.2}, {"yScale", 1.2}, {"time", 600},
                   {"group", "tutorial"}, {"subgroup", "doorpulse"}}));
}

void Scene::listenTouches(const platform::DisplayObjectPtr& d, bool on) {
    if (!d) return;
    d->removeEventListener("touch");
    if (!on) return;
    std::weak_ptr<Scene> weak = std::static_pointer_cast<Scene>(shared_from_this());
    std::weak_ptr<platform::DisplayObject> wd = d;
    // The touch is not claimed: it goes on to what lies below.
    d->addEventListener("touch", [weak, wd](const Value& e) -> Value {
        auto s = weak.lock();
        if (!s || s->destroyed || !s->touch) return false;
        Value ev = e;
        if (auto t = wd.lock()) ev.set("target", obj(t));
        s->touch(ev);
        return false;
    });
}

void Scene::addDoorListener() { listenTouches(houseDoor, true); }
void Scene::removeDoorListener() { listenTouches(houseDoor, false); }

void Scene::addTouchListener(const std::string& name) {
    auto f = getObjectByName(name);
    if (f.object) listenTouches(f.object->ui, true);
}

void Scene::removeTouchListener(const std::string& name) {
    auto f = getObjectByName(name);
    if (f.object) listenTouches(f.object->ui, false);
}

void Scene::destroyCharacters() {
    if (leafBlowerTimer) platform::engine().timers.cancel(leafBlowerTimer);
    leafBlowerTimer = nullptr;
    if (auto fx = effects()) {
        if (hovermrpeeg) fx->CancelID(*hovermrpeeg);
        fx->CancelGroup("tutorial", "doorpulse");
    }
    hovermrpeeg.reset();
    clearFingerQueue();
    if (mrZaru) tr().cancel(std::static_pointer_cast<platform::Tweenable>(mrZaru));
    if (houseGroup) tr().cancel(std::static_pointer_cast<platform::Tweenable>(houseGroup));
    if (banner && banner->popup && banner->popup->close) banner->popup->close(tbl({{"force", true}}));
    banner = nullptr;
    if (houseEgg) {
        houseEgg->trackTarget(Value());
        houseEgg->destroy();
    }
    houseEgg = nullptr;
    touch = nullptr;
}

}  // namespace intro

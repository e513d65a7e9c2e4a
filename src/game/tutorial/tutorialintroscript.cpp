#include "game/tutorial/tutorialintroscript.h"

#include "framework/Lumarind/lmLog.h"
#include "game/intro/introdata.h"
#include "game/comps/actor/zaririactor.h"
#include "game/intro/introscene.h"
#include "platform/core/engine.h"

namespace tutorial {

using platform::arr;
using platform::tbl;
using platform::Value;

namespace {

using Weak = std::weak_ptr<tutorialintroscript>;

// How far the door hint's hand taps down toward the door.
constexpr double kDoorTap = 40;
// How far the camera rises for the naming: the egg then stands below the popup, in sight, on the
// 960 x 640 screen (the 215 the other way, composed for another screen, put it under the popup).
constexpr double kNamingRise = 335;

// The egg's body picture: the actor's group also holds hidden parts (its spinner, its bubbles)
// that reach far beyond the egg one sees.
// Where the falling egg rides while the shop-keeper speaks, on the 960 x 640 screen: the camera's
// spring holds it this far below the camera (the egg leads it while falling), and it glides this
// far to the right, so it stands in sight right of and below his bubble (the -150 and -550 given,
// composed for another screen, left it half off the right edge behind the bubble's height).
constexpr double kDescentOffset = -380;
constexpr double kSpeechOffsetX = -400;

platform::DisplayObjectPtr eggPicture(intro::Scene* s) {
    auto o = s ? s->getObjectByName("egg").object : nullptr;
    if (o && o->eggActor && o->eggActor->body) return o->eggActor->body;
    return o ? o->ui : nullptr;
}

Value sfx(const char* sound, double delay, Value channel = {}) {
    Value e = tbl({{"sound", sound}, {"delay", delay}});
    if (!channel.isNil()) e.set("channel", channel);
    return e;
}

// The one script of the cinematic. It holds its host only between two waits: the view may drop
// the host meanwhile, and then the script ends at its next resume.
Script introScript(Value args, Weak weak) {
    std::shared_ptr<tutorialintroscript> h;
    intro::Scene* s = nullptr;
#define HOST                                                  \
    h = weak.lock();                                          \
    if (!h || h->destroyed || !h->introscene) co_return;      \
    s = h->introscene.get()
#define AWAIT(w)   \
    h = nullptr;   \
    s = nullptr;   \
    co_await (w);  \
    HOST
    auto wait = [&args](double ms) { return wait::WaitMS(args, ms); };
    auto event = [&args, &weak](const char* name, double timeout = -1) {
        return wait::WaitForEvent(args, name, std::weak_ptr<EventHost>(weak.lock()), timeout);
    };
    if (args["cancel"].truthy()) co_return;
    HOST;
    s->setEggMood("egg", tbl({{"mood", "sleep"}}));
    const bool skip = h->skipnaming;
    if (!skip) {
        AWAIT(event("camerapathdone"));
        s->setEggMood("egg", tbl({{"mood", "happy"}}));
        AWAIT(wait(500));
        s->playEggAnimation("egg", tbl({{"animation", "wake_up_fbf"}}));
        s->AddSfx(sfx("intro_bounce", 3000));
        s->addTouchListener("egg");
        AWAIT(event("eggtouched", 5500));
        if (!wait::IsEventRaised("eggtouched", h)) {
            // From below the egg's right side, up and to the left at it.
            const auto at = s->fingerPointing(eggPicture(s), 0.75, 0.5, -45);
            s->queueFingerAction(tbl({{"action", "pingpong"}, {"offset", true}, {"sx", at.x}, {"sy", at.y},
                                      {"dx", 40}, {"dy", 40}, {"time", 850}, {"loop", -1}}));
            s->AddSfx(sfx("intro_hand_appears", 0));
            wait::ResetEvent("eggtouched", true, h);
            AWAIT(event("eggtouched"));
        }
        s->removeTouchListener("egg");
        s->muteSfx("intro_hand_appears");
        s->playEggAnimation("egg", tbl({{"animation", "blink_look_left_fbf"}, {"doNotRestore", false}}));
        AWAIT(wait(100));
        s->clearFingerQueue();
        s->showFinger(false, tbl({{"time", 700}}));
        s->OffsetCamera(tbl({{"to", arr({0, -kNamingRise, 0})}, {"time", 1000}}));
        s->showBanner(true);
        for (;;) {
            {
                // The popup closed without a name (the back key) ends the wait too.
                wait::WaitForEvent named(args, "finishediting", std::weak_ptr<EventHost>(weak.lock()), -1,
                                         {[weak] {
                                             auto hh = weak.lock();
                                             return !hh || !hh->introscene || hh->introscene->namingDismissed;
                                         }});
                AWAIT(named);
            }
            if (wait::IsEventRaised("finishediting", h)) break;
            // The egg waits for its touch again, the finger on it at once; the touch reopens the popup.
            s->namingDismissed = false;
            s->addTouchListener("egg");
            wait::ResetEvent("eggtouched", true, h);
            {
                // The hand goes where the egg stands once the camera has risen (within a second).
                wait::WaitUntilTrue risen(args, [weak] {
                    auto hh = weak.lock();
                    return !hh || !hh->introscene || hh->introscene->camList.empty() || !hh->introscene->camList.front()->hasMove;
                });
                AWAIT(risen);
            }
            // The egg stands below where the popup was: the hand points down at it from its upper right.
            const auto at = s->fingerPointing(eggPicture(s), 0.7, 0.3, -135);
            s->clearFingerQueue();
            s->rotateFinger(tbl({{"sx", at.x}, {"sy", at.y}, {"sangle", -135}, {"dangle", -135}, {"time", 0}, {"hold", 0}}));
            s->queueFingerAction(tbl({{"action", "pingpong"}, {"offset", true}, {"sx", at.x}, {"sy", at.y},
                                      {"dx", 40}, {"dy", -40}, {"time", 850}, {"loop", -1}}));
            AWAIT(event("eggtouched"));
            s->removeTouchListener("egg");
            s->clearFingerQueue();
            s->showFinger(false, tbl({{"time", 700}}));
            s->showBanner(true);
        }
        s->showBanner(false);
        s->OffsetCamera(tbl({{"to", arr({0, kNamingRise, 0})}, {"time", 1000}}));
        {
            // A named awaiter: the compiler destroyed a lambda made inside the co_await
            // expression twice, releasing the host's weak count once too often.
            wait::WaitUntilTrue eggDone(args, [weak] {
                auto hh = weak.lock();
                return !hh || !hh->introscene || hh->introscene->isEggAnimationDone("egg");
            });
            AWAIT(eggDone);
        }
        s->setEggMood("egg", tbl({{"mood", "default"}}));
    } else {
        s->setEggMood("egg", tbl({{"mood", "default"}}));
    }
    // The descent.
    s->setEggEyeTracking("egg", tbl({{"x", 0}, {"y", 1000}}));
    AWAIT(wait(1000));
    s->playEggAnimation("egg", tbl({{"animation", "jump_down_fbf"}, {"doNotRestore", true}}));
    s->AddSfx(sfx("intro_egg_descend_whoosh", 500));
    s->AddSfx(sfx("intro_bounce", 950));
    AWAIT(wait(1000));
    if (skip) s->fadeOutObject(std::string("explosion"), tbl({{"time", 100}}));
    s->insertLayerInFront("egg", "foreGrass_27", tbl({{"spacing", 1}}));
    AWAIT(wait(100));
    s->trackObjectSpringY(std::string("cam"), tbl({{"offset", kDescentOffset}, {"target", "egg"}, {"springK", 5},
                                                   {"offsetfromtarget", true}}));
    s->SetObjectVelocity(std::string("egg"), tbl({{"initialvelocity", arr({0, -1500})},
                                                  {"velocity", arr({0, -1500})},
                                                  {"blendtime", 1}}));
    s->setCloudTreadmill(true);
    AWAIT(wait(1000));
    wait::ResetEvent("camerapathdone", true, h);
    s->setEggShadow("egg", tbl({{"visible", false}}));
    AWAIT(wait(1550));
    s->setEggEyeTracking("egg", tbl({{"x", -100}, {"y", -100}}));
    s->moveObjectOffsetX(std::string("egg"), tbl({{"to", kSpeechOffsetX}, {"time", 1108}, {"transition", "inOutQuad"}}));
    AWAIT(wait(1000));
    // The shop-keeper.
    s->setMrZaruSequence("happy");
    s->showMrZaru(true, tbl({{"time", 767}, {"transition", "linear"}}));
    s->mrZaruEndo(tbl({{"delay", 767}}));
    s->setMrZaruHovering(true, tbl({{"amplitude", 6}, {"frequency", 3.5}}));
    s->AddSfx(sfx("intro_pig_appears", 500));
    AWAIT(wait(573));
    s->setEggWavering("egg", true);
    AWAIT(wait(219));
    s->setMrZaruSequence("stop");
    AWAIT(wait(400));
    s->setMrZaruSequence("arm");
    s->showZaruText(true, tbl({{"time", 300}}));
    for (auto delay = s->setNextZaruText(); delay; delay = s->setNextZaruText()) {
        const double ms = *delay;
        s->AddSfx(sfx("swoosh2", 100));
        // A tap made for the line before never skips this one.
        wait::ResetEvent("skiptext", true, h);
        AWAIT(event("skiptext", ms));
    }
    s->showZaruText(false, tbl({{"time", 300}}));
    s->setMrZaruSequence("happy");
    AWAIT(wait(500));
    s->setMrZaruSequence("looksdown");
    s->setEggWavering("egg", false);
    s->setMrZaruHovering(false);
    s->showMrZaru(false, tbl({{"time", 658}}));
    AWAIT(wait(250));
    // To the house.
    s->moveObjectOffsetX(std::string("egg"), tbl({{"to", 550}, {"time", 708}, {"transition", "inOutSine"}}));
    AWAIT(wait(733));
    s->playEggAnimation("egg", tbl({{"animation", "zip_offscreen_fbf"}, {"doNotRestore", false}}));
    s->AddSfx(sfx("intro_bounce", 1200));
    s->blowLeaves(tbl({{"delay", 1220}, {"blowTime", 1000}}));
    AWAIT(wait(1220));
    s->trackToVelocityY(std::string("cam"));
    s->moveObjectY(std::string("egg"), tbl({{"to", -50000}, {"time", 1000}}));
    AWAIT(wait(650));
    s->stopSfx("weather_windy_amb_layer_01", tbl({{"fadeout", true}, {"time", 1000}}));
    s->moveObjectOffsetX(std::string("egg"), tbl({{"to", 450}, {"time", 0}}));
    s->setEggShadow("egg", tbl({{"visible", true}}));
    wait::ResetEvent("houseshown", true, h);
    s->showHouse(tbl({{"time", 2950}, {"transition", "outSine"}, {"delay", 0}}));
    s->setCloudTreadmill(false);
    AWAIT(event("houseshown"));
    s->endTrackObject(std::string("cam"), tbl({{"axis", "all"}}));
    AWAIT(wait(250));
    s->setEggPeeking("egg", true);
    s->addDoorListener();
    wait::ResetEvent("doortouched", true, h);
    AWAIT(event("doortouched", 2000));
    if (!wait::IsEventRaised("doortouched", h)) {
        s->pulseHouseDoor(true);
        s->AddSfx(sfx("growth_button_ready", 0));
        wait::ResetEvent("doortouched", true, h);
        AWAIT(event("doortouched", 2000));
        if (!wait::IsEventRaised("doortouched", h)) {
            // The hand comes in just above the door, turns to point down at it and taps toward it.
            const auto at = s->fingerPointing(s->houseDoor, 0.5, 0.25, -180);
            const double sx = at.x, sy = at.y - kDoorTap;
            s->clearFingerQueue();
            s->showFinger(true, tbl({{"time", 300}, {"sx", sx}, {"sy", sy}}));
            s->queueFingerAction(tbl({{"action", "rotate"}, {"sx", sx}, {"sy", sy}, {"time", 0}, {"delay", 400},
                                      {"sangle", -180}, {"dangle", -180}, {"hold", 0}}));
            s->queueFingerAction(tbl({{"action", "pingpong"}, {"offset", true}, {"sx", sx}, {"sy", sy}, {"dx", 0},
                                      {"dy", kDoorTap}, {"time", 850}, {"loop", -1}}));
            s->AddSfx(sfx("intro_hand_appears", 0));
            wait::ResetEvent("doortouched", true, h);
            AWAIT(event("doortouched"));
        }
    }
    s->AddSfx(sfx("enter_new_house", 0, Value(12)));
    s->pulseHouseDoor(false);
    s->setEggPeeking("egg", false);
    s->clearFingerQueue();
    s->showFinger(false, tbl({{"time", 700}}));
    s->removeDoorListener();
    s->setEggMood("egg", tbl({{"mood", "happy"}}));
    AWAIT(wait(1000));
    h->raiseEvent("tutorialintrofinished");
#undef AWAIT
#undef HOST
}

}  // namespace

EventHost::Texts tutorialintroscript::texts() const {
    return {"waiting for non-existant event", "coroutine waiting for an event it did not register for",
            "event does not exist "};
}

std::shared_ptr<tutorialintroscript> tutorialintroscript::create(const platform::GroupPtr& parent, bool skipnaming) {
    auto o = std::make_shared<tutorialintroscript>();
    o->initd = true;
    Weak weak = o;
    intro::SceneOptions so;
    so.parent = parent;
    so.skipnaming = skipnaming;
    so.raise = [weak](const std::string& e) {
        if (auto h = weak.lock(); h && !h->destroyed) h->raiseEvent(e);
    };
    o->introscene = intro::Scene::create(so);
    o->introscene->touch = [weak](const Value& e) {
        if (auto h = weak.lock(); h && !h->destroyed) h->touch(e);
    };
    Log::info("intro script process init");
    o->introscene->loadScene(intro::introdata::sceneRecords());
    o->args = tbl({{"cancel", false}});
    o->skipnaming = skipnaming;
    o->addScript([weak](Value a) { return introScript(std::move(a), weak); });
    o->registerEvent("tutorialintrofinished");
    if (skipnaming) o->skip2naming();
    return o;
}

tutorialintroscript::~tutorialintroscript() { destroy(); }

void tutorialintroscript::addScript(ScriptFn script) {
    wait::CoroPerformWithDelay(kPollMs, std::move(script), 0, args, "tutorialintroscript");
}

void tutorialintroscript::update() {
    if (!destroyed && introscene) introscene->update();
}

void tutorialintroscript::skip2naming() {
    if (destroyed || !introscene) return;
    if (isRegistered("camerapathdone") && isEventRaised("camerapathdone", true)) return;
    introscene->skip2naming();
    raiseEvent("camerapathdone");
}

void tutorialintroscript::toFront() {
    if (introscene) introscene->toFront();
}

platform::GroupPtr tutorialintroscript::getGroup() const { return introscene ? introscene->getGroup() : nullptr; }

void tutorialintroscript::touch(const Value& event) {
    if (destroyed || !introscene) return;
    auto target = event["target"].as<platform::DisplayObject>();
    if (!target) return;
    // Both tests are made.
    for (auto& o : introscene->displayList)
        if (o && o->ui == target && (o->typeCode == intro::kEgg || o->eggObjectType == "egg")) {
            raiseEvent("eggtouched");
            break;
        }
    if (target->name == "doorfg") raiseEvent("doortouched");
}

void tutorialintroscript::destroy() {
    if (destroyed) return;
    destroyed = true;
    if (args.isTable()) args.set("cancel", true);
    if (introscene) introscene->destroy();
    introscene = nullptr;
    Log::info("intro script prcess destroyed");
}

}  // namespace tutorial

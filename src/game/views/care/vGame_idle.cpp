// The care scene's idle behaviours: the scene and its egg's actor as util::behaviors sees them.
#include <optional>
#include <string>

#include "game/context.h"
#include "game/comps/actor/pzeyes.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/models/modelEgg.h"
#include "game/popups/riskyRequest.h"
#include "game/services/behaviors.h"
#include "game/views/care/vGame.h"

namespace game::views {

namespace {

using platform::Value;

// Adapter through which the idle behaviours reach the scene's actor. The actor is held weakly, so
// each call locks it first and falls back to a neutral answer if it is gone: empty stats, the
// "normal" type, or no action.
class CareIdleActor : public util::behaviors::IdleActor {
public:
    std::weak_ptr<comps::zaririactor> actor;
    Value stats() const override {
        auto a = actor.lock();
        return a ? a->stats : Value();
    }
    std::string eggtype() const override {
        auto a = actor.lock();
        return a ? a->eggtype : std::string("normal");
    }
    bool setEyes(const std::string& state) override {
        auto a = actor.lock();
        // False tells the caller that no eye state was changed, either because the actor is gone
        // or because it has no eyes.
        if (!a || !a->eyes) return false;
        a->eyes->gotoState(Value(state), Value(state));
        return true;
    }
    void setMood(const std::string& mood) override {
        if (auto a = actor.lock()) a->setMood(mood);
    }
    void setPose(double tilt) override {
        if (auto a = actor.lock()) a->setPose(tilt);
    }
};

class CareIdleHost : public util::behaviors::IdleHost {
public:
    std::weak_ptr<data::models::modelEgg> egg;
    bool hasActiveRequest() const override {
        auto e = egg.lock();
        return e && e->getActiveRequest().isTable();
    }
    bool riskyPopupOpen() const override { return popups::riskyRequest::current() != nullptr; }
    // Picks the key with the largest positive number in the egg's "person" table. With weights
    // 0.2, 0.7 and 0.7 the first 0.7 visited wins, since a tie does not replace it. Zero or
    // negative weights never qualify, so a table of those gives nullopt.
    std::optional<std::string> strongestPersonality() const override {
        auto e = egg.lock();
        if (!e || !e->data.isTable()) return std::nullopt;
        std::optional<std::string> best;
        double weight = 0;
        Value person = e->data["person"];
        if (!person.isTable()) return std::nullopt;
        person.table()->forEach([&](const Value& k, const Value& v) {
            if (k.isString() && v.isNumber() && v.toNumber() > weight) {
                weight = v.toNumber();
                best = k.str();
            }
            return true;
        });
        return best;
    }
};

}  // namespace

// The host is built on the first call and reused, which keeps its queues between behaviours. The
// egg and timer are refreshed on each call.
void vGame::playIdleBehaviour() {
    if (!actor || !egg) return;
    auto host = std::dynamic_pointer_cast<CareIdleHost>(idleHost);
    if (!host) {
        auto idle = std::make_shared<CareIdleActor>();
        // The actor is set before bindQueues, so the adapter is complete by the time its queues
        // are bound.
        idle->actor = actor;
        idle->bindQueues();
        host = std::make_shared<CareIdleHost>();
        host->actor = idle;
        idleHost = host;
    }
    host->egg = egg;
    host->inactiveTimer = inactiveTimer;
    util::behaviors::showBehavior(host);
    // The actor's own flag: its "evtActivityReset" handler ends the behaviour on a touch.
    if (host->actor->idleBehavior) actor->idleBehavior = true;
}

// Reconciles two flags, the adapter's and the actor's, then advances the queues. When they differ,
// the one already cleared tells who ended the behaviour: the actor's means an interruption, the
// adapter's means it ran out.
void vGame::stepIdleBehaviour() {
    auto host = idleHost;
    if (!host || !host->actor) return;
    auto& idle = *host->actor;
    if (idle.idleBehavior && actor && !actor->idleBehavior) {
        // A touch reset the actor: what the behaviour still had queued goes too.
        idle.engine.clear();
        idle.pengine.clear();
        idle.idleBehavior = false;
    } else if (!idle.idleBehavior && actor && actor->idleBehavior) {
        actor->idleBehavior = false;  // the behaviour and its cool-down are over
    }
    // Only ever moves the scene's timer forward: a host value of 900 replaces 400, but an older
    // host value cannot undo a newer one in the scene.
    if (host->inactiveTimer > inactiveTimer) inactiveTimer = host->inactiveTimer;
    if (auto app = game::context()) idle.stepQueues(app->gtime);
}

}  // namespace game::views

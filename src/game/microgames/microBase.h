#pragma once
// The base of every care microgame. Drag microgames (cleaning, reading, medicine) live for one
// shelf drag: the care scene makes one on the drag's first event, feeds it every drag event
// through onDragging and ends it with clearMG. Gesture microgames (poke, tickle, combos) live as
// long as the scene and listen to touches on the egg themselves; the scene turns them on and off
// through `enabled`, start and stop.
//
// host is held weakly: a microgame whose scene went away does nothing. destroy runs once, calls
// the host's clearMG (which forgets and destroys the scene's current drag microgame, restores the
// touch microgames and the bar's tap-and-hold) and then lets go of host, egg and actor; a
// subclass cancels its own timers and listeners in teardown before calling this one's.

#include <memory>
#include <string>

#include "framework/qvl1000/qvClassBase.h"
#include "platform/value/value.h"

namespace data::models {
class modelEgg;
}
namespace comps {
class zaririactor;
}
namespace microgames {

class Host;

class microBase : public qvl1000::qvClassBase {
public:
    static std::shared_ptr<microBase> create(const platform::Value& options = {}) { return make<microBase>(options); }
    const char* typeName() const override { return "microBase"; }

    std::string name = "microGame";
    std::shared_ptr<data::models::modelEgg> egg;
    std::shared_ptr<comps::zaririactor> actor;
    // The room sub-view the drag started in; the host when the option is absent.
    std::weak_ptr<platform::Object> room;
    bool debug = false;
    // Poke and combos: false refuses new gestures.
    bool enabled = true;

    // Options: host (the care scene), room, selected (the dragged cell), debug.
    void init(const platform::Value& options) override;
    // Null clears host, egg and actor.
    void setHost(const std::shared_ptr<Host>& host);
    // The scene, or null once it is gone or destroyed.
    std::shared_ptr<Host> host() const;
    // Once a frame, from the scene.
    virtual void update() {}
    // The playroom calls it on the current microgame when its lights go on.
    virtual void wakeup() {}
    // Drag microgames: every event of the drag from the first one on ({item, ev, started|ended}).
    virtual bool onDragging(const platform::Value& event) { return false; }
    // Gesture microgames.
    virtual void start() {}
    virtual void stop() {}
    virtual bool isStarted() const { return false; }
    // The tickle microgame also lets go of a finger it holds.
    virtual void enable(bool on) { enabled = on; }

    // Player activity: the scene's idle wait restarts and "evtActivityReset" goes out.
    void activityReset() const;

protected:
    void teardown() override;
    // A weak handle of this object for timers and listeners that may outlive it.
    template <class T> std::weak_ptr<T> weakSelf() { return std::static_pointer_cast<T>(shared_from_this()); }

private:
    std::weak_ptr<Host> host_;
};

using microBasePtr = std::shared_ptr<microBase>;

// The game clock (APP.gtime), or the platform's timer before the application exists.
double gameTime();
// The platform's millisecond timer since start.
double systemTime();
// A tuning value of `B`.
double tuning(const char* key, double fallback);

}  // namespace microgames

#pragma once
// Anything updated once a frame: the application's updaters, the members of an updater engine,
// the frame target (a view or a running transition).

#include <memory>

namespace qvl1000 {

class qvUpdaterEngine;

class qvUpdater {
public:
    virtual ~qvUpdater() = default;
    virtual void update() = 0;

    // Owners that update objects in lists (updater engines, the 2D layer) drop an object once
    // this is true.
    bool dead = false;
    // The updater engine that holds the object, set by the engine's add.
    std::weak_ptr<qvUpdaterEngine> _engine;
};

}  // namespace qvl1000

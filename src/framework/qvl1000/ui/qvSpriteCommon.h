#pragma once
// What the two sprite bases (qvl1000::qvSpriteBase and qvl1100::qvSpriteBase) share: the fields,
// init, update and the layer hooks. They differ only in how deep destroy reaches and in keeping
// their own running ids, so layers and owners can hold either kind through this class.
//
// A sprite owns one display group, `ui`. The group names its owner (`_parent`) weakly: the owner
// holds the group, and whoever makes a sprite keeps it.

#include <cstdint>
#include <memory>

#include "platform/display/object.h"
#include "platform/display/group.h"
#include "framework/qvl1000/engines/qvUpdater.h"
#include "framework/qvl1000/mixins/qvMIXEnableDisable.h"

namespace qvl1000 {

// The owning object of a display object (`_parent`), or null.
std::shared_ptr<qvClassBase> ownerOf(platform::DisplayObject& obj);
void setOwner(platform::DisplayObject& obj, const std::shared_ptr<qvClassBase>& owner);
void clearOwner(platform::DisplayObject& obj);
// A display object may carry a destroy operation of its own: a function in its userData under
// "destroy", called with the object. False when it has none.
bool callOwnDestroy(platform::DisplayObject& obj);

class qvSpriteCommon : public qvMIXEnableDisable, public qvUpdater {
public:
    const char* typeName() const override { return "qvSpriteCommon"; }

    bool initd = false;
    double x = 0, y = 0, z = 0;  // z: height above the ground, drawn upward
    double vx = 0, vy = 0, vz = 0;
    double ax = 0, ay = 0, az = 0;
    double friction = 1;
    double bounce = 0.3;
    // The sprite's display object; a class may set it before init, else init makes a group.
    platform::DisplayObjectPtr ui;
    int64_t nid = -1;  // running id from init; -1 before
    std::weak_ptr<qvClassBase> _layer;  // the layer holding the sprite

    // Options: parent (a display group), x, y, z, friction, bounce, scale, visible, alpha,
    // rotation; each applied only when given.
    void init(const platform::Value& options) override;
    // Places the group at (x, y - z).
    void update() override;

    // A layer takes the sprite in / lets it go.
    virtual void wasAdded(const std::shared_ptr<qvClassBase>& layer);
    virtual void wasRemoved();

    // ui as a group (null when the sprite's display object is not one).
    platform::GroupPtr group() const;

protected:
    // Shows the group.
    virtual void onAdded();
    virtual void onRemoved() {}
    // The next running id of the sprite base's own counter.
    virtual int64_t takeId() = 0;
    // Shared part of destroy: layer forgotten (the destroyed flag is the class base's).
    void teardown() override;
};

// A running-id counter: 1, 2, ... 100000000, then 0, 1, ...
struct SpriteIdCounter {
    static constexpr int64_t kWrap = 100000000;
    int64_t next = 1;
    int64_t take() {
        int64_t id = next++;
        if (next > kWrap) next = 0;
        return id;
    }
};

}  // namespace qvl1000

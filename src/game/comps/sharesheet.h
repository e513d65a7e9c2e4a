#pragma once
// The share button (APP.sharesheet) in its first form: a group on the tutorial objects layer that
// show fades in over 100 ms and hide fades out; sharing itself comes with the share pictures.

#include <memory>

#include "platform/display/display.h"
#include "platform/value/value.h"

namespace comps {

class sharesheet : public platform::Object {
public:
    static constexpr const char* kModulePath = "comps.sharesheet";
    const char* typeName() const override { return "sharesheet"; }

    // options: parent (the `Tutorial` layer).
    static std::shared_ptr<sharesheet> create(const platform::Value& options);

    platform::GroupPtr group;
    platform::Value options;  // of the last show
    bool enabled = false;

    // {id, screencap, ...}: enabled, fades in over 100 ms.
    void show(const platform::Value& opts);
    // Disabled, options forgotten, fades out over ms (100 when absent or negative).
    void hide(double ms = -1);
    // The group's y and parent (the hatch scene lifts the button by its parent's offset).
    double y() const { return group ? group->y() : 0; }
    void setY(double v) {
        if (group) group->setY(v);
    }
    platform::GroupPtr parent() const { return group ? group->parent() : nullptr; }
    // Moves the button into {parent} (its current parent when absent) and places it at {x, y}, by
    // default the lower right corner of the screen.
    void position(const platform::Value& opts = {});
};

}  // namespace comps

#pragma once
// Two small pieces of the egg-balance game. The progress gauge (`mgebSpeedIndicator`): a bar with a
// marker that climbs it as a value goes from 0 to 1. The developer dial (`dbgDirIndicator`): a
// direction and a strength drawn as a line from the centre of a disc; its graphics lie on the
// stage in screen coordinates, so hiding the dial's group does not hide them: destroy removes them.

#include <memory>
#include <string>

#include "platform/value/value.h"

#include "platform/display/group.h"
#include "platform/display/image.h"
#include "platform/display/shapes.h"
#include "platform/display/textobject.h"

namespace minigames::eggbalance {

class SpeedIndicator {
public:
    // bar and marker: frames of a sheet; the bar at (x, y) inside the gauge's group.
    SpeedIndicator(const platform::GroupPtr& parent, double x, double y, const platform::ImageSheetPtr& sheet, int barFrame,
                   int markerFrame, double top, double bottom, double value);
    // bar and marker each a path, or {sheet | imagesheet {filename, options}, frames} (the first
    // frame shown).
    SpeedIndicator(const platform::GroupPtr& parent, double x, double y, const platform::Value& bar, const platform::Value& marker,
                   double top, double bottom, double value);
    // From the options {parent, x, y, value, top, bottom, bg, fg}.
    static std::unique_ptr<SpeedIndicator> create(const platform::Value& options);
    ~SpeedIndicator();
    // 0 to 1; anything else is refused (false): callers cap it.
    bool setValue(double v);
    void refresh();
    void destroy();
    // The marker's y for a bar at barY of height barH: the travel is at least 10 points.
    static double markerY(double barY, double barH, double markerH, double top, double bottom, double value);

    platform::GroupPtr group;
    platform::ImageObjectPtr bg, fg;
    double top = 0, bottom = 0, value = 0, x = 0, y = 0;
};

class DirIndicator {
public:
    // Centre (x, y) in screen coordinates; a caption below the disc when `text` is given.
    DirIndicator(const platform::GroupPtr& parent, double x, double y, double radius, const std::string& text = "", double fontSize = 18);
    // From the options {parent, x, y, radius, text, fontsize, and angle (strength 1) or xForce and
    // yForce}.
    static std::unique_ptr<DirIndicator> create(const platform::Value& options);
    ~DirIndicator();
    // 0 up, 90 right, 180 down, 270 left; strength in radius units.
    void setAngleAndForce(double angle, double strength);
    void setForces(double x, double y);
    void refresh();
    void destroy();

    platform::GroupPtr group;
    platform::TextObjectPtr caption;
    platform::DisplayObjectPtr bgCircle, borderCircle, lineGravity, tipGravity;
    double x = 0, y = 0, size = 0, xForce = 0, yForce = 0;
    bool destroyed = false;

private:
    void clear();
};

}  // namespace minigames::eggbalance

#pragma once
// Common ground of the platform's widgets: a widget is a display group built from an options
// table, placed by its centre (x, y) or its top-left corner (left, top), with an id and an enabled
// flag. Children are centred on the group's origin unless a widget says otherwise.
//
// Widgets set the anchors of everything they make, so a game that changes the display defaults
// (anchorX = 0 ...) still gets widgets that look the same.

#include <memory>
#include <string>

#include "platform/display/display.h"

namespace platform::widgets {

class Widget : public Group {
public:
    const std::string& id() const { return id_; }
    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool on) { enabled_ = on; }

protected:
    Widget() = default;
    // Reads id, isEnabled; builds the widget (subclasses), then places it and puts it into the
    // options' parent (the stage when there is none). False when the options are unusable.
    virtual bool init(const Value& options);
    void place(const Value& options, double width, double height);
    void adopt(const Value& options);

    std::string id_;
    bool enabled_ = true;
};

// Places a widget from x/y (its centre) or left/top (its top-left corner) for the given size.
void placeWidget(DisplayObject& obj, const Value& options, double width, double height);
// Puts a widget into options.parent (a group) or on the stage.
void adoptWidget(const DisplayObjectPtr& obj, const Value& options);

// ---- Options helpers (a missing or wrongly typed field gives the fallback) ----
double optNumber(const Value& options, const char* key, double fallback);
std::string optString(const Value& options, const char* key, const std::string& fallback = "");
bool optBool(const Value& options, const char* key, bool fallback);
// A colour list {r, g, b [, a]} (0..1) at key; the fallback when absent or not a colour.
Color optColor(const Value& options, const char* key, const Color& fallback);
// A colour pair {default = {...}, over = {...}} at key.
void optColorPair(const Value& options, const char* key, Color& normal, Color& over);
ImageSheetPtr optSheet(const Value& options, const char* key = "sheet");
int optFrame(const Value& options, const char* key);

// A copy of a touch event for a widget's callbacks, with target set to the widget.
Value widgetEvent(const Value& touchEvent, const DisplayObjectPtr& target);
// Calls a callback option (a function value) with the event; its answer.
Value callOption(const Value& fn, const Value& event);

// Whether content point (x, y) lies inside an object's content bounds.
bool insideContent(const DisplayObject& obj, double x, double y);
// Whether obj sits in the displayed tree (on the stage) and every group above it is visible.
bool isShowing(const DisplayObject& obj);
// Whether obj is inside ancestor's subtree (not ancestor itself).
bool isDescendantOf(const DisplayObject& obj, const DisplayObject& ancestor);

// Sets a touch focus for this id on obj, or clears the id's focus when obj holds it.
void takeTouch(const DisplayObjectPtr& obj, int64_t id);
void releaseTouch(const DisplayObject& obj, int64_t id);

// An image from a sheet frame or a file (sized when width and height are given), centred on the
// origin of parent; null when neither a sheet frame nor a file is given.
ImageObjectPtr makeImage(const GroupPtr& parent, const ImageSheetPtr& sheet, int frame, const std::string& file,
                         const std::string& baseDir, double width, double height);

}  // namespace platform::widgets

#pragma once
// Button: a picture (image files or sheet frames, default and over) or, without pictures, a
// rounded shape, with an optional label; it reports touches through callbacks.
//
// options: id, x, y (centre) or left, top; width, height; defaultFile, overFile, baseDir; sheet,
// defaultFrame, overFrame; without pictures: shape ("roundedRect" | "rect" | "circle"), fillColor
// and strokeColor {default = {r, g, b, a}, over = {...}}, strokeWidth, cornerRadius; label,
// labelAlign ("center" | "left" | "right"), labelXOffset, labelYOffset, labelColor {default, over},
// font, fontSize, emboss; onPress, onRelease, onEvent (functions of the event); isEnabled; parent.
//
// Touch: "began" presses it (over look, touch focus, onPress); moving off shows the default look
// again and moving back the over look; "ended" over the button is the action (onRelease); "ended"
// elsewhere and "cancelled" release it without the action. onEvent gets every phase of a touch
// the button holds, after the button's own handling, and "forcecancelled" (a caller's way of making
// a held button let go) in any state. Events are copies of the touch with target = the button.

#include <memory>
#include <string>

#include "platform/widgets/widget.h"

namespace platform::widgets {

class Button;
using ButtonPtr = std::shared_ptr<Button>;

class Button : public Widget {
public:
    static ButtonPtr create(const Value& options);

    // "over" while a touch holds it with the finger on it, else "default".
    std::string getState() const { return held_ && over_ ? "over" : "default"; }
    bool isHeld() const { return held_; }
    // Disabling lets go of a held touch (no action) and ignores touches until enabled again.
    void setEnabled(bool on) override;

    std::string getLabel() const;
    void setLabel(const std::string& text);
    const TextObjectPtr& label() const { return label_; }
    const DisplayObjectPtr& defaultView() const { return defaultView_; }
    const DisplayObjectPtr& overView() const { return overView_; }

    // The button's touch handler (its "touch" listener); true when it took the touch.
    Value touch(const Value& event);

protected:
    Button() = default;
    bool init(const Value& options) override;

private:
    void showOver(bool over);
    void release(int64_t id);
    bool inside(double x, double y) const;

    DisplayObjectPtr defaultView_, overView_;
    TextObjectPtr label_;
    double labelWidth_ = 0;  // the most the label may take (0: no limit); a longer one is drawn smaller
    void fitLabel();
    Color labelColor_{0, 0, 0, 1}, labelOverColor_{0, 0, 0, 0.6};
    bool tintOver_ = false;  // no over picture: the default one is darkened
    Value onPress_, onRelease_, onEvent_;
    bool held_ = false, over_ = false;
    int64_t touchId_ = 0;
};

}  // namespace platform::widgets

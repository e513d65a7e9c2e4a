#pragma once
// The seam between a press and the current view's gestures: a button or the tutorial's control
// lock switches the view's pinch gestures off while it holds the touch.

namespace widgets {

// A gesture a press may switch off while it is held.
class PinchSwitch {
public:
    virtual ~PinchSwitch() = default;
    // True when it was on.
    virtual bool disable() = 0;
    virtual void enable() = 0;
};

// A view that scrolls by gestures answers its pinch zoom and its sub-view's pinch gesture.
class GestureView {
public:
    virtual ~GestureView() = default;
    virtual PinchSwitch* pinchZoom() { return nullptr; }
    virtual PinchSwitch* subviewPinch() { return nullptr; }
};

// The current view as a gesture view (null when it is none).
GestureView* currentGestureView();

}  // namespace widgets

#pragma once
// pinchGesture: the newer two-finger pinch, which no scene loads. It measures as pinchGestureOld
// does, with these differences: its rectangle is centred on the content centre inside the host
// (the host's ui group when it has one) and brought to the front; it does not follow the focus
// events; a single tracked touch that moves hands the focus of its object to the gesture for every
// touch (and passes); a pinch takes the focus for the second touch's id (under "pinchGesture");
// "pinchstart" also carries touch1xStart and touch2xStart, "pinch" touch1x and touch2x; enable
// and disable only set the flag (disable also clears).

#include "framework/qvl1100/gestures/pinchGestureOld.h"

namespace qvl1100 {

class pinchGesture : public pinchGestureOld {
public:
    static constexpr const char* FOCUS_NAME = "pinchGesture";

    static std::shared_ptr<pinchGesture> create(const platform::Value& options = {}) {
        return make<pinchGesture>(options);
    }
    const char* typeName() const override { return "pinchGesture"; }

    bool enable();
    bool disable();
    // Track / untrack a touch as the touch handling does.
    void addTouch(const platform::Value& event);
    void removeTouch(const platform::Value& event);
    // The focus of the first touch's object for every touch, then of obj for the first touch's id.
    void giveFocus(const platform::DisplayObjectPtr& obj);

protected:
    const char* focusName() const override { return FOCUS_NAME; }
    void placeRectangle() override;
    bool followsFocusEvents() const override { return false; }
    void takePinchFocus(const platform::Value& event) override;
    bool onSingleMove(const platform::Value& event) override;
    void addStartFields(const platform::Value& record) const override;
    void addPinchFields(const platform::Value& record) const override;
    std::string debugPrefix() const override { return ""; }
};

}  // namespace qvl1100

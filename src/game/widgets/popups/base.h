#pragma once
// The popup engine: builds a popup from a template (a layout description) merged with a caller's
// arguments and shows it in the one shared modal layer `gActivePopups`, one at a time; a popup
// asked for while the layer is busy (another popup, or a dialog of the dialog stack, shown or
// queued) waits in the first-in-first-out queue `gQueuedPopups`.
//
// Life of a popup: queued -> opening (pop-in or fade-in, controls off) -> open -> closing (fade
// and shrink) -> destroyed. Closing starts the next queued popup at once, on top of the one that
// fades out. Every close of the engine goes through the popup's `close` field, so a caller may wrap
// it. Timing runs on the engine's clock (POPUP_TRANSITION_TIME, BUTTON_RELEASE_TIME of `B`).

#include <functional>
#include <memory>
#include <string>

#include "game/widgets/popups/layout.h"
#include "platform/core/transition.h"
#include "platform/display/display.h"
#include "platform/value/value.h"

namespace popups {

class Popup;
using PopupPtr = std::shared_ptr<Popup>;

constexpr const char* kModulePath = "com.vantorel.zariri.popups.base";
constexpr const char* kOpenedEvent = "evtPopupOpened";
constexpr const char* kClosedEvent = "evtPopupClosed";

class Popup : public platform::Group {
public:
    const char* typeName() const override { return "Popup"; }

    platform::Value args;                // the merged description the popup was built from
    bool closeOnOutsideTap = true;       // read at each backdrop tap
    platform::DisplayObjectPtr scrim;    // the backdrop
    platform::DisplayObjectPtr touchbg;  // a sliding panel's touch background
    platform::Value id;                  // the arguments' id
    platform::Value onClose;             // called with the popup when closing starts (read then)
    bool slideTransition = false;
    bool useContainerGroup = false;
    bool enabled = false;                // controls on; false until the popup first opens
    bool everEnabled = false;
    platform::TransitionHandle openTransitionRef;  // a fade-in or slide-in under way
    bool wasPinchEnabled = false;
    double visibleContentWidth = 0, visibleContentHeight = 0;
    bool destroyed = false;
    bool closing = false;                // its close has begun
    // Operations a sliding panel's creator may add: processScrim (event) answers whether the
    // touch is consumed; onOutTouch (event).
    platform::Value processScrim, onOutTouch;

    // The popup's operations. `close` (options {force}) answers the popup it opened from the
    // queue; callers may replace the field with a wrapper.
    std::function<PopupPtr(const platform::Value& options)> close;
    PopupPtr open();
    bool recreate(const platform::Value& templ = {}, const platform::Value& arguments = {});
    bool rebuildObject(const platform::Value& templ, const platform::Value& arguments = {});
    // Enables every control (setEnabled), or disables them with {enable = false}; while enabling,
    // a control whose startDisabled is set stays off.
    void enable(const platform::Value& options = {});

    // A named child (`popup.title`, `popup.buttons`), as a built object / as a display object.
    platform::Value get(const std::string& name) const { return field(*this, name); }
    platform::DisplayObjectPtr childNamed(const std::string& name) const { return popups::child(*this, name); }
    // `popup.buttons.NAME`.
    platform::DisplayObjectPtr button(const std::string& name) const;

    // The engine's own close (what `close` holds at first).
    PopupPtr baseClose(const platform::Value& options);

    // The clip box of a container popup (useContainerGroup).
    bool clips() const override { return clipW_ > 0 && clipH_ > 0; }
    platform::Bounds computeLocalBox() const override;
    platform::Bounds contentBounds() const override;

    static PopupPtr make();

private:
    friend PopupPtr create(const platform::Value&, const platform::Value&);
    double clipW_ = 0, clipH_ = 0;
    std::string titleText() const;
    void finishOpen();

protected:
    Popup() = default;
};

// A popup component opened by name from a folder below its own (util::namedPopups): what the
// opener keeps asking of it.
class Handle : public platform::Object {
public:
    virtual void close(const platform::Value& options = {}) = 0;
    // At once, without the closing transition.
    virtual void destroy() = 0;
};

// `new` (template, arguments): builds the popup, then opens or queues it. Null, with the error
// logged and nothing left in the layer or the queue, when the template is missing or its build
// fails.
PopupPtr create(const platform::Value& templ, const platform::Value& arguments = {});
// The named template of the catalogue with the arguments; null for an unknown name (logged).
PopupPtr openTemplate(const std::string& name, const platform::Value& arguments = {});
// Lets the folders below the kit open templates by name (util::namedPopups::openTemplate).
void installTemplateHook();
// The bottom-most member of the shared layer (a popup, or a dialog's group), or null.
platform::DisplayObjectPtr getActivePopup();
// The frontmost popup of the shared layer not on its way out (one opened in front of another), else
// the bottom-most member as a popup, or null.
PopupPtr frontPopup();
// The switch of the popup system; switching it on opens the first queued popup when the layer is empty.
void enableSystem(bool on);
bool systemEnabled();
// Opens the first queued popup when the switch is on, the layer is empty and the queue is not.
PopupPtr openQueuedPopup();

// The shared layer and the queue (made on first use, on the stage).
platform::GroupPtr activeLayer();
platform::GroupPtr queueLayer();
// Forgets the layer, the queue and the switch (tests, restarts).
void resetEngine();

}  // namespace popups

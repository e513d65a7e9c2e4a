#pragma once
// qvButtonBase: turns touches on its display group `ui` into "click" and "clickend" events,
// dispatched on `ui` (listeners attach there).
//
// Three ways of firing:
//   plain      began clicks ("click" {target, x, y}, then "clickend" {target, repeated = 0}) and
//              is consumed; other phases pass on.
//   endclick   began remembers the touch (cid) and passes on; the ended phase of that touch on
//              the button clicks. A touch that ends elsewhere, is cancelled, or is taken over by
//              another control (a scroller that starts dragging takes the input focus) does not.
//   repeatable began takes the input focus ("qvButtonBase") and clicks at once with repeated 0,
//              then again after repeatDelay and every repeatTick ms while held, repeated counting
//              1, 2, ...; ended fires "clickend" {target, repeated} and releases the focus. Every
//              phase is consumed.
// A cancelled touch never fires "clickend" or an end-click: it only stops what the press started.
//
// A disabled button swallows touches; a touch reaching it ends a running repeat (with "clickend"
// when it had repeated, unless the touch was cancelled).
//
// While a real touch holds the button down `pressed` is true (the variants show it); it follows
// the finger off and back onto the button, and stays on for a running repeat.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/runtime.h"
#include "platform/core/timer.h"
#include "platform/value/value.h"
#include "framework/qvl1100/ui/qvSpriteBase.h"

namespace qvl1000 {

class qvButtonBase : public qvl1100::qvSpriteBase {
public:
    static constexpr const char* kModulePath = "com.qorvath.qvl1000.ui.buttons.qvButtonBase";
    static constexpr const char* kFocusName = "qvButtonBase";

    static std::shared_ptr<qvButtonBase> create(const platform::Value& options = {}) {
        return make<qvButtonBase>(options);
    }
    const char* typeName() const override { return "qvButtonBase"; }
    // A button dropped without destroy stops listening to the runtime.
    ~qvButtonBase() override;

    std::string name = "ButtonBase";
    bool endclick = false;
    platform::Value clickFunc;  // a function attached as a "click" listener of ui
    bool repeatable = false;
    double repeatDelay = 250;  // ms from the first click to the first repeat
    double repeatTick = 100;   // ms between later repeats
    int repeated = 0;          // repeats fired in the running repeat
    // End-click: the touch that began on the button; -1 after a click.
    std::optional<int64_t> cid;
    // Repeat: the touch driving it (absent for a began without an id, which never repeats) and
    // its began event, whose x, y every repeat click reuses.
    std::optional<int64_t> rptid;
    platform::Value rptevent;
    bool hasfocus = false;  // holds the input focus (repeat mode)
    bool pressed = false;   // held down by a touch, for the look

    // Options (besides the sprite's): enabled (false: made disabled), endclick, clickFunc,
    // repeatable with rdelay and rtick.
    void init(const platform::Value& options) override;

    // Runs onClick unless disabled; null (nothing done) when disabled.
    qvButtonBase* click(const platform::Value& event);
    // The touch handler; true consumes the touch, false lets it pass.
    virtual bool onClick(const platform::Value& event);
    void repeatStart(const platform::Value& began);
    void repeatit(std::optional<int64_t> touchId);
    // Resets the repeat state (and stops its pending tick); returns the value unchanged.
    platform::Value clear(platform::Value value = {});

    void hide();
    void show();
    // An absent coordinate keeps its value; sets the model and the group.
    void setLoc(std::optional<double> x, std::optional<double> y);

    // The button as an event field.
    platform::Value selfValue();

protected:
    // The look of a press; variants override (called only on a change).
    virtual void onPressChanged(bool /*down*/) {}
    // Resets the repeat state, stops listening, then the sprite base's destroy.
    void teardown() override;

    // "click" {target, x, y [, repeated]} and "clickend" {target, repeated}. False when a listener
    // destroyed the button.
    bool dispatchClick(double x, double y, std::optional<int> repeatCount);
    bool dispatchClickEnd();
    // Reports a missing required option through the application's fatal error.
    static void fatal(const std::string& message);

    // Press tracking: follows one real touch (by id) to its end wherever it goes, and gives it up
    // when another control takes the input focus.
    void track(const platform::Value& event);
    void untrack();
    bool contains(double x, double y) const;

private:
    bool doClick(const platform::Value& event);
    void releaseFocus();
    void stopListening();
    void setPressed(bool down);
    void onTrackedTouch(const platform::Value& event);
    void onFocusTaken(const platform::Value& event);

    platform::ListenerId touchListener_ = 0;
    platform::ListenerId clickFuncListener_ = 0;
    platform::TimerHandle rptTimer_;
    std::optional<int64_t> trackId_;
    platform::ListenerId trackTouch_ = 0;
    platform::ListenerId trackFocus_ = 0;
};

// Registers the button classes under their module paths.
void registerButtonClasses();

}  // namespace qvl1000

#pragma once
// Native alerts as the layer draws them: a modal dialog with a title, a message and buttons on top
// of everything on the stage, over a shade that takes every touch. One shows at a time; alerts
// asked for meanwhile wait in order.
//
// The listener gets {name = "completion", action = "clicked", index = n} with the 1-based index of
// the button pressed, or {name = "completion", action = "cancelled"} when the program cancels the
// alert. The back key (Escape on a desktop) answers as the last button.

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/display.h"
#include "platform/widgets/button.h"

namespace platform::native {

class Alert;
using AlertPtr = std::shared_ptr<Alert>;
using AlertListener = std::function<void(const Value& event)>;

class Alert : public Object {
public:
    const char* typeName() const override { return "alert"; }
    const std::string& title() const { return title_; }
    const std::string& message() const { return message_; }
    const std::vector<std::string>& buttons() const { return buttons_; }
    bool isShowing() const { return static_cast<bool>(group_); }
    bool isDone() const { return done_; }
    // The dialog's group while it shows, and its buttons (1-based as the listener counts).
    const GroupPtr& group() const { return group_; }
    widgets::ButtonPtr button(int index) const;

private:
    friend class Alerts;
    std::string title_, message_;
    std::vector<std::string> buttons_;
    AlertListener listener_;
    GroupPtr group_;
    std::vector<widgets::ButtonPtr> buttonObjects_;
    bool done_ = false;
};

class Alerts {
public:
    // No buttons means one "OK". Shown at once, or after the alerts before it.
    AlertPtr show(const std::string& title, const std::string& message, std::vector<std::string> buttons,
                  AlertListener listener = nullptr);
    // Ends an alert that shows or waits ("cancelled" to its listener); false when it had ended.
    bool cancel(const AlertPtr& alert);
    // Answers the alert that shows as if its button had been pressed; false when none shows or the
    // index is out of range.
    bool press(int index);
    // The back key: answers the alert that shows as its last button. False when none shows.
    bool back();
    AlertPtr current() const { return current_; }
    size_t waiting() const { return queue_.size(); }
    // Forgets every alert without answering (tests and restarts).
    void reset();

private:
    void showNext();
    void build(Alert& a);
    void close(const AlertPtr& a, const Value& answer);
    AlertPtr current_;
    std::deque<AlertPtr> queue_;
    ListenerId frontKeeper_ = 0;
};

Alerts& alerts();

// The game's forms: buttons as a list of strings, listener as a function of the event.
AlertPtr showAlert(const std::string& title, const std::string& message, const Value& buttons = Value(),
                   const Value& listener = Value());
bool cancelAlert(const AlertPtr& alert);

}  // namespace platform::native

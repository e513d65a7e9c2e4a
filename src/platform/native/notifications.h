#pragma once
// Local notifications: scheduled for a number of seconds from now, kept in a JSON file of the data
// folder so they survive a restart, and delivered when the game runs and finds them due (poll with
// the wall clock). A due notification is shown through the desktop's notification service
// (notify-send, when on $PATH) or else logged, and handed to the listener as the event table
// {name = "notification", type = "local", id, alert, badge, custom, applicationState = "active"}.
//
// File: {"version": 1, "nextId": n, "notifications": [{"id", "fireAt", "alert", "badge", "custom"}]}
// with fireAt in wall-clock seconds. An unreadable file is logged and taken as empty.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/native/spawn.h"
#include "platform/value/value.h"

namespace platform::native {

struct NotificationOptions {
    std::string alert;   // the text shown; empty shows nothing but still delivers the event
    int badge = -1;      // the badge number it carries; negative: none
    Value custom;        // a table given back with the event (written as JSON: no functions)

    // From the game's table {alert, badge, custom}.
    static NotificationOptions fromValue(const Value& options);
};

struct Notification {
    int64_t id = 0;
    double fireAt = 0;
    NotificationOptions options;

    Value toEvent() const;
};

class LocalNotifications {
public:
    // file: the full path of the JSON file (the data folder's "notifications.json"); it is read now.
    explicit LocalNotifications(std::string file);

    // The wall clock in seconds that schedule counts from (the system clock by default).
    void setClock(std::function<double()> wallSeconds);
    // How a due notification is shown (by default notify-send or the log).
    void setShow(std::function<void(const Notification&)> show);
    // Replaces how notify-send is started by the default show (tests record the argv instead).
    void setSpawner(Spawner s);
    void setListener(std::function<void(const Value& event)> listener);

    // The new id, or 0 when refused (a time that is not a finite number). A time in the past is due
    // at once.
    int64_t schedule(double secondsFromNow, const NotificationOptions& options);
    bool cancel(int64_t id);
    int cancelAll();  // how many were pending; with none, the file is left as it is
    std::vector<Notification> pending() const;  // by due time

    // Removes, shows and delivers every notification due at nowSeconds, in due order; returns them.
    std::vector<Notification> poll(double nowSeconds);

    const std::string& file() const { return file_; }

private:
    void load();
    bool save() const;
    void defaultShow(const Notification& n) const;

    std::string file_;
    std::function<double()> clock_;
    std::function<void(const Notification&)> show_;
    Spawner spawn_;
    std::function<void(const Value&)> listener_;
    int64_t nextId_ = 1;
    std::vector<Notification> items_;
};

}  // namespace platform::native

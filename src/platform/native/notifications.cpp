/*
 * Keeps pending local notifications in a list ordered by fire time and mirrors it to a JSON file.
 * The constructor loads the file, and schedule(), cancel(), cancelAll() and poll() write it again
 * after they change the list. Nothing fires by itself: the caller passes the current time to
 * poll(), which removes what is due, saves, and then shows and reports each one. That time must be
 * on the same scale as the clock schedule() uses.
 */
#include "platform/native/notifications.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/native/log.h"
#include "platform/value/json.h"

namespace platform::native {
namespace {

// Wall time rather than a steady clock, because fire times are stored and must still mean the same
// after a restart.
double systemWallSeconds() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// Equal times fall back to the id, so the one scheduled first comes first. Inserting, loading and
// polling all rely on this order.
bool before(const Notification& a, const Notification& b) {
    return a.fireAt != b.fireAt ? a.fireAt < b.fireAt : a.id < b.id;
}

}  // namespace

NotificationOptions NotificationOptions::fromValue(const Value& options) {
    NotificationOptions o;
    if (!options.isTable()) return o;
    o.alert = options["alert"].toString();
    Value badge = options["badge"];
    // -1 stands for no badge, so -7 becomes -1. The upper bound keeps the number within an int:
    // 5000000000 becomes 1073741824.
    if (badge.isNumber()) o.badge = static_cast<int>(std::clamp<int64_t>(badge.toInt(-1), -1, 1 << 30));
    if (options["custom"].isTable()) o.custom = options["custom"];
    return o;
}

Value Notification::toEvent() const {
    Value e = tbl({{"name", "notification"}, {"type", "local"}, {"id", id}, {"alert", options.alert},
                   {"applicationState", "active"}});
    if (options.badge >= 0) e.set("badge", options.badge);
    // Always a table, so a listener can index it without checking.
    e.set("custom", options.custom.isTable() ? options.custom : tbl());
    return e;
}

LocalNotifications::LocalNotifications(std::string file)
    : file_(std::move(file)), clock_(&systemWallSeconds), spawn_(&spawnDetached) {
    load();
}

void LocalNotifications::setClock(std::function<double()> wallSeconds) {
    clock_ = wallSeconds ? std::move(wallSeconds) : std::function<double()>(&systemWallSeconds);
}
void LocalNotifications::setShow(std::function<void(const Notification&)> show) { show_ = std::move(show); }
void LocalNotifications::setSpawner(Spawner s) { spawn_ = s ? std::move(s) : Spawner(&spawnDetached); }
void LocalNotifications::setListener(std::function<void(const Value&)> listener) { listener_ = std::move(listener); }

int64_t LocalNotifications::schedule(double secondsFromNow, const NotificationOptions& options) {
    // NaN would break the ordering of the list, and JSON has no form for NaN or infinity. The 0
    // returned is no valid id, since load() accepts only positive ones.
    if (!std::isfinite(secondsFromNow)) {
        log("notifications: refused a time that is not a number");
        return 0;
    }
    Notification n;
    n.id = nextId_++;
    // A negative delay counts as now, so the next poll at the current time delivers it.
    n.fireAt = clock_() + std::max(0.0, secondsFromNow);
    n.options = options;
    // Only a table is written by save(); dropping anything else here keeps memory and file alike.
    if (!n.options.custom.isNil() && !n.options.custom.isTable()) n.options.custom = Value();
    auto at = std::upper_bound(items_.begin(), items_.end(), n, before);
    items_.insert(at, std::move(n));
    save();
    // n has been moved into the list, so its id is worked out from the counter.
    return nextId_ - 1;
}

bool LocalNotifications::cancel(int64_t id) {
    auto it = std::find_if(items_.begin(), items_.end(), [&](const Notification& n) { return n.id == id; });
    if (it == items_.end()) return false;
    items_.erase(it);
    save();
    return true;
}

int LocalNotifications::cancelAll() {
    int n = static_cast<int>(items_.size());
    // Nothing pending, nothing written: a start that clears the list leaves the data folder alone.
    if (n == 0) return 0;
    items_.clear();
    save();
    return n;
}

std::vector<Notification> LocalNotifications::pending() const { return items_; }

std::vector<Notification> LocalNotifications::poll(double nowSeconds) {
    // The list is sorted, so everything before the first later entry is due, an exact match
    // included. At 100, entries for 90, 100 and 105 give the first two.
    auto firstLater = std::find_if(items_.begin(), items_.end(), [&](const Notification& n) { return n.fireAt > nowSeconds; });
    std::vector<Notification> due(items_.begin(), firstLater);
    if (due.empty()) return due;
    items_.erase(items_.begin(), firstLater);
    // Written before anyone hears of them, so none is delivered twice.
    save();
    // Walks the separate due list, so a listener may schedule or cancel without disturbing the
    // loop.
    for (const auto& n : due) {
        if (show_) show_(n);
        else defaultShow(n);
        if (listener_) listener_(n.toEvent());
    }
    return due;
}

void LocalNotifications::defaultShow(const Notification& n) const {
    // An alert without text shows nothing, but poll() still calls the listener for it.
    if (n.options.alert.empty()) return;
    std::string tool = findOnPath("notify-send");
    // "--" ends the options, so an alert that starts with '-' is still just the text.
    if (!tool.empty() && spawn_({tool, "--app-name=Hatchwell", "--", "Hatchwell", n.options.alert})) return;
    // Reached when notify-send is not found or could not be started.
    log("notification: " + n.options.alert);
}

void LocalNotifications::load() {
    std::ifstream in(file_, std::ios::binary);
    if (!in) return;  // nothing scheduled yet
    std::stringstream ss;
    ss << in.rdbuf();
    Value doc;
    JsonError err;
    // An unreadable file is left as it is until the next save() replaces it.
    if (!jsonDecode(ss.str(), doc, &err) || !doc.isTable()) {
        log("notifications: " + file_ + " is unreadable (" + (err.message.empty() ? "not an object" : err.message) +
            "); starting with none");
        return;
    }
    int64_t maxId = 0;
    Value list = doc["notifications"];
    if (list.isTable()) {
        list.table()->forEach([&](const Value&, const Value& e) {
            Value id = e["id"], at = e["fireAt"];
            // A bad entry is skipped alone and the others still load.
            if (!id.isInteger() || id.toInt() <= 0 || !at.isNumber() || !std::isfinite(at.toNumber())) {
                log("notifications: skipped a bad entry in " + file_);
                return;
            }
            Notification n;
            n.id = id.toInt();
            n.fireAt = at.toNumber();
            n.options = NotificationOptions::fromValue(e);
            maxId = std::max(maxId, n.id);
            items_.push_back(std::move(n));
        });
    }
    // The order in the file is not relied on; poll() needs the list sorted.
    std::stable_sort(items_.begin(), items_.end(), before);
    Value next = doc["nextId"];
    // The counter must pass every loaded id and not fall below the stored value. With a highest id
    // of 7, a stored 5 gives 8 and a stored 12 gives 12, so ids of cancelled notifications are not
    // handed out again.
    nextId_ = std::max<int64_t>(maxId + 1, next.isInteger() && next.toInt() > 0 ? next.toInt() : 1);
}

bool LocalNotifications::save() const {
    Value list = arr();
    for (const auto& n : items_) {
        // The option keys sit beside id and fireAt because load() passes the whole entry to
        // NotificationOptions::fromValue(). A missing badge or custom reads back as unset.
        Value e = tbl({{"id", n.id}, {"fireAt", n.fireAt}, {"alert", n.options.alert}});
        if (n.options.badge >= 0) e.set("badge", n.options.badge);
        if (n.options.custom.isTable()) e.set("custom", n.options.custom);
        list.table()->append(e);
    }
    Value doc = tbl({{"version", 1}, {"nextId", nextId_}, {"notifications", list}});
    std::string text = jsonEncode(doc, true);
    // Written beside and renamed over, so a cut-off write never leaves half a file.
    std::string tmp = file_ + ".tmp";
    std::error_code ec;
    std::filesystem::path parent = std::filesystem::path(file_).parent_path();
    // The error code is not checked: if the folder could not be made, opening the file below fails
    // and is logged.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    {
        // The enclosing block closes the stream before the rename.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << text;
        // Pushes out buffered bytes first, so a full disk shows in the check that follows.
        out.flush();
        if (!out) {
            log("notifications: cannot write " + tmp);
            return false;
        }
    }
    // The temporary file is in the same folder, hence normally on the same file system, which
    // rename needs. On failure the old file stays and the temporary one is removed.
    if (std::rename(tmp.c_str(), file_.c_str()) != 0) {
        log("notifications: cannot replace " + file_);
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

}  // namespace platform::native

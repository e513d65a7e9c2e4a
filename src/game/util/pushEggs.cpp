// The push service's egg pushes (util::push), as local notifications of this device.
#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "game/Application.h"
#include "game/data/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/util/l10n.h"
#include "game/util/replays.h"
#include "platform/app/services.h"
#include "platform/core/engine.h"
#include "platform/native/notifications.h"

namespace util {

using platform::tbl;
using platform::Value;
using data::models::modelEgg;

namespace {

// A text of the push text table: a key, or a list {key, args...}.
std::string pushText(const Value& t) {
    // A plain string is looked up as it is. In a list, element 1 is the key and the elements from
    // 2 on fill the text's placeholders, as in {"NOTIF_EGG_CARE", name}. Any other shape gives an
    // empty text.
    if (t.isString()) return L(t.str());
    if (!t.isTable() || !t[1].isString()) return "";
    platform::Args args;
    for (size_t i = 2; i <= t.length(); ++i) args.push_back(t[static_cast<int>(i)]);
    return util::format(L(t[1].str()), args);
}

// A category counts as on unless the stored setting reads as 0; a setting never stored, or an
// application not yet up, also means on.
bool categoryOn(const std::string& category) {
    auto app = game::APP();
    if (!app || !app->manager) return true;
    return app->manager->getLSItem(category, 1).toNumber(1) != 0;
}

struct Meter {
    const char* stat;
    const char* title;
};
// The order matters: on equal times the earlier row wins, and the first row is the starting
// choice.
constexpr Meter kMeters[] = {{"food", "NOTIF_TITLE_FOOD"}, {"mood", "NOTIF_TITLE_MOOD"}, {"energy", "NOTIF_TITLE_ENERGY"}, {"clean", "NOTIF_TITLE_CLEAN"}};

}  // namespace

push::~push() {
    for (auto id : listeners_) platform::runtime().removeEventListener(id);
}

// Schedules one local notification and records its id on the egg, where CancelEggNotifications
// finds it later. Returns that id, or 0 when nothing was scheduled; the caller counts successes by
// this.
int64_t push::PostEggNotification(const Value& options) {
    auto egg = options["egg"].as<modelEgg>();
    const double delay = options["delay"].toNumber(0);
    const std::string category = options["category"].toString("");
    if (!egg || !egg->data.isTable()) return 0;
    // Written as a negation so that a NaN delay is turned away along with zero and negative ones.
    if (!(delay > 0)) {
        Log::debug("push: an egg push would be scheduled for right now; skipped");
        return 0;
    }
    if (delay >= kTooFar) {
        Log::debug("push: an egg push lies too far into the future; skipped");
        return 0;
    }
    // The service sends a category's pushes only while the player keeps it on.
    if (!category.empty() && !categoryOn(category)) return 0;
    auto* notes = platform::notifications();
    if (!notes) {
        Log::info("push: no local notifications here; the egg push is not scheduled");
        return 0;
    }
    platform::native::NotificationOptions o;
    o.alert = pushText(options["text"]);
    o.badge = 1;
    o.custom = tbl({{"category", category}, {"egg", egg->data["_id"]}, {"title", pushText(options["title"])}});
    const int64_t id = notes->schedule(delay, o);
    if (id == 0) return 0;
    // The list is created on demand, and the egg is marked dirty because its data has changed.
    if (!egg->data["notifications"].isTable()) egg->data.set("notifications", platform::arr({}));
    egg->data["notifications"].table()->append(Value(static_cast<double>(id)));
    egg->dirty = true;
    Log::debug("push: egg {} \"{}\" in {} s", egg->data["_id"].toString(""), o.alert, delay);
    return id;
}

int push::ScheduleEggNotifications(const std::shared_ptr<modelEgg>& egg, const Value& options) {
    // The notifications list must already exist here, even though PostEggNotification could create
    // one; CancelEggNotifications leaves an empty list, which is enough.
    if (!egg || !egg->data.isTable() || !egg->data["notifications"].isTable()) return 0;
    const std::string status = egg->getStatus();
    if (status == "dead" || status == "buried" || status == "hatched" || status == "feral") return 0;
    auto user = data::models::sessionUser();
    if (!user || user->sess("tutAll") != Value("done")) return 0;
    const std::string name = egg->getName();
    int posted = 0;
    // Care: the meter that turns red first (the earlier one on a tie).
    const Meter* meter = &kMeters[0];
    // Starts at kNever, so a meter counts only if its time lies below that. With food at 500, mood
    // at 200 and energy at 200, mood is chosen with a delay of 200.
    double delay = modelEgg::kNever;
    for (const auto& m : kMeters) {
        const double t = egg->timeToRed(m.stat);
        if (t < delay) {
            delay = t;
            meter = &m;
        }
    }
    // The override swaps the meter, and thereby the title, but keeps the earliest delay unless
    // delayOverride is given too. An unknown stat name leaves the chosen meter, and delayOverride
    // without statOverride is ignored.
    if (options["statOverride"].isString()) {
        const std::string wanted = options["statOverride"].str();
        for (const auto& m : kMeters)
            if (wanted == m.stat) meter = &m;
        if (options["delayOverride"].isNumber()) delay = options["delayOverride"].toNumber();
    }
    // A meter already past red may give a negative time; it becomes 0, which PostEggNotification
    // skips instead of scheduling.
    delay = std::max(0.0, delay);
    if (PostEggNotification(tbl({{"egg", Value(egg)},
                                 {"text", platform::arr({"NOTIF_EGG_CARE", name})},
                                 {"title", platform::arr({meter->title})},
                                 {"category", "notifEggCare"},
                                 {"delay", delay}})))
        ++posted;
    if (egg->isSleeping()) {
        const double wake = egg->timeToEnergyMax();
        // A sleeping egg gets a second push for the moment its energy is full, unless that is 30
        // seconds away or less.
        if (wake > 30 &&
            PostEggNotification(tbl({{"egg", Value(egg)},
                                     {"text", platform::arr({"NOTIF_EGG_WAKE", name})},
                                     {"title", platform::arr({"NOTIF_TITLE_WAKE"})},
                                     {"category", "notifEggCare"},
                                     {"delay", wake}})))
            ++posted;
    }
    egg->data.set("lastpushtime", platform::engine().clock.wallSeconds());
    return posted;
}

void push::CancelEggNotifications(const std::shared_ptr<modelEgg>& egg) {
    if (!egg || !egg->data.isTable() || !egg->data["notifications"].isTable()) return;
    Value ids = egg->data["notifications"];
    // Without a notification service there is nothing to cancel, but the list is still emptied
    // below so that stale ids do not remain. The index is unsigned and 1-based, so counting down
    // ends cleanly at 0, also for an empty list.
    if (auto* notes = platform::notifications())
        for (size_t i = ids.length(); i >= 1; --i) notes->cancel(static_cast<int64_t>(ids[static_cast<int>(i)].toNumber(0)));
    egg->data.set("notifications", platform::arr({}));
    egg->dirty = true;
}

void push::UpdateEggNotifications(const std::shared_ptr<modelEgg>& egg) {
    // Cancelling has to come first: it empties the id list, so after scheduling, the ids of
    // pending pushes would be lost and the new ones cancelled.
    CancelEggNotifications(egg);
    ScheduleEggNotifications(egg);
}

void push::listen() {
    // The listeners hold only a weak reference, so they do not keep this object alive.
    // shared_from_this needs an object already owned by a shared_ptr, so this cannot be called
    // from the constructor. Each call adds a further set of listeners.
    std::weak_ptr<push> weak = std::static_pointer_cast<push>(shared_from_this());
    auto on = [&](const char* name, bool renew) {
        listeners_.push_back(platform::runtime().addEventListener(name, [weak, renew](const Value& e) -> Value {
            auto p = weak.lock();
            auto egg = e["egg"].as<modelEgg>();
            if (!p || !egg) return {};
            auto app = game::APP();
            // During the tutorial the events change nothing, neither scheduling nor cancelling.
            if (app && app->session["intutorial"].truthy()) return {};
            if (renew) p->UpdateEggNotifications(egg);
            else p->CancelEggNotifications(egg);
            return {};
        }));
    };
    // The flag tells what an event does to the egg's pushes: false only cancels them, true cancels
    // and schedules anew.
    on("evtEggDied", false);
    on("evtDeclineResurrect", false);
    on("evtEggTickleFinished", true);
    on("evtEggReadingSuccess", true);
}

}  // namespace util

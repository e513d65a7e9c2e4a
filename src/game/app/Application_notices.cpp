// Random ids, come-back notifications and their award, and the error event.
#include <cctype>
#include <cmath>
#include <random>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/qvGlobals.h"
#include "framework/qvl1000/utils/qvAppConsts.h"
#include "game/app/Application.h"
#include "game/addons/addonAudio.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelUser.h"
#include "game/util/time/clock.h"
#include "game/services/frontPopups.h"
#include "game/util/l10n.h"
#include "platform/app/services.h"
#include "platform/core/engine.h"
#include "platform/native/notifications.h"

namespace game {

using platform::tbl;
using platform::Value;

namespace {

// n characters of 0-9 and a-z from the system's random source.
std::string systemChars(size_t n) {
    static const char alphabet[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::random_device rd;
    // The bounds are inclusive and sizeof counts the closing null: 37 - 2 = 35 is the index of
    // 'z', so the null is never drawn.
    std::uniform_int_distribution<size_t> pick(0, sizeof(alphabet) - 2);
    std::string out;
    for (size_t i = 0; i < n; ++i) out += alphabet[pick(rd)];
    return out;
}

using util::clock::wallSeconds;

// False without a session user. A user whose record has no "tutAll" at all passes only with
// absentCounts: the award check accepts such a record, the scheduling does not.
bool tutorialDone(const Application& app, bool absentCounts) {
    auto u = app.manager ? app.manager->sessionUser() : nullptr;
    if (!u) return false;
    Value v = u->sess("tutAll");
    return v == Value("done") || (absentCounts && v.isNil());
}

}  // namespace

// Mixes up to eight letters and digits of the device id into random characters. The lengths are
// fixed: 16 for "halfSize", 15 with dashes for "referralCode", 32 for any other kind.
std::string Application::generateRandomID(const std::string& kind) const {
    std::string device;
    if (deviceIdSource) {
        device = deviceIdSource();
    } else if (auto c = qvl1000::global("CONST").as<qvl1000::qvAppConsts>()) {
        device = c->DEVICEID;
    }
    std::string part;
    // The loop variable is unsigned because isalnum and tolower are undefined for negative char
    // values.
    for (unsigned char ch : device)
        if (std::isalnum(ch) && part.size() < 8) part += static_cast<char>(std::tolower(ch));
    // Random characters fill up a short or empty device id, so the length stays n: "AB-12" becomes
    // "ab12", and devicePart(8) returns "ab12" plus four random characters.
    auto devicePart = [&](size_t n) {
        std::string p = part.substr(0, std::min(n, part.size()));
        return p + systemChars(n - p.size());
    };
    if (kind == "halfSize") return systemChars(4) + devicePart(4) + systemChars(3) + systemChars(5);
    if (kind == "referralCode")
        return systemChars(3) + "-" + devicePart(3) + "-" + systemChars(3) + "-" + systemChars(3);
    return systemChars(8) + devicePart(8) + systemChars(6) + systemChars(10);
}

// Each "comeBack" setting holds 0 for nothing pending, a due time in wall seconds, or -1 once its
// award is spent. Positive times are reset first, so every call counts the absence afresh, while
// -1 survives.
void Application::scheduleComeBackNotifications() {
    if (!manager) return;
    auto& m = *manager;
    for (const char* key : {"comeBack1", "comeBack2"})
        if (m.getLSItem(key, 0).toNumber(0) > 0) m.setLSItem(key, 0);
    if (!tutorialDone(*this, false)) {
        Log::info("Tutorial is active, skipping come-back notifications");
        return;
    }
    // The return at the end of the body leaves one notification per call: the second is reached
    // only when the first is at -1. With both at -1 nothing is scheduled.
    for (int n : {1, 2}) {
        const std::string key = "comeBack" + std::to_string(n);
        if (m.getLSItem(key, 0).toNumber(0) == -1) continue;
        const std::string base = "notifComeBack" + std::to_string(n);
        const double duration = data::models::tuning((base + "Duration").c_str(), n == 1 ? 259200 : 604800);
        const double reward = data::models::tuning((base + "Reward").c_str(), n == 1 ? 50 : 100);
        platform::native::NotificationOptions o;
        o.alert = util::formatv(L(base + "LocalMessage"), reward);
        o.badge = 1;
        o.custom = tbl({{"comeback", n}});
        if (auto* notes = platform::notifications()) notes->schedule(duration, o);
        // Stored even when there is no notification service, since the award depends on this time
        // and not on the notification.
        m.setLSItem(key, wallSeconds() + duration);
        return;
    }
}

// Returns true when an award popup was opened, at most one per call. The time away is noted before
// the tutorial test, so it is set even when no award is possible.
bool Application::checkForComeBackAward() {
    if (manager) session.set("timeAway", wallSeconds() - manager->lastupdatetime);
    if (!manager || !tutorialDone(*this, true)) return false;
    // The second, by default larger, award is tried first. If both are due, the first stays due
    // for a later call.
    for (int n : {2, 1}) {
        const std::string key = "comeBack" + std::to_string(n);
        const double due = manager->getLSItem(key, 0).toNumber(0);
        // Skips 0 and -1 as well as times still ahead: with a due time of 1000, a clock at 999
        // gives nothing and one at 1000 gives the award.
        if (due <= 0 || due > wallSeconds()) continue;
        const std::string base = "notifComeBack" + std::to_string(n);
        const double reward = data::models::tuning((base + "Reward").c_str(), n == 1 ? 50 : 100);
        // The setting is spent before the popup opens: a closed or lost popup cannot award twice.
        manager->setLSItem(key, -1);
        awardDialog(tbl({{"title", "notifComBackTitle"},
                         {"text", util::formatv(L(base + "GameMessage"), reward)},
                         {"reward", reward}}));
        return true;
    }
    return false;
}

// The optional "lsitem" setting is written at once, before the player answers, with true standing
// in for a missing "lsvalue". The coins follow only after the popup is closed.
void Application::awardDialog(const Value& options) {
    if (manager && options["lsitem"].isString())
        manager->setLSItem(options["lsitem"].str(), options["lsvalue"].isNil() ? Value(true) : options["lsvalue"]);
    const double reward = options["reward"].toNumber(0);
    // Shared on purpose: onOk and onCancel each hold a copy of the callback, and a plain captured
    // bool would let each of them pay once.
    auto given = std::make_shared<bool>(false);
    std::weak_ptr<Application> weak = std::static_pointer_cast<Application>(shared_from_this());
    auto give = [weak, reward, given] {
        if (*given) return;
        *given = true;
        platform::engine().timers.performWithDelay(800, [weak, reward](const Value&) {
            auto app = weak.lock();
            // A reward of zero or less ends here, so the popup can serve as a plain message
            // without sound or coins.
            if (!app || reward <= 0 || !app->manager) return;
            if (app->audio) app->audio->play("coinpickup");
            if (auto u = app->manager->sessionUser()) u->adjustCoins(tbl({{"coins", reward}}));
        });
    };
    util::frontPopups::Message m;
    m.kind = "Ok";
    m.title = options["title"].toString();
    m.body = options["text"].toString();
    m.icon = "art/menus/icon_piggy.png";
    m.onOk = give;
    m.onCancel = give;  // an outside tap closes it too: the reward is still given, once
    util::frontPopups::open(m);
}

void Application::onErrorEvent(const Value& event) {
    Log::info("APP: Received ERROR : {} - {}", event["title"].toString(), event["text"].toString());
    util::frontPopups::Message m;
    m.kind = "Ok";
    m.title = event["title"].toString();
    m.body = event["text"].toString();
    util::frontPopups::open(m);
}

}  // namespace game

// The push service's posts and device tags (util::push); the egg pushes are in pushEggs.cpp.
#include "game/addons/push.h"

#include "framework/Lumarind/lmLog.h"
#include "game/addons/addonNotifications.h"

namespace util {

void push::RegisterForNotifications() {
    ++registrations;
    Log::info("push: registration asked (no push service)");
}

void push::PostNotification(const platform::Value& options) {
    if (posted.size() >= kMaxRecorded) posted.erase(posted.begin());
    posted.push_back(options.isTable() ? platform::Value(options.table()->deepCopy()) : options);
    addons::notifications::post(addons::notifications::bodyOf(options), nullptr, nullptr);
}

bool push::SendTag(const std::string& key, const platform::Value& value) {
    // No device SDK here: the tag is kept for what asks, not sent.
    tags[key] = value;
    return false;
}

void push::CancelNetworkRequests() { addons::notifications::cancelNetworkRequests(); }

}  // namespace util

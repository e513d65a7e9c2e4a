#include "game/services/frontPopups.h"

#include "framework/Lumarind/lmLog.h"

namespace util::frontPopups {

OpenHook& openHook() {
    static OpenHook hook;
    return hook;
}
QueryHook& activeHook() {
    static QueryHook hook;
    return hook;
}
QueryHook& backKeyHook() {
    static QueryHook hook;
    return hook;
}

CloseHook& closeFirstHook() {
    static CloseHook hook;
    return hook;
}

void closeFirst() {
    if (auto& hook = closeFirstHook()) hook();
}

void open(const Message& message) {
    if (auto& hook = openHook()) {
        hook(message);
        return;
    }
    Log::error("No popup engine: {} popup \"{}\" not shown", message.kind, message.title);
}

bool active() {
    auto& hook = activeHook();
    return hook && hook();
}

bool handleBackKey() {
    auto& hook = backKeyHook();
    return hook && hook();
}

void resetHooks() {
    openHook() = nullptr;
    activeHook() = nullptr;
    backKeyHook() = nullptr;
    closeFirstHook() = nullptr;
}

}  // namespace util::frontPopups

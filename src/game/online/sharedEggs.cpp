#include "game/online/sharedEggs.h"

#include <vector>

#include "framework/Lumarind/lmLog.h"
#include "platform/core/engine.h"

namespace online {

using platform::Value;

namespace {

bool& timersOn() {
    static bool on = false;
    return on;
}

Answer& answer() {
    static Answer a;
    return a;
}

}  // namespace

namespace {
// The answers on their way (timers: an engine reset cancels them, and with them the slot).
std::vector<platform::TimerHandle>& inflight() {
    static std::vector<platform::TimerHandle> v;
    return v;
}
}  // namespace

bool requestPending() {
    auto& v = inflight();
    std::erase_if(v, [](const platform::TimerHandle& h) { return !h || !h->running(); });
    return !v.empty();
}

void sendRequest(const char* kind, const Value& request, ResultFn callback) {
    if (auto& a = answer()) {
        Value r = a(kind, request);
        if (callback) callback(r);
        return;
    }
    Log::info("Nestara: no native library; the request \"{}\" is refused", kind);
    inflight().push_back(platform::engine().timers.performWithDelay(2000, [callback](const Value&) {
        if (callback) callback(platform::tbl({{"resultcode", NR::kResultInvalidInitialization}}));
    }));
}

void socialActionUpdateMultiplayerEgg(const Value& request, ResultFn callback) {
    sendRequest("update", request, std::move(callback));
}
void socialActionDeleteMultiplayerEgg(const Value& request, ResultFn callback) {
    sendRequest("delete", request, std::move(callback));
}
void createMultiplayerUpdateTimers() { timersOn() = true; }
void cancelMultiplayerUpdateTimers() { timersOn() = false; }
bool multiplayerUpdateTimersActive() { return timersOn(); }
void setAnswer(Answer a) { answer() = std::move(a); }

}  // namespace online

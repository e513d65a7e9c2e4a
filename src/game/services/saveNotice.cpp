/*
 * Listens for save results and turns the first failure of a run into a popup. One flag, shared by
 * the listener and told(), silences later failures until a save succeeds or install runs again.
 */
#include "game/services/saveNotice.h"

#include "framework/Lumarind/lmLog.h"
#include "game/context.h"
#include "game/services/frontPopups.h"
#include "platform/core/runtime.h"

namespace util::saveNotice {

namespace {
struct State {
    platform::ListenerId listener = 0;
    bool told = false;
};
State& state() {
    static State s;
    return s;
}
}  // namespace

void install() {
    auto& s = state();
    // Without this removal a second install would leave two listeners answering each event.
    if (s.listener) platform::runtime().removeEventListener(s.listener);
    s.told = false;
    s.listener = platform::runtime().addEventListener("evtSaveWritten", [](const platform::Value& e) -> platform::Value {
        auto& st = state();
        if (e["ok"].truthy()) {
            st.told = false;
            return {};
        }
        // Not while the game closes: the popups are going away with it.
        if (auto app = game::context(); st.told || !app || app->isExiting) return {};
        // Set before the popup opens, so a failure reported while it is opening adds no second
        // one.
        st.told = true;
        Log::warn("APP: the game could not be saved ({}); telling the player", e["reason"].toString(""));
        frontPopups::Message m;
        m.title = "SAVE_FAILED_TITLE";
        m.body = "SAVE_FAILED_BODY";
        frontPopups::open(m);
        return {};
    });
}

bool told() { return state().told; }

}  // namespace util::saveNotice

#include "game/popups/castSpell.h"

#include "framework/Lumarind/lmLog.h"
#include "game/popups/base.h"
#include "game/util/l10n.h"
#include "platform/core/runtime.h"

namespace popups {

using platform::tbl;
using platform::Value;

namespace {

// One pending request per kind; completing it first forgets it, so it runs once.
struct Pending {
    Completion done;
    bool active = false;
    bool complete(const Value& result) {
        if (!active) return false;
        active = false;
        auto fn = std::move(done);
        done = nullptr;
        if (fn) fn(result);
        return true;
    }
};

Pending& spell() {
    static Pending p;
    return p;
}

// The stand-in's face: an OkCancel popup whose buttons answer ok / cancel.
void show(const std::string& title, const std::string& body, std::function<void()> ok, std::function<void()> cancel) {
    auto fn = [](std::function<void()> f) {
        return platform::fn([f](const platform::Args&) -> Value {
            if (f) f();
            return {};
        });
    };
    openTemplate("OkCancel", tbl({{"title", tbl({{"text", title}})},
                                  {"body", tbl({{"text", body}})},
                                  {"buttons", tbl({{"ok", tbl({{"onRelease", fn(std::move(ok))}})},
                                                   {"cancel", tbl({{"onRelease", fn(std::move(cancel))}})}})}}));
}

}  // namespace

namespace castSpell {
bool open(const Value& args, Completion onComplete) {
    const std::string id = args["spell"].toString();
    if (id.empty() || spell().active) {
        Log::warn("castSpell: cannot open ({})", id.empty() ? "no spell" : "one is pending");
        return false;
    }
    spell().active = true;
    spell().done = std::move(onComplete);
    show(L("CAST_SPELL_TITLE"), L("CAST_SPELL_BODY"), [] { answer("confirmed"); }, [] { answer("cancelled"); });
    return true;
}
bool pending() { return spell().active; }
bool answer(const std::string& state, double code) { return spell().complete(tbl({{"state", state}, {"code", code}})); }
}  // namespace castSpell

void openNestaraResultDialog(const Value& code) {
    Log::info("Nestara result {}", code.toString());
    openTemplate("Ok", tbl({{"title", tbl({{"text", L("NESTARA_RESULT_TITLE")}})},
                            {"body", tbl({{"text", L("NESTARA_RESULT_BODY") + " (" + code.toString() + ")"}})}}));
}

}  // namespace popups

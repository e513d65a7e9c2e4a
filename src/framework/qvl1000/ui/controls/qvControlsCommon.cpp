/*
 * Helpers behind the touch controls: frame time for glides, a short history of values with its
 * mean for release speed, and a watch on the global focus events. The watch registers two runtime
 * listeners and keeps their ids, with 0 meaning none.
 */
#include "framework/qvl1000/ui/controls/qvControlsCommon.h"

#include "framework/qvl1000/qvApplicationBase.h"
#include "framework/qvl1000/qvGlobals.h"
#include "framework/qvl1100/qvApplicationBase.h"
#include "framework/utils/InputFocusManager.h"

namespace qvl1000::controls {

using platform::Value;

double appFrameSeconds() {
    Value app = global("APP");
    if (auto a = app.as<qvl1100::qvApplicationBase>()) return a->fdiff;
    if (auto a = app.as<qvl1000::qvApplicationBase>()) return a->fdiff;
    return 0;
}

double mean(const std::vector<double>& values) {
    if (values.empty()) return 0;
    double sum = 0;
    for (double v : values) sum += v;
    return sum / static_cast<double>(values.size());
}

void pushRecent(std::vector<double>& values, double v, size_t n) {
    // With n = 3, pushing 4 onto {3, 2, 1} gives {4, 3, 2, 1}, then {4, 3, 2}.
    values.insert(values.begin(), v);
    if (values.size() > n) values.resize(n);
}

void FocusWatch::start(const std::shared_ptr<platform::Object>& owner, std::function<void()> onFocusGone) {
    // Dropping the earlier pair first keeps a restart from leaving listeners whose ids are lost.
    // An empty callback therefore just leaves the watch stopped.
    stop();
    if (!onFocusGone) return;
    // The owner is held weakly here, but the callback is copied into both listeners, so a strong
    // reference inside it would keep the owner alive until stop.
    std::weak_ptr<platform::Object> weak = owner;
    auto& rt = platform::runtime();
    gained_ = rt.addEventListener(utils::InputFocusManager::EVT_GAINED, [weak, onFocusGone](const Value& e) -> Value {
        auto self = weak.lock();
        if (self && e.get("targetowner").object() != self) onFocusGone();
        return {};
    });
    lost_ = rt.addEventListener(utils::InputFocusManager::EVT_LOST, [weak, onFocusGone](const Value&) -> Value {
        if (weak.lock()) onFocusGone();
        return {};
    });
}

void FocusWatch::stop() {
    auto& rt = platform::runtime();
    if (gained_) rt.removeEventListener(gained_);
    if (lost_) rt.removeEventListener(lost_);
    gained_ = lost_ = 0;
}

}  // namespace qvl1000::controls

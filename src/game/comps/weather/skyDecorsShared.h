#pragma once
// Helpers the sky decors share: a tween or a timer owned by the decor (its callback does nothing
// once the decor is destroyed) and the tap report.

#include <functional>

#include "game/comps/weather/skyDecor.h"

namespace comps {

platform::TransitionHandle tweenTo(SkyDecor& d, const platform::DisplayObjectPtr& obj, platform::TweenProps props, double ms,
                                   std::function<void()> done, const char* easing = "linear");
void afterMs(SkyDecor& d, double ms, std::function<void()> fn);
// Counts the tap of an event's decor and reports it (the environmental effects' setEventTapped).
void reportTapped(const platform::Value& event);

}  // namespace comps

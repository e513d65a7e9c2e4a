#pragma once
// The game's stock tweens: the feel of every button press, cancel and release, the pop of a
// bought item, the bounce-in of a badge, a wiggle, a scale pulse and an endless opacity pulse.
// Each starts platform transitions on a display object and, except bounceIn, returns the handle.
//
// The rest scale an object returns to on cancel and release is its userData's xScaleDefault and
// yScaleDefault (1 when absent); the buttons record them on the first press. A tint is applied
// only to an object that has a fill (never to a group).

#include <functional>

#include "platform/core/transition.h"
#include "platform/display/display.h"
#include "platform/value/value.h"

namespace util::transitions {

using Completion = std::function<void(const platform::DisplayObjectPtr&)>;

// Tuning fallbacks (the tuning table holds the values in use).
constexpr double kPressDarkening = 0.75;
constexpr double kPressTime = 80, kCancelTime = 100, kReleaseTime = 400;
constexpr double kPressedScale = 0.9;
constexpr double kPopTime = 400, kPopScale = 1.3;
constexpr double kStickerGlowFadeTime = 1000;

// Tween options of a time, a delay (ms) and an easing name.
platform::TransitionOptions timed(double time, double delay = 0, const char* easing = "linear");

// The release curve's progress at p (elapsed / duration): springs past 1, swings back, settles
// exactly at 1.
double overshoot(double p);

platform::TransitionHandle buttonPress(const platform::DisplayObjectPtr& object, Completion done = nullptr);
platform::TransitionHandle buttonPressRect(const platform::DisplayObjectPtr& object, Completion done = nullptr);
platform::TransitionHandle buttonCancel(const platform::DisplayObjectPtr& object, Completion done = nullptr);
platform::TransitionHandle buttonCancelRect(const platform::DisplayObjectPtr& object, Completion done = nullptr);
platform::TransitionHandle buttonRelease(const platform::DisplayObjectPtr& object, Completion done = nullptr);
// options: tranScaleGroup (keeps a top-left-origin group centred while it pops).
platform::TransitionHandle itemPurchased(const platform::DisplayObjectPtr& object, Completion done = nullptr,
                                         const platform::Value& options = {});
void bounceIn(const platform::DisplayObjectPtr& object);
// options: time 800, iterations 3, dx 15.
platform::TransitionHandle wiggle(const platform::DisplayObjectPtr& object, const platform::Value& options = {});
// options: scale 1.25 (written into the options when absent), time 400, iterations 1.
platform::TransitionHandle pulse(const platform::DisplayObjectPtr& object, const platform::Value& options = {});
// options: time (STICKER_GLOW_FADE_TIME), tag.
platform::TransitionHandle alphaPulse(const platform::DisplayObjectPtr& object, const platform::Value& options = {});

// The object's rest scale (userData xScaleDefault / yScaleDefault, 1 when absent).
double restXScale(const platform::DisplayObjectPtr& object);
double restYScale(const platform::DisplayObjectPtr& object);

}  // namespace util::transitions

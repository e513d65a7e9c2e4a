#pragma once
// The easing curves by themselves, as plain functions of (elapsed t, duration d, start b, change c).
// Every curve gives exactly b at t <= 0 and exactly b + c at t >= d (continuousLoop: b at both ends),
// so a transition that ends lands on its target without rounding drift. A duration <= 0 counts as
// already over.

#include <string_view>

namespace platform {

using EasingRaw = double (*)(double t, double d, double b, double c);

namespace easing {

double linear(double t, double d, double b, double c);
// Reaches b + c at half time and comes back to b at the end.
double continuousLoop(double t, double d, double b, double c);

#define HW_EASING_FAMILY(F)                                   \
    double in##F(double t, double d, double b, double c);     \
    double out##F(double t, double d, double b, double c);    \
    double inOut##F(double t, double d, double b, double c);  \
    double outIn##F(double t, double d, double b, double c);
HW_EASING_FAMILY(Quad)
HW_EASING_FAMILY(Cubic)
HW_EASING_FAMILY(Quart)
HW_EASING_FAMILY(Quint)
HW_EASING_FAMILY(Sine)
HW_EASING_FAMILY(Expo)
HW_EASING_FAMILY(Circ)
HW_EASING_FAMILY(Back)
HW_EASING_FAMILY(Elastic)
HW_EASING_FAMILY(Bounce)
#undef HW_EASING_FAMILY

// Back with overshoot s, Elastic with amplitude a (<= |c| means |c|) and period p (<= 0 means the
// family's default share of d).
double inBack(double t, double d, double b, double c, double s);
double outBack(double t, double d, double b, double c, double s);
double inElastic(double t, double d, double b, double c, double a, double p);
double outElastic(double t, double d, double b, double c, double a, double p);

constexpr double kBackOvershoot = 1.70158;

}  // namespace easing

// The built-in curve of a name ("linear", "inOutQuad", "outBounce", "continuousLoop" ...); null for
// an unknown name.
EasingRaw easingRawByName(std::string_view name);
// True for the curves whose end value is b (continuousLoop) rather than b + c.
bool easingEndsAtStart(EasingRaw f);

}  // namespace platform

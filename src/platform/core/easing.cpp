/*
 * Computes eased values and finds the curves by name. A curve takes the elapsed time t, the
 * duration d, the start value b and the change c, and returns the value at t. Most families need
 * just one raw curve on the unit square, which four templates mirror, halve and join into the in,
 * out, inOut and outIn forms. Back and Elastic take extra shape parameters, so those forms are
 * written out by hand.
 */
#include "platform/core/easing.h"

#include <cmath>
#include <string>

#include "platform/core/transition.h"

namespace platform {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The "in" curves on the unit square (0 < p < 1); out, inOut and outIn are built from them, which
// gives the same values as the usual per-curve formulas.
double quadIn(double p) { return p * p; }
double cubicIn(double p) { return p * p * p; }
double quartIn(double p) { return p * p * p * p; }
double quintIn(double p) { return p * p * p * p * p; }
double sineIn(double p) { return 1 - std::cos(p * (kPi / 2)); }
double expoIn(double p) { return std::pow(2.0, 10 * (p - 1)); }
// The fmax keeps sqrt from getting a negative number, and so returning NaN, should p pass 1.
double circIn(double p) { return 1 - std::sqrt(std::fmax(0.0, 1 - p * p)); }
// Four arcs of one parabola, each shifted to its own low point at 0, 0.75, 0.9375 and 0.984375,
// and meeting at 1. For p = 0.5 the second arc applies: p becomes about -0.04545, its term is
// 0.015625, and the result is 0.765625.
double bounceOut(double p) {
    if (p < 1 / 2.75) return 7.5625 * p * p;
    if (p < 2 / 2.75) {
        p -= 1.5 / 2.75;
        return 7.5625 * p * p + 0.75;
    }
    if (p < 2.5 / 2.75) {
        p -= 2.25 / 2.75;
        return 7.5625 * p * p + 0.9375;
    }
    p -= 2.625 / 2.75;
    return 7.5625 * p * p + 0.984375;
}
double bounceIn(double p) { return 1 - bounceOut(1 - p); }
// Negative while p is below s / (s + 1), which is the pull back before the start. With s = 1, p =
// 0.25 gives -0.03125.
double backIn(double p, double s) { return p * p * ((s + 1) * p - s); }

// Exact ends; otherwise the fraction of the way.
#define HW_EASING_ENDS(t, d, b, c) \
    if ((d) <= 0 || (t) >= (d)) return (b) + (c); \
    if ((t) <= 0) return (b);

// The macro returns early at both ends and for d <= 0, so F sees only 0 < t / d < 1 and there is
// no division by zero. With quadIn, t 250, d 1000, b 10 and c 100 the result is 16.25.
template <double (*F)(double)> double easeIn(double t, double d, double b, double c) {
    HW_EASING_ENDS(t, d, b, c)
    return b + c * F(t / d);
}
template <double (*F)(double)> double easeOut(double t, double d, double b, double c) {
    HW_EASING_ENDS(t, d, b, c)
    return b + c * (1 - F(1 - t / d));
}
// Each half runs F at double speed over half the change, the second one mirrored. The same example
// gives F(0.5) / 2 = 0.125, so 22.5.
template <double (*F)(double)> double easeInOut(double t, double d, double b, double c) {
    HW_EASING_ENDS(t, d, b, c)
    double p = t / d;
    return p < 0.5 ? b + c * F(2 * p) / 2 : b + c * (1 - F(2 - 2 * p) / 2);
}
template <double (*F)(double)> double easeOutIn(double t, double d, double b, double c) {
    HW_EASING_ENDS(t, d, b, c)
    double p = t / d;
    if (p < 0.5) return b + c * (1 - F(1 - 2 * p)) / 2;
    // The second half starts exactly half-way (expo's "in" curve is not 0 at 0).
    double q = 2 * p - 1;
    // expoIn(0) is 2^-10, about 0.00098, so without this case the curve would jump slightly at the
    // middle.
    return q <= 0 ? b + c / 2 : b + c / 2 + c * F(q) / 2;
}

// An amplitude below the change is raised to c, sign included, and s becomes a quarter period,
// which is what asin(1) would give. Otherwise c / a lies within -1 to 1, as asin needs. Callers
// must return early for c == 0, since a and c both 0 would divide 0 by 0, and must pass a period
// that is not 0.
double elasticInRaw(double p, double d, double c, double a, double period) {
    // Penner's form, in milliseconds as the curve was defined.
    double s;
    if (a < std::fabs(c)) {
        a = c;
        s = period / 4;
    } else {
        s = period / (2 * kPi) * std::asin(c / a);
    }
    double q = p - 1;
    return -(a * std::pow(2.0, 10 * q) * std::sin((q * d - s) * (2 * kPi) / period));
}
// Here the swing dies away around the target, hence the c added at the end. At p = 0 with the
// raised amplitude the sine term is -c, so the curve starts at 0.
double elasticOutRaw(double p, double d, double c, double a, double period) {
    double s;
    if (a < std::fabs(c)) {
        a = c;
        s = period / 4;
    } else {
        s = period / (2 * kPi) * std::asin(c / a);
    }
    return a * std::pow(2.0, -10 * p) * std::sin((p * d - s) * (2 * kPi) / period) + c;
}

}  // namespace

namespace easing {

double linear(double t, double d, double b, double c) {
    HW_EASING_ENDS(t, d, b, c)
    return b + c * (t / d);
}

// Goes out to b + c at half time and comes back, so the macro, which ends at b + c, does not fit.
// With b 0, c 100 and d 1000 it gives 50 at 250, 100 at 500 and 50 at 750.
double continuousLoop(double t, double d, double b, double c) {
    if (d <= 0 || t >= d || t <= 0) return b;
    double p = t / d;
    return p < 0.5 ? b + c * (2 * p) : b + c * (2 - 2 * p);
}

// Pastes the family name into four ordinary functions with one shared signature, so that the name
// table can hold their addresses.
#define HW_EASING_DEFINE(F, raw)                                                                     \
    double in##F(double t, double d, double b, double c) { return easeIn<raw>(t, d, b, c); }         \
    double out##F(double t, double d, double b, double c) { return easeOut<raw>(t, d, b, c); }       \
    double inOut##F(double t, double d, double b, double c) { return easeInOut<raw>(t, d, b, c); }   \
    double outIn##F(double t, double d, double b, double c) { return easeOutIn<raw>(t, d, b, c); }
HW_EASING_DEFINE(Quad, quadIn)
HW_EASING_DEFINE(Cubic, cubicIn)
HW_EASING_DEFINE(Quart, quartIn)
HW_EASING_DEFINE(Quint, quintIn)
HW_EASING_DEFINE(Sine, sineIn)
HW_EASING_DEFINE(Expo, expoIn)
HW_EASING_DEFINE(Circ, circIn)
#undef HW_EASING_DEFINE

double inBounce(double t, double d, double b, double c) { return easeIn<bounceIn>(t, d, b, c); }
// bounceOut is the defining curve: b + c * bounceOut(p) directly, without 1 - (1 - x) rounding.
double outBounce(double t, double d, double b, double c) { return easeIn<bounceOut>(t, d, b, c); }
double inOutBounce(double t, double d, double b, double c) { return easeInOut<bounceIn>(t, d, b, c); }
double outInBounce(double t, double d, double b, double c) { return easeOutIn<bounceIn>(t, d, b, c); }

double inBack(double t, double d, double b, double c, double s) {
    HW_EASING_ENDS(t, d, b, c)
    return b + c * backIn(t / d, s);
}
double outBack(double t, double d, double b, double c, double s) {
    HW_EASING_ENDS(t, d, b, c)
    return b + c * (1 - backIn(1 - t / d, s));
}
double inBack(double t, double d, double b, double c) { return inBack(t, d, b, c, kBackOvershoot); }
double outBack(double t, double d, double b, double c) { return outBack(t, d, b, c, kBackOvershoot); }
double inOutBack(double t, double d, double b, double c) {
    HW_EASING_ENDS(t, d, b, c)
    // The usual curve overshoots a little more when it does both ends.
    double s = kBackOvershoot * 1.525;
    double p = t / d;
    return p < 0.5 ? b + c * backIn(2 * p, s) / 2 : b + c * (1 - backIn(2 - 2 * p, s) / 2);
}
// backIn is exactly 0 at 0, so the second half starts at b + c / 2 without the special case
// easeOutIn has.
double outInBack(double t, double d, double b, double c) {
    HW_EASING_ENDS(t, d, b, c)
    double s = kBackOvershoot;
    double p = t / d;
    return p < 0.5 ? b + c * (1 - backIn(1 - 2 * p, s)) / 2 : b + c / 2 + c * backIn(2 * p - 1, s) / 2;
}

double inElastic(double t, double d, double b, double c, double a, double p) {
    HW_EASING_ENDS(t, d, b, c)
    if (c == 0) return b;
    // A period of 0 or less selects 0.3 of the duration, 300 ms for d = 1000. The short overload
    // passes 0 for both a and p to get the defaults.
    if (p <= 0) p = d * 0.3;
    return b + elasticInRaw(t / d, d, c, a, p);
}
double outElastic(double t, double d, double b, double c, double a, double p) {
    HW_EASING_ENDS(t, d, b, c)
    if (c == 0) return b;
    if (p <= 0) p = d * 0.3;
    return b + elasticOutRaw(t / d, d, c, a, p);
}
double inElastic(double t, double d, double b, double c) { return inElastic(t, d, b, c, 0, 0); }
double outElastic(double t, double d, double b, double c) { return outElastic(t, d, b, c, 0, 0); }
double inOutElastic(double t, double d, double b, double c) {
    HW_EASING_ENDS(t, d, b, c)
    if (c == 0) return b;
    double p = t / d;
    double period = d * (0.3 * 1.5);
    // Each half is the in or out curve over half the change, on the doubled clock.
    if (p < 0.5) return b + elasticInRaw(2 * p, d, c / 2, 0, period);
    return b + c / 2 + elasticOutRaw(2 * p - 1, d, c / 2, 0, period);
}
double outInElastic(double t, double d, double b, double c) {
    HW_EASING_ENDS(t, d, b, c)
    if (t < d / 2) return outElastic(t * 2, d, b, c / 2);
    return inElastic(t * 2 - d, d, b + c / 2, c / 2);
}

}  // namespace easing

#undef HW_EASING_ENDS

namespace {
struct NamedEasing {
    const char* name;
    EasingRaw fn;
};

#define HW_EASING_NAMES(F) \
    {"in" #F, easing::in##F}, {"out" #F, easing::out##F}, {"inOut" #F, easing::inOut##F}, {"outIn" #F, easing::outIn##F},
// Back and Elastic also have longer overloads; the type of fn picks the four-argument ones. Names
// must match whole and in case, so "Linear" finds nothing.
const NamedEasing kEasings[] = {
    {"linear", easing::linear},
    {"continuousLoop", easing::continuousLoop},
    HW_EASING_NAMES(Quad) HW_EASING_NAMES(Cubic) HW_EASING_NAMES(Quart) HW_EASING_NAMES(Quint)
    HW_EASING_NAMES(Sine) HW_EASING_NAMES(Expo) HW_EASING_NAMES(Circ) HW_EASING_NAMES(Back)
    HW_EASING_NAMES(Elastic) HW_EASING_NAMES(Bounce)
};
#undef HW_EASING_NAMES
}  // namespace

EasingRaw easingRawByName(std::string_view name) {
    for (const auto& e : kEasings)
        if (name == e.name) return e.fn;
    return nullptr;
}

// Every other curve in the table ends at b + c, so code that sets a final value itself has to ask
// this first.
bool easingEndsAtStart(EasingRaw f) { return f == &easing::continuousLoop; }

EasingFn easingByName(std::string_view name) {
    EasingRaw f = easingRawByName(name);
    if (!f) return nullptr;
    return EasingFn(f);
}

}  // namespace platform

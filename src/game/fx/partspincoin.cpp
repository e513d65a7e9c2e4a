/*
 * Moves a coin through three states: bouncing inside its box, sliding on the floor, and flying
 * straight to a target. The base particle steps x and y first; update then corrects them for
 * flight, walls and floor and writes position and scale to the display objects. timetotarget
 * selects the flight, which skips the wall and floor tests, and onground selects the slide. init
 * has to run first, because the box, the half sizes and minScale come from it.
 */
#include "game/fx/partspincoin.h"

#include <cmath>
#include <numbers>

#include "game/art/sheets.h"
#include "game/util/random.h"

namespace fx {

using platform::Value;

namespace {

std::optional<double> number(const Value& t, const char* key) {
    Value v = t[key];
    if (!v.isNumber() || !std::isfinite(v.toNumber())) return std::nullopt;
    return v.toNumber();
}

// Milliseconds a turn. An absent or unknown setting gives the slow cycle, as does "custom" without
// a usable spinspeed.
double spinCycle(const Value& pargs) {
    const std::string s = pargs["spinsetting"].toString("slow");
    if (s == "fast") return partspincoin::kFast;
    if (s == "turbo") return partspincoin::kTurbo;
    if (s == "custom") return number(pargs, "spinspeed").value_or(partspincoin::kSlow);
    return partspincoin::kSlow;
}

}  // namespace

platform::SpriteObjectPtr partspincoin::makeSpinSprite(const platform::GroupPtr& g, const Value& pargs) {
    auto sheet = art::newSheet(kSpinSheet);
    if (!sheet) return nullptr;
    auto s = platform::display::newSprite(
        g, sheet, platform::tbl({{"name", "spin"}, {"start", 1}, {"count", 4}, {"time", spinCycle(pargs)}, {"loopCount", 0}}));
    if (!s) return nullptr;
    s->setFrame(static_cast<int>(util::random(1, 4)));
    s->play();
    return s;
}

void partspincoin::init(const Value& options) {
    qvl1000::qv2DParticle::init(options);
    alphaDie = false;
    Value pargs = options["pargs"].isTable() ? options["pargs"] : Value(platform::Table::make());
    auto g = group();
    fakeSpin = pargs["useFakeSpin"].truthy();
    if (g) {
        if (fakeSpin) image = platform::display::newImage(g, kFlatCoin);
        else if (pargs["source"].isString()) image = platform::display::newImage(g, pargs["source"].str());
        else image = makeSpinSprite(g, pargs);
    }
    minx = number(pargs, "minx").value_or(left);
    maxx = number(pargs, "maxx").value_or(right);
    miny = number(pargs, "miny").value_or(up);
    maxy = number(pargs, "maxy").value_or(down);
    dampx = number(pargs, "dampx").value_or(dampx);
    dampy = number(pargs, "dampy").value_or(dampy);
    grounddampening = number(pargs, "grounddampening").value_or(grounddampening);
    spinspeed = number(pargs, "spinspeed").value_or(spinspeed);
    hostFn = pargs["fn"];
    // The layer's clean-up calls fn(coin, true, arg): the host's callback hears true for the kind.
    if (hostFn.isFunction()) {
        // fn is stored on the coin itself, so a strong pointer in the closure would keep the coin
        // alive.
        std::weak_ptr<partspincoin> weak = std::static_pointer_cast<partspincoin>(shared_from_this());
        fn = platform::fn([weak](const platform::Args& a) -> Value {
            auto s = weak.lock();
            if (!s || !s->hostFn.isFunction()) return {};
            Value cb = s->hostFn;
            cb.call({Value(std::static_pointer_cast<platform::Object>(s)), Value(true), a.size() > 2 ? a[2] : Value()});
            return {};
        });
    }
    flystart = number(pargs, "flystart");
    flytime = number(pargs, "flytime");
    flyvelocity = number(pargs, "flyvelocity");
    if (pargs["flytarget"].isTable())
        flytarget = platform::Point{pargs["flytarget"]["x"].toNumber(0), pargs["flytarget"]["y"].toNumber(0)};
    noscaleduringfollow = pargs["noscaleduringfollow"].truthy();
    scaleVelocity = number(pargs, "scaleVelocity");
    auto svMin = number(pargs, "scaleVelocityMin"), svMax = number(pargs, "scaleVelocityMax");
    if (svMin && svMax) scaleVelocity = util::original_random() * (*svMax - *svMin) + *svMin;
    auto ssMin = number(pargs, "spinspeedMin"), ssMax = number(pargs, "spinspeedMax");
    if (fakeSpin) {
        if (ssMin && ssMax) spinspeed = util::original_random() * (*ssMax - *ssMin) + *ssMin;
        spinvel = util::random() * std::numbers::pi;
        side = static_cast<int>(util::random(1, 2));
    }
    if (g && !pargs["notouch"].truthy()) {
        std::weak_ptr<partspincoin> weak = std::static_pointer_cast<partspincoin>(shared_from_this());
        g->addEventListener("touch", [weak](const Value&) -> Value {
            if (auto s = weak.lock(); s && !s->destroyed()) {
                s->tell("touch");
                s->onSettle();
            }
            return Value(false);  // objects below see the touch too
        });
    }
    coinwidth = image ? image->width() : 0;
    scale = number(pargs, "scale").value_or(1);
    // The scale that leaves the picture one point wide: 0.02 for a 50-point coin. Without a
    // picture coinwidth is 0, and the 1 avoids dividing by it.
    minScale = coinwidth > 0 ? 1 / coinwidth : 1;
    // Measured once, before update scales the image, so later growth or squeezing does not shift
    // the wall and floor tests.
    if (g) {
        halfw = g->contentWidth() / 2;
        halfh = g->contentHeight() / 2;
    }
}

void partspincoin::tell(const std::string& kind) {
    if (report) report(*this, kind);
    if (hostFn.isFunction()) hostFn.call({Value(std::static_pointer_cast<platform::Object>(shared_from_this())), Value(kind)});
}

// Called by the floor test and by a touch, so a coin can come to rest in mid-air. vx is kept, and
// update slides the coin to a stop.
void partspincoin::onSettle() {
    tell("settle");
    onground = true;
    gy = ay = vy = 0;
}

// Swaps physics for a timed path: speeds and accelerations are cleared so that the base step adds
// no motion of its own.
void partspincoin::flytotarget(std::optional<platform::Point> target, double timeMs) {
    flytarget = target.value_or(platform::Point{0, 0});
    timetotarget = timeMs / 1000;
    followtime = 0;
    // With both at 1 the elapsed share is already at least 1 on the next step, and nothing divides
    // by zero.
    if (*timetotarget <= 0) timetotarget = followtime = 1;  // arrives on the next step
    startx = x, starty = y, startscale = scale;
    diffx = flytarget->x - x, diffy = flytarget->y - y;
    gx = gy = gz = ax = ay = az = vx = vy = vz = 0;
    scaleVelocity.reset();
    ignoreLeft = ignoreRight = ignoreDown = ignoreTop = true;
}

void partspincoin::updatefollow(double dt) {
    followtime += dt;
    double t = followtime / *timetotarget;
    if (t >= 1) {
        t = 1;
        x = startx + diffx, y = starty + diffy;
        if (auto g = group()) g->setPosition(x, y);
        tell("arrived");
        cancelFly();
        die();
        return;
    }
    if (!noscaleduringfollow) {
        scale = std::max((1 - t) * startscale, minScale);
        if (image) image->setScale(scale, scale);
    }
    x = startx + diffx * t, y = starty + diffy * t;
    if (auto g = group()) g->setPosition(x, y);
}

// Clearing timetotarget hands the coin back to the wall and floor tests. The speeds, gravity and
// growth that flytotarget cleared are not restored.
void partspincoin::cancelFly() {
    flystart.reset(), timetotarget.reset(), flytime.reset(), flyvelocity.reset(), flytarget.reset();
    followtime = startx = starty = diffx = diffy = 0;
    startscale = 1;
}

void partspincoin::update() {
    const double dt = frameSeconds() * timek;
    qvl1000::qv2DParticle::update();
    if (dead || destroyed()) return;
    if (flystart) {
        *flystart -= frameSeconds() * 1000;  // real frame time: timek does not shorten the wait
        if (*flystart <= 0) {
            flystart.reset();
            std::optional<double> time = flytime;
            // Measured at departure, since the coin may have moved during the wait: 300 points at
            // 600 a second take 500 ms.
            if (flyvelocity && *flyvelocity > 0 && flytarget)
                time = std::hypot(flytarget->x - x, flytarget->y - y) / *flyvelocity * 1000;
            flytotarget(flytarget, time.value_or(0));
        }
    }
    double k = 1;
    // spinvel is an angle kept between 0 and pi, where the sine is not negative. Passing pi is
    // half a turn and swaps the side; side 2 is tinted slightly blue.
    if (fakeSpin) {
        k = std::sin(spinvel);
        if (coinwidth * k < 1) k = minScale;  // a 1-point sliver, never mirrored
        spinvel += spinspeed * dt;
        if (spinvel > std::numbers::pi) {
            spinvel -= std::numbers::pi;
            side = side == 1 ? 2 : 1;
        }
        if (auto img = std::dynamic_pointer_cast<platform::ImageObject>(image)) {
            if (side == 1) img->setFillColor(1, 1, 1);
            else img->setFillColor(0.9, 0.9, 1);
        }
    }
    if (scaleVelocity) {
        scale += *scaleVelocity * dt;
        if (scale > scaleclamp) {
            scale = scaleclamp;
            scaleVelocity.reset();
        }
    }
    if (image) image->setScale(k * scale, scale);
    if (timetotarget) {
        updatefollow(dt);
        return;
    }
    // x is also put back at the wall, or a coin still beyond it would have vx flipped again on the
    // next step.
    if (x - halfw < minx) {
        vx = -vx * dampx;
        x = minx + halfw;
    } else if (x + halfw > maxx) {
        vx = -vx * dampx;
        x = maxx - halfw;
    }
    if (!onground) {
        // The speed ay adds in one step; a slower rebound settles the coin. With ay 600 and dt
        // 1/30 the limit is 20, so at dampy 0.5 a fall at 36 rebounds at 18 and rests, while one
        // at 50 bounces on.
        const double threshold = std::abs(ay * dt);
        if (y + halfh > maxy) {
            y = maxy - halfh;
            vy = -vy * dampy;
            if (std::abs(vy) < threshold) onSettle();
        } else if (y - halfh < miny) {
            y = miny + halfh;
            vy = -vy * dampy;
        }
    } else {
        // The power of dt makes the slide independent of the frame rate: at 0.4, a speed of 100 is
        // about 63 after half a second and 40 after one. Decay alone would not reach zero, hence
        // the cut below 1.
        vx *= std::pow(grounddampening, dt);
        if (std::abs(vx) < 1) vx = 0;
    }
    if (auto g = group()) g->setPosition(x, y);
}

// "destroy" must go out before the callbacks are cleared. tell uses shared_from_this for the
// host's function, so a shared_ptr must still own the coin here.
void partspincoin::teardown() {
    tell("destroy");
    report = nullptr;
    hostFn = Value();
    fn = Value();
    qvl1000::qv2DParticle::teardown();
}

}  // namespace fx

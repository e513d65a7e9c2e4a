// The effect makers beyond pulse and hover.

#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "game/addons/addonDisplayEffects.h"

#include "game/art/sheets.h"
#include "platform/display/sprite.h"
#include "game/util/random.h"
#include "game/util/vectorx.h"
#include "platform/core/easing.h"
#include "platform/core/engine.h"
#include "platform/core/seams.h"
#include "platform/display/image.h"

namespace addons {

using platform::Point;
using platform::Value;

namespace {

constexpr const char* kFinger = "art/global_assets/tutorial/finger_point.png";
constexpr const char* kSparkleSheet = "art/particles/hatchparts.png";
constexpr double kPi = 3.14159265358979323846;

// Anything that is not a table, a nil included, becomes an empty one, so the makers can index the
// result without checks and let the defaults apply.
Value optionsOf(const Value& v) { return v.isTable() ? v : platform::tbl(); }

// Turns a pointer to an image, sprite or other object into the pointer type that the transitions
// take.
platform::TweenablePtr tweenable(const std::shared_ptr<platform::Tweenable>& t) { return t; }

// A curve that goes there over the first half and back over the second.
platform::EasingFn thereAndBack(platform::EasingRaw half) {
    // The second half starts at b + c with the change reversed, so the curve ends where it began
    // and an endless tween repeats without a jump. With b = -2, c = 3 and d = 400, inOutQuad gives
    // -0.5 at 100 ms, 1 at 200 ms and -2 again at 400 ms.
    return [half](double t, double d, double b, double c) {
        double h = d / 2;
        // A tween of no length stays at its start value, and the halves never divide by a zero
        // duration.
        if (h <= 0) return b;
        return t < h ? half(t, h, b, c) : half(t - h, h, b + c, -c);
    };
}

// The content position of an object's origin, or the record's x, y (0 when absent).
Point pointOf(const Value& target, const Value& opts) {
    // A display object wins over a table, and the options' own x and y count only when the target
    // is neither. The position is read once per call, so a caller that must follow a moving target
    // has to ask again, as stepSparkle does.
    if (auto obj = target.as<platform::DisplayObject>()) return obj->localToContent(0, 0);
    if (target.isTable()) return {target["x"].toNumber(), target["y"].toNumber()};
    return {opts["x"].toNumber(), opts["y"].toNumber()};
}

// Built on the first call and then shared by every sparkle of every engine. The frames count from
// 1 and spawnSparkle draws the third.
platform::ImageSheetPtr sparkleSheet() {
    static platform::ImageSheetPtr sheet;
    if (!sheet)
        sheet = platform::display::newImageSheet(
            kSparkleSheet,
            platform::tbl({{"frames", platform::arr({platform::tbl({{"x", Value(3)}, {"y", Value(266)}, {"width", Value(177)}, {"height", Value(177)}}),
                                                     platform::tbl({{"x", Value(254)}, {"y", Value(252)}, {"width", Value(216)}, {"height", Value(216)}}),
                                                     platform::tbl({{"x", Value(3)}, {"y", Value(3)}, {"width", Value(249)}, {"height", Value(261)}}),
                                                     platform::tbl({{"x", Value(254)}, {"y", Value(3)}, {"width", Value(242)}, {"height", Value(247)}})})}}));
    return sheet;
}

}  // namespace

platform::GroupPtr addonDisplayEffects::ownGroup(const Value&) { return platform::display::newGroup(); }

// x and y are content coordinates and are converted for the group here. The image starts at alpha
// 0, so a caller has to start a fade-in itself, as pointto and follow do.
platform::ImageObjectPtr addonDisplayEffects::finger(const platform::GroupPtr& group, double x, double y,
                                                     const Value& opts) {
    auto img = platform::display::newImage(group, kFinger);
    Point at = group->contentToLocal(x, y);
    img->setPosition(at.x, at.y);
    img->setScale(opts["xScale"].toNumber(1), opts["yScale"].toNumber(1));
    img->setAlpha(0);
    return img;
}

// ---- Effects on an object ----

std::optional<int> addonDisplayEffects::objectOnly(const Value& options, const char* name) {
    // The shared maker for effects without tweens or a frame step. A missing object and a refused
    // registration both give none. The uid is read only after AddToActive, because the record
    // holds 0 until it is registered.
    Value opts = optionsOf(options);
    if (opts["object"].isNil()) return std::nullopt;
    auto rec = std::make_shared<EffectRecord>();
    rec->effect = name;
    if (!AddToActive(opts, rec)) return std::nullopt;
    return rec->uid;
}

std::optional<int> addonDisplayEffects::shake(const Value& o) {
    const platform::seams::Options checked("effect.shake", o);
    return objectOnly(o, "shake");
}
std::optional<int> addonDisplayEffects::singletap(const Value& o) {
    const platform::seams::Options checked("effect.singletap", o);
    // The record's name is "singletap_tap" and not the method's name, so a search by effect name
    // has to use this string.
    return objectOnly(o, "singletap_tap");
}
std::optional<int> addonDisplayEffects::pinch(const Value& o) {
    const platform::seams::Options checked("effect.pinch", o);
    return objectOnly(o, "pinch");
}
std::optional<int> addonDisplayEffects::swing(const Value& o) {
    const platform::seams::Options checked("effect.swing", o);
    return objectOnly(o, "swing");
}

std::optional<int> addonDisplayEffects::exposureLoop(const Value& options, const char* name, double time, double from,
                                                     double to, platform::EasingRaw half) {
    // The shared maker of glow, brighten and pulow. It tweens the parameters of the fill effect
    // rather than the object, so the effect's tag is what ties the tween to the record when the
    // effect is cancelled.
    Value opts = optionsOf(options);
    if (opts["object"].isNil()) return std::nullopt;
    auto rec = std::make_shared<EffectRecord>();
    rec->effect = name;
    if (!AddToActive(opts, rec)) return std::nullopt;
    auto obj = rec->object.lock();
    auto fx = platform::makeFillEffect("filter.exposure");
    // The tween runs from the value it finds, so the start exposure has to be in place before it
    // begins.
    fx->params->set("exposure", from);
    obj->setFillEffect(fx);
    platform::TransitionOptions t;
    t.time = time;
    // Zero iterations means without end, so nothing here marks the record dead and the loop lasts
    // until the effect is cancelled.
    t.iterations = 0;
    t.tag = effectTag(rec->uid);
    t.easingFn = thereAndBack(half);
    platform::engine().transitions.to(fx->params, {{"exposure", to}}, std::move(t));
    return rec->uid;
}

std::optional<int> addonDisplayEffects::glow(const Value& options) {
    const platform::seams::Options checked("effect.glow", options);
    Value opts = optionsOf(options);
    // The exposure peaks at half the time: with the default 400 ms it reaches 0.5 at 200 ms and is
    // back at 0.1 at 400 ms.
    return exposureLoop(opts, "glow", opts["time"].toNumber(400), 0.1, 0.5, platform::easing::inOutQuad);
}

std::optional<int> addonDisplayEffects::brighten(const Value& options) {
    const platform::seams::Options checked("effect.brighten", options);
    Value opts = optionsOf(options);
    return exposureLoop(opts, "brighten", opts["time"].toNumber(400), opts["startExposure"].toNumber(-2),
                        opts["endExposure"].toNumber(1), platform::easing::inOutQuad);
}

std::optional<int> addonDisplayEffects::pulow(const Value& options) {
    const platform::seams::Options checked("effect.pulow", options);
    Value opts = optionsOf(options);
    // exposureLoop registers the record and starts the exposure tween, and a second tween for the
    // scales is added to the same record below.
    double start = opts["startIntensity"].toNumber(0), end = opts["endIntensity"].toNumber(1.2);
    // scale and exposure share one linear there-and-back curve, started together
    auto id = exposureLoop(opts, "pulow", opts["time"].toNumber(300), start, end, platform::easing::linear);
    if (!id) return id;
    auto [rec, at] = GetEffect(*id);
    auto obj = rec->object.lock();
    platform::TransitionOptions t;
    // This time and its default of 300 must match the ones given to exposureLoop above, and both
    // curves must stay linear, or the glow drifts away from the size.
    t.time = opts["time"].toNumber(300);
    t.iterations = 0;
    t.tag = effectTag(*id);
    t.easingFn = thereAndBack(platform::easing::linear);
    // The peak is a factor of the scale in the snapshot, not an absolute scale: an object that
    // starts at 0.5 grows to 0.7 with the default 1.4. Both axes keep their own start scale, so a
    // stretched or mirrored object keeps its shape when the factors are equal.
    platform::engine().transitions.to(tweenable(obj),
                                      {{"xScale", rec->xScale * opts["xScale"].toNumber(1.4)},
                                       {"yScale", rec->yScale * opts["yScale"].toNumber(1.4)}},
                                      std::move(t));
    return id;
}

std::optional<int> addonDisplayEffects::enlarge(const Value& options) {
    const platform::seams::Options checked("effect.enlarge", options);
    Value opts = optionsOf(options);
    auto id = objectOnly(opts, "enlarge");
    if (!id) return id;
    auto [rec, at] = GetEffect(*id);
    // Multiplies the snapshot taken at registration, so the order matters: objectOnly has to store
    // the start scale before it is changed here. A start scale of 2 with xScale 1.5 gives 3.
    if (auto obj = rec->object.lock())
        obj->setScale(rec->xScale * opts["xScale"].toNumber(1), rec->yScale * opts["yScale"].toNumber(1));
    return id;
}

std::optional<int> addonDisplayEffects::bounce(const Value& options) {
    const platform::seams::Options checked("effect.bounce", options);
    Value opts = optionsOf(options);
    if (opts["object"].isNil()) return std::nullopt;
    auto rec = std::make_shared<EffectRecord>();
    rec->effect = "bounce";
    // The velocity is in points per second with up as negative, and r.y from the snapshot is the
    // rest height. The step does nothing once the object is gone, since the record holds it only
    // weakly.
    rec->step = [](EffectRecord& r, double dt) {
        auto obj = r.object.lock();
        if (!obj) return;
        // Counts down in seconds; when it runs out one upward kick of about 75 is added and the
        // count starts again at 3.
        r.timery -= dt;
        double kick = 0;
        if (r.timery < 0) {
            kick = util::vectorx::getRandomValueF(-75.0, 7).value_or(-75);
            r.timery = 3;
        }
        double dy = obj->y() - r.y;
        // The spring pulls towards the rest height in proportion to the distance, then the kick is
        // added and the sum is damped. At rest with a velocity of 0, a kick of -75 gives -75 *
        // 0.96 = -72, which lifts the object 1.44 points in a step of 0.02 seconds.
        r.vely = (r.vely - r.ky * dy * dt + kick) * r.dampy;
        obj->setY(obj->y() + r.vely * dt);
        if (obj->y() > r.y) {  // below its rest height (y grows downward)
            obj->setY(r.y);
            // Only a downward velocity is turned round. Flipping one that already points up would
            // drive the object back into the floor.
            if (r.vely > 0) r.vely = -r.vely;
        }
    };
    if (!AddToActive(opts, rec)) return std::nullopt;
    return rec->uid;
}

// ---- Fingers ----

std::optional<int> addonDisplayEffects::pointto(const Value& options) {
    // The finger rests on the line from the target through the angle and moves along it. With a
    // target at (200, 200) and the defaults, a is (300, 200), the direction is (-1, 0) and f is
    // (350, 200), so the finger swings between x 350 and x 300. Nothing here ends the effect, so
    // it runs until it is cancelled.
    const platform::seams::Options checked("effect.pointto", options);
    Value opts = optionsOf(options);
    Point p = pointOf(opts["target"], opts);
    p.x += opts["offsetx"].toNumber();
    p.y += opts["offsety"].toNumber();
    double angle = opts["angle"].toNumber(0) * kPi / 180, radius = opts["radius"].toNumber(100);
    double offset = opts["offset"].toNumber(50), time = opts["time"].toNumber(1999);
    // The sine is subtracted because y grows downward: an angle of 90 puts the finger above the
    // target.
    Point a{p.x + radius * std::cos(angle), p.y - radius * std::sin(angle)};
    double dx = p.x - a.x, dy = p.y - a.y, len = std::hypot(dx, dy);
    // With a radius of 0 there is no direction to normalise; dx and dy stay 0, which avoids a
    // division by zero and leaves f on the target.
    if (len > 0) dx /= len, dy /= len;
    double heading = std::atan2(dy, dx) * 180 / kPi;
    Point f{a.x - offset * dx, a.y - offset * dy};
    auto rec = std::make_shared<EffectRecord>();
    rec->effect = "pointto";
    rec->effectGroup = ownGroup(opts);
    if (!AddToActive(opts, rec)) return std::nullopt;
    // The image and its tweens come after the registration, so a refused record leaves none of
    // them behind, and the tweens can carry the uid in their tag.
    rec->image = finger(rec->effectGroup, f.x, f.y, opts);
    rec->image->setRotation(heading + 90);
    Point near = rec->effectGroup->contentToLocal(a.x, a.y);
    platform::TransitionOptions fade;
    fade.time = 250;
    fade.tag = effectTag(rec->uid);
    platform::engine().transitions.to(tweenable(rec->image), {{"alpha", 1}}, std::move(fade));
    platform::TransitionOptions swing;
    swing.time = time;
    // Waits out the 250 ms fade-in, so the finger is fully visible before it starts to move.
    swing.delay = 250;
    swing.iterations = 0;
    swing.tag = effectTag(rec->uid);
    swing.easingFn = thereAndBack(platform::easing::inOutQuad);
    platform::engine().transitions.to(tweenable(rec->image), {{"x", near.x}, {"y", near.y}}, std::move(swing));
    return rec->uid;
}

// The result has one entry per point, and the last stays 0 because no leg leaves the last point.
// Points (0,0), (30,40) and (30,140) with a totaltime of 1500 have a length of 150, so the speed
// is 100 points per second and the legs are 500, 1000 and 0.
std::vector<double> addonDisplayEffects::uniformLegTimes(const std::vector<Point>& pts, double totaltime) {
    std::vector<double> legs(pts.size(), 0);
    double sum = 0;
    for (size_t i = 1; i < pts.size(); ++i) sum += std::hypot(pts[i].x - pts[i - 1].x, pts[i].y - pts[i - 1].y);
    if (sum <= 0 || totaltime <= 0) return legs;  // no length to run: every leg is instant
    double speed = sum / (totaltime / 1000);      // points per second
    for (size_t i = 0; i + 1 < pts.size(); ++i)
        legs[i] = std::hypot(pts[i + 1].x - pts[i].x, pts[i + 1].y - pts[i].y) / speed * 1000;
    return legs;
}

// Each call starts one tween, and its completion calls runLeg again until the points run out. With
// three points the first two calls move the finger, and the third finds nextindex 4 above maxindex
// 3 and fades it out.
void addonDisplayEffects::runLeg(const EffectPtr& rec) {
    if (!rec->image || rec->dead) return;
    Value here = rec->path[rec->nextindex];
    // The path table counts from 1 and legTimes from 0, hence the minus one. This has to be read
    // before nextindex moves on.
    double time = rec->legTimes[static_cast<size_t>(rec->nextindex - 1)];
    // The delay and the ease belong to the point being left: the finger waits there first and then
    // runs the leg with that curve. On the last point the delay holds back the fade-out.
    double delay = here["delay"].toNumber(0);
    std::string ease = here["ease"].isString() ? here["ease"].str() : "linear";
    rec->nextindex += 1;
    // The callbacks hold the record and the engine weakly, so a pending tween keeps neither alive
    // and a leg that completes after they are gone does nothing.
    std::weak_ptr<EffectRecord> weak = rec;
    // shared_from_this needs the engine to be owned by a shared pointer, which is what create
    // gives.
    std::weak_ptr<addonDisplayEffects> self = std::static_pointer_cast<addonDisplayEffects>(shared_from_this());
    platform::TransitionOptions t;
    t.tag = effectTag(rec->uid);
    t.delay = delay;
    if (rec->nextindex <= rec->maxindex) {
        Value next = rec->path[rec->nextindex];
        Point to = rec->effectGroup->contentToLocal(next["x"].toNumber(), next["y"].toNumber());
        t.time = time;
        t.easing = ease;
        t.onComplete = [weak, self](const platform::TweenablePtr&) {
            auto r = weak.lock();
            auto s = self.lock();
            if (r && s) s->runLeg(r);
        };
        platform::engine().transitions.to(tweenable(rec->image), {{"x", to.x}, {"y", to.y}}, std::move(t));
    } else {
        t.time = 250;
        t.easing = "inOutQuad";
        t.onComplete = [weak](const platform::TweenablePtr&) {
            // Only raises the flag; ending the record is left to the engine's frame update.
            if (auto r = weak.lock()) r->dead = true;
        };
        platform::engine().transitions.to(tweenable(rec->image), {{"alpha", 0}}, std::move(t));
    }
}

std::optional<int> addonDisplayEffects::follow(const Value& options) {
    const platform::seams::Options checked("effect.follow", options);
    Value opts = optionsOf(options);
    Value src = opts["path"];
    // An empty path is refused here, and the use of pts[0] further down relies on that.
    if (!src.isTable() || src.length() == 0) return std::nullopt;
    double ox = opts["offsetx"].toNumber(), oy = opts["offsety"].toNumber();
    auto rec = std::make_shared<EffectRecord>();
    rec->effect = "follow";
    // The points are copied into a table of the record's own, so the offsets are not written into
    // the caller's path and later changes to that path do not reach a running effect.
    rec->path = platform::tbl();
    std::vector<Point> pts;
    for (size_t i = 1; i <= src.length(); ++i) {
        Value p = src[static_cast<int>(i)];
        Value q = platform::tbl({{"x", Value(p["x"].toNumber() + ox)}, {"y", Value(p["y"].toNumber() + oy)},
                                 {"delay", p["delay"]}, {"ease", p["ease"]}});
        rec->path.set(Value(static_cast<double>(i)), q);
        pts.push_back({q["x"].toNumber(), q["y"].toNumber()});
        rec->legTimes.push_back(p["time"].toNumber(0));
    }
    // A totaltime replaces the time of every single point, while their delays still apply and come
    // on top of it.
    if (opts["totaltime"].isNumber()) rec->legTimes = uniformLegTimes(pts, opts["totaltime"].toNumber());
    rec->nextindex = 1;
    rec->maxindex = static_cast<int>(pts.size());
    rec->effectGroup = ownGroup(opts);
    if (!AddToActive(opts, rec)) return std::nullopt;
    rec->image = finger(rec->effectGroup, pts[0].x, pts[0].y, opts);
    platform::TransitionOptions fade;
    fade.time = 250;
    fade.delay = 200;
    fade.easing = "inOutQuad";
    fade.tag = effectTag(rec->uid);
    platform::engine().transitions.to(tweenable(rec->image), {{"alpha", 1}}, std::move(fade));
    // The first leg is started alongside the fade-in, which ends after 450 ms. A delay on the
    // first point keeps the finger still while it appears.
    runLeg(rec);
    return rec->uid;
}

std::optional<int> addonDisplayEffects::circle(const Value& options) {
    const platform::seams::Options checked("effect.circle", options);
    Value opts = optionsOf(options);
    Value target = opts["target"];
    Point c;
    // Takes the object's own x and y, where pointOf would convert its origin to content
    // coordinates. The centre is read once, so the circle stays where it is if the object moves
    // later.
    if (auto obj = target.as<platform::DisplayObject>()) c = {obj->x(), obj->y()};
    else if (target.isTable()) c = {target["x"].toNumber(), target["y"].toNumber()};
    else if (opts["x"].isNumber() && opts["y"].isNumber()) c = {opts["x"].toNumber(), opts["y"].toNumber()};
    else return std::nullopt;
    auto rec = std::make_shared<EffectRecord>();
    rec->effect = "circle";
    rec->targetpos = {c.x + opts["offsetx"].toNumber(), c.y + opts["offsety"].toNumber()};
    rec->angle = opts["angle"].toNumber(0);
    rec->radius = opts["radius"].toNumber(100);
    rec->direction = opts["direction"].toNumber(1);
    double time = opts["time"].toNumber(1999);
    // Degrees per second: a time of 2000 gives 180. A time of 0 or less leaves the finger standing
    // at its start angle instead of dividing by zero.
    rec->vel = time > 0 ? 360 / (time / 1000) : 0;
    rec->effectGroup = ownGroup(opts);
    // Shared by the step and the first placement. The image is checked because the step is set up
    // before the image is made.
    auto place = [](EffectRecord& r) {
        double a = r.angle * kPi / 180;
        if (r.image) r.image->setPosition(r.targetpos.x + r.radius * std::cos(a), r.targetpos.y - r.radius * std::sin(a));
    };
    rec->step = [place](EffectRecord& r, double dt) {
        r.angle += r.vel * dt * r.direction;
        // Keeps the angle from 0 up to 360. fmod keeps the sign of its first argument, so with
        // direction -1 an angle of 10 less 18 gives -8, and the next line turns it into 352.
        r.angle = std::fmod(r.angle, 360.0);
        if (r.angle < 0) r.angle += 360;
        place(r);
    };
    if (!AddToActive(opts, rec)) return std::nullopt;
    rec->image = platform::display::newImage(rec->effectGroup, kFinger);
    rec->image->setScale(opts["xScale"].toNumber(1), opts["yScale"].toNumber(1));
    // Puts the finger on the circle at once, as there is no fade-in and it would otherwise show at
    // the group's origin until the first step.
    place(*rec);
    return rec->uid;
}

// ---- Sparkles ----

void addonDisplayEffects::spawnSparkle(EffectRecord& r) {
    double x, y;
    // With a parent group and no usetargetbounds, the sparkles are scattered around the origin
    // over the size of that group and x1 to y2 are ignored: a group of 200 by 100 gives x from
    // -100 to 100 and y from -50 to 50. In the other case the region is in content coordinates and
    // has to be converted.
    if (r.parentGroup && !r.usetargetbounds) {
        double w = r.parentGroup->contentWidth() / 2, h = r.parentGroup->contentHeight() / 2;
        x = util::random(-w, w);
        y = util::random(-h, h);
    } else {
        Point at = r.effectGroup->contentToLocal(util::random(r.x1, r.x2), util::random(r.y1, r.y2));
        x = at.x;
        y = at.y;
    }
    auto img = platform::display::newImage(r.effectGroup, sparkleSheet(), 3);
    img->setPosition(x, y);
    double start = util::vectorx::getRandomValueF(r.minscale, r.minscalevariance).value_or(r.minscale);
    double end = util::vectorx::getRandomValueF(r.maxscale, r.maxscalevariance).value_or(r.maxscale);
    Value ud = img->userData();
    ud.set(Value("startScale"), Value(start));
    ud.set(Value("endScale"), Value(end));
    // The flag links the tween to the frame step: the tween's completion sets it, and stepSparkle
    // removes the images that carry it.
    ud.set(Value("dead"), Value(false));
    img->setScale(start, start);
    img->setRotation(0);
    img->setAlpha(1);
    platform::TransitionOptions t;
    // Each sparkle draws its own lifetime, so sparkles born in the same frame do not vanish
    // together.
    t.time = util::random(r.minlife, r.maxlife);
    t.tag = effectTag(r.uid);
    // out-cubic up to halfway, then back down to where it began
    t.easingFn = [](double tt, double d, double b, double c) {
        double e = d > 0 ? platform::easing::outCubic(tt, d, 0, 1) : 1;
        // The fold means the end scale is never reached: the peak is half of the change, at about
        // a fifth of the lifetime, because out-cubic is quick at first. From 0.101 to 1 a sparkle
        // grows to about 0.55 and then shrinks for the rest of its life.
        if (e > 0.5) e = 1 - e;
        return b + e * c;
    };
    // A weak pointer, so the callback of a running tween does not keep a removed sparkle alive.
    std::weak_ptr<platform::ImageObject> weak = img;
    t.onComplete = [weak, start](const platform::TweenablePtr&) {
        if (auto s = weak.lock()) {
            s->userData().set(Value("dead"), Value(true));
            s->setScale(start, start);
        }
    };
    platform::engine().transitions.to(tweenable(img), {{"xScale", end}, {"yScale", end}}, std::move(t));
    r.sparkles.push_back(img);
}

// One frame in fixed order: move the region to the target, spawn, remove or turn the sparkles,
// then see whether the effect is finished. The region has to move first so that new sparkles
// appear at the target's present place.
void addonDisplayEffects::stepSparkle(EffectRecord& r, double dt) {
    if (r.usetrailmode && r.emittype != NullType) {
        Point at = pointOf(r.target, platform::tbl());
        r.lasttargetpos = at;
        // The extents reach to both sides of the target, so an emitw of 40 gives a region 80 wide.
        r.x1 = at.x - r.emitw;
        r.x2 = at.x + r.emitw;
        r.y1 = at.y - r.emith;
        r.y2 = at.y + r.emith;
    }
    if (r.emittype == RateType) {
        // The fraction is carried over between frames. At a rate of 12 and 60 frames a second each
        // frame adds 0.2, so every fifth frame spawns one, while a single long frame of half a
        // second spawns 6.
        r.numToSpawn += dt * r.emitrate;
        while (r.numToSpawn >= 1 - 1e-9) {  // a sum of frame steps lands a hair under a whole count
            spawnSparkle(r);
            r.numToSpawn -= 1;
        }
    } else if (r.emittype == DistanceType && r.lasttargetpos) {
        double dx = r.lastemitpos ? r.lasttargetpos->x - r.lastemitpos->x : 0;
        double dy = r.lastemitpos ? r.lasttargetpos->y - r.lastemitpos->y : 0;
        // Both sides are squared distances, which saves the root: a distance of 4 is stored as 16.
        // The first frame has no last position and spawns at once, and a long jump of the target
        // still yields one sparkle.
        if (!r.lastemitpos || dx * dx + dy * dy >= r.emitdistance) {
            spawnSparkle(r);
            r.lastemitpos = r.lasttargetpos;
        }
    }
    // Runs from the back so that erasing an entry does not shift the ones still to be visited.
    for (size_t i = r.sparkles.size(); i-- > 0;) {
        auto& s = r.sparkles[i];
        if (s->userData()["dead"] == Value(true)) {
            s->removeSelf();
            r.sparkles.erase(r.sparkles.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            s->rotate(r.rotatevel * dt);
        }
    }
    // Waits until emission has stopped and the last sparkle is gone. It stands last because r's
    // record is being cancelled, and nothing after it should use r.
    if (r.cancelwhenfinished && r.emittype == NullType && r.sparkles.empty()) CancelID(r.uid);
}

std::optional<int> addonDisplayEffects::sparkle(const Value& options) {
    const platform::seams::Options checked("effect.sparkle", options);
    Value opts = optionsOf(options);
    auto rec = std::make_shared<EffectRecord>();
    rec->effect = "sparkle";
    Value target = opts["target"];
    auto tobj = target.as<platform::DisplayObject>();
    if (tobj) {
        // The bounds are taken once. Without trail mode the region stays there even if the object
        // moves; with it, stepSparkle replaces the region each frame.
        platform::Bounds b = tobj->contentBounds();
        rec->x1 = b.xMin, rec->y1 = b.yMin, rec->x2 = b.xMax, rec->y2 = b.yMax;
    } else {
        rec->x1 = opts["x1"].toNumber(), rec->y1 = opts["y1"].toNumber();
        rec->x2 = opts["x2"].toNumber(), rec->y2 = opts["y2"].toNumber();
    }
    rec->emittype = RateType;
    rec->emitrate = opts["rate"].toNumber(12);
    rec->rotatevel = opts["rotatevel"].toNumber(12);
    rec->minlife = opts["minlife"].toNumber(1000);
    rec->maxlife = opts["maxlife"].toNumber(3000);
    rec->minscale = opts["minscale"].toNumber(0.101);
    rec->minscalevariance = opts["scalevariance"].toNumber(0);
    rec->maxscale = opts["maxscale"].toNumber(1);
    rec->maxscalevariance = opts["maxscalevariance"].toNumber(0.3);
    rec->usetargetbounds = opts["usetargetbounds"] == Value(true);
    rec->cancelwhenfinished = opts["cancelwhenfinished"] == Value(true);
    rec->usetrailmode = opts["usetrailmode"] == Value(true);
    if (rec->usetrailmode) {
        // Checked before the group is made and the record registered, so there is nothing to undo
        // on this way out.
        if (target.isNil()) {
            Log::error("displayeffects: a sparkle trail needs a target");
            return std::nullopt;
        }
        rec->target = target;
        // The default extent is the whole width of the target's bounds. For a point target without
        // x1 to y2 it is 0, and the sparkles appear exactly on the point.
        rec->emitw = opts["emitregionwidth"].toNumber(rec->x2 - rec->x1);
        rec->emith = opts["emitregionheight"].toNumber(rec->y2 - rec->y1);
        if (opts["emittype"] == Value("distance")) {
            rec->emittype = DistanceType;
            double d = opts["distance"].toNumber(4);
            // Stored squared for the comparison in stepSparkle.
            rec->emitdistance = d * d;
        }
    }
    rec->effectGroup = ownGroup(opts);
    // The engine holds the record and the record holds this step, so a strong pointer here would
    // close a ring and keep the engine alive.
    std::weak_ptr<addonDisplayEffects> self = std::static_pointer_cast<addonDisplayEffects>(shared_from_this());
    rec->step = [self](EffectRecord& r, double dt) {
        if (auto s = self.lock()) s->stepSparkle(r, dt);
    };
    if (!AddToActive(opts, rec)) return std::nullopt;
    if (rec->usetrailmode && tobj) {
        // a removed target leaves a fixed point; emission stops and the trail ends by itself
        std::weak_ptr<EffectRecord> weak = rec;
        // The listener belongs to the target itself; a strong pointer in it would keep the target
        // from ever being released.
        std::weak_ptr<platform::DisplayObject> wt = tobj;
        tobj->addEventListener("finalize", [weak, wt](const Value&) -> Value {
            auto r = weak.lock();
            auto o = wt.lock();
            if (!r) return {};
            r->target = platform::tbl({{"x", Value(o ? o->x() : 0)}, {"y", Value(o ? o->y() : 0)}});
            r->cancelwhenfinished = true;
            // With the flag set above, stepSparkle now cancels the effect once the living sparkles
            // have run out.
            r->emittype = NullType;
            return {};
        });
    }
    return rec->uid;
}

// ---- Tap marks, travel and the band ----

namespace {

// Gives null when the sheet cannot be made, and each caller has to deal with that: doubletap gives
// up, travel uses the finger image instead.
platform::SpriteObjectPtr tapSprite(const platform::GroupPtr& g, const Value& sequences) {
    auto sheet = art::newSheet("art/global_assets/tutorial/vfx_tap");
    if (!sheet) return nullptr;
    return platform::display::newSprite(g, sheet, sequences);
}

// A loopCount of 1 makes the sequence play once and then report "ended", the phase that doubletap
// waits for to move on. The frame list is filled from index 1.
Value seq(const char* name, std::initializer_list<int> frames, double time) {
    Value f = platform::arr();
    for (int i : frames) f.table()->set(static_cast<int64_t>(f.length() + 1), Value(i));
    return platform::tbl({{"name", Value(name)}, {"frames", f}, {"time", Value(time)}, {"loopCount", Value(1)}});
}

}  // namespace

// The sprite's events drive the effect: the hold ends and starts the taps, the taps end and start
// either the hold again or the fade-out. Without loop it lasts 1000 + 450 + 400 + 200 = 2050 ms,
// after which the record is marked dead.
std::optional<int> addonDisplayEffects::doubletap(const Value& options) {
    const platform::seams::Options checked("effect.doubletap", options);
    Value opts = optionsOf(options);
    Point at = pointOf(opts["target"], opts);
    auto rec = std::make_shared<EffectRecord>();
    rec->effect = "doubletap";
    rec->loop = opts["loop"] == Value(true);
    rec->effectGroup = ownGroup(opts);
    if (!AddToActive(opts, rec)) return std::nullopt;
    auto sprite = tapSprite(rec->effectGroup, platform::arr({seq("holdframe1", {1}, 1000), seq("lol", {2, 1, 2, 1}, 450)}));
    if (!sprite) {
        // The record is already registered by now, so it has to be cancelled or it would stay
        // active with nothing to show.
        CancelID(rec->uid);
        return std::nullopt;
    }
    Point local = rec->effectGroup->contentToLocal(at.x, at.y);
    sprite->setPosition(local.x, local.y);
    sprite->setScale(opts["xScale"].toNumber(1), opts["yScale"].toNumber(1));
    sprite->setAlpha(0);
    sprite->setSequence("holdframe1");
    // The listener decides by this name what comes next, so it must change together with the
    // sprite's sequence.
    rec->currentsequence = "holdframe1";
    rec->image = sprite;
    // The record owns the sprite and the sprite owns the listener, so strong pointers in the
    // listener would keep both alive for good.
    std::weak_ptr<EffectRecord> weak = rec;
    std::weak_ptr<platform::SpriteObject> ws = sprite;
    sprite->addEventListener("sprite", [weak, ws](const Value& e) -> Value {
        auto r = weak.lock();
        auto s = ws.lock();
        if (!r || !s || e["phase"].str() != "ended") return {};
        // After a hold the taps follow in either mode. After the taps only a looping effect goes
        // back to the hold.
        if (r->currentsequence == "holdframe1" || r->loop) {
            r->currentsequence = r->currentsequence == "holdframe1" ? "lol" : "holdframe1";
            s->setSequence(r->currentsequence);
            s->play();
        } else {
            platform::TransitionOptions t;
            t.time = 200;
            t.delay = 400;
            t.easing = "inOutQuad";
            t.tag = effectTag(r->uid);
            t.onComplete = [weak](const platform::TweenablePtr&) {
                if (auto rr = weak.lock()) rr->dead = true;
            };
            platform::engine().transitions.to(tweenable(s), {{"alpha", 0}}, std::move(t));
        }
        return {};
    });
    platform::TransitionOptions fade;
    fade.time = 200;
    fade.easing = "inOutQuad";
    fade.tag = effectTag(rec->uid);
    platform::engine().transitions.to(tweenable(sprite), {{"alpha", 1}}, std::move(fade));
    sprite->play();
    return rec->uid;
}

// A chain of tweens, each started by the completion of the one before: fade in, move, fade out,
// mark dead. With the default time it takes 500 + 300 + 550 = 1350 ms, and 500 ms more with the
// tap animation. Both ends are fixed at the start, so a target that moves later is not followed.
std::optional<int> addonDisplayEffects::travel(const Value& options) {
    const platform::seams::Options checked("effect.travel", options);
    Value opts = optionsOf(options);
    Point to = pointOf(opts["target"], opts);
    Value src = opts["source"];
    Point from = src.isNil() ? Point{opts["sourcex"].toNumber(), opts["sourcey"].toNumber()} : pointOf(src, platform::tbl());
    auto rec = std::make_shared<EffectRecord>();
    rec->effect = "travel";
    rec->tarx = to.x + opts["targetoffsetx"].toNumber();
    rec->tary = to.y + opts["targetoffsety"].toNumber();
    rec->srcx = from.x + opts["sourceoffsetx"].toNumber();
    rec->srcy = from.y + opts["sourceoffsety"].toNumber();
    rec->effectGroup = ownGroup(opts);
    if (!AddToActive(opts, rec)) return std::nullopt;
    bool tap = opts["useTapAnimation"] == Value(true);
    platform::DisplayObjectPtr img;
    if (tap) {
        auto s = tapSprite(rec->effectGroup, platform::arr({seq("tapandhold", {1, 2}, 500)}));
        if (s) {
            s->setSequence("tapandhold");
            img = s;
        }
    }
    // Used without the tap animation and also when the tap sheet is not available.
    if (!img) img = platform::display::newImage(rec->effectGroup, kFinger);
    Point a = rec->effectGroup->contentToLocal(rec->srcx, rec->srcy);
    Point b = rec->effectGroup->contentToLocal(rec->tarx, rec->tary);
    img->setPosition(a.x, a.y);
    img->setScale(opts["xScale"].toNumber(1), opts["yScale"].toNumber(1));
    img->setAlpha(0);
    rec->image = img;
    if (opts["useLineTrail"] == Value(true)) {
        auto trail = linetrail(platform::tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(rec->effectGroup))},
                                              {"target", Value(std::static_pointer_cast<platform::Object>(img))},
                                              {"maxlines", 10},
                                              {"thickness", 8},
                                              {"color", platform::arr({1, 1, 1})},
                                              {"damping", 0.2},
                                              {"line_damping_decay", 0},
                                              {"alpha_decay", 0.1},
                                              {"line_alpha_decay", 0.5},
                                              {"line_thickness_decay", 0}}));
        // The ribbon is an effect of its own with its own id; it is noted here so that the travel
        // record knows which one belongs to it.
        if (trail) rec->subEffects.push_back(*trail);
        // The ribbon was given the same group after the image was made, so the image is raised to
        // stay above the lines.
        img->toFront();
    }
    std::weak_ptr<EffectRecord> weak = rec;
    double time = opts["time"].toNumber(300);
    auto tag = effectTag(rec->uid);
    platform::TransitionOptions fade;
    fade.time = 250;
    fade.delay = 250;
    fade.easing = "inOutQuad";
    fade.tag = tag;
    fade.onComplete = [weak, tap, b, time, tag](const platform::TweenablePtr&) {
        auto r = weak.lock();
        // Checked again in each callback, as the effect may have ended since the tween was
        // started.
        if (!r || !r->image) return;
        auto sprite = std::dynamic_pointer_cast<platform::SpriteObject>(r->image);
        if (tap && sprite) sprite->play();
        platform::TransitionOptions move;
        move.time = time;
        // As long as the "tapandhold" sequence runs, so the mark has finished pressing before it
        // moves.
        move.delay = tap ? 500 : 0;
        move.easing = "inOutQuad";
        move.tag = tag;
        move.onComplete = [weak, tag](const platform::TweenablePtr&) {
            auto r2 = weak.lock();
            if (!r2 || !r2->image) return;
            platform::TransitionOptions out;
            out.time = 250;
            out.delay = 300;
            out.tag = tag;
            out.onComplete = [weak](const platform::TweenablePtr&) {
                if (auto r3 = weak.lock()) r3->dead = true;
            };
            platform::engine().transitions.to(tweenable(r2->image), {{"alpha", 0}}, std::move(out));
        };
        platform::engine().transitions.to(tweenable(r->image), {{"x", b.x}, {"y", b.y}}, std::move(move));
    };
    platform::engine().transitions.to(tweenable(img), {{"alpha", 1}}, std::move(fade));
    return rec->uid;
}

// A local static is made on the first call, so a maker can be registered during start-up whatever
// the order in which other statics are set up. The reference lets the caller assign it.
TrailRibbonMaker& trailRibbonMaker() {
    static TrailRibbonMaker maker;
    return maker;
}

std::optional<int> addonDisplayEffects::linetrail(const Value& options) {
    const platform::seams::Options checked("effect.linetrail", options);
    Value opts = optionsOf(options);
    auto rec = std::make_shared<EffectRecord>();
    rec->effect = "linetrail";
    // Calling an empty function would throw, so the maker is tested first. It is read once per
    // trail: a maker registered later has no effect on trails already running.
    if (auto& make = trailRibbonMaker()) rec->ribbon = make(opts);
    rec->step = [](EffectRecord& r, double dt) {
        if (r.ribbon) r.ribbon->update(dt);
    };
    // Only the group names go to the registration; the ribbon's own options, such as its parent
    // and target, are for the maker alone.
    if (!AddToActive(platform::tbl({{"group", opts["group"]}, {"subgroup", opts["subgroup"]}}), rec)) return std::nullopt;
    return rec->uid;
}

std::optional<int> addonDisplayEffects::simpletrail(const Value& options) {
    const platform::seams::Options checked("effect.simpletrail", options);
    Value opts = optionsOf(options);
    // Neither value has a default, so an effect that lacks one is refused before anything is made.
    if (!opts["dampening"].isNumber() || !opts["thickness"].isNumber()) return std::nullopt;
    auto rec = std::make_shared<EffectRecord>();
    rec->effect = "simpletrail";
    rec->target = opts["target"].isNil() ? platform::tbl({{"x", Value(0)}, {"y", Value(0)}}) : opts["target"];
    rec->dampening = opts["dampening"].toNumber();
    rec->thickness = opts["thickness"].toNumber();
    auto own = [](const Value& t) {
        if (auto o = t.as<platform::DisplayObject>()) return Point{o->x(), o->y()};
        return Point{t["x"].toNumber(), t["y"].toNumber()};
    };
    Point start = own(rec->target);
    // The lagging end begins on the target, so there is no band to see until the target moves.
    rec->startx = start.x;
    rec->starty = start.y;
    rec->effectGroup = ownGroup(opts);
    rec->step = [own](EffectRecord& r, double) {
        if (!r.rect) return;
        Point t = own(r.target);
        double dx = t.x - r.startx, dy = t.y - r.starty;
        r.rect->setVisible(false);
        // Below a tenth of a point (0.01 squared) the band stays hidden. This also keeps len above
        // 0 for the division further down.
        if (dx * dx + dy * dy <= 0.01) return;
        r.rect->setVisible(true);
        // The lagging end covers a fixed share of the gap in each step: with a dampening of 0.25
        // and a gap of 40 it moves 10, then 7.5 of the remaining 30. It moves along the line to
        // the target, so the direction worked out from the old gap still holds.
        r.startx += r.dampening * dx;
        r.starty += r.dampening * dy;
        double len = std::hypot(dx, dy);
        r.dir = {dx / len, dy / len};
        // Half the thickness, at right angles to the direction. For direction (1, 0) and thickness
        // 10 this is (0, -5), and the corners run from above to below the lagging end, then from
        // below to above the target. That order goes round the band, so its sides do not cross.
        double nx = r.dir.y * r.thickness / 2, ny = -r.dir.x * r.thickness / 2;
        auto& p = *r.rect->path();
        p.x1 = r.startx + nx, p.y1 = r.starty + ny;
        p.x2 = r.startx - nx, p.y2 = r.starty - ny;
        p.x3 = t.x - nx, p.y3 = t.y - ny;
        p.x4 = t.x + nx, p.y4 = t.y + ny;
    };
    if (!AddToActive(opts, rec)) return std::nullopt;
    rec->rect = platform::display::newRect(rec->effectGroup, 0, 0, 20, 20);
    rec->rect->setVisible(false);
    Value c = opts["color"];
    platform::Gradient g;
    // Each channel that is missing from the colour table falls back to 1, as does the whole colour
    // when there is no table.
    double r = c.isTable() ? c[1].toNumber(1) : 1, gg = c.isTable() ? c[2].toNumber(1) : 1, b = c.isTable() ? c[3].toNumber(1) : 1;
    g.color1 = {r, gg, b, 1};
    // The same colour at alpha 0, so the band fades out along its length instead of ending in a
    // hard edge.
    g.color2 = {r, gg, b, 0};
    g.direction = "left";
    rec->rect->setFillGradient(g);
    return rec->uid;
}

// An unknown id is ignored, and a value that is not given leaves its field as it was. Passing
// NullType with the flag true ends a sparkle gently: no new ones appear, and stepSparkle cancels
// the effect when the last is gone.
void addonDisplayEffects::SetEmitType(int id, std::optional<int> type, std::optional<bool> cancelWhenFinished) {
    auto [rec, at] = GetEffect(id);
    if (!rec) return;
    if (type) rec->emittype = *type;
    if (cancelWhenFinished) rec->cancelwhenfinished = *cancelWhenFinished;
}

}  // namespace addons

/*
 * Builds a sheep, its rope and its hanging item as jointed physics bodies, then cuts, bounces and
 * removes them. The Record in `bindle` is the shared state: cutAt marks where the rope parted, and
 * the removal methods use it to split the bundle into a sheep half and an item half. Sheep touches
 * and collisions arrive through listeners that hold weak pointers, and their delayed resets go
 * through later(). Once both halves are removed, removeBindleHolders drops the record, while
 * removeBindle takes everything away at once.
 */
#include "game/minigames/sleep/bundle.h"

#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/qvServices.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/addons/addonAudio.h"
#include "game/art/sheets.h"
#include "game/data/models/modelOwner.h"
#include "game/util/time/clock.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"

namespace minigames::sleep {

using platform::tbl;
using platform::Value;
namespace disp = platform::display;
namespace phys = platform::physics;

namespace {
double B(const char* key, double fallback) { return data::models::tuning(key, fallback); }
int draw(int a, int b) { return static_cast<int>(qvl1000::rng().random(a, b)); }
const char* const kPersonalities[6] = {"normal", "athletic", "pretty", "nerdy", "cute", "dark"};
// Kept in the same order as kPersonalities, because build indexes both with person - 1 and the
// item's picture must match the personality's name.
const char* const kBindleFrames[6] = {"bindle_normal", "bindle_athletic", "bindle_pretty", "bindle_nerdy", "bindle_cute", "bindle_dark"};
constexpr const char* kEnergyIcon = "art/menus/meter/icon_energy_green.png";

// What sets one style apart. The strings are tuning keys, read when a bundle is built; a null
// particles key means the style releases none.
struct StyleInfo {
    const char* launch;
    const char* bounce;
    const char* particles;
    int cuts;
    double ropeScale, itemScale;
};
const StyleInfo& styleInfo(int style) {
    static const StyleInfo t[4] = {
        {"SLEEPMG_SHEEP_MOVE_FAST", "SLEEPMG_SHEEP_BOUNCE_HIGH", "SLEEPMG_NUM_PARTICLES_SMALL", 1, 0.5, 1},
        {"SLEEPMG_SHEEP_MOVE_MEDIUM", "SLEEPMG_SHEEP_BOUNCE_LOW", "SLEEPMG_NUM_PARTICLES_BIG", 2, 1, 1.25},
        {"SLEEPMG_SHEEP_MOVE_MEDIUM", "SLEEPMG_SHEEP_BOUNCE_MEDIUM", "SLEEPMG_NUM_PARTICLES_PERSONALITY", 1, 0.5, 1},
        {"SLEEPMG_SHEEP_MOVE_SLOW", "SLEEPMG_SHEEP_BOUNCE_LOW", nullptr, 1, 0.5, 1},
    };
    // The styles count from 1, so SMALL is row 0 and BOMB row 3; the clamp keeps any other number
    // inside the table.
    return t[std::clamp(style, 1, 4) - 1];
}

// Does nothing for a null sprite, so callers can pass one that has already been removed.
void show(const platform::SpriteObjectPtr& s, const char* seq) {
    if (!s) return;
    s->setSequence(seq);
    s->play();
}

// Fills a copy of the shape from three tuning keys. densityK scales the density alone, so a style
// can be lighter without a key of its own.
phys::Shape material(phys::Shape s, const char* density, const char* friction, const char* bounce, double densityK = 1) {
    s.density = B(density, 1) * densityK;
    s.friction = B(friction, 0.3);
    s.bounce = B(bounce, 0.2);
    return s;
}
}  // namespace

int dreambindle::numSegments() {
    // Being static, the count is fixed at the first call and later tuning changes do not alter it.
    // At least 2 segments are needed because onRopeCross only accepts lines from segment 2 down.
    static const int n = std::clamp(static_cast<int>(B("SLEEPMG_ROPE_NUM_SEGMENTS", 5)), 2, 20);
    return n;
}

// Building is a separate step after make_shared because build calls weak_from_this, which gives an
// empty pointer while the constructor is still running.
std::shared_ptr<dreambindle> dreambindle::create(const Options& options) {
    auto b = std::make_shared<dreambindle>();
    b->build(options);
    return b;
}

dreambindle::~dreambindle() {
    for (auto& t : timers_) platform::engine().timers.cancel(t);
}

// Runs fn after a delay unless the sheep has gone by then. The weak pointer keeps a waiting timer
// from prolonging the bundle's life, and the check before the call is why the callbacks can use
// s.bindle->sheep without testing it.
void dreambindle::later(double ms, std::function<void(dreambindle&)> fn) {
    std::weak_ptr<dreambindle> weak = weak_from_this();
    timers_.push_back(platform::engine().timers.performWithDelay(ms, [weak, fn](const Value&) {
        // Nothing once the bundle, its record or its sheep is gone.
        auto s = weak.lock();
        if (s && s->bindle && s->bindle->sheep) fn(*s);
    }));
}

// Creates the parts from top to bottom, since each joint needs the body above it to exist already.
// The sheep comes first, then the segments, then the item on the last segment.
void dreambindle::build(const Options& o) {
    auto& as = AS();
    auto& world = phys::world();
    static int serials = 0;
    serial_ = ++serials;
    parent_ = o.parent;
    tutorial = o.tutorial;
    // The tutorial is always a small bundle. Otherwise a style from 1 to 4 is used as given and
    // any other value is replaced by a draw.
    style_ = tutorial ? SMALL : (o.style >= 1 && o.style <= 4 ? o.style : draw(1, 4));
    const int person = draw(1, 6);
    const auto& st = styleInfo(style_);
    bindle = std::make_unique<Record>();
    auto& r = *bindle;
    r.style = style_;
    // A personality bundle carries its personality's name here and the other styles carry the
    // drawn number, so event listeners must expect either type in `person`.
    r.personality = style_ == PERSONALITY ? Value(kPersonalities[person - 1]) : Value(person);

    // The sheep.
    r.sheep = disp::newSprite(parent_, o.imagesheet, o.sequencedata);
    const double sheepScale = B("SLEEPMG_SHEEP_SCALE", 1);
    r.sheep->setScale(sheepScale, sheepScale);
    show(r.sheep, "default");
    r.sheep->name = "sheep";
    r.force = B(st.bounce, 1);
    double x = as.w50;
    if (!tutorial) {
        // The blocked fractions are taken from the width including the margins. With a width of
        // 320, a left edge at -40 and both fractions 0.1, w is 400, lo is 40 and hi is 360, so x
        // falls between 0 and 320.
        const double w = as.width - 2 * as.screen.left;
        const double lo = w * B("SLEEPMG_SPAWN_BLOCK_LEFT", 0.1), hi = w * (1 - B("SLEEPMG_SPAWN_BLOCK_RIGHT", 0.1));
        x = lo + qvl1000::rng().random() * (hi - lo) + as.screen.left;
    }
    r.sheep->setPosition(x, as.screen.bottom + 100);
    std::weak_ptr<dreambindle> weak = weak_from_this();
    // The sprite stores this listener and the bundle holds the sprite, so capturing a shared
    // pointer here would make a cycle and keep the bundle alive.
    r.sheep->addEventListener("touch", [weak](const Value& e) -> Value {
        auto s = weak.lock();
        if (s) s->onSheepTouch(e);
        return Value(false);  // not claimed
    });
    phys::BodyOptions sb;
    auto circle = material(phys::Shape::circle(B("SLEEPMG_SHEEP_RADIUS", 40)), "SLEEPMG_SHEEP_DENSITY", "SLEEPMG_SHEEP_FRICTION",
                           "SLEEPMG_SHEEP_BOUNCE");
    circle.filter = {2, 19, 0};
    sb.shapes = {circle};
    sb.gravityScale = B(tutorial ? "SLEEPMG_SHEEP_TUTORIAL_ACCELERATION" : "SLEEPMG_SHEEP_ACCELERATION", -0.2);
    sb.isFixedRotation = true;
    r.sheepBody = world.addBody(r.sheep, sb);
    r.sign = draw(-1, 1) == 1 ? 1 : -1;
    const double speed = B("SLEEPMG_SPAWN_MIN_X_SPEED", 0) +
                         qvl1000::rng().random() * (B("SLEEPMG_SPAWN_MAX_X_SPEED", 0) - B("SLEEPMG_SPAWN_MIN_X_SPEED", 0));
    if (r.sheepBody) {
        r.sheepBody->applyLinearImpulse(r.sign * speed, B(st.launch, -4), r.sheep->x(), r.sheep->y());
        r.sheepBody->addCollisionListener([weak](const phys::CollisionEvent& e) {
            if (auto s = weak.lock()) s->onSheepCollision(e);
        });
    }

    // The rope, top to bottom.
    const int n = numSegments();
    const double limit = B("SLEEPMG_ROPE_ROTATION_LIMIT", 30);
    platform::TweenablePtr above = r.sheep;
    phys::BodyPtr aboveBody = r.sheepBody;
    for (int i = 1; i <= n; ++i) {
        Segment seg;
        seg.sprite = disp::newSprite(parent_, o.imagesheet, o.sequencedata);
        show(seg.sprite, "intact");
        seg.ropeScale = st.ropeScale;
        seg.sprite->setScale(seg.ropeScale, 1);
        const double h = seg.sprite->contentHeight();
        seg.sprite->setPosition(r.sheep->x(), r.sheep->y() + i * h);
        seg.sprite->name = "rope" + std::to_string(i);
        seg.numCuts = st.cuts;
        seg.index = i;
        phys::BodyOptions rb;
        auto box = material(phys::Shape{}, "SLEEPMG_ROPE_DENSITY", "SLEEPMG_ROPE_FRICTION", "SLEEPMG_ROPE_BOUNCE");
        box.isSensor = true;
        box.filter = {4, 1, 0};
        rb.shapes = {box};
        seg.body = world.addBody(seg.sprite, rb);
        // The pivot lies one segment height above this segment's position. That is the position of
        // the segment above, or of the sheep for the first one.
        auto joint = world.newPivotJoint(aboveBody, seg.body, seg.sprite->x(), seg.sprite->y() - h);
        if (joint) {
            joint->setLimitEnabled(true);
            joint->setRotationLimits(-limit, limit);
        }
        // A missing joint is stored too, so that pivotJoint[k] always stands for the link above
        // rope[k] and the last entry for the link to the item.
        r.pivotJoint.push_back(joint);
        aboveBody = seg.body;
        r.rope.push_back(std::move(seg));
    }
    // The segments were added to the parent after the sheep, so it has to be raised to be drawn
    // over the rope.
    r.sheep->toFront();

    // The item.
    platform::DisplayObjectPtr item;
    if (style_ == BOMB) {
        auto bomb = disp::newSprite(parent_, o.imagesheet, o.sequencedata);
        show(bomb, "burning");
        item = bomb;
    } else {
        const char* frame = style_ == PERSONALITY ? kBindleFrames[person - 1] : "bindle_zzz";
        auto f = art::getFrameIndex(o.imagedata, frame);
        item = f ? disp::newImage(parent_, o.imagesheet, *f) : nullptr;
        if (!item) item = disp::newGroup(parent_);  // a table without the frame: the bundle still plays
    }
    item->name = "bindleItem";
    item->setScale(st.itemScale, st.itemScale);
    const auto& last = r.rope.back();
    item->setPosition(r.sheep->x(), last.sprite->y() + 0.4 * item->contentHeight());
    phys::BodyOptions ib;
    // The bomb gets a tenth of the tuned item density.
    auto ibox = material(phys::Shape{}, "SLEEPMG_ITEM_DENSITY", "SLEEPMG_ITEM_FRICTION", "SLEEPMG_ITEM_BOUNCE", style_ == BOMB ? 0.1 : 1);
    ibox.filter = {8, 0, 0};
    ib.shapes = {ibox};
    r.item = item;
    r.itemBody = world.addBody(item, ib);
    // The item hangs from its top edge, half its height above its position.
    auto joint = world.newPivotJoint(last.body, r.itemBody, item->x(), item->y() - item->contentHeight() / 2);
    if (joint) {
        joint->setLimitEnabled(true);
        joint->setRotationLimits(-limit, limit);
    }
    r.pivotJoint.push_back(joint);
    // A bomb skips this and keeps numParticles at 0 and an empty icon.
    if (st.particles) {
        r.numParticles = static_cast<int>(B(st.particles, 10));
        r.icon = style_ == PERSONALITY ? std::string("art/particles/stamps/stamp_") + kPersonalities[person - 1] + ".png" : kEnergyIcon;
        r.iconScale = 1;
    }
}

// Handles a swipe over the line between segments i - 1 and i. Segment 1 has no such line, and
// nothing more can be cut once cutAt is set.
void dreambindle::onRopeCross(int i) {
    if (!bindle || i <= 1 || i > static_cast<int>(bindle->rope.size()) || bindle->cutAt != 0) return;
    const double now = util::clock::gameMs();
    // One swipe may report the same rope several times in a row, and this pause makes that a
    // single cut. cutTime starts far in the past, so the first crossing passes.
    if (now - bindle->cutTime < kCrossLockMs) return;
    auto& r = *bindle;
    addons::playSound("rope_cut");
    r.cutTime = now;
    auto& seg = r.rope[static_cast<size_t>(i - 1)];
    auto& up = r.rope[static_cast<size_t>(i - 2)];
    if (seg.numCuts > 0) {
        const char* look = seg.numCuts > 1 ? "frayed" : "severed";
        for (auto* s : {&up, &seg}) {
            s->numCuts = std::max(0, s->numCuts - 1);
            show(s->sprite, look);
        }
        // Negative scales on both axes turn the lower piece half round, while the upper one keeps
        // its direction.
        if (seg.sprite) seg.sprite->setScale(-seg.ropeScale, -1);
    }
    if (seg.numCuts == 0) {
        removeJoint(static_cast<size_t>(i - 1));
        // Set before the event goes out, so a listener already sees isReleased() as true and
        // another crossing is refused.
        r.cutAt = i;
        playBaa();
        show(r.sheep, "released");
        platform::runtime().dispatchEvent(tbl({{"name", "evtRopeSevered"}, {"style", r.style}, {"index", i}, {"person", r.personality}, {"bindle", serial_}}));
    }
}

// Clearing the entry lets the removal methods overlap without removing a joint twice. An index
// taken as size - 1 of an empty list wraps to a huge value and is turned away by the range test.
void dreambindle::removeJoint(size_t k) {
    if (!bindle || k >= bindle->pivotJoint.size() || !bindle->pivotJoint[k]) return;
    phys::world().removeJoint(bindle->pivotJoint[k]);
    bindle->pivotJoint[k] = nullptr;
}

// The emptied entry stays in the rope, so the other segments keep their numbers and cutAt stays
// valid.
void dreambindle::removeSegment(size_t k) {
    if (!bindle || k >= bindle->rope.size()) return;
    auto& s = bindle->rope[k];
    if (s.body) phys::world().removeBody(s.body);
    if (s.sprite) s.sprite->removeSelf();
    s.body = nullptr;
    s.sprite = nullptr;
}

// Removes both halves without sending an event. Each joint goes before the bodies it ties
// together, and the calls on already emptied entries do nothing.
void dreambindle::removeBindle() {
    if (!bindle) return;
    auto& r = *bindle;
    removeJoint(r.pivotJoint.size() - 1);
    if (r.itemBody) phys::world().removeBody(r.itemBody);
    if (r.item) r.item->removeSelf();
    for (size_t k = 0; k < r.pivotJoint.size(); ++k) removeJoint(k);
    for (size_t k = 0; k < r.rope.size(); ++k) removeSegment(k);
    if (r.sheepBody) phys::world().removeBody(r.sheepBody);
    if (r.sheep) r.sheep->removeSelf();
    bindle.reset();
}

void dreambindle::removeTopOfBindle() {
    if (!bindle || bindle->topDone) return;
    auto& r = *bindle;
    // With cutAt at 3 the sheep half owns rope[0] and rope[1]. For an uncut rope the whole rope
    // goes with the sheep.
    const size_t upto = r.cutAt > 0 ? static_cast<size_t>(r.cutAt - 1) : r.rope.size();
    for (size_t k = 0; k < upto; ++k) {
        removeJoint(k);
        removeSegment(k);
    }
    if (r.sheepBody) phys::world().removeBody(r.sheepBody);
    if (r.sheep) r.sheep->removeSelf();
    r.sheepBody = nullptr;
    // Clearing the sheep also silences its waiting resets and makes the touch and collision
    // handlers return early.
    r.sheep = nullptr;
    r.topDone = true;
}

void dreambindle::removeBottomOfBindle(bool suppress) {
    if (!bindle || bindle->bottomDone) return;
    auto& r = *bindle;
    // Sent while the item still exists, so a listener can read its place through getParticleArgs.
    // The record is used again afterwards, so a listener must leave it in place.
    if (!suppress)
        platform::runtime().dispatchEvent(tbl({{"name", "evtParticlesReleased"}, {"style", r.style}, {"person", r.personality}, {"bindle", serial_}}));
    removeJoint(r.pivotJoint.size() - 1);
    if (r.itemBody) phys::world().removeBody(r.itemBody);
    if (r.item) r.item->removeSelf();
    r.itemBody = nullptr;
    r.item = nullptr;
    // With cutAt at 3 the item half starts at rope[2], just where removeTopOfBindle stops. An
    // uncut rope is removed from its first segment.
    const size_t from = r.cutAt > 0 ? static_cast<size_t>(r.cutAt - 1) : 0;
    for (size_t k = from; k < r.rope.size(); ++k) {
        removeJoint(k);
        removeSegment(k);
    }
    r.bottomDone = true;
}

void dreambindle::removeBindleHolders() {
    // Afterwards getTopDone and getBottomDone report false again, because both need the record.
    if (bindle && bindle->topDone && bindle->bottomDone) bindle.reset();
}

void dreambindle::playBaa() {
    static const char* const kBaa[3] = {"baa1", "baa2", "baa3"};
    static const char* const kBounce[2] = {"mg_sleep_sheep_bounce_01", "mg_sleep_sheep_bounce_02"};
    // All four numbers are drawn every time.
    const int a = draw(1, 100), which = draw(1, 3);
    if (a < B("SLEEPMG_SHEEP_BAA_CHANCE", 50)) addons::playSound(kBaa[which - 1]);
    const int b = draw(1, 100), bounce = draw(1, 2);
    if (b < B("SLEEPMG_SHEEP_BOUNCE_SFX_CHANCE", 50)) addons::playSound(kBounce[bounce - 1]);
}

// Reacts to the start of a touch only, and then not again until `enabled` comes back. The return
// value is false on every path, whether or not the sheep reacted.
bool dreambindle::onSheepTouch(const Value& e) {
    if (!bindle || !bindle->sheep || e["phase"].toString() != "began" || !bindle->enabled) return false;
    auto& r = *bindle;
    playBaa();
    if (!tutorial && r.sheepBody) {
        // The sheep is pushed away from the finger: a touch left of its centre sends it right.
        const double dir = e["x"].toNumber() < r.sheep->x() ? 1 : -1;
        r.sheepBody->applyLinearImpulse(dir * r.force, B("SLEEPMG_SHEEP_Y_FORCE", 0), e["x"].toNumber(), e["y"].toNumber());
    }
    show(r.sheep, "surprised");
    r.enabled = false;
    later(B("SLEEPMG_SHEEP_BOUNCE_TIME", 500), [](dreambindle& s) { show(s.bindle->sheep, "default"); });
    later(B("SLEEPMG_SHEEP_DISABLED_TIME", 1000), [](dreambindle& s) { s.bindle->enabled = true; });
    return false;
}

// `bounceable` is a separate lock from `enabled`, so a sheep just touched can still bounce off
// something and the other way round.
void dreambindle::onSheepCollision(const phys::CollisionEvent& e) {
    if (!bindle || !bindle->sheep || !bindle->sheepBody || e.phase != phys::Phase::Began || !bindle->bounceable) return;
    auto& r = *bindle;
    playBaa();
    double ovx = 0, ovy = 0, svx = 0, svy = 0;
    if (e.other) e.other->getLinearVelocity(ovx, ovy);
    r.sheepBody->getLinearVelocity(svx, svy);
    bool slicer = false;
    if (e.other)
        if (auto t = std::dynamic_pointer_cast<platform::DisplayObject>(e.other->target())) slicer = t->userData()["isSlicer"].truthy();
    // A slicer pushes the sheep the way the slicer is moving; anything else turns the sheep
    // against its own horizontal motion.
    const double dir = slicer ? (ovx < 0 ? -1 : 1) : (svx < 0 ? 1 : -1);
    // The push grows with the other body's horizontal speed: 500 gives the full force, 250 half of
    // it, and a body at rest none.
    r.sheepBody->applyLinearImpulse(dir * r.force * std::abs(ovx) / 500, 0, e.x, e.y);
    show(r.sheep, "surprised");
    r.bounceable = false;
    later(B("SLEEPMG_SHEEP_BOUNCE_TIME", 500), [](dreambindle& s) { show(s.bindle->sheep, "default"); });
    later(B("SLEEPMG_SHEEP_BOUNCE_DISABLED_TIME", 1000), [](dreambindle& s) { s.bindle->bounceable = true; });
}

// The four position getters give 0 for a missing part, which cannot be told from a real position
// of 0.
double dreambindle::getSheepX() const { return bindle && bindle->sheep ? bindle->sheep->x() : 0; }
double dreambindle::getSheepY() const { return bindle && bindle->sheep ? bindle->sheep->y() : 0; }
double dreambindle::getItemX() const { return bindle && bindle->item ? bindle->item->x() : 0; }
double dreambindle::getItemY() const { return bindle && bindle->item ? bindle->item->y() : 0; }

Value dreambindle::getRopeSegmentX(int i) const {
    if (!bindle || i < 1 || i > static_cast<int>(bindle->rope.size()) || !bindle->rope[static_cast<size_t>(i - 1)].sprite) return Value("error");
    return Value(bindle->rope[static_cast<size_t>(i - 1)].sprite->x());
}

Value dreambindle::getRopeSegmentY(int i) const {
    if (!bindle || i < 1 || i > static_cast<int>(bindle->rope.size()) || !bindle->rope[static_cast<size_t>(i - 1)].sprite) return Value("error");
    return Value(bindle->rope[static_cast<size_t>(i - 1)].sprite->y());
}

Value dreambindle::getParticleArgs() const {
    Value v = tbl();
    if (!bindle) return v;
    // Without an item the table has no x or y, and without a record it is empty, so callers must
    // allow for missing keys.
    if (bindle->item) {
        v.set("x", bindle->item->x());
        v.set("y", bindle->item->y());
    }
    v.set("icon", bindle->icon);
    v.set("iconScale", bindle->iconScale);
    v.set("numParticles", bindle->numParticles);
    return v;
}

}  // namespace minigames::sleep

/*
 * Couples display objects to Box2D bodies: it checks the game's options, builds fixtures and
 * joints from them, runs the simulation in fixed steps and hands collisions to listeners. A step
 * first copies moved objects into Box2D, then simulates, writes the new places back and only then
 * delivers the contacts recorded so far. Body, Joint and World are handles over State and Impl
 * structs, and Box2D's user-data pointers lead from its callbacks back to those structs. Contact
 * callbacks just take notes, and a body removed during delivery is destroyed when delivery ends,
 * so listeners may remove bodies or stop the world. The game's side uses points and degrees, Box2D
 * metres and radians.
 */
#include "platform/physics/physics.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "platform/core/log.h"

namespace platform::physics {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Limit on catching up: at the default step of 1/60 s, 8 steps cover about 133 ms of frame time.
// World::update drops the backlog if a full step is still due after that.
constexpr int kMaxStepsPerUpdate = 8;

double toRad(double deg) { return deg * kPi / 180.0; }
double toDeg(double rad) { return rad * 180.0 / kPi; }

// Box2D works in float: whatever it is given must stay finite there.
bool usable(double v) { return std::isfinite(v) && std::fabs(v) < 1e30; }

void fail(const std::string& what) { log(LOG_ERROR, "physics: " + what); }

// Calls on a removed body or joint are common in game code racing a removal; say so once per call.
void gone(const char* op) {
    logOnce(std::string("physics.gone.") + op, LOG_WARN,
            std::string("physics: ") + op + " on a removed body or joint (ignored)");
}

// Falls back both when the target lacks the property and when it holds NaN, infinity or a huge
// number. syncIn passes the last known value as fallback, so a bad property reads as "not moved".
double readProp(const Tweenable& t, std::string_view name, double fallback) {
    double v = 0;
    return t.tweenGet(name, v) && usable(v) ? v : fallback;
}

// Dynamic leaves the switch instead of returning inside it, so a value outside the listed cases
// comes out as dynamic too; fromB2 works the same way.
b2BodyType toB2(BodyType t) {
    switch (t) {
    case BodyType::Static: return b2_staticBody;
    case BodyType::Kinematic: return b2_kinematicBody;
    case BodyType::Dynamic: break;
    }
    return b2_dynamicBody;
}

BodyType fromB2(b2BodyType t) {
    switch (t) {
    case b2_staticBody: return BodyType::Static;
    case b2_kinematicBody: return BodyType::Kinematic;
    case b2_dynamicBody: break;
    }
    return BodyType::Dynamic;
}

}  // namespace

// The match is exact and case-sensitive; `out` keeps its value when the name is unknown.
bool parseBodyType(std::string_view name, BodyType& out) {
    if (name == "static") out = BodyType::Static;
    else if (name == "dynamic") out = BodyType::Dynamic;
    else if (name == "kinematic") out = BodyType::Kinematic;
    else return false;
    return true;
}

const char* bodyTypeName(BodyType type) {
    switch (type) {
    case BodyType::Static: return "static";
    case BodyType::Kinematic: return "kinematic";
    case BodyType::Dynamic: break;
    }
    return "dynamic";
}

const char* phaseName(Phase phase) { return phase == Phase::Began ? "began" : "ended"; }

Shape Shape::box(double width, double height, double x, double y, double angle) {
    Shape s;
    s.kind = Kind::Box;
    s.width = width;
    s.height = height;
    s.x = x;
    s.y = y;
    s.angle = angle;
    return s;
}

Shape Shape::circle(double radius, double x, double y) {
    Shape s;
    s.kind = Kind::Circle;
    s.radius = radius;
    s.x = x;
    s.y = y;
    return s;
}

// ---- options from the game's tables ------------------------------------------------------------

namespace {

// Each reader leaves `out` alone when the key is absent and fails on a value of the wrong kind.
bool readNumber(const Value& t, const char* key, double& out, std::string& err) {
    Value v = t.get(key);
    if (v.isNil()) return true;
    if (!v.isNumber() || !usable(v.toNumber())) {
        err = std::string(key) + " must be a finite number, not " + v.describe();
        return false;
    }
    out = v.toNumber();
    return true;
}

bool readBool(const Value& t, const char* key, bool& out, std::string& err) {
    Value v = t.get(key);
    if (v.isNil()) return true;
    if (!v.isBool()) {
        err = std::string(key) + " must be a boolean, not " + v.describe();
        return false;
    }
    out = v.toBool();
    return true;
}

// Reads through a double so that fractions and out-of-range numbers are caught before the
// narrowing cast: 65535 passes for categoryBits, 65536 and 1.5 are refused. An absent key leaves
// `n` at the current value of `out`, which then goes through the same check.
template <class Int>
bool readBits(const Value& t, const char* key, Int& out, double lo, double hi, std::string& err) {
    double n = static_cast<double>(out);
    if (!readNumber(t, key, n, err)) return false;
    if (n != std::floor(n) || n < lo || n > hi) {
        err = std::string(key) + " must be a whole number from " + numberToString(lo) + " to " +
              numberToString(hi);
        return false;
    }
    out = static_cast<Int>(n);
    return true;
}

// Fills one element from a table. On false `s` may be half filled, so callers use it only after
// success. The keys present choose the kind: radius gives a circle, width and height (or their
// halves) a box, and neither gives Bounds, whose size addBody takes from the target.
bool parseShape(const Value& e, Shape& s, std::string& err) {
    if (!readNumber(e, "density", s.density, err) || !readNumber(e, "friction", s.friction, err) ||
        !readNumber(e, "bounce", s.bounce, err) || !readBool(e, "isSensor", s.isSensor, err))
        return false;

    Value filter = e.get("filter");
    if (!filter.isNil()) {
        if (!filter.isTable()) {
            err = "filter must be a table";
            return false;
        }
        if (!readBits(filter, "categoryBits", s.filter.categoryBits, 0, 65535, err) ||
            !readBits(filter, "maskBits", s.filter.maskBits, 0, 65535, err) ||
            !readBits(filter, "groupIndex", s.filter.groupIndex, -32768, 32767, err))
            return false;
    }

    Value radius = e.get("radius");
    Value box = e.get("box");
    if (!radius.isNil() && !box.isNil()) {
        err = "an element is a circle (radius) or a box, not both";
        return false;
    }
    // Returns before any offset is looked at: x, y and angle are read only out of a nested box.
    if (!radius.isNil()) {
        s.kind = Shape::Kind::Circle;
        return readNumber(e, "radius", s.radius, err);
    }
    // Without a nested box the sizes are read from the element itself.
    const Value& dims = box.isNil() ? e : box;
    if (!box.isNil() && !box.isTable()) {
        err = "box must be a table";
        return false;
    }
    // -1 marks a size that was not given. 0 counts as given and is refused later by addBody's
    // minimum size.
    double w = -1, h = -1, hw = -1, hh = -1;
    if (!readNumber(dims, "width", w, err) || !readNumber(dims, "height", h, err) ||
        !readNumber(dims, "halfWidth", hw, err) || !readNumber(dims, "halfHeight", hh, err))
        return false;
    // A half size is used only where the full one is missing: halfWidth 16 without width gives 32,
    // while width 40 with halfWidth 16 stays 40.
    if (w < 0 && hw >= 0) w = 2 * hw;
    if (h < 0 && hh >= 0) h = 2 * hh;
    // A nested box without sizes is an error, while a plain element without sizes means the
    // object's own bounds.
    if (w < 0 && h < 0) {
        if (!box.isNil()) {
            err = "box needs width and height";
            return false;
        }
        s.kind = Shape::Kind::Bounds;
        return true;
    }
    if (w < 0 || h < 0) {
        err = "a box needs both width and height";
        return false;
    }
    s.kind = Shape::Kind::Box;
    s.width = w;
    s.height = h;
    if (!box.isNil() && (!readNumber(box, "x", s.x, err) || !readNumber(box, "y", s.y, err) ||
                         !readNumber(box, "angle", s.angle, err)))
        return false;
    return true;
}

}  // namespace

// Builds a fresh BodyOptions and assigns it to `out` only on success, so a refused table leaves
// the caller's options as they were.
bool BodyOptions::fromValue(const Value& options, BodyOptions& out) {
    BodyOptions o;
    // The type is not read from the table. It is carried over because addBody has already parsed
    // it into `out`.
    o.type = out.type;
    std::string err;
    if (options.isNil()) {
        out = o;
        return true;
    }
    if (!options.isTable()) {
        fail("body options must be a table, not " + options.describe());
        return false;
    }
    if (!readNumber(options, "gravityScale", o.gravityScale, err) ||
        !readNumber(options, "linearDamping", o.linearDamping, err) ||
        !readNumber(options, "angularDamping", o.angularDamping, err) ||
        !readBool(options, "isFixedRotation", o.isFixedRotation, err) ||
        !readBool(options, "isBullet", o.isBullet, err) ||
        !readBool(options, "isSleepingAllowed", o.isSleepingAllowed, err)) {
        fail("body options: " + err);
        return false;
    }
    // The array part decides the form. Without one, the options table itself describes the single
    // shape. With one, each entry is a shape, and at the top level only the body-wide keys above
    // are read, not shape keys such as density.
    size_t n = options.length();
    if (n == 0) {
        Shape s;
        if (!parseShape(options, s, err)) {
            fail("body options: " + err);
            return false;
        }
        o.shapes.push_back(s);
    }
    for (size_t i = 1; i <= n; ++i) {
        Value e = options[static_cast<int>(i)];
        Shape s;
        if (!e.isTable()) err = "element " + std::to_string(i) + " must be a table";
        else if (parseShape(e, s, err)) {
            o.shapes.push_back(s);
            continue;
        }
        // Elements are numbered from 1, the same numbers that collision events report.
        fail("body options, element " + std::to_string(i) + ": " + err);
        return false;
    }
    out = o;
    return true;
}

// ---- state ---------------------------------------------------------------------------------------

struct Body::State {
    // Null once the body has left the world for good. A body removed during delivery still has `w`
    // and `b` but also `removed`, which is why the public methods ask live() instead of testing
    // `b`.
    World::Impl* w = nullptr;
    // Set by Body's constructor. self() turns it into a shared pointer, which works only while
    // some BodyPtr holds the body.
    Body* owner = nullptr;
    b2Body* b = nullptr;
    // Weak, so a body does not keep its display object alive; World::step removes bodies whose
    // target has expired.
    std::weak_ptr<Tweenable> target;
    bool removed = false;  // out of the simulation, maybe still awaiting destruction
    size_t elements = 0;
    uint64_t seq = 0;  // order added: a pair's events go to the earlier body first
    // What the target held after the last sync, and where Box2D had the body then.
    double lastX = 0, lastY = 0, lastRot = 0;
    // syncOut compares this exactly. A NaN in it never compares equal and so forces the next
    // write.
    b2Vec2 lastPos{0, 0};
    float lastAngle = 0;
    // The target's slots for x, y and rotation (-1: set by name), found once when the body is made.
    int slots[3] = {-1, -1, -1};
    std::vector<std::pair<ListenerId, CollisionListener>> listeners;

    b2Body* live() const { return w && !removed ? b : nullptr; }
    BodyPtr self() const { return std::static_pointer_cast<Body>(owner->shared_from_this()); }
};

struct Joint::State {
    World::Impl* w = nullptr;
    Joint* owner = nullptr;
    b2Joint* j = nullptr;
    JointType type = JointType::Pivot;
    // `a` stays empty for a touch joint, whose other end is the world's ground body and has no
    // Body.
    std::weak_ptr<Body> a, b;
    // Kept here because Box2D stores only the stiffness and damping derived from them; changing
    // one value needs the other to compute both again.
    double frequency = 5, dampingRatio = 0.7;

    JointPtr self() const { return std::static_pointer_cast<Joint>(owner->shared_from_this()); }
};

struct World::Impl : public b2ContactListener, public b2DestructionListener {
    // One contact change, kept until deliver(). The strong pointers keep both bodies, and with
    // them their listener lists, alive while listeners run.
    struct Pending {
        Phase phase;
        BodyPtr a, b;
        int ea = 0, eb = 0;
        bool hasPoint = false;
        double x = 0, y = 0;
    };

    std::unique_ptr<b2World> world;
    b2Body* ground = nullptr;  // anchor of touch joints
    bool running = false;
    double scale = 30;
    double gx = 0, gy = 9.8;
    int velocityIterations = 8, positionIterations = 3;
    double timeStep = 1.0 / 60.0;
    // NaN means there is no previous time: the next update() only notes the clock, so time spent
    // paused or stopped is not caught up.
    double lastMs = std::numeric_limits<double>::quiet_NaN();
    // Seconds of frame time not yet simulated.
    double accumulated = 0;
    uint64_t steps = 0;
    // `stepping` is set during Box2D's Step, `dispatching` while listeners run and removals are
    // put off. `stopPending` says that a listener called stop() and clearAll() is still to come.
    bool stepping = false, dispatching = false, stopPending = false;
    std::vector<BodyPtr> bodies;  // in the order added
    std::vector<BodyPtr> doomed;  // removed during delivery, destroyed when it ends
    std::vector<JointPtr> joints;
    std::vector<Pending> pending;
    std::vector<std::pair<ListenerId, CollisionListener>> listeners;
    // Starts at 1, as 0 is the answer for an empty listener.
    ListenerId nextId = 1;
    uint64_t nextSeq = 1;

    Impl() { makeWorld(); }
    // The game may still hold Body and Joint handles. They lose their pointers before the world is
    // freed, so later calls on them find nothing live.
    ~Impl() override {
        detachAll();
        world.reset();
    }

    // Takes the stored gravity, so a world rebuilt by clearAll() keeps it. The ground body
    // belonged to the old world and must be forgotten; newTouchJoint makes another when it needs
    // one.
    void makeWorld() {
        world = std::make_unique<b2World>(b2Vec2(static_cast<float>(gx), static_cast<float>(gy)));
        world->SetContactListener(this);
        world->SetDestructionListener(this);
        ground = nullptr;
    }

    // Null for the ground body, whose user data is not set.
    static Body::State* stateOf(b2Body* b) {
        return reinterpret_cast<Body::State*>(b->GetUserData().pointer);
    }

    // Points to metres: at scale 30, (60, 15) becomes (2, 0.5). It serves for velocities as well,
    // from points per second to metres per second.
    b2Vec2 toWorld(double x, double y) const {
        return b2Vec2(static_cast<float>(x / scale), static_cast<float>(y / scale));
    }

    // Forgets every body and joint without telling Box2D (the world goes with them).
    void detachAll() {
        for (auto* list : {&bodies, &doomed}) {
            for (auto& b : *list) {
                auto& s = b->state();
                s.removed = true;
                s.b = nullptr;
                s.w = nullptr;
            }
            list->clear();
        }
        for (auto& j : joints) {
            j->state().j = nullptr;
            j->state().w = nullptr;
        }
        joints.clear();
        pending.clear();
    }

    // Swaps in a new, empty world instead of destroying bodies one by one, so no contact or joint
    // callback runs. Collision listeners, scale and iteration counts are kept; World::reset()
    // deals with those.
    void clearAll() {
        detachAll();
        makeWorld();
        accumulated = 0;
        lastMs = std::numeric_limits<double>::quiet_NaN();
    }

    void destroyBody(Body::State& s) {
        if (s.b) {
            b2Body* b = s.b;
            // Cleared first, since DestroyBody calls back into record() and SayGoodbye() while it
            // runs.
            s.b = nullptr;
            world->DestroyBody(b);  // ends its contacts and says goodbye to its joints
        }
        s.w = nullptr;
    }

    // Takes a body out of the simulation; false if it is not in this world or already on its way
    // out. `body` must not refer to an element of `bodies`, because the erase would pull it away
    // while it is still needed. Callers that walk the list therefore walk a copy.
    bool detachBody(const BodyPtr& body) {
        auto& s = body->state();
        if (s.w != this || s.removed) return false;
        // Must be set before DestroyBody: record() then ignores the Ended contacts that the
        // destruction raises.
        s.removed = true;
        bodies.erase(std::remove(bodies.begin(), bodies.end(), body), bodies.end());
        // During delivery the Box2D body stays until deliver() has finished with its listeners.
        // live() already answers null for it, so to the game it is gone at once.
        if (dispatching) doomed.push_back(body);
        else destroyBody(s);
        return true;
    }

    // A linear search. It compares locked targets, so a body whose object has died cannot match a
    // new object that happens to sit at the same address.
    BodyPtr bodyOf(const Tweenable* target) const {
        if (!target) return nullptr;
        for (const auto& b : bodies) {
            auto t = b->state().target.lock();
            if (t && t.get() == target) return b;
        }
        return nullptr;
    }

    // The game moved the object (or a transition did): the body follows.
    void syncIn(Body::State& s) {
        auto t = s.target.lock();
        b2Body* b = s.live();
        if (!t || !b) return;
        double x = readProp(*t, "x", s.lastX), y = readProp(*t, "y", s.lastY);
        double r = readProp(*t, "rotation", s.lastRot);
        // Compares exactly with what the target held after the last sync, so only a change made
        // since then gets through. Without this test a body would be repositioned and woken at
        // each step and could never sleep.
        if (x == s.lastX && y == s.lastY && r == s.lastRot) return;
        // Moves the body without touching its velocity: an object the game shifts in mid-fall goes
        // on falling at the same speed.
        b->SetTransform(toWorld(x, y), static_cast<float>(toRad(r)));
        if (b->GetType() != b2_staticBody) b->SetAwake(true);
        s.lastX = x;
        s.lastY = y;
        s.lastRot = r;
        // The pose as Box2D holds it, after rounding to float, becomes the new reference. syncOut
        // then writes to the object only if the step itself moves the body.
        s.lastPos = b->GetPosition();
        s.lastAngle = b->GetAngle();
    }

    // Writes the body's place to its object when Box2D moved it. What the object then holds is kept,
    // so an object that rounds what it is given does not look moved by the game.
    void syncOut(Body::State& s) {
        auto t = s.target.lock();
        b2Body* b = s.live();
        if (!t || !b) return;
        const b2Vec2& p = b->GetPosition();
        float a = b->GetAngle();
        // Bodies at rest end here and their objects are not written. After setPosition or
        // setRotation lastPos holds NaN, so this test fails and the write goes ahead.
        if (p.x == s.lastPos.x && p.y == s.lastPos.y && a == s.lastAngle) return;
        const double values[3] = {static_cast<double>(p.x) * scale, static_cast<double>(p.y) * scale, toDeg(a)};
        // One change of placement for the three, where the target takes them by slot.
        if (s.slots[0] >= 0 && s.slots[1] >= 0 && s.slots[2] >= 0) {
            t->tweenSetSlots(s.slots, values, 3);
        } else {
            t->tweenSet("x", values[0]);
            t->tweenSet("y", values[1]);
            t->tweenSet("rotation", values[2]);
        }
        // Example with a target that keeps whole numbers: 100.4 is written, 100 is read back and
        // becomes lastX. The next syncIn reads 100 and sees no change; compared with 100.4 it
        // would look like a move and pull the body back to 100 at each step.
        s.lastX = readProp(*t, "x", static_cast<double>(p.x) * scale);
        s.lastY = readProp(*t, "y", static_cast<double>(p.y) * scale);
        s.lastRot = readProp(*t, "rotation", toDeg(a));
        s.lastPos = p;
        s.lastAngle = a;
    }

    // ---- Box2D callbacks: record only ----
    void record(b2Contact* c, Phase phase) {
        // Runs inside Box2D's Step, or while a call such as SetType or DestroyBody ends contacts.
        // The world may be locked then, so nothing here may change bodies or call the game.
        b2Fixture* fa = c->GetFixtureA();
        b2Fixture* fb = c->GetFixtureB();
        Body::State* sa = stateOf(fa->GetBody());
        Body::State* sb = stateOf(fb->GetBody());
        // A removal ends its contacts; nobody hears about a body that is gone.
        if (!sa || !sb || !sa->live() || !sb->live()) return;
        // `a` becomes the body added earlier, whichever order Box2D chose. The fixtures are
        // swapped along with the states so that the element numbers stay with their bodies.
        if (sa->seq > sb->seq) {
            std::swap(sa, sb);
            std::swap(fa, fb);
        }
        Pending p;
        p.phase = phase;
        p.a = sa->self();
        p.b = sb->self();
        p.ea = static_cast<int>(fa->GetUserData().pointer);
        p.eb = static_cast<int>(fb->GetUserData().pointer);
        const b2Manifold* m = c->GetManifold();
        // The point is the mean of the manifold's points, turned from metres into points: x at 1 m
        // and 2 m gives 1.5 * 30 = 45 at scale 30. An Ended contact with an empty manifold gets no
        // point.
        if (m->pointCount > 0) {
            b2WorldManifold wm;
            c->GetWorldManifold(&wm);
            double x = 0, y = 0;
            for (int i = 0; i < m->pointCount; ++i) {
                x += wm.points[i].x;
                y += wm.points[i].y;
            }
            p.hasPoint = true;
            p.x = x / m->pointCount * scale;
            p.y = y / m->pointCount * scale;
        } else if (phase == Phase::Began) {
            // A sensor has no manifold: the middle of where the two elements overlap.
            const b2AABB& A = fa->GetAABB(0);
            const b2AABB& B = fb->GetAABB(0);
            // The overlap runs from the larger lower bound to the smaller upper bound: ranges 0 to
            // 2 and 1 to 3 share 1 to 2, whose middle, 1.5 m, is 45 points at scale 30. Child 0 is
            // enough above, since circles and polygons have a single child.
            double x0 = std::max(A.lowerBound.x, B.lowerBound.x), x1 = std::min(A.upperBound.x, B.upperBound.x);
            double y0 = std::max(A.lowerBound.y, B.lowerBound.y), y1 = std::min(A.upperBound.y, B.upperBound.y);
            p.hasPoint = true;
            p.x = (x0 + x1) / 2 * scale;
            p.y = (y0 + y1) / 2 * scale;
        }
        // Waits for deliver(). A contact that ends between steps, for example through
        // setActive(false), is therefore reported after the next step.
        pending.push_back(std::move(p));
    }
    void BeginContact(b2Contact* c) override { record(c, Phase::Began); }
    void EndContact(b2Contact* c) override { record(c, Phase::Ended); }

    // Box2D calls this when a joint dies along with one of its bodies, but not for an explicit
    // DestroyJoint, so Joint::removeSelf() does the same bookkeeping itself.
    void SayGoodbye(b2Joint* j) override {
        auto* js = reinterpret_cast<Joint::State*>(j->GetUserData().pointer);
        if (!js) return;
        js->j = nullptr;
        js->w = nullptr;
        // The list may hold the last reference, and `js` lives inside the joint, so it is held
        // here while it leaves the list.
        JointPtr keep = js->self();
        joints.erase(std::remove(joints.begin(), joints.end(), keep), joints.end());
    }
    void SayGoodbye(b2Fixture*) override {}

    // ---- delivery ----
    static Value objectValue(const BodyPtr& b) {
        // Listeners get the game's own object where the target is one; otherwise the Body stands
        // in for it.
        if (auto o = std::dynamic_pointer_cast<Object>(b->target())) return Value(o);
        return Value(b);
    }

    static bool alive(const BodyPtr& b) { return b->state().live() != nullptr; }

    // `list` is the live vector, `snapshot` its content at the start. A listener added by another
    // one waits for the next event, and one removed by another one is skipped. `stillDue` is asked
    // before each call, so removing either body or stopping the world ends the round.
    static void callAll(const std::vector<std::pair<ListenerId, CollisionListener>>& list,
                        const CollisionEvent& ev, const std::function<bool()>& stillDue) {
        auto snapshot = list;  // listeners may add or remove listeners
        for (auto& entry : snapshot) {
            if (!stillDue()) return;
            const ListenerId id = entry.first;
            bool registered = std::any_of(list.begin(), list.end(), [&](const auto& e) { return e.first == id; });
            if (registered && entry.second) entry.second(ev);
        }
    }

    // Tells one side of the pair, chosen by `first`. For the second body the event is turned
    // round, so that `self` is the body whose listeners run.
    void deliverToBody(const Pending& p, bool first) {
        const BodyPtr& self = first ? p.a : p.b;
        const BodyPtr& other = first ? p.b : p.a;
        auto due = [&] { return !stopPending && alive(self) && alive(other); };
        // Without listeners neither the event nor its table is built.
        if (self->state().listeners.empty() || !due()) return;
        CollisionEvent ev;
        ev.phase = p.phase;
        ev.self = self;
        ev.other = other;
        ev.selfElement = first ? p.ea : p.eb;
        ev.otherElement = first ? p.eb : p.ea;
        ev.hasPoint = p.hasPoint;
        ev.x = p.x;
        ev.y = p.y;
        // The same facts once more as a table, carried in ev.value. The keys x and y are absent
        // when the contact has no point.
        auto t = Table::make();
        t->set("name", "collision");
        t->set("phase", phaseName(p.phase));
        t->set("target", objectValue(self));
        t->set("other", objectValue(other));
        t->set("body", Value(self));
        t->set("otherBody", Value(other));
        t->set("selfElement", ev.selfElement);
        t->set("otherElement", ev.otherElement);
        if (p.hasPoint) {
            t->set("x", p.x);
            t->set("y", p.y);
        }
        ev.value = Value(t);
        callAll(self->state().listeners, ev, due);
    }

    // World listeners hear of a contact once, after the listeners of both bodies, with the body
    // added first as object1.
    void deliverToWorld(const Pending& p) {
        auto due = [&] { return !stopPending && alive(p.a) && alive(p.b); };
        if (listeners.empty() || !due()) return;
        CollisionEvent ev;
        ev.phase = p.phase;
        ev.self = p.a;
        ev.other = p.b;
        ev.selfElement = p.ea;
        ev.otherElement = p.eb;
        ev.hasPoint = p.hasPoint;
        ev.x = p.x;
        ev.y = p.y;
        auto t = Table::make();
        t->set("name", "collision");
        t->set("phase", phaseName(p.phase));
        t->set("object1", objectValue(p.a));
        t->set("object2", objectValue(p.b));
        t->set("body1", Value(p.a));
        t->set("body2", Value(p.b));
        t->set("element1", p.ea);
        t->set("element2", p.eb);
        if (p.hasPoint) {
            t->set("x", p.x);
            t->set("y", p.y);
        }
        ev.value = Value(t);
        callAll(listeners, ev, due);
    }

    void deliver() {
        dispatching = true;
        std::vector<Pending> events;
        // Taken out first: contacts recorded while listeners run go into the emptied `pending` and
        // wait for the next step.
        events.swap(pending);
        for (const auto& p : events) {
            if (stopPending) break;
            deliverToBody(p, true);
            deliverToBody(p, false);
            deliverToWorld(p);
        }
        dispatching = false;
        std::vector<BodyPtr> dead;
        dead.swap(doomed);
        // The bodies leave Box2D here. The contacts this ends are ignored because `removed` is
        // set, and their joints are dropped through SayGoodbye().
        for (auto& b : dead) destroyBody(b->state());
        // A listener called stop(): the remaining events were skipped, and now that no listener is
        // running the world can be replaced.
        if (stopPending) {
            stopPending = false;
            clearAll();
        }
    }
};

// ---- Body ----------------------------------------------------------------------------------------

Body::Body(std::unique_ptr<State> state) : s_(std::move(state)) { s_->owner = this; }
// Does not need to touch Box2D: the world's lists hold a reference to the body until it has been
// unhooked.
Body::~Body() = default;

bool Body::isValid() const { return s_->live() != nullptr; }

// Also false for a body that awaits destruction: its `w` is still set, but detachBody() refuses
// it.
bool Body::removeSelf() {
    if (!s_->w) return false;
    return s_->w->detachBody(std::static_pointer_cast<Body>(shared_from_this()));
}

TweenablePtr Body::target() const { return s_->target.lock(); }

// Static doubles as the answer for a removed body; isValid() tells the two apart.
BodyType Body::bodyType() const {
    b2Body* b = s_->live();
    return b ? fromB2(b->GetType()) : BodyType::Static;
}

bool Body::setBodyType(BodyType type) {
    b2Body* b = s_->live();
    // The comma operator logs first and then yields false, as gone() and fail() return nothing.
    // The other setters use the same form.
    if (!b) return gone("setBodyType"), false;
    // Box2D drops the body's contacts on a change of type, so Ended events may follow the next
    // step.
    b->SetType(toB2(type));
    return true;
}

size_t Body::elementCount() const { return s_->live() ? s_->elements : 0; }

double Body::x() const {
    b2Body* b = s_->live();
    return b ? b->GetPosition().x * s_->w->scale : 0;
}

double Body::y() const {
    b2Body* b = s_->live();
    return b ? b->GetPosition().y * s_->w->scale : 0;
}

double Body::rotation() const {
    b2Body* b = s_->live();
    return b ? toDeg(b->GetAngle()) : 0;
}

// Writes to the object straight away, so its properties are right before the next step. The sync
// also renews lastX and lastY, which keeps syncIn from taking the change for a move by the game.
bool Body::setPosition(double x, double y) {
    b2Body* b = s_->live();
    if (!b) return gone("setPosition"), false;
    if (!usable(x) || !usable(y)) return fail("setPosition: bad position"), false;
    b->SetTransform(s_->w->toWorld(x, y), b->GetAngle());
    if (b->GetType() != b2_staticBody) b->SetAwake(true);
    s_->lastPos = b2Vec2(NAN, NAN);  // written to the target at once
    s_->w->syncOut(*s_);
    return true;
}

bool Body::setRotation(double degrees) {
    b2Body* b = s_->live();
    if (!b) return gone("setRotation"), false;
    if (!usable(degrees)) return fail("setRotation: bad angle"), false;
    b->SetTransform(b->GetPosition(), static_cast<float>(toRad(degrees)));
    if (b->GetType() != b2_staticBody) b->SetAwake(true);
    s_->lastPos = b2Vec2(NAN, NAN);
    s_->w->syncOut(*s_);
    return true;
}

// Both outputs are zeroed before the check, so they are defined on failure too.
bool Body::getLinearVelocity(double& vx, double& vy) const {
    b2Body* b = s_->live();
    vx = vy = 0;
    if (!b) return false;
    vx = b->GetLinearVelocity().x * s_->w->scale;
    vy = b->GetLinearVelocity().y * s_->w->scale;
    return true;
}

bool Body::setLinearVelocity(double vx, double vy) {
    b2Body* b = s_->live();
    if (!b) return gone("setLinearVelocity"), false;
    if (!usable(vx) || !usable(vy)) return fail("setLinearVelocity: bad velocity"), false;
    // Box2D ignores a velocity given to a static body; the false tells the caller so.
    if (b->GetType() == b2_staticBody) return false;
    b->SetLinearVelocity(s_->w->toWorld(vx, vy));
    return true;
}

double Body::angularVelocity() const {
    b2Body* b = s_->live();
    return b ? toDeg(b->GetAngularVelocity()) : 0;
}

bool Body::setAngularVelocity(double degreesPerSecond) {
    b2Body* b = s_->live();
    if (!b) return gone("setAngularVelocity"), false;
    if (!usable(degreesPerSecond)) return fail("setAngularVelocity: bad velocity"), false;
    if (b->GetType() == b2_staticBody) return false;
    b->SetAngularVelocity(static_cast<float>(toRad(degreesPerSecond)));
    return true;
}

bool Body::applyLinearImpulse(double ix, double iy, double pointX, double pointY) {
    b2Body* b = s_->live();
    if (!b) return gone("applyLinearImpulse"), false;
    if (!usable(ix) || !usable(iy) || !usable(pointX) || !usable(pointY))
        return fail("applyLinearImpulse: bad numbers"), false;
    if (b->GetType() != b2_dynamicBody) return false;
    // Only the point is converted; the impulse is in Box2D's own units (kg m/s). On a 2 kg body,
    // an impulse of 4 through the centre adds 2 m/s, which is 60 points per second at scale 30.
    // `true` wakes the body.
    b->ApplyLinearImpulse(b2Vec2(static_cast<float>(ix), static_cast<float>(iy)), s_->w->toWorld(pointX, pointY),
                          true);
    return true;
}

bool Body::applyForce(double fx, double fy, double pointX, double pointY) {
    b2Body* b = s_->live();
    if (!b) return gone("applyForce"), false;
    if (!usable(fx) || !usable(fy) || !usable(pointX) || !usable(pointY))
        return fail("applyForce: bad numbers"), false;
    if (b->GetType() != b2_dynamicBody) return false;
    // Box2D clears forces after a step, so a lasting push needs a call for each step, unlike an
    // impulse, which changes the velocity once.
    b->ApplyForce(b2Vec2(static_cast<float>(fx), static_cast<float>(fy)), s_->w->toWorld(pointX, pointY), true);
    return true;
}

bool Body::applyTorque(double torque) {
    b2Body* b = s_->live();
    if (!b) return gone("applyTorque"), false;
    if (!usable(torque)) return fail("applyTorque: bad torque"), false;
    if (b->GetType() != b2_dynamicBody) return false;
    b->ApplyTorque(static_cast<float>(torque), true);
    return true;
}

bool Body::applyAngularImpulse(double impulse) {
    b2Body* b = s_->live();
    if (!b) return gone("applyAngularImpulse"), false;
    if (!usable(impulse)) return fail("applyAngularImpulse: bad impulse"), false;
    if (b->GetType() != b2_dynamicBody) return false;
    b->ApplyAngularImpulse(static_cast<float>(impulse), true);
    return true;
}

// Kilograms, from density times area in square metres: a box of 60 by 30 points at scale 30 is 2
// by 1 m, so density 1 gives 2. Static and kinematic bodies report 0.
double Body::mass() const {
    b2Body* b = s_->live();
    return b ? b->GetMass() : 0;
}

double Body::gravityScale() const {
    b2Body* b = s_->live();
    return b ? b->GetGravityScale() : 0;
}

bool Body::setGravityScale(double scale) {
    b2Body* b = s_->live();
    if (!b) return gone("setGravityScale"), false;
    if (!usable(scale)) return fail("setGravityScale: bad scale"), false;
    b->SetGravityScale(static_cast<float>(scale));
    // A sleeping body would not feel the change until something else woke it.
    b->SetAwake(true);
    return true;
}

double Body::linearDamping() const {
    b2Body* b = s_->live();
    return b ? b->GetLinearDamping() : 0;
}

bool Body::setLinearDamping(double damping) {
    b2Body* b = s_->live();
    if (!b) return gone("setLinearDamping"), false;
    if (!usable(damping) || damping < 0) return fail("setLinearDamping: must be a number >= 0"), false;
    b->SetLinearDamping(static_cast<float>(damping));
    return true;
}

double Body::angularDamping() const {
    b2Body* b = s_->live();
    return b ? b->GetAngularDamping() : 0;
}

bool Body::setAngularDamping(double damping) {
    b2Body* b = s_->live();
    if (!b) return gone("setAngularDamping"), false;
    if (!usable(damping) || damping < 0) return fail("setAngularDamping: must be a number >= 0"), false;
    b->SetAngularDamping(static_cast<float>(damping));
    return true;
}

bool Body::isFixedRotation() const {
    b2Body* b = s_->live();
    return b && b->IsFixedRotation();
}

bool Body::setFixedRotation(bool on) {
    b2Body* b = s_->live();
    if (!b) return gone("setFixedRotation"), false;
    // Box2D also zeroes the angular velocity and computes the mass data again.
    b->SetFixedRotation(on);
    return true;
}

bool Body::isActive() const {
    b2Body* b = s_->live();
    return b && b->IsEnabled();
}

bool Body::setActive(bool on) {
    b2Body* b = s_->live();
    if (!b) return gone("setActive"), false;
    // A disabled body leaves the broad phase and its contacts end; the Ended events come with the
    // next step's delivery.
    b->SetEnabled(on);
    return true;
}

bool Body::isAwake() const {
    b2Body* b = s_->live();
    return b && b->IsAwake();
}

bool Body::setAwake(bool on) {
    b2Body* b = s_->live();
    if (!b) return gone("setAwake"), false;
    b->SetAwake(on);
    return true;
}

bool Body::isBullet() const {
    b2Body* b = s_->live();
    return b && b->IsBullet();
}

bool Body::setBullet(bool on) {
    b2Body* b = s_->live();
    if (!b) return gone("setBullet"), false;
    b->SetBullet(on);
    return true;
}

bool Body::isSleepingAllowed() const {
    b2Body* b = s_->live();
    return b && b->IsSleepingAllowed();
}

bool Body::setSleepingAllowed(bool on) {
    b2Body* b = s_->live();
    if (!b) return gone("setSleepingAllowed"), false;
    // Turning sleep off also wakes the body.
    b->SetSleepingAllowed(on);
    return true;
}

bool Body::isSensor() const {
    b2Body* b = s_->live();
    // True only if the body has fixtures and each of them is a sensor; a mix of solid and sensor
    // elements answers false.
    if (!b || !b->GetFixtureList()) return false;
    for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext())
        if (!f->IsSensor()) return false;
    return true;
}

bool Body::setSensor(bool on) {
    b2Body* b = s_->live();
    if (!b) return gone("setSensor"), false;
    for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) f->SetSensor(on);
    b->SetAwake(true);
    return true;
}

ListenerId Body::addCollisionListener(CollisionListener fn) {
    if (!fn) return 0;
    // One counter serves the listeners of all bodies, so an id never matches a listener on another
    // body. The world counts its own, and the same number may occur there.
    static ListenerId next = 1;
    ListenerId id = next++;
    s_->listeners.emplace_back(id, std::move(fn));
    return id;
}

bool Body::removeCollisionListener(ListenerId id) {
    auto& l = s_->listeners;
    auto it = std::find_if(l.begin(), l.end(), [&](const auto& e) { return e.first == id; });
    if (it == l.end()) return false;
    l.erase(it);
    return true;
}

// ---- Joint ---------------------------------------------------------------------------------------

Joint::Joint(std::unique_ptr<State> state) : s_(std::move(state)) { s_->owner = this; }
Joint::~Joint() = default;

JointType Joint::jointType() const { return s_->type; }

// A handle can outlive its Box2D joint, and a body removed during delivery leaves the Box2D joint
// in place until delivery ends; the checks on the bodies cover that time. A touch joint has no
// body A to ask.
bool Joint::isValid() const {
    if (!s_->j || !s_->w) return false;
    auto b = s_->b.lock();
    if (!b || !b->isValid()) return false;
    if (s_->type == JointType::Touch) return true;
    auto a = s_->a.lock();
    return a && a->isValid();
}

bool Joint::removeSelf() {
    if (!s_->w || !s_->j) return false;
    // Copied because s_->w is cleared before the list is changed.
    World::Impl* w = s_->w;
    // The world's list may hold the only reference; this one keeps the object alive through the
    // erase.
    JointPtr self = s_->self();
    w->world->DestroyJoint(s_->j);
    s_->j = nullptr;
    s_->w = nullptr;
    w->joints.erase(std::remove(w->joints.begin(), w->joints.end(), self), w->joints.end());
    return true;
}

// Null for a touch joint.
BodyPtr Joint::bodyA() const { return s_->a.lock(); }
BodyPtr Joint::bodyB() const { return s_->b.lock(); }

namespace {

// For setters: logs why the call is refused and returns null. The static_cast relies on the type
// tag, so the tag set when a joint is made must match the definition given to CreateJoint.
b2RevoluteJoint* pivotOf(const Joint& j, const Joint::State& s, const char* op) {
    if (!j.isValid()) return gone(op), nullptr;
    if (s.type != JointType::Pivot) return fail(std::string(op) + ": not a pivot joint"), nullptr;
    return static_cast<b2RevoluteJoint*>(s.j);
}

b2MouseJoint* touchOf(const Joint& j, const Joint::State& s, const char* op) {
    if (!j.isValid()) return gone(op), nullptr;
    if (s.type != JointType::Touch) return fail(std::string(op) + ": not a touch joint"), nullptr;
    return static_cast<b2MouseJoint*>(s.j);
}

// Quiet forms for getters.
b2RevoluteJoint* pivotQuiet(const Joint& j, const Joint::State& s) {
    return j.isValid() && s.type == JointType::Pivot ? static_cast<b2RevoluteJoint*>(s.j) : nullptr;
}

b2MouseJoint* touchQuiet(const Joint& j, const Joint::State& s) {
    return j.isValid() && s.type == JointType::Touch ? static_cast<b2MouseJoint*>(s.j) : nullptr;
}

}  // namespace

bool Joint::isLimitEnabled() const {
    auto* p = pivotQuiet(*this, *s_);
    return p && p->IsLimitEnabled();
}

bool Joint::setLimitEnabled(bool on) {
    auto* p = pivotOf(*this, *s_, "setLimitEnabled");
    if (!p) return false;
    p->EnableLimit(on);
    return true;
}

bool Joint::setRotationLimits(double lowerDegrees, double upperDegrees) {
    auto* p = pivotOf(*this, *s_, "setRotationLimits");
    if (!p) return false;
    if (!usable(lowerDegrees) || !usable(upperDegrees) || lowerDegrees > upperDegrees)
        return fail("setRotationLimits: needs finite lower <= upper"), false;
    // Sets the range only; it takes effect once the limit is enabled. Box2D requires lower <=
    // upper, hence the check above.
    p->SetLimits(static_cast<float>(toRad(lowerDegrees)), static_cast<float>(toRad(upperDegrees)));
    return true;
}

bool Joint::getRotationLimits(double& lowerDegrees, double& upperDegrees) const {
    lowerDegrees = upperDegrees = 0;
    auto* p = pivotQuiet(*this, *s_);
    if (!p) return false;
    lowerDegrees = toDeg(p->GetLowerLimit());
    upperDegrees = toDeg(p->GetUpperLimit());
    return true;
}

double Joint::jointAngle() const {
    auto* p = pivotQuiet(*this, *s_);
    return p ? toDeg(p->GetJointAngle()) : 0;
}

double Joint::jointSpeed() const {
    auto* p = pivotQuiet(*this, *s_);
    return p ? toDeg(p->GetJointSpeed()) : 0;
}

bool Joint::isMotorEnabled() const {
    auto* p = pivotQuiet(*this, *s_);
    return p && p->IsMotorEnabled();
}

bool Joint::setMotorEnabled(bool on) {
    auto* p = pivotOf(*this, *s_, "setMotorEnabled");
    if (!p) return false;
    // The motor pushes no harder than its maximum torque allows, so enabling it while that is 0
    // turns nothing.
    p->EnableMotor(on);
    return true;
}

double Joint::motorSpeed() const {
    auto* p = pivotQuiet(*this, *s_);
    return p ? toDeg(p->GetMotorSpeed()) : 0;
}

bool Joint::setMotorSpeed(double degreesPerSecond) {
    auto* p = pivotOf(*this, *s_, "setMotorSpeed");
    if (!p) return false;
    if (!usable(degreesPerSecond)) return fail("setMotorSpeed: bad speed"), false;
    p->SetMotorSpeed(static_cast<float>(toRad(degreesPerSecond)));
    return true;
}

double Joint::maxMotorTorque() const {
    auto* p = pivotQuiet(*this, *s_);
    return p ? p->GetMaxMotorTorque() : 0;
}

bool Joint::setMaxMotorTorque(double torque) {
    auto* p = pivotOf(*this, *s_, "setMaxMotorTorque");
    if (!p) return false;
    if (!usable(torque) || torque < 0) return fail("setMaxMotorTorque: must be a number >= 0"), false;
    p->SetMaxMotorTorque(static_cast<float>(torque));
    return true;
}

bool Joint::setTarget(double x, double y) {
    auto* m = touchOf(*this, *s_, "setTarget");
    if (!m) return false;
    if (!usable(x) || !usable(y)) return fail("setTarget: bad point"), false;
    // Box2D wakes the dragged body when the target changes.
    m->SetTarget(s_->w->toWorld(x, y));
    return true;
}

bool Joint::getTarget(double& x, double& y) const {
    x = y = 0;
    auto* m = touchQuiet(*this, *s_);
    if (!m) return false;
    x = m->GetTarget().x * s_->w->scale;
    y = m->GetTarget().y * s_->w->scale;
    return true;
}

double Joint::maxForce() const {
    auto* m = touchQuiet(*this, *s_);
    return m ? m->GetMaxForce() : 0;
}

bool Joint::setMaxForce(double force) {
    auto* m = touchOf(*this, *s_, "setMaxForce");
    if (!m) return false;
    if (!usable(force) || force < 0) return fail("setMaxForce: must be a number >= 0"), false;
    m->SetMaxForce(static_cast<float>(force));
    return true;
}

namespace {

// Turns frequency and damping ratio into spring values for the mass of the dragged body. For 1 kg,
// 5 Hz and 0.7, the angular frequency is 31.4, the stiffness about 987 and the damping about 44.
bool tune(b2MouseJoint* m, double frequency, double ratio) {
    float stiffness = 0, damping = 0;
    b2LinearStiffness(stiffness, damping, static_cast<float>(frequency), static_cast<float>(ratio), m->GetBodyA(),
                      m->GetBodyB());
    m->SetStiffness(stiffness);
    m->SetDamping(damping);
    // Constant, so that the setters can return the call directly.
    return true;
}

}  // namespace

double Joint::frequency() const { return touchQuiet(*this, *s_) ? s_->frequency : 0; }

bool Joint::setFrequency(double hz) {
    auto* m = touchOf(*this, *s_, "setFrequency");
    if (!m) return false;
    // At 0 Hz there would be no spring left to pull. A damping ratio of 0 is allowed and gives a
    // spring that keeps swinging.
    if (!usable(hz) || hz <= 0) return fail("setFrequency: must be a number > 0"), false;
    s_->frequency = hz;
    return tune(m, s_->frequency, s_->dampingRatio);
}

double Joint::dampingRatio() const { return touchQuiet(*this, *s_) ? s_->dampingRatio : 0; }

bool Joint::setDampingRatio(double ratio) {
    auto* m = touchOf(*this, *s_, "setDampingRatio");
    if (!m) return false;
    if (!usable(ratio) || ratio < 0) return fail("setDampingRatio: must be a number >= 0"), false;
    s_->dampingRatio = ratio;
    return tune(m, s_->frequency, s_->dampingRatio);
}

// ---- World ---------------------------------------------------------------------------------------

World::World() : impl_(std::make_unique<Impl>()) {}
World::~World() = default;

// Empties the clock, so the time between a pause and this call is not simulated. While running it
// changes nothing, so repeated calls do not lose accumulated time.
void World::start() {
    if (impl_->running) return;
    impl_->running = true;
    impl_->lastMs = std::numeric_limits<double>::quiet_NaN();
    impl_->accumulated = 0;
}

// Bodies and joints stay where they are, unlike with stop().
void World::pause() { impl_->running = false; }

// Discards bodies, joints and undelivered contacts, but keeps world listeners, gravity, scale and
// the step settings.
void World::stop() {
    Impl& w = *impl_;
    w.running = false;
    if (!w.dispatching) {
        w.clearAll();
        return;
    }
    // From a collision listener: out of the simulation now, destroyed when delivery ends.
    auto all = w.bodies;
    for (auto& b : all) w.detachBody(b);
    w.stopPending = true;
}

bool World::isRunning() const { return impl_->running; }

bool World::setScale(double pointsPerMetre) {
    if (!usable(pointsPerMetre) || pointsPerMetre <= 0)
        return fail("setScale: points per metre must be a number > 0"), false;
    // Bodies hold their places and sizes in metres, so a new scale would shift them against their
    // objects.
    if (!impl_->bodies.empty()) return fail("setScale: only before any body is added"), false;
    impl_->scale = pointsPerMetre;
    return true;
}

double World::scale() const { return impl_->scale; }

bool World::setGravity(double gx, double gy) {
    if (!usable(gx) || !usable(gy)) return fail("setGravity: bad gravity"), false;
    // Stored as well as passed on, because makeWorld() needs it for the next world.
    impl_->gx = gx;
    impl_->gy = gy;
    impl_->world->SetGravity(b2Vec2(static_cast<float>(gx), static_cast<float>(gy)));
    // Box2D does not wake bodies on a change of gravity; sleeping ones would stay where they are.
    for (auto& b : impl_->bodies)
        if (b2Body* bb = b->state().live()) bb->SetAwake(true);
    return true;
}

void World::getGravity(double& gx, double& gy) const {
    gx = impl_->gx;
    gy = impl_->gy;
}

bool World::setIterations(int velocityIterations, int positionIterations) {
    if (velocityIterations < 1 || velocityIterations > 1000 || positionIterations < 1 || positionIterations > 1000)
        return fail("setIterations: each must be from 1 to 1000"), false;
    impl_->velocityIterations = velocityIterations;
    impl_->positionIterations = positionIterations;
    return true;
}

int World::velocityIterations() const { return impl_->velocityIterations; }
int World::positionIterations() const { return impl_->positionIterations; }

bool World::setTimeStep(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0.0001 || seconds > 1)
        return fail("setTimeStep: must be from 0.0001 to 1 second"), false;
    impl_->timeStep = seconds;
    return true;
}

double World::timeStep() const { return impl_->timeStep; }

bool World::step(double dtSeconds) {
    Impl& w = *impl_;
    if (!w.running) return false;
    // Box2D's world is locked during Step, and a step from a listener would start a second
    // deliver() inside the first.
    if (w.stepping || w.dispatching) return fail("step: not from inside a step or a collision listener"), false;
    if (!std::isfinite(dtSeconds) || dtSeconds <= 0 || dtSeconds > 1)
        return fail("step: dt must be more than 0 and at most 1 second"), false;

    // The list is copied only when a body is to leave it.
    bool gone = false;
    for (const auto& b : w.bodies)
        if (b->state().target.expired()) {
            gone = true;
            break;
        }
    if (gone) {
        auto current = w.bodies;
        for (auto& b : current)
            if (b->state().target.expired()) w.detachBody(b);
    }
    // Comes before the step, so the simulation starts from where the game has put its objects.
    for (auto& b : w.bodies) w.syncIn(b->state());

    w.stepping = true;
    w.world->Step(static_cast<float>(dtSeconds), w.velocityIterations, w.positionIterations);
    w.stepping = false;
    ++w.steps;

    // Comes before delivery, so listeners find the objects at their new places.
    for (auto& b : w.bodies) w.syncOut(b->state());
    w.deliver();
    return true;
}

// Turns uneven frame times into fixed steps: the time goes into `accumulated` and is paid off one
// timeStep at a time. At 1/60 s, a 25 ms frame runs one step and carries about 8.3 ms over to the
// next frame.
void World::update(double nowMs) {
    Impl& w = *impl_;
    if (!std::isfinite(nowMs)) return;
    if (!w.running) {
        w.lastMs = std::numeric_limits<double>::quiet_NaN();
        w.accumulated = 0;
        return;
    }
    if (std::isnan(w.lastMs)) {
        w.lastMs = nowMs;
        return;
    }
    double elapsed = (nowMs - w.lastMs) / 1000.0;
    w.lastMs = nowMs;
    // A clock that stands still or runs backwards adds nothing; lastMs has already taken the new
    // time, so counting resumes from there.
    if (elapsed <= 0) return;
    w.accumulated += elapsed;
    // Frame times are not exact multiples of the step: a hair short still counts as a step.
    const double slack = w.timeStep * 1e-6;
    int n = 0;
    // A frame of 16.666666 ms is about 0.7 ns short of 1/60 s. The slack of about 17 ns lets it
    // through, and `accumulated` ends slightly below 0.
    while (w.accumulated + slack >= w.timeStep && n < kMaxStepsPerUpdate) {
        // A listener may have paused or stopped the world in the step before; step() then refuses
        // and the loop ends.
        if (!step(w.timeStep)) break;
        w.accumulated -= w.timeStep;
        ++n;
    }
    // Drops two kinds of leftover. A backlog is forgotten: a 500 ms frame runs 8 steps and loses
    // the other 22, rather than making the next frame slower still. A debt goes back to 0, whether
    // from the slack or from a stop() in a listener, which zeroed the sum before the subtraction.
    if (w.accumulated + slack >= w.timeStep || w.accumulated < 0) w.accumulated = 0;
}

uint64_t World::stepCount() const { return impl_->steps; }

BodyPtr World::addBody(const TweenablePtr& target, const BodyOptions& options) {
    Impl& w = *impl_;
    if (!target) return fail("addBody: no display object"), nullptr;
    // Removed bodies are no longer in the list, so an object can get a new body even from the
    // listener that removed its old one.
    if (w.bodyOf(target.get())) return fail("addBody: the object already has a body"), nullptr;
    // Box2D cannot create bodies while its Step is running.
    if (w.world->IsLocked()) return fail("addBody: not during a step"), nullptr;

    double x = readProp(*target, "x", 0), y = readProp(*target, "y", 0), rot = readProp(*target, "rotation", 0);
    if (!usable(options.gravityScale) || !usable(options.linearDamping) || options.linearDamping < 0 ||
        !usable(options.angularDamping) || options.angularDamping < 0)
        return fail("addBody: gravityScale and dampings must be finite, dampings >= 0"), nullptr;

    // A copy, because Bounds elements are turned into boxes below.
    std::vector<Shape> shapes = options.shapes;
    if (shapes.empty()) shapes.emplace_back();

    // Everything is checked before Box2D sees any of it, so a refusal leaves nothing behind.
    const double minSize = 2 * b2_linearSlop * w.scale;  // smaller than this Box2D cannot keep apart
    // Both arrays have a slot for each shape so that they share its index; only the slot matching
    // the shape's kind is filled and used.
    std::vector<b2PolygonShape> polys(shapes.size());
    std::vector<b2CircleShape> circles(shapes.size());
    for (size_t i = 0; i < shapes.size(); ++i) {
        Shape& s = shapes[i];
        std::string at = "addBody, element " + std::to_string(i + 1) + ": ";
        if (!usable(s.density) || s.density < 0 || !usable(s.friction) || s.friction < 0 || !usable(s.bounce) ||
            s.bounce < 0)
            return fail(at + "density, friction and bounce must be numbers >= 0"), nullptr;
        if (!usable(s.x) || !usable(s.y) || !usable(s.angle)) return fail(at + "bad offset or angle"), nullptr;
        if (s.kind == Shape::Kind::Bounds) {
            // The size is taken once, here. Changing the object's width or height later does not
            // alter the fixture.
            double bw = 0, bh = 0;
            if (!target->tweenGet("width", bw) || !target->tweenGet("height", bh))
                return fail(at + "no shape given and the object has no width and height"), nullptr;
            s.kind = Shape::Kind::Box;
            s.width = bw;
            s.height = bh;
        }
        if (s.kind == Shape::Kind::Circle) {
            // With Box2D's usual slop of 0.005 m and a scale of 30, minSize is 2 * 0.005 * 30 =
            // 0.3 points, so a radius must be at least 0.15.
            if (!usable(s.radius) || s.radius * 2 < minSize)
                return fail(at + "radius must be at least " + numberToString(minSize / 2) + " points"), nullptr;
            circles[i].m_radius = static_cast<float>(s.radius / w.scale);
            circles[i].m_p = w.toWorld(s.x, s.y);
        } else {
            if (!usable(s.width) || !usable(s.height) || s.width < minSize || s.height < minSize)
                return fail(at + "width and height must be at least " + numberToString(minSize) + " points"),
                       nullptr;
            // SetAsBox wants half sizes: 60 points at scale 30 is 2 m, so it gets 1. The offset is
            // relative to the body's origin.
            polys[i].SetAsBox(static_cast<float>(s.width / 2 / w.scale), static_cast<float>(s.height / 2 / w.scale),
                              w.toWorld(s.x, s.y), static_cast<float>(toRad(s.angle)));
        }
    }

    b2BodyDef def;
    def.type = toB2(options.type);
    def.position = w.toWorld(x, y);
    def.angle = static_cast<float>(toRad(rot));
    def.gravityScale = static_cast<float>(options.gravityScale);
    def.linearDamping = static_cast<float>(options.linearDamping);
    def.angularDamping = static_cast<float>(options.angularDamping);
    def.fixedRotation = options.isFixedRotation;
    def.bullet = options.isBullet;
    def.allowSleep = options.isSleepingAllowed;

    // Made before the Box2D body because its address goes into the definition. The unique_ptr is
    // moved into the Body, but the State itself stays at that address.
    auto state = std::make_unique<Body::State>();
    Body::State* s = state.get();
    auto body = std::make_shared<Body>(std::move(state));
    def.userData.pointer = reinterpret_cast<uintptr_t>(s);
    b2Body* b = w.world->CreateBody(&def);
    if (!b) return fail("addBody: Box2D refused the body"), nullptr;

    for (size_t i = 0; i < shapes.size(); ++i) {
        const Shape& sh = shapes[i];
        b2FixtureDef fd;
        // CreateFixture clones the shape, so the local arrays need not outlive this call.
        fd.shape = sh.kind == Shape::Kind::Circle ? static_cast<const b2Shape*>(&circles[i]) : &polys[i];
        fd.density = static_cast<float>(sh.density);
        fd.friction = static_cast<float>(sh.friction);
        fd.restitution = static_cast<float>(sh.bounce);
        fd.isSensor = sh.isSensor;
        fd.filter.categoryBits = sh.filter.categoryBits;
        fd.filter.maskBits = sh.filter.maskBits;
        fd.filter.groupIndex = sh.filter.groupIndex;
        // Counted from 1; record() reads it back as the element number.
        fd.userData.pointer = i + 1;
        b->CreateFixture(&fd);
    }

    s->w = &w;
    s->b = b;
    s->target = target;
    s->slots[0] = target->tweenSlot("x");
    s->slots[1] = target->tweenSlot("y");
    s->slots[2] = target->tweenSlot("rotation");
    s->elements = shapes.size();
    s->seq = w.nextSeq++;
    // The values used for the definition become the baseline, so the first syncIn sees no move.
    s->lastX = x;
    s->lastY = y;
    s->lastRot = rot;
    s->lastPos = b->GetPosition();
    s->lastAngle = b->GetAngle();
    w.bodies.push_back(body);
    return body;
}

BodyPtr World::addBody(const TweenablePtr& target, std::string_view type, const Value& options) {
    BodyOptions o;
    if (!parseBodyType(type, o.type))
        return fail("addBody: body type must be \"static\", \"dynamic\" or \"kinematic\", not \"" +
                    std::string(type) + "\""),
               nullptr;
    if (!BodyOptions::fromValue(options, o)) return nullptr;
    return addBody(target, o);
}

bool World::removeBody(const BodyPtr& body) {
    // A removed body has lost its `w` or is refused by detachBody(), so a second removal gives
    // false.
    if (!body || body->state().w != impl_.get()) return false;
    return impl_->detachBody(body);
}

BodyPtr World::bodyOf(const Tweenable* target) const { return impl_->bodyOf(target); }
size_t World::bodyCount() const { return impl_->bodies.size(); }
// Returns a copy, so a caller can remove bodies while walking it.
std::vector<BodyPtr> World::bodies() const { return impl_->bodies; }

namespace {

// live() alone would also accept a body that belongs to another World.
bool liveIn(const BodyPtr& b, World::Impl* w) { return b && b->state().w == w && b->state().live(); }

}  // namespace

JointPtr World::newPivotJoint(const BodyPtr& a, const BodyPtr& b, double anchorX, double anchorY) {
    Impl& w = *impl_;
    if (!liveIn(a, &w) || !liveIn(b, &w)) return fail("newPivotJoint: both bodies must be in this world"), nullptr;
    if (a == b) return fail("newPivotJoint: a body cannot be pinned to itself"), nullptr;
    if (!usable(anchorX) || !usable(anchorY)) return fail("newPivotJoint: bad anchor"), nullptr;
    b2RevoluteJointDef jd;
    // The anchor is a point in the world, not relative to either body. Initialize stores it in
    // both bodies' local frames and takes their present angles as the zero of jointAngle().
    jd.Initialize(a->state().b, b->state().b, w.toWorld(anchorX, anchorY));
    // Pinned bodies often overlap around the anchor; if they collided they would push against the
    // joint.
    jd.collideConnected = false;
    auto state = std::make_unique<Joint::State>();
    Joint::State* s = state.get();
    auto joint = std::make_shared<Joint>(std::move(state));
    jd.userData.pointer = reinterpret_cast<uintptr_t>(s);
    b2Joint* j = w.world->CreateJoint(&jd);
    if (!j) return fail("newPivotJoint: Box2D refused the joint"), nullptr;
    s->w = &w;
    s->j = j;
    s->type = JointType::Pivot;
    s->a = a;
    s->b = b;
    w.joints.push_back(joint);
    return joint;
}

JointPtr World::newTouchJoint(const BodyPtr& body, double x, double y, const TouchOptions& options) {
    Impl& w = *impl_;
    if (!liveIn(body, &w)) return fail("newTouchJoint: the body must be in this world"), nullptr;
    b2Body* b = body->state().b;
    // Static and kinematic bodies do not respond to forces, so the joint's spring could not move
    // them.
    if (b->GetType() != b2_dynamicBody) return fail("newTouchJoint: only a dynamic body can be dragged"), nullptr;
    if (!usable(x) || !usable(y)) return fail("newTouchJoint: bad point"), nullptr;
    if (!usable(options.frequency) || options.frequency <= 0 || !usable(options.dampingRatio) ||
        options.dampingRatio < 0 || !usable(options.maxForce))
        return fail("newTouchJoint: frequency must be > 0, dampingRatio >= 0, maxForce finite"), nullptr;
    // Made on first use and shared by later touch joints. It is a static body without fixtures, so
    // it touches nothing, and it is not in `bodies`, so bodyCount() leaves it out.
    if (!w.ground) {
        b2BodyDef gd;
        w.ground = w.world->CreateBody(&gd);
    }
    b2MouseJointDef md;
    md.bodyA = w.ground;
    md.bodyB = b;
    md.target = w.toWorld(x, y);
    // A negative maxForce asks for a limit by mass: a 2 kg body gets 2000 N.
    md.maxForce = static_cast<float>(options.maxForce < 0 ? 1000.0 * b->GetMass() : options.maxForce);
    b2LinearStiffness(md.stiffness, md.damping, static_cast<float>(options.frequency),
                      static_cast<float>(options.dampingRatio), w.ground, b);
    auto state = std::make_unique<Joint::State>();
    Joint::State* s = state.get();
    auto joint = std::make_shared<Joint>(std::move(state));
    md.userData.pointer = reinterpret_cast<uintptr_t>(s);
    b2Joint* j = w.world->CreateJoint(&md);
    if (!j) return fail("newTouchJoint: Box2D refused the joint"), nullptr;
    // A sleeping body would not answer the pull until something else woke it.
    b->SetAwake(true);
    s->w = &w;
    s->j = j;
    s->type = JointType::Touch;
    s->b = body;
    s->frequency = options.frequency;
    s->dampingRatio = options.dampingRatio;
    w.joints.push_back(joint);
    return joint;
}

bool World::removeJoint(const JointPtr& joint) {
    // A joint that is already gone has a null `w`, so removing it twice gives false.
    if (!joint || joint->state().w != impl_.get()) return false;
    return joint->removeSelf();
}

size_t World::jointCount() const { return impl_->joints.size(); }

ListenerId World::addCollisionListener(CollisionListener fn) {
    if (!fn) return 0;
    ListenerId id = impl_->nextId++;
    impl_->listeners.emplace_back(id, std::move(fn));
    return id;
}

bool World::removeCollisionListener(ListenerId id) {
    auto& l = impl_->listeners;
    auto it = std::find_if(l.begin(), l.end(), [&](const auto& e) { return e.first == id; });
    if (it == l.end()) return false;
    l.erase(it);
    return true;
}

// Goes further than stop(): it forgets the world listeners and restores the settings. The values
// repeat the initial ones in Impl and must be changed together with them.
void World::reset() {
    stop();
    Impl& w = *impl_;
    w.listeners.clear();
    w.scale = 30;
    w.gx = 0;
    w.gy = 9.8;
    w.velocityIterations = 8;
    w.positionIterations = 3;
    w.timeStep = 1.0 / 60.0;
    w.steps = 0;
    // stop() has built the new world with the old gravity, so the default must be passed on. When
    // called from a listener, the rebuild comes later and takes gx and gy from above.
    w.world->SetGravity(b2Vec2(0, 9.8f));
}

World& world() {
    // Made on the first call and shared by later callers.
    static World w;
    return w;
}

}  // namespace platform::physics

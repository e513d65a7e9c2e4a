#pragma once
// Physics: rigid bodies on display objects, simulated by Box2D.
//
// Units at this interface are the game's: positions and sizes in content points (y down), angles in
// degrees (clockwise on screen, like display rotation), linear velocities in points per second,
// angular velocities in degrees per second. Forces (N), impulses (N*s), torques (N*m), angular
// impulses (kg*m^2/s), masses (kg) and gravity (m/s^2) stay in metric units, with the world's scale
// (points per metre, 30 by default) between the two. Box2D is used with y down as well, so nothing is
// flipped: a positive Box2D angle is a clockwise display rotation.
//
// A body is attached to a Tweenable (a display object) held weakly: its "x", "y" and "rotation" are
// read when the body is made, written back after every step, and read again before each step so a
// game that moves the object (or a transition on it) moves the body. A body whose object has died is
// removed at the next step.
//
// Collision events are buffered while Box2D steps and delivered after the step returns, never from
// inside it, so listeners may add and remove bodies and joints. A body removed during delivery is
// taken out of the simulation straight away and destroyed once delivery ends. Events that involve a
// removed body are dropped, both those still waiting and the "ended" its removal would cause.
//
// Failures (bad numbers, a removed body, a call in the wrong state) return false / null / 0 and log.

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/core/tweenable.h"
#include "platform/value/value.h"

namespace platform::physics {

class Body;
class Joint;
class World;
using BodyPtr = std::shared_ptr<Body>;
using JointPtr = std::shared_ptr<Joint>;
using ListenerId = uint64_t;  // 0 is never an id

enum class BodyType { Static, Dynamic, Kinematic };
// "static", "dynamic", "kinematic"; false for anything else.
bool parseBodyType(std::string_view name, BodyType& out);
const char* bodyTypeName(BodyType type);

// Which elements collide: two elements touch when each one's category is in the other's mask, unless
// they share a group index (positive: always collide, negative: never).
struct Filter {
    uint16_t categoryBits = 0x0001;
    uint16_t maskBits = 0xFFFF;
    int16_t groupIndex = 0;
};

// One element (fixture) of a body, placed relative to the body's origin (the object's x, y).
struct Shape {
    // Bounds: a box of the target's "width" and "height".
    enum class Kind { Bounds, Box, Circle };
    Kind kind = Kind::Bounds;
    double width = 0, height = 0;  // box, points
    double radius = 0;             // circle, points
    double x = 0, y = 0;           // centre offset, points
    double angle = 0;              // box, degrees
    double density = 1;            // kg/m^2
    double friction = 0.3;
    double bounce = 0.2;           // restitution
    bool isSensor = false;         // overlaps are reported but never pushed apart
    Filter filter;

    static Shape box(double width, double height, double x = 0, double y = 0, double angle = 0);
    static Shape circle(double radius, double x = 0, double y = 0);
};

struct BodyOptions {
    BodyType type = BodyType::Dynamic;
    std::vector<Shape> shapes;  // empty: one Bounds element with the default material
    double gravityScale = 1;
    double linearDamping = 0;
    double angularDamping = 0;
    bool isFixedRotation = false;
    bool isBullet = false;
    bool isSleepingAllowed = true;

    // From the game's options table. One element: {density, friction, bounce, isSensor, radius | box
    // = {width, height, x, y, angle} (or halfWidth, halfHeight), filter = {categoryBits, maskBits,
    // groupIndex}}; several: the same tables in the array part. Body keys beside them: gravityScale,
    // linearDamping, angularDamping, isFixedRotation, isBullet, isSleepingAllowed. A key of the wrong
    // kind or out of range fails (false, logged); nil options give one Bounds element.
    static bool fromValue(const Value& options, BodyOptions& out);
};

enum class Phase { Began, Ended };
const char* phaseName(Phase phase);

// What a collision listener gets. On a body's listener `self` is that body; on the world's listener
// `self` and `other` are the pair's first and second bodies. A pair's event goes first to the listeners
// of the body added earlier, then to the other body's, then to the world's.
struct CollisionEvent {
    Phase phase = Phase::Began;
    BodyPtr self, other;
    int selfElement = 0, otherElement = 0;  // 1-based element of each body
    bool hasPoint = false;                  // false on an "ended" with no contact left
    double x = 0, y = 0;                    // contact point, content coordinates
    // Body listener: {name = "collision", phase, target, other, body, otherBody, selfElement,
    // otherElement, x, y}; world listener: {name = "collision", phase, object1, object2, body1, body2,
    // element1, element2, x, y}. target / other / object1 / object2 are the display objects when they
    // are Objects (else the bodies); body / otherBody / body1 / body2 are the bodies. No x, y without a
    // point.
    Value value;
};
using CollisionListener = std::function<void(const CollisionEvent&)>;

class Body : public Object {
public:
    struct State;
    explicit Body(std::unique_ptr<State> state);
    ~Body() override;
    const char* typeName() const override { return "body"; }

    // Still in a world (false once removed, its target died or the world stopped).
    bool isValid() const;
    bool removeSelf();
    TweenablePtr target() const;  // null once the target has died

    BodyType bodyType() const;
    bool setBodyType(BodyType type);
    size_t elementCount() const;

    // Where the simulation has the body, in content points and degrees (0 when removed).
    double x() const;
    double y() const;
    double rotation() const;
    // Moves the body at once (and its target).
    bool setPosition(double x, double y);
    bool setRotation(double degrees);

    // Points per second.
    bool getLinearVelocity(double& vx, double& vy) const;
    bool setLinearVelocity(double vx, double vy);
    // Degrees per second.
    double angularVelocity() const;
    bool setAngularVelocity(double degreesPerSecond);

    // At a point in content coordinates; impulse in N*s, force in N.
    bool applyLinearImpulse(double ix, double iy, double pointX, double pointY);
    bool applyForce(double fx, double fy, double pointX, double pointY);
    bool applyTorque(double torque);          // N*m
    bool applyAngularImpulse(double impulse);  // kg*m^2/s
    double mass() const;                       // kg

    double gravityScale() const;
    bool setGravityScale(double scale);
    double linearDamping() const;
    bool setLinearDamping(double damping);
    double angularDamping() const;
    bool setAngularDamping(double damping);
    bool isFixedRotation() const;
    bool setFixedRotation(bool on);
    // An inactive body takes no part in the simulation (no contacts, no motion) until set active.
    bool isActive() const;
    bool setActive(bool on);
    bool isAwake() const;
    bool setAwake(bool on);
    bool isBullet() const;
    bool setBullet(bool on);
    bool isSleepingAllowed() const;
    bool setSleepingAllowed(bool on);
    // True when every element is a sensor; setting applies to every element.
    bool isSensor() const;
    bool setSensor(bool on);

    // Collision events of this body, in the order added.
    ListenerId addCollisionListener(CollisionListener fn);
    bool removeCollisionListener(ListenerId id);

    State& state() { return *s_; }

private:
    std::unique_ptr<State> s_;
};

enum class JointType { Pivot, Touch };

struct TouchOptions {
    double maxForce = -1;      // N; negative: 1000 times the body's mass
    double frequency = 5;      // Hz
    double dampingRatio = 0.7;
};

class Joint : public Object {
public:
    struct State;
    explicit Joint(std::unique_ptr<State> state);
    ~Joint() override;
    const char* typeName() const override { return "joint"; }

    JointType jointType() const;
    // False once removed, or when one of its bodies was removed.
    bool isValid() const;
    bool removeSelf();
    BodyPtr bodyA() const;  // a touch joint has no body A
    BodyPtr bodyB() const;

    // Pivot joints. Angles in degrees, from the bodies' angles when the joint was made.
    bool isLimitEnabled() const;
    bool setLimitEnabled(bool on);
    bool setRotationLimits(double lowerDegrees, double upperDegrees);  // lower <= upper
    bool getRotationLimits(double& lowerDegrees, double& upperDegrees) const;
    double jointAngle() const;
    double jointSpeed() const;  // degrees per second
    bool isMotorEnabled() const;
    bool setMotorEnabled(bool on);
    double motorSpeed() const;  // degrees per second
    bool setMotorSpeed(double degreesPerSecond);
    double maxMotorTorque() const;  // N*m
    bool setMaxMotorTorque(double torque);

    // Touch joints: the body's grabbed point is pulled toward the target (content coordinates).
    bool setTarget(double x, double y);
    bool getTarget(double& x, double& y) const;
    double maxForce() const;
    bool setMaxForce(double force);
    double frequency() const;
    bool setFrequency(double hz);
    double dampingRatio() const;
    bool setDampingRatio(double ratio);

    State& state() { return *s_; }

private:
    std::unique_ptr<State> s_;
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Stepping runs between start and pause; stop also removes every body and joint.
    void start();
    void pause();
    void stop();
    bool isRunning() const;

    // Points per metre; only while the world has no bodies.
    bool setScale(double pointsPerMetre);
    double scale() const;
    // m/s^2, y down (default 0, 9.8).
    bool setGravity(double gx, double gy);
    void getGravity(double& gx, double& gy) const;
    bool setIterations(int velocityIterations, int positionIterations);  // 1..1000 each (8, 3)
    int velocityIterations() const;
    int positionIterations() const;
    // The fixed step update() advances by, in seconds (default 1/60; 0.0001..1).
    bool setTimeStep(double seconds);
    double timeStep() const;

    // One step of dtSeconds (0 < dt <= 1): bodies of dead targets removed, targets read, Box2D
    // stepped, targets written, collision events delivered. False (nothing done) while not running or
    // when called from a collision listener.
    bool step(double dtSeconds);
    // The frame loop's poller: as many fixed steps as the time since the previous call holds (at most
    // 8; a longer stall is dropped, not caught up). The first call after start only takes the time.
    void update(double nowMs);
    uint64_t stepCount() const;

    // Null (logged) for a null target, a target that already has a body, bad options.
    BodyPtr addBody(const TweenablePtr& target, const BodyOptions& options = {});
    BodyPtr addBody(const TweenablePtr& target, std::string_view type, const Value& options);
    bool removeBody(const BodyPtr& body);
    BodyPtr bodyOf(const Tweenable* target) const;
    size_t bodyCount() const;
    std::vector<BodyPtr> bodies() const;

    // Pivot at a point in content coordinates; the two bodies do not collide with each other.
    JointPtr newPivotJoint(const BodyPtr& a, const BodyPtr& b, double anchorX, double anchorY);
    // Grabs a dynamic body at a point in content coordinates; the target starts there.
    JointPtr newTouchJoint(const BodyPtr& body, double x, double y, const TouchOptions& options = {});
    bool removeJoint(const JointPtr& joint);
    size_t jointCount() const;

    // Every collision, once per pair and phase, after the bodies' own listeners.
    ListenerId addCollisionListener(CollisionListener fn);
    bool removeCollisionListener(ListenerId id);

    // Stopped, empty, default settings, no listeners.
    void reset();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// The game's world.
World& world();

}  // namespace platform::physics

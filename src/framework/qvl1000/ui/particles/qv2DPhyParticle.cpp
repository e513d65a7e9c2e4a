/*
 * Hands a particle's motion over to the physics world. init builds a body for the display group,
 * the world then moves the group, and update copies the group's position back into x and y before
 * the screen test. The base step() is not called from update, so velocities, gravity and alphaRate
 * set on the particle are not applied there; pushes go through applyImpulseV to the body. teardown
 * takes the body out of the world again.
 */
#include "framework/qvl1000/ui/particles/qv2DPhyParticle.h"

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/qvOptions.h"

namespace qvl1000 {

using platform::Value;
namespace physics = platform::physics;

void qv2DPhyParticle::init(const Value& options) {
    qv2DParticle::init(options);
    // An empty group has no box to give a body: a subclass that draws calls createPhysics then.
    auto g = group();
    // A radius of true does not count here: it is measured from the group's content width, which
    // an empty group cannot supply.
    if (options.get("radius").isNumber() || options.get("body").isObject() || !g || g->numChildren() > 0)
        createPhysics(options);
}

bool qv2DPhyParticle::createPhysics(const Value& options) {
    auto& world = physics::world();
    // The old body goes before the options are checked, so a false return leaves body null and
    // later impulses are ignored.
    if (body) {
        world.removeBody(body);
        body.reset();
    }
    platform::DisplayObjectPtr carrier = ui;
    if (auto other = options.get("body").as<platform::DisplayObject>()) carrier = other;

    physics::BodyOptions bo;
    std::string type = "dynamic";
    opt::string(options, "type", type);
    if (!physics::parseBodyType(type, bo.type)) {
        Log::error("qv2DPhyParticle:createPhysics: unknown body type \"{}\"", type);
        return false;
    }
    physics::Shape shape;
    Value radius = options.get("radius");
    // With true, a group 40 points wide gets a circle of radius 20. With neither true nor a number
    // the shape keeps its default, the box.
    if (radius.isBool() && radius.toBool()) shape = physics::Shape::circle(ui->contentWidth() / 2);
    else if (radius.isNumber()) shape = physics::Shape::circle(radius.toNumber());
    shape.density = 2;
    opt::number(options, "density", shape.density);
    shape.friction = friction;
    opt::number(options, "friction", shape.friction);
    shape.bounce = bounce;
    opt::number(options, "bounce", shape.bounce);
    bo.shapes.push_back(shape);

    body = world.addBody(carrier, bo);
    if (!body) {
        Log::error("qv2DPhyParticle:createPhysics: the physics world refused the body");
        return false;
    }
    return true;
}

void qv2DPhyParticle::applyImpulseV(const qvVector3& v) {
    if (!body || !body->isValid()) return;
    // The body takes the point of application in content coordinates, so the group's own origin is
    // converted first.
    auto at = ui->localToContent(0, 0);
    body->applyLinearImpulse(v.x, v.y, at.x, at.y);
}

void qv2DPhyParticle::update() {
    x = ui->x();
    y = ui->y();
    updateScreen();
}

void qv2DPhyParticle::teardown() {
    if (body) physics::world().removeBody(body);
    body.reset();
    qv2DParticle::teardown();
}

}  // namespace qvl1000

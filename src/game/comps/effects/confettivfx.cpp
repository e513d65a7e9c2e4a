/*
 * Builds a reusable burst of paper, streamers and smoke, then fires and rewinds it. create draws
 * the random values for each piece once and stores its impulse or travel, so a replay after reset
 * uses the same draws. play wakes the bodies, starts the smoke transitions and attaches a frame
 * listener; from then on enterFrame steers the pieces that have begun to fall. Nothing here ends
 * the burst by itself: the listener stays until reset is called or the group is removed.
 */
#include "game/comps/effects/confettivfx.h"

#include <cmath>

#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/addons/addonAudio.h"
#include "game/addons/addonTutorial.h"
#include "game/art/sheets.h"
#include "game/util/displayHelpers.h"
#include "game/util/random.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/display/display.h"
#include "platform/display/sprite.h"

namespace comps {

using platform::Value;
namespace physics = platform::physics;

namespace {

constexpr const char* kSheet = "art/global_assets/particles/vfx_confetti";
constexpr const char* kSmoke = "art/particles/partsmoke";
constexpr double kPalette[][3] = {{1, 0.969, 0.478}, {0.867, 0.686, 1}, {0.518, 0.875, 0.447},
                                  {0.973, 0.357, 0.345}, {0.647, 0.718, 0.894}};

// A whole number in a..b, both ends included.
double draw(double a, double b) { return util::random(a, b); }
// Gives fractions from a whole-number draw: hundredths(50, 120) yields 0.50 to 1.20 in steps of
// 0.01.
double hundredths(double a, double b) { return draw(a, b) * 0.01; }

}  // namespace

double confettivfx::cornerX(int side) const {
    // The screen is read on each call, so reset puts the pieces at the corners as they are at that
    // moment, not as they were when create ran.
    const auto& s = AS().screen;
    return side > 0 ? s.left : s.left + s.width;
}

double confettivfx::cornerY() const {
    const auto& s = AS().screen;
    return s.top + s.height;
}

std::shared_ptr<confettivfx> confettivfx::create(const Value& options) {
    auto parent = options["parent"].as<platform::Group>();
    if (!parent) {
        platform::log(platform::LOG_ERROR, "Parent required for confetti vfx!");
        return nullptr;
    }
    auto c = std::make_shared<confettivfx>();
    c->group = platform::display::newGroup(parent);
    c->group->name = "confettivfx";
    auto sheet = art::newSheet(kSheet);
    auto smokeSheet = art::newSheet(kSmoke);
    for (int side : {1, -1}) {
        for (int i = 0; i < kPuffs; ++i) {
            Puff p;
            p.side = side;
            p.image = smokeSheet ? platform::display::newImage(c->group, smokeSheet, static_cast<int>(draw(1, 4)))
                                 : platform::display::newImage(c->group, std::string(kSmoke) + ".png");
            p.image->setScale(0.1, 0.1);
            p.image->setVisible(false);
            p.image->setPosition(c->cornerX(side), c->cornerY());
            // Multiplying by side sends the puff inwards from either corner. The corner lies at
            // top + height, so y grows downwards and the minus sign below means up.
            p.travelX = draw(20, 100) * side;
            p.travelY = -draw(20, 100);
            c->smoke.push_back(p);
        }
    }
    Value streamerSeq = platform::tbl({{"name", "play"}, {"start", 2}, {"count", 8}, {"time", 533.33}, {"loopCount", 0}});
    for (int side : {1, -1}) {
        for (int k = 0; k < kPaper + kStreamers; ++k) {
            Piece p;
            p.side = side;
            // For each side k runs from 0 to 54: 0 to 49 are paper, 50 to 54 are streamers.
            p.streamer = k >= kPaper;
            const auto& col = kPalette[static_cast<int>(draw(1, 5)) - 1];
            if (p.streamer && sheet) {
                auto s = platform::display::newSprite(c->group, sheet, streamerSeq);
                if (s) {
                    s->setFrame(static_cast<int>(draw(1, 8)));
                    s->play();
                }
                p.object = s;
            } else if (sheet) {
                p.object = platform::display::newImage(c->group, sheet, 1);
            }
            // Stands in when the sheet or the sprite could not be made, so the code below can
            // count on an object.
            if (!p.object) p.object = platform::display::newRect(c->group, 0, 0, 32, 32);
            p.object->setFillColor(col[0], col[1], col[2]);
            if (p.streamer) {
                p.object->setRotation(draw(30, 60) * side);
            } else {
                double sc = hundredths(50, 120);
                p.object->setScale(sc, sc);
            }
            p.object->setPosition(c->cornerX(side), c->cornerY());
            physics::BodyOptions bo;
            physics::Shape sh;
            sh.density = 0.4;
            // Sensors report contact but do not push back, so the pieces starting at one point in
            // a corner do not knock each other away.
            sh.isSensor = true;
            bo.shapes.push_back(sh);
            bo.linearDamping = hundredths(200, 500);
            bo.angularDamping = p.streamer ? 5.0 : hundredths(100, 300);
            bo.gravityScale = hundredths(75, 300);
            p.body = physics::world().addBody(p.object, bo);
            // Kept out of the simulation until play; otherwise gravity would pull the hidden piece
            // away from its corner.
            if (p.body) p.body->setActive(false);
            // Streamers get 200 to 400 sideways and 250 to 450 upwards, paper only 0.1 to 50 each
            // way. The side sign turns the shot inwards.
            p.impulseX = (p.streamer ? hundredths(20000, 40000) : hundredths(10, 5000)) * side;
            p.impulseY = -(p.streamer ? hundredths(25000, 45000) : hundredths(10, 5000));
            double w = p.object->contentWidth();
            // Half the width for paper, a tenth for a streamer. Paper 32 wide at scale 0.5
            // measures 16, so its impulse lands up to 8 units left or right of the centre, and
            // that offset makes it spin.
            double reach = std::floor((p.streamer ? w / 10 : w / 2));
            p.pointOffsetX = draw(-reach, reach);
            p.object->setVisible(false);
            c->confetti.push_back(p);
        }
    }
    if (auto& audio = addons::addonAudio::service()) audio->loadSound(kSound);
    // The hook is stored on the group, which this object owns; a strong pointer in it would make a
    // cycle and keep both alive.
    std::weak_ptr<confettivfx> weak = c;
    util::displayHelpers::overrideRemoveSelf(*c->group, [weak](platform::DisplayObject&) {
        if (auto s = weak.lock()) {
            if (s->frameListener_) platform::engine().frames.removeListener(s->frameListener_);
            s->frameListener_ = 0;
        }
    });
    return c;
}

void confettivfx::play(bool lockControls) {
    physics::world().start();
    if (auto& audio = addons::addonAudio::service()) audio->play(kSound);
    for (auto& p : confetti) {
        // A piece that got no body cannot be shot, so it stays hidden instead of sitting in the
        // corner.
        if (!p.body) continue;
        p.body->setActive(true);
        p.object->setVisible(true);
        p.body->applyLinearImpulse(p.impulseX, p.impulseY, p.object->x() + p.pointOffsetX, p.object->y());
    }
    for (auto& s : smoke) {
        s.image->setVisible(true);
        platform::TransitionOptions o;
        o.time = 1000;
        o.easing = "outQuart";
        // The values are offsets from the present ones: scale goes from 0.1 to 1.3 and alpha from
        // 1 to 0. That is why reset must restore the scale and alpha before another play.
        o.delta = true;
        platform::engine().transitions.to(s.image, {{"xScale", 1.2}, {"yScale", 1.2}, {"x", s.travelX}, {"y", s.travelY}, {"alpha", -1}},
                                          std::move(o));
    }
    // A second play without a reset keeps the listener already attached; two of them would apply
    // the torque twice a frame.
    if (!frameListener_) {
        std::weak_ptr<confettivfx> weak = weak_from_this();
        frameListener_ = platform::engine().frames.addListener([weak](const Value&) -> Value {
            if (auto s = weak.lock()) s->enterFrame();
            return {};
        });
    }
    if (lockControls) {
        auto app = game::context();
        if (app && app->tutorial) {
            app->tutorial->lockControls();
            // The timer refers to the tutorial and not to this object, so the controls are
            // unlocked even if the confetti is removed within the lock time.
            std::weak_ptr<addons::addonTutorial> tut = app->tutorial;
            platform::engine().timers.performWithDelay(kLockMs, [tut](const Value&) {
                if (auto t = tut.lock()) t->unlockControls();
            });
        }
    }
}

void confettivfx::enterFrame() {
    for (auto& p : confetti) {
        if (!p.body) continue;
        double vx = 0, vy = 0;
        p.body->getLinearVelocity(vx, vy);
        // Still rising or at rest: the shot is left to the impulse, damping and gravity.
        if (vy <= 0) continue;
        // A piece with no spin or a negative one is given a tiny positive one, so the torque below
        // turns the falling pieces the same way.
        if (p.body->angularVelocity() <= 0) p.body->setAngularVelocity(0.001);
        double spin = p.body->angularVelocity() > 0 ? 1 : -1;
        p.body->applyTorque(hundredths(10, 200) * spin);
        // Without the flag the factor would apply again each frame and the damping would shrink
        // towards 0. Applied once, a damping of 4 becomes 2.8.
        if (!p.slowed) {
            p.slowed = true;
            p.body->setLinearDamping(p.body->linearDamping() * 0.7);
        }
    }
}

void confettivfx::reset() {
    if (frameListener_) platform::engine().frames.removeListener(frameListener_);
    frameListener_ = 0;
    for (auto& p : confetti) {
        if (p.body) {
            p.body->setActive(false);
            p.body->setLinearVelocity(0, 0);
            p.body->setPosition(cornerX(p.side), cornerY());
        }
        p.object->setVisible(false);
        // Set on the object as well as the body, because a piece without a body has nothing else
        // to carry it back.
        p.object->setPosition(cornerX(p.side), cornerY());
    }
    for (auto& s : smoke) {
        // Cancelled first; a transition still running would go on changing the position, scale and
        // alpha restored below.
        platform::engine().transitions.cancel(s.image);
        s.image->setVisible(false);
        s.image->setPosition(cornerX(s.side), cornerY());
        s.image->setScale(0.1, 0.1);
        s.image->setAlpha(1);
    }
}

void confettivfx::removeSelf() {
    // The removal hook set in create detaches the frame listener. Clearing the pointer makes a
    // second call do nothing.
    if (group) group->removeSelf();
    group = nullptr;
}

}  // namespace comps

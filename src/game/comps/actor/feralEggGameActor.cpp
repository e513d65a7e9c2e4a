/*
 * Builds a shadowed egg out of nested groups and tilts it with a spring. The pose calls only move
 * the spring's target; each update steps the spring and hands its current value to setRotation,
 * which turns and lifts the lean group. Teardown drops the spring, after which the pose calls do
 * nothing and update stops after the base update.
 */
#include "game/comps/actor/feralEggGameActor.h"

#include <algorithm>
#include <cmath>

#include "platform/display/display.h"
#include "game/addons/addonAudio.h"
#include "game/art/sheets.h"
#include "game/comps/hud/spinner.h"
#include "game/data/tuning/balancing.h"
#include "game/util/random.h"

namespace comps {

using platform::tbl;
using platform::Value;
namespace display = platform::display;

namespace {
constexpr const char* kSheet = "art/backyard/backyard_common";
}

void feralEggGameActor::init(const Value& options) {
    qvl1000::qvSpriteBase::init(options);
    auto g = group();
    auto shadow = display::newImage(g, "art/eggmain/body/eggshadow.png");
    shadow->setScale(1.5, 1);
    shadow->setAlpha(0.6);
    shadow->setY(-shadow->height() / 2);
    shadow->toBack();
    eui = display::newGroup(g);
    bodyui = display::newGroup(eui);
    auto sheet = art::newSheet(kSheet);
    // Without the sheet or the frame, the body comes from a picture file of its own.
    auto index = art::getFrameIndex(art::loadTable(kSheet), "decoyegg_feral");
    platform::DisplayObjectPtr body = sheet && index ? platform::DisplayObjectPtr(display::newImage(bodyui, sheet, *index))
                                                     : platform::DisplayObjectPtr(display::newImage(bodyui, std::string(kSheet) + "/decoyegg_feral.png"));
    body->setScale(kBodyScale, kBodyScale);
    body->setAnchor(0.5, 1);
    body->setPosition(0, 0);
    // The clamp keeps the key within _1 to _4; a value B lacks leaves the scale at 1.
    const int pick = std::clamp(static_cast<int>(util::random(4)), 1, 4);
    leanScale = data::balancing::B()["DECOY_EGG_SCALE_" + std::to_string(pick)].toNumber(1);
    eui->setScale(leanScale, leanScale);
    rsp = qvl1100::qvSpring::create(tbl({{"cv", 0}, {"tv", 0}, {"d", 0.6}, {"t", 10}, {"autoSnap", false}}));
}

void feralEggGameActor::update() {
    qvl1000::qvSpriteBase::update();
    if (!rsp) return;
    rsp->update();
    setRotation(rsp->cv);
}

void feralEggGameActor::setRotation(double angle) {
    if (!eui) return;
    const double a = std::clamp(angle, -60.0, 60.0);
    eui->setRotation(a);
    // This equals -1.2 times the size of the tilt, the same for either side: 0 when upright, and
    // (30 - 40) / 30 * 36 - 36 = -48 at 40 degrees.
    eui->setY((30 - std::abs(a)) / 30 * 36 - 36);
}

void feralEggGameActor::poseInv(bool tiltRight) {
    if (rsp) rsp->tv = tiltRight ? -40 : 40;
}

void feralEggGameActor::poseNormal() {
    if (rsp) rsp->tv = 0;
}

void feralEggGameActor::poofOut(const platform::GroupPtr& layer) {
    auto g = group();
    if (!g) return;
    g->setVisible(false);
    const double h = bodyui ? bodyui->contentHeight() : 0;
    // The poof needs a parent other than the actor's own group, which is hidden by now. With y 300
    // and a body 100 high it sits at 300 - 50 + 5 = 255.
    poofAnimation(tbl({{"x", x}, {"y", y - h / 2 + 5}, {"xScale", 0.5}, {"yScale", 0.5}, {"parent", Value(layer ? layer : g->parent())}}));
    if (auto& audio = addons::addonAudio::service()) audio->play("feral_dummy_poof");
}

void feralEggGameActor::teardown() {
    if (rsp) rsp->destroy();
    rsp = nullptr;
    qvl1000::qvSpriteBase::teardown();
}

}  // namespace comps

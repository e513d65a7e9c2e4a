/*
 * Builds, drives frame by frame and takes down the on-screen egg: a stack of layers holding body,
 * face, clothes, dirt and effects, tied weakly to an egg model that may be absent. init chooses
 * the body, makes the layers in drawing order and then restores the saved looks; update afterwards
 * runs the mood and pose queues, the growth scale, the tilt spring, the timed reactions and the
 * face. Moods and tilts can be set at once or queued, and a queued one comes back through the same
 * setter. Several steps write eui's height on the same frame, so their order in update matters.
 * teardown undoes it all, and the portrait methods arrange the egg for a still picture and put it
 * back.
 */
#include "game/comps/actor/zaririactor.h"
#include "game/comps/actor/sickLooks.h"

#include <cmath>
#include <limits>

#include "framework/Lumarind/lmLog.h"
#include "game/addons/addonAudio.h"
#include "game/data/actorMakers.h"
#include "game/comps/actor/addonEggExpressions.h"
#include "game/art/sheets.h"
#include "game/data/items/dbmanager.h"
#include "game/util/time/faceclock.h"
#include "game/data/items/propitem.h"
#include "game/data/tuning/balancing.h"
#include "game/data/db/DBTypes.h"
#include "game/data/dirtspots.h"
#include "game/data/eggs/eggmoods.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelSession.h"
#include "game/data/stats/stattables.h"
#include "game/util/numbers.h"
#include "game/util/random.h"
#include "game/data/shell.h"
#include "game/util/statusPriority.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"
#include "platform/display/display.h"

namespace comps {

using platform::Value;
namespace disp = platform::display;

namespace {

constexpr const char* kBodyDir = "art/eggmain/body/";

using util::num;

// A new group goes on top of its siblings, so the order of the calls to layer in init is the
// drawing order of the egg's parts.
platform::GroupPtr layer(const platform::GroupPtr& parent, const char* name) {
    auto g = disp::newGroup(parent);
    g->name = name;
    return g;
}

void playSound(const std::string& name) {
    if (auto& a = addons::addonAudio::service()) a->play(name);
}

}  // namespace

// The item maker is tried first. Only when it gives nothing is the picture cut straight from a
// sheet: 512 by 512 in cells of 128 makes 4 by 4, the 16 frames. The type's MOUTH bit picks the
// folder, and a definition without "sheet" uses its "id" as the file name. Null means that the
// sheet could not be made either.
platform::ImageObjectPtr faceImage(const Value& def, const platform::GroupPtr& parent) {
    if (auto img = propitem::create(def, std::nullopt, parent)) return img;
    const uint32_t type = static_cast<uint32_t>(def["type"].toNumber(0));
    const std::string folder = (type & data::db::DBTypes::MOUTH) ? "mouth" : "eyes";
    const std::string file = "art/props/" + folder + "/" + def["sheet"].toString(def["id"].toString()) + ".png";
    auto sheet = disp::newImageSheet(file, platform::tbl({{"width", 128}, {"height", 128}, {"numFrames", 16},
                                                          {"sheetContentWidth", 512}, {"sheetContentHeight", 512}}));
    if (!sheet) return nullptr;
    auto img = disp::newImage(parent, sheet, 1);
    img->userData().set("sheet", Value(sheet));
    img->userData().set("sheetname", def["sheet"]);
    return img;
}

void zaririactor::init(const Value& options) {
    Value o = options.isTable() ? options : Value(platform::Table::make());
    qvl1100::qvSpriteBase::init(o);
    for (const char* s : {"egg_preference_appears", "sparkle_01", "sparkle_02", "sparkle_03", "egg_tilt_left",
                          "egg_tilt_right", "thought_bubble_poof"})
        if (auto& a = addons::addonAudio::service()) a->loadSound(s);
    model_ = o["model"].as<data::models::modelEgg>();
    auto egg = model_.lock();
    if (!egg) Log::debug("zaririactor: made without an egg model");
    noClothes = o["noClothes"].truthy();
    blockFeralVisuals = o["blockFeralVisuals"].truthy();
    if (egg) {
        stats = egg->data;
        // An egg type in the options wins over the saved one. With an egg, the body data comes
        // from the egg itself and not from the table looked up by type in the branch below.
        eggtype = o["eggtype"].isString() ? o["eggtype"].str() : stats["eggtype"].toString("normal");
        edata = egg->bodydata;
        Value clean = edata["clean"];
        if (clean.isTable()) {
            const int base = static_cast<int>(num(clean["baseidx"], 0));
            // Steps are counted from 1 with the higher values first, so the neighbour above the
            // base step is base - 1. With baseidx 3, vup is the value of step 2 and vdown that of
            // step 4. With baseidx 1 there is no step 0, and vup falls back to the maximum; a base
            // on the last step likewise takes the minimum for vdown.
            cleant.valid = true;
            cleant.maxvalue = num(clean["max"], 0);
            cleant.minvalue = num(clean["min"], 0);
            cleant.sweetbase = num(clean["base"], 0);
            cleant.vup = num(clean["steps"][base - 1]["val"], cleant.maxvalue);
            cleant.vdown = num(clean["steps"][base + 1]["val"], cleant.minvalue);
            cleant.dirtlife = num(clean["dirtlife"], 1000);
        }
        heldStage = std::max(0, static_cast<int>(num(o["heldStage"], 0)));
        // A held stage beats the showGrowthStage option, which beats the saved stage, which beats
        // 1. updateGrowthState at the end of init puts the egg's own stage back over the option
        // unless a stage is held.
        showGrowthStage = heldStage > 0 ? heldStage : static_cast<int>(num(o["showGrowthStage"], num(stats["growthStage"], 1)));
        bodyTextureId = static_cast<int>(num(o["bodyTextureId"], num(stats["bodyTextureId"], 0)));
    } else {
        eggtype = o["eggtype"].isString() ? o["eggtype"].str() : "normal";
        edata = data::stats::stattables::getBody(eggtype);
        showGrowthStage = static_cast<int>(num(o["showGrowthStage"], 1));
        bodyTextureId = static_cast<int>(num(o["bodyTextureId"], 0));
    }
    if (!edata.isTable()) {
        Log::warn("zaririactor: egg type \"{}\" has no body; drawn as \"normal\"", eggtype);
        edata = data::stats::stattables::getBody("normal");
    }
    const int nBodies = static_cast<int>(edata["bodyimg"].isTable() ? edata["bodyimg"].length() : 0);
    // Zero stands for no body chosen yet. The random pick is written to the egg's stats and the
    // egg marked dirty, so that later actors of the same egg find the number there instead of
    // drawing another. Without an egg the pick lasts as long as this actor.
    if (bodyTextureId == 0 && nBodies > 0) {
        bodyTextureId = static_cast<int>(util::random(1, nBodies));
        if (egg) {
            stats.set("bodyTextureId", bodyTextureId);
            egg->dirty = true;
        }
    }
    // Covers a saved number beyond the list: with 4 bodies, 7 is drawn as 1. Only the actor's copy
    // changes, the stats keep their number. With no list at all this gives 1 too, and bodyName
    // then supplies its default picture.
    if (bodyTextureId < 1 || bodyTextureId > nBodies) bodyTextureId = 1;
    const std::string view = util::shell::currentViewName();
    shiny = edata["shiny"].isTable() && view != "vNestaraCentral" && view != "vNestaraOnline";
    // The tilt spring: tv is the angle wanted and cv the angle reached. setPose moves tv, impulse
    // pushes, and update reads cv to turn the egg.
    rsp = qvl1100::qvSpring::create(platform::tbl({{"cv", 0}, {"tv", 0}, {"d", 0.6}, {"t", 10}, {"k", 0.9},
                                                 {"autoSnap", false}}));
    // Both queues belong to the actor and keep their callbacks, so the callbacks hold it weakly; a
    // strong pointer here would make a cycle and the actor would never be freed.
    std::weak_ptr<zaririactor> weak = std::static_pointer_cast<zaririactor>(shared_from_this());
    engine = std::make_unique<moodengine>([weak](const Value& m) {
        if (auto self = weak.lock()) self->setMood(m.toString());
    });
    pengine = std::make_unique<poseengine>([weak](const Value& a) {
        // The delay goes back as 0, which makes setPose act at once. Passing a delay on would
        // queue the pose again instead of setting it.
        if (auto self = weak.lock()) self->setPose(a.toNumber(0), 0, true);
    });

    auto root = group();
    eui = layer(root, "eui");
    clothbgui = layer(eui, "clothbgui");
    bodybgui = layer(eui, "bodybgui");
    bodyui = layer(eui, "bodyui");
    partui = layer(eui, "partui");
    clothui = layer(eui, "clothui");
    stinkui = layer(eui, "stinkui");
    fleaui = layer(eui, "fleaui");
    // Made without a parent and then slotted in by index, because the other layers already exist
    // and layer() would put it on top of them.
    sicknessui = platform::Group::create();
    sicknessui->name = "sicknessui";
    eui->insert(3, sicknessui);
    particleui = layer(eui, "particleui");

    // The body has to exist before the layers are placed, since its height H decides how far they
    // are raised. The shine, the outline and the jealousy haze below are sized or placed from the
    // body as well.
    setBody();
    // The body's bottom on eui's origin: raised by the body's own height, whatever the scales.
    const double H = body ? body->height() : 0;
    for (const auto& g : {bodyui, bodybgui, clothbgui, partui, clothui, stinkui, fleaui, particleui}) g->setY(-H);
    if (shiny) {
        shine = util::shine::shineInit(edata, body ? body->contentHeight() : 0);
        if (shine) bodyui->insert(shine->group);
    }

    boutline = loadBodyPicture(clothui, edata["outlineimg"].toString());
    // A body without an outline picture of its own gets the shared one, coloured with the body's
    // outlineTint. An own outline keeps its colours. The placeholder for a missing file is removed
    // first, or it would stay on the egg beside the shared outline.
    if (!boutline || boutline->isMissing()) {
        if (boutline) boutline->removeSelf();
        boutline = loadBodyPicture(clothui, "bodyoutline");
        Value t = edata["outlineTint"];
        if (boutline) boutline->setFillColor(num(t[1], 0), num(t[2], 0), num(t[3], 0));
    }
    if (boutline) {
        boutline->name = "boutline";
        boutline->setPosition(0, boutline->height() / 2);
    }
    if (shiny && edata["shiny"]["sparkly"].truthy()) {
        sparkle = util::shine::sparkleInit(edata, boutline ? boutline->contentWidth() : 0,
                                           boutline ? boutline->contentHeight() : 0);
        if (sparkle) clothui->insert(sparkle->group);
    }
    eggmask = disp::newMask(std::string(kBodyDir) + edata["bodymask"].toString() + ".png");
    setBodyMask();

    // While visiting, jealousyGroup stays null, and updateJealousy returns at once on every frame.
    if (!data::models::appSession()["visiting"].truthy()) buildJealousy(H);
    buildBubbles();
    sickLooks = std::make_unique<SickLooks>(*this);

    // The shadow also sets euiy, the resting height of eui. Without a shadow updateShadow returns
    // early and euiy keeps the value it had.
    if (!o["noShadow"].truthy()) createShadow();
    eui->setRotation(0);
    expressions = std::make_unique<addons::addonEggExpressions>(*this);
    // The saved outfit with the face, then the dirt side.
    restoreVisuals();
    if (egg && egg->getStatus() == "feral" && !blockFeralVisuals) addLeaves();
    if (!o["nospinner"].truthy()) {
        // The waiting spinner behind the egg, hidden until shown.
        spinnerObj = spinner::create(platform::tbl({{"secondSpinner", false}}));
        auto sp = spinnerObj->ui;
        root->insert(1, sp);
        sp->setPosition(0, -bodybgui->contentHeight() / 2);
        sp->setAlpha(0);
        sp->setVisible(false);
    }
    if (shiny) accelReader = accel::create();
    updateGrowthState();
    layer2D = qvl1000::qv2DLayer::create(platform::tbl({{"parent", Value(particleui)}, {"timek", 2.5}, {"sort", false}}));
    registerEvents();
}

platform::ImageObjectPtr zaririactor::loadBodyPicture(const platform::GroupPtr& parent, const std::string& name) {
    if (name.empty()) return nullptr;
    return disp::newImage(parent, std::string(kBodyDir) + name + ".png");
}

// Falls back to a fixed picture name when the list has no string under this number, so that
// setBody and setDark have a name to load.
std::string zaririactor::bodyName() const {
    Value n = edata["bodyimg"][bodyTextureId];
    return n.isString() ? n.str() : "body_normal_1";
}

// An empty name means the body chosen in init. The picture's centre sits half its height below the
// layer's origin, and init raises the layer by the full height: for a body 200 high the layer is
// at -200 and the picture at +100, covering -200 to 0. The egg's colours are put on again because
// the new picture starts without them.
void zaririactor::setBody(const std::string& name) {
    if (body) body->removeSelf();
    body = loadBodyPicture(bodybgui, name.empty() ? bodyName() : name);
    if (!body) return;
    body->name = "body";
    body->setPosition(0, body->height() / 2);
    body->toBack();
    if (auto egg = model()) egg->applyAttributeColors(body);
}

// Swaps the eyes while keeping the expression: the states of both old eyes are read before they
// are destroyed and given to the new ones. If the new eyes cannot be made, the result is null and
// the egg has none, which is why other methods test eyes before use.
pzeyes* zaririactor::setEyes(const Value& image, const Value&) {
    std::string l, r;
    if (eyes) {
        l = eyes->lstate, r = eyes->rstate;
        eyes->destroy();
    }
    auto egg = model();
    // The same order of choice as in updateGrowthState: a held stage, then the egg's saved stage,
    // then the last one shown. The number may lie outside the body's list until updateGrowthState
    // hands the eyes the clamped one.
    const int stage = heldStage > 0 ? heldStage : egg ? static_cast<int>(num(stats["growthStage"], showGrowthStage)) : showGrowthStage;
    eyes = pzeyes::create(platform::tbl({{"img", image}, {"eggtype", eggtype}, {"bodydat", egg ? edata : Value()},
                                         {"growthStage", stage}}));
    if (!eyes) return nullptr;
    if (!l.empty()) eyes->gotoState(Value(l), Value(r));
    return eyes.get();
}

// Works like setEyes, with one state to carry over instead of two, and passes the item's
// definition on to the mouth.
pzmouth* zaririactor::setMouth(const Value& image, const Value& definition) {
    std::string s;
    if (mouth) {
        s = mouth->state;
        mouth->destroy();
    }
    auto egg = model();
    const int stage = heldStage > 0 ? heldStage : egg ? static_cast<int>(num(stats["growthStage"], showGrowthStage)) : showGrowthStage;
    mouth = pzmouth::create(platform::tbl({{"img", image}, {"def", definition}, {"eggtype", eggtype},
                                           {"bodydat", egg ? edata : Value()}, {"growthStage", stage}}));
    if (!s.empty()) mouth->gotoState(Value(s));
    return mouth.get();
}

// The egg type and scale written here replace any in the options. The egg model is not passed on,
// so the clone has one only if the options bring it. Only the x scale is read, as both axes share
// the one "scale" option.
std::shared_ptr<zaririactor> zaririactor::clone(const Value& options) const {
    Value o = options.isTable() ? options : Value(platform::Table::make());
    o.set("eggtype", eggtype);
    auto g = group();
    o.set("scale", g ? g->xScale() : 1);
    return create(o);
}

// A missing step counts as infinity, so no jealousy value reaches it: the tests with >= fail and
// the group stays or becomes hidden.
double zaririactor::jealousyStep(int index) const {
    return num(edata["jealousy"]["steps"][index]["val"], std::numeric_limits<double>::infinity());
}

void zaririactor::buildJealousy(double H) {
    jealousyGroup = layer(eui, "jealousyGroup");
    auto haze = disp::newImageSheet("art/microgames/sibling_rivalry/jealousy_haze.png",
                                    platform::tbl({{"frames", platform::arr({platform::tbl({{"x", 2}, {"y", 2}, {"width", 256}, {"height", 126}}),
                                                                              platform::tbl({{"x", 2}, {"y", 201}, {"width", 268}, {"height", 50}}),
                                                                              platform::tbl({{"x", 2}, {"y", 130}, {"width", 323}, {"height", 69}})})}}));
    // Each strip is a one-frame sprite of its own, so that the three can be shown and moved apart.
    // They start at the middle of the egg and go down by 16: for H = 200 at -100, -84 and -68. A
    // strip that cannot be made is skipped, which leaves the list shorter than three.
    for (int i = 1; haze && i <= 3; ++i) {
        const std::string seq = "jealousyHaze" + std::to_string(i);
        auto s = disp::newSprite(jealousyGroup, haze, platform::tbl({{"name", seq}, {"start", i}, {"count", 1}, {"time", 1}, {"loopCount", 1}}));
        if (!s) continue;
        s->name = seq;
        s->setY(-H / 2 + (i - 1) * 16);
        s->setVisible(false);
        jealousyHaze.push_back(s);
    }
    auto stink = disp::newImageSheet("art/microgames/sibling_rivalry/jealousy_stink.png",
                                     platform::tbl({{"frames", platform::arr({platform::tbl({{"x", 0}, {"y", 0}, {"width", 136}, {"height", 218}}),
                                                                               platform::tbl({{"x", 136}, {"y", 0}, {"width", 128}, {"height", 217}}),
                                                                               platform::tbl({{"x", 264}, {"y", 0}, {"width", 136}, {"height", 218}})})}}));
    if (stink) jealousyStink = disp::newSprite(jealousyGroup, stink,
                                               platform::tbl({{"name", "jealousyStink"}, {"start", 1}, {"count", 3}, {"time", 500}, {"loopCount", 0}}));
    if (jealousyStink) {
        jealousyStink->name = "jealousyStink";
        jealousyStink->setY(-H - jealousyStink->contentHeight() / 2);
        // The stink is switched on from step 2, yet it sits in jealousyGroup, which updateJealousy
        // shows from step 3, so it is seen no earlier than the haze.
        const bool on = stats.isTable() && num(stats["jealousy"], 0) >= jealousyStep(2);
        jealousyStink->setVisible(on);
        if (on) jealousyStink->play();
    }
    jealousyGroup->setVisible(false);
    hazeDirection = 1;
    updateJealousy();
}

// Shown from jealousy step 3 up, with the haze strips taking turns across the egg.
void zaririactor::updateJealousy() {
    // Acts only when the group has to change between hidden and shown. Testing visibility first
    // matters: queueing strip 1 on each frame above the step would start the haze over and over.
    // While canRestoreStatusVisuals is set a hidden group stays hidden, but a visible one can
    // still be turned off.
    if (!jealousyGroup) return;
    const double j = stats.isTable() ? num(stats["jealousy"], 0) : 0;
    if (jealousyGroup->isVisible()) {
        if (j < jealousyStep(3)) {
            jealousyGroup->setVisible(false);
            stopHaze();
        }
    } else if (!canRestoreStatusVisuals) {
        hazeDirection = 1;
        if (stats.isTable() && j >= jealousyStep(3)) {
            jealousyGroup->setVisible(true);
            queueJealousyHazeSprite(1);
        }
    }
}

// ---- Frame ----

void zaririactor::update() {
    // During a face animation nothing below runs, not even the dizzy and puke checks. Their
    // deadlines are game times and not countdowns, so one that passes meanwhile takes effect on
    // the first frame after the animation.
    if (destroyed() || !eui) return;
    // A canned face animation holds the face, the body group and the actor's place.
    if (animRunning()) return;
    auto egg = model();
    qvl1100::qvSpriteBase::update();
    if (engine) engine->update();
    if (pengine) pengine->update();
    // Asked again because the queues have just run their callbacks, and a mood or pose that came
    // due may have led to the actor's destruction.
    if (destroyed()) return;
    if (eyes) eyes->update();
    if (mouth) mouth->update();
    // Has to come before the spring and the puke shake: through updateShadow it puts eui back to
    // its resting height, and those two then lay their own offsets over it.
    updateGrowthState();
    if (senabled) {
        // The frame time is capped, so a long stall does not feed the spring one huge step and
        // fling the egg about.
        rsp->update(std::min(faceclock::frameSeconds(), qvl1100::qvSpring::kMaxFrameSeconds));
        setRotation(rsp->cv);
    }
    const double now = faceclock::gameTime();
    if (dizzytimer != 0 && dizzytimer < now) {
        setMood("default");
        dizzytimer = 0;
    }
    if (puketimer != 0) {
        // Shakes the egg by a whole number of up to 10 either way around the resting height. It
        // starts from euiy and not from the current y, so the shakes do not add up, and it follows
        // setRotation, which would overwrite it.
        if (puketimer < now) stopPuke();
        else eui->setY(euiy + std::floor(util::random(-10, 10)));
    }
    if (stats.isTable()) {
        const std::string status = egg ? egg->getStatus() : "";
        if (status != "hatched" && status != "feral") updateDirts();
        updateFace();
    }
    if (egg && sickLooks) sickLooks->update();
    // updateShineOnly moves the shine to the front of its layer, so the dirt pictures have to be
    // lifted after it, on each frame.
    if (shiny) {
        updateShineOnly();
        // Dirt covers the shine.
        for (auto& z : dirts)
            if (z && z->type == "dirt" && z->obj) z->obj->toFront();
    }
    updateJealousy();
    if (layer2D) layer2D->update();
    if (spinnerObj) spinnerObj->update();
}

void zaririactor::updateShineOnly() {
    if (!shiny || destroyed()) return;
    util::shine::TiltRecord tilt;
    // Without a tilt reader the record keeps its default values and the shine is still updated.
    if (accelReader) tilt = {accelReader->ax, accelReader->lastax, accelReader->maxr};
    if (shine) {
        util::shine::shineUpdate(*shine, tilt);
        shine->group->toFront();
    }
    if (sparkle) util::shine::sparkleUpdate(*sparkle, tilt);
}

// A stage of 0 or less ends the hold. The next stage then comes from the egg; an actor without an
// egg goes on showing the stage that was held.
void zaririactor::holdStage(int stage) {
    heldStage = std::max(0, stage);
    updateGrowthState();
}

void zaririactor::updateGrowthState() {
    auto egg = model();
    if (heldStage > 0) showGrowthStage = heldStage;
    else if (egg) showGrowthStage = static_cast<int>(num(egg->data["growthStage"], showGrowthStage));
    Value stages = edata["stages"];
    if (!stages.isTable() || stages.length() == 0) return;
    // A stage outside the body's list (a peer's or an old save's) is drawn as the nearest one.
    const int n = static_cast<int>(stages.length());
    // Only the drawn stage is clamped, showGrowthStage keeps the raw number. With 5 stages, 9 is
    // drawn as 5 and 0 as 1.
    const int stage = std::clamp(showGrowthStage, 1, n);
    Value s = stages[stage];
    const double xs = num(s["xScale"], 1), ys = num(s["yScale"], 1);
    eui->setXScale(xs);
    eui->setYScale(ys);
    // The shadow takes the same scales because it lies beside eui in the actor's group and does
    // not inherit them.
    updateShadow(xs, ys);
    if (eyes) eyes->setGrowthStage(stage);
    if (mouth) mouth->setGrowthStage(stage);
}

// Sets only the spring's target; the egg leans over the following frames as update moves cv toward
// it, and only while senabled is set. Asking for the angle already aimed at does nothing, so a
// repeated pose does not repeat its sound.
zaririactor& zaririactor::setPose(double angle, double delay, bool sound) {
    if (delay > 0) {
        if (pengine) pengine->add(delay, Value(angle));
        return *this;
    }
    if (angle == rsp->tv) return *this;
    rsp->tv = angle;
    if (sound) playSound(angle < 0 ? "egg_tilt_right" : "egg_tilt_left");
    return *this;
}

// Added and not assigned, so that two pushes before the next spring update count together.
void zaririactor::impulse(double force) { rsp->fx += force; }

// The offset comes to -1.2 per degree of tilt, either way: 0 upright, -36 at 30 degrees, -72 at
// 60. With a base it is added to the base and multiplied by the egg's y scale: base -10, 30
// degrees and scale 0.5 give (-10 - 36) * 0.5 = -23.
double zaririactor::getRotationOffset(double angle, std::optional<double> base) const {
    const double offset = (30 - std::fabs(angle)) / 30 * 36 - 36;
    if (!base) return offset;
    return (*base + offset) * (eui ? eui->yScale() : 1);
}

void zaririactor::setRotation(double angle) {
    // The clamp limits the drawn tilt, not the spring, which may swing past 60 degrees and come
    // back. The egg is raised along with the tilt, so turn and height have to be set together.
    angle = std::clamp(angle, -60.0, 60.0);
    eui->setRotation(angle);
    eui->setY(getRotationOffset(angle, euiy));
}

// ---- Face ----

bool zaririactor::setMood(const std::string& nameIn, double delay, bool remember, bool toDefault) {
    // Answers false only for an unknown mood set at once. A delayed one answers true before its
    // name has been looked up, and an unknown name is then logged when it comes due. The queue
    // carries the name alone, so remember has no effect on a delayed mood.
    const std::string name = toDefault ? "default" : nameIn;
    if (delay > 0) {
        engine->add(delay, Value(name));
        return true;
    }
    // Handled before the test for an unchanged mood, so that asking for "default" always frees the
    // face from busy and redraws it from the egg's meters.
    if (name == "default") {
        busy = false;
        cmood = "default";
        updateFace(true);
        return true;
    }
    Value rec = data::eggmoods::mood(name);
    if (!rec.isTable()) {
        Log::error("No such mood exists \"{}\".", name);
        return false;
    }
    if (name == cmood) return true;
    if (remember) oldmood = cmood;
    cmood = name;
    if (eyes) eyes->gotoState(rec["left"], rec["right"]);
    if (mouth) mouth->gotoState(rec["mouth"]);
    Value track = rec["track"];
    // A mood may name something for the eyes to look at. If that object does not exist just now,
    // the eyes keep their present target; a mood that names nothing clears the target.
    if (track.isString()) {
        const std::string& what = track.str();
        platform::DisplayObjectPtr target = what == "bubbleSprite"   ? bubbleSprite
                                            : what == "requestImage" ? requestImage.lock()
                                                                     : nullptr;
        if (target) {
            platform::Point p = target->localToContent(0, 0);
            trackTarget2D(p.x, p.y);
        }
    } else {
        trackTarget(Value());
    }
    return true;
}

void zaririactor::updateFace(bool force) {
    // The face shows one meter, the one that prioritizedMeter ranks first for these stats, and
    // eyes and mouth get the same meter and value so that they agree. While busy is set, or
    // without stats, the face stays as it is, even with force.
    if (busy || !stats.isTable()) return;
    const std::string meter = util::prioritizedMeter(stats, edata);
    const double value = num(stats[meter.c_str()], 0);
    if (eyes && !eyes->destroyed) eyes->gotoEyes(value, force, meter);
    if (mouth && !mouth->destroyed) mouth->gotoMouth(value, force, meter);
}

void zaririactor::trackTarget(const Value& target) {
    if (eyes) eyes->trackTarget(target);
}

void zaririactor::trackTarget2D(double x, double y) { trackTarget(platform::tbl({{"x", x}, {"y", y}})); }

// Moves both eyes 5 units from their resting places toward the point; its distance does not
// matter. A point straight to the right gives (+5, 0), one straight below gives (0, +5). A single
// angle serves both eyes, so they stay parallel. It is worked out from the resting offsets and can
// be called on each frame without drifting; eyeNoFollow puts the eyes back.
void zaririactor::eyeFollow(double x, double y) {
    if (!eyes || !eyes->le.g || !eyes->re.g) return;
    auto g = group();
    const double dx = x - (clothui->x() + g->x() + eyes->ui->x());
    const double dy = y - (clothui->y() + g->y() + eyes->ui->y() + eyes->le.oy);
    const double a = std::atan2(dy, dx);
    for (pzeyes::Eye* e : {&eyes->le, &eyes->re}) e->g->setPosition(e->ox + 5 * std::cos(a), e->oy + 5 * std::sin(a));
}

void zaririactor::eyeNoFollow() {
    if (!eyes) return;
    for (pzeyes::Eye* e : {&eyes->le, &eyes->re})
        if (e->g) e->g->setPosition(e->ox, e->oy);
}

// Adds up the offsets from the group down to the mouth; without a mouth the result is the body
// layer's place. getMouthY does the same for the other axis.
double zaririactor::getMouthX() const {
    return group()->x() + bodyui->x() + (mouth ? mouth->ui->x() + mouth->dx : 0);
}

double zaririactor::getMouthY() const {
    return group()->y() + bodyui->y() + (mouth ? mouth->ui->y() + mouth->dy : 0);
}

// ---- Reactions ----

void zaririactor::puke(std::optional<double> duration) {
    auto egg = model();
    if (!egg || !stats.isTable()) {
        Log::error("zaririactor:puke() - needs an egg model");
        return;
    }
    // Ends a running dizzy spell; otherwise its deadline would set the mood to default in the
    // middle of the puking.
    dizzytimer = 0;
    setMood("puking");
    puketimer = faceclock::gameTime() + (duration ? *duration : std::floor(util::random(2000, 3000)));
    // In the tutorial the egg only acts it out: the return comes after the mood and the timer, but
    // before any stat is touched.
    if (data::models::appSession()["intutorial"].truthy()) return;
    // Costs a twentieth of the body's maximum: 10 hp for a maxhp of 200. The food change is half
    // the medicine's own food value when the database has one as a number, and -250 otherwise.
    // immortal stays set until stopPuke removes it.
    stats.set("hp", num(stats["hp"], 0) - 0.05 * num(edata["maxhp"], 0));
    stats.set("immortal", true);
    double food = -250;
    if (auto db = dbmanager::instance())
        if (auto med = db->getById("medicine_tumee", "medicine"); med && med->def["food"].isNumber())
            food = med->def["food"].toNumber() / 2;
    egg->adjust("food", food);
}

void zaririactor::stopPuke(bool quiet) {
    // The last shake left the egg off its resting height, so that is put right first. A quiet stop
    // leaves the mood and its queue alone for a caller such as goDizzy, which sets its own mood
    // next.
    eui->setY(euiy);
    puketimer = 0;
    if (stats.isTable()) stats.set("immortal", Value());
    if (quiet) return;
    setMood("sick");
    // The queue is emptied before the return to "default" is added, in that order, or the new
    // entry would go too. Clearing also keeps an older queued mood from cutting the 4000 ms of
    // "sick" short.
    engine->clear();
    engine->add(4000, Value("default"));
}

void zaririactor::goDizzy(double duration, const std::string& mood) {
    // Without this a puke still running would reach its deadline and replace the dizzy mood with
    // "sick". The mood given here lasts until update sees dizzytimer pass and goes back to
    // default.
    stopPuke(true);
    setMood(mood);
    dizzytimer = faceclock::gameTime() + duration;
}

// ---- Body, shadow, sizes ----

void zaririactor::setDark(double alpha) {
    // A second call only changes the alpha of the existing picture. The first lays a black copy of
    // the chosen body in bodyui, above the body's own layer; both layers are raised alike, so the
    // body's y fits the copy as well.
    if (dark) {
        dark->setAlpha(alpha);
        return;
    }
    dark = loadBodyPicture(bodyui, bodyName());
    if (!dark) return;
    dark->name = "dark";
    dark->setScale(0.9090909, 0.9090909);
    dark->setPosition(0, body ? body->y() : 0);
    dark->setFillColor(0, 0, 0);
    dark->setAlpha(alpha);
}

void zaririactor::clearDark() {
    if (dark) dark->removeSelf();
    dark.reset();
}

void zaririactor::createShadow() {
    if (shadow) return;
    shadow = disp::newImage(group(), std::string(kBodyDir) + "eggshadow.png");
    shadow->name = "shadow";
    shadow->setAlpha(kShadowAlpha);
    shadow->toBack();
    updateShadow();
}

// Besides fitting the shadow this sets the egg's resting place: euiy is half the scaled shadow's
// height upward, so it changes with the growth stage. The scale has to be set before contentHeight
// is read. eui's y is overwritten here on every call.
void zaririactor::updateShadow(double xScale, double yScale) {
    if (!shadow) return;
    shadow->setScale(1.5 * xScale, yScale);
    shadow->setPosition(0, -shadow->contentHeight() / 2 + num(data::balancing::B()["EGG_SHADOW_OFFSET"], 0));
    euiy = -shadow->contentHeight() / 2;
    euix = 0;
    eui->setY(euiy);
}

// Reads a size that is a number, a numeric string, or a share of the body: "w50" is half its
// width, "h50" half its height. The share is divided by the scales of eui and the group, since the
// body's content size already includes them: a content width of 120 with eui at 0.5 and the group
// at 1 gives 120 * 50 / 100 / 0.5 = 120. Text left after the number, as in "12px", gives the
// fallback.
double zaririactor::dim(const Value& value, double fallback) const {
    if (value.isString() && value.str().size() > 1) {
        const std::string& s = value.str();
        char* end = nullptr;
        const double n = std::strtod(s.c_str() + 1, &end);
        if (end && *end == '\0' && std::isfinite(n) && (s[0] == 'w' || s[0] == 'h')) {
            auto g = group();
            if (s[0] == 'w') return (body ? body->contentWidth() : 0) * n / 100 / eui->xScale() / g->xScale();
            return (body ? body->contentHeight() : 0) * n / 100 / eui->yScale() / g->yScale();
        }
    }
    if (value.isNumber()) return value.toNumber();
    if (value.isString()) {
        char* end = nullptr;
        const double n = std::strtod(value.str().c_str(), &end);
        if (end && *end == '\0' && !value.str().empty()) return n;
    }
    return fallback;
}

void zaririactor::prepForCutOut() {
    group()->setVisible(false);
    if (spinnerObj) spinnerObj->ui->removeSelf();
    spinnerObj.reset();
    // The strips and their next-strip timers stop; the group itself is hidden with ui.
    for (size_t i = 0; i < jealousyHaze.size(); ++i) {
        // Strips and timers are matched by index, but the timer list can be shorter than the strip
        // list, hence the bound before hazeTimers_ is read.
        platform::engine().transitions.cancel(jealousyHaze[i]);
        if (i < hazeTimers_.size() && hazeTimers_[i]) platform::engine().timers.cancel(hazeTimers_[i]);
    }
    hazeTimers_.clear();
    isCutOut = true;
}

void zaririactor::poofOut(const platform::GroupPtr& layerGroup) {
    auto g = group();
    g->setVisible(false);
    // The puff appears near the middle of the egg, half the body's height above its foot. It has
    // to go into another group than the egg's own, which was hidden just before and would hide the
    // puff with it.
    poofAnimation(platform::tbl({{"x", x}, {"y", y - bodybgui->contentHeight() / 2 + 5}, {"xScale", 0.5}, {"yScale", 0.5},
                                 {"parent", Value(layerGroup ? layerGroup : g->parent())}}));
    playSound("feral_feral_poof");
}

void zaririactor::trackTimer(const std::string& name, double delayMs, std::function<void()> fn) {
    // The slot is made before the timer so that the callback can recognise its own entry; several
    // timers may share a name, and only the one that fired may be erased. The entry goes before fn
    // runs, so if fn destroys the actor, teardown does not find this finished timer and report it
    // as cancelled. After destruction fn is not run.
    std::weak_ptr<zaririactor> weak = std::static_pointer_cast<zaririactor>(shared_from_this());
    auto slot = std::make_shared<platform::TimerHandle>();
    *slot = platform::engine().timers.performWithDelay(delayMs, [weak, name, slot, fn](const Value&) {
        auto self = weak.lock();
        if (!self || self->destroyed()) return;
        auto [a, b] = self->timerTracker.equal_range(name);
        for (auto it = a; it != b; ++it)
            if (it->second == *slot) {
                self->timerTracker.erase(it);
                break;
            }
        fn();
    });
    timerTracker.emplace(name, *slot);
}

zaririactor::zaririactor() = default;

// A scene that destroys its egg twice holds a stale pointer; say so.
void zaririactor::destroy() {
    if (destroyed()) {
        Log::error("zaririactor:destroy() - Object already destroyed");
        return;
    }
    qvl1100::qvSpriteBase::destroy();
}
zaririactor::~zaririactor() = default;

void zaririactor::teardown() {
    // The sick looks and the expressions were both made with a reference to this actor, so they go
    // while its layers still exist. cancelAnim works through expressions and therefore has to come
    // before their reset.
    sickLooks.reset();
    cancelAnim();
    expressions.reset();
    unregisterEvents();
    if (touchListener_) platform::runtime().removeEventListener(touchListener_);
    touchListener_ = 0;
    stopHaze();
    if (eggPrefLayer) platform::engine().transitions.cancel(eggPrefLayer);
    if (eggPrefImage) platform::engine().transitions.cancel(eggPrefImage);
    hideHit();
    if (htt) htt->removeSelf();
    htt.reset();
    if (spintimer) platform::engine().timers.cancel(spintimer);
    spintimer.reset();
    if (spinnerObj && spinnerObj->ui) platform::engine().transitions.cancel(spinnerObj->ui);
    if (eyes) eyes->destroy();
    if (mouth) mouth->destroy();
    eyes.reset();
    mouth.reset();
    if (engine) engine->destroy();
    if (pengine) pengine->destroy();
    if (rsp) rsp->destroy();
    if (accelReader) accelReader->stopAccel();
    accelReader.reset();
    shine.reset();
    sparkle.reset();
    // The egg's link is cleared only if it still points here; a newer actor of the same egg keeps
    // its place. This needs the model, which is released further down.
    if (auto egg = model(); egg && egg->actor.get() == this) egg->actor.reset();
    for (auto& [name, t] : timerTracker) {
        Log::warn("zaririactor:destroy() - Canceling a performWithDelay timer!!! {}", name);
        platform::engine().timers.cancel(t);
    }
    timerTracker.clear();
    for (int zone = 1; zone <= 4; ++zone) clearZone(zone);
    data::dirtspots::destroy();
    data::sparkles::destroy();
    // Walks a copy of the list, so that destroying a prop's images may change worn_ without
    // upsetting the loop.
    for (auto p : std::vector<PropPtr>(worn_)) destroyPropImages(p);
    props.clear();
    propPrev.reset();
    multiPropPrev.clear();
    wardrobeScrim.reset();
    if (layer2D) layer2D->destroy();
    layer2D.reset();
    model_.reset();
    // The base class takes down the display tree first, and the pointers to its parts are dropped
    // after that.
    qvl1100::qvSpriteBase::teardown();
    eui.reset(), clothbgui.reset(), bodybgui.reset(), sicknessui.reset(), bodyui.reset(), partui.reset();
    clothui.reset(), stinkui.reset(), fleaui.reset(), particleui.reset(), eggPrefLayer.reset(), spinnerObj.reset();
    jealousyGroup.reset(), jealousyHaze.clear(), jealousyStink.reset();
    bubbleSprite.reset(), tantrumSprite.reset(), bubbleText.reset(), eggPrefImage.reset();
    body.reset(), boutline.reset(), shadow.reset(), dark.reset();
}

void zaririactor::saveRestoreInfo(Value& record) const {
    if (expressions) expressions->saveRestoreInfo(record);
}

void zaririactor::queueAnimFile(const std::string& module, const Value& options, std::function<void()> onComplete) {
    lastQueuedAnim = module;
    if (expressions && !destroyed()) expressions->queueAnimFile(module, options, std::move(onComplete));
}

bool zaririactor::animRunning() const { return expressions && expressions->animRunning(); }

void zaririactor::cancelAnim() {
    if (expressions) expressions->cancelAnim();
}

void zaririactor::portraitStandAt(double atX, double atY) {
    x = atX;
    y = atY;
    // Runs one update right away, so that the new place and the present looks are drawn without
    // waiting for the next frame.
    update();
}

double zaririactor::portraitBodyHeight() const { return body ? body->contentHeight() : 0; }

void zaririactor::portraitScale(double scale) { group()->setScale(scale, scale); }

void zaririactor::portraitWear(const std::shared_ptr<ItemBase>& item) { addProp(item); }

void zaririactor::portraitPropsOnly() {
    for (const auto& part : {platform::DisplayObjectPtr(body), platform::DisplayObjectPtr(boutline),
                             eyes ? platform::DisplayObjectPtr(eyes->ui) : nullptr,
                             mouth ? platform::DisplayObjectPtr(mouth->ui) : nullptr})
        if (part) part->setVisible(false);
}

// Sets the egg upright, centred and scaled to fit a square of the given size, and returns the
// function that puts everything back. Until that is called the actor stays rearranged, with some
// layers taken out, so the caller has to run it once the picture is taken. The result is empty
// when there is nothing to frame or the size is not above zero, and then must not be called.
std::function<void()> zaririactor::portraitFrame(double size) {
    auto g = group();
    if (!g || !eui || !(size > 0)) return {};
    struct Place {
        double x, y, xs, ys, r;
    };
    auto placeOf = [](const platform::DisplayObject& o) { return Place{o.x(), o.y(), o.xScale(), o.yScale(), o.rotation()}; };
    auto putBack = [](platform::DisplayObject& o, const Place& p) {
        o.setPosition(p.x, p.y);
        o.setScale(p.xs, p.ys);
        o.setRotation(p.r);
    };
    // What stays out of the picture leaves its group for the time (a hidden child still counts
    // in the picture's bounds).
    struct Lifted {
        platform::DisplayObjectPtr layer;
        platform::GroupPtr from;
        int index;
    };
    const bool propsWereHidden = propsHidden;
    // The outfit belongs in the picture even if it is hidden now; the returned function hides it
    // again.
    if (propsHidden) showProps();
    std::vector<Lifted> lifted;
    // Beside the egg its group holds only what is no part of the picture: the preference layer,
    // the shadow, the waiting spinner.
    std::vector<platform::DisplayObjectPtr> out = {wardrobeScrim, fleaui, partui, particleui};
    // The objects are gathered first and removed in the next loop, because removing them here
    // would change the list being walked.
    for (const auto& c : g->children())
        if (c != eui) out.push_back(c);
    for (const auto& layer : out)
        if (auto from = layer ? layer->parent() : nullptr) {
            // Each index is taken after the earlier removals, so it is right only when they are
            // undone in reverse. Counting from 1 in A, egg, B: A leaves from 1, then B from 2; B
            // goes back to 2, then A to 1, and the order is as before.
            lifted.push_back({layer, from, from->indexOf(layer.get())});
            from->remove(layer);
        }
    const Place groupWas = placeOf(*g), eggWas = placeOf(*eui);
    // Measured without turn or scale, so that the box u is in the egg's plain units and the new
    // scale can be worked out from it directly.
    g->setRotation(0);
    g->setScale(1, 1);
    eui->setRotation(0);
    eui->setScale(1, 1);
    // The body background and the clothes, in the egg's own coordinates.
    platform::Bounds u;
    bool any = false;
    for (const auto& part : {bodybgui, clothui}) {
        if (!part || part->numChildren() == 0) continue;
        const auto b = part->contentBounds();
        for (const auto& [cx, cy] : {std::pair{b.xMin, b.yMin}, std::pair{b.xMax, b.yMax}}) {
            const auto p = eui->contentToLocal(cx, cy);
            if (!any) u = platform::Bounds::box(p.x, p.y, p.x, p.y);
            u.xMin = std::min(u.xMin, p.x), u.xMax = std::max(u.xMax, p.x);
            u.yMin = std::min(u.yMin, p.y), u.yMax = std::max(u.yMax, p.y);
            any = true;
        }
    }
    platform::RectObjectPtr frame;
    if (any && u.height() > 0) {
        // The origin stays in the middle across, so the wider side counts twice. For a size of 256
        // and a box of x -60 to 80, y -200 to 0: half is 80, the width allows 256 / 160 = 1.6, the
        // height 256 / 200 = 1.28, and the smaller is taken. eui then goes to y = 1.28 * 200 / 2 =
        // 128, which puts the box at -128 to 128.
        const double half = std::max(std::abs(u.xMin), std::abs(u.xMax));
        const double s = std::min(half > 0 ? size / (2 * half) : size, size / u.height());
        eui->setScale(s, s);
        eui->setPosition(0, -s * (u.yMin + u.yMax) / 2);
        // The egg's whole bounds, mirrored about the group's origin.
        const auto b = eui->contentBounds();
        const auto lo = g->contentToLocal(b.xMin, b.yMin), hi = g->contentToLocal(b.xMax, b.yMax);
        const double w = 2 * std::max(std::abs(lo.x), std::abs(hi.x)), h = 2 * std::max(std::abs(lo.y), std::abs(hi.y));
        // A fully transparent rectangle that makes the group's bounds even around its origin. With
        // the egg reaching from -76.8 to 102.4 across, it is 204.8 wide, so the middle of the
        // picture falls on the origin and not on the middle of a lopsided outfit.
        frame = platform::display::newRect(g, 0, 0, w, h);
        frame->setFillColor(0, 0, 0, 0);
        frame->setPosition(0, 0);
        frame->toBack();
    }
    std::weak_ptr<zaririactor> weak = std::static_pointer_cast<zaririactor>(shared_from_this());
    // Holds the actor weakly, so keeping this function does not keep the actor alive. If the actor
    // is gone, only the frame is removed and nothing is put back.
    return [weak, frame, lifted, groupWas, eggWas, propsWereHidden, putBack] {
        if (frame) frame->removeSelf();
        auto self = weak.lock();
        if (!self || !self->eui || !self->group()) return;
        putBack(*self->group(), groupWas);
        putBack(*self->eui, eggWas);
        // Back in reverse, each into the place it left.
        for (auto it = lifted.rbegin(); it != lifted.rend(); ++it)
            if (!it->from->isRemoved()) it->from->insert(it->index, it->layer);
        if (propsWereHidden) self->hideProps();
    };
}

void zaririactor::portraitDestroy() {
    // destroy logs an error on a second call; this test lets a portrait be closed twice without
    // one.
    if (!destroyed()) destroy();
}

namespace {
// The records and the share pictures make the egg's actor through these makers, set as the game's
// library loads.
[[maybe_unused]] const bool kMakerSet = [] {
    data::eggActorMaker() = [](const platform::Value& options) { return zaririactor::create(options); };
    data::eggPortraitMaker() = [](const platform::Value& options) { return zaririactor::create(options); };
    return true;
}();
}  // namespace

}  // namespace comps

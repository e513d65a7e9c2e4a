/*
 * Draws an egg from layered pictures: body, outline and face over an optional shadow, with shine
 * and sparkle for shiny types. Init builds everything at once and records body, eyes and mouth in
 * a list of assets, from which they can later be taken down and built again. The showItem and
 * hideItem events walk that list one piece per timer step, with loadState deciding which walk may
 * go on. The mood chosen by the engine or a caller sets eyes and mouth, and the update of each
 * frame fades the body through four colours.
 */
#include "game/comps/actor/adoptionactor.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1100/utils/qvUTable.h"
#include "game/data/items/clothslotspots.h"
#include "game/data/items/dbmanager.h"
#include "game/data/items/propitem.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/tuning/balancing.h"
#include "game/data/db/DBTypes.h"
#include "game/data/eggs/eggmoods.h"
#include "game/data/stats/stattables.h"
#include "game/util/numbers.h"
#include "platform/core/engine.h"
#include "platform/display/display.h"

namespace comps {

using platform::Value;
namespace disp = platform::display;

namespace {

constexpr const char* kBodyDir = "art/eggmain/body/";
constexpr double kBodyScale = 0.9090909, kOutlineScale = 0.89;
constexpr int kStage = 1;  // the face's growth stage

using util::num;

platform::GroupPtr layer(const platform::GroupPtr& parent, const char* name) {
    auto g = disp::newGroup(parent);
    g->name = name;
    return g;
}

}  // namespace

void adoptionactor::init(const Value& options) {
    Value o = options.isTable() ? options : Value(platform::Table::make());
    qvl1100::qvSpriteBase::init(o);
    eggtype = o["eggtype"].toString("normal");
    edata = data::stats::stattables::getBody(eggtype);
    if (!edata.isTable()) {
        // Only the body data falls back; eggtype keeps the requested name, which clone and the
        // face parts still receive.
        Log::warn("adoptionactor: egg type \"{}\" has no body; drawn as \"normal\"", eggtype);
        edata = data::stats::stattables::getBody("normal");
    }
    shiny = edata["shiny"].isTable();
    // The actor owns the engine and its group, so a strong pointer in their callbacks would be a
    // cycle that never frees the actor.
    std::weak_ptr<adoptionactor> weak = std::static_pointer_cast<adoptionactor>(shared_from_this());
    engine = std::make_unique<moodengine>([weak](const Value& m) {
        if (auto self = weak.lock()) self->setMood(m.toString());
    });
    auto root = group();
    root->addEventListener("showItem", [weak](const Value& e) {
        if (auto self = weak.lock()) self->showItem(e);
        return Value();
    });
    root->addEventListener("hideItem", [weak](const Value& e) {
        if (auto self = weak.lock()) self->hideItem(e);
        return Value();
    });
    // Creation order is drawing order: the outline lies over the body and the face over both.
    eui = layer(root, "eui");
    bodyui = layer(eui, "bodyui");
    outlineui = layer(eui, "outlineui");
    faceui = layer(eui, "faceui");

    // The first body picture.
    Value name = edata["bodyimg"][1];
    Asset b;
    b.key = std::string(kBodyDir) + name.toString("body_normal_1") + ".png";
    b.isBody = true;
    body = disp::newImage(bodyui, b.key);
    double H = 0;
    if (body) {
        body->name = "body";
        body->setScale(kBodyScale, kBodyScale);
        H = body->contentHeight();
        // Children are placed downwards from 0 and the layers are then raised by H, which puts the
        // egg's foot near the origin. With H = 200 the body's centre is at 99 in its layer and at
        // -101 in eui. Without a picture H stays 0.
        body->setPosition(0, H / 2 - 1);
        body->toBack();
        b.asset = body, b.x = body->x(), b.y = body->y(), b.xScale = b.yScale = kBodyScale;
    }
    assets.push_back(b);
    if (shiny) {
        shine = util::shine::shineInit(edata, body ? body->contentHeight() : 0);
        if (shine) bodyui->insert(shine->group);
        auto mask = disp::newMask(std::string(kBodyDir) + edata["bodymask"].toString() + ".png");
        if (mask && !mask->missing) {
            mask->y = H / 2;
            mask->xScale = mask->yScale = kBodyScale * 1.010101;
            bodyui->setMask(mask);
        }
    }
    for (const auto& g : {bodyui, outlineui, faceui}) g->setY(-H);

    outline = disp::newImage(outlineui, std::string(kBodyDir) + edata["outlineimg"].toString() + ".png");
    // A type without an outline picture of its own gets the common one, tinted with outlineTint; a
    // missing colour channel counts as 0.
    if (!outline || outline->isMissing()) {
        if (outline) outline->removeSelf();
        outline = disp::newImage(outlineui, std::string(kBodyDir) + "bodyoutline.png");
        Value t = edata["outlineTint"];
        if (outline) outline->setFillColor(num(t[1], 0), num(t[2], 0), num(t[3], 0));
    }
    if (outline) {
        outline->name = "outline";
        outline->setScale(kOutlineScale, kOutlineScale);
        outline->setPosition(0, outline->contentHeight() / 2);
    }
    if (shiny && edata["shiny"]["sparkly"].truthy()) {
        sparkle = util::shine::sparkleInit(edata, outline ? outline->contentWidth() : 0, outline ? outline->contentHeight() : 0);
        if (sparkle) outlineui->insert(sparkle->group);
    }

    auto db = dbmanager::instance();
    // Entry 1 of the face is the eyes and entry 2 the mouth. An id the database does not know
    // still gets a small record that uses the id as its sheet.
    for (int i = 1; i <= 2; ++i) {
        Value id = edata["face"][i];
        auto item = id.isString() && db ? db->getById(id.str(), "clothes") : nullptr;
        Asset a;
        a.key = id.toString();
        a.isEyes = i == 1, a.isMouth = i == 2;
        // The definition is copied because mslot is written into it below; the database's own item
        // must stay unchanged.
        a.pdat = item ? qvl1100::qvUTable::deepcopy(item->def)
                      : platform::tbl({{"id", id}, {"sheet", id}, {"type", i == 1 ? data::db::DBTypes::EYES : data::db::DBTypes::MOUTH}});
        Value slot = clothslotspots::getMSlot(a.pdat["slots"]);
        a.pdat.set("mslot", slot);
        a.x = num(slot["fx"], 0) + num(a.pdat["dx"], 0);
        a.y = num(slot["fy"], 0) + num(a.pdat["dy"], 0);
        assets.push_back(a);
        // The list holds a copy of `a`, so rebuild has to work on the stored entry, or the picture
        // would be missing from the one that show and hide walk through.
        rebuild(assets.back());
    }

    // The shadow is left out only for an explicit false; an absent option or one that is not a
    // boolean keeps it.
    if (!o["shadow"].isBool() || o["shadow"].truthy()) {
        shadow = disp::newImage(root, std::string(kBodyDir) + "eggshadow.png");
        if (shadow) {
            shadow->name = "shadow";
            shadow->setScale(1.5, 1);
            shadow->setPosition(0, -shadow->contentHeight() / 2);
            shadow->setAlpha(0.6);
            shadow->toBack();
            // The egg is raised by half the shadow's height, so it stands on the middle of the
            // shadow.
            eui->setY(-shadow->contentHeight() / 2);
        }
    }
    if (shiny) accelReader = accel::create();
}

// Makes one piece again from its record: the body from the saved key, scale and position, the eyes
// or mouth from their definition. On failure it returns with the asset still empty.
void adoptionactor::rebuild(Asset& a) {
    if (a.isBody) {
        body = disp::newImage(bodyui, a.key);
        if (!body) return;
        body->name = "body";
        body->setScale(a.xScale, a.yScale);
        body->setPosition(a.x, a.y);
        // Behind the other children of bodyui, such as the shine, which stay in place while the
        // body is away.
        body->toBack();
        a.asset = body;
        return;
    }
    auto img = faceImage(a.pdat, faceui);
    if (!img) return;
    const Value base = platform::tbl({{"img", Value(img)}, {"def", a.pdat}, {"eggtype", eggtype}, {"growthStage", kStage},
                                      {"bodydat", edata}});
    platform::GroupPtr g;
    if (a.isEyes) {
        eyes = pzeyes::create(base);
        if (eyes) g = eyes->ui;
    } else {
        mouth = pzmouth::create(base);
        if (mouth) g = mouth->ui;
    }
    // The picture only serves to create the eyes or mouth and is destroyed whether or not that
    // succeeded.
    propitem::destroy(img);
    if (!g) return;
    faceui->insert(g);
    a.asset = g;
    // A new face part has not seen the current mood, and setMood would not help because it ignores
    // a name equal to cmood.
    if (!cmood.empty()) {
        Value rec = data::eggmoods::mood(cmood);
        if (rec.isTable() && a.isEyes && eyes) eyes->gotoState(rec["left"], rec["right"]);
        if (rec.isTable() && a.isMouth && mouth) mouth->gotoState(rec["mouth"]);
    }
}

// Removes the display objects but keeps key, definition and position for rebuild. The member
// pointers are cleared too, as update and setMood test them to learn which parts exist.
void adoptionactor::takeDown(Asset& a) {
    if (a.isEyes && eyes) {
        eyes->destroy();
        eyes.reset();
    } else if (a.isMouth && mouth) {
        mouth->destroy();
        mouth.reset();
    } else if (a.isBody) {
        body.reset();
    }
    if (a.asset) a.asset->removeSelf();
    a.asset.reset();
}

// Calls the given method once after LOAD_TIME_DELTA, unless the actor is destroyed or gone by
// then.
void adoptionactor::step(void (adoptionactor::*next)()) {
    std::weak_ptr<adoptionactor> weak = std::static_pointer_cast<adoptionactor>(shared_from_this());
    stepTimer_ = platform::engine().timers.performWithDelay(LOAD_TIME_DELTA, [weak, next](const Value&) {
        if (auto self = weak.lock(); self && !self->destroyed()) (self.get()->*next)();
    });
}

void adoptionactor::showItem(const Value&) {
    if (loadState == LoadState::LOADING || destroyed()) return;
    // Changing the state is also what stops an unloading walk: its pending step finds LOADING and
    // returns.
    loadState = LoadState::LOADING;
    showNextItem();
    group()->setVisible(true);
}

void adoptionactor::showNextItem() {
    if (loadState != LoadState::LOADING) return;
    if (!bodyui) {
        Log::warn("self.bodyui for {} egg is nil", eggtype);
        loadState = LoadState::IDLE;
        return;
    }
    // Each call builds the first missing piece and leaves. With body, eyes and mouth all gone,
    // three calls build one each and a fourth finds nothing missing and sets IDLE.
    for (auto& a : assets)
        if (!a.asset) {
            rebuild(a);
            step(&adoptionactor::showNextItem);
            return;
        }
    loadState = LoadState::IDLE;
}

void adoptionactor::hideItem(const Value&) {
    if (loadState == LoadState::UNLOADING || destroyed()) return;
    // Hidden before the first piece goes, so the egg is never seen half taken apart.
    group()->setVisible(false);
    loadState = LoadState::UNLOADING;
    hideNextItem();
}

void adoptionactor::hideNextItem() {
    if (loadState != LoadState::UNLOADING) return;
    for (auto& a : assets)
        if (a.asset) {
            takeDown(a);
            step(&adoptionactor::hideNextItem);
            return;
        }
    loadState = LoadState::IDLE;
}

// An unknown mood leaves the current one and the engine untouched. The name is stored even while
// eyes or mouth are down, and rebuild applies it when they return.
void adoptionactor::setMood(const std::string& name) {
    if (name == cmood) return;
    Value rec = data::eggmoods::mood(name);
    if (!rec.isTable()) {
        Log::error("No such mood exists \"{}\".", name);
        return;
    }
    if (engine) engine->clear();
    cmood = name;
    if (eyes) eyes->gotoState(rec["left"], rec["right"]);
    if (mouth) mouth->gotoState(rec["mouth"]);
}

void adoptionactor::update() {
    if (destroyed()) return;
    qvl1100::qvSpriteBase::update();
    if (engine) engine->update();
    if (eyes) eyes->update();
    if (mouth) mouth->update();
    // While the body is taken down the colour fade, shine and sparkle all pause.
    if (!body) return;
    const double now = platform::engine().clock.platformMs();
    // A negative start time means that the next frame begins a new fade.
    if (startColorTime < 0) startColorTime = now;
    if (colorAttrIdx == 0) colorAttrIdx = 1;
    static const char* const kSteps[] = {"none", "food", "mood", "energy"};
    const double cycle = num(data::balancing::B()["MOOD_EGG_CYCLE_TIME"], 4) * 1000;
    // With a cycle of 4 seconds, one second gives t = 0.25: three quarters of the old colour and
    // one quarter of the next. A cycle of zero or less moves on one colour per frame instead of
    // dividing by it.
    const double t = cycle > 0 ? std::clamp((now - startColorTime) / cycle, 0.0, 1.0) : 1;
    auto colour = [&](int idx) {
        Value c = edata[kSteps[(idx - 1) % 4]]["colors"]["min"];
        return std::array<double, 3>{num(c["r"], 1), num(c["g"], 1), num(c["b"], 1)};
    };
    // The index runs from 1 to 4 and wraps: after 4 comes 4 % 4 + 1 = 1. A missing colour channel
    // counts as 1.
    const auto from = colour(colorAttrIdx), to = colour(colorAttrIdx % 4 + 1);
    body->setFillColor(to[0] * t + from[0] * (1 - t), to[1] * t + from[1] * (1 - t), to[2] * t + from[2] * (1 - t));
    if (t >= 1) {
        colorAttrIdx = colorAttrIdx % 4 + 1;
        startColorTime = -1;
    }
    if (!shiny) return;
    util::shine::TiltRecord tilt;
    if (accelReader) tilt = {accelReader->ax, accelReader->lastax, accelReader->maxr};
    if (shine) util::shine::shineUpdate(*shine, tilt);
    if (sparkle) util::shine::sparkleUpdate(*sparkle, tilt);
}

// Adds a picture on top of the body layer. It is not in the asset list, so hiding and showing
// never take it down or rebuild it.
void adoptionactor::initOverlay() {
    if (!bodyui) return;
    auto overlay = disp::newImage(bodyui, std::string(kBodyDir) + "eggOverlay.png");
    if (!overlay) return;
    overlay->name = "overlay";
    overlay->setScale(0.909, 0.909);
    overlay->setPosition(-4, overlay->contentHeight() / 2);
}

std::shared_ptr<zaririactor> adoptionactor::clone(const Value& options) const {
    // The caller's table is copied because eggtype and scale are overwritten with this actor's
    // own.
    Value o = options.isTable() ? Value(options.table()->shallowCopy()) : Value(platform::Table::make());
    o.set("eggtype", eggtype);
    o.set("scale", group() ? group()->xScale() : 1);
    return zaririactor::create(o);
}

void adoptionactor::teardown() {
    if (accelReader) accelReader->stopAccel();
    accelReader.reset();
    // With the state at IDLE, a step that still ran would return at its first check.
    loadState = LoadState::IDLE;
    if (stepTimer_) platform::engine().timers.cancel(stepTimer_);
    if (eyes) eyes->destroy();
    if (mouth) mouth->destroy();
    eyes.reset();
    mouth.reset();
    if (engine) engine->destroy();
    qvl1100::qvSpriteBase::teardown();
    eui.reset(), bodyui.reset(), outlineui.reset(), faceui.reset();
    body.reset(), outline.reset(), shadow.reset();
    shine.reset(), sparkle.reset();
    assets.clear();
}

}  // namespace comps

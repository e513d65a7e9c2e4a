/*
 * Holds the stage of the hatch: it builds the named objects from data::Scene(), adds the particle
 * layers, the egg and the creature, and moves them all each frame. displayList maps names to
 * objects, and each object's userData carries its "egg..." marks (type, place, colour, rotation
 * speed) for later steps to read. update sets the scene clock, runs the delayed actions, then
 * layers, objects and sounds, all on that one time. Actions and update functions may end the scene
 * midway, so the loops test destroyed_ and destroy may be called at any point in them.
 */
#include "game/hatch/hatchscene.h"

#include <algorithm>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/ui/qv2DLayer.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "framework/qvl1100/qvApplicationBase.h"
#include "game/addons/addonAudio.h"
#include "game/art/sheets.h"
#include "game/comps/effects/BadgeReveal.h"
#include "game/comps/hud/BonusPanel.h"
#include "game/comps/effects/ExplodeRays.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/tuning/TweakHatchSequence.h"
#include "game/data/models/modelEgg.h"
#include "game/hatch/hatchscenedata.h"
#include "game/comps/hud/RewardBanner.h"
#include "game/comps/effects/SparkleText.h"
#include "game/hatch/hatchtitles.h"
#include "game/data/critters/critterData.h"
#include "game/comps/actor/critter.h"
#include "platform/core/engine.h"
#include "platform/core/seams.h"
#include "platform/display/display.h"
#include "platform/display/sprite.h"

namespace hatch {

using platform::DisplayObjectPtr;
using platform::tbl;
using platform::Value;

namespace {

struct NamedColour {
    const char* name;
    double r, g, b, a;
};
// Channels run from 0 to 1. Names are matched exactly, in lower case.
constexpr NamedColour kColours[] = {
    {"white", 1, 1, 1, 1},     {"silver", 0.75, 0.75, 0.75, 1}, {"gray", 0.5, 0.5, 0.5, 1}, {"black", 0, 0, 0, 1},
    {"red", 1, 0, 0, 1},       {"maroon", 0.5, 0, 0, 1},        {"yellow", 1, 1, 0, 1},     {"olive", 0.5, 0.5, 0, 1},
    {"lime", 0, 1, 0, 1},      {"green", 0, 0.5, 0, 1},         {"aqua", 0, 1, 1, 1},       {"teal", 0, 0.5, 0.5, 1},
    {"blue", 0, 0, 1, 1},      {"navy", 0, 0, 0.5, 1},          {"fuchsia", 1, 0, 1, 1},    {"purple", 0.5, 0, 0.5, 1},
};

// A colour list from a list or a name (any other name gives white).
Value colourList(const Value& c) {
    // A list is passed through unchecked, so its length and range are up to the scene data. "red"
    // gives {1, 0, 0, 1}.
    if (c.isTable()) return c;
    for (const auto& k : kColours)
        if (c.isString() && c.str() == k.name) return platform::arr({k.r, k.g, k.b, k.a});
    return platform::arr({1, 1, 1, 1});
}

// Setting a key on the result writes to the object's own userData.
Value marksOf(const DisplayObjectPtr& o) { return o ? o->userData() : Value(); }

}  // namespace

// Construction is a second step because the host must be set first and shared_from_this works only
// once a shared_ptr owns the scene. The host is not owned and has to outlive the scene or destroy
// it.
std::shared_ptr<hatchscene> hatchscene::create(const Value& options, HatchHost* host) {
    auto s = std::make_shared<hatchscene>();
    s->host_ = host;
    s->construct(options);
    return s;
}

void hatchscene::construct(const Value& options) {
    ui = platform::display::newGroup(options["parent"].as<platform::Group>());
    ui->name = "hatchscene";
    egg = options["egg"].as<::data::models::modelEgg>();
    critter = options["critter"].as<comps::critter>();
    if (egg) {
        actor = egg->getActor(true);
        // The egg's actor is hidden and marked busy, since the scene shows its own picture of the
        // egg's body instead. destroy ends this actor.
        if (actor) {
            if (actor->ui) actor->ui->setVisible(false);
            actor->busy = true;
            actor->setMood("hatching");
        }
    }
    if (options["unlocks"].isTable()) {
        unlocks = Value(platform::Table::make());
        // Turns the set {name = true} into a plain list of names. unlocks stays nil when the host
        // passes no table.
        for (const auto& k : options["unlocks"].table()->keys()) unlocks.table()->append(k);
    }
    hatchbadge = options["badge"];
    hatchrewards = options["rewards"].isTable() ? options["rewards"] : Value(platform::Table::make());
    // The application's time wins when there is one; update chooses the same way, so both run on
    // the same clock. sceneTimerMS is in milliseconds and sceneTimer in seconds.
    sceneTimerMS = platform::engine().clock.platformMs();
    if (auto app = qvl1100::APP()) sceneTimerMS = app->time;
    sceneTimer = sceneTimerMS / 1000;
    loadScene(data::Scene());
}

// What is made later is drawn on top: scene objects first, then the layers, the egg and the
// creature. The pieces for the burst go into a hidden group until they are needed.
void hatchscene::loadScene(const Value& list) {
    cacheGroup = platform::display::newGroup(ui);
    cacheGroup->setVisible(false);
    cacheGroup->name = "cacheGroup";
    for (size_t i = 1; list.isTable() && i <= list.length(); ++i) {
        Value d = list[static_cast<int>(i)];
        // An entry without a name could not be found again, so it is not built.
        if (!d["name"].isString()) continue;
        auto o = loadSceneObject(d);
        if (!o) continue;
        AddToDisplayList(d["name"].str(), o);
        // Objects whose entry doesn't set startvisible begin hidden and have to be shown by name
        // later.
        o->setVisible(marksOf(o)["eggStartVisible"].truthy());
    }
    for (int n = 1; n <= kLayerCount; ++n) {
        auto l = qvl1000::qv2DLayer::create(tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(ui))},
                                                 {"sort", false},
                                                 {"timek", 1}}));
        l->name = "layer2d_" + std::to_string(n);
        auto g = l->group();
        g->name = l->name;
        marksOf(g).set("eggName", l->name);
        marksOf(g).set("eggObjectType", "layer2d");
        layers.push_back(l);
        // Layers are in displayList too, so they can be looked up like any other object; destroy
        // takes them out again before it destroys them.
        displayList[l->name] = g;
    }
    // The egg's own body picture: the shell and the 24 copies the burst cuts out of it.
    std::string body = "body_normal_1";
    // Without an actor, or without a picture for its texture, the plain body named above is used
    // for both the shell and the pieces.
    if (egg && actor && egg->bodydata["bodyimg"][actor->bodyTextureId].isString())
        body = egg->bodydata["bodyimg"][actor->bodyTextureId].str();
    const std::string bodyPath = "art/eggmain/body/" + body + ".png";
    const auto& cracks = data::eggcrackmasks();
    // masks and pieces are filled in step, so piece i belongs to mask i.
    for (size_t i = 0; i < cracks.masknames.size(); ++i) {
        cachedItems.masks.push_back(platform::display::newMask(cracks.masknames[i]));
        cachedItems.pieces.push_back(platform::display::newImage(cacheGroup, bodyPath));
    }
    auto& as = AS();
    eggshell = platform::display::newImage(ui, bodyPath);
    if (eggshell) {
        const double s = ::data::tweak("EggStartScale");
        eggshell->setScale(s, s);
        // Starts the egg out of sight, its top edge 80 below the bottom of the screen. With height
        // 480, a picture 200 high and scale 0.5, y is 480 + 50 + 80 = 610 and the top edge is at
        // 560.
        eggshell->setPosition(as.w50, as.height + eggshell->height() * s / 2 + 80);
        marksOf(eggshell).set("eggName", "egg");
        marksOf(eggshell).set("eggObjectType", "image");
        AddToDisplayList("egg", eggshell);
    }
    if (critter && critter->ui) {
        marksOf(critter->ui).set("eggName", "critter");
        marksOf(critter->ui).set("eggObjectType", "critter");
        AddToDisplayList("critter", critter->ui);
        // Takes the creature out of the dialog's group and puts it above the egg, where it moves
        // with the scene.
        ui->insert(critter->ui);
    }
    loadComponents();
}

// Chooses the builder by type; an unknown type is logged and left out of the scene. AddGroup calls
// back into this for its children, so groups can be nested.
DisplayObjectPtr hatchscene::loadSceneObject(const Value& description) {
    if (!description.isTable()) return nullptr;
    Value d = description;
    if (d["pos"].isTable()) {
        // A pos list replaces x and y: {30, 40} becomes x 30 and y 40.
        d.set("x", d["pos"][1]);
        d.set("y", d["pos"][2]);
    }
    std::string type = d["type"].toString("");
    if (type == "image") return AddImage(d);
    if (type == "overlay") return AddOverlay(d);
    if (type == "sprite") return AddSprite(d);
    if (type == "text") return AddText(d);
    if (type == "group") return AddGroup(d);
    Log::error("no loader found for object in scene");
    return nullptr;
}

DisplayObjectPtr hatchscene::AddImage(const Value& d) {
    const double x = d["x"].toNumber(0), y = d["y"].toNumber(0);
    platform::ImageObjectPtr img;
    if (d["imagesheet"].isString()) {
        // imagesheet only says that a sheet is wanted and appears in the log; the sheet itself is
        // found by framedata. Frame 1 is used when none is given.
        auto sheet = art::newSheet(d["framedata"].toString(""));
        if (sheet) img = platform::display::newImage(ui, sheet, static_cast<int>(d["frame"].toNumber(1)));
        if (!img) {
            Log::error("unable to find {}", d["imagesheet"].str());
            return nullptr;
        }
    } else if (d["image"].isString()) {
        img = platform::display::newImage(ui, d["image"].str());
        if (!img) {
            Log::error("unable to find {}", d["image"].str());
            return nullptr;
        }
    } else {
        return nullptr;
    }
    img->setPosition(x, y);
    return ApplyShapeObjectAttribute(img, d);
}

DisplayObjectPtr hatchscene::AddOverlay(const Value& d) {
    auto o = AddImage(d);
    if (!o) return nullptr;
    auto& as = AS();
    // Comes after AddImage, which has already placed the picture at its own x and y; those stay in
    // the marks alone. With height 480 and screen.top -20, y is 200 + 10 = 210.
    o->setPosition(as.w50, (as.height - 80) / 2 - as.screen.top / 2);
    marksOf(o).set("eggObjectType", "overlay");
    marksOf(o).set("eggPosX", d["x"].toNumber(0));
    marksOf(o).set("eggPosY", d["y"].toNumber(0));
    return o;
}

DisplayObjectPtr hatchscene::AddSprite(const Value& d) {
    auto sheet = art::newSheet(d["framedata"].toString(""));
    if (!sheet) {
        Log::error("unable to find {}", d["imagesheet"].toString(""));
        return nullptr;
    }
    auto s = platform::display::newSprite(ui, sheet, d["sequence"]);
    return s ? ApplyDisplayObjectAttribute(s, d) : nullptr;
}

// Sets its marks and attributes itself instead of going through ApplyDisplayObjectAttribute. It
// never sets eggStartVisible, so loadScene leaves a named text hidden.
DisplayObjectPtr hatchscene::AddText(const Value& d) {
    auto& as = AS();
    const double x = d["x"].toNumber(0) - as.screen.left / 2, y = d["y"].toNumber(0) - as.screen.top / 2;
    platform::TextOptions to;
    to.text = d["text"].toString("");
    to.font = d["font"].toString("native.systemFont");
    to.fontSize = d["size"].toNumber(0);
    to.align = d["align"].toString("left");
    to.width = d["width"].toNumber(as.width);
    to.height = d["height"].toNumber(0);
    auto t = platform::display::newText(ui, to);
    // Anchored at the lower left, so x and y name that corner and a taller text grows upwards.
    t->setAnchor(0, 1);
    t->setPosition(x, y);
    Value m = marksOf(t);
    Value c = d["color"];
    if (c.isTable()) {
        t->setFillColor(c[1].toNumber(1), c[2].toNumber(1), c[3].toNumber(1), c[4].toNumber(1));
        m.set("eggColorR", c[1]);
        m.set("eggColorG", c[2]);
        m.set("eggColorB", c[3]);
        m.set("eggColorA", c[4]);
    }
    m.set("eggName", d["name"]);
    m.set("eggObjectType", "text");
    // customBlend wins over blendMode when both are given.
    std::string blend = d["customBlend"].toString(d["blendMode"].toString(""));
    if (!blend.empty()) t->setBlendMode(blend);
    if (d["alpha"].isNumber()) t->setAlpha(d["alpha"].toNumber());
    if (d["rotation"].isNumber()) t->setRotation(d["rotation"].toNumber());
    if (d["xscale"].isNumber()) t->setXScale(d["xscale"].toNumber());
    if (d["yscale"].isNumber()) t->setYScale(d["yscale"].toNumber());
    m.set("eggPosX", x);
    m.set("eggPosY", y);
    return t;
}

DisplayObjectPtr hatchscene::AddGroup(const Value& d) {
    auto g = platform::display::newGroup(ui);
    Value children = d["group"];
    // Children are built in ui and then moved into the group. Only the group enters displayList,
    // so update doesn't turn a child by its rotationspeed and getObjectByName doesn't find it by
    // name.
    for (size_t i = 1; children.isTable() && i <= children.length(); ++i)
        if (auto c = loadSceneObject(children[static_cast<int>(i)])) g->insert(c);
    // The scales are cleared on a deep copy so that the scene's own description keeps them.
    Value dd = Value(d.table()->deepCopy());
    dd.set("xscale", Value());
    dd.set("yscale", Value());
    return ApplyDisplayObjectAttribute(g, dd);
}

// For images: colours and paints first, then the attributes shared by all kinds. A named colour is
// replaced in the description by its list, and a missing fourth channel means opaque.
DisplayObjectPtr hatchscene::ApplyShapeObjectAttribute(const DisplayObjectPtr& o, const Value& d) {
    if (!o || !d.isTable()) return nullptr;
    Value m = marksOf(o);
    if (!d["strokecolor"].isNil()) {
        Value c = colourList(d["strokecolor"]);
        d.set("strokecolor", c);
        m.set("eggStrokeColorR", c[1]);
        m.set("eggStrokeColorG", c[2]);
        m.set("eggStrokeColorB", c[3]);
        m.set("eggStrokeColorA", c[4]);
        o->setStrokeColor(c[1].toNumber(), c[2].toNumber(), c[3].toNumber(), c[4].toNumber(1));
    }
    if (!d["color"].isNil()) {
        Value c = colourList(d["color"]);
        d.set("color", c);
        m.set("eggColorR", c[1]);
        m.set("eggColorG", c[2]);
        m.set("eggColorB", c[3]);
        m.set("eggColorA", c[4]);
        o->setFillColor(c[1].toNumber(), c[2].toNumber(), c[3].toNumber(), c[4].toNumber(1));
    }
    if (d["strokewidth"].isNumber()) o->setStrokeWidth(d["strokewidth"].toNumber());
    // Paints of the platform (a gradient, an image), passed as given; one it cannot read is logged.
    if (!d["fill"].isNil() && !o->setFill(d["fill"])) Log::error("hatchscene: fill of \"{}\" is no paint", d["name"].toString());
    if (!d["stroke"].isNil()) {
        // A display object takes its stroke as a colour only.
        platform::Paint p;
        if (platform::paintFromValue(d["stroke"], p) && p.kind == platform::Paint::Kind::Color) o->setStrokeColor(p.color);
        else Log::error("hatchscene: stroke of \"{}\" is no colour", d["name"].toString());
    }
    return ApplyDisplayObjectAttribute(o, d);
}

// Leaves the marks that later steps start from. eggScaleX, eggScaleY, eggPosX and eggPosY are set
// only when the description has the value, so a reader must allow for nil.
DisplayObjectPtr hatchscene::ApplyDisplayObjectAttribute(const DisplayObjectPtr& o, const Value& d) {
    if (!o || !d.isTable()) return nullptr;
    Value m = marksOf(o);
    m.set("eggName", d["name"]);
    m.set("eggObjectType", d["type"]);
    m.set("eggRotationSpeed", d["rotationspeed"]);
    m.set("eggStartVisible", d["startvisible"].truthy());
    if (d["blendMode"].isString()) o->setBlendMode(d["blendMode"].str());
    if (d["alpha"].isNumber()) o->setAlpha(d["alpha"].toNumber());
    if (d["rotation"].isNumber()) o->setRotation(d["rotation"].toNumber());
    // Groups are left at their scale even if the description asks for another.
    if (d["xscale"].isNumber() && !o->isGroup()) {
        m.set("eggScaleX", d["xscale"]);
        o->setXScale(d["xscale"].toNumber());
    }
    if (d["yscale"].isNumber() && !o->isGroup()) {
        m.set("eggScaleY", d["yscale"]);
        o->setYScale(d["yscale"].toNumber());
    }
    if (d["x"].isNumber()) {
        m.set("eggPosX", d["x"]);
        o->setX(d["x"].toNumber());
    }
    if (d["y"].isNumber()) {
        m.set("eggPosY", d["y"]);
        o->setY(d["y"].toNumber());
    }
    return o;
}

// A second object under the same name replaces the first in the list, but the first stays in its
// group on screen.
void hatchscene::AddToDisplayList(const std::string& name, const DisplayObjectPtr& o) {
    if (o) displayList[name] = o;
}

// Takes a name or an object. An object is accepted only if it carries an eggObjectType mark;
// anything else, like an unknown name, gives null.
DisplayObjectPtr hatchscene::getObjectByName(const Value& nameOrObject) const {
    if (nameOrObject.isObject()) {
        auto o = nameOrObject.as<platform::DisplayObject>();
        return o && o->userData()["eggObjectType"].isString() ? o : nullptr;
    }
    if (!nameOrObject.isString()) return nullptr;
    auto it = displayList.find(nameOrObject.str());
    return it == displayList.end() ? nullptr : it->second;
}

void hatchscene::cancelObjectTransitions(const DisplayObjectPtr& o) {
    if (o) platform::engine().transitions.cancel(std::static_pointer_cast<platform::Tweenable>(o));
}

// An object that is not in displayList is left untouched, on screen as well.
void hatchscene::removeObject(const DisplayObjectPtr& o) {
    for (auto it = displayList.begin(); it != displayList.end(); ++it) {
        if (it->second != o) continue;
        cancelObjectTransitions(o);
        // updateLists is keyed by the bare pointer, so the entry must go with the object;
        // otherwise a new object at the same address would inherit its functions.
        updateLists.erase(o.get());
        o->removeSelf();
        displayList.erase(it);
        // erase has made the iterator invalid, so the loop can't go on from here.
        return;
    }
}

void hatchscene::toFront() {
    if (ui) ui->toFront();
}

// ---- Sounds ----

void hatchscene::AddSfx(const Value& options) {
    const platform::seams::Options checked("hatch.AddSfx", options);
    if (!options["sound"].isString()) return;
    Sfx e;
    // Times are in seconds on the scene clock, delays in milliseconds: at 12.5 with a delay of 300
    // the sound is due at 12.8. A sound without time or delay is due at once.
    e.time = options["time"].isNumber() ? options["time"].toNumber() : sceneTimer;
    if (options["delay"].isNumber()) e.time += options["delay"].toNumber() / 1000;
    e.sound = options["sound"].str();
    e.options = tbl({{"channel", options["channel"]},
                     {"duration", options["duration"]},
                     {"fadein", options["fadein"]},
                     {"loops", options["loops"]}});
    sfxList.push_back(std::move(e));
}

void hatchscene::UpdateSfx(double now) {
    auto& audio = addons::addonAudio::service();
    for (auto it = sfxList.rbegin(); it != sfxList.rend(); ++it) {
        if (it->played || it->time > now) continue;
        // A due sound is used up even when it is muted or there is no audio service, so it can't
        // start late. Channel 0 means that nothing is there to stop.
        it->played = true;
        it->channel = 0;
        if (it->muted) continue;
        if (audio) it->channel = audio->play(it->sound, it->options);
    }
}

// Reaches only sounds that have started; for those still waiting there is muteSfx. Without the
// fadeout option the sound stops at once.
void hatchscene::stopSfx(const std::string& sound, const Value& options) {
    auto& audio = addons::addonAudio::service();
    for (auto& e : sfxList) {
        if (!e.played || e.channel <= 0 || e.sound != sound) continue;
        if (audio) {
            if (options["fadeout"].truthy())
                audio->fadeOut(tbl({{"channel", e.channel}, {"time", options["time"].toNumber(0)}}));
            else
                audio->stop(Value(e.channel));
        }
        // Forgets the channel so that a second call doesn't act on whatever plays there by then.
        e.channel = 0;
    }
}

// Applies to the entries queued so far; the same sound added afterwards will play.
void hatchscene::muteSfx(const std::string& sound) {
    for (auto& e : sfxList)
        if (!e.played && e.sound == sound) e.muted = true;
}

// ---- Frame step ----

void hatchscene::UpdateLayers() {
    for (auto& l : layers)
        if (l) l->update();
}

void hatchscene::updateObject(const DisplayObjectPtr& o, double seconds) {
    if (!o) return;
    Value speed = o->userData()["eggRotationSpeed"];
    // The speed is per second: 30 over a frame of 0.05 seconds turns the object by 1.5 degrees.
    if (speed.isNumber() && speed.toNumber() != 0) o->rotate(seconds * speed.toNumber());
    updateUpdateList(o, seconds);
}

// A function returns true when it is done and false to run again next frame. With {a, b, c}, c
// runs first; if b finishes and a adds d, the list ends as {a, c, d}.
void hatchscene::updateUpdateList(const DisplayObjectPtr& o, double seconds) {
    auto it = updateLists.find(o.get());
    if (it == updateLists.end()) return;
    // Newest first; a function may add others (they run from the next frame) or end the scene.
    auto fns = it->second;
    // Emptied before the run so that it collects just the functions added during it.
    it->second.clear();
    std::vector<UpdateFn> kept;
    auto self = shared_from_this();
    for (auto f = fns.rbegin(); f != fns.rend(); ++f) {
        if (destroyed_) return;
        if (!(*f)(o, seconds)) kept.insert(kept.begin(), *f);
    }
    // Looked up anew because a function may have removed the object, and with it the entry; the
    // functions still wanting to run are then dropped.
    auto again = updateLists.find(o.get());
    if (again == updateLists.end()) return;
    again->second.insert(again->second.begin(), kept.begin(), kept.end());
}

void hatchscene::update() {
    if (destroyed_) return;
    auto self = shared_from_this();  // an action may end the scene's host
    double fdiff = 0;
    if (auto app = qvl1100::APP()) {
        sceneTimerMS = app->time;
        fdiff = app->fdiff;
    } else {
        sceneTimerMS = platform::engine().clock.platformMs();
    }
    sceneTimer = sceneTimerMS / 1000;
    // Actions come first and sounds last, so a sound that an action queues for now is heard in the
    // same frame.
    updateDelayedActions();
    if (destroyed_) return;
    UpdateLayers();
    if (!qvl1100::APP()) {
        // The effects are the application's updaters; without one (tests) the scene steps them.
        const double ms = lastEffectsMs_ ? sceneTimerMS - *lastEffectsMs_ : 0;
        lastEffectsMs_ = sceneTimerMS;
        for (auto* t : {CongratText.get(), YouHatchedText.get(), HatchRewardText.get()})
            if (t) t->step(ms);
        if (RewardBanner) RewardBanner->step(ms);
    }
    // Walks a copy, since update functions may add or remove objects. One removed midway is kept
    // alive by the copy and may still be updated once.
    auto objects = displayList;
    for (auto& [name, o] : objects) {
        if (destroyed_) return;
        updateObject(o, fdiff);
    }
    UpdateSfx(sceneTimer);
}

// The flag is raised first, so a second call returns at once and an update loop under way stops at
// its next test.
void hatchscene::destroy() {
    if (destroyed_) return;
    destroyed_ = true;
    host_ = nullptr;
    // Timers and transitions are cancelled before the objects go, so none fires on a scene that is
    // being taken apart.
    for (auto& [name, t] : timerHandles)
        if (t) platform::engine().timers.cancel(t);
    timerHandles.clear();
    if (actor) actor->destroy();
    actor = nullptr;
    for (auto& [name, o] : displayList) cancelObjectTransitions(o);
    for (int n = kLayerCount; n >= 1; --n) {
        auto l = layer(n);
        if (!l) continue;
        displayList.erase(l->name);
        // Emitters are completed before their layer is destroyed.
        l->completeAllEmitters();
        l->destroy();
    }
    layers.clear();
    updateLists.clear();
    delayedActions.clear();
    for (auto* t : {CongratText.get(), YouHatchedText.get(), HatchRewardText.get()})
        if (t) t->destroy();
    if (RewardBanner) RewardBanner->destroy();
    if (RevealBadge) RevealBadge->destroy();
    if (BonusPanel) BonusPanel->destroy();
    for (auto* r : {rayHatchExplosion.get(), rayUnlockExplosion.get()})
        if (r) r->destroy();
    // These two are cancelled on their own, as the pass over displayList covers only what is
    // listed there.
    if (ContinueButton) platform::engine().transitions.cancel(std::static_pointer_cast<platform::Tweenable>(ContinueButton));
    if (unlockedegg) cancelObjectTransitions(unlockedegg);
    displayList.clear();
    cachedItems.masks.clear();
    cachedItems.pieces.clear();
    // Removes the scene's whole group with what is still in it. The creature is merely let go
    // here; dialogHatch destroys it after the scene.
    if (ui) ui->removeSelf();
    ui = nullptr;
    critter = nullptr;
    Log::info("intro scene destroyed");
}

}  // namespace hatch

/*
 * Builds the cinematic's stage, fills it from the description, answers lookups, keeps the sound
 * schedule and tears it all down. Control runs from create through init, which makes the layer
 * groups and fixed pieces, to loadScene, which turns records into objects, and on to layerWalk,
 * which leaves displayList sorted nearest first and hands out layers. Name lookups walk that list
 * from its end, so they depend on this order. Sounds wait in sfxList until UpdateSfx is given a
 * simulation time that reaches them. After destroy has run, neither loadScene nor a second destroy
 * does anything.
 */
#include "game/intro/introscene.h"

#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/qvApplicationBase.h"
#include "framework/qvl1100/qvApplicationBase.h"
#include "framework/qvl1000/ui/qv2DLayer.h"
#include "framework/qvl1000/ui/particles/qvParticleEmitterBase.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/addons/addonAudio.h"
#include "game/art/sheets.h"
#include "game/comps/hud/finger.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/models/modelEgg.h"
#include "game/fx/particles.h"
#include "game/widgets/infobubble.h"
#include "platform/core/engine.h"

namespace intro {

using platform::arr;
using platform::tbl;
using platform::Value;

// Matching is exact and case-sensitive, so "Image" gives 0 and loadSceneObject then refuses the
// record. A new type needs an entry here as well as a case in that method's switch.
int typeCodeOf(const std::string& type) {
    static const std::pair<const char*, int> kCodes[] = {
        {"image", kImage}, {"camera", kCamera}, {"overlay", kOverlay}, {"sprite", kSprite}, {"text", kText},
        {"text3d", kText3D}, {"rect", kRect}, {"roundrect", kRoundRect}, {"circle", kCircle}, {"line", kLine},
        {"polygon", kPolygon}, {"group", kGroup}, {"egg", kEgg}, {"explosion", kExplosion}, {"settings", kSettings},
        {"transformgroup", kTransformGroup}};
    for (const auto& [name, code] : kCodes)
        if (type == name) return code;
    return 0;
}

// ---- Node fields as tween properties ----

bool Node::tweenGet(std::string_view p, double& out) const {
    // An unknown name returns false with out untouched, which lets SceneObject::tweenGet try its
    // own properties next.
    if (p == "eggPosX") out = eggPosX;
    else if (p == "eggPosY") out = eggPosY;
    else if (p == "eggPosZ") out = eggPosZ;
    else if (p == "eggScaleX") out = eggScaleX;
    else if (p == "eggScaleY") out = eggScaleY;
    else if (p == "eggScaleZ") out = eggScaleZ;
    else return false;
    return true;
}

bool Node::tweenSet(std::string_view p, double v) {
    // NaN and infinity are refused before any field is written, so a bad tween value leaves the
    // last good position or scale in place.
    if (!std::isfinite(v)) return false;
    if (p == "eggPosX") eggPosX = v;
    else if (p == "eggPosY") eggPosY = v;
    else if (p == "eggPosZ") eggPosZ = v;
    else if (p == "eggScaleX") eggScaleX = v;
    else if (p == "eggScaleY") eggScaleY = v;
    else if (p == "eggScaleZ") eggScaleZ = v;
    else return false;
    return true;
}

bool SceneObject::tweenGet(std::string_view p, double& out) const {
    // World fields are tried first and need no display object; alpha and rotation live on the
    // display object, so without one they are reported as unknown.
    if (Node::tweenGet(p, out)) return true;
    if (!ui) return false;
    if (p == "alpha") out = ui->alpha();
    else if (p == "rotation") out = ui->rotation();
    else return false;
    return true;
}

bool SceneObject::tweenSet(std::string_view p, double v) {
    if (Node::tweenSet(p, v)) return true;
    // The finite check is repeated because the base method returns false both for an unknown name
    // and for a non-finite value. Without it a NaN alpha would fall through to the display object.
    if (!ui || !std::isfinite(v)) return false;
    if (p == "alpha") ui->setAlpha(v);
    else if (p == "rotation") ui->setRotation(v);
    else return false;
    return true;
}

// ---- Creation ----

std::shared_ptr<Scene> Scene::create(const SceneOptions& options) {
    auto s = std::make_shared<Scene>();
    s->init(options);
    return s;
}

// Destroying twice is harmless: destroy returns at once when it has already run or when init never
// did.
Scene::~Scene() { destroy(); }

// Runs once; a second call returns before touching anything. Groups are made in drawing order
// inside one parent, so moving a block changes what covers what.
void Scene::init(const SceneOptions& o) {
    if (initd) return;
    initd = true;
    Log::info("intro scene init");
    namespace disp = platform::display;
    ui = disp::newGroup(o.parent);
    ui->name = "tutorialintroscene";
    skipnaming = o.skipnaming;
    raise = o.raise;
    egg = o.egg;
    if (!egg) {
        // Without an egg in the options the session's egg is used; with no application context
        // either, egg stays null.
        if (auto app = game::context()) egg = app->session["egg"].as<data::models::modelEgg>();
    }
    // The application's game clock leaves out the time spent suspended (the platform clock does
    // not), so a suspend neither skips the flight nor starts the sounds due meanwhile all at once.
    clock_ = o.clock ? o.clock : [] {
        if (auto app = qvl1100::APP()) return app->gtime;
        return platform::engine().clock.platformMs();
    };
    auto& as = AS();
    // Layer i sits at index i - 1, so layer 2 is zlayers[1] and layer 255 is zlayers[254].
    // layerWalk relies on this offset.
    zlayers.reserve(kLayerCount);
    for (int i = 1; i <= kLayerCount; ++i) {
        auto g = disp::newGroup(ui);
        g->name = "zlayer" + std::to_string(i);
        zlayers.push_back(g);
    }
    // The shop-keeper's golf cart and his bubble wait hidden beyond the left edge.
    zaruGroup = disp::newGroup(ui);
    zaruGroup->name = "zaruGroup";
    zaruGroup->setVisible(false);
    Value cart = art::loadTable("data/golfcart");
    // The cart is optional: if its table, sheet or sprite cannot be made, mrZaru stays null and
    // the rest of the stage is still built.
    if (cart.isTable()) {
        Value opts = tbl({{"frames", cart}, {"sheetContentWidth", 1024}, {"sheetContentHeight", 2048}});
        if (auto sheet = disp::newImageSheet("art/npc/mrpeeg/golfcart.png", opts)) {
            // Frames count from 1: "arm" starts at 3 with a count of 2, so it uses frames 3 and 4.
            Value seqs = arr({tbl({{"name", "happy"}, {"start", 1}, {"count", 2}, {"time", 350}, {"loopCount", 0}}),
                              tbl({{"name", "arm"}, {"start", 3}, {"count", 2}, {"time", 350}, {"loopCount", 0}}),
                              tbl({{"name", "sad"}, {"start", 5}, {"count", 2}, {"time", 350}, {"loopCount", 0}}),
                              tbl({{"name", "stop"}, {"start", 7}, {"count", 1}, {"time", 1}, {"loopCount", 1}}),
                              tbl({{"name", "looksdown"}, {"start", 8}, {"count", 1}, {"time", 1}, {"loopCount", 1}})});
            mrZaru = disp::newSprite(zaruGroup, sheet, seqs);
            if (mrZaru) {
                mrZaru->name = "mrZaru";
                mrZaru->setPosition(as.w20, as.h50);
            }
        }
    }
    // His speech bubble, its tail at the cart; it stays up when the player touches elsewhere.
    Value bubble = tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(zaruGroup))},
                        {"x", as.w65}, {"y", as.h20}, {"hidden", true}, {"keepvisibleontouch", true}});
    if (mrZaru) bubble.set("target", Value(std::static_pointer_cast<platform::Object>(mrZaru)));
    if (auto b = widgets::InfoBubble::create(bubble)) zaruTextGroup = b->ui();
    // An empty group stands in when no bubble could be made, because the lines below and destroy
    // use zaruTextGroup without needing a real bubble in it.
    if (!zaruTextGroup) zaruTextGroup = disp::newGroup(zaruGroup);
    zaruTextGroup->name = "zaruTextGroup";
    zaruTextGroup->setVisible(false);
    // Done after the cart and bubble are in the group, since the offset is the group's own width:
    // 300 wide gives x = -300.
    zaruGroup->setX(-zaruGroup->contentWidth());
    // The leaf group with its own 2D layer and the (stopped) leaf emitter.
    leafGroup = disp::newGroup(ui);
    leafGroup->name = "leafGroup";
    layer2D = qvl1000::qv2DLayer::create(tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(leafGroup))},
                                              {"timek", 1},
                                              {"sort", false}}));
    // The application steps the layer from here on, so destroy has to take it off again before the
    // layer itself is destroyed.
    if (auto app = game::context()) app->addUpdater(layer2D);
    // Leaves start 80 units past the screen's height, for example at 1080 when the height is 1000,
    // and spread 30% of the centre x to either side.
    const double cx = as.content.centerX, bottom = as.screen.height + 80;
    Value leaf = art::loadTable("art/neighborhood/weather/greenleaf");
    Value leafFrames = leaf.isTable() ? art::sheetOptions(leaf)["frames"] : Value();
    Value pargs = tbl({{"sources", arr({arr({"art/neighborhood/weather/greenleaf.png", leafFrames})})},
                       {"scaleMin", 0.6}, {"scaleMax", 1}, {"rot", 12}, {"rotRate", 0.9}, {"alphaRate", 100},
                       {"blendMode", "normal"}, {"parentOffset", tbl({{"x", 0}, {"y", 150}})}, {"lifeMin", 4}, {"lifeMax", 5}});
    em = qvl1000::qvParticleEmitterBase::create(tbl({{"name", "leaves"}, {"rate", 125}, {"x", cx},
                                                     {"offMin", arr({-0.3 * cx, bottom, 0})},
                                                     {"offMax", arr({0.3 * cx, bottom, 0})},
                                                     {"forMin", arr({75, -240, 0})}, {"forMax", arr({135, -215, 0})},
                                                     {"gMin", arr({0, 70, 0})}, {"gMax", arr({0, 90, 0})},
                                                     {"autostart", false}, {"emitDie", true}, {"pargs", pargs}}));
    em->classes.push_back(qvl1000::qvParticleEmitterBase::classOf<fx::partblob>());
    layer2D->emit(em);
    // The house, hidden, at the centre.
    houseGroup = disp::newGroup(ui);
    houseGroup->name = "houseGroup";
    houseGroup->setVisible(false);
    houseGroup->setPosition(as.content.centerX, as.content.centerY);
    houseGroup->setScale(0.9, 0.9);
    // The order of this table matters: each picture that loads overwrites houseDoor, so the door
    // has to stay the last entry. Entries without a fourth number keep scale 1.
    const struct {
        const char* file;
        double x, y;
        double scale = 1;
    } kHouse[] = {{"art/neighborhood/houses/mushroom/island.png", -42, 212},
                  {"art/neighborhood/houses/mushroom/details_1.png", -28, 97},
                  {"art/neighborhood/houses/mushroom/btn_house.png", 0, 0},
                  {"art/neighborhood/houses/mushroom/door.png", 0, 100, 0.8}};
    for (const auto& h : kHouse) {
        auto img = disp::newImage(houseGroup, h.file);
        if (!img) continue;
        img->setPosition(h.x, h.y);
        img->setScale(h.scale, h.scale);
        houseDoor = img;
    }
    if (houseDoor) houseDoor->name = "doorfg";
    // The leaf group was made before the house, so it has to be raised here for the leaves to pass
    // in front of it.
    leafGroup->toFront();
    // The pointing finger, hidden until a verb shows it.
    finger = comps::finger::create(tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(ui))}, {"autod", false}}));
    if (finger && finger->ui) {
        finger->ui->name = "finger";
        finger->ui->setVisible(false);
    }
    sceneTimer = simTimer = diffMS = 0;
    // An explicit option wins in both directions: false switches the debug text off even in a
    // development build.
    if (o.debug) isDebug = *o.debug;
    else if (auto app = game::context()) isDebug = app->env >= qvl1000::qvApplicationBase::ENV_DEV;
    if (isDebug) {
        platform::TextOptions t;
        t.text = "Hello World";
        t.x = 100;
        t.y = 200;
        t.width = 512;
        t.font = "native.systemFontBold";
        t.fontSize = 12;
        t.align = "right";
        myText = disp::newText(ui, t);
        if (myText) {
            myText->setFillColor(1, 0, 0.5);
            myText->name = "introDebugText";
        }
    }
}

// ---- Loading ----

SceneObjectPtr Scene::loadSceneObject(const Value& r) {
    if (!r.isTable()) return nullptr;
    const std::string type = r["type"].toString();
    const int code = typeCodeOf(type);
    // An unknown type is logged and skipped, so one bad record does not stop the rest of the list
    // from loading.
    if (code == 0) {
        Log::error("no loader found for object in scene");
        return nullptr;
    }
    Value pos = r["pos"];
    // A pos list overrides x, y and z given separately: {10, 20, 300} becomes x 10, y 20, z 300.
    // This happens before the dispatch so that the loaders need to know only one form.
    if (pos.isTable()) {
        r.set("x", pos[1]);
        r.set("y", pos[2]);
        r.set("z", pos[3]);
    }
    // Null is not always a failure: cameras, settings and transform groups return it too, because
    // they do not belong in the display list and loadScene appends only what is non-null.
    switch (code) {
    case kImage: return AddImage(r);
    case kCamera: AddCamera(r); return nullptr;
    case kOverlay: return AddOverlay(r);
    case kSprite: return AddSprite(r);
    case kText: return AddText(r);
    case kText3D: return AddText3D(r);
    case kRect: return AddRect(r);
    case kRoundRect: return AddRoundedRect(r);
    case kCircle: return AddCircle(r);
    case kLine: return AddLine(r);
    case kPolygon: return AddPolygon(r);
    case kGroup: return AddGroup(r);
    case kEgg: return AddEgg(r);
    case kExplosion: return AddExplosion(r);
    case kSettings: ProcessSettings(r); return nullptr;
    case kTransformGroup: AddTransformGroup(r); return nullptr;
    default: return nullptr;
    }
}

void Scene::loadScene(const Value& records) {
    // Records are read from index 1, and each object is appended in record order, which later
    // decides between objects of equal depth.
    if (destroyed || !records.isTable()) return;
    for (size_t i = 1; i <= records.length(); ++i)
        if (auto o = loadSceneObject(records[static_cast<int>(i)])) displayList.push_back(o);
    // The groups are updated before any depth is read, so that the world positions taken below
    // rest on their current state.
    updateTransformGroups(0);
    for (size_t i = displayList.size(); i-- > 0;) {
        auto& o = *displayList[i];
        // Group names are resolved only after the whole list has loaded, so a record may come
        // before the group it names. An unknown name leaves the weak pointer empty and is passed
        // over by lock.
        if (!o.eggTransformGroupName.empty()) {
            o.eggTransformGroup = GetTransformGroup(o.eggTransformGroupName);
            if (auto g = o.eggTransformGroup.lock()) updateObjectPaths(simTimer, *g);
        }
        o.eggSortZ = getObjectWorldPosition(o)[2];
    }
    layerWalk(true);
}

// At loading the caller has just filled in eggSortZ, so only later walks compute it again.
void Scene::layerWalk(bool atLoading) {
    if (!atLoading)
        for (auto& o : displayList) o->eggSortZ = getObjectWorldPosition(*o)[2];
    // Ascending depth puts the nearest object first and the farthest last. The sort is stable, so
    // objects at the same depth do not swap places from one walk to the next.
    std::stable_sort(displayList.begin(), displayList.end(),
                     [](const SceneObjectPtr& a, const SceneObjectPtr& b) { return a->eggSortZ < b->eggSortZ; });
    // Walking from the far end, depths 900, 300 and 50 get layers 2, 3 and 4. Of two objects at
    // equal depth the later one in the list is reached first and so lies behind the earlier.
    int next = 2;
    for (size_t i = displayList.size(); i-- > 0;) {
        auto& o = *displayList[i];
        if (atLoading) {
            if (o.ui) o.ui->setVisible(o.eggStartVisible);
        }
        // Objects in the first and last layers keep them whatever their depth, and use up no
        // number.
        if (o.eggLayer == 1 || o.eggLayer == kLayerCount) continue;
        // While loading, only objects without a layer are numbered; one whose loader already chose
        // a layer stays there.
        if (atLoading && o.eggLayer != 0) continue;
        if (next >= kLayerCount) {
            // Past the 253rd: the nearest layer that exists, so the object is still drawn and over
            // the others (it has no group of its own).
            if (o.eggLayer == 0 && o.ui) {
                zlayers[kLayerCount - 2]->insert(o.ui);
                SetLayerInfo(o, kLayerCount - 1);
            }
            continue;
        }
        if (o.ui) zlayers[next - 1]->insert(o.ui);
        SetLayerInfo(o, next);
        ++next;
    }
}

// Children are drawn inside their group, so the whole subtree carries the group's number. This
// also makes them pass the layer test in getObjectByName.
void Scene::SetLayerInfo(SceneObject& o, int layer) {
    o.eggLayer = layer;
    for (auto& c : o.children) SetLayerInfo(*c, layer);
}

// An object not layered yet counts as not found. Index 0 means that its place in the list was not
// looked up, as real indexes start at 1.
Scene::Found Scene::getObjectByName(const SceneObjectPtr& object) const {
    if (object && object->eggLayer != 0) return {object, object, 0};
    return {};
}

// The order decides between equal names: a top-level object beats the camera, and the camera beats
// anything nested. For a nested match the index is that of the top-level entry containing it.
Scene::Found Scene::getObjectByName(const std::string& name) const {
    for (size_t i = displayList.size(); i-- > 0;)
        if (displayList[i]->eggName == name) return {displayList[i], displayList[i], i + 1};
    if (name == "cam" && !camList.empty()) return {camList.front(), nullptr, 0};
    for (size_t i = displayList.size(); i-- > 0;)
        for (auto& c : displayList[i]->children)
            if (auto f = c->eggName == name ? c : getChildByName(c, name)) return {f, f, i + 1};
    return {};
}

// Searches depth first and does not test the group's own name, which is why getObjectByName
// compares each child before calling this.
SceneObjectPtr Scene::getChildByName(const SceneObjectPtr& group, const std::string& name) {
    if (!group) return nullptr;
    for (auto& c : group->children) {
        if (c->eggName == name) return c;
        if (auto f = getChildByName(c, name)) return f;
    }
    return nullptr;
}

// The first group of that name wins; callers must be ready for null, which comes with a warning in
// the log.
std::shared_ptr<TransformGroup> Scene::GetTransformGroup(const std::string& name) const {
    for (auto& g : transformGroupList)
        if (g->eggName == name) return g;
    Log::warn(std::string(kLogPrefix) + "GetTransformGroup() - Transform group with name " + name + " not found!");
    return nullptr;
}

// Verbs may tween the node's world fields or its display object, so both are cancelled, along with
// a pending explosion timer and everything below in the group. The node must be owned by a
// shared_ptr, or shared_from_this throws.
void Scene::cancelObjectTransitions(const Node& n) {
    auto& tr = platform::engine().transitions;
    auto self = const_cast<Node&>(n).shared_from_this();
    tr.cancel(std::static_pointer_cast<platform::Tweenable>(self));
    if (auto* o = dynamic_cast<const SceneObject*>(&n)) {
        if (o->ui) tr.cancel(std::static_pointer_cast<platform::Tweenable>(o->ui));
        if (o->explosionSwitch) platform::engine().timers.cancel(o->explosionSwitch);
        for (auto& c : o->children) cancelObjectTransitions(*c);
    }
}

// ---- Sounds ----

void Scene::AddSfx(const Value& e) {
    // The time is in seconds and the delay in milliseconds: time 12 with delay 500 is due at 12.5.
    // Without a time the sound counts from the current simulation time.
    if (!e.isTable() || !e["sound"].isString()) return;
    SoundRecord r;
    r.time = e["time"].toNumber(simTimer) + e["delay"].toNumber(0) / 1000;
    r.sound = e["sound"].str();
    r.channel = e["channel"];
    r.duration = e["duration"];
    r.fadein = e["fadein"];
    r.loops = e["loops"];
    // The audio service plays only what it has loaded: a queued sound is loaded now, not when due.
    if (auto audio = addons::addonAudio::service(); audio && !audio->isSoundLoaded(r.sound)) audio->loadSound(r.sound);
    sfxList.push_back(std::move(r));
}

// Played records stay in the list, flagged so they start only once, because stopSfx needs the
// channel stored in them. Sounds due in the same call start in reverse list order.
void Scene::UpdateSfx(double t) {
    for (size_t i = sfxList.size(); i-- > 0;) {
        auto& r = sfxList[i];
        if (r.played || r.time > t) continue;
        if (!r.muted) {
            Value opts = tbl();
            // Only options the entry really had are passed on. Afterwards channel changes meaning,
            // from the one requested to the one that play returned.
            if (!r.channel.isNil()) opts.set("channel", r.channel);
            if (!r.duration.isNil()) opts.set("duration", r.duration);
            if (!r.fadein.isNil()) opts.set("fadein", r.fadein);
            if (!r.loops.isNil()) opts.set("loops", r.loops);
            auto audio = addons::addonAudio::service();
            r.channel = audio ? audio->play(r.sound, opts) : 0;
        } else {
            // A muted sound is still marked as played, with channel 0, so stopSfx passes over it.
            r.channel = 0;
        }
        r.played = true;
    }
}

// Acts only on records that have started and hold a positive channel. Clearing the channel
// afterwards keeps a second call from stopping whatever sound uses that channel by then.
void Scene::stopSfx(const std::string& sound, const Value& options) {
    auto audio = addons::addonAudio::service();
    for (auto& r : sfxList) {
        if (r.sound != sound || !r.played || r.channel.toNumber(0) <= 0) continue;
        if (audio) {
            if (options["fadeout"].truthy())
                audio->fadeOut(tbl({{"channel", r.channel}, {"time", options["time"].toNumber(0)}}));
            else
                audio->stop(r.channel);
        }
        r.channel = 0;
    }
}

// Affects only records already queued and not yet started: a sound that is playing goes on, and
// one queued later under the same name will be heard.
void Scene::muteSfx(const std::string& sound) {
    for (auto& r : sfxList)
        if (r.sound == sound && !r.played) r.muted = true;
}

// ---- Lifecycle ----

void Scene::skip2naming() {
    // The jump target is the last key of the first camera's path, so without a camera or a path
    // there is nowhere to skip to.
    if (camList.empty() || camList.front()->eggPositionPath.empty()) return;
    auto& cam = *camList.front();
    sceneTimer = cam.eggPositionPath.keys.back().first;
    cam.eggFollowingPositionPath = true;
    // An object whose fade-out ended before the jump is gone by then: its delayed animation (the
    // explosion's) does not start now over the egg's island.
    const double at = calculateSimTime(sceneTimer, remap).first;
    // Both limits are compared in simulation time. With at = 40, an animation due at 30 on an
    // object faded out by 35 is marked as done; had the fade ended at 45, it would still play.
    for (auto& o : displayList)
        if (o && o->eggPlayAnimationStart && *o->eggPlayAnimationStart <= at && o->eggFadeOutEnd && *o->eggFadeOutEnd <= at)
            o->eggDidPlayAnimation = true;
    update();
}

void Scene::toFront() {
    if (ui) ui->toFront();
}

void Scene::destroy() {
    if (destroyed || !initd) return;
    // Set before the teardown starts, so a call that comes back here from one of the steps below
    // returns at once.
    destroyed = true;
    destroyCharacters();
    auto app = game::context();
    if (layer2D) {
        // The layer leaves the application's update list and its emitter stops before it is
        // destroyed, so neither is stepped afterwards.
        if (app) app->removeUpdater(layer2D);
        if (em) em->stop();
        layer2D->destroy();
    }
    em = nullptr;
    layer2D = nullptr;
    auto& tr = platform::engine().transitions;
    // Tweens are cancelled while their targets still exist; otherwise they would go on running on
    // groups already removed from the display.
    if (zaruTextGroup) tr.cancel(std::static_pointer_cast<platform::Tweenable>(zaruTextGroup));
    if (zaruGroup) {
        tr.cancel(std::static_pointer_cast<platform::Tweenable>(zaruGroup));
        zaruGroup->removeSelf();
    }
    if (finger) finger->destroy();
    finger = nullptr;
    // Walking backwards keeps the remaining indexes valid if removeObject shortens the list, and
    // the copied pointer keeps the object alive during the call.
    for (size_t i = displayList.size(); i-- > 0;) {
        auto o = displayList[i];
        cancelObjectTransitions(*o);
        if (o->typeCode == kEgg) removeObject(o);
    }
    for (auto& c : camList) cancelObjectTransitions(*c);
    // Removing the root group takes the layers and the fixed pieces inside it off the display, so
    // they need no removal of their own.
    if (ui) ui->removeSelf();
    displayList.clear();
    Log::info("intro scene destroyed");
}

}  // namespace intro

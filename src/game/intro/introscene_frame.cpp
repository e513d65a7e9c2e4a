// The frame step: clock and time remap, paths, the camera step, object steps (fades, delayed
// animation, turning, updaters), placement through the camera with culling, re-layering, removal
// and the cloud treadmill.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/comps/actor/zaririactor.h"
#include "game/intro/introscene.h"
#include "platform/core/engine.h"

namespace intro {

using platform::Value;

namespace {
// Window depths this close to 0 (the near plane) would put an object a million screens away.
constexpr double kNoDepth = 1e-9;
}  // namespace

// Keys keep the order of the list, and the lookups below expect ascending times. An entry without
// a finite time is dropped, while a missing or non-finite component becomes 0, so {2, {5}} gives
// the key 2 -> (5, 0, 0).
Path Path::fromValue(const Value& v) {
    Path p;
    if (!v.isTable()) return p;
    for (size_t i = 1; i <= v.length(); ++i) {
        Value k = v[static_cast<int>(i)];
        if (!k.isTable() || !k[1].isNumber() || !std::isfinite(k[1].toNumber())) continue;
        Value c = k[2];
        math::Vec3 val{0, 0, 0};
        for (int j = 0; j < 3; ++j) {
            const double x = c.isTable() ? c[j + 1].toNumber(0) : 0;
            val[j] = std::isfinite(x) ? x : 0;
        }
        p.keys.emplace_back(k[1].toNumber(), val);
    }
    return p;
}

// The flag tells whether t lies within the keys, both ends included. Outside them the nearest
// end's value comes back with false, which is how a follower learns that its path is over.
std::pair<math::Vec3, bool> calculatePathPos(double t, const Path& path) {
    if (path.empty()) return {{0, 0, 0}, false};
    const auto& keys = path.keys;
    if (t > keys.back().first) return {keys.back().second, false};
    if (t < keys.front().first) return {keys.front().second, false};
    if (t == keys.front().first) return {keys.front().second, true};
    size_t i = 1;
    while (i < keys.size() && keys[i].first < t) ++i;
    if (i >= keys.size()) return {keys.back().second, true};
    const auto& [t0, a] = keys[i - 1];
    const auto& [t1, b] = keys[i];
    // With x going from 0 at time 2 to 10 at time 4, t = 3 gives f = 0.5 and x = 5.
    const double f = t1 > t0 ? (t - t0) / (t1 - t0) : 1;
    return {{a[0] + (b[0] - a[0]) * f, a[1] + (b[1] - a[1]) * f, a[2] + (b[2] - a[2]) * f}, true};
}

bool isPathActive(double t, const Path& path) {
    return !path.empty() && path.keys.front().first <= t && t <= path.keys.back().first;
}

// Each pair is (scene time, sim time). Up to the first pair the time passes unchanged, and after
// the last it runs on at normal speed from the last mapped value. With (2, 2) and (4, 10), t = 3
// gives 6 and t = 5 gives 11. The flag is true between the pairs.
std::pair<double, bool> calculateSimTime(double t, const std::vector<std::pair<double, double>>& remap) {
    if (remap.empty()) return {t, false};
    if (remap.back().first <= t) return {remap.back().second + (t - remap.back().first), false};
    if (t <= remap.front().first) return {t, false};
    size_t i = 1;
    while (i < remap.size() && remap[i].first < t) ++i;
    const auto& [s0, m0] = remap[i - 1];
    const auto& [s1, m1] = remap[i];
    // For ascending pairs the loop stops with s0 < t <= s1, so the divisor is above 0.
    return {m0 + (m1 - m0) * (t - s0) / (s1 - s0), true};
}

// The clock counts milliseconds and step() takes seconds. The first call has no earlier time to
// compare with and steps by 0.
void Scene::update() {
    if (destroyed) return;
    const double now = clock_();
    // A clock that was set back (the game clock reset) gives no frame length, never a negative one.
    const double ms = lastTime && now > *lastTime ? now - *lastTime : 0;
    lastTime = now;
    diffMS = ms;
    step(ms / 1000);
}

// The order matters: simTimer first, since paths and fades read it, then the camera and the
// transform groups, since placing an object needs this frame's view and group position.
void Scene::step(double dt) {
    if (destroyed) return;
    Camera* cam = camList.empty() ? nullptr : camList.front().get();
    sceneTimer += dt;
    simTimer = calculateSimTime(sceneTimer, remap).first;
    if (isDebug && myText) {
        mshistory.push_back(dt * 1000);
        // The average covers the last 10 frames; 20 ms per frame shows as 50 fps, and an average
        // of 0 shows 0 instead of dividing by it.
        if (mshistory.size() > 10) mshistory.erase(mshistory.begin());
        double avg = 0;
        for (double m : mshistory) avg += m;
        avg /= static_cast<double>(mshistory.size());
        char line[96];
        std::snprintf(line, sizeof line, "Scn:%5.3f Sim:%5.3f ms per frame:%d (fps:%d)", sceneTimer, simTimer,
                      static_cast<int>(avg), avg > 0 ? static_cast<int>(1000 / avg) : 0);
        myText->setText(line);
    }
    updateCamera(cam, dt);
    updateTransformGroups(dt);
    // Backwards over the entries of the frame's start: a step that removes its own entry or any
    // other (a verb, a fade's end) neither skips an entry nor steps one twice.
    // (Plain pointers: an entry removed meanwhile is kept alive in removedInWalk_ until the end.)
    walk_.clear();
    for (auto& o : displayList) walk_.push_back(o.get());
    walking_ = true;
    for (size_t i = walk_.size(); i-- > 0;) {
        SceneObject* o = walk_[i];
        if (o->removed) continue;
        updateObject(*o, dt);
        // The update may have removed the object, so the mark is read again before it is placed.
        if (!o->removed) transformObject(*o, cam, false);
    }
    walking_ = false;
    removedInWalk_.clear();
    UpdateSfx(simTimer);
    if (houseEgg) {
        eggActorStep(*houseEgg, houseEggMotion, nullptr, dt);
        placeHouseEgg();
    }
    if (cloudUpdateEnabled) updateCloudTreadmill(dt);
    // The frame length can be read through diffMS during the step and is 0 between steps.
    diffMS = 0;
}

// Lets the record follow its three paths and returns which of them still act. After a path ends
// the record is no longer written, so other code can move it from there.
std::array<bool, 3> Scene::updateObjectPaths(double t, Node& n) {
    // Whether a path acts is asked at the time given; where it puts the record, at simTimer.
    auto follow = [&](const Path& path, bool& flag, double& a, double& b, double& c) {
        // The flag of the last frame gives a path one more turn after its end. With keys from 0 to
        // 2 and frames at 1.9 and 2.1, the second frame is past the path, yet it still sets the
        // last key's value and clears the flag. Without it the record would stop at the place for
        // 1.9.
        if (flag || isPathActive(t, path)) {
            auto [v, on] = calculatePathPos(simTimer, path);
            // A path emptied while it was followed clears the flag and leaves the record where it
            // is.
            if (!path.empty()) {
                a = v[0];
                b = v[1];
                c = v[2];
            }
            flag = on;
        }
    };
    follow(n.eggPositionPath, n.eggFollowingPositionPath, n.eggPosX, n.eggPosY, n.eggPosZ);
    follow(n.eggScalePath, n.eggFollowingScalePath, n.eggScaleX, n.eggScaleY, n.eggScaleZ);
    follow(n.eggRotatePath, n.eggFollowingRotatePath, n.eggRotateX, n.eggRotateY, n.eggRotateZ);
    return {n.eggFollowingPositionPath, n.eggFollowingScalePath, n.eggFollowingRotatePath};
}

// An updater returns true when it is finished. Entries are marked dead during the walk and erased
// after it, so the indices hold; an updater added during the walk has its first turn on the next
// frame.
void Scene::updateUpdateList(Node& n, double dt) {
    if (n.updateList.empty()) return;
    const size_t count = n.updateList.size();
    auto self = n.shared_from_this();  // an updater may remove its node
    for (size_t i = count; i-- > 0;) {
        // removeObject() empties this list, possibly from within an updater, so the index is
        // checked before each use and again after the call.
        if (i >= n.updateList.size() || n.updateList[i].dead) continue;
        auto fn = n.updateList[i].fn;  // the list may grow during the call
        const bool done = fn(n, dt);
        if (done && i < n.updateList.size()) n.updateList[i].dead = true;
    }
    std::erase_if(n.updateList, [](const Updater& u) { return u.dead; });
}

// Later movers overwrite earlier ones: updaters, then the path, then either the constant speed or
// the timed move. A speed other than 0 keeps the timed move waiting.
void Scene::updateCamera(Camera* cam, double dt) {
    if (!cam) return;
    updateUpdateList(*cam, dt);
    const bool before = cam->eggFollowingPositionPath;
    updateObjectPaths(simTimer, *cam);
    // Raised on the one frame where the flag falls from true to false.
    if (before != cam->eggFollowingPositionPath && !cam->eggFollowingPositionPath && raise) raise("camerapathdone");
    if (cam->eggCamSpeed != 0) {
        cam->eggPosZ += dt * cam->eggCamSpeed;
    } else if (cam->hasMove) {
        // The move runs on scene time in milliseconds, so the time remap does not stretch it.
        const double m = sceneTimer * 1000;
        // The end time is outside the window: reaching it takes the other branch, which sets the
        // exact end position. A move of no length never gets to the division.
        if (cam->eggMoveStartTime <= m && m < cam->eggMoveEndTime) {
            const double f = (m - cam->eggMoveStartTime) / (cam->eggMoveEndTime - cam->eggMoveStartTime);
            cam->eggPosX = cam->eggMoveStart[0] + f * (cam->eggMoveEnd[0] - cam->eggMoveStart[0]);
            cam->eggPosY = cam->eggMoveStart[1] + f * (cam->eggMoveEnd[1] - cam->eggMoveStart[1]);
            cam->eggPosZ = cam->eggMoveStart[2] + f * (cam->eggMoveEnd[2] - cam->eggMoveStart[2]);
        } else {
            cam->eggPosX = cam->eggMoveEnd[0];
            cam->eggPosY = cam->eggMoveEnd[1];
            cam->eggPosZ = cam->eggMoveEnd[2];
            // Cleared before the event, so the event comes once and a handler that sets up a new
            // move does not have it cancelled here.
            cam->hasMove = false;
            if (raise) raise("camerapathdone");
        }
    }
    // The view is rebuilt after every mover has run, so objects are projected from this frame's
    // eye.
    const math::Vec3 eye{cam->eggPosX, cam->eggPosY, cam->eggPosZ};
    math::updateCamera(cam->view, &eye);
}

void Scene::updateTransformGroups(double) {
    for (auto& g : transformGroupList) updateObjectPaths(simTimer, *g);
}

void Scene::updateObject(SceneObject& o, double dt) {
    const double t = simTimer;
    updateObjectPaths(t, o);
    auto& d = *o.ui;
    // Both times are needed. The end is tested first, so equal times do not divide by 0, and the
    // times are then reset, which leaves alpha free for others. From 2 to 4, t = 3 gives alpha
    // 0.5; before 2 the object is held hidden.
    if (o.eggFadeInStart && o.eggFadeInEnd) {
        const double s = *o.eggFadeInStart, e = *o.eggFadeInEnd;
        if (t >= e) {
            d.setVisible(true);
            d.setAlpha(1);
            o.eggFadeInStart.reset();
            o.eggFadeInEnd.reset();
        } else if (t >= s) {
            d.setVisible(true);
            d.setAlpha(o.eggFadeInEase ? o.eggFadeInEase(t - s, e - s, 0, 1) : (t - s) / (e - s));
        } else {
            d.setVisible(false);
            d.setAlpha(0);
        }
    }
    // Runs after the fade in and so wins where the two overlap. Before its start it leaves the
    // object alone. The easing gets a start of 1 and a change of -1.
    if (o.eggFadeOutStart && o.eggFadeOutEnd) {
        const double s = *o.eggFadeOutStart, e = *o.eggFadeOutEnd;
        if (t >= e) {
            d.setVisible(false);
            d.setAlpha(0);
            o.eggFadeOutStart.reset();
            o.eggFadeOutEnd.reset();
        } else if (t >= s) {
            d.setVisible(true);
            d.setAlpha(o.eggFadeOutEase ? o.eggFadeOutEase(t - s, e - s, 1, -1) : 1 - (t - s) / (e - s));
        }
    }
    // Happens once per object, and the full alpha set here replaces what a fade set above.
    if (o.eggPlayAnimationStart && *o.eggPlayAnimationStart <= t && !o.eggDidPlayAnimation) {
        o.eggDidPlayAnimation = true;
        d.setVisible(true);
        d.setAlpha(1);
        if (o.typeCode == kExplosion) {
            startExplosion(std::static_pointer_cast<SceneObject>(o.shared_from_this()));
        } else if (auto sp = std::dynamic_pointer_cast<platform::SpriteObject>(o.ui)) {
            sp->setSequence("seq1");
            sp->setFrame(1);
            sp->play();
        }
    }
    // The speed is per second of scene time, so a remap does not change the turning.
    if (o.eggRotationSpeed && *o.eggRotationSpeed != 0) d.rotate(dt * *o.eggRotationSpeed);
    updateUpdateList(o, dt);
    // An updater may have removed the object just before; removeObject() sets eggActor to null,
    // which this test relies on.
    if (o.typeCode == kEgg && o.eggActor) eggActorStep(*o.eggActor, o.motion, &o, dt);
    if (o.typeCode == kGroup)
        for (auto& c : o.children) updateObject(*c, dt);
}

math::Vec3 Scene::getObjectWorldPosition(const Node& n) const {
    if (auto* o = dynamic_cast<const SceneObject*>(&n)) return worldPosition(*o);
    return {n.eggPosX * n.eggScaleX, n.eggPosY * n.eggScaleY, n.eggPosZ};
}

// In a transform group the position is the sum of both and the object's own scale is not applied;
// otherwise x and y are multiplied by the scale. With x = 10 and scale 2, that is 20 alone but 15
// in a group at x = 5. If the group is gone, the scaled form is used.
math::Vec3 Scene::worldPosition(const SceneObject& o) const {
    if (!o.eggTransformGroupName.empty())
        if (auto g = o.eggTransformGroup.lock())
            return {o.eggPosX + g->eggPosX, o.eggPosY + g->eggPosY, o.eggPosZ + g->eggPosZ};
    return {o.eggPosX * o.eggScaleX, o.eggPosY * o.eggScaleY, o.eggPosZ};
}

// Projects the object's point and two neighbours one unit away; their distance on the window gives
// the size of one unit there. With force, hidden and flat objects are placed too and culling is
// skipped.
void Scene::transformObject(SceneObject& o, Camera* cam, bool force) {
    if (!cam) return;
    if (o.typeCode == kGroup) {
        for (auto& c : o.children) transformObject(*c, cam, force);
        return;
    }
    auto& d = *o.ui;
    if (!force && !(d.isVisible() && !o.eggNo3D)) return;
    const math::Vec3 w = worldPosition(o);
    math::Vec4 p{}, px{}, py{};
    const bool ok = math::projectPoint(w, cam->view, p) && math::projectPoint({w[0] - 1, w[1], w[2]}, cam->view, px) &&
                    math::projectPoint({w[0], w[1] + 1, w[2]}, cam->view, py);
    // Culling first: the camera has reached or passed it (also where it has no place).
    if (!force && !o.eggNo3D && !o.eggNo3DScale && w[2] <= cam->eggPosZ) {
        d.setVisible(false);
        // This takes out entries of displayList; a group's child that is not in that list is just
        // hidden, so the loop over the children is not disturbed.
        removeObject(std::static_pointer_cast<SceneObject>(o.shared_from_this()));
        return;
    }
    // At or before the near plane the window depth is 0 or below: no place there.
    const double depth = p[2];
    if (!ok || !(depth > kNoDepth)) {
        // No place on the window this frame: hidden, nothing non-finite reaches the display.
        d.setVisible(false);
        return;
    }
    // The neighbours are divided by the object's own depth, so all three points share one scale.
    for (auto* q : {&p, &px, &py}) {
        (*q)[0] /= depth;
        (*q)[1] /= depth;
    }
    if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(px[0]) || !std::isfinite(py[1])) {
        d.setVisible(false);
        return;
    }
    // A proxy object is still culled above, but its position and scale are left to others, such as
    // the cloud treadmill.
    if (o.eggIsProxyObject) return;
    d.setPosition(p[0], p[1]);
    if (!o.eggNo3DScale) {
        // If p is at x = 400 and its neighbour at 396, a unit is 4 wide, and an eggScaleX of 2
        // gives a scale of 8.
        d.setScale(std::abs(px[0] - p[0]) * o.eggScaleX * o.eggScale2OriginalX,
                   std::abs(py[1] - p[1]) * o.eggScaleY * o.eggScale2OriginalY);
    } else {
        // Without perspective the scale is used as it stands, mirrored in x.
        d.setScale(-o.eggScaleX * o.eggScale2OriginalX, o.eggScaleY * o.eggScale2OriginalY);
    }
}

void Scene::updateZLayers() { layerWalk(false); }

// World z is the object's z plus its group's, so the group's share is taken off: z = 150 in a
// group at 100 stores 50.
void Scene::setObjAbsoluteZ(const SceneObjectPtr& o, double z) {
    if (!o) return;
    if (auto g = o->eggTransformGroup.lock()) o->eggPosZ = z - g->eggPosZ;
    else o->eggPosZ = z;
}

// Sets the target's z from the reference's world z and sorts the layers again. With the reference
// at 50 and a spacing of 5, behind gives 55 and in front gives 45; the spacing defaults to 1. An
// overlay is refused as target but not as reference.
void Scene::insertRelative(const char* verb, const std::string& target, const std::string& ref, const Value& options,
                           double sign) {
    const std::string prefix = std::string(kLogPrefix) + verb + "() - ";
    auto r = getObjectByName(ref);
    if (!r.object) {
        Log::error(prefix + "Ref. Object not found " + ref);
        return;
    }
    const double z = getObjectWorldPosition(*r.object)[2];
    auto t = getObjectByName(target);
    if (!t.object) {
        Log::error(prefix + "Target Object not found " + target);
        return;
    }
    if (t.object->typeCode == kOverlay) {
        Log::error(prefix + "Invalid object type " + std::to_string(t.object->typeCode));
        return;
    }
    setObjAbsoluteZ(t.object, z + sign * options["spacing"].toNumber(1));
    updateZLayers();
}

void Scene::insertLayerBehind(const std::string& target, const std::string& ref, const Value& options) {
    insertRelative("insertLayerBehind", target, ref, options, +1);
}

void Scene::insertLayerInFront(const std::string& target, const std::string& ref, const Value& options) {
    insertRelative("insertLayerInFront", target, ref, options, -1);
}

void Scene::insertLayer(const std::string& name, double z) {
    if (name == "cam") return;
    auto f = getObjectByName(name);
    // The index counts from 1, and 0 means that the object is not an entry of displayList.
    if (!f.object || f.index == 0) return;
    displayList[f.index - 1]->eggPosZ = z;
    updateZLayers();
}

// Does nothing for an object that is not in displayList, so a second removal is harmless.
void Scene::removeObject(const SceneObjectPtr& o) {
    if (!o) return;
    for (size_t i = displayList.size(); i-- > 0;) {
        if (displayList[i] != o) continue;
        cancelObjectTransitions(*o);
        // walk_ in step() holds plain pointers, so the object has to outlive the rest of the walk.
        if (walking_) removedInWalk_.push_back(o);
        displayList.erase(displayList.begin() + static_cast<long>(i));
        o->removed = true;
        o->updateList.clear();
        if (o->typeCode == kEgg && o->eggActor) {
            auto stage = platform::display::stage();
            if (stage && !stage->isRemoved() && o->ui && !o->ui->isRemoved()) stage->insert(o->ui);
            o->eggActor->trackTarget(Value());
            o->eggActor->destroy();
            o->eggActor = nullptr;
        }
        // Comes last because the egg branch above still needs the live display object.
        if (o->ui) o->ui->removeSelf();
        return;
    }
}

// A cloud that was seen and then left the screen by more than 80 is moved below the lower edge to
// come in again. One that has not been seen yet keeps its place.
void Scene::updateCloudTreadmill(double) {
    auto& as = AS();
    const double left = as.screen.left, top = as.screen.top, right = as.screen.right, bottom = as.screen.bottom;
    for (auto& o : displayList) {
        if (!o->eggIsCloudImage || !o->ui) continue;
        auto b = o->ui->contentBounds();
        const bool on = b.xMax + 80 >= left && b.xMin - 80 <= right && b.yMax + 80 >= top && b.yMin - 80 <= bottom;
        if (on) {
            o->eggCloudState = "vis";
        } else if (o->eggCloudState == "vis") {
            // From here transformObject() no longer positions the cloud, which would undo the move
            // below. At a height of 720, a cloud 100 tall goes to y = 850.
            o->eggIsProxyObject = true;
            o->ui->setY(as.height + b.height() / 2 + 80);
            o->eggCloudState = "goingtovis";
        }
    }
}

}  // namespace intro

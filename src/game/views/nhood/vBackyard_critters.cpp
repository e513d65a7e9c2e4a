// The backyard's creatures in view: the load queue, placing, unloading, hiding spots, the repair
// of stored records and the shake.
#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "platform/core/engine.h"
#include "game/context.h"
#include "game/addons/addonTutorial.h"
#include "game/data/tuning/balancing.h"
#include "game/data/critters/critterData.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/uiservices/pinchZoom.h"
#include "game/util/random.h"
#include "game/views/nhood/vBackyard.h"
#include "game/views/nhood/backyardCommon.h"
#include "game/widgets/infobubble.h"

namespace game::views {

using namespace backyardCommon;

using platform::arr;
using platform::tbl;
using platform::Value;

namespace {

using data::balancing::number;

std::shared_ptr<addons::addonTutorial> tutorialService() {
    auto app = game::context();
    return app ? app->tutorial : nullptr;
}

}  // namespace

int vBackyard::creatureBudget() const {
    return static_cast<int>(properDevice ? number("BACKYARD_MAX_LOADED_CREATURES", 36)
                                         : number("BACKYARD_MAX_LOADED_CREATURES_LIMITED", 18));
}

// A dragged creature counts as still even while the row moves, and so does a scene whose pinch
// zoom does not exist yet. Otherwise both the speed, in either direction, and a finger resting on
// the screen can hold loading back.
bool vBackyard::stillEnough() const {
    if (selected) return true;
    if (!pinch) return true;
    return std::abs(pinch->vx) <= number("CRITTER_LOAD_VELOCITY_THRESHOLD", 1) && !pinch->touchingScreen;
}

// Only appends records to the queue; it neither marks the yard as loaded nor starts placing. The
// order follows the scroll, so creatures fade in from the side given by `direction`; any text
// other than "rightToLeft" means left to right.
void vBackyard::pushYardToLoadQueue(int yard, const std::string& direction) {
    std::vector<Value> recs;
    Value list = user ? user->getBackyard(Value(yard))["critters"] : Value();
    for (const Value& r : items(list))
        if (r.isTable()) recs.push_back(r);
    auto pts = getSlotPositions(yard);
    // Sorts by where the creature really stands: a slot at x 300 with an offset of -20 gives 280.
    // The range test keeps a bad slot number from indexing outside the six points; such a record
    // counts from x 0.
    auto key = [&](const Value& r) {
        int s = r["slot"].toInt(0);
        double x = s >= 1 && s <= kSlots ? pts[static_cast<size_t>(s - 1)].first : 0;
        return x + r["offset"]["x"].toNumber(0);
    };
    std::stable_sort(recs.begin(), recs.end(), [&](const Value& a, const Value& b) {
        return direction == "rightToLeft" ? key(a) > key(b) : key(a) < key(b);
    });
    for (auto& r : recs) critterLoadQueue.push_back(r);
}

// Places at most one creature per call. Records that loadCritter skips are passed over in the same
// loop, so a bad record cannot stall the queue; when nothing is left to place, the loading state
// and the lock end here.
void vBackyard::popCritterLoadQueue() {
    while (!critterLoadQueue.empty() && !destroyed_) {
        Value rec = critterLoadQueue.front();
        critterLoadQueue.erase(critterLoadQueue.begin());
        // loadCritter returns nothing, so a raised `critcount` is the only sign that a creature
        // was placed. Any new path that places a creature must raise it too.
        const int before = critcount;
        loadCritter(rec);
        if (critcount > before) return;  // placed: its fade-in continues the queue
    }
    endLoading();
}

// Each early return leaves the stored record and `critcount` untouched, which tells
// popCritterLoadQueue to try the next record.
void vBackyard::loadCritter(const Value& record) {
    Marker* m = marker(record["yard"].toInt(0), record["slot"].toInt(0));
    if (!m) {
        Log::warn("vBackyard: creature of egg {} names no slot; skipping load", record["egg_id"]);
        return;
    }
    // The marker's creature doubles as the duplicate check: a yard queued twice does not get its
    // creatures twice.
    if (m->crit) {
        Log::info("Creature is already occupying slot; skipping load");
        return;
    }
    auto crit = data::critters::getCritter(record, false, tbl());
    if (!crit) {
        Log::warn("vBackyard: no creature \"{}\" (egg {}); its record is kept", record["id"], record["egg_id"]);
        return;
    }
    // Hidden before it enters the layer, because placeCritter fades it from here up to 1.
    crit->ui->setAlpha(0);
    placeCritter(crit);
    depthSort(cui);
    checkForRewards();
}

void vBackyard::placeCritter(const comps::critterPtr& crit) {
    // Stays set, with the controls locked, through the whole chain of placements until endLoading
    // runs.
    loadingCritters = true;
    if (auto t = tutorialService()) t->lockControls();
    // A creature defined with scale 1.2 is shown at 0.5 * 1.2 = 0.6; the image is refreshed only
    // when that differs from the present scale.
    if (const double scale = kCreatureImageScale * crit->def["scale"].toNumber(1); crit->imageScale != scale) {
        crit->imageScale = scale;
        crit->refreshImage();
    }
    const int yard = crit->data["yard"].toInt(1), slot = crit->data["slot"].toInt(1);
    Marker* m = marker(yard, slot);
    cui->insert(crit->ui);
    Value off = crit->data["offset"];
    // The stored offset is relative to the slot point: a slot at x 300 with offset 15 puts the
    // creature at 315.
    crit->x = (m ? m->x : 0) + off["x"].toNumber(0);
    crit->y = (m ? m->y : 0) + off["y"].toNumber(0);
    crit->update();
    if (m) m->crit = crit;
    // The resting place is kept on the display object as well; shakeYard overwrites it with the
    // new slot point.
    crit->ui->userData().set("ox", crit->x);
    crit->ui->userData().set("oy", crit->y);
    crit->ui->userData().set("nid", static_cast<double>(crit->nid));
    // The yard's hints are about its creatures: their bubbles stand clear of them first.
    crit->ui->userData().set(widgets::InfoBubble::kHintSubject, true);
    // Has to follow the position and update above, since the spots are worked out from the
    // creature's x and y and its hit box.
    addCritterHidingSpots(crit);
    critters.push_back(crit);
    ++critcount;
    crit->play();
    if (!visiting) listenToTouches(crit);
    platform::engine().transitions.to(crit->ui, {{"alpha", 1}}, ms(kFadeMs));
    // The queue goes on when the fade is over, by a timer of its length: a creature removed while
    // it fades in ends its tween silently, and must not leave loading (and the lock) hanging.
    auto weak = std::weak_ptr<vBackyard>(std::static_pointer_cast<vBackyard>(shared_from_this()));
    // The callback holds a weak pointer, so a pending timer does not keep the scene alive and does
    // nothing once the scene is gone.
    timers_.push_back(platform::engine().timers.performWithDelay(kFadeMs, [weak](const Value&) {
        if (auto self = weak.lock()) self->finishPlacement();
    }));
}

void vBackyard::finishPlacement() {
    if (destroyed_) return;
    if (critterLoadQueue.empty()) endLoading();
    else popCritterLoadQueue();
}

void vBackyard::endLoading() {
    loadingCritters = false;
    if (auto t = tutorialService()) t->unlockControls();
}

// Unloads up to `count` yards, farthest from the screen centre first. Yards in view and the
// `keepLoaded` yard are never candidates, so fewer than `count` may go.
void vBackyard::unloadYards(int count) {
    auto& as = AS();
    std::vector<std::pair<double, int>> cand;
    // The last entry of `bgTiles` is the right end tile, not a yard, so the loop stops before it:
    // 7 tiles mean yards 1 to 6.
    for (int k = 1; k < static_cast<int>(bgTiles.size()); ++k) {
        if (!isYardLoaded(k) || isYardVisible(k) || (keepLoaded && *keepLoaded == k)) continue;
        auto c = bgTiles[static_cast<size_t>(k - 1)]->localToContent(0, 0);
        cand.emplace_back(std::abs(c.x - as.content.centerX), k);
    }
    std::stable_sort(cand.begin(), cand.end());
    const size_t n = std::min(cand.size(), static_cast<size_t>(std::max(count, 0)));
    // The candidates are sorted nearest first and taken from the back: with distances 500, 900 and
    // 1400 and a count of 2, the yards at 1400 and 900 go.
    for (size_t i = 0; i < n; ++i) unloadYard(cand[cand.size() - 1 - i].second);
}

void vBackyard::unloadYard(int yard) {
    Log::info("Unloading yard {}", yard);
    auto it = slotCircles.find(yard);
    if (it != slotCircles.end())
        for (int s = 1; s <= kSlots; ++s) {
            // The copy is needed: removeCritter takes its argument by reference and clears the
            // marker's pointer, so passing the marker's own field would turn the argument null
            // halfway through.
            auto c = it->second[static_cast<size_t>(s)].crit;
            if (!c) continue;
            // removeCritter does not touch hiding spots, so they are taken away first, while the
            // creature still exists.
            removeHidingSpot(c);
            removeCritter(c, false);
        }
    loadedYards.erase(yard);
}

// Takes the creature out of the markers, the rewards and the creature list, then destroys it. With
// `deleteRecord` false the stored record stays, so the yard can load the creature again later.
// Pass a pointer that is not itself an entry of those containers.
void vBackyard::removeCritter(const comps::critterPtr& crit, bool deleteRecord) {
    if (!crit) return;
    for (auto& [yard, markers] : slotCircles)
        for (auto& m : markers)
            if (m.crit == crit) m.crit = nullptr;
    for (auto it = rewards.begin(); it != rewards.end();)
        if ((*it)->critter == crit) {
            if ((*it)->icon) (*it)->icon->removeSelf();
            it = rewards.erase(it);
        } else {
            ++it;
        }
    crit->ui->userData().set("showingreward", false);
    auto it = std::find(critters.begin(), critters.end(), crit);
    // The count drops only if the creature was listed, which keeps `critcount` in step with
    // `critters` even when this is called twice.
    if (it != critters.end()) {
        critters.erase(it);
        --critcount;
    }
    if (deleteRecord && user) user->removeCritterByEggId(crit->data["egg_id"].toString());
    crit->destroy();
}

// ---- Hiding spots ----

void vBackyard::addCritterHidingSpots(const comps::critterPtr& crit) {
    const int yard = crit->data["yard"].toInt(0);
    if (yard < 1 || !crit->hitbox) return;
    Value so = crit->def["spotoffset"];
    const double hx = crit->hitbox->x(), hy = crit->hitbox->y(), hw = crit->hitbox->width(), hh = crit->hitbox->height();
    const std::string id = crit->data["egg_id"].toString();
    // The spots are the lower corners of the hit box, whose x and y are its centre. A creature at
    // x 400 with a centred box 100 wide and x1 of -10 gets its left spot at 400 - 50 - 10 = 340.
    // Nothing checks for earlier spots, so a second call would double them.
    hidingSpots[yard].push_back({crit->x + hx - hw / 2 + so["x1"].toNumber(0), crit->y + hy + hh / 2 + so["y1"].toNumber(0), yard, id, false});
    hidingSpots[yard].push_back({crit->x + hx + hw / 2 + so["x2"].toNumber(0), crit->y + hy + hh / 2 + so["y2"].toNumber(0), yard, id, true});
}

// Recomputes the creature's spots in place after it has moved. Their yard is left alone, so this
// suits moves within one yard. While the creature is on a task its `spotoffset` is ignored and the
// spots sit right at the corners of the hit box.
void vBackyard::updateHidingSpot(const comps::critterPtr& crit) {
    const std::string id = crit->data["egg_id"].toString();
    const bool away = crit->data["onTask"].truthy();
    Value so = crit->def["spotoffset"];
    for (auto& [yard, spots] : hidingSpots)
        for (auto& s : spots) {
            if (s.eggId != id || !crit->hitbox) continue;
            const double hx = crit->hitbox->x(), hy = crit->hitbox->y(), hw = crit->hitbox->width(), hh = crit->hitbox->height();
            const char* kx = s.tiltRight ? "x2" : "x1";
            const char* ky = s.tiltRight ? "y2" : "y1";
            s.xPos = crit->x + hx + (s.tiltRight ? hw / 2 : -hw / 2) + (away ? 0 : so[kx].toNumber(0));
            s.yPos = crit->y + hy + hh / 2 + (away ? 0 : so[ky].toNumber(0));
        }
}

void vBackyard::removeHidingSpot(const comps::critterPtr& crit) {
    const std::string id = crit->data["egg_id"].toString();
    // A runaway egg hiding beside it is surprised and loses its spot.
    for (auto& e : feralEggs)
        if (!id.empty() && e->spot && e->spot->eggId == id) {
            e->exposed = true;
            e->spot.reset();
        }
    // Yards count from 1, so 0 means not found. Spots without a creature have an empty egg id; the
    // test for that keeps a creature without an id from wiping them out.
    int found = 0;
    for (auto& [yard, spots] : hidingSpots)
        for (auto& s : spots)
            if (s.eggId == id && !id.empty()) found = yard;
    if (!found) return;
    Log::debug("Attempting to remove hiding spots in yard {} with egg_id of {}", found, id);
    auto& spots = hidingSpots[found];
    for (auto it = spots.begin(); it != spots.end();)
        if (it->eggId == id) {
            Log::debug("Removed hiding spot!");
            it = spots.erase(it);
        } else {
            ++it;
        }
}

// ---- Repair ----

void vBackyard::checkCritters() {
    Log::debug("DOING CHECK CRITTERS!");
    if (!user) return;
    Value yards = user->getBackyard();
    const int N = static_cast<int>(yards.length());
    // The hatched creature still waiting for its place is left out of both passes, so its
    // unfinished slot cannot cause a clash.
    const std::string hatched = critter ? critter->data["egg_id"].toString() : "";
    bool clash = false;
    for (int k = 1; k <= N; ++k) {
        Value list = yards[k]["critters"];
        std::vector<int> seen;
        for (const Value& r : items(list)) {
            if (!hatched.empty() && r["egg_id"].toString() == hatched) {
                Log::debug("CHECK CRITTERS: Skipping the just-hatched critter in the popup: {}", hatched);
                continue;
            }
            // A record without a yard number is re-laid with the rest.
            if (!r["yard"].isNumber()) clash = true;
            // The list a record stands in decides its yard: a record in yard 3's list that says 5
            // is changed to 3. A wrong number alone does not cause a re-lay; a missing one does.
            if (r["yard"] != Value(k)) {
                Log::debug("CHECK CRITTERS: Bad Critter's Info (egg_id = {}, yard stored {}, listed in {})", r["egg_id"], r["yard"], k);
                r.set("yard", k);
                user->dirty = true;
            }
            // Comparing the stored value with this whole number below also catches fractions: 2.5
            // can never equal it.
            const int s = r["slot"].toInt(0);
            // A slot outside the yard or a second creature in one slot makes every record be re-laid.
            if (s < 1 || s > kSlots || r["slot"] != Value(s) || std::find(seen.begin(), seen.end(), s) != seen.end()) {
                Log::debug("CHECK CRITTERS: multiple creatures in the same slot in yard {}", k);
                clash = true;
            }
            seen.push_back(s);
        }
    }
    if (!clash) return;
    std::vector<Value> all;
    for (int k = 1; k <= N; ++k)
        for (const Value& r : items(yards[k]["critters"])) {
            if (!hatched.empty() && r["egg_id"].toString() == hatched) continue;
            all.push_back(r);
        }
    // The lists are emptied only after `all` holds every record to be laid again; the other way
    // round they would be lost.
    for (int k = 1; k <= N; ++k) yards[k].set("critters", arr());
    Log::debug("------------------------------------");
    auto app = game::context();
    size_t i = 0;
    for (auto& r : all) {
        // Fills the yards in order, six to each: index 8 becomes yard 2, slot 3. With two yards
        // owned, index 12 would need yard 3 and goes to the homeland instead.
        const int yard = static_cast<int>(i / kSlots) + 1, slot = static_cast<int>(i % kSlots) + 1;
        ++i;
        if (yard <= N) {
            r.set("yard", yard);
            r.set("slot", slot);  // the offset in the slot stays as it was
            yards[yard]["critters"].table()->append(r);
            Log::debug("REASSIGN CRITTERS: Placed Critter's Info: egg_id = {}, yard = {}, slot = {}", r["egg_id"], yard, slot);
            continue;
        }
        // No room: the creature goes to its homeland (kept there, never dropped).
        Log::debug("--- Ran out of owned yard slots! --- egg_id = {} goes to its homeland", r["egg_id"]);
        if (app && app->manager) app->manager->critterReleased(r["egg_id"].toString(), r);
    }
    user->dirty = true;
}

void vBackyard::checkForRewards() {
    // Works on a copy, so a change to `critters` during addReward cannot upset the loop.
    auto list = critters;
    for (auto& c : list) addReward(c, true);
}

// ---- Shake ----

void vBackyard::accelerometer(const Value& event) {
    auto app = game::context();
    if (destroyed_ || (app && app->gpause) || visiting || releasing || selected) return;
    if (data::models::appSession()["intutorial"].truthy()) return;
    if (!event["isShake"].truthy()) return;
    const double gtime = app ? app->gtime : 0;
    // Only the first event of a shake gets in here, fading the reward icons out and noting the
    // start; later ones just move `shakeTime` on. A new shake cannot begin until both fields are
    // reset.
    if (!shaking && shakeTime == 0) {
        shaking = true;
        shakeTimeStart = shakeSfxTime = gtime;
        for (auto& r : rewards) platform::engine().transitions.to(r->icon, {{"alpha", 0}}, ms(25));
    }
    shakeTime = gtime;
}

// Empties every slot before handing out new ones, so a creature may also land where it stood. The
// slots and the stored records change at once; only the pictures take time to arrive.
void vBackyard::shakeYard(int yard) {
    auto it = slotCircles.find(yard);
    if (it == slotCircles.end()) return;
    std::vector<comps::critterPtr> crits;
    for (int s = 1; s <= kSlots; ++s) {
        auto& m = it->second[static_cast<size_t>(s)];
        if (m.crit) crits.push_back(m.crit);
        m.crit = nullptr;
    }
    auto weak = std::weak_ptr<vBackyard>(std::static_pointer_cast<vBackyard>(shared_from_this()));
    for (auto& c : crits) {
        int s = static_cast<int>(util::random(static_cast<double>(kSlots)));
        // A taken slot sends the search downwards, wrapping from 1 to 6: a draw of 2 with 2 and 1
        // taken ends at 6. A yard has at most six creatures for its six slots, so a free one is
        // always found.
        s = std::clamp(s, 1, kSlots);
        while (it->second[static_cast<size_t>(s)].crit) s = s == 1 ? kSlots : s - 1;
        Marker& m = it->second[static_cast<size_t>(s)];
        m.crit = c;
        c->data.set("slot", s);
        c->data.set("offset", tbl({{"x", 0}, {"y", 0}}));
        c->ui->userData().set("ox", m.x);
        c->ui->userData().set("oy", m.y);
        for (auto& r : rewards)
            if (r->critter == c && c->hitbox) {
                r->icon->setX(m.x + c->hitbox->x());
                // Subtracting the bob keeps the icon off the creature at its lowest point. With
                // the slot at y 500, the hit box at -60 and 120 high and an icon 40 high, the
                // middle is 500 - 60 - 60 - 20 - 12 = 348.
                r->oy = m.y + c->hitbox->y() - c->hitbox->height() / 2 - r->icon->contentHeight() / 2 - kRewardBob;
            }
        platform::runtime().dispatchEvent(tbl({{"name", "evtCritterRepositioned"}}));
        platform::TransitionOptions t;
        t.time = number("CRITTER_BOUNCE_TIME", 400);
        t.easing = "outQuad";
        std::weak_ptr<comps::critter> wc = c;
        t.onStart = [weak, yard, s](const platform::TweenablePtr&) {
            if (auto self = weak.lock()) self->bouncing[static_cast<size_t>(yard)][static_cast<size_t>(s)] = true;
        };
        t.onComplete = [weak, wc, yard, s](const platform::TweenablePtr&) {
            auto self = weak.lock();
            if (!self) return;
            self->bouncing[static_cast<size_t>(yard)][static_cast<size_t>(s)] = false;
            if (auto c = wc.lock()) {
                // The tween moves only the display object, so the creature's own position is
                // brought up to date on landing, before updateHidingSpot reads it.
                c->x = c->ui->x();
                c->y = c->ui->y();
                self->updateHidingSpot(c);
            }
            self->depthSort(self->cui);
        };
        // Set here too, so the slot counts as bouncing from this call on, without waiting for the
        // tween's start callback.
        bouncing[static_cast<size_t>(yard)][static_cast<size_t>(s)] = true;
        platform::engine().transitions.to(c->ui, {{"x", m.x}, {"y", m.y}}, t);
    }
}

}  // namespace game::views

/*
 * Turns game events into the care scene's responses. `careEvents::create` subscribes a set of
 * runtime listeners; a care result goes through `fulfilmentCheck`, which either starts the
 * fulfilled transition or reports jealousy, and the transition later dispatches the fulfil event
 * whose `growthGain` sizes the spinner and cloud. Bubble taps, the expiry hold and the room
 * reaction share one lookup of a request's room and shelf tab. Handlers reach the scene through a
 * weak pointer that is checked again after a delay, so a timer or popup may outlive the scene.
 * `installCareGauges` has to run before a scene asks `meterMaker` for its gauges, and `destroy`
 * has to run to take the listeners off the runtime.
 */
#include <cmath>
#include <cstdio>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/ui/particles/qvParticleEmitterBase.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/addons/addonEggPrefs.h"
#include "game/addons/addonWatch.h"
#include "game/comps/meters/CareFunnel.h"
#include "game/comps/hud/EggNameBanner.h"
#include "game/data/items/ItemBase.h"
#include "game/data/eggs/eggmanager.h"
#include "game/comps/meters/GrowthCloudAnimation.h"
#include "game/comps/meters/GrowthRuler.h"
#include "game/data/items/dbmanager.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/RiskyRequestData.h"
#include "game/data/db/DBTypes.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/fx/parteggattribute.h"
#include "game/microgames/mgReading.h"
#include "game/util/require.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "game/widgets/popups/base.h"
#include "game/popups/castSpell.h"
#include "game/popups/riskyRequest.h"
#include "game/util/l10n.h"
#include "game/data/shell.h"
#include "game/views/care/vGame.h"
#include "game/views/care/vGameCare.h"
#include "game/views/care/svStandIn.h"
#include "platform/core/seams.h"
#include "platform/core/engine.h"
#include "platform/display/display.h"

namespace game::views {

using platform::tbl;
using platform::Value;
using data::models::modelEgg;
namespace disp = platform::display;
namespace gauges = comps::gauges;

namespace {

// The models' own clock, so its values can be compared with times stored in egg data. Differences
// are treated as seconds by the lock notice.
double wallNow() { return data::models::modelBase::now(); }

using comps::itemIdOf;

// The room of a request: its per-name room, else the kind's default.
std::string roomOf(const Value& entry, const std::string& name) {
    // A plain string names one room for the whole kind. With a table such as {default = "kitchen",
    // cake = "garden"}, "cake" gives "garden" and another name gives "kitchen". An entry of
    // another type gives "", which callers read as "no room".
    if (entry.isString()) return entry.str();
    if (!entry.isTable()) return "";
    if (entry[name.c_str()].isString()) return entry[name.c_str()].str();
    return entry["default"].toString();
}

// The timer's handle is dropped, so a pending call cannot be cancelled from here. A callback that
// needs the handler or scene must therefore hold it weakly and look it up again when it runs.
void later(double ms, std::function<void()> fn) {
    platform::engine().timers.performWithDelay(ms, [fn](const Value&) { fn(); });
}

}  // namespace

// The runtime's listeners capture the new object weakly, so registration does not keep it alive;
// the caller has to hold the returned pointer. Each listener also asks `scene()` first, so an
// event arriving after the scene is gone or has lost its egg is dropped.
std::shared_ptr<careEvents> careEvents::create(vGame& h) {
    auto c = std::make_shared<careEvents>();
    c->host = std::static_pointer_cast<vGame>(h.shared_from_this());
    std::weak_ptr<careEvents> weak = c;
    auto listen = [&](const char* name, std::function<void(careEvents&, const Value&)> fn) {
        c->listeners_.push_back(platform::runtime().addEventListener(name, [weak, fn](const Value& e) -> Value {
            auto s = weak.lock();
            if (s && s->scene()) fn(*s, e);
            return {};
        }));
    };
    // These results need no work besides the check, so they share one listener body. The event's
    // name is passed along because `matches` and `jealousyKind` decide by it. A new result event
    // needs an entry here and a rule in `matches`.
    for (const char* ev : {"evtEggCured", "evtEggFeedingSuccess", "evtEggClothingAdded", "evtEggTickled", "evtMeterTurnedGreen",
                           "evtMinigamePlayed", "evtCleaningItemDepleted", "evtComboEnded"}) {
        const std::string name = ev;
        listen(ev, [name](careEvents& s, const Value& e) { s.fulfilmentCheck(name, e); });
    }
    // The request engine is paused while a book is read; the reading success below resumes it.
    listen("evtStartedReading", [](careEvents& s, const Value&) {
        if (auto a = game::context(); a && a->manager && a->manager->eggPrefs) a->manager->eggPrefs->pauseRequests();
        (void)s;
    });
    // A single page earns only the small spinner. It does not go through `fulfilmentCheck`: a
    // books request is met by the success of the whole reading.
    listen("evtEggReadingPageSuccess", [](careEvents& s, const Value&) {
        if (auto f = s.funnel()) f->showSpinner(tbl({{"delay", 900}, {"effectLevel", "low"}}));
    });
    // Requests resume before the check, so the engine is running again by the time this result
    // reaches it as a fulfilment or as jealousy.
    listen("evtEggReadingSuccess", [](careEvents& s, const Value& e) {
        if (auto a = game::context(); a && a->manager && a->manager->eggPrefs) a->manager->eggPrefs->resumeRequests();
        s.fulfilmentCheck("evtEggReadingSuccess", e);
    });
    listen("evtEggClothingRemoved", [](careEvents& s, const Value& e) { s.clothingRemoved(e); });
    listen("evtEggPrefTouched", [](careEvents& s, const Value& e) { s.bubbleTap(e); });
    listen("evtEggPrefFulfilled", [](careEvents& s, const Value& e) { s.fulfilledReaction(e); });
    listen("evtEggPrefExpired", [](careEvents& s, const Value& e) { s.dismissedReaction(e); });
    listen("evtRoomOpened", [](careEvents& s, const Value& e) { s.correctRoom(e); });
    // Shared by the grow and hatch events: the meters hold one button pointer, which must follow
    // whichever of the funnel's two buttons now applies. The grow button wins when visible,
    // otherwise the hatch button is taken.
    auto ready = [](careEvents& s, const Value&) {
        auto sc = s.scene();
        auto f = s.funnel();
        if (!sc || !f || !sc->meters()) return;
        sc->meters()->growButton = f->growButton->isVisible() ? f->growButton : f->hatchButton;
    };
    listen("evtEggReadyGrow", ready);
    listen("evtEggReadyHatch", ready);
    // The end of growth counts as activity: the scene's inactivity time restarts at the current
    // game time, or at the engine's timer clock without a context, and other listeners are told by
    // `evtActivityReset`.
    listen("evtEggFinishedGrowing", [](careEvents& s, const Value&) {
        auto sc = s.scene();
        if (!sc) return;
        auto a = game::context();
        sc->inactiveTimer = a ? a->gtime : platform::engine().timers.now();
        platform::runtime().dispatchEvent(tbl({{"name", "evtActivityReset"}}));
    });
    listen("eggStatus", [](careEvents& s, const Value& e) { s.status(e); });
    listen("evtEggAttributeChange", [](careEvents& s, const Value& e) { s.attributeParticles(e); });
    // A finished touch sends the egg's picture to the watch (the service limits how often).
    listen("touch", [](careEvents& s, const Value& e) {
        // Touches arrive in several phases; reacting only to the last one avoids a picture for
        // each movement of the finger.
        const std::string phase = e["phase"].toString();
        auto sc = s.scene();
        if (sc && (phase == "ended" || phase == "cancelled"))
            if (auto w = addons::addonWatch::instance()) w->sendEggImage(sc->actor);
    });
    return c;
}

// The common gate of the handlers. A non-null result guarantees a live, undestroyed scene with an
// egg, which is why callers use `s->egg` without testing it. Dropping the egg test here would
// break them.
std::shared_ptr<vGame> careEvents::scene() const {
    auto s = host.lock();
    return s && !s->destroyed() && s->egg ? s : nullptr;
}

// Null when there is no scene, when its meters are not built, or when the care funnel is of
// another type. Callers treat that as "no show" and carry on.
std::shared_ptr<comps::CareFunnel> careEvents::funnel() const {
    auto s = scene();
    if (!s || !s->meters()) return nullptr;
    return std::dynamic_pointer_cast<comps::CareFunnel>(s->meters()->careFunnel);
}

// Clearing the ids makes a second call do nothing. Timers and transitions already started are not
// stopped here; they find out through `scene()` that there is nothing left to do.
void careEvents::destroy() {
    for (auto id : listeners_) platform::runtime().removeEventListener(id);
    listeners_.clear();
}

// The fields are tried in order: an egg object is compared by identity, then a string `egg`, then
// a string `eggid`, both against the scene egg's `_id`. The first usable field decides, so an egg
// object that differs gives false even if `eggid` would agree.
bool careEvents::forSceneEgg(const Value& event) const {
    auto s = scene();
    if (!s) return false;
    // Serves every care result: only the fields an event declares are looked at.
    const Value egg = platform::seams::probe(event, "egg"), eggid = platform::seams::probe(event, "eggid");
    if (auto other = egg.as<modelEgg>()) return other == s->egg;
    if (egg.isString()) return egg.str() == s->egg->_id;
    if (eggid.isString()) return eggid.str() == s->egg->_id;
    return true;  // an event that names no egg is about the scene's egg
}

// ---- Fulfilment ----

bool careEvents::matches(const std::string& ev, const Value& e, const Value& request) {
    // No active request, or one lacking a name or kind, is matched by nothing. `fulfilmentCheck`
    // then goes on to jealousy.
    if (!request.isTable() || !request["name"].truthy() || !request["kind"].truthy()) return false;
    const std::string kind = request["kind"].toString(), name = request["name"].toString();
    // A lambda, so that the item is looked up only in the branches whose event carries one; a
    // tickle or a combo has no item to ask for.
    auto item = [&] { return itemIdOf(e["item"]); };
    if (ev == "evtEggReadingSuccess") return kind == "books" && name == item();
    // A cure can arrive without an item. The nil test keeps it from being compared by an id it
    // does not have.
    if (ev == "evtEggCured") return kind == "medicine" && !e["item"].isNil() && name == item();
    if (ev == "evtEggFeedingSuccess") return kind == "food" && name == item();
    if (ev == "evtEggClothingAdded") return kind == "clothes" && name == item();
    if (ev == "evtEggTickled") return kind == "microgame" && name == "tickle";
    // Sleep is met by its effect and not by playing something: the energy meter turning green.
    // Another meter turning green, say hunger, leaves the request open.
    if (ev == "evtMeterTurnedGreen") return kind == "minigame" && name == "sleep" && e["meter"].toString() == "energy";
    if (ev == "evtMinigamePlayed") return kind == "minigame" && name == e["minigame"].toString();
    if (ev == "evtCleaningItemDepleted") return kind == "hygene" && name == item();
    if (ev == "evtComboEnded") return kind == "microgame" && name == "combos";
    return false;
}

// Only these three results can make the egg jealous. For the others the empty kind ends
// `fulfilmentCheck` without a call to the engine.
std::string careEvents::jealousyKind(const std::string& ev) {
    if (ev == "evtEggReadingSuccess") return "books";
    if (ev == "evtEggFeedingSuccess") return "food";
    if (ev == "evtEggClothingAdded") return "clothes";
    return "";
}

// An example: the egg asks for food "cake". Feeding "cake" matches and starts the transition;
// feeding "soup" does not match, has the jealousy kind "food", and is reported with the id "soup".
// A match returns early, so one result is never both.
void careEvents::fulfilmentCheck(const std::string& ev, const Value& e) {
    auto s = scene();
    if (!s || !forSceneEgg(e)) return;
    Value request = s->egg->getActiveRequest();
    if (matches(ev, e, request)) {
        startFulfilledTransition();
        return;
    }
    const std::string kind = jealousyKind(ev);
    if (kind.empty()) return;
    if (auto a = game::context(); a && a->manager && a->manager->eggPrefs) a->manager->eggPrefs->updateEggJealousy(s->egg, itemIdOf(e["item"]), kind);
}

// Both limits are inclusive. With the default tuning, 1500 is "low", 1501 to 6000 is "medium" and
// anything above is "high".
std::string careEvents::effectLevelFor(double g) {
    if (g <= gauges::tuningNumber("EGG_GROWTH_VISUAL_EFFECT_LOW_CEIL", 1500)) return "low";
    if (g <= gauges::tuningNumber("EGG_GROWTH_VISUAL_EFFECT_MEDIUM_CEIL", 6000)) return "medium";
    return "high";
}

// Works in two steps: the request is marked at once, and about a second later, when the bubble has
// faded, `finish` dispatches the fulfil event and shows the effect.
void careEvents::startFulfilledTransition() {
    auto s = scene();
    if (!s) return;
    Value request = s->egg->data["request"];
    // The flag blocks a second start. Without it, two matching results within the bubble's fade
    // would each run `finish` and dispatch the fulfil event twice.
    if (!request.isTable() || request["fulfilled"].truthy()) return;
    request.set("fulfilled", true);
    s->egg->dirty = true;  // met: the next start pays it if the show is cut
    ++fulfilledTransitions;
    // The fade may end after the scene has closed, so `finish` holds the handler weakly and
    // fetches the scene afresh.
    std::weak_ptr<careEvents> weak = shared_from_this();
    auto finish = [weak]() {
        auto c = weak.lock();
        auto sc = c ? c->scene() : nullptr;
        if (!sc) return;
        // Where the cloud starts, in content coordinates: the bubble sprite's origin, or the
        // layer's if there is no sprite. Without an actor or layer it stays at 0, 0.
        platform::Point from{0, 0};
        if (sc->actor && sc->actor->eggPrefLayer) {
            sc->actor->eggPrefLayer->setVisible(false);
            auto src = sc->actor->bubbleSprite ? std::static_pointer_cast<platform::DisplayObject>(sc->actor->bubbleSprite)
                                               : std::static_pointer_cast<platform::DisplayObject>(sc->actor->eggPrefLayer);
            from = src->localToContent(0, 0);
        }
        // The event table is kept in a variable because it is also the way back: the growth
        // granted is read from its `growthGain` after the dispatch returns. A listener must
        // therefore fill it in during the dispatch, not later.
        Value ev = tbl({{"name", addons::addonEggPrefs::kFulfilRequestEvent}, {"eggid", sc->egg->_id}});
        platform::runtime().dispatchEvent(ev);
        auto f = c->funnel();
        // Checked after the dispatch on purpose: without a funnel the fulfilment still counts and
        // only the show is dropped.
        if (!f) return;
        // A request the engine reset meanwhile grants nothing: the smallest effect.
        const double gain = ev["growthGain"].toNumber(0);
        const std::string level = effectLevelFor(std::isfinite(gain) ? gain : 0);
        c->lastEffectLevel = level;
        f->showSpinner(tbl({{"delay", 2500}, {"effectLevel", level}}));
        // The cloud's pictures are loaded by the meter maker at the end of these sources; if they
        // are not there, the spinner runs alone.
        if (comps::GrowthCloudAnimation::loaded() && sc->hud) {
            // Start and target must both be in the hud's coordinates. The funnel's x and y are
            // relative to its group's parent, so they go to content coordinates first and then
            // into the hud. The target lies 280 content units above the funnel.
            const auto start = sc->hud->contentToLocal(from.x, from.y);
            const auto fc = f->group()->parent() ? f->group()->parent()->localToContent(f->x, f->y) : platform::Point{f->x, f->y};
            const auto target = sc->hud->contentToLocal(fc.x, fc.y - 280);
            comps::GrowthCloudAnimation::play(tbl({{"parent", gauges::asValue(sc->hud)},
                                                   {"layer", Value(std::static_pointer_cast<platform::Object>(f->particleLayer))},
                                                   {"x", start.x},
                                                   {"y", start.y},
                                                   {"tx", target.x},
                                                   {"ty", target.y},
                                                   {"effectLevel", level}}));
            // The empty cloud squeezes its drops above the funnel, over the room button's corner:
            // the button stays in front of it, in sight.
            if (sc->navButton && sc->navButton->parent() == sc->hud) sc->navButton->toFront();
        }
        gauges::playSound("thought_bubble_squeeze");
    };
    // The bubble swells to one and a half times its size while fading out. Without one, the same
    // second passes on a timer, so the fulfil event comes at the same pace either way.
    if (s->actor && s->actor->eggPrefLayer) {
        platform::TransitionOptions o;
        o.time = 1000;
        o.onComplete = [finish](const platform::TweenablePtr&) { finish(); };
        platform::engine().transitions.to(s->actor->eggPrefLayer, {{"alpha", 0}, {"xScale", 1.5}, {"yScale", 1.5}}, o);
    } else {
        later(1000, finish);
    }
}

// ---- Rooms, tabs and the expiry hold ----

std::pair<std::string, int> careEvents::getRoomAndTabForRequest(const Value& request, const Value& requestRooms) {
    // The kind selects the room entry and the default tab; the name can override the room, and for
    // clothes it also refines the tab. A kind without a room stops before the tables and the item
    // database are touched.
    const std::string kind = request["kind"].toString(), name = request["name"].toString();
    const std::string room = roomOf(requestRooms[kind.c_str()], name);
    if (room.empty()) return {"", 0};
    Value tables = gauges::gaugeTable();
    int tab = static_cast<int>(tables["requestTabs"][kind.c_str()].toNumber(0));
    // Clothes are spread over several tabs, so the item's definition is needed to find the right
    // one. What the lookup loaded is released again as soon as the type has been read.
    if (kind == "clothes") {
        auto db = comps::dbmanager::instance();
        auto found = db ? db->loadDatabaseForId(name, "clothes") : comps::dbmanager::Lookup{};
        const double t = found.def["type"].toNumber(0);
        if (db && !found.loaded.empty()) db->unload(found.loaded);
        // The type is a set of bits. A missing, negative or non-finite number becomes 0 before the
        // cast, which is undefined for values out of range; with no bits set, the kind's default
        // tab stays.
        const uint32_t type = std::isfinite(t) && t > 0 ? static_cast<uint32_t>(t) : 0;
        using T = data::db::DBTypes;
        const std::pair<const char*, uint32_t> flags[] = {{"HAT", T::HAT}, {"HAIR", T::HAIR}, {"EYEWEAR", T::EYEWEAR},
                                                          {"ONSIE", T::ONSIE}, {"ACC", T::ACC}, {"STICKER", T::STICKER}};
        // The order of `clothesTabs` is the priority. An item with both the HAT and the ACC bit
        // goes to the tab of whichever flag is listed first. An entry whose flag name is not in
        // the array keeps bit 0 and is skipped.
        Value order = tables["clothesTabs"];
        for (int i = 1; order.isTable() && i <= static_cast<int>(order.length()); ++i) {
            uint32_t bit = 0;
            for (const auto& [fname, fbit] : flags)
                if (order[i]["flag"].toString() == fname) bit = fbit;
            if (bit && (type & bit)) {
                tab = static_cast<int>(order[i]["tab"].toNumber(0));
                break;
            }
        }
    }
    return {room, tab};
}

// The request engine's question to the scene. Without a care handler the answer is no, and the
// request is not held.
bool vGame::delayRequestExpiry(const std::shared_ptr<modelEgg>& e) { return care && care->delayRequestExpiry(e); }

bool careEvents::delayRequestExpiry(const std::shared_ptr<modelEgg>& egg) {
    auto s = scene();
    // Only the scene's egg is held; another egg's request expires as usual.
    if (!s || !egg || egg != s->egg) {
        Log::debug("vGame: the request of egg {} is not the scene egg's to hold", egg ? egg->_id : "?");
        return false;
    }
    Value request = egg->getActiveRequest();
    if (!request.isTable()) return false;
    auto [room, tab] = getRoomAndTabForRequest(request, s->requestRooms);
    (void)tab;
    // A hold needs the player to be in the very room the request leads to; a request without a
    // room is never held.
    if (room.empty() || room != s->curroom) return false;
    // Remembers the room on the scene, so that leaving it can be recognised as the end of the
    // hold.
    s->expiredRequestDelayed = room;
    Log::debug("vGame: the request {} waits until the player leaves the {}", request["name"].toString(), room);
    return true;
}

// Leads the player one step per tap. In another room the tap goes to the request's room with its
// tab; in the room it selects the tab; with the tab already chosen it scrolls to the item. Kinds
// without a room are handled further down, as a minigame or a risky request.
void careEvents::bubbleTap(const Value& e) {
    auto s = scene();
    if (!s || !forSceneEgg(e)) return;
    s->disableInputBlock();
    // Only an open renaming popup holds the tap back: a banner that cannot rename (the tutorial
    // is not over) never allows input, and the bubble must still lead somewhere.
    if (s->banner && s->banner->editGroup && s->nui && s->nui->isVisible() && !s->banner->allowInput) return;
    Value request = s->egg->getActiveRequest();
    if (!request.isTable()) return;
    const std::string kind = request["kind"].toString(), name = request["name"].toString();
    auto [room, tab] = getRoomAndTabForRequest(request, s->requestRooms);
    if (!room.empty()) {
        if (s->curroom != room) {
            s->gotoRoom(room, true, "", 0, tab);
            return;
        }
        careShelf* shelf = nullptr;
        if (auto own = std::dynamic_pointer_cast<svStandIn>(s->sv)) shelf = own->ownShelf.get();
        else if (auto* sub = dynamic_cast<careSubView*>(s->sv.get())) shelf = sub->roomShelf();
        if (shelf) {
            if (shelf->getIdx() != tab) shelf->selectIdx(tab);
            else shelf->scrollToItem(name);
            return;
        }
        if (!s->inv) return;
        if (!s->inv->isOpen() || s->inv->getIdx() != tab) {
            // Tab 0 means that the request has no tab here, so an open inventory would only be in
            // the way. It is closed unless it is of the kind that never closes.
            if (tab == 0) {
                if (!s->inv->neverClose()) s->inv->close();
            } else {
                s->inv->selectIdx(tab);
            }
        } else {
            s->inv->scrollToItem(name);
        }
        return;
    }
    if (kind == "minigame") {
        if (name == "sleep") {
            s->gotoRoom("playroom", true);
            // The room change is requested first and the sleep event follows from a timer, so it
            // is sent after this tap's handling has returned.
            later(1, [] { platform::runtime().dispatchEvent(tbl({{"name", "evtRequestSleepTouched"}})); });
            return;
        }
        // The tab list counts from 1, which leaves 0 free for "not found". An entry is either the
        // plain string "minigames" or a table with that `tid`. Without such a tab or an inventory,
        // the playroom is opened instead.
        Value tabs = s->shelfTabs;
        int idx = 0;
        for (int i = 1; tabs.isTable() && i <= static_cast<int>(tabs.length()); ++i) {
            Value t = tabs[i];
            if (t.toString() == "minigames" || t["tid"].toString() == "minigames") {
                idx = i;
                break;
            }
        }
        if (idx > 0 && s->inv) s->inv->selectIdx(idx);
        else s->gotoRoom("playroom", true);
        return;
    }
    if (kind == "riskyrequest") {
        // Kept in the callback because the tap event is long over when the popup answers.
        const bool forced = e["forceKill"].truthy();
        std::weak_ptr<careEvents> weak = shared_from_this();
        popups::riskyRequest::open(tbl({{"request", name}, {"host", Value(std::static_pointer_cast<platform::Object>(s))}}),
                                   [weak, forced](const Value& result) {
                                       if (auto c = weak.lock()) c->riskyDone(result, forced);
                                   });
    }
}

// Settles the popup's answer in one of four ways: cancelled, success, a failure the egg survives,
// or death. Cancelling expires the request and returns; the other three go on to the fulfil event
// at the end.
void careEvents::riskyDone(const Value& result, bool forced) {
    auto s = scene();
    if (!s) return;
    Value request = s->egg->data["request"];
    // The toast reads the outcome from the request itself, so the result has to be stored before
    // `riskyRequestToast` is called.
    if (request.isTable()) request.set("result", result);
    const std::string state = result["state"].toString();
    auto a = game::context();
    if (state == "cancelled") {
        if (a && a->manager && a->manager->eggPrefs) a->manager->eggPrefs->expirePreference(s->egg, wallNow(), true);
        return;
    }
    const bool died = result["eggDied"].truthy();
    // A forced run skips both toast branches and ends at the dead egg view, whatever state the
    // popup reports.
    if (state == "success" && !forced) {
        riskyRequestToast(request);
        if (s->actor) {
            s->actor->setMood("superexcited", 100);
            s->actor->setMood("default", 3000);
        }
    } else if (!died && !forced) {
        riskyRequestToast(request);
        if (s->actor) {
            s->actor->setMood("bullied", 100);
            s->actor->setMood("default", 3000);
        }
    } else {
        // Only the name is captured, by value: the view change happens after a delay and inside a
        // loading callback, when this scene and its egg may no longer exist.
        const std::string name = request["name"].toString();
        later(100, [name] {
            if (auto app = game::context()) app->showLoad([name] {
                    if (auto app2 = game::context()) app2->gotoView("views.vDeadEgg", tbl({{"eggRequest", name}}));
                });
        });
    }
    // Sent at once, also for a death, and so ahead of the delayed change to the dead egg view. The
    // state travels along so that listeners can tell success from failure.
    platform::runtime().dispatchEvent(
        tbl({{"name", addons::addonEggPrefs::kFulfilRequestEvent}, {"eggid", s->egg->_id}, {"requeststate", state}}));
}

void careEvents::riskyRequestToast(const Value& request) {
    auto s = scene();
    if (!s || !s->hud) return;
    const bool success = request["result"]["state"].toString() == "success";
    Value info = data::RiskyRequestData::getRequestInfoByName(request["name"].toString());
    // The text key is built from the request's name: "swim" with success gives
    // RISKYREQUEST_SWIM_SUCCESS, otherwise RISKYREQUEST_SWIM_FAILURE. A new risky request needs
    // both texts. The cast to unsigned char is required because `toupper` is undefined for
    // negative values.
    std::string key = "RISKYREQUEST_";
    for (char ch : request["name"].toString()) key += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    const std::string text = L(key + (success ? "_SUCCESS" : "_FAILURE"));
    gauges::playSound(success ? "risky_success" : "risky_failure");
    auto& as = AS();
    // The text is drawn twice: this copy is the shadow, black or dark red, and the one after it
    // sits 3 units up and to the left.
    auto lower = disp::newText(s->hud, text, as.w50, as.h40, "native.systemFontBold", 52);
    if (success) lower->setFillColor(0, 0, 0);
    else lower->setFillColor(0.6, 0, 0);
    auto upper = disp::newText(s->hud, text, as.w50 - 3, as.h40 - 3, "native.systemFontBold", 52);
    for (auto t : {lower, upper}) {
        platform::TransitionOptions rise;
        rise.time = 3000;
        rise.delay = 300;
        // Each copy removes itself when its rise ends, 3300 ms after the start. The shadow has
        // faded by 2300 ms, so the upper text stands alone at the end. The removed test covers a
        // hud that was torn down during the rise.
        rise.onComplete = [](const platform::TweenablePtr& tw) {
            if (auto d = std::dynamic_pointer_cast<platform::DisplayObject>(tw); d && !d->isRemoved()) d->removeSelf();
        };
        platform::engine().transitions.to(t, {{"y", t->y() - 100}}, rise);
    }
    platform::TransitionOptions f1;
    f1.time = 2000;
    f1.delay = 300;
    platform::engine().transitions.to(lower, {{"alpha", 0}}, f1);
    platform::TransitionOptions f2;
    f2.time = 3000;
    f2.delay = 400;
    platform::engine().transitions.to(upper, {{"alpha", 0}}, f2);
}

// ---- Reactions ----

void careEvents::fulfilledReaction(const Value& e) {
    auto s = scene();
    if (!s || !forSceneEgg(e)) return;
    // Remembered for `clothingRemoved`, which reacts when this very item is taken off again soon.
    if (e["request"]["kind"].toString() == "clothes")
        lastClothingFulfilled = tbl({{"itemid", e["request"]["name"]}, {"timestamp", wallNow()}});
    std::weak_ptr<careEvents> weak = shared_from_this();
    // The timer moves the mood change out of the running dispatch, so it comes after whatever the
    // event's other listeners do to the actor.
    later(1, [weak] {
        auto c = weak.lock();
        auto sc = c ? c->scene() : nullptr;
        if (!sc || !sc->actor) return;
        sc->actor->setMood("superexcited");
        sc->actor->setMood("default", 4000);
    });
}

void careEvents::dismissedReaction(const Value& e) {
    auto s = scene();
    // An expiry without the `dismissed` mark passes without a face; only a dismissed request
    // upsets the egg.
    if (!s || !forSceneEgg(e) || !e["dismissed"].truthy()) return;
    const bool risky = e["request"]["kind"].toString() == "riskyrequest";
    std::weak_ptr<careEvents> weak = shared_from_this();
    later(1, [weak, risky] {
        auto c = weak.lock();
        auto sc = c ? c->scene() : nullptr;
        if (!sc || !sc->actor) return;
        sc->actor->setMood(risky ? "pouting" : "expSadder", 100);
        sc->actor->setMood("default", 3000);
    });
}

void careEvents::clothingRemoved(const Value& e) {
    auto s = scene();
    if (!s || !lastClothingFulfilled.isTable()) return;
    // With the default of 60 and a fulfilment at 1000, removing the item at 1059 still draws the
    // reaction; at 1060 the record is too old and is dropped.
    const double until = lastClothingFulfilled["timestamp"].toNumber(0) + gauges::tuningNumber("EGGPREF_CLOTHING_REMOVED_EXPRESSION_TIME", 60);
    if (wallNow() >= until) {
        lastClothingFulfilled = Value();
        return;
    }
    // Taking off something else leaves the record in place, so the requested item can still
    // trigger the reaction within the time.
    if (itemIdOf(e["item"]) != lastClothingFulfilled["itemid"].toString()) return;
    if (s->actor) {
        s->actor->setMood("sick");
        s->actor->setMood("default", gauges::tuningNumber("EGGPREF_CLOTHING_REMOVED_REACTION_TIME", 2000));
    }
    // Forgotten after one reaction, so putting the item on and off again does not repeat it.
    lastClothingFulfilled = Value();
}

void careEvents::correctRoom(const Value& e) {
    auto s = scene();
    if (!s || !s->actor) return;
    Value request = s->egg->getActiveRequest();
    // A sleeping egg keeps its sleeping face; arriving in the right room must not replace it.
    if (!request.isTable() || s->egg->isSleeping()) return;
    auto [room, tab] = getRoomAndTabForRequest(request, s->requestRooms);
    (void)tab;
    // Compared with the room named by the event, not with the scene's current room.
    if (room.empty() || room != e["room"].toString()) return;
    s->actor->setMood("extrahappy");
    s->actor->setMood("default", gauges::tuningNumber("EGGPREF_CORRECT_ROOM_REACTION_TIME", 2000));
}

// ---- Status and lock ----

void careEvents::status(const Value& e) {
    auto s = scene();
    // Heard while the room's shelf exists: not during a minigame.
    if (!s || s->visiting || !s->inv) return;
    // Here the event must carry the egg object itself. Unlike in `forSceneEgg`, an event that
    // names no egg is ignored.
    auto egg = e["egg"].as<modelEgg>();
    if (!egg || egg != s->egg) return;
    // Set when death or hatching has already taken over the screen. It is passed on as `quiet`, so
    // the lock still changes but no notice opens on top of the hatch dialog.
    bool handled = false;
    const std::string st = e["status"].toString();
    if (st == "dead") {
        s->clearMG();
        handled = true;
    } else if (st == "hatchable") {
        s->clearMG();
        if (s->actor && s->actor->ui) s->actor->ui->setVisible(false);
        s->hideInv();
        util::shell::openDialog("dialogHatch", tbl({{"egg", Value(egg)}, {"fromHouse", false}}));
        handled = true;
    }
    // The reward is marked as claimed on the event even for a feral egg, which gets no growth from
    // it.
    if (e["reward"].toNumber(0) > 0) {
        e.set("claimed", true);
        if (egg->getStatus() != "feral") egg->addToGrowth(e["reward"].toNumber(0));
    }
    // A missing `locked` field means "no change", which is not the same as false: false would
    // unlock the egg and open its notice.
    if (!e["locked"].isNil()) updateEggLock(e["locked"].truthy(), handled);
}

std::string careEvents::lockTimeText(double r) {
    // Non-finite input counts as 0. Zero and negative times fail every test below and end as " 0
    // seconds".
    const long long t = std::isfinite(r) ? static_cast<long long>(std::floor(r)) : 0;
    // Hours are the total, not wrapped at a day, hence the % 24 in the day line. 93784 seconds
    // give d = 1 and h = 26, shown as 1 day and 02 hours; 3725 seconds give 1 hour and 02 minutes.
    // Only the two largest units are shown.
    const long long d = t / 86400, h = t / 3600, m = (t / 60) % 60, sec = t % 60;
    // Formatted whole: the pieces joined with + gave GCC 12 false -Wrestrict warnings.
    if (t > 0 && d >= 1) return util::formatv(" %d %s %02d %s", d, L("days"), h % 24, L("hours"));
    if (t > 0 && h >= 1) return util::formatv(" %d %s %02d %s", h, L("hours"), m, L("minutes"));
    if (t > 0 && m >= 1) return util::formatv(" %d %s %02d %s", m, L("minutes"), sec, L("seconds"));
    if (t > 0 && sec >= 1) return util::formatv(" %d %s", sec, L("seconds"));
    return util::formatv(" 0 %s", L("seconds"));
}

void careEvents::updateEggLock(bool locked, bool quiet) {
    auto s = scene();
    if (!s || gauges::inTutorial()) return;
    // The session is updated before any display and regardless of `quiet`, so the lock state does
    // not depend on a notice being shown.
    if (auto a = game::context()) a->session.set("disabledEgg", locked);
    if (locked) {
        s->hideInv();
        if (!quiet) {
            // For a locked egg, `updated` lies in the future; its distance from now is the time
            // left. If it has already passed, the notice reads 0 seconds.
            const double r = s->egg->data["updated"].toNumber(0) - wallNow();
            popups::openTemplate("Ok", tbl({{"title", tbl({{"text", L("eggLockedTitle")}})},
                                           {"body", tbl({{"text", L("eggLockedDesc") + lockTimeText(r) + "."}})}}));
        }
    } else {
        // A sleeping egg keeps the shelf its sleep put away; waking brings it back.
        if (!s->egg || !s->egg->isSleeping()) s->showInv();
        if (!quiet)
            popups::openTemplate("Ok", tbl({{"title", tbl({{"text", L("eggUnlockedTitle")}})},
                                           {"body", tbl({{"text", L("eggUnlockedDesc")}})}}));
    }
}

// ---- Attribute icons ----

void careEvents::attributeParticles(const Value& e) {
    auto s = scene();
    if (!s || s->visiting || !s->inv || !s->gamelayer || !s->actor) return;
    // An absent or empty `eggid` is accepted as the scene's egg; only a different id is turned
    // away.
    if (e["eggid"].isString() && !e["eggid"].str().empty() && e["eggid"].str() != s->egg->_id) return;
    // The event's two callbacks go to different places: `emitcb` to the emitter, and `donecb` to
    // the icon it creates, together with the value and picture.
    s->gamelayer->emit(tbl({{"name", "attributeEmitter"},
                            {"classes", fx::parteggattribute::kModulePath},
                            {"count", e["count"]},
                            {"rate", e["rate"]},
                            {"efn", e["emitcb"]},
                            {"emitDie", true},
                            // Untouchable: in the air and on the way to the meter an icon passes over the
                            // egg, the meters and each other, and a touch on it would also act below it.
                            {"pargs", tbl({{"id", "attributeIcon"},
                                           {"fn", e["donecb"]},
                                           {"value", e["value"]},
                                           {"icon", e["icon"]},
                                           {"notouch", true}})},
                            {"x", s->actor->x},
                            {"y", s->actor->y},
                            {"z", 20},
                            {"forMin", platform::arr({-300, 20, 800})},
                            {"forMax", platform::arr({300, 20, 800})},
                            {"offset", platform::arr({0, 0, 0})},
                            {"gMin", platform::arr({0, 0, -600})},
                            {"gMax", platform::arr({0, 0, -600})}}));
    // The icons are already on their way here, so switching the sound off by tuning does not
    // affect them.
    if (!gauges::tuningFlag("CARE_PARTICLE_PLAY_SOUND", true)) return;
    // The divisor must be above zero: `fmod` by zero gives NaN, and the sound would never play.
    const double mod = gauges::positiveTuning("CARE_PARTICLE_PLAY_MOD", 3);
    // Starting one below the divisor makes the first event audible. With 3 the counter begins at 2
    // and runs 3, 4, 5, 6, so the first, fourth and seventh events play the sound.
    if (particleCounter.isNil()) particleCounter = mod - 1;
    particleCounter = particleCounter.toNumber() + 1;
    if (std::fmod(particleCounter.toNumber(), mod) == 0)
        gauges::playSound(e["value"].toNumber(0) < 0 && gauges::tuningFlag("CARE_PARTICLE_PLAY_LOSS", true) ? "meter_balls_loss"
                                                                                                             : "meter_balls");
}

// ---- Seams ----

void installCareGauges() {
    fx::parteggattribute::registerClass();
    // The name is tested first, so the reading game is not added again if it is already
    // registered.
    if (auto& reg = qvl1000::classes(); !reg.has(std::string(util::kGameNamespace) + "." + microgames::mgReading::kModule))
        reg.add<microgames::mgReading>(std::string(util::kGameNamespace) + "." + microgames::mgReading::kModule);
    vGame::meterMaker() = [](vGame& host) {
        vGame::Meters m;
        auto& as = AS();
        // Keeps the gauges 160 units from the visible right edge. `screen.left` is negative when
        // the screen is wider than the content: with a width of 1000 and a left of -40, x is 1000
        // + 40 - 160 = 880.
        const double rx = as.content.width - as.screen.left - 160;
        Value eggv = Value(std::static_pointer_cast<platform::Object>(host.egg));
        auto ruler = comps::GrowthRuler::create(tbl({{"parent", gauges::asValue(host.mui)}, {"x", rx}, {"y", as.screen.bottom - 30}, {"egg", eggv}}));
        auto funnel = comps::CareFunnel::create(tbl({{"parent", gauges::asValue(host.mui)}, {"x", rx}, {"y", as.content.height * 0.6}, {"egg", eggv}}));
        m.careFunnel = funnel;
        m.growthRuler = ruler->group();
        // Null as long as the egg is ready for neither; the listeners for `evtEggReadyGrow` and
        // `evtEggReadyHatch` set it later.
        m.growButton = funnel->growButton->isVisible() ? funnel->growButton : funnel->hatchButton->isVisible() ? funnel->hatchButton : nullptr;
        std::weak_ptr<comps::CareFunnel> wf = funnel;
        std::weak_ptr<comps::GrowthRuler> wr = ruler;
        // The update holds both gauges weakly and skips a destroyed one, so a late frame is
        // harmless.
        m.update = [wf, wr] {
            if (auto f = wf.lock(); f && !f->destroyed()) f->update();
            if (auto r = wr.lock(); r && !r->destroyed()) r->update();
        };
        // These strong captures matter: `growthRuler` stores only the ruler's group, so within
        // these meters it is this closure that keeps the ruler object alive for `update`.
        m.destroy = [funnel, ruler] {
            funnel->destroy();
            ruler->destroy();
        };
        if (!comps::GrowthCloudAnimation::loaded()) comps::GrowthCloudAnimation::load();
        return m;
    };
}

}  // namespace game::views

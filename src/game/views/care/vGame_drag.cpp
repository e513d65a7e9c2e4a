// The care scene's item drags: the shelf's wiring, the dispatch of a drag to the open room's food
// handler or to the care microgame of the item's type, clearMG, the shelf's states, spells cast
// on a visit, the item-use count and the touch microgames that live with the scene.
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/data/items/ItemBase.h"
#include "game/data/items/dbmanager.h"
#include "game/comps/shelf/inventory.h"
#include "game/util/time/clock.h"
#include "game/views/care/careCombos.h"
#include "game/views/care/careInventory.h"
#include "game/views/care/svKitchen.h"
#include "game/views/care/svWardrobe.h"
#include "game/comps/shelf/invitem.h"
#include "game/comps/hud/superNav.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/db/DBTypes.h"
#include "game/comps/hud/EggNameBanner.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/microgames/microBase.h"
#include "game/microgames/registry.h"
#include "game/widgets/popups/base.h"
#include "game/popups/castSpell.h"
#include "game/util/require.h"
#include "game/util/l10n.h"
#include "game/views/care/vGame.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"
#include "platform/value/json.h"

namespace game::views {

using platform::tbl;
using platform::Value;

namespace {

using util::clock::gameMs;

// Gives the full name under which the class registry knows a module: the game's namespace, a dot,
// then for example "microgames.mgPoke".
std::string moduleOf(const std::string& module) { return std::string(util::kGameNamespace) + "." + module; }

}  // namespace

// Builds the shelf on the scene's iui group and returns null when the panel cannot be made. The
// actor's bubble, if there is one, is handed over as the only entry of blockCloseObjects; without
// it the list stays empty.
std::shared_ptr<careShelf> careInventory::make(vGame& host) {
    comps::dbmanager::instance()->load(std::vector<std::string>{"food", "hygene", "medicine", "books", "sleep", "spells"});
    Value blockers = platform::arr({});
    if (host.actor && host.actor->bubbleSprite) blockers.set(1, Value(host.actor->bubbleSprite));
    auto panel = comps::inventory::create(tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(host.iui))},
                                               {"x", 0},
                                               {"y", 0},
                                               {"blockCloseObjects", blockers}}));
    if (!panel) return nullptr;
    auto s = std::make_shared<careInventory>();
    s->panel = panel;
    return s;
}

void careInventory::show(bool infoDisabled) {
    // Set before show() so that the panel already has the flag when it opens.
    panel->infodisabled = infoDisabled;
    panel->show();
}

// The panel's "none" and an empty state both read as "closed"; other states pass through
// unchanged.
std::string careInventory::state() const { return panel->state == "none" || panel->state.empty() ? "closed" : panel->state; }

bool careInventory::isVisible() const { return panel->group() && panel->group()->isVisible(); }

// The right edge, in content coordinates, of the first tab that has a group. onInvDrop takes it as
// the border of the shelf: a spell must land to the right of it to be cast. With no such tab the
// border is a tenth of the content width, 32 on a width of 320.
double careInventory::firstTabRight() const {
    for (const auto& t : panel->tabs)
        if (t.group) return t.group->contentBounds().xMax;
    return AS().content.width * 0.1;
}

// Maps an item's type name to the module that handles its drag. Two types may share a module. When
// none of an item's types has a row here, onInvDrag logs a warning and starts nothing.
const std::vector<std::pair<std::string, std::string>>& vGame::mgames() {
    static const std::vector<std::pair<std::string, std::string>> table = {
        {"hygene", "microgames.mgCleaning"},
        {"books", "microgames.mgReading"},
        {"medicine", "microgames.mgConsume"},
        {"sleep", "microgames.mgConsume"},
    };
    return table;
}

void vGame::registerMicrogames() {
    // A maker that was set earlier stays in place; the real shelf is only the default.
    if (!shelfMaker()) shelfMaker() = careInventory::make;
    // Has to run before the scene creates a microgame: onInvDrag and makeTouchMicrogames both find
    // the classes by name in the registry.
    microgames::registerAll();
    svKitchen::registerClass();
    svWardrobe::registerClass();
}

// Connects the scene to its shelf in two ways: the shelf group's own events go straight to the
// onInv methods, while the runtime-wide "emit" is recorded by id in shelfListeners_. unwireShelf
// undoes both, and it needs inv still in place to reach the group.
void vGame::wireShelf() {
    auto g = inv ? inv->group() : nullptr;
    if (!g) return;
    std::weak_ptr<vGame> weak = self();
    // Binds a group event to a method. The scene is held weakly and checked for destruction at
    // each call, so an event that arrives late is dropped.
    auto on = [&](const char* name, void (vGame::*fn)(const Value&)) {
        g->addEventListener(name, [weak, fn](const Value& e) -> Value {
            if (auto s = weak.lock(); s && !s->destroyed()) ((*s).*fn)(e);
            return {};
        });
    };
    on("drag", &vGame::onInvDrag);
    on("dropped", &vGame::onInvDrop);
    on("statechange", &vGame::onInvChange);
    auto listen = [&](const char* name, std::function<void(vGame&, const Value&)> fn) {
        shelfListeners_.push_back(platform::runtime().addEventListener(name, [weak, fn](const Value& e) -> Value {
            if (auto s = weak.lock(); s && !s->destroyed()) fn(*s, e);
            return {};
        }));
    };
    // The game layer throws what an "emit" describes.
    listen("emit", [](vGame& s, const Value& e) {
        if (s.gamelayer) s.gamelayer->emit(e);
    });
}

void vGame::unwireShelf() {
    if (auto g = inv ? inv->group() : nullptr)
        for (const char* name : {"drag", "dropped", "statechange"}) g->removeEventListener(name);
    for (auto id : shelfListeners_) platform::runtime().removeEventListener(id);
    // Emptied so that a second call does not remove the same ids again.
    shelfListeners_.clear();
}

// Sets the open room's handler for food. An empty function sends food drags down the microgame
// path of onInvDrag instead.
void vGame::setDragFn(DragFn fn) { tmpDFN = std::move(fn); }

// Called for every step of a drag, the first one marked "started". Food goes to the room's handler
// at each step if one is set. For other items the first step picks and creates the microgame, and
// later steps are only passed on to it.
void vGame::onInvDrag(const Value& event) {
    auto proxy = event["item"].as<comps::InventoryItem>();
    if (!proxy || !proxy->item) return;
    const bool started = event["started"].truthy();
    if (started && proxy->ui && gamelayer && gamelayer->group()) {
        // Drawn over the room among the game objects, where it was.
        const double ox = proxy->ui->x(), oy = proxy->ui->y();
        auto at = proxy->ui->parent() ? proxy->ui->parent()->localToContent(ox, oy) : platform::Point{ox, oy};
        gamelayer->group()->insert(proxy->ui);
        auto local = gamelayer->group()->contentToLocal(at.x, at.y);
        proxy->ui->setPosition(local.x, local.y);
    }
    // A bit mask: an item can have several types at once.
    const uint32_t type = data::db::DBTypes::of(proxy->item->def["type"]);
    if (tmpDFN && (type & data::db::DBTypes::FOOD)) {
        // Runs a copy, because the handler may call setDragFn and so replace tmpDFN while it is
        // still running.
        auto fn = tmpDFN;
        fn(event);
        return;
    }
    if (started) {
        // Only one item microgame lives at a time. The previous one goes even if no module is
        // found for the new item.
        clearMG();
        std::string module;
        // The first of the item's types, in the order of VALUENAMES, that has a row in mgames()
        // decides. The tutorial bit is skipped, as it does not choose a microgame.
        for (const auto& [bit, typeName] : data::db::DBTypes::VALUENAMES()) {
            if (!(type & bit) || bit == data::db::DBTypes::TUTORIAL) continue;
            for (const auto& [name, mod] : mgames())
                if (name == typeName) module = mod;
            if (!module.empty()) break;
        }
        if (module.empty()) {
            Log::warn("Can't find minigame for item: {}", platform::jsonEncode(proxy->item->def));
            return;
        }
        auto made = qvl1000::classes().createAs<microgames::microBase>(
            moduleOf(module), tbl({{"host", Value(std::static_pointer_cast<platform::Object>(self()))},
                                   {"selected", Value(proxy)},
                                   {"room", sv ? Value(std::static_pointer_cast<platform::Object>(sv)) : Value()}}));
        if (!made) return;
        mg = made;
        mgName = module;
        // From here the touch microgames and tap-hold are off so that they do not compete with the
        // drag for the same touches; clearMG turns them on again.
        if (ticklemg) {
            ticklemg->stop();
            ticklemg->enable(false);
        }
        for (const auto& m : {pokemg, combomg})
            if (m) {
                m->stop();
                m->enabled = false;
            }
        if (nav) nav->disableTapHold();
        // The new microgame also gets the event that created it, so it sees the "started" step.
        mg->onDragging(event);
        return;
    }
    // Later steps of a drag. A microgame may have ended itself in the meantime, in which case the
    // rest of the drag is ignored.
    if (mg && !mg->destroyed()) mg->onDragging(event);
}

void vGame::clearMG(bool) {
    if (mg) {
        // mg is emptied before destroy() runs, so a call back into clearMG from there finds
        // nothing to destroy a second time. The local copy keeps the object alive until the end of
        // the block.
        auto m = mg;
        mg.reset();
        if (m->name == "mgSleep" && curroom == "playroom") {
            if (auto room = std::dynamic_pointer_cast<careSubView>(sv)) room->sleepMicrogameCleared();
            // A sleeping egg keeps its mood; a missing egg counts as awake.
            if (actor && !(egg && egg->isSleeping())) actor->setMood("default");
        }
        m->destroy();
        if (nav) nav->enableTapHold();
        if (ticklemg) ticklemg->enable(true);
        if (pokemg) pokemg->enabled = true;
        if (combomg) {
            combomg->enabled = true;
            // The combo microgame was stopped, not just disabled, when the item drag began, so it
            // needs a new start. During the tutorial it stays stopped.
            if (!combomg->isStarted() && !tutorialActive) combomg->start();
        }
    }
    mgName.clear();
}

void vGame::onInvDrop(const Value& event) {
    // Cleaning ends with the drop, but the microgame is removed a moment later rather than in the
    // middle of the drop event.
    if (mgName == "microgames.mgCleaning") later(1, [](vGame& s) { s.clearMG(); });
    auto proxy = event["item"].as<comps::InventoryItem>();
    // What follows concerns spells alone, and only once the shelf is no longer open.
    if (!proxy || !proxy->item || !inv || inv->isOpen()) return;
    if (proxy->item->def["src"].toString() != "spells") return;
    const double x = event["ev"]["x"].toNumber();
    // Dropped back on the shelf's strip: the spell is not cast and nothing is used up.
    if (x <= inv->firstTabRight()) return;
    if (!visiting) {
        Log::error("User should not be able to drop spells when not in visiting mode!");
        return;
    }
    // The popup answers later. The callback owns the item but holds the scene weakly, so a
    // confirmed spell is still taken from the player when the scene has gone; the event then
    // carries no egg.
    auto item = proxy->item;
    std::weak_ptr<vGame> weak = self();
    popups::castSpell::open(
        tbl({{"host", Value(std::static_pointer_cast<platform::Object>(self()))}, {"spell", item->id}, {"egg", egg ? egg->_id : ""}}),
        [weak, item](const Value& result) {
            auto s = weak.lock();
            const std::string state = result["state"].toString();
            if (state == "confirmed") {
                // The spell is spent only here, on confirmation. The other results leave the
                // player's count alone.
                if (auto u = data::models::sessionUser()) u->adjustItem(tbl({{"id", item->id}, {"count", -1}}));
                platform::runtime().dispatchEvent(tbl({{"name", "evtItemUsed"}, {"egg", s ? Value(s->egg) : Value()}, {"item", Value(item)}, {"def", item->def}}));
            } else if (state == "cancelled") {
            } else if (state == "refused") {
                popups::openTemplate("Ok", tbl({{"title", tbl({{"text", L("SPELL_BLOCKED_TITLE")}})},
                                                {"body", tbl({{"text", L("SPELL_BLOCKED_BODY")}})}}));
            } else if (state == "error") {
                popups::openNestaraResultDialog(result["code"]);
            } else {
                Log::error("Invalid result state received from cast spell popup: {}", state);
            }
        });
}

void vGame::onInvChange(const Value& event) {
    const std::string state = event["state"].toString();
    if (state == "open") {
        // Set to a moment ahead on the game clock: opened at 10000 with the default of 2000, it
        // becomes 12000. Closing puts it back to 0.
        egglooktime = gameMs() + data::models::tuning("eggLookAroundTime", 2000);
        if (nav) nav->clear();
        // Deferred, so that the microgame is not destroyed while the shelf is still reporting its
        // change.
        later(1, [](vGame& s) { s.clearMG(); });
    } else if (state == "closing") {
        if (actor) actor->poseNormal();
        egglooktime = 0;
    }
}

void vGame::evtInventoryOpened(const Value& event) {
    if (iui) iui->toFront();
    Value req = egg ? egg->getActiveRequest() : Value();
    // The actor reacts when the opened tab is the kind the egg is asking for. The test for an
    // empty kind matters: without it, a request with no kind would match an event with no tab.
    if (req.isTable() && actor && !req["kind"].toString().empty() && req["kind"].toString() == event["tab"].toString())
        actor->queueAnimFile("data.animations.request_egg_excitement");
}

// Shows the egg's reaction when an item leaves the shelf while a request is active: excited for
// the requested item, confused for another. An event without an item has an empty id, which must
// not match a request without a name.
void vGame::onDragOut(const Value& event) {
    if (!event["dragOut"].truthy() || !actor || !egg) return;
    Value req = egg->getActiveRequest();
    if (!req.isTable()) return;
    auto proxy = event["item"].as<comps::InventoryItem>();
    const std::string id = proxy && proxy->item ? proxy->item->id : "";
    actor->setMood(!id.empty() && id == req["name"].toString() ? "superexcited" : "confused");
    actor->setMood("default", data::models::tuning("EGGPREF_INCORRECT_ITEM_REACTION_TIME", 2000));
}

// Accepts either an item object or a plain table with an "id". The first use of an item counts
// from 0 to 1, and the user is saved after each use; without an id or a user nothing is recorded.
void vGame::incrementItemUsage(const Value& event) {
    Value item = event["item"];
    std::string id;
    if (auto obj = item.as<comps::ItemBase>()) id = obj->id;
    else id = item["id"].toString();
    auto u = data::models::sessionUser();
    if (id.empty() || !u) return;
    if (!u->data["itemsUsed"].isTable()) u->data.set("itemsUsed", tbl({}));
    Value used = u->data["itemsUsed"];
    used.set(id, used[id].toNumber(0) + 1);
    u->save();
}

// Registers the scene's runtime listeners first and only then creates the touch microgames, so a
// scene without an actor still hears the shelf, item and system events.
void vGame::makeTouchMicrogames() {
    std::weak_ptr<vGame> weak = self();
    auto listen = [&](const char* name, std::function<void(vGame&, const Value&)> fn) {
        // These ids go to listeners_, not shelfListeners_, so unwireShelf leaves them connected.
        listeners_.push_back(platform::runtime().addEventListener(name, [weak, fn](const Value& e) -> Value {
            if (auto s = weak.lock(); s && !s->destroyed()) fn(*s, e);
            return {};
        }));
    };
    listen("evtInventoryOpened", [](vGame& s, const Value& e) { s.evtInventoryOpened(e); });
    // The open shelf and the wallet it brings would lie over the name banner: it steps aside.
    listen("evtInventoryOpened", [](vGame& s, const Value&) {
        if (s.banner && s.banner->ui) s.banner->ui->setVisible(false);
    });
    listen("evtInventoryClosed", [](vGame& s, const Value&) {
        if (s.banner && s.banner->ui) s.banner->ui->setVisible(true);
    });
    // This is the runtime's "drag"; the one wired in wireShelf comes from the shelf's group and
    // goes to onInvDrag.
    listen("drag", [](vGame& s, const Value& e) { s.onDragOut(e); });
    listen("evtItemUsed", [](vGame& s, const Value& e) { s.incrementItemUsage(e); });
    // Coins in flight are the player's before the game is saved away.
    listen("system", [](vGame& s, const Value& e) {
        const std::string type = e["type"].toString();
        if (type != "applicationSuspend" && type != "applicationExit") return;
        s.creditCoinsInFlight();
        if (auto u = data::models::sessionUser()) u->save();
    });
    if (!actor) return;
    Value opts = tbl({{"host", Value(std::static_pointer_cast<platform::Object>(self()))}, {"debug", false}});
    auto& reg = qvl1000::classes();
    // A class that is not registered leaves its pointer empty, and so does the tuning switch for
    // the combos. Code that uses the three must test them first.
    if (reg.has(moduleOf("microgames.mgTickle2")))
        ticklemg = reg.createAs<microgames::microBase>(moduleOf("microgames.mgTickle2"), opts);
    if (reg.has(moduleOf("microgames.mgPoke")))
        pokemg = reg.createAs<microgames::microBase>(moduleOf("microgames.mgPoke"), opts);
    if (data::models::tuningValue("GESTURE_MICROGAME_AVAILABLE").truthy() && reg.has(moduleOf("microgames.mgCombos")))
        combomg = reg.createAs<microgames::microBase>(moduleOf("microgames.mgCombos"), opts);
    // Off until the scene starts outside the care tutorial.
    const bool on = !tutorialActive;
    if (ticklemg) ticklemg->enable(on);
    if (pokemg) pokemg->enabled = on;
    if (combomg) combomg->enabled = on;
    if (combomg) comboScene = careCombos::create(*this);
    if (combomg && on) combomg->start();
}

void vGame::updateMicrogames() {
    if (mg) {
        if (mg->destroyed()) {
            if (nav) nav->enableTapHold();
            mg.reset();
        } else {
            // The local copy keeps the microgame alive through its own update, which may lead to
            // clearMG and empty mg.
            auto m = mg;
            m->update();
        }
    }
    // The braces copy the three pointers, so each object lasts through the loop even if its member
    // is reset on the way.
    for (const auto& m : {ticklemg, pokemg, combomg})
        if (m && !m->destroyed()) m->update();
}

void vGame::destroyMicrogames() {
    // Comes first because clearMG switches the touch microgames back on and may start the combos;
    // they are destroyed only after that.
    clearMG(true);
    if (comboScene) comboScene->destroy();
    comboScene.reset();
    // Goes through the members' addresses so that reset() empties the members themselves. Each is
    // already empty when its object's destroy() runs.
    for (auto* m : {&ticklemg, &pokemg, &combomg})
        if (*m) {
            auto keep = *m;
            m->reset();
            keep->destroy();
        }
}

platform::DisplayObjectPtr vGame::mgNavButton() const { return navButton; }

// Restarts the idle wait from now, but only if one is running: 0 means there is none, and it stays
// 0. The result tells the caller which case it was.
bool vGame::mgRestartIdleWait(double now) {
    if (inactiveTimer == 0) return false;
    inactiveTimer = now;
    return true;
}

}  // namespace game::views

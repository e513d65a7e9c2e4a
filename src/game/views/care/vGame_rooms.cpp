// The care scene's rooms: the switch between rooms and minigames, themed backgrounds and
// foregrounds, the slide operations and the navigation bar's wiring.
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/comps/actor/addonStickerTracker.h"
#include "game/context.h"
#include "game/addons/addonWatch.h"
#include "game/addons/addonEggPrefs.h"
#include "game/comps/hud/coinDisplay.h"
#include "game/comps/hud/superNav.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/HouseData.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/data/rooms.h"
#include "game/util/downloadedFiles.h"
#include "game/util/l10n.h"
#include "game/util/require.h"
#include "game/views/care/svPlayroom.h"
#include "game/addons/addonEnvEffects.h"
#include "game/views/care/svStandIn.h"
#include "game/views/care/vGame.h"
#include "game/views/care/vGameCare.h"
#include "platform/core/engine.h"

namespace game::views {

using platform::tbl;
using platform::Value;
namespace disp = platform::display;

namespace {

// Falls back to "standard" in three cases: no signed-in user, no houseType in the user's data, and
// a houseType stored as an empty string. Callers can therefore index tables and build paths with
// the result without testing it.
std::string userHouseType() {
    auto u = data::models::sessionUser();
    std::string t = u ? u->data["houseType"].toString("standard") : "standard";
    return t.empty() ? "standard" : t;
}

// The house type's entry, the standard one when the type has none.
Value houseEntry(const std::string& type) {
    Value e = data::HouseData::HTYPES()[type];
    return e.isTable() ? e : data::HouseData::HTYPES()["standard"];
}

// Gives the localised game name that leaveMinigame puts in a shared egg's activity feed. A key not
// listed here, such as "sleepmg", comes out as the plain words "a game"; leaveMinigame makes no
// feed entry for that one.
std::string feedName(const std::string& key) {
    if (key == "rorarizariz") return L("MINIGAME_DISPLAY_NAME_RORARIZARIZ");
    if (key == "dovovazadev") return L("MINIGAME_DISPLAY_NAME_EGG_2048");
    if (key == "rirevide") return L("MINIGAME_DISPLAY_NAME_PATTY_EGG");
    if (key == "eggbalance") return L("MINIGAME_DISPLAY_NAME_EGG_BALANCE");
    if (key == "dozodaderidav") return L("MINIGAME_DISPLAY_NAME_EGG_FASHION");
    if (key == "vuvirezu") return L("MINIGAME_DISPLAY_NAME_SPACE_EGG");
    return "a game";
}

// These rooms are also written to the egg's own session, which setBG reads back before a first
// room is set. The bedroom is not among them, so going there updates only the app's session.
bool isRememberedRoom(const std::string& r) {
    return r == "playroom" || r == "bathroom" || r == "kitchen" || r == "wardrobe";
}

}  // namespace

bool vGame::isMinigame(const std::string& key) { return data::rooms::isMinigame(key); }

// Counts live in the app context and not in the egg. The table is made on the first call with the
// known games at 0, then the played key goes up by one; without a context nothing is counted.
void vGame::trackMinigamePlays(const std::string& key) {
    auto app = game::context();
    if (!app) return;
    if (!app->minigamePlays.isTable()) {
        app->minigamePlays = tbl({});
        for (const char* k : {"eggbalance", "rorarizariz", "dovovazadev", "rirevide", "vuvirezu", "dozodaderidav", "sleepmg"})
            app->minigamePlays.set(k, 0);
    }
    const double n = app->minigamePlays[key].toNumber() + 1;
    app->minigamePlays.set(key, n);
    Log::debug("vGame: {} played {} times", key, n);
}

// Central switch for rooms and minigames. It first closes down what the old place needs, then runs
// enterMinigame or enterRoom for the shared widgets, and finally swaps the sub-view, at once when
// immediate is set or else through the load screen. Calls on a destroyed or leaving scene are
// ignored.
void vGame::gotoRoom(const std::string& name, bool immediate, const std::string& mood, double energy, int tab) {
    if (destroyed() || leaving) return;
    auto app = game::context();
    util::resetRequireSentinels();
    // Going to the current room does nothing, except for "vuvirezu", which may be entered again
    // from itself and so restarts.
    if (name == curroom && name != "vuvirezu") return;
    // The watch gets a new egg picture only on a move between two ordinary rooms: the first room
    // of the scene and any step into or out of a minigame are left out.
    if (!curroom.empty() && !isMinigame(curroom) && !isMinigame(name)) addons::addonWatch::instance()->sendEggImage(actor);
    if (app && app->coind) {
        app->coind->houseautohidetime.reset();
        app->coind->bankautohidetime.reset();
        app->coind->hide();
    }
    prevroom = curroom;
    if (gift) gift->setVisible(false);
    // Must run while curroom still names the game being left, since leaveMinigame uses it for the
    // feed text and for matching the egg's request.
    if (inMinigame()) leaveMinigame();
    if (isMinigame(name)) enterMinigame();
    else enterRoom(name);
    // The house weather plays in the rooms (its sounds only) and pauses for a minigame.
    if (app && app->enveffects) {
        if (isMinigame(name)) app->enveffects->pauseWeather("game");
        else app->enveffects->resumeWeather("game");
    }
    // expiredRequestDelayed holds the name of a place. Going to that place keeps the request alive
    // for now; going anywhere else expires the preference. If the egg has no active request any
    // more, the note is simply dropped.
    if (!expiredRequestDelayed.empty()) {
        Value req = egg->getActiveRequest();
        if (!req.isTable()) expiredRequestDelayed.clear();
        else if (name != expiredRequestDelayed) {
            if (app && app->manager && app->manager->eggPrefs) app->manager->eggPrefs->expirePreference(egg);
            expiredRequestDelayed.clear();
        }
    }
    if (data::rooms::isRoom(name)) {
        toroom = name;
        // Worked out before curroom is overwritten, because it needs both ends of the move. It
        // stays empty for the first room, and the slide methods below treat an empty direction as
        // no slide.
        moveDirection = curroom.empty() ? "" : data::rooms::direction(curroom, name);
        if (app) app->session.set("room", name);
        if (isRememberedRoom(name)) egg->session.set("room", name);
        Log::debug("vGame: room {} (from {})", name, curroom.empty() ? "none" : curroom);
        // On this path curroom changes only after the sub-view is built. While the sub-view is
        // being built, toroom already names the new room, and getThemedBG and getThemedFG prefer
        // toroom, so they pick the new room's pictures.
        if (immediate) {
            destroySubView();
            resetActor(mood);
            buildSubView(name);
            curroom = name;
            toroom.clear();
            ui->setVisible(true);
            if (tab > 0) {
                if (auto own = std::dynamic_pointer_cast<svStandIn>(sv); own && own->ownShelf) own->ownShelf->selectIdx(tab);
                else if (auto* sub = dynamic_cast<careSubView*>(sv.get()); sub && sub->roomShelf()) sub->roomShelf()->selectIdx(tab);
                else if (inv) inv->selectIdx(tab);
            }
            Log::info("vGame: room opened: {}", name);
            util::downloadedFiles::entered(name);
            platform::runtime().dispatchEvent(tbl({{"name", "evtRoomOpened"}, {"room", name}}));
        } else {
            // Here curroom changes before the load screen, so a second request for the same room
            // returns early at the top while the first is still waiting.
            curroom = name;
            // The load screen may call back after the scene has gone. The weak pointer and the
            // destroyed() test make the callback do nothing then, and the callback does not keep
            // the scene alive.
            std::weak_ptr<vGame> weak = std::static_pointer_cast<vGame>(shared_from_this());
            auto rest = [weak, name, mood] {
                auto s = weak.lock();
                if (!s || s->destroyed()) return;
                s->ui->setVisible(true);
                s->destroySubView();
                s->resetActor(mood);
                s->buildSubView(name);
                s->toroom.clear();
                Log::info("vGame: room opened: {}", name);
                util::downloadedFiles::entered(name);
                platform::runtime().dispatchEvent(tbl({{"name", "evtRoomOpened"}, {"room", name}}));
            };
            // Without an app context there is no load screen to wait for, so the swap runs
            // immediately.
            if (app) app->showLoad(true, rest);
            else rest();
        }
    }
    // The energy is given as four equal items: a value of 20 applies 5 four times. Zero applies
    // nothing, and a negative value goes through the same way.
    if (energy != 0)
        for (int i = 0; i < 4; ++i) egg->applyItem(tbl({{"energy", energy * 0.25}}));
    // The creation time comes from "created", or from "creationTime" when the first is absent. A
    // shared egg whose creation time lies within 5 seconds of the wall clock is passed over.
    const double created = egg->data["created"].toNumber(egg->data["creationTime"].toNumber());
    const double now = platform::engine().clock.wallSeconds();
    if (egg->data["isMultiplayer"].truthy() && egg->multiplayerSave && std::fabs(created - now) > 5) {
        // Shared eggs: the online services answer as absent here; the change stays marked for them.
        Log::info("vGame: shared egg {} has changes to send; no online service", egg->_id);
    }
    if (actor && actor->modified) actor->modified = false;
}

// Undoes what enterMinigame paused and settles the game's result with the egg. It relies on
// curroom still being the game, so it has to be called before the room changes.
void vGame::leaveMinigame() {
    auto app = game::context();
    // Only shared eggs have feed entries here, and "sleepmg" is left out of the feed.
    if (egg->data["isMultiplayer"].truthy() && curroom != "sleepmg")
        egg->addToActivityFeed(data::models::tuningValue("MP_ACTIVITY_GAME"), platform::arr({feedName(curroom)}));
    if (app && app->manager && app->manager->eggPrefs) app->manager->eggPrefs->resumeRequests();
    Value req = egg->getActiveRequest();
    // Playing the requested game fulfils the request, whatever it earned.
    if (care && req.isTable() && req["kind"].toString() == "minigame" && req["name"].toString() == curroom)
        care->startFulfilledTransition();
    if (navButton) navButton->setAlpha(1);
    // The lying sticker takes part again; it shows once the room has settled.
    if (stickerFromAddonStickerTracker) {
        if (auto t = addons::addonStickerTracker::instance()) t->setDroppedActive(true);
        // The sticker can be removed during the half second before it shows, so the timer holds it
        // weakly and checks isRemoved() before touching it.
        std::weak_ptr<platform::DisplayObject> ws = stickerFromAddonStickerTracker;
        platform::engine().timers.performWithDelay(500, [ws](const Value&) {
            if (auto st = ws.lock(); st && !st->isRemoved()) st->setVisible(true);
        });
    }
    platform::runtime().dispatchEvent(tbl({{"name", "evtMinigameLeft"}, {"egg", Value(egg)}}));
}

// Clears the screen for a game: meters, buttons, inventory panel and navigation go, and the egg's
// requests pause. Each thing switched off here needs its counterpart in leaveMinigame or
// enterRoom, so a new widget hidden here should be brought back in one of them.
void vGame::enterMinigame() {
    auto app = game::context();
    hideCoin();
    completeEmitters();
    hideMeters();
    if (heartButton) heartButton->setVisible(false);
    if (nui) nui->setVisible(false);
    if (app && app->manager && app->manager->eggPrefs) app->manager->eggPrefs->pauseRequests();
    if (actor && actor->eggPrefLayer) actor->eggPrefLayer->setVisible(false);
    destroyInvPanel();
    if (nav) {
        nav->clear();
        nav->disable();
    }
    // The button is made transparent here and not hidden with setVisible; leaveMinigame sets the
    // alpha back to 1.
    if (navButton) navButton->setAlpha(0);
    if (dbui) dbui->setVisible(false);
    if (dbToggle) dbToggle->setVisible(false);
    if (stickerFromAddonStickerTracker) {
        // The tracker is told that the dropped sticker is inactive as well as the picture being
        // hidden. leaveMinigame reactivates the tracker first and shows the picture 500 ms later.
        if (auto t = addons::addonStickerTracker::instance()) t->setDroppedActive(false);
        stickerFromAddonStickerTracker->setVisible(false);
    }
    platform::runtime().dispatchEvent(tbl({{"name", "evtMinigameStarted"}}));
}

// Puts the shared widgets back for an ordinary room, whether the scene comes from a game or from
// another room. It runs before the new sub-view is built, so the inventory panel already exists by
// then.
void vGame::enterRoom(const std::string& name) {
    if (name == "wardrobe") completeEmitters();
    if (name != "wardrobe") {
        if (mui) mui->setVisible(true);
        if (nui) nui->setVisible(true);
    }
    createInvPanel();
    // The navigation bar stays as it is until the user's tutorial is marked done, so entering a
    // room during the tutorial does not open it up.
    if (nav && sessFlagDone()) nav->enable();
    // A request met by a minigame is announced on the first room entered afterwards. Clearing the
    // name straight after the event keeps it from being announced again in the next room.
    if (!minigameRequestFulfilled.empty()) {
        platform::runtime().dispatchEvent(
            tbl({{"name", "evtMinigamePlayed"}, {"minigame", minigameRequestFulfilled}, {"egg", Value(egg)}}));
        minigameRequestFulfilled.clear();
    }
    showMeters();
    if (heartButton) heartButton->setVisible(true);
    if (nui) nui->setVisible(true);
    // The request layer returns only when the egg has an active request; otherwise it stays hidden
    // after a game.
    if (actor && actor->eggPrefLayer && egg->getActiveRequest().isTable()) actor->eggPrefLayer->setVisible(true);
    // The wardrobe's panel and buttons take the screen's edges, where the developer aids sit.
    const bool dressing = name == "wardrobe";
    if (dbToggle) dbToggle->setVisible(!dressing);
    if (dbgroup) dbgroup->setVisible(!dressing);
    if (dressing && dbui) dbui->setVisible(false);
}

// False when no user is signed in, which keeps the navigation bar from being enabled in that case
// too.
bool vGame::sessFlagDone() const {
    auto u = data::models::sessionUser();
    return u && u->sess("tutAll").toString() == "done";
}

// Puts the egg back on its stored place (oax, oay), since the last room may have moved it. An
// empty mood means "default". update() comes last so that it works with the new place and mood.
void vGame::resetActor(const std::string& mood) {
    if (!actor) return;
    actor->x = oax;
    actor->y = oay;
    actor->setMood(mood.empty() ? "default" : mood);
    actor->update();
}

// The inventory's selection, scroll position and info are dropped from the session even when there
// is no sub-view, so the next room does not start with the old room's shelf state.
void vGame::destroySubView() {
    if (auto app = game::context())
        for (const char* k : {"inventoryIdx", "inventoryScrollY", "inventoryInfo"}) app->session.set(k, Value());
    if (!sv) return;
    auto old = sv;
    // The member is emptied before destroy() runs, so code reached during the teardown finds no
    // sub-view instead of one half destroyed. The local pointer keeps the object alive until the
    // call ends.
    sv.reset();
    old->destroy();
}

// Creates the room's sub-view by class name through the registry and passes it this scene as host,
// the ui group as parent and the room's key. While the constructor function runs sv is still
// empty. An unknown class is logged and leaves sv empty, so users of sv must test it.
void vGame::buildSubView(const std::string& name) {
    const std::string module = data::rooms::moduleOf(name);
    auto made = qvl1000::classes().create(game::Context::viewModule(module),
                                        tbl({{"host", Value(std::static_pointer_cast<platform::Object>(shared_from_this()))},
                                             {"parent", Value(std::static_pointer_cast<platform::Object>(ui))},
                                             {"roomKey", name}}));
    if (!made) Log::error("vGame: no sub-view {} for the room {}", module, name);
    sv = made;
}

// Turns a picture name into a path. Without a source the name comes from the house type's
// background for the current or coming room; a minigame has no such default and gets an empty
// string. Source "bg1" with minigame "eggbalance" gives "art/minigames/eggbalance/bg1.png";
// without a minigame, in a standard house, it gives "art/neighborhood/houses/mushroom/bg1.png".
std::string vGame::getThemedBG(const std::string& source, const std::string& minigame, bool jpg) {
    std::string src = source;
    const std::string type = userHouseType();
    if (src.empty()) {
        if (!minigame.empty()) return "";
        const std::string room = toroom.empty() ? curroom : toroom;
        Value entry = houseEntry(type)["backgrounds"][room];
        if (!entry.isString()) {
            Log::error("vGame:getThemedBG() - Could not get background for room {}", room.empty() ? "none" : room);
            return "";
        }
        src = entry.str();
    }
    // Two house types are stored in folders with other names; the rest use the type itself as the
    // folder.
    std::string folder = type == "standard" ? "mushroom" : type == "haunted" ? "haunted_house" : type;
    // The art tool writes PNG, so the ".jpg" pictures of the rooms are PNGs.
    if (minigame.empty()) return "art/neighborhood/houses/" + folder + "/" + src + ".png";
    return "art/minigames/" + minigame + "/" + src + (jpg ? ".png" : ".png");
}

// Replaces the background and the empty sky group behind it. The old pair is removed before the
// new path is known, so a failure returns null and leaves the scene without a background.
platform::DisplayObjectPtr vGame::setBG(const std::string& source, const std::string& minigame, bool jpg, bool centred) {
    if (!bground) return nullptr;
    if (bg) bg->removeSelf();
    if (sky) sky->removeSelf();
    bg.reset();
    sky.reset();
    if (toroom.empty() && curroom.empty()) toroom = "playroom";
    // Until a first room is set, a room saved in the egg's session takes precedence over toroom,
    // including the playroom chosen just above.
    if (egg && egg->session["room"].isString() && curroom.empty()) toroom = egg->session["room"].str();
    const std::string path = getThemedBG(source, minigame, jpg);
    if (path.empty()) return nullptr;
    auto img = disp::newImage(bground, path);
    if (!img) {
        Log::error("Minigame background path or filename not set up properly! bgName={} src={} minigame={}", path,
                   source.empty() ? "none" : source, minigame.empty() ? "none" : minigame);
        return nullptr;
    }
    img->name = "bg";
    auto& as = AS();
    if (centred) img->setPosition(as.content.width * 0.5, as.content.height * 0.5 + as.screen.top / 2);
    else img->setPosition(as.content.centerX, (as.content.height - 80) / 2);
    img->toBack();
    sky = disp::newGroup(bground);
    sky->name = "sky";
    // Sent to the back after the picture, so the sky group ends up behind it.
    sky->toBack();
    bg = img;
    return img;
}

// Foregrounds depend on the room and house type like backgrounds, but all lie in one folder. A
// room without an entry gives an empty string, which setFG reports as an error.
std::string vGame::getThemedFG(const std::string& source) {
    std::string src = source;
    if (src.empty()) {
        const std::string room = toroom.empty() ? curroom : toroom;
        Value entry = houseEntry(userHouseType())["foregrounds"][room];
        if (!entry.isString()) return "";
        src = entry.str();
    }
    return "art/menus/" + src + ".png";
}

platform::DisplayObjectPtr vGame::setFG(const std::string& source) {
    if (!fgui) return nullptr;
    if (fg) fg->removeSelf();
    fg.reset();
    const std::string path = getThemedFG(source);
    auto img = path.empty() ? nullptr : disp::newImage(fgui, path);
    if (!img) {
        Log::error("Foreground path not set up properly!");
        return nullptr;
    }
    auto& as = AS();
    img->name = "fg";
    // Puts the picture's lower edge on the bottom of the content area: with a height of 640 and a
    // picture 100 high, its centre is at 590.
    img->setPosition(as.content.centerX, as.content.height - img->contentHeight() / 2);
    fg = img;
    return img;
}

// Collects the objects of the room being left into one group, so they can slide as a unit. The
// group is made on first use, and further calls add to it until the slide ends and removes it.
// Null entries are skipped.
void vGame::setOldScene(const std::vector<platform::DisplayObjectPtr>& objects) {
    if (!oldScene) {
        oldScene = disp::newGroup(ui);
        oldScene->name = "oldScene";
    }
    for (const auto& o : objects)
        if (o) oldScene->insert(o);
}

// Slides the old room out and then drops its group. A move without a direction only makes the
// group visible and leaves it in place.
void vGame::moveOldSceneOffScreen() {
    if (!oldScene) return;
    oldScene->setVisible(true);
    if (moveDirection.empty()) {
        Log::debug("vGame: no direction to slide the old room");
        return;
    }
    auto& as = AS();
    // The old room travels as far as the background stands from its resting place, so both cover
    // the same distance. With the background at x = 1480 and a centre of 480, "left" moves the old
    // scene by -1000. Without a background the distance is 0.
    const double dx = bg ? std::fabs(bg->x() - as.content.centerX) : 0;
    const double dy = bg ? std::fabs(bg->y() - (as.content.height - 80) / 2) : 0;
    double tx = oldScene->x(), ty = oldScene->y();
    if (moveDirection == "left") tx -= dx;
    else if (moveDirection == "right") tx += dx;
    else if (moveDirection == "up") ty -= dy;
    else if (moveDirection == "down") ty += dy;
    platform::TransitionOptions o;
    // The slide waits 225 ms and runs for 875 ms, so it ends 1100 ms after the call.
    // moveBGOnScreen uses the same values; different ones would make the movements drift apart.
    o.time = 875;
    o.delay = 225;
    std::weak_ptr<vGame> weak = std::static_pointer_cast<vGame>(shared_from_this());
    o.onComplete = [weak](const platform::TweenablePtr&) {
        if (auto s = weak.lock(); s && s->oldScene) {
            s->oldScene->removeSelf();
            s->oldScene.reset();
        }
    };
    platform::engine().transitions.to(oldScene, {{"x", tx}, {"y", ty}}, o);
}

// Shifts the oldScene group, not bg, by its own full size against the direction of travel: for
// "left" it jumps right by its width. There is no animation here; moveBGOnScreen then slides the
// group from there.
void vGame::moveBGOffScreen() {
    if (!oldScene || moveDirection.empty()) return;
    const double w = oldScene->contentWidth(), h = oldScene->contentHeight();
    if (moveDirection == "left") oldScene->setX(oldScene->x() + w);
    else if (moveDirection == "right") oldScene->setX(oldScene->x() - w);
    else if (moveDirection == "up") oldScene->setY(oldScene->y() + h);
    else if (moveDirection == "down") oldScene->setY(oldScene->y() - h);
}

// Slides the oldScene group to the resting place of a room background. Unlike
// moveOldSceneOffScreen it keeps the group afterwards.
void vGame::moveBGOnScreen() {
    if (!oldScene || moveDirection.empty()) return;
    auto& as = AS();
    platform::TransitionOptions o;
    o.time = 875;
    o.delay = 225;
    platform::engine().transitions.to(oldScene, {{"x", as.content.centerX}, {"y", (as.content.height - 80) / 2}}, o);
}

// Builds the navigation bar once; a second call, a visit to someone else's egg, or a scene without
// its background group leaves things as they are.
void vGame::createSuperNav() {
    if (nav || visiting || !bground) return;
    std::weak_ptr<vGame> weak = std::static_pointer_cast<vGame>(shared_from_this());
    comps::superNav::Options o;
    o.housetype = userHouseType();
    // A house type with no bar art of its own gets the standard bar.
    if (comps::superNav::artName(o.housetype).empty()) o.housetype = "standard";
    o.parent = bground;
    o.parentui = ui;
    // The scene owns the bar and the bar holds this callback, so a strong pointer here would keep
    // both alive for good.
    o.callback = [weak](const std::string& room) {
        if (auto s = weak.lock(); s && !s->destroyed()) s->onNavClick(room);
    };
    nav = comps::superNav::create(o);
    if (!nav) return;
    nav->group->name = "superNav";
    nav->toFront();
    if (egg && egg->isSleeping()) nav->sleepMode();
}

// Every tap on the bar first closes what may be open over the room. The inventory comes back
// except during the tutorial. The nursery is another view and not a room of this scene, so it is
// reached through the load screen and gotoRoom is never called for it.
void vGame::onNavClick(const std::string& room) {
    auto app = game::context();
    if (nav) nav->clear();
    clearMG();
    if (!(app && app->session["intutorial"].truthy())) showInv();
    if (room == "nursery") {
        if (app)
            app->showLoad([] {
                if (auto a = game::context()) a->gotoView("views.vNursery");
            });
        return;
    }
    gotoRoom(room, true);
}

// Leaving for the nursery with an egg in the "preFeral" state sets blockFeral in the egg's
// session. The flag is not cleared here.
void vGame::evtSupernavButtonPressed(const Value& event) {
    if (event["room"].toString() == "nursery" && egg && egg->getStatus() == "preFeral") egg->session.set("blockFeral", true);
}

// Keeps the ui group unrotated at the origin and passes the turn on only in the listed rooms; the
// wardrobe and the minigames get no event. The angle changes sign on the way: a delta of 90 is
// sent as -90.
void vGame::orientation(const Value& event) {
    if (ui) {
        ui->setRotation(0);
        ui->setPosition(0, 0);
    }
    const std::string room = game::context() ? game::context()->session["room"].toString() : "";
    if (room == "nursery" || room == "playroom" || room == "bathroom" || room == "bedroom" || room == "kitchen")
        platform::runtime().dispatchEvent(
            tbl({{"name", "onOrientationChange"}, {"type", "landscape"}, {"delta", -event["delta"].toNumber()}}));
}

// Has to run before the scene is opened, because both the scene and the sub-views made in
// buildSubView are looked up in the registry by name.
void vGame::registerAll() {
    auto& reg = qvl1000::classes();
    reg.add(kModulePath, [](const Value& o) -> std::shared_ptr<qvl1000::qvClassBase> { return create(o); });
    registerMicrogames();
    svPlayroom::registerClasses();  // playroom, bathroom and bedroom
    svStandIn::registerAll();
    installCareGauges();
}

}  // namespace game::views

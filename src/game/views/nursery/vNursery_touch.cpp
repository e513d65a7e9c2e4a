// Basket touches and the launch: opening the front egg in the care scene, a shared egg's checks,
// the back door to the backyard and the adopt buttons of empty baskets.
#include "framework/Lumarind/lmLog.h"
#include "game/context.h"
#include "game/addons/addonAudio.h"
#include "game/addons/addonDialog.h"
#include "game/addons/addonEggPrefs.h"
#include "game/online/addonNestara.h"
#include "game/comps/dialogs/dialogEggActivityFeed.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/util/l10n.h"
#include "game/views/nursery/nurseryCommon.h"
#include "game/views/nursery/vNursery.h"
#include "game/widgets/button.h"
#include "game/widgets/infobubble.h"
#include "platform/core/engine.h"
#include "platform/display/display.h"
#include "platform/display/touch.h"

namespace game::views {

using platform::tbl;
using platform::Value;
using namespace nurseryCommon;
namespace N = nursery;

namespace {

// Whether a part of the basket that the player can see lies under (x, y).
bool shownAt(const platform::GroupPtr& basket, double x, double y) {
    // A hit counts once the opacities multiplied from it up to just below the basket exceed 0.05,
    // so a part at 0.2 inside a holder at 0.2 gives 0.04 and is passed over. Groups are skipped
    // because they draw nothing themselves. If the climb runs out of parents, the hit belongs to
    // something else and the next one is tried.
    for (const auto& hit : platform::display::hitTest(platform::display::stage(), x, y)) {
        if (hit->isGroup()) continue;
        double alpha = 1;
        platform::DisplayObjectPtr o = hit;
        for (; o && o != basket; o = o->parent()) alpha *= o->alpha();
        if (o && alpha > 0.05) return true;
    }
    return false;
}

}  // namespace

// The result says whether this basket used up the event; false lets it travel on. A tap is
// remembered between events in `ct` (the basket group touched) and `tid` (the finger), set on
// began and read again on ended, so a release opens something only where the same basket took the
// press.
bool vNursery::onBasketTouch(int index, const Value& e) {
    if (!senabled || !benabled) return false;
    auto* b = basketAt(index);
    if (!b) return false;
    const auto target = e["target"].as<platform::DisplayObject>();
    const std::string phase = e["phase"].toString();
    // The frontmost basket under the finger takes the touch: a basket behind it or the back door
    // never sees it. Its began stops the ring; once the finger leaves the ring's dead zone the ring
    // takes it (the basket hears "cancelled"). A part faded out (a closed bubble, the adopt buttons
    // away from the front) is not there for the finger.
    if (phase == "began") {
        if (!shownAt(b->g, e["x"].toNumber(), e["y"].toNumber())) return false;
        ct = b->g;
        tid = e["id"].toInt();
        onTouch(e);
        return true;
    }
    // This finger's press was taken by another basket, so the event is passed on with `ct` and
    // `tid` untouched for that basket to finish with.
    if (tid && e["id"].toInt() == *tid && ct && ct != b->g) return false;
    if (phase == "cancelled") {
        ct = nullptr;
        tid.reset();
        return false;
    }
    if (phase != "ended") return false;
    // A release with no press remembered, or from a second finger while another basket is held, is
    // swallowed here and opens nothing.
    if (ct != b->g) {
        ct = nullptr;
        tid.reset();
        return true;
    }
    // Cleared before the branches below, since many of them return early and a leftover press
    // would distort the next touch.
    ct = nullptr;
    tid.reset();
    setLastBasket(index);
    const N::Rows back = N::rowsFrom(N::table()["turnTableBack"]);
    const N::Rows front = N::rowsFrom(N::table()["turnTableFront"]);
    // A velocity here means the tap turns the ring: it goes into `vx` and the touch ends, so
    // neither adoption nor launch runs.
    if (auto v = N::turnVelocity(back, front, b->at.sx, b->at.sy, b->owns && !b->actor)) {
        vx = *v;
        return true;
    }
    if (b->respondToBackTapOnly) return true;
    auto a = app();
    // A basket the player doesn't own leads to buying it, but at home only and while `emptyclick`
    // is on; otherwise the touch is left for others.
    if (!b->owns) {
        if (!emptyclick || visiting) return false;
        if (a && a->audio) a->audio->play("uibeep");
        buyBasket(index);
        return true;
    }
    // Owned but empty: the basket number goes into the session before the adoption view loads. A
    // visitor's tap is used up without effect.
    if (!b->data) {
        if (visiting || !a) return true;
        Value opts = b->phantom ? tbl({{"eggToBuy", "shadow"}}) : tbl();
        a->session.set("basketid", index);
        if (a->audio) a->audio->play("uibeep");
        a->showLoad([opts] {
            if (auto a = app()) a->gotoView("views.vAdoption", opts);
        });
        return true;
    }
    // The shared-egg handler gets the first say; the ownership branches below run only when it
    // returns false.
    if (sharedBasketTap(*b)) return true;
    const Value rec = b->data->data;
    const bool mine = !isShared(rec) || rec["currentOwner"].toString() == meName(user);
    if (mine) {
        if (!isShared(rec)) {
            // The touch point goes along so that `launchEgg` can tell a tap on the request bubble
            // from one on the egg. The shared and ghost paths pass no point and so cannot pick a
            // room.
            launchEgg(*b, std::make_pair(e["x"].toNumber(), e["y"].toNumber()));
        } else {
            openSharedEgg(index);
        }
    } else if (b->ghost) {
        launchEgg(*b);
    } else if (rec["MultiplayerHatch"].truthy()) {
        // Hatched with the other player: its report first while unseen (its close opens the
        // hatch), else the hatch itself.
        if (rec["playerNotSeenFeed"].truthy()) comps::dialogEggActivityFeed::open(b->data);
        else addons::addonDialog::openDialog(Value("dialogHatch"), tbl({{"egg", Value(b->data)}, {"fromHouse", true}}));
    } else {
        // Another player holds it (handed over while the nursery was open, perhaps): the cardboard
        // cut-out takes its place, then its report opens.
        if (b->actor && !b->actor->isCutOut) {
            // The invite leaves the display before its pointer is dropped, and both pointers are
            // empty by the time the cut-out is made. The `isCutOut` test keeps a second tap from
            // repeating this.
            if (b->mpInvite) b->mpInvite->removeSelf();
            b->mpInvite = nullptr;
            b->envelope = nullptr;
            cutOut(*b);
        }
        comps::dialogEggActivityFeed::open(b->data);
    }
    return true;
}

// The player's shared egg: the online world's version, then the connection, then the refresh state.
void vNursery::openSharedEgg(int index) {
    auto a = app();
    if (!a) return;
    if (clientTooOld(user)) {
        okPopup("nestaraIncompatibleVersionDialogTitle", "nestaraIncompatibleVersionDialogBody");
        return;
    }
    a->showLoad(L("CIC_REDEEM_CONNECTING"), false);
    // The answer can arrive seconds later, so it holds the view weakly and the basket by index.
    // Both are looked up again then, because the view may be gone or the basket emptied.
    auto weak = weakSelf();
    auto answer = [weak, index](bool connected) {
        auto s = weak.lock();
        auto a = app();
        if (!s || s->destroyed() || !a) return;
        auto* b = s->basketAt(index);
        if (!b || !b->data) {
            a->hideLoad();
            return;
        }
        const Value rec = b->data->data;
        a->hideLoad();
        // The order matters: each test assumes the earlier ones passed. Ownership is compared
        // again here because the record may have changed since the tap, and the egg opens only
        // when nothing above applies.
        if (!connected) {
            okPopup("MP_EGG_CONNECTION_ERROR", "MP_EGG_CONNECTION_ERROR_BODY");
        } else if (a->waitForMPEggUpdate) {
            sharedEggs::explainRefreshWait();
        } else if (rec["inLimbo"].truthy()) {
            s->showCancelInvitePopup(b->data);
        } else if (rec["currentOwner"].toString() != meName(s->user)) {
            okPopup("MP_EGG_UPDATING", "MP_EGG_UPDATING_BODY");
        } else if (rec["playerNotSeenFeed"].truthy()) {
            // Back with the player: what happened while it was away comes first.
            comps::dialogEggActivityFeed::open(b->data);
        } else {
            if (rec["wasTaken"].truthy()) {
                // `rec` refers to the egg's own table, so setting nil here clears both marks in
                // the egg itself, before the game view opens.
                rec.set("wasTaken", Value());
                rec.set("wasSent", Value());
            }
            s->launchEgg(*b);
        }
    };
    checkConnection(answer);
}

// Calls `answer` once, with whichever comes first, the probe's result or the time limit. With
// neither a probe nor the online addon it answers false before returning, so callers must have
// their state ready beforehand.
void vNursery::checkConnection(std::function<void(bool)> answer) {
    // The probe has 5 s here: a later answer counts for nothing.
    auto done = std::make_shared<bool>(false);
    // The timer and the probe hold separate copies of this function, so the flag is shared through
    // a pointer. A probe answering at 4 s sets it and the timer then does nothing; one answering
    // at 6 s finds it already set by the timer.
    auto once = [done, answer](bool connected) {
        if (*done) return;
        *done = true;
        answer(connected);
    };
    after(5000, [once](vNursery&) { once(false); });
    auto a = app();
    if (auto& probe = connectionProbe()) probe(once);
    else if (a && a->nestara) a->nestara->checkInternetConnection(once);
    else once(false);
}

// Returned by reference to one static shared by all nurseries: assigning a function here replaces
// the addon's check until it is emptied again.
vNursery::ProbeFn& vNursery::connectionProbe() {
    static ProbeFn fn;
    return fn;
}

void vNursery::goToBackyard(const Value& options) {
    auto a = app();
    if (!a) return;
    a->showLoad(true, [options] {
        auto a = app();
        if (!a) return;
        // Nil removes the room and inventory state from the session, inside the load callback and
        // before the backyard opens.
        for (const char* k : {"room", "inventoryIdx", "inventoryScrollY", "inventoryInfo"}) a->session.set(k, Value());
        if (a->audio) a->audio->fadeOut(Value(kMusicChannel));
        a->gotoView("views.vBackyard", options);
    });
}

// Without feral multiplayer eggs the door opens directly. With them, a running update blocks it,
// and otherwise the connection is checked first.
void vNursery::onBackDoor() {
    auto a = app();
    if (!a) return;
    if (!(a->manager && a->manager->hasFeralMultiplayerEggs())) {
        goToBackyard();
        return;
    }
    if (a->session["MPUpdateInProgress"].truthy()) {
        okPopup("MP_EGG_UPDATING", "MP_EGG_UPDATING_BODY");
        return;
    }
    a->showLoad(L("CIC_REDEEM_CONNECTING"), false);
    checkConnection([](bool connected) {
        auto a = app();
        if (!a) return;
        a->hideLoad();
        // Either answer leads to the backyard, which merely receives the result as
        // `hasConnection`. The current view is looked up anew, so nothing happens if the player
        // has left the nursery meanwhile.
        if (auto v = std::dynamic_pointer_cast<vNursery>(a->currentView)) v->goToBackyard(tbl({{"hasConnection", connected}}));
    });
}

// Works through the egg's states in order and returns at the first that forbids play: dead,
// tantrum, feral, timeout. Only an egg that passes them all reaches the game view.
void vNursery::launchEgg(Basket& b, std::optional<std::pair<double, double>> touch) {
    setLastBasket(b.index);
    auto a = app();
    if (!a || !b.data) return;
    auto e = b.data;
    if (!visiting && (b.ghost || e->isDead())) {
        egg = e;
        const Value req = e->getActiveRequest();
        const Value opts = tbl({{"egg", Value(e)}, {"eggRequest", req.isTable() ? req["name"] : Value("feral")}});
        a->showLoad([opts] {
            if (auto a = app()) a->gotoView("views.vDeadEgg", opts);
        });
        return;
    }
    egg = e;
    a->session.set("egg", Value(e));
    const Value tantrum = e->getActiveTantrum();
    const std::string tname = tantrum["name"].toString();
    auto r = requests();
    // The tap ends these tantrums and starts a timeout instead of opening the egg. An egg already
    // in timeout is left as it is.
    if (tname == "clothes" || tname == "clutter" || tname == "brawl") {
        if (!e->isInTimeout() && r) {
            r->expireTantrum(e);
            r->activateTimeout(e);
        }
        return;
    }
    if (tname == "feral") {
        if (b.feralBubble) b.feralBubble->fadeIn();
        if (!e->isInTimeout() && r) {
            r->expireTantrum(e);
            r->activateTimeout(e);
        }
        return;
    }
    // Feral without an active feral tantrum: the tap shows the bubble at home and starts no
    // timeout.
    if (e->getStatus() == "feral") {
        if (!visiting && b.feralBubble) b.feralBubble->fadeIn();
        return;
    }
    if (e->isInTimeout()) return;
    // Blocks further basket touches while the game view loads. It is set after the early returns,
    // so baskets stay usable when the egg doesn't open.
    benabled = false;
    std::string room;
    const Value req = e->getActiveRequest();
    if (touch && b.actor && req.isTable() && b.actor->bubbleSprite && b.actor->bubbleSprite->isVisible()) {
        // The cloud as drawn: its cell's empty margins lie over the egg, whose tap opens the usual room.
        const auto& cloud = *b.actor->bubbleSprite;
        // The drawn box is mapped to stage coordinates, the space the touch point is in; edges
        // count as inside.
        const auto bounds = cloud.worldTransform().mapBox(cloud.drawnBox());
        if (touch->first >= bounds.xMin && touch->first <= bounds.xMax && touch->second >= bounds.yMin &&
            touch->second <= bounds.yMax) {
            // Rooms are looked up by request kind, then by name, falling back to the kind's
            // "default" entry.
            const Value entry = requestRooms[req["kind"].toString()];
            room = entry[req["name"].toString()].isString() ? entry[req["name"].toString()].toString()
                                                              : entry["default"].toString();
        }
    }
    const Value opts = room.empty() ? tbl() : tbl({{"firstRoom", room}});
    a->showLoad([opts] {
        if (auto a = app()) a->gotoView("views.vGame", opts);
    });
}

// Any fade still running is cancelled first, so a button caught while hiding doesn't get two
// opposing fades.
void vNursery::showAdoptButtons(int n) {
    auto* b = basketAt(n);
    if (!b || visiting) return;
    platform::TransitionOptions o;
    o.time = 250;
    if (b->singlePlayer) {
        platform::engine().transitions.cancel(platform::TweenablePtr(b->singlePlayer));
        // With both buttons present they stand either side of the middle: at widths of 80, x is
        // -40 and 40. Alone, this one sits at 0.
        b->singlePlayer->setX(b->multiplayer ? -b->singlePlayer->width() / 2 : 0);
        platform::engine().transitions.to(b->singlePlayer, {{"alpha", 1}}, o);
    }
    if (b->multiplayer) {
        platform::engine().transitions.cancel(platform::TweenablePtr(b->multiplayer));
        b->multiplayer->setX(b->multiplayer->width() / 2);
        platform::engine().transitions.to(b->multiplayer, {{"alpha", 1}}, o);
    }
}

// The buttons stay in place and merely fade to 0; `shownAt` then keeps them from catching touches.
void vNursery::hideAdoptButtons(int n) {
    auto* b = basketAt(n);
    if (!b || visiting) return;
    platform::TransitionOptions o;
    o.time = 250;
    for (auto& btn : {b->singlePlayer, b->multiplayer}) {
        if (!btn) continue;
        platform::engine().transitions.cancel(platform::TweenablePtr(btn));
        platform::engine().transitions.to(btn, {{"alpha", 0}}, o);
    }
}

bool vNursery::onSinglePlayerAdopt(int basket) {
    if (visiting) return false;
    auto a = app();
    if (!a) return true;
    a->session.set("basketid", basket);
    setLastBasket(basket);
    a->showLoad([] {
        if (auto a = app()) a->gotoView("views.vAdoption");
    });
    return true;
}

// Needs an actor as well as a matching egg, so a basket whose egg has no actor isn't found and
// callers must handle nullptr.
vNursery::Basket* vNursery::basketOf(const std::string& eggid) {
    for (int i = 1; i <= N::kSlots; ++i)
        if (auto* b = basketAt(i); b && b->actor && b->data && b->data->_id == eggid) return b;
    return nullptr;
}

}  // namespace game::views

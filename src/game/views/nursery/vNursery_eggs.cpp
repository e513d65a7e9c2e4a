// Eggs in the nursery's baskets: seating the house's eggs, their actors and states (asleep, feral,
// dead, with the partner, invited), the hand-over poofs, clutter and the adopt buttons.
#include "game/data/nestara.h"
#include "framework/Lumarind/lmLog.h"
#include "game/context.h"
#include "game/addons/addonAudio.h"
#include "game/online/addonNestara.h"
#include "game/art/sheets.h"
#include "game/comps/hud/coinDisplay.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/icons.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/fx/partclasses.h"
#include "game/online/sharedEggs.h"
#include "game/util/l10n.h"
#include "game/util/random.h"
#include "game/views/nursery/nurseryCommon.h"
#include "game/views/nursery/vNursery.h"
#include "game/widgets/button.h"
#include "game/widgets/infobubble.h"
#include "platform/core/engine.h"
#include "platform/display/display.h"

namespace game::views {

using platform::tbl;
using platform::Value;
using namespace nurseryCommon;
namespace N = nursery;

namespace {

constexpr const char* kCutout = "art/menus/multiplayer/cutout_standin.png";
constexpr const char* kEnvelope = "art/menus/multiplayer/envelope_pending_invite.png";
constexpr const char* kFeralNote = "art/microgames/feral/note_feral_small.png";
constexpr const char* kGhost = "art/menus/death/ghosty.png";
constexpr const char* kSingle = "art/global_assets/buttons/btn_single_player.png";
constexpr const char* kMulti = "art/global_assets/buttons/btn_multi_player.png";

}  // namespace

// Builds the scene from the loaded house in a fixed order: baskets first, then their layout, then
// the eggs, and last the baskets left empty. placeEgg relies on its basket being there, and the
// empty ones can be told only once the eggs are seated.
void vNursery::onNurseryData() {
    auto a = app();
    if (!house || !user) return;
    housedata = house->data;
    const Value owned = user->getBaskets();
    const Value rented = user->data["rentedBaskets"];
    // The list counts from 1, so the loop runs up to and including its length.
    auto holds = [](const Value& list, int n) {
        for (size_t k = 1; k <= list.length(); ++k)
            if (list[static_cast<int>(k)].toNumber() == n) return true;
        return false;
    };
    // Indexed from 0 while baskets count from 1: entry 0 stands for basket 1. A rented basket is
    // as good as an owned one for seating.
    std::vector<bool> ownedFlags;
    for (int i = 1; i <= N::kSlots; ++i) {
        const bool own = holds(owned, i), rent = holds(rented, i);
        ownedFlags.push_back(own || rent);
        if (own) createBasket(i, true, false, false);
        if (rent) createBasket(i, false, false, true);
        if (!own && !rent) {
            auto& b = createBasket(i, false, false, false);
            // A visitor does not see the baskets the house's player lacks; at home they stay
            // visible.
            if (visiting) b.g->setVisible(false);
        }
    }
    layout();

    data = house->getEggs();
    std::vector<Value> slots;
    // slots, seat and data run in parallel: entry k of each belongs to the same egg.
    for (const auto& e : data) slots.push_back(e->data["slot"]);
    const std::vector<int> seat = N::seatEggs(slots, ownedFlags);
    for (size_t k = 0; k < data.size(); ++k) {
        // Seat 0 means no basket was left for the egg. It is logged and skipped, because basketAt
        // needs a real basket number.
        if (!seat[k]) {
            Log::warn("nursery: egg " + data[k]->_id + " has no free basket (slot " + slots[k].describe() +
                      "); it stays out of the carousel");
            continue;
        }
        // A move to another basket is just logged; the slot stored in the egg's record is not
        // changed here.
        if (N::storedSlot(slots[k]) != seat[k])
            Log::warn("nursery: egg " + data[k]->_id + " stored in basket " + slots[k].describe() + " sits in basket " +
                      std::to_string(seat[k]));
        placeEgg(data[k], seat[k]);
    }

    for (int i = 1; i <= N::kSlots; ++i) {
        auto* b = basketAt(i);
        // Occupied baskets got their touch listener in placeEgg, and a second one here would
        // handle the same touch twice. A basket whose egg yielded no actor still counts as empty.
        if (!b || b->actor) continue;
        if (b->owns) addAdoptButtons(*b);
        auto weak = weakSelf();
        b->g->addEventListener("touch", [weak, i](const Value& e) -> Value {
            auto s = weak.lock();
            return Value(s && !s->destroyed() && s->onBasketTouch(i, e));
        });
    }
    if (!visiting && tutAllDone) {
        populateBasketsSpecial();
        checkReferralEggsStatus();
    }
    (void)a;
}

// Tells whether the visitor's own home has this shared egg at present. Eggs are matched by name,
// and the visitor must be one of the two listed owners. If the home copy names the visited player
// as current owner, the egg is with that player and does not count.
bool vNursery::heldAtVisitorsHome(const Value& rec) const {
    auto a = app();
    if (!a) return false;
    const Value homeEggs = a->session["home"]["eggs"];
    if (!homeEggs.isTable()) return false;
    const std::string me = meName(user);
    const std::string visited = a->session["visitUN"].toString();
    bool held = false;
    homeEggs.table()->forEach([&](const Value&, const Value& v) {
        auto h = v.as<data::models::modelEgg>();
        if (!h || !h->data.isTable()) return true;
        const Value r = h->data;
        const Value owners = r["owners"];
        // Without the check for an empty name, a player with no name would match an owner entry
        // that is empty too.
        const bool listed = !me.empty() && (owners[1].toString() == me || owners[2].toString() == me);
        if (isShared(r) && r["name"].toString() == rec["name"].toString() && listed && r["currentOwner"].toString() != visited) {
            held = true;
            // One match settles the question, so the walk ends here; returning true goes on to the
            // next egg.
            return false;
        }
        return true;
    });
    return held;
}

// Seats one egg: settles its status, fetches its actor, picks the look for who holds it, then adds
// reactions, clutter and the touch handler. The basket must exist already, as it is dereferenced
// without a check.
void vNursery::placeEgg(const EggPtr& e, int slot) {
    Basket& b = *basketAt(slot);
    const Value rec = e->data;
    const std::string me = meName(user);
    const bool shared = isShared(rec);
    const bool partnerHolds = shared && rec["currentOwner"].toString() != me;
    std::string status = e->getStatus();
    // Settles a pending preFeral state. A blockFeral mark is used up and leaves the status as it
    // is for this time; without a red stat, or during a tantrum, the egg returns to idle;
    // otherwise it goes feral.
    if (status == "preFeral" && !rec["isReferral"].truthy()) {
        if (e->session["blockFeral"].truthy()) {
            e->session.set("blockFeral", Value());
        } else if (!e->isAnyStatRed() || e->isThrowingTantrum()) {
            e->setStatus("idle");
        } else {
            e->goFeral();
        }
        // Both setStatus and goFeral may have changed it, and the branches below go by the new
        // value.
        status = e->getStatus();
    }
    if (status == "feral") e->setSeenFeral();
    auto actor = e->getActor(true);
    // Returns before the basket gets its data and actor, so onNurseryData treats the basket as
    // empty.
    if (!actor) return;
    actor->setInBasket(true);
    actor->ui->setScale(0.5, 0.5);
    actor->setMood("default");
    if (status == "sleeping" || e->isLocked()) {
        actor->setMood("sleep");
        b.wasAsleep = true;
        b.ztimer = platform::engine().clock.platformMs();
        actor->busy = true;
    }
    b.data = e;
    b.actor = actor;
    const bool gone = status == "buried" || status == "hatched";
    // The order of the branches matters: a pending hand-over comes before the lasting looks for
    // visiting, a partner's egg or an invitation. A wasTaken egg that fails the inner check gets
    // neither poof nor cut-out.
    if (rec["wasTaken"].truthy()) {
        if (partnerHolds && !gone && !rec["inLimbo"].truthy()) takenPoof(b);
    } else if (rec["firstTimeBack"].truthy()) {
        // The cut-out stands in the basket until the poof, when backPoof's callback removes it and
        // reveals the egg.
        b.cutout = image(b.g, kCutout);
        b.cutout->setScale(0.7, 0.7);
        b.cutout->setY(-45);
        backPoof(b);
    } else if (visiting) {
        // In another player's house their copy of an egg shared with the visitor, while the
        // visitor holds it at home, is the cardboard cut-out.
        if (heldAtVisitorsHome(rec)) cutOut(b);
    } else if (partnerHolds && !gone && !rec["inLimbo"].truthy() && !rec["isReferral"].truthy()) {
        cutOut(b);
    } else if (rec["inLimbo"].truthy() || rec["isReferral"].truthy()) {
        actor->prepForCutOut();
        b.mpInvite = platform::display::newGroup(b.g);
        b.envelope = image(b.mpInvite, kEnvelope);
        const Value icon = data::icons::getEggIcon(rec["eggtype"].toString("normal"));
        const auto frame = art::getFrameIndex(art::eggIconTable(), icon["img"].toString());
        // Without the sheet or a matching frame, the envelope is shown without the egg's icon.
        if (auto sheet = art::newSheet("art/iap/iapeggs"); sheet && frame) {
            auto pic = platform::display::newImage(b.mpInvite, sheet, *frame);
            pic->setScale(0.28, 0.28);
        }
        b.referralEgg = rec["isReferral"].truthy();
    }
    // While a poof is pending its callback decides the final look, so a feral note or ghost drawn
    // now would give the result away early.
    if (!b.poofTransition) {
        if (status == "feral") setBasketFeral(b, actor);
        else if (status == "dead" || (shared && status == "buried")) showGhost(b);
    }
    if (e->session["extraCute"].truthy()) {
        // Cleared as soon as it is read, so the reaction plays once and not again when the egg is
        // next seated.
        e->session.set("extraCute", Value());
        // A sleeping or locked egg was made busy above, so the earlier value is put back
        // afterwards instead of a plain false.
        const bool wasBusy = actor->busy;
        actor->busy = true;
        actor->setMood("feralreturn", 0, true);
        std::weak_ptr<comps::zaririactor> wa = actor;
        after(5000, [wa, wasBusy](vNursery&) {
            if (auto a = wa.lock()) {
                a->busy = wasBusy;
                a->setMood("default");
            }
        });
    } else if (e->session["revived"].truthy()) {
        e->session.set("revived", Value());
        const bool wasBusy = actor->busy;
        actor->busy = true;
        actor->setMood("scared");
        std::weak_ptr<comps::zaririactor> wa = actor;
        // The revived egg is scared first, excited after 1000 and back to its default mood after
        // 3000, when its busy flag is restored too.
        after(1000, [wa](vNursery&) {
            if (auto a = wa.lock()) a->setMood("excited");
        });
        after(3000, [wa, wasBusy](vNursery&) {
            if (auto a = wa.lock()) {
                a->busy = wasBusy;
                a->setMood("default");
            }
        });
    }
    b.g->insert(actor->ui);
    actor->ui->setPosition(0, 40);
    // The actor keeps its own position beside that of its display object, so both are set to the
    // same values.
    actor->x = 0;
    actor->y = 40;
    // The actor was inserted after the cut-out and would cover it. The feral note is raised later,
    // after the clutter, for the same reason.
    if (b.cutout) b.cutout->toFront();
    if (isGameStartTutorialDone && !rec["inLimbo"].truthy()) addClutter(b, e);
    if (b.feralNote) b.feralNote->toFront();
    auto weak = weakSelf();
    // The handler keeps the basket's number and a weak scene, not the reference b, so it does not
    // depend on the basket object staying where it is.
    b.g->addEventListener("touch", [weak, slot](const Value& ev) -> Value {
        auto s = weak.lock();
        return Value(s && !s->destroyed() && s->onBasketTouch(slot, ev));
    });
    // Covers an egg that hatched while the partner held it, and one already marked as hatched.
    // sendHatchedDelete sets that mark itself, so the request goes out again at the next seating
    // for as long as the record keeps it.
    if (shared && ((partnerHolds && status == "hatched") || rec["MultiplayerHatch"].truthy())) sendHatchedDelete(e);
    actor->update();
}

// Plays the poof after a delay and then runs `then` in the same step, so the picture changes
// behind the cloud. The basket is looked up again by number; if it has gone, neither happens.
void vNursery::poofIn(Basket& b, std::function<void(vNursery&)> then) {
    const int slot = b.index;
    platform::TimerHandle h;
    after(N::tuned("Nursery_Poof_delay", 1500), [slot, then](vNursery& s) {
        auto* bb = s.basketAt(slot);
        if (!bb) return;
        comps::poofAnimation(tbl({{"x", 0}, {"y", 0}, {"xScale", 1.5}, {"yScale", 1.5}, {"parent", Value(bb->g)}}));
        then(s);
    }, &h);
    // The handle is kept with the other pending poofs, which makes it possible to reach the timer
    // before it fires.
    eggPoofInTimers.push_back(h);
}

// Looks for a change of hands on an egg already in its basket, where placeEgg does not run again.
// The poofTransition check keeps a second poof from starting before the first is over.
void vNursery::handOverCheck(Basket& b) {
    if (!b.data || !b.actor || b.poofTransition || !isShared(b.data->data)) return;
    const Value rec = b.data->data;
    const std::string me = meName(user);
    const std::string st = b.data->getStatus();
    const bool partnerHolds = rec["currentOwner"].toString() != me;
    if (rec["wasTaken"].truthy()) {
        if (partnerHolds && st != "buried" && st != "hatched" && !rec["inLimbo"].truthy()) takenPoof(b);
    } else if (rec["firstTimeBack"].truthy() && !partnerHolds) {
        backPoof(b);
    }
}

// Taken by the partner: a feral egg shows its note until the poof, then the cardboard cut-out.
void vNursery::takenPoof(Basket& b) {
    const int slot = b.index;
    std::weak_ptr<data::models::modelEgg> we = b.data;
    // Set before the delay starts, so that placeEgg and handOverCheck leave the basket's look
    // alone until the callback resets it.
    b.poofTransition = true;
    if (b.data->getStatus() == "feral") {
        b.actor->ui->setVisible(false);
        b.feralNote = image(b.g, kFeralNote);
        b.feralNote->setPosition(10, -20);
    }
    poofIn(b, [we, slot](vNursery& s) {
        auto* bb = s.basketAt(slot);
        auto e = we.lock();
        if (!bb || !e) return;
        if (bb->feralNote) bb->feralNote->removeSelf();
        bb->feralNote = nullptr;
        s.cutOut(*bb);
        // The marks are cleared only when the poof has played. If the callback does not get that
        // far, they stay in the record and the hand-over can be shown another time.
        e->data.set("wasTaken", Value());
        e->data.set("wasSent", Value());
        bb->poofTransition = false;
    });
}

// Back with the player for the first time: after the poof feral, a ghost, or the egg again.
void vNursery::backPoof(Basket& b) {
    const int slot = b.index;
    std::weak_ptr<data::models::modelEgg> we = b.data;
    // The actor is hidden right away, so the egg is not seen before the poof brings it back.
    b.actor->ui->setVisible(false);
    b.poofTransition = true;
    poofIn(b, [we, slot](vNursery& s) {
        auto* bb = s.basketAt(slot);
        auto e = we.lock();
        if (!bb || !e || !bb->actor) return;
        if (bb->cutout) bb->cutout->removeSelf();
        bb->cutout = nullptr;
        const std::string st = e->getStatus();
        if (st == "feral") {
            s.setBasketFeral(*bb);
        } else if (st == "dead") {
            s.showGhost(*bb);
        } else {
            // Undoes the cut-out state and puts the egg back at its normal height, in the display
            // object and the actor alike. A feral or dead egg skips this and keeps its actor
            // hidden behind the note or ghost.
            bb->actor->isCutOut = false;
            bb->actor->ui->setVisible(true);
            bb->actor->ui->setY(40);
            bb->actor->y = 40;
        }
        e->data.set("firstTimeBack", Value());
        bb->poofTransition = false;
    });
}

void vNursery::hideWallet(const Value&) {
    if (auto a = app(); a && a->coind) {
        a->coind->hideHouse();
        a->coind->hideBank();
    }
}

void vNursery::evtPopupOpened(const Value& e) {
    // The basket purchase keeps the wallet in view.
    if (e["title"].isString() && e["title"].str() != L("buyBasketTitle")) hideWallet(e);
}

void vNursery::onSystem(const Value& e) {
    if (e["type"].toString() != "applicationResume" || visiting) return;
    after(100, [](vNursery& s) {
        // Puts the feral look on eggs that are feral but not shown as such after the app comes
        // back. Actors marked isCutOut are passed over, and a visited house is left alone.
        for (int i = 1; i <= N::kSlots; ++i)
            if (auto* b = s.basketAt(i); b && b->data && b->actor && !b->actor->isCutOut && b->data->getStatus() == "feral")
                s.setBasketFeral(*b);
    });
}

void vNursery::evtHauntingStarted(const Value&) {
    if (!visiting && user && user->getHouseType() == "haunted") populateBasketsSpecial();
}

void vNursery::evtHauntingEnded(const Value&) {
    if (visiting || !user || user->getHouseType() != "haunted") return;
    for (int i = 1; i <= N::kSlots; ++i) {
        auto* b = basketAt(i);
        if (!b || !b->phantom) continue;
        // The baskets let go of the phantom before it is destroyed below, so none keeps a
        // destroyed actor. An actor other than the phantom stays in its basket.
        if (b->actor == phantomEggActor) b->actor = nullptr;
        b->phantom = false;
    }
    if (phantomEggActor) phantomEggActor->destroy();
    phantomEggActor = nullptr;
}

void vNursery::cutOut(Basket& b) {
    if (!b.actor) return;
    // Removing an earlier cut-out first makes repeated calls harmless, for example after placeEgg
    // has already put one up.
    if (b.cutout) b.cutout->removeSelf();
    b.actor->prepForCutOut();
    b.cutout = image(b.g, kCutout);
    b.cutout->setScale(0.7, 0.7);
    b.cutout->setY(-45);
    b.cutout->name = "cutout";
}

void vNursery::showGhost(Basket& b) {
    if (b.actor) b.actor->prepForCutOut();
    auto sheet = platform::display::newImageSheet(kGhost, fx::ghostyTable()["sheet"]);
    if (sheet) {
        // Eight frames in 640 make 80 for each frame, and a loopCount of 0 repeats the animation
        // without end.
        auto sprite = platform::display::newSprite(
            b.g, sheet, tbl({{"name", "float"}, {"start", 1}, {"count", 8}, {"time", 640}, {"loopCount", 0}}));
        if (sprite) {
            sprite->setScale(0.5, 0.5);
            sprite->setPosition(10, -30);
            sprite->play();
            sprite->name = "ghost";
            b.ghostSprite = sprite;
        }
    }
    // Set even if the sheet or sprite could not be made, so the basket still counts as holding a
    // ghost.
    b.ghost = true;
}

// Puts one piece of clutter on either side of the basket, from the sickness set for a sick egg and
// otherwise from the set of its strongest trait.
void vNursery::addClutter(Basket& b, const EggPtr& e) {
    std::string set = "normal";
    if (e->getStatus() == "sick") {
        set = "sickness";
    } else {
        double best = -1;
        const Value person = e->data["person"];
        for (const char* p : {"normal", "cute", "dark", "nerdy", "pretty", "athletic"}) {
            const double v = person[p].toNumber(-1);
            // A trait must be strictly higher to win, so a tie goes to the earlier name: normal 5,
            // cute 7 and dark 7 give cute. A missing trait reads as -1 and cannot beat the start
            // value; with none at all the set stays normal.
            if (v > best) {
                best = v;
                set = p;
            }
        }
    }
    const Value files = N::table()["clutter"][set];
    if (files.length() == 0) return;
    for (int side = 0; side < 2; ++side) {
        // Both sides draw on their own, so they may show the same picture; the right one is
        // mirrored.
        const int pick = static_cast<int>(util::random(static_cast<double>(files.length())));
        auto c = image(b.g, files[pick].toString());
        c->setPosition(side == 0 ? -62 : 62, 18);
        if (side == 1) c->setXScale(-1);
        c->name = "clutter";
        b.clutter.push_back(c);
    }
}

// Marks the shared egg as hatched in its record, then asks the server to delete it. A request that
// fails is put on the user's own list so that it is not lost.
void vNursery::sendHatchedDelete(const EggPtr& e) {
    const Value rec = e->data;
    rec.set("MultiplayerHatch", true);
    const Value stages = e->bodydata["stages"];
    if (stages.length() > 0) {
        // Moves the record to the end of its growth: with three stages it becomes stage 3 with
        // that stage's full target as level, so stageFull and lastStage both hold.
        rec.set("growthStage", static_cast<double>(stages.length()));
        rec.set("growthLevel", stages[static_cast<int>(stages.length())]["growth"]);
    }
    const Value request = tbl({{"UN", rec["MultiplayerCreator"]},
                               {"CEID", rec["MultiplayerId"]},
                               {"localUser", meName(user)}});
    std::weak_ptr<data::models::modelUser> wu = user;
    online::socialActionDeleteMultiplayerEgg(request, [wu, request](const Value& result) {
        // Falls back from resultcode to errorCode and then to -1, so an answer with neither counts
        // as a failure. Both codes tested below count as done and queue nothing.
        const double code = result["resultcode"].toNumber(result["errorCode"].toNumber(-1));
        if (code == data::nestara::kResultMultiplayerEggDeleted || code == data::nestara::kResultUsersStillInList) return;
        auto u = wu.lock();
        if (!u || !u->data.isTable()) return;
        Value list = u->data["MultiEggDeleteList"];
        // The user is marked dirty only when the request was really added to the list, so an
        // unchanged list causes no needless save.
        if (N::appendDeleteRequest(list, request)) {
            u->data.set("MultiEggDeleteList", list);
            u->dirty = true;
        }
    });
}

namespace {
constexpr double kFeralBubbleWidth = 320;
}  // namespace

// Shows the feral note and its hidden info bubble, replacing earlier ones, so it may be called
// again for the same basket. Without an actor argument the basket's own is used; afterTantrum
// picks the other text.
void vNursery::setBasketFeral(Basket& b, const ActorPtr& actor, bool afterTantrum) {
    ActorPtr a = actor ? actor : b.actor;
    if (a) a->prepForCutOut();
    // An egg the partner holds gets its actor prepared but neither note nor bubble, as this player
    // cannot tend it.
    if (b.data && isShared(b.data->data) && b.data->data["currentOwner"].toString() != meName(user)) return;
    if (b.feralNote) b.feralNote->removeSelf();
    b.feralNote = image(b.g, kFeralNote);
    b.feralNote->setPosition(10, -20);
    b.feralNote->name = "feralNote";
    if (b.feralBubble) b.feralBubble->removeSelf();
    auto bubble = widgets::InfoBubble::create(tbl({{"parent", Value(b.g)},
                                                   {"x", 10},
                                                   {"y", -150},
                                                   {"hidden", true},
                                                   {"target", Value(b.feralNote)},
                                                   {"width", kFeralBubbleWidth},
                                                   {"tooltip", true}}));
    if (bubble) {
        // The text's own width: a bare text would run on one line far past the screen's edges.
        bubble->setText(tbl({{"text", L(afterTantrum ? "nrEggFeralTantrumBody" : "nrEggFeralBody")},
                             {"width", kFeralBubbleWidth}}));
        b.feralBubble = bubble;
    }
}

// Adds the adopt buttons to an empty basket. The one for a shared egg needs at least two eggs in
// total and the finished game-start tutorial, so with one egg just the single-player button is
// made.
void vNursery::addAdoptButtons(Basket& b) {
    const bool two = user && user->data["totaleggs"].toNumber() >= 2 && isGameStartTutorialDone;
    auto make = [&](const char* file, const char* flag) {
        auto btn = image(b.g, file);
        // Created invisible; something else has to raise the alpha before the player can see them.
        btn->setAlpha(0);
        // Both buttons share one touch handler, so the flag and the basket number stored here are
        // what tells them apart later.
        btn->userData().set(flag, true);
        btn->userData().set("basket", b.index);
        btn->name = flag;
        auto weak = weakSelf();
        btn->addEventListener("touch", [weak](const Value& e) -> Value {
            auto s = weak.lock();
            if (!s || s->destroyed()) return Value(false);
            // Earlier touch phases are reported as handled but do nothing; the adoption starts
            // when the finger is lifted.
            if (e["phase"].toString() != "ended") return Value(true);
            return Value(s->onTouch(e));
        });
        return btn;
    };
    b.singlePlayer = make(kSingle, "isSinglePlayerAdopt");
    if (two) b.multiplayer = make(kMulti, "isMultiplayerAdopt");
    b.respondToBackTapOnly = true;
}

}  // namespace game::views

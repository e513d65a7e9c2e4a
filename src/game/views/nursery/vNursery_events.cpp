// Egg events in the nursery: tantrums with their stolen clutter, time-outs in the cage, the brawl's
// end and the phantom egg of the special baskets.
#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "game/comps/weather/BrawlCloud.h"
#include "game/context.h"
#include "game/addons/addonAudio.h"
#include "game/addons/addonEggPrefs.h"
#include "game/online/addonNestara.h"
#include "game/data/items/dbmanager.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/HauntingEvents.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/util/l10n.h"
#include "game/util/random.h"
#include "game/views/nursery/nurseryCommon.h"
#include "game/views/nursery/vNursery.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"
#include "platform/display/display.h"

namespace game::views {

using platform::tbl;
using platform::Value;
using namespace nurseryCommon;
namespace N = nursery;

namespace {

constexpr const char* kCageMask = "art/microgames/sibling_rivalry/timeout_mask.png";

}  // namespace

// Floors first, then splits: 125.9 becomes 125, which gives 2 minutes and 5 seconds, shown as
// "2:05". Below zero the floor makes the minutes -1, and both parts are then set to 0, so an
// overdue time-out reads "0:00".
std::string vNursery::timeoutText(double remaining) {
    const double r = std::floor(remaining);
    double minutes = std::floor(r / 60), seconds = r - 60 * minutes;
    if (minutes < 0) minutes = seconds = 0;
    return util::formatv("%.1d:%.2d", minutes, seconds);
}

// An expiry of 0 counts as no time-out and leaves the old text standing. The number kept in
// timeoutRemaining may go below zero; just the text is held at "0:00".
void vNursery::updateTimeoutString(Basket& b) {
    if (!b.actor || !b.data) return;
    const double expiry = b.data->data["timeout"]["expiry"].toNumber();
    if (expiry == 0) return;
    const double remaining = std::floor(expiry - util::clock::wallTime());
    b.timeoutRemaining = remaining;
    b.timeoutText->setText(timeoutText(remaining));
}

// Acts on the tantrum's name. Clutter and clothes need both baskets in this scene; brawl and feral
// do without a victim. What is taken here is given back by evtEggTantrumExpired.
void vNursery::evtEggTantrumActivated(const Value& e) {
    const std::string id = e["eggid"].toString();
    auto* thief = basketOf(id);
    const Value t = e["tantrum"];
    const std::string name = t["name"].toString();
    auto* victim = basketOf(t["victim"].toString());
    if (name == "clutter" && thief && victim && !victim->clutter.empty()) {
        // The draw is taken as 1 to size, hence the minus one for the vector index. The check for
        // an empty list above is what keeps this index valid.
        const size_t k = static_cast<size_t>(util::random(static_cast<double>(victim->clutter.size()))) - 1;
        auto piece = victim->clutter[k];
        // The way back is stored on the piece itself. originIndex is one-based, so k = 2 is kept
        // as 3, and its presence is also what marks a piece as stolen.
        piece->userData().set("originX", piece->x());
        piece->userData().set("originY", piece->y());
        piece->userData().set("originIndex", static_cast<double>(k + 1));
        victim->clutter.erase(victim->clutter.begin() + static_cast<long>(k));
        thief->clutter.push_back(piece);
        thief->g->insert(piece);
        piece->setPosition(0, 45);
        if (thief->actor) thief->actor->setMood("jealous", 100);
    } else if (name == "clothes" && thief && victim) {
        // Picks among the victim's visuals whose sixth field is not set. The other fields are used
        // by transferStolenItem: 1 is the item's id, 2 and 3 its place, 4 the rotation, 5 the
        // scale.
        std::vector<Value> worn;
        const Value vis = victim->data->data["visuals"];
        for (size_t k = 1; k <= vis.length(); ++k) {
            const Value r = vis[static_cast<int>(k)];
            if (r.isTable() && !r[6].truthy()) worn.push_back(r);
        }
        if (!worn.empty())
            transferStolenItem(*thief, *victim, worn[static_cast<size_t>(util::random(static_cast<double>(worn.size()))) - 1]);
        if (thief->actor) thief->actor->setMood("jealous", 100);
        if (victim->actor) victim->actor->setMood("bullied", 100);
    } else if (name == "brawl" && !t["ready"].truthy()) {
        // Slots without an egg model are passed over, so a phantom or an offered referral egg
        // stays in sight. evtBrawlOver uses the same test to bring the eggs back and sets benabled
        // again.
        for (int i = 1; i <= N::kSlots; ++i)
            if (auto* b = basketAt(i); b && b->actor && b->data) b->actor->ui->setVisible(false);
        benabled = false;
        // The cloud plays "tantrum" and sends "evtBrawlOver" once it has faded (5.5 s).
        if (brawlCloud) brawlCloud->startAnimating(Value(id));
    } else if (name == "feral") {
        auto a = app();
        if (!a || !a->manager) return;
        auto it = a->manager->eggs.find(id);
        if (it == a->manager->eggs.end() || !it->second) return;
        auto eggp = it->second;
        // Referral eggs do not go feral by this event, and an egg that is feral already is not put
        // through it twice.
        if (eggp->data["isReferral"].truthy() || eggp->getStatus() == "feral") return;
        eggp->goFeral();
        // The egg is marked as seen feral just when it has a basket in this scene to show it.
        if (auto* b = basketOf(id)) {
            eggp->setSeenFeral();
            setBasketFeral(*b, nullptr, true);
        }
        // The tantrum is expired a little later, outside this handler. The weak pointer lets the
        // egg go in the meantime, and then nothing is sent.
        std::weak_ptr<data::models::modelEgg> we = eggp;
        after(10, [we](vNursery&) {
            if (auto e = we.lock(); e)
                if (auto r = requests()) r->expireTantrum(e, false);
        });
    }
}

// The tantrum is read from the thief's model and not from the event, so it must still be the
// active one when this runs. Names other than clothes and clutter have nothing to give back here.
void vNursery::evtEggTantrumExpired(const Value& e) {
    auto* thief = basketOf(e["eggid"].toString());
    if (!thief || !thief->data) return;
    const Value t = thief->data->getActiveTantrum();
    auto* victim = basketOf(t["victim"].toString());
    if (t["name"].toString() == "clothes") {
        returnStolenItem(*thief, victim);
        return;
    }
    if (t["name"].toString() != "clutter") return;
    // Finds the first piece that carries an originIndex; the thief's own clutter has none. The
    // erase makes the iterator invalid, so the loop must end with this piece.
    for (auto it = thief->clutter.begin(); it != thief->clutter.end(); ++it) {
        auto piece = *it;
        if (!piece->userData()["originIndex"].isNumber()) continue;
        thief->clutter.erase(it);
        piece->setPosition(piece->userData()["originX"].toNumber(), piece->userData()["originY"].toNumber());
        if (victim) {
            // The victim's list may have shrunk since. With originIndex 4 and two pieces left,
            // min(2, 3) gives 2 and the piece goes to the end; with five left it returns to index
            // 3.
            const size_t at = std::min(victim->clutter.size(),
                                       static_cast<size_t>(piece->userData()["originIndex"].toNumber()) - 1);
            victim->clutter.insert(victim->clutter.begin() + static_cast<long>(at), piece);
            victim->g->insert(piece);
        }
        // Without its marks the piece counts as ordinary clutter again, so a later expiry cannot
        // mistake it for a stolen one.
        for (const char* k : {"originX", "originY", "originIndex"}) piece->userData().set(k, Value());
        break;
    }
}

// Shows the victim's item on the thief as a preview and hides one matching visual on the victim.
// Neither model is written to, so returnStolenItem has just pictures to put right.
void vNursery::transferStolenItem(Basket& thief, Basket& victim, const Value& record) {
    auto a = app();
    if (!a || !a->items || !thief.actor || !thief.actor->clothui) return;
    // The clothes table is loaded for this one lookup. It is unloaded at the end if it was not
    // loaded before, so another user of the table does not lose it.
    const bool wasLoaded = a->items->isLoaded("clothes");
    a->items->load(std::vector<std::string>{"clothes"});
    auto item = a->items->getById(record[1].toString(), "clothes");
    // An unknown id changes nothing on either egg. With a known one the thief's earlier preview is
    // dropped first, as the basket has room for one stolen item and its record.
    if (item) {
        // A preview on the thief at the victim's placement: never worn or saved.
        returnStolenItem(thief, nullptr);
        auto shown = thief.actor->addProp(item, tbl({{"preview", true}, {"restoring", true}, {"x", record[2]},
                                                     {"y", record[3]}, {"rot", record[4]}, {"scale", record[5]}}));
        if (shown && shown->prop) {
            auto& p = shown->prop;
            // Takes the first picture the prop has, in the order img, imgf, imgb. A set stolenItem
            // is what tells returnStolenItem that there is a preview to clear.
            thief.stolenItem = p->img ? p->img : p->imgf ? p->imgf : p->imgb;
            thief.stolenRecord = record;
            // The victim's own picture of it goes while the thief shows it.
            if (victim.actor)
                for (const auto& vis : victim.actor->getBodyVisuals())
                    if (vis->isVisible() && vis->userData()["pdat"]["id"] == record[1]) {
                        // One visual is hidden even if the victim wears the same item twice; the
                        // return shows one again.
                        vis->setVisible(false);
                        break;
                    }
        }
    }
    if (!wasLoaded) a->items->unload("clothes");
}

void vNursery::returnStolenItem(Basket& thief, Basket* victim) {
    // The thief lets go even when the victim has left the nursery.
    const Value id = thief.stolenRecord.isTable() ? thief.stolenRecord[1] : Value();
    // The id was copied out above because the record is wiped here. The thief's side is finished
    // before the victim is looked at, so a null victim still leaves the thief clean.
    if (thief.actor && thief.stolenItem) thief.actor->clearPreview();
    thief.stolenItem = nullptr;
    thief.stolenRecord = Value();
    if (!victim || !victim->actor || id.isNil()) return;
    // The mirror of the hiding in transferStolenItem: the first hidden visual with the stolen id
    // is shown, and the search stops there.
    for (const auto& vis : victim->actor->getBodyVisuals())
        if (!vis->isVisible() && vis->userData()["pdat"]["id"] == id) {
            vis->setVisible(true);
            break;
        }
}

// Swaps the basket's picture and clutter for the cage. evtEggTimeoutExpired takes the same steps
// back, so whatever is hidden or shown in one must be reversed in the other.
void vNursery::evtEggTimeoutActivated(const Value& e) {
    auto* b = basketOf(e["eggid"].toString());
    if (!b) return;
    b->img->setVisible(false);
    for (auto& c : b->clutter) c->setVisible(false);
    b->cageBack->setVisible(true);
    b->cageBack->toBack();
    b->cageFront->setVisible(true);
    // The order sets the layers: the front of the cage comes before the egg, and the text, raised
    // after it, comes before the cage.
    b->cageFront->toFront();
    b->timeoutText->setVisible(true);
    b->timeoutText->toFront();
    b->caged = true;
    updateTimeoutString(*b);
    if (b->actor && b->actor->ui) {
        // The egg is cut to the cage, the mask sized for the basket whatever the actor's scale.
        auto& ui = *b->actor->ui;
        // The mask scales along with the actor, so it gets the inverse: at a scale of 0.5 it is
        // set to 2, and the product is 1. A scale of 0 would divide by zero and falls back to 1.
        const double inv = ui.xScale() != 0 ? 1 / ui.xScale() : 1;
        ui.setMask(platform::display::newMask(kCageMask));
        ui.tweenSet("maskX", -4);
        ui.tweenSet("maskY", N::tuned("TIMEOUT_CAGE_MASK_OFFSET_Y", -150));
        ui.tweenSet("maskScaleX", inv);
        ui.tweenSet("maskScaleY", inv);
        b->actor->setMood("timeout", 100);
    }
    // The puff and the sound depend on enableTutorialEvents; the cage itself is shown either way.
    if (enableTutorialEvents) {
        comps::poofAnimation(tbl({{"x", b->cageFront->x()}, {"y", b->cageFront->y() * 2}, {"xScale", 1.5},
                                  {"yScale", 1.5}, {"parent", Value(b->g)}}));
        if (auto a = app(); a && a->audio) a->audio->play("cage_in");
    }
    benabled = true;
}

// Opens the cage. The clutter shown again is what the basket holds now, which may differ from what
// was hidden if a piece was stolen or returned meanwhile.
void vNursery::evtEggTimeoutExpired(const Value& e) {
    auto* b = basketOf(e["eggid"].toString());
    if (!b) return;
    b->img->setVisible(true);
    for (auto& c : b->clutter) c->setVisible(true);
    b->cageBack->setVisible(false);
    b->cageFront->setVisible(false);
    b->timeoutText->setVisible(false);
    b->caged = false;
    if (b->actor && b->actor->ui) b->actor->ui->setMask(nullptr);
    if (auto a = app(); a && a->audio) a->audio->play("cage_out");
    comps::poofAnimation(tbl({{"x", b->cageFront->x()}, {"y", b->cageFront->y() * 2}, {"xScale", 1.5},
                              {"yScale", 1.5}, {"parent", Value(b->g)}}));
    benabled = true;
}

// Brings back the eggs that the brawl hid, from alpha 0 to 1 in half a second. Feral and dead ones
// are left as they are. Input is enabled at once, without waiting for the fade.
void vNursery::evtBrawlOver(const Value&) {
    for (int i = 1; i <= N::kSlots; ++i) {
        auto* b = basketAt(i);
        if (!b || !b->actor || !b->data) continue;
        const std::string st = b->data->getStatus();
        if (st == "feral" || st == "dead") continue;
        b->actor->ui->setVisible(true);
        b->actor->ui->setAlpha(0);
        platform::TransitionOptions o;
        o.time = 500;
        platform::engine().transitions.to(b->actor->ui, {{"alpha", 1}}, o);
    }
    benabled = true;
}

void vNursery::populateBasketsSpecial() {
    // One phantom: a second haunting event while it shows places no other.
    if (phantomEggActor || !house || !data::HauntingEvents::isHauntingEventActive(house)) return;
    // A shadow egg adopted since this haunting began is its phantom: the haunting is over (the care
    // scene ends it; this covers a game left before the care scene opened) and no second one waits.
    const double began = house->data["haunting"]["nextHauntTime"].toNumber(0);
    for (const auto& e : house->getEggs())
        if (e && e->data["eggtype"].toString("") == "shadow" && e->data["adopted"].toNumber(0) >= began) {
            data::HauntingEvents::endHauntingEvent(house, true);
            house->persistChange();
            return;
        }
    // The lowest-numbered bought basket that is free takes the phantom. An offered referral egg
    // looks for an unbought one, so the two do not compete for a slot.
    for (int i = 1; i <= N::kSlots; ++i) {
        auto* b = basketAt(i);
        if (!b || b->data || b->actor || !b->owns || b->ghost || b->referralEgg) continue;
        auto actor = comps::zaririactor::create(tbl({{"eggtype", "shadow"}}));
        // Nothing on the basket has been changed yet, so a failed creation leaves it as it was.
        if (!actor) return;
        // This member is the guard tested at the top. The basket gets an actor but no egg model,
        // which is how the brawl's handlers know to pass it over.
        phantomEggActor = actor;
        b->phantom = true;
        b->respondToBackTapOnly = false;
        // Goes through the addresses of the two members, so that the basket's own pointers become
        // null and not just copies of them.
        for (auto* btn : {&b->singlePlayer, &b->multiplayer})
            if (*btn) {
                (*btn)->removeSelf();
                *btn = nullptr;
            }
        actor->ui->setScale(0.5, 0.5);
        actor->setMood("default");
        b->g->insert(actor->ui);
        actor->ui->setPosition(0, 40);
        actor->update();
        b->actor = actor;
        setupNextPhantomEggFade(actor);
        return;
    }
}

// A fade that renews itself: each end starts the next, so the egg comes and goes once every two
// seconds. It stops when the view is destroyed or the actor is gone.
void vNursery::setupNextPhantomEggFade(const ActorPtr& actor) {
    if (destroyed() || !actor || !actor->ui) return;
    platform::TransitionOptions o;
    o.time = 1000;
    // Weak pointers keep the running transition from holding the view or the actor alive.
    auto weak = weakSelf();
    std::weak_ptr<comps::zaririactor> wa = actor;
    o.onComplete = [weak, wa](const platform::TweenablePtr&) {
        auto s = weak.lock();
        auto a = wa.lock();
        if (s && a && !s->destroyed()) s->setupNextPhantomEggFade(a);
    };
    // Just a full alpha of 1 leads to a fade out. From 0, or from a value in between, the egg
    // fades in.
    platform::engine().transitions.to(actor->ui, {{"alpha", actor->ui->alpha() == 1 ? 0.0 : 1.0}}, o);
}

}  // namespace game::views

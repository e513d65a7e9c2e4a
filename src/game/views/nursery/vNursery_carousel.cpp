// The nursery's carousel on screen: the baskets, their drawing order, the drag that turns the ring
// and the tap on the front basket's egg.
#include <algorithm>
#include <cmath>

#include "platform/display/shown.h"
#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "framework/utils/InputFocusManager.h"
#include "game/context.h"
#include "game/addons/addonAudio.h"
#include "game/online/addonNestara.h"
#include "game/comps/actor/NestaraUserOverlay.h"
#include "game/comps/actor/zaririactor.h"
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
#include "game/widgets/button.h"
#include "game/widgets/infobubble.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"
#include "platform/display/display.h"

namespace game::views {

using platform::tbl;
using platform::Value;
using namespace nurseryCommon;
namespace N = nursery;

namespace {

constexpr const char* kSleepZ = "art/microgames/sleep_z.png";
constexpr const char* kCageBack = "art/microgames/sibling_rivalry/timeout_cageback.png";
constexpr const char* kCageFront = "art/microgames/sibling_rivalry/timeout_cagefront.png";

// What a basket shows on screen: its shown parts (a hidden cage or bubble takes no room), its own
// visibility aside (the basket for sale is asked before it is shown).
platform::Bounds shownBox(const platform::GroupPtr& g) {
    platform::Bounds box;
    for (const auto& c : g->children()) platform::display::addShownBounds(*c, box, 0.05);
    return box;
}

// Edges a few points over each other are baskets side by side, not one over the other.
constexpr double kTouching = 6;

bool boxesMeet(const platform::Bounds& a, const platform::Bounds& b) {
    return !a.empty() && !b.empty() && std::min(a.xMax, b.xMax) - std::max(a.xMin, b.xMin) > kTouching &&
           std::min(a.yMax, b.yMax) - std::max(a.yMin, b.yMin) > kTouching;
}

// The shop-keeper's hint bubble, found by its name.
platform::DisplayObjectPtr findNamed(const platform::DisplayObjectPtr& o, const std::string& name) {
    if (!o) return nullptr;
    if (o->name == name) return o;
    if (!o->isGroup()) return nullptr;
    for (const auto& c : std::static_pointer_cast<platform::Group>(o)->children())
        if (auto f = findNamed(c, name)) return f;
    return nullptr;
}

// The hint this nursery set aside for a runaway note.
std::weak_ptr<platform::DisplayObject>& setAsideHint() {
    static std::weak_ptr<platform::DisplayObject> hint;
    return hint;
}

bool shown(const platform::DisplayObjectPtr& o) {
    for (auto p = o; p; p = p->parent())
        if (!p->isVisible() || p->alpha() <= 0.05) return false;
    return o != nullptr;
}

}  // namespace

// A runaway note's words come first: while one is open, a hint of the shop-keeper over it steps
// aside (it came a second after the nursery opened, over "ran away"), and comes back with the note
// closed unless the hint itself ended meanwhile.
void vNursery::keepNoteClear() {
    std::shared_ptr<widgets::InfoBubble> open;
    for (int i = 1; i <= N::kSlots && !open; ++i)
        if (auto* b = basketAt(i); b && b->feralBubble && shown(b->feralBubble->ui())) open = b->feralBubble;
    auto& aside = setAsideHint();
    if (!open) {
        if (auto hint = aside.lock(); hint && hint->alpha() > 0.05) hint->setVisible(true);
        aside.reset();
        return;
    }
    auto hint = findNamed(platform::display::stage(), "zaruBubble");
    if (!hint || !shown(hint)) return;
    if (boxesMeet(shownBox(std::static_pointer_cast<platform::Group>(open->ui())), hint->contentBounds())) {
        hint->setVisible(false);
        aside = hint;
    }
}

void vNursery::setLastBasket(int i) {
    if (house) house->lastbasket = Value(i);
}

vNursery::Basket& vNursery::createBasket(int i, bool owned, bool fade, bool rented) {
    auto g = group();
    if (baskets[i]) {
        auto old = baskets[i]->g;
        if (baskets[i]->actor) baskets[i]->actor->destroy();
        baskets[i].reset();
        if (fade && old) {
            platform::TransitionOptions o;
            o.time = 400;
            auto weak = weakSelf();
            o.onComplete = [old, weak](const platform::TweenablePtr&) {
                if (auto s = weak.lock(); s && !s->destroyed()) old->removeSelf();
            };
            platform::engine().transitions.to(old, {{"alpha", 0}}, o);
        } else if (old) {
            old->removeSelf();
        }
    }
    Basket b;
    b.index = i;
    b.rented = rented;
    b.owns = owned || rented;
    b.g = platform::display::newGroup(g);
    b.g->name = "a basket: " + std::to_string(i);
    const char* key = !owned && !rented ? "basketForSale"
                      : (user && user->isBasketGilded(i)) ? "goldenBasket"
                      : rented ? "basketRent"
                               : "basketOwned";
    const Value pic = nurseryArt[key];
    b.img = image(b.g, pic["img"].toString());
    b.img->setPosition(pic["offsetX"].toNumber(), pic["offsetY"].toNumber());
    b.img->name = key;
    const double cageY = N::tuned("TIMEOUT_CAGE_OFFSET_Y", 55);
    b.cageBack = image(b.g, kCageBack);
    b.cageBack->setPosition(-3, -90 + cageY);
    b.cageBack->setVisible(false);
    b.cageBack->toBack();
    b.cageFront = image(b.g, kCageFront);
    b.cageFront->setPosition(-3, -90 + cageY);
    b.cageFront->setVisible(false);
    b.timeoutText = platform::display::newText(b.g, "", -32, 6 + cageY, fontBold(), 30);
    b.timeoutText->setFillColor(0, 0, 0);
    b.timeoutText->setAnchor(0, 1);
    b.timeoutText->setVisible(false);
    baskets[i] = std::move(b);
    layout();
    if (fade) {
        baskets[i]->g->setAlpha(0);
        platform::TransitionOptions o;
        o.time = 400;
        platform::engine().transitions.to(baskets[i]->g, {{"alpha", 1}}, o);
    }
    return *baskets[i];
}

void vNursery::layout() {
    auto& as = AS();
    const std::string type = user ? user->getHouseType() : std::string("standard");
    const auto geo = N::geometryFor(type, as.w50, as.h50);
    if (!geo) {
        platform::engine().fail("Please add table dimensions for " + type);
        return;
    }
    double a = rot;
    int firstUnbought = 0;
    int front = 0;
    std::vector<std::pair<int, double>> ys;
    for (int i = 1; i <= N::kSlots; ++i) {
        auto* b = basketAt(i);
        if (!b) continue;
        if (!tutAllDone && !b->actor && !b->owns) continue;
        if (!b->actor && !b->owns && !firstUnbought) firstUnbought = i;
        b->at = N::place(*geo, a);
        b->g->setPosition(b->at.x, b->at.y);
        b->g->setScale(b->at.scale, b->at.scale);
        a += N::kSlotAngle;
        if (N::isFront(b->at.sx, b->at.sy)) front = i;
        ys.emplace_back(i, b->at.y);
    }
    // A basket on the back half stands only where it is clear of the shown baskets nearer the
    // front: the ring's side places before and behind its middle share one x, so with three
    // baskets in a row (the golden egg's beside two bought) the two at one end stood over each
    // other. Turned round, it shows again; a basket hidden for another reason stays hidden.
    std::vector<Basket*> nearFirst;
    for (int i = 1; i <= N::kSlots; ++i)
        if (auto* b = basketAt(i); b && (b->owns || b->actor) && (b->g->isVisible() || b->behind)) nearFirst.push_back(b);
    std::stable_sort(nearFirst.begin(), nearFirst.end(), [](const Basket* l, const Basket* r) { return l->at.sy > r->at.sy; });
    std::vector<const Basket*> kept;
    for (auto* b : nearFirst) {
        bool clear = true;
        if (b->at.sy < 0)
            for (const auto* o : kept) clear = clear && !boxesMeet(shownBox(b->g), shownBox(o->g));
        b->behind = !clear;
        b->g->setVisible(clear);
        if (clear) kept.push_back(b);
    }
    // The basket for sale stands only where it is clear of every shown basket: behind another it
    // would be half hidden, and a tap on the egg in front would reach it (the golden egg's basket
    // puts a third basket on the ring, so the one for sale can come behind the player's egg).
    for (int i = 1; i <= N::kSlots; ++i) {
        auto* b = basketAt(i);
        if (!b || b->owns || b->actor) continue;
        bool clear = i == firstUnbought && !visiting;
        for (int j = 1; j <= N::kSlots && clear; ++j) {
            auto* o = basketAt(j);
            if (o && o != b && (o->owns || o->actor) && o->g->isVisible()) clear = !boxesMeet(shownBox(b->g), shownBox(o->g));
        }
        b->g->setVisible(clear);
    }
    std::vector<int> order = N::drawOrder(ys);
    if (order != oldorder) {
        for (int i : order) basketAt(i)->g->toFront();
        oldorder = order;
    }
    // The front basket's leaving, told once (only the first kind that fits).
    auto toldAway = [this](Basket* b) {
        if (!b) return;
        if (b->data) platform::runtime().dispatchEvent(tbl({{"name", "evtEggRotatedAway"}, {"egg", Value(b->data)}}));
        else if (!b->owns && b->g->isVisible()) platform::runtime().dispatchEvent(tbl({{"name", "evtUnpurchasedBedRotatedAway"}}));
        else if (b->multiplayer) platform::runtime().dispatchEvent(tbl({{"name", "evtEmptyBedRotatedAway"}}));
    };
    if (front && front != basketidx) {
        if (basketidx) {
            // A quick drag can carry one basket out of the front and the next in between two
            // layouts: the first one's leaving is told all the same.
            toldAway(basketAt(basketidx));
            hideAdoptButtons(basketidx);
            hideDialog();
        }
        basketidx = front;
        auto* b = basketAt(front);
        if (b->data) showEggData(b->data, front);
        // The arrival is told 50 ms later, and only while that basket is still in front: a drag
        // that carries it past told its leaving first, and a hint started after that pointed at
        // the empty front for its whole length.
        if (b->actor) {
            if (!b->data && b->referralEgg && enableTutorialEvents)
                after(50, [front](vNursery& s) {
                    if (s.basketidx == front)
                        platform::runtime().dispatchEvent(tbl({{"name", "evtPreInviteReferralEggRotatedToFront"}}));
                });
        } else {
            showAdoptButtons(front);
            if (enableTutorialEvents) {
                const char* evt = b->multiplayer ? "evtEmptyBedRotatedToFront"
                                  : (!b->owns && b->g->isVisible()) ? "evtUnpurchasedBedRotatedToFront"
                                                                    : nullptr;
                if (evt)
                    after(50, [evt, front](vNursery& s) {
                        if (s.basketidx == front) platform::runtime().dispatchEvent(tbl({{"name", evt}}));
                    });
            }
        }
    } else if (!front && basketidx) {
        toldAway(basketAt(basketidx));
        hideAdoptButtons(basketidx);
        hideDialog();
        basketidx = 0;
    }
    keepNoteClear();
    if (btnBack) btnBack->toFront();
    if (visitorCard && visitorCard->group) visitorCard->group->toFront();
    if (house && std::fabs(house->data["rot"].toNumber() - rot) > 1e-9) house->setRot(rot);
}

bool vNursery::onTouch(const Value& e) {
    if (!senabled) return false;
    const auto target = e["target"].as<platform::DisplayObject>();
    if (target && target->userData()["isSinglePlayerAdopt"].truthy()) {
        if (e["phase"].toString() == "ended") onSinglePlayerAdopt(static_cast<int>(target->userData()["basket"].toNumber()));
        return true;
    }
    if (target && target->userData()["isMultiplayerAdopt"].truthy()) {
        if (e["phase"].toString() == "ended") onMultiPlayerAdopt(static_cast<int>(target->userData()["basket"].toNumber()));
        return true;
    }
    const std::string phase = e["phase"].toString();
    const double x = e["x"].toNumber();
    if (phase == "began") {
        // The referral egg's descent holds every touch under its cover, drags too.
        if (!descentObjects.empty()) return false;
        anchorX = e["xStart"].isNumber() ? e["xStart"].toNumber() : x;
        sr = rot;
        lastx = {rot};
        vx = 0;
        return true;
    }
    if (phase == "moved") {
        if (!passedmindist) {
            if (!N::leftDeadZone(x - e["xStart"].toNumber(x), e["y"].toNumber() - e["yStart"].toNumber(e["y"].toNumber())))
                return false;
            passedmindist = true;
            if (anchorX) {
                anchorX = x;
                sr = rot;
            }
        }
        if (!lastx.empty() && !hasfocus) {
            utils::InputFocusManager::setFocus(group(), std::nullopt, Value(shared_from_this()), "vNursery");
            hasfocus = true;
        }
        if (!anchorX) return true;
        rot = N::dragRotation(sr, *anchorX, x);
        layout();
        return true;
    }
    if ((phase == "ended" || phase == "cancelled") && hasfocus) {
        if (phase == "ended") vx = N::flickVelocity(rot, lastx);
        utils::InputFocusManager::clearFocus(Value(shared_from_this()), "vNursery");
        hasfocus = false;
        anchorX.reset();
        lastx.clear();
        passedmindist = false;
        return true;
    }
    if (phase == "ended" || phase == "cancelled") {
        anchorX.reset();
        lastx.clear();
        passedmindist = false;
    }
    return false;
}

void vNursery::hitz(const ActorPtr& actor) {
    if (!actor || !actor->ui) return;
    auto g = group();
    const double s = actor->ui->xScale();
    const double r1 = util::random(150, 250), r2 = util::random(100, 160);
    auto base = actor->eui ? std::static_pointer_cast<platform::DisplayObject>(actor->eui) : actor->ui;
    const auto p = base->localToContent(r1 * s, r2 * s);
    const auto local = g->contentToLocal(p.x, p.y);
    auto z = image(g, kSleepZ);
    z->setPosition(local.x, local.y);
    z->setScale(0.3 * s, 0.3 * s);
    platform::TransitionOptions grow;
    grow.time = 1500;
    auto weak = weakSelf();
    grow.onComplete = [z, weak](const platform::TweenablePtr&) {
        if (auto s = weak.lock(); s && !s->destroyed()) z->removeSelf();
    };
    const double drift = util::random(100, 200);
    platform::engine().transitions.to(
        z, platform::TweenProps{{"xScale", s}, {"yScale", s}, {"y", local.y - 150 * s}, {"x", local.x + drift * s}}, grow);
    platform::TransitionOptions fade;
    fade.time = 1200;
    platform::engine().transitions.to(z, {{"alpha", 0}}, fade);
}

}  // namespace game::views

// The nursery's arrival extras: free coins, the siblings' reaction, the happy bounce, the
// Valentine gift and the fanfare of an accepted invitation.
#include <algorithm>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/addons/addonAudio.h"
#include "game/online/addonNestara.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/data/store/storedata.h"
#include "game/widgets/popups/base.h"
#include "game/services/frontPopups.h"
#include "game/util/l10n.h"
#include "game/util/random.h"
#include "game/util/textHelpers.h"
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

// Offers coins only to a player without eggs who cannot afford the cheapest one and keeps few
// critters in the backyard. Nothing is paid here: the OK button starts a short timer, and the
// top-up is worked out when that fires.
void vNursery::freeCoinsCheck() {
    auto a = app();
    if (!a || !house || !user || hasEggs()) return;
    // The store's cheapest egg, as the cost table says (1 when it cannot be read).
    const double cheapest = data::storedata::cost("priceCheapestEgg").value_or(1);
    const double sum = house->getCoins() + user->getCoins();
    const Value yard = house->getBackyard();
    const double critters = static_cast<double>(yard["critters"].length());
    // House and player coins count together, so 30 and 20 against a price of 100 still qualify,
    // while 60 and 40 do not. With the fallback limit, six critters already rule the offer out.
    if (sum >= cheapest || critters >= data::models::tuning("maxCreaturesForFreeMoney", 6)) return;
    util::frontPopups::Message m;
    m.kind = "Ok";
    m.title = "houseFreeMoney";
    m.body = "houseFreeMoneyDesc";
    auto weak = weakSelf();
    m.onOk = [weak, cheapest] {
        platform::engine().timers.performWithDelay(200, [weak, cheapest](const Value&) {
            auto s = weak.lock();
            auto h = s ? s->house : data::models::sessionHouse();
            auto u = s ? s->user : nullptr;
            if (!h || !u) return;
            // Worked out again at payout, because the coins may have changed while the popup was
            // open. A price of 100 with 50 in hand pays 50; with 120 in hand the clamp gives 0, so
            // the top-up can never take coins away.
            const double missing = std::max(0.0, cheapest - (h->getCoins() + u->getCoins()));
            h->adjustCoins(tbl({{"coins", missing}}));
        });
    };
    util::frontPopups::open(m);
}

// Plays the other eggs' response to an event left in the session, and notes each slot that reacted
// in reactedBaskets. happyBounce skips those slots, so this has to run first for the reactions to
// survive.
void vNursery::siblingReaction() {
    if (!user) return;
    const Value ev = user->sess("siblingEvent");
    if (!ev["reaction"].truthy() || !ev["eggid"].truthy()) return;
    for (int i = 1; i <= N::kSlots; ++i) {
        auto* b = basketAt(i);
        // The egg the event is about does not react to itself, and sleeping eggs are left asleep.
        if (!b || !b->data || !b->actor || b->data->_id == ev["eggid"].toString() || b->data->isSleeping()) continue;
        // A missing threshold reads as 1e9, which makes the egg celebrate. With a threshold of 50,
        // jealousy of 50 is already grumpy and 49 is not.
        const double step2 = b->data->bodydata["jealousy"]["steps"][2]["val"].toNumber(1e9);
        const bool grumpy = b->data->data["jealousy"].toNumber() >= step2;
        b->actor->setMood(grumpy ? "disgruntled" : "celebrate", 250, true);
        reactedBaskets.push_back(i);
    }
    // Emptied once used, so the same event does not set the moods again on the next call.
    user->sess("siblingEvent", tbl());
}

// Staggers the bounces of the calm baskets. Each one takes its delay out of the pool, so no two
// start together and six is the most that can bounce in one call.
void vNursery::happyBounce() {
    std::vector<double> pool = {100, 200, 300, 400, 500, 600};
    for (int i : calmBaskets) {
        auto* b = basketAt(i);
        if (!b || !b->actor || !b->data || b->data->isSleeping() || pool.empty()) continue;
        // The bounce's face animation ends by restoring the face, which would wipe the reaction.
        if (std::find(reactedBaskets.begin(), reactedBaskets.end(), i) != reactedBaskets.end()) continue;
        // The draw is used as a number from 1 to the pool's size, hence the minus one: with six
        // delays left, a draw of 3 picks index 2, which is 300 ms. The empty pool was ruled out
        // above, as there would be no valid index.
        const size_t k = static_cast<size_t>(util::random(static_cast<double>(pool.size()))) - 1;
        const double delay = pool[k];
        pool.erase(pool.begin() + static_cast<long>(k));
        // Held weakly so a waiting bounce does not keep an actor alive after its basket is
        // replaced; if it is gone, nothing is queued.
        std::weak_ptr<comps::zaririactor> wa = b->actor;
        after(delay, [wa](vNursery&) {
            if (auto a = wa.lock()) a->queueAnimFile("data.animations.happy_bounce");
        });
    }
}

void vNursery::valentineCheck() {
    auto a = app();
    if (!a || !a->manager) return;
    const auto date = platform::engine().clock.localDate();
    if (date.month != 2 || date.day != 14) return;
    auto oldest = a->manager->getLongestServingEgg();
    if (!oldest) return;
    // The stored value is the last year the gift was taken, and last year stands in when there is
    // none, so a first-time player passes. A stored year later than the clock's also blocks the
    // gift.
    if (a->manager->getLSItem("valentine", date.year - 1).toNumber() >= date.year) return;
    const int year = date.year;
    const double coins = N::tuned("VALENTINE_GIFT_COINS", 250);
    // Captures only the year and the amount, not the view, and looks the manager up again when
    // pressed, so the gift does not depend on the nursery still being open.
    auto give = platform::NativeFunction([year, coins](const platform::Args&) -> Value {
        auto a = app();
        if (!a || !a->manager) return {};
        // Stored first: the gift is given once a year however often the popup is answered.
        if (a->manager->getLSItem("valentine", year - 1).toNumber() >= year) return {};
        a->manager->setLSItem("valentine", year);
        platform::engine().timers.performWithDelay(300, [coins](const Value&) {
            auto a = app();
            if (!a || !a->manager) return;
            if (a->audio) a->audio->play("coinpickup");
            if (auto u = a->manager->sessionUser()) u->adjustCoins(tbl({{"coins", coins}}));
        });
        return {};
    });
    auto text = [](const std::string& t) { return tbl({{"text", t}}); };
    const Value args = tbl(
        {{"title", text(util::format(L("VALENTINE_GIFT_TITLE"), {oldest->data["name"]}))},
         {"body1", text(L("VALENTINE_GIFT_BODY_01"))},
         {"body2", text(L("VALENTINE_GIFT_BODY_02"))},
         {"body3", text(L("VALENTINE_GIFT_BODY_03"))},
         {"body4", text(util::format(L("VALENTINE_GIFT_BODY_04"), {Value(util::textHelpers::comma_value(Value(coins)))}))},
         {"icon", tbl({{"filename", "art/menus/valentine_hearts.png"}})},
         {"buttons", tbl({{"ok", tbl({{"onRelease", Value(give)}})}})}});
    // A popup that fails to open costs the player nothing: the year is stored only by the button,
    // so a later check that day can offer the gift again.
    if (!popups::openTemplate("Valentine", args)) Log::error("nursery: the Valentine popup could not open");
}

// Turns the session's invitation flag into one evtHouse event half a second later. While an
// earlier fanfare is still waiting it returns before clearing the flag, so the newer alert is kept
// for a later call.
void vNursery::inviteFanfare() {
    auto a = app();
    if (!a || !a->session["inviteSentAlert"].truthy() || (inviteFanfareTimer && !inviteFanfareTimer->cancelled() &&
                                                          inviteFanfareTimer->running()))
        return;
    a->session.set("inviteSentAlert", Value());
    after(500, [](vNursery& s) {
        (void)s;
        platform::runtime().dispatchEvent(
            tbl({{"name", "evtHouse"}, {"etype", "inviteSent"}, {"msgID", "ADOPTION_MULTIPLAYER_INVITATIONS"}}));
    }, &inviteFanfareTimer);
}

// Shows the message named by msgID over the shared burst image, then lets both drift up and fade.
// The image is reused for each message, while the text is created anew.
void vNursery::evtHouse(const Value& e) {
    if (e["etype"].toString() != "inviteSent" || !tutorialBurstImage) return;
    auto& as = AS();
    auto g = group();
    auto& tr = platform::engine().transitions;
    // An earlier message may still be moving or fading the image; its transitions would pull
    // against the ones started below.
    tr.cancel(platform::TweenablePtr(tutorialBurstImage));
    tutorialBurstImage->setY(as.h40);
    platform::TransitionOptions in;
    in.time = 100;
    tr.to(tutorialBurstImage, {{"alpha", 0.9}}, in);
    auto text = platform::display::newText(g, L(e["msgID"].toString()), as.w50 - 3, as.h40 - 3, fontBold(), 50);
    text->name = "houseBurst";
    auto weak = weakSelf();
    for (platform::DisplayObjectPtr o : {platform::DisplayObjectPtr(tutorialBurstImage), platform::DisplayObjectPtr(text)}) {
        platform::TransitionOptions rise;
        rise.delay = 200;
        rise.time = 1800;
        // At the end the text goes and the burst waits at its place for the next message.
        const bool isText = o == text;
        rise.onComplete = [weak, o, isText](const platform::TweenablePtr&) {
            auto s = weak.lock();
            if (!s || s->destroyed()) return;
            if (isText) o->removeSelf();
            else o->setY(AS().h30);
        };
        // The target is relative to each object's own start, so the text keeps its 3 point offset
        // from the burst all the way up.
        tr.to(o, {{"y", o->y() - 100}}, rise);
        platform::TransitionOptions out;
        // The fade ends at 1800 ms and the rise at 2000 ms, so both objects are already invisible
        // when the rise's completion removes or moves them.
        out.delay = 900;
        out.time = 900;
        tr.to(o, {{"alpha", 0}}, out);
    }
}

}  // namespace game::views

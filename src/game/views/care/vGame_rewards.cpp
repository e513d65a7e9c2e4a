// The care scene's coin and growth rewards: coins thrown up from the egg as particles that each
// carry part of the reward and credit it once, however the particle ends (landing, a tap, its
// destruction, a photo); coins still in flight when the scene goes or the game is suspended are
// credited then, before the save.
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/comps/hud/coinDisplay.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/fx/particles.h"
#include "game/util/time/clock.h"
#include "game/util/random.h"
#include "game/views/care/vGame.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"

namespace game::views {

using platform::tbl;
using platform::Value;

namespace {
constexpr const char* kCoinClass = "fx.partrewardcoin";

// Called for each throw, so it checks first and registers the class just once.
void registerCoinClass() {
    auto& reg = qvl1000::classes();
    if (!reg.has(kCoinClass)) reg.add<fx::partrewardcoin>(kCoinClass);
}

// The egg record keeps its basket as "slot" (the creation option "basketid" is not kept).
double basketOf(const std::shared_ptr<data::models::modelEgg>& egg) {
    if (!egg) return 0;
    return egg->data["slot"].toNumber(0);
}
}  // namespace

// The single point where coins reach the house. Zero is dropped here, which lets worthless bonus
// coins run through the same path as real ones. Without a user or house nothing is credited, and
// coinCredits counts only the adjustments made.
void vGame::creditCoins(double v, bool fromMinigame) {
    if (v == 0 || !std::isfinite(v)) return;
    auto user = data::models::sessionUser();
    auto house = user ? user->getHouseData() : nullptr;
    if (!house) return;
    Value opts = tbl({{"coins", v}, {"basketId", basketOf(egg)}});
    if (fromMinigame) opts.set("eventArgs", tbl({{"customsrc", "minigame"}}));
    house->adjustCoins(opts);
    ++coinCredits;
}

// Decides between thrown coins and a direct credit. Visitors earn nothing, and a destroyed scene
// can't show particles, so it credits at once. With mgeventsonly set, minigame coins are thrown
// and the rest are credited silently; otherwise all are thrown under the ordinary source.
void vGame::rewardCoin(double n, bool fromMinigame) {
    auto app = game::context();
    if (!std::isfinite(n) || n == 0 || (app && app->isVisiting())) return;
    if (destroyed()) {
        creditCoins(n, fromMinigame);
        return;
    }
    if (app && app->coind && app->coind->mgeventsonly) {
        if (fromMinigame) emitCoins(n, true);
        else creditCoins(n, false);
        return;
    }
    emitCoins(n, false);
}

// The callback runs whether or not the display changes. A call while coins are already showing
// alters neither the deadline nor the stay flag; hideCoin has to reset them first.
void vGame::showCoin(const std::function<void()>& callback, bool stay) {
    if (!destroyed() && !coinshowing) {
        coinshowing = true;
        if (stay) {
            // Zero stands for no deadline here; the other branch stores the clock time at which
            // the display is due to go.
            cointime = 0;
            coinstay = true;
        } else if (!coinstay) {
            auto app = game::context();
            cointime = util::clock::gameMs() + (app && app->coind ? app->coind->coinhidetime : 0);
        }
    }
    if (callback) callback();
}

void vGame::hideCoin(const std::function<void()>& callback) {
    if (!destroyed() && coinshowing) {
        coinshowing = false;
        cointime = 0;
        coinstay = false;
    }
    if (callback) callback();
}

// Splits a reward into at most 15 coins whose values add up to n. For 37, k goes 37, 3.7, 3 and
// the shares are 13, 12, 12; 100 gives ten coins of 10, and 16 gives one coin of 16. Anything
// below 1, negatives included, stays a single coin. The value must be finite, or the division loop
// would not end for infinity.
std::vector<double> vGame::coinShares(double n) {
    double k = n;
    while (k > 15) k /= 10;
    k = std::floor(k);
    if (k < 1) k = 1;
    const double q = n / k;
    std::vector<double> out;
    if (q != std::floor(q) && k > 1) {
        // The first coin takes the remainder left by rounding the others down, so nothing is lost.
        out.push_back(n - (k - 1) * std::floor(q));
        out.insert(out.end(), static_cast<size_t>(k - 1), std::floor(q));
    } else {
        out.insert(out.end(), static_cast<size_t>(k), q);
    }
    return out;
}

void vGame::emitCoins(double n, bool fromMinigame) {
    if (!gamelayer || !actor) {
        creditCoins(n, fromMinigame);
        return;
    }
    registerCoinClass();
    // What is owed until each coin is credited; settled at once when the scene goes or sleeps.
    auto book = coinBook_;
    // Entered before any particle is emitted, so a coin that ends at once already has an entry to
    // be taken from.
    book->owed[fromMinigame] += n;
    const int gen = book->gen;
    std::weak_ptr<vGame> weak = self();
    Value fn = platform::fn([weak, book, gen, fromMinigame](const platform::Args& a) -> Value {
        // A settlement raises the generation, which turns callbacks from earlier throws into
        // no-ops and prevents a second credit.
        if (book->gen != gen) return {};  // settled already
        auto coin = a.size() > 0 ? a[0].as<fx::partrewardcoin>() : nullptr;
        const bool tapped = a.size() > 1 && a[1].truthy();
        const double v = coin ? coin->value : 1;
        if (auto s = weak.lock(); s && !s->destroyed()) s->onCoinDone(coin, v, tapped, fromMinigame);
        return {};
    });
    auto emitter = [&](const char* name, double count, double value) {
        gamelayer->emit(tbl({{"name", name},
                             {"classes", kCoinClass},
                             {"count", count},
                             {"rate", 100},
                             {"pargs", tbl({{"id", "coin"}, {"fn", fn}, {"value", value}})},
                             {"x", actor->x},
                             {"y", actor->y - 20},
                             {"forMin", platform::arr({-300, 20, 800})},
                             {"forMax", platform::arr({300, 20, 800})},
                             {"gMin", platform::arr({0, 0, -600})},
                             {"gMax", platform::arr({0, 0, -600})}}));
    };
    const auto shares = coinShares(n);
    double main = static_cast<double>(shares.size());
    // Only the first share can differ, so comparing front and back is enough. For 13, 12, 12 one
    // emitter throws the 13 and the other throws two coins of 12.
    if (shares.size() > 1 && shares.front() != shares.back()) {
        emitter("coinEmitter2", 1, shares.front());
        main -= 1;
        emitter("coinEmitter", main, shares.back());
    } else {
        emitter("coinEmitter", main, shares.front());
    }
    // Bonus coins (worth nothing) for the multipliers adjustCoins applies.
    auto user = data::models::sessionUser();
    auto house = user ? user->getHouseData() : nullptr;
    double b = 0;
    // A gilded basket takes precedence over the house multiplier, which is capped at 2. Ten main
    // coins at 1.5 add 5 extras; a house multiplier of 3 adds 10, not 20.
    if (user && user->isBasketGilded(basketOf(egg))) b = main * data::models::tuning("GOLDEN_BASKET_COIN_MULTIPLIER", 1.5) - main;
    else if (house && house->data["coinMultiplier"].toNumber(1) > 1) b = main * std::min(2.0, house->data["coinMultiplier"].toNumber(1)) - main;
    while (b > 15) b /= 10;
    if (b > 0) emitter("coinEmitter", std::floor(b + 0.5), 0);
}

// Sends a finished coin to the upper right and credits it on arrival. A tapped coin leaves at
// once, others wait 100 to 300 ms.
void vGame::onCoinDone(const std::shared_ptr<fx::partrewardcoin>& coin, double v, bool tapped, bool fromMinigame) {
    const double delay = tapped ? 0 : util::random(100, 300);
    auto g = coin ? coin->group() : nullptr;
    auto fly = [g] {
        if (!g || !g->parent()) return;
        platform::TransitionOptions o;
        o.time = 500;
        platform::engine().transitions.to(g, {{"x", AS().width - 30}, {"y", 50}, {"xScale", 0.3}, {"yScale", 0.3}}, o);
    };
    if (delay == 0) fly();
    else later(delay, [fly](vGame&) { fly(); });
    std::weak_ptr<fx::partrewardcoin> wc = coin;
    const int gen = coinBook_->gen;
    // The extra 500 matches the flight time. The generation is compared again because a settlement
    // may happen during the flight; the coin is then removed without a credit.
    later(delay + 500, [wc, v, gen, fromMinigame](vGame& s) {
        if (s.coinBook_->gen == gen) {
            s.coinBook_->owed[fromMinigame] -= v;
            s.creditCoins(v, fromMinigame);
        }
        if (auto c = wc.lock(); c && !c->destroyed()) c->die();
    });
}

void vGame::creditCoinsInFlight() {
    auto book = coinBook_;
    // Raised before the amounts are paid, so that no coin still flying can credit its share again.
    // If 13 of 37 has landed, the remaining 24 is paid in one sum, and a repeated call finds zero.
    ++book->gen;
    // Index 0 holds ordinary coins and 1 minigame coins, kept apart so that each sum is credited
    // with its own source.
    for (int mg = 0; mg < 2; ++mg) {
        const double owed = book->owed[mg];
        book->owed[mg] = 0;
        if (owed > 0) creditCoins(owed, mg == 1);
    }
}

// Growth goes straight to the egg, with no particles and nothing to settle later.
void vGame::rewardGrowth(double n) {
    if (!std::isfinite(n) || n == 0 || !egg) return;
    egg->addToGrowth(n);
}

}  // namespace game::views

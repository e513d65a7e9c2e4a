/*
 * Works out what a finished minigame pays, opens the results popup and, on close, puts back the
 * shared displays it borrowed. open() computes the pay once and hands it to two hooks: onOpened
 * moves the wallet and share button into the popup layer and credits the user, onFinishOpen starts
 * the coin burst and shows the share button. A shared Held records what was moved; the hooks and
 * coin timer see it weakly, while the popup's onClose closure keeps it alive.
 */
#include "game/popups/minigameover.h"

#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/qvServices.h"
#include "framework/qvl1000/ui/qv2DLayer.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/Application.h"
#include "game/addons/addonAudio.h"
#include "game/addons/addonTutorial.h"
#include "game/comps/coinDisplay.h"
#include "game/comps/sharesheetbutton.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/fx/partspincoin.h"
#include "game/minigames/resultsPopup.h"
#include "game/minigames/rules.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"

namespace popups::minigameover {

using platform::tbl;
using platform::Value;
namespace rules = minigames::rules;

// An explicit rank wins over one derived from the score and is forced into 0 to 3, so 5 becomes 3
// and -1 becomes 0. Both ranks must be known before the charms are worked out, as charmsToPay()
// takes the pair.
Pay payOf(const Args& a) {
    Pay p;
    p.rank = a.rank ? std::clamp(*a.rank, 0, 3) : rules::tierOf(a.score, a.tiers);
    p.prevRank = a.prevHighestRank ? std::clamp(*a.prevHighestRank, 0, 3) : rules::tierOf(a.prevHighScore, a.tiers);
    p.charms = rules::charmsToPay(p.rank, p.prevRank, a.charms);
    // Only whole positive coins are paid: 12.7 gives 12, 0.9 gives 0, and a negative, infinite or
    // NaN reward gives 0.
    p.coins = std::isfinite(a.coinReward) && a.coinReward > 0 ? std::floor(a.coinReward) : 0;
    return p;
}

namespace {

// What an open results popup moved and must put back.
struct Held {
    // Each flag records a step that really happened, so closing reverts only those. paid and
    // closed stay set once set; the other three are cleared again on close.
    bool paid = false, inhibited = false, walletMoved = false, closed = false, shareMoved = false;
    platform::GroupPtr walletParent, shareParent;
    double wx = 0, wy = 0;
    std::shared_ptr<qvl1000::qv2DLayer> layer;
    platform::ListenerId frame = 0;
    platform::TimerHandle burst;
};

void burstCoins(const std::shared_ptr<Held>& held, const PopupPtr& p, double coins) {
    // One coin flies for every two paid, up to the tuned limit: 25 coins give 12 and, with the
    // default of 30, 100 coins give 30. A pay of 1 rounds down to 0 and starts no timer.
    const int count = static_cast<int>(std::min(std::floor(coins * 0.5), data::models::tuning("MINIGAME_POPUP_COIN_PART_MAX", 30)));
    if (count <= 0 || !held->layer) return;
    auto box = p->childNamed("coinBox");
    platform::Point at{AS().content.centerX, AS().content.centerY + 120};
    if (box) {
        auto b = box->contentBounds();
        at = {b.xMin + 26, b.yMin + 12};
    }
    // The start point is in content coordinates, but the coins are added to the layer's group and
    // need its local ones.
    auto local = held->layer->group()->contentToLocal(at.x, at.y);
    std::weak_ptr<Held> weak = held;
    held->burst = platform::engine().timers.performWithDelay(80, [weak, local](const Value&) {
        auto h = weak.lock();
        // A tick may still come when the state is gone, closed or without its layer; it then adds
        // nothing.
        if (!h || h->closed || !h->layer) return;
        auto& rng = qvl1000::rng();
        auto coin = fx::partspincoin::create(tbl({{"x", local.x},
                                                  {"y", local.y},
                                                  {"vx", rng.random(-400, 400)},
                                                  {"vy", -700},
                                                  {"gravity", 550},
                                                  {"pargs", tbl({{"notouch", true}, {"nofly", true}})}}));
        coin->cancelFly();
        h->layer->add(coin);
        addons::playSound("coinpickup");
    }, count);
}

}  // namespace

PopupPtr open(const Args& a) {
    if (a.gamename.empty()) {
        Log::error("Must pass the name of the game in as args.gamename");
        return nullptr;
    }
    const Pay pay = payOf(a);
    auto app = game::APP();
    // The event goes out before the popup is opened, so it is sent even if opening then fails.
    if (!a.analyticEvent.empty() && app) {
        Value data = a.analyticData.isTable() ? a.analyticData : tbl({});
        Value flat = tbl({});
        data.table()->forEach([&flat](const Value& k, const Value& v) {
            if (v.isNumber() || v.isString()) flat.set(k, v);  // no nested tables in analytics
            return true;
        });
        // Set after the caller's entries, so a caller key named score or rank is overwritten by
        // the value used here.
        flat.set("score", a.score);
        flat.set("rank", pay.rank);
        flat.set("coinsAwarded", pay.coins);
        flat.set("charmsAwarded", pay.charms);
        app->AT(a.analyticEvent, flat);
    }

    auto held = std::make_shared<Held>();
    std::weak_ptr<Held> weak = held;
    minigames::resultsPopup::Result r;
    r.score = a.score;
    // The popup is given the earlier high score, while the share sheet further down gets
    // a.highScore.
    r.best = a.prevHighScore;
    r.coins = pay.coins;
    r.scoreLabel = a.label;
    r.prevRank = pay.prevRank;
    for (size_t i = 0; i < 3; ++i) r.tiers[i] = {a.tiers[i], a.charms[i]};
    r.onQuit = a.onQuitRelease;
    r.onReplay = a.onReplayRelease;
    const std::string game = a.gamename;
    // The hooks capture copies and a weak pointer, since they may run after open() has returned
    // and its argument is gone.
    r.hooks = tbl({{"onOpened", platform::fn([weak, pay](const platform::Args& args) -> Value {
                        auto h = weak.lock();
                        if (!h || h->paid) return {};
                        // Set before anything else, so a repeated onOpened neither pays twice nor
                        // saves the already moved position as the original. Moving the displays
                        // needs the popup argument; the payment below does not.
                        h->paid = true;
                        auto app = game::APP();
                        auto popup = args.empty() ? nullptr : args[0].as<Popup>();
                        if (app && app->coind && popup) {
                            auto w = app->coind->group();
                            // If the store buttons were inhibited before, inhibited stays false
                            // and closing leaves them that way.
                            if (w && !app->coind->areButtonsInhibited()) {
                                app->coind->inhibitStoreButtons(true);
                                h->inhibited = true;
                            }
                            if (w) {
                                // Parent and position are read before the insert, which changes
                                // the parent.
                                h->walletParent = w->parent();
                                h->wx = w->x(), h->wy = w->y();
                                popups::activeLayer()->insert(w);
                                // A height of 100 with a screen top of 0 gives y 5; a top of -40
                                // adds 20 and gives 25.
                                w->setPosition(0, w->contentHeight() * 0.05 - AS().screen.top / 2);
                                w->toFront();
                                h->walletMoved = true;
                            }
                        }
                        // The share button stands in the popup layer with the wallet.
                        if (app && app->sharesheet && app->sharesheet->group && popup) {
                            h->shareParent = app->sharesheet->group->parent();
                            popups::activeLayer()->insert(app->sharesheet->group);
                            app->sharesheet->group->toFront();
                            app->sharesheet->position();  // its place under the wallet, which pushes it down
                            h->shareMoved = true;
                        }
                        auto user = data::models::sessionUser();
                        if (user) {
                            const Value tag = tbl({{"customsrc", "minigame"}});
                            if (pay.coins > 0) user->adjustCoins(tbl({{"coins", pay.coins}, {"eventArgs", tag}}));
                            if (pay.charms > 0) user->adjustCharms(tbl({{"charms", pay.charms}, {"eventArgs", tag}}));
                        }
                        return {};
                    })},
                   {"onFinishOpen", platform::fn([weak, pay, game, score = a.score, best = a.highScore, difficulty = a.difficulty](const platform::Args& args) -> Value {
                        auto h = weak.lock();
                        auto popup = args.empty() ? nullptr : args[0].as<Popup>();
                        if (h && popup && !h->closed) {
                            // This needs held->layer, which open() creates after
                            // resultsPopup::open() returns. Were the hook to run earlier,
                            // burstCoins() would return without coins.
                            burstCoins(h, popup, pay.coins);
                            auto app = game::APP();
                            if (app && app->sharesheet && h->shareMoved)
                                app->sharesheet->show(tbl({{"id", "minigame"}, {"view", game}, {"score", score}, {"highScore", best}, {"difficulty", difficulty}}));
                        }
                        platform::runtime().dispatchEvent(tbl({{"name", "evtMinigameOver"}}));
                        return {};
                    })}});
    auto p = minigames::resultsPopup::open(r);
    if (!p) return nullptr;
    // The coins fly in a layer of the popup's own, stepped each frame while it is open.
    held->layer = qvl1000::qv2DLayer::create(tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(p))}, {"sort", false}}));
    if (held->layer && held->layer->group()) held->layer->group()->name = "coinBurst";
    std::weak_ptr<qvl1000::qv2DLayer> wl = held->layer;
    // The listener holds the layer weakly; its id is kept so that closing can remove it.
    held->frame = platform::runtime().addEventListener("enterFrame", [wl](const Value&) -> Value {
        if (auto l = wl.lock()) l->update();
        return {};
    });
    // The popup keeps what it must put back until it closes.
    p->onClose = platform::fn([held](const platform::Args&) -> Value {
        if (held->closed) return {};
        // Marked first, so that a late coin tick or onFinishOpen leaves the layer alone and a
        // second close returns above.
        held->closed = true;
        if (held->burst) platform::engine().timers.cancel(held->burst);
        if (held->frame) platform::runtime().removeEventListener(held->frame);
        held->frame = 0;
        if (held->layer) held->layer->destroy();
        held->layer = nullptr;
        platform::engine().transitions.cancel("minigameover");
        auto app = game::APP();
        if (app && app->coind) {
            if (auto w = app->coind->group(); w && held->walletMoved) {
                // Reparent first: the saved position is in the old parent's coordinates.
                if (held->walletParent) held->walletParent->insert(w);
                w->setPosition(held->wx, held->wy);
            }
            if (held->inhibited) app->coind->inhibitStoreButtons(false);
        }
        // The share button goes back to the tutorial's layer, hidden.
        if (app && app->sharesheet && held->shareMoved) {
            app->sharesheet->hide(0);
            auto home = app->tutorial && app->tutorial->layer ? app->tutorial->layer : held->shareParent;
            if (home && app->sharesheet->group) home->insert(app->sharesheet->group);
            // Called once the wallet is back, because the button's place depends on the wallet's.
            app->sharesheet->position();
        }
        held->shareMoved = false;
        held->walletMoved = held->inhibited = false;
        return {};
    });
    return p;
}

}  // namespace popups::minigameover

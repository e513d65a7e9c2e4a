#include "game/minigames/minigameover.h"

#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/qvServices.h"
#include "framework/qvl1000/ui/qv2DLayer.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/addons/addonAudio.h"
#include "game/addons/addonDisplayEffects.h"
#include "game/addons/addonTutorial.h"
#include "game/comps/hud/coinDisplay.h"
#include "game/comps/hud/sharesheetbutton.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/fx/partspincoin.h"
#include "game/minigames/resultsPopup.h"
#include "game/minigames/rules.h"
#include "game/widgets/popups/toolkit.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"

namespace popups::minigameover {

using platform::tbl;
using platform::Value;
namespace rules = minigames::rules;

Pay payOf(const Args& a) {
    Pay p;
    p.rank = a.rank ? std::clamp(*a.rank, 0, 3) : rules::tierOf(a.score, a.tiers);
    p.prevRank = a.prevHighestRank ? std::clamp(*a.prevHighestRank, 0, 3) : rules::tierOf(a.prevHighScore, a.tiers);
    p.charms = rules::charmsToPay(p.rank, p.prevRank, a.charms);
    p.coins = std::isfinite(a.coinReward) && a.coinReward > 0 ? std::floor(a.coinReward) : 0;
    return p;
}

namespace {

// What an open results popup moved and must put back.
struct Held {
    bool paid = false, inhibited = false, walletMoved = false, closed = false, shareMoved = false;
    // The wallet's panels before the results showed them without hiding.
    bool houseWasShown = false, bankWasShown = false, houseHid = true, bankHid = true;
    // Weak: the popup keeps this record, and the groups (the scene's tree) keep the popup, so a
    // popup cut off mid-close (the scene or the application ending) would hold them in a cycle.
    std::weak_ptr<platform::Group> walletParent, shareParent;
    double wx = 0, wy = 0;
    std::shared_ptr<qvl1000::qv2DLayer> layer;
    platform::ListenerId frame = 0;
    bool sparkling = false;  // the title's sparkles run in the display effects
};

constexpr const char* kBannerGroup = "minigameoverbanner";

void burstCoins(const std::shared_ptr<Held>& held, const PopupPtr& p, double coins) {
    const int count = static_cast<int>(std::min(std::floor(coins * 0.5), data::models::tuning("MINIGAME_POPUP_COIN_PART_MAX", 30)));
    if (count <= 0 || !held->layer) return;
    auto box = p->childNamed("coinBox");
    platform::Point at{AS().content.centerX, AS().content.centerY + 120};
    if (box) {
        auto b = box->contentBounds();
        at = {b.xMin + 26, b.yMin + 12};
    }
    // The layer's origin on the content's, so the coins' screen edges (their walls, floor and
    // the line past which they die) are the screen's. Placed once the popup stands at rest.
    auto layerGroup = held->layer->group();
    if (auto parent = layerGroup->parent()) {
        const auto origin = parent->contentToLocal(0, 0);
        layerGroup->setPosition(origin.x, origin.y);
    }
    const auto local = layerGroup->contentToLocal(at.x, at.y);
    // Thrown up and sideways, falling back: the upward throw and the fall on the flat layer are
    // the screen's -y and +y.
    held->layer->emit(tbl({{"name", "minigameovercoins"},
                           {"classes", "parts.partspincoin"},
                           {"count", count},
                           {"rate", 80},
                           {"x", local.x},
                           {"y", local.y},
                           {"forMin", platform::arr({-400, -700, 0})},
                           {"forMax", platform::arr({400, -700, 0})},
                           {"gMin", platform::arr({0, 550, 0})},
                           {"gMax", platform::arr({0, 550, 0})},
                           {"pargs", tbl({{"notouch", true}, {"nofly", true}})},
                           {"efn", platform::fn([](const platform::Args&) -> Value {
                                addons::playSound("coinpickup");
                                return {};
                            })}}));
}

// A new best: sparkles over an unseen box the size of the title, 10 points above it. Started once
// the popup stands open, so the box is measured on the popup at rest.
void sparkleTitle(Held& held, const PopupPtr& p) {
    auto app = game::context();
    auto title = p->childNamed("title");
    if (!app || !app->displayeffects || !title || !title->parent()) return;
    const auto b = title->contentBounds();
    const auto c = title->parent()->contentToLocal((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2 - 10);
    auto box = platform::display::newRect(title->parent(), c.x, c.y, b.xMax - b.xMin, b.yMax - b.yMin);
    if (!box) return;
    box->name = "titleSparkleBox";
    box->setVisible(false);
    // A ribbon title holds its picture and its words: the sparkles go between them.
    platform::GroupPtr sparkleParent = title->parent();
    platform::DisplayObjectPtr words;
    if (auto ribbon = std::dynamic_pointer_cast<platform::Group>(title)) {
        for (const auto& c : ribbon->children())
            if (std::dynamic_pointer_cast<platform::TextObject>(c)) words = c;
        if (words) sparkleParent = ribbon;
    }
    held.sparkling = app->displayeffects
                         ->sparkle(tbl({{"target", Value(std::static_pointer_cast<platform::Object>(box))},
                                        {"usetargetbounds", true},
                                        {"rate", 4},
                                        {"rotatevel", 12},
                                        {"maxscale", 0.5},
                                        {"group", kBannerGroup},
                                        {"parentGroup", Value(std::static_pointer_cast<platform::Object>(sparkleParent))}}))
                         .has_value();
    // The sparkles play over the ribbon's picture, never over its words.
    if (words) words->toFront();
}

// Everything the open popup moved goes back, once.
void release(Held& h) {
    if (h.closed) return;
    h.closed = true;
    if (h.frame) platform::runtime().removeEventListener(h.frame);
    h.frame = 0;
    if (h.layer) h.layer->destroy();
    h.layer = nullptr;
    platform::engine().transitions.cancel("minigameover");
    auto app = game::context();
    if (app && app->displayeffects && h.sparkling) app->displayeffects->CancelGroup(kBannerGroup);
    h.sparkling = false;
    if (app && app->coind) {
        if (auto w = app->coind->group(); w && h.walletMoved) {
            if (auto parent = h.walletParent.lock()) parent->insert(w);
            w->setPosition(h.wx, h.wy);
            app->coind->gainsInPanel = false;
            // Shown without hiding for the results only: left up, the wallet would sit over the
            // next game's quit button.
            if (!h.houseWasShown) app->coind->hideHouse();
            else app->coind->setHouseHide(h.houseHid);
            if (!h.bankWasShown) app->coind->hideBank();
            else app->coind->setBankHide(h.bankHid);
        }
        if (h.inhibited) app->coind->inhibitStoreButtons(false);
    }
    // The share button goes back to the tutorial's layer, hidden.
    if (app && app->sharesheet && h.shareMoved) {
        app->sharesheet->hide(0);
        auto home = app->tutorial && app->tutorial->layer ? app->tutorial->layer : h.shareParent.lock();
        if (home && app->sharesheet->group) home->insert(app->sharesheet->group);
        app->sharesheet->position();
    }
    h.shareMoved = false;
    h.walletMoved = h.inhibited = false;
}


// A new best: the spinner behind the ribbon, the ribbon dropped in and pulsing, the high-score
// label and value flashing. Tweens carry the tag "minigameover"; a step due after the popup is gone
// does nothing.
void flourish(const PopupPtr& p) {
    auto ribbon = p->childNamed("ribbon");
    if (!std::dynamic_pointer_cast<platform::ImageObject>(ribbon)) return;
    std::weak_ptr<Popup> weak = p;
    auto& tr = platform::engine().transitions;
    tr.cancel(std::static_pointer_cast<platform::Tweenable>(ribbon));
    const double rx = ribbon->x(), ry = ribbon->y(), rh = ribbon->contentHeight();
    if (auto parent = ribbon->parent()) {
        auto spin = platform::display::newImage(parent, "art/global_assets/animation/vfx_spinner.png");
        if (spin) {
            spin->name = "newBestSpinner";
            spin->setPosition(rx, ry - rh / 4);
            spin->setAlpha(0);
            spin->setScale(0.01, 0.01);
            platform::TransitionOptions grow;
            grow.delay = 500, grow.time = 500, grow.tag = "minigameover";
            tr.to(spin, {{"xScale", 0.5}, {"yScale", 0.5}, {"alpha", 1}}, grow);
            platform::TransitionOptions turn;
            turn.time = 10000, turn.iterations = 0, turn.delta = true, turn.tag = "minigameover";
            tr.to(spin, {{"rotation", 360}}, turn);
        }
        // The score lines stay above the spinner, the ribbon above all.
        for (const char* name : {"score", "highScore", "scoreVal", "highScoreVal"})
            if (auto t = p->childNamed(name)) t->toFront();
        ribbon->toFront();
    }
    ribbon->setY(ry - 500);
    platform::TransitionOptions drop;
    drop.time = 500, drop.tag = "minigameover";
    drop.onComplete = [weak, ry](const platform::TweenablePtr& t) {
        auto pp = weak.lock();
        if (!pp || pp->destroyed) return;
        platform::TransitionOptions up;
        up.time = 250, up.tag = "minigameover";
        up.onComplete = [weak, ry](const platform::TweenablePtr& t2) {
            auto q = weak.lock();
            if (!q || q->destroyed) return;
            platform::TransitionOptions settle;
            settle.time = 250, settle.tag = "minigameover";
            settle.onComplete = [weak](const platform::TweenablePtr& t3) {
                auto r = weak.lock();
                if (!r || r->destroyed) return;
                platform::TransitionOptions pulse;
                pulse.time = 500, pulse.iterations = 0, pulse.easing = "continuousLoop", pulse.tag = "minigameover";
                platform::engine().transitions.to(t3, {{"xScale", 0.85}, {"yScale", 0.85}}, pulse);
            };
            platform::engine().transitions.to(t2, {{"y", ry}, {"xScale", 1.15}, {"yScale", 1.15}}, settle);
        };
        platform::engine().transitions.to(t, {{"y", ry - 40}, {"yScale", 0.75}}, up);
    };
    tr.to(ribbon, {{"y", ry + 50}, {"yScale", 0.5}}, drop);
    // The label, then the value 500 ms later: grow, flash light blue, back.
    const platform::Color blue{0.059, 0.522, 0.725, 1}, light{125.0 / 255, 215.0 / 255, 1, 1};
    double start = 0;
    for (const char* name : {"highScore", "highScoreVal"}) {
        auto text = std::dynamic_pointer_cast<platform::TextObject>(p->childNamed(name));
        if (!text) continue;
        const double sx = text->xScale(), sy = text->yScale();
        platform::TransitionOptions grow;
        grow.delay = start, grow.time = 200;
        tr.to(text, {{"xScale", sx * 1.25}, {"yScale", sy * 1.25}}, grow);
        std::weak_ptr<platform::TextObject> wt = text;
        platform::engine().timers.performWithDelay(start + 200, [weak, wt, light](const Value&) {
            auto pp = weak.lock();
            if (auto t = wt.lock(); t && pp && !pp->destroyed) popups::kit::setTextColor(*t, light);
        });
        platform::engine().timers.performWithDelay(start + 300, [weak, wt, blue, sx, sy](const Value&) {
            auto pp = weak.lock();
            auto t = wt.lock();
            if (!t || !pp || pp->destroyed) return;
            popups::kit::setTextColor(*t, blue);
            platform::TransitionOptions back;
            back.time = 200;
            platform::engine().transitions.to(t, {{"xScale", sx}, {"yScale", sy}}, back);
        });
        start += 500;
    }
}

}  // namespace

PopupPtr open(const Args& a) {
    if (a.gamename.empty()) {
        Log::error("Must pass the name of the game in as args.gamename");
        return nullptr;
    }
    const Pay pay = payOf(a);
    auto app = game::context();
    if (!a.analyticEvent.empty() && app) {
        Value data = a.analyticData.isTable() ? a.analyticData : tbl({});
        Value flat = tbl({});
        data.table()->forEach([&flat](const Value& k, const Value& v) {
            if (v.isNumber() || v.isString()) flat.set(k, v);  // no nested tables in analytics
            return true;
        });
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
    r.best = a.prevHighScore;
    r.coins = pay.coins;
    r.scoreLabel = a.label;
    r.prevRank = pay.prevRank;
    for (size_t i = 0; i < 3; ++i) r.tiers[i] = {a.tiers[i], a.charms[i]};
    r.onQuit = a.onQuitRelease;
    r.onReplay = a.onReplayRelease;
    const std::string game = a.gamename;
    r.hooks = tbl({{"onOpened", platform::fn([weak, pay](const platform::Args& args) -> Value {
                        auto h = weak.lock();
                        if (!h || h->paid) return {};
                        h->paid = true;
                        auto app = game::context();
                        auto popup = args.empty() ? nullptr : args[0].as<Popup>();
                        // Results closed while they were still coming (the game left) still pay
                        // what they hold, but nothing moves into a layer nobody gives back from.
                        if (h->closed) popup = nullptr;
                        if (app && app->coind && popup) {
                            auto w = app->coind->group();
                            if (w && !app->coind->areButtonsInhibited()) {
                                app->coind->inhibitStoreButtons(true);
                                h->inhibited = true;
                            }
                            if (w) {
                                h->houseWasShown = app->coind->housevis;
                                h->bankWasShown = app->coind->bankvis;
                                h->houseHid = app->coind->houseautohide != false;
                                h->bankHid = app->coind->bankautohide != false;
                                h->walletParent = w->parent();
                                h->wx = w->x(), h->wy = w->y();
                                popups::activeLayer()->insert(w);
                                w->setPosition(0, w->contentHeight() * 0.05 - AS().screen.top / 2);
                                w->toFront();
                                h->walletMoved = true;
                                // The gains stay in the panels, off the popup's title; both panels
                                // stand over the corner, so the share button under them never
                                // covers the game's quit button.
                                app->coind->gainsInPanel = true;
                                if (auto u = data::models::sessionUser()) {
                                    const Value tag = Value("minigame");
                                    app->coind->coinupdate(tbl({{"name", "coinupdate"}, {"src", "user"}, {"coins", u->getCoins()},
                                                                {"customsrc", tag}, {"nohide", true}}));
                                    app->coind->coinupdate(tbl({{"name", "coinupdate"}, {"src", "bank"}, {"charms", u->getCharms()},
                                                                {"customsrc", tag}, {"nohide", true}}));
                                }
                            }
                        }
                        // The share button stands in the popup layer with the wallet.
                        if (app && app->sharesheet && app->sharesheet->group && popup) {
                            h->shareParent = app->sharesheet->group->parent();
                            popups::activeLayer()->insert(app->sharesheet->group);
                            app->sharesheet->group->toFront();
                            app->sharesheet->position();
                            // Under the wallet's panels, off the game's quit button.
                            if (app->coind) app->coind->placeShareSheetNow();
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
                   {"onFinishOpen", platform::fn([weak, pay, game, newBest = a.prevHighScore < a.highScore, score = a.score, best = a.highScore, difficulty = a.difficulty](const platform::Args& args) -> Value {
                        auto h = weak.lock();
                        auto popup = args.empty() ? nullptr : args[0].as<Popup>();
                        if (h && popup && !h->closed) {
                            burstCoins(h, popup, pay.coins);
                            if (newBest) sparkleTitle(*h, popup);
                            auto app = game::context();
                            if (app && app->sharesheet && h->shareMoved)
                                app->sharesheet->show(tbl({{"id", "minigame"}, {"view", game}, {"score", score}, {"highScore", best}, {"difficulty", difficulty}}));
                        }
                        platform::runtime().dispatchEvent(tbl({{"name", "evtMinigameOver"}}));
                        return {};
                    })}});
    auto p = minigames::resultsPopup::open(r);
    if (!p) return nullptr;
    if (a.prevHighScore < a.highScore) flourish(p);
    // The coins fly in a layer of the popup's own, stepped each frame while it is open.
    // Made without a parent and put into the popup, so the layer keeps no hold on the popup that
    // keeps it.
    held->layer = qvl1000::qv2DLayer::create(tbl({{"sort", false}}));
    if (held->layer && held->layer->group()) p->insert(held->layer->group());
    if (held->layer && held->layer->group()) held->layer->group()->name = "coinBurst";
    std::weak_ptr<qvl1000::qv2DLayer> wl = held->layer;
    held->frame = platform::runtime().addEventListener("enterFrame", [wl](const Value&) -> Value {
        if (auto l = wl.lock()) l->update();
        return {};
    });
    // The popup keeps what it must put back until it closes, or until it is removed without closing
    // (the scene or the application ending under it).
    p->onClose = platform::fn([held](const platform::Args&) -> Value {
        release(*held);
        return {};
    });
    p->addEventListener("finalize", [held](const Value&) -> Value {
        release(*held);
        return {};
    });
    return p;
}

}  // namespace popups::minigameover

/*
 * Runs a gift through its states: a tickle session decides whether one is due, tickles count up to
 * a threshold, an arc animation drops it, and a tap pays it out. update() detects session starts,
 * moves the gift and resets it at home; evtEggTickled() starts the drop; clickCallback() leads to
 * one of two collectors. They share giftState, tickleValue and giftNow, so each step tests what an
 * earlier one left behind. Listeners and timers hold their target weakly, so they do not keep it
 * alive.
 */
#include "game/comps/actor/ButtonTickleGift.h"

#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/addons/addonAudio.h"
#include "game/services/hudCommon.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/data/nestara.h"
#include "game/data/socialData.h"
#include "game/widgets/popups/base.h"
#include "game/widgets/popups/toolkit.h"
#include "game/util/l10n.h"
#include "game/uiservices/navHelpers.h"
#include "game/util/random.h"
#include "platform/core/engine.h"
#include "platform/display/display.h"

namespace comps {

using platform::tbl;
using platform::Value;
namespace disp = platform::display;
namespace sd = data::nestara;

namespace {

double gameTime() {
    auto app = game::context();
    return app ? app->gtime : 0;
}

// A weighted list of tuning walked in order: the first entry whose running weight reaches a whole
// r from 1 to the total; `passed` sees every entry up to it, the chosen one included.
Value walkWeighted(const char* key, const std::function<void(const Value&)>& passed = {}) {
    // The weights are floored here and in the walk below alike, so the running sum ends exactly at
    // total and an entry is reached for r up to it. Weights 2, 1 and 3 give a total of 6; r = 3
    // passes the first entry (2) and stops at the second (3).
    auto list = hud::weightedList(data::models::tuningValue(key), key);
    if (!list) return {};
    double total = 0;
    for (size_t i = 1; i <= list->length(); ++i) total += std::floor((*list)[static_cast<int>(i)]["weight"].toNumber(0));
    if (total < 1) return {};
    const double r = util::random(total);
    double run = 0;
    for (size_t i = 1; i <= list->length(); ++i) {
        Value e = (*list)[static_cast<int>(i)];
        run += std::floor(e["weight"].toNumber(0));
        if (passed) passed(e);
        if (run >= r) return e;
    }
    return {};
}

}  // namespace

void ButtonTickleGift::init(const Value& options) {
    Value o = options.isTable() ? options : tbl({});
    o.set("endclick", true);
    std::weak_ptr<ButtonTickleGift> weak = std::static_pointer_cast<ButtonTickleGift>(shared_from_this());
    o.set("clickFunc", platform::fn([weak](const platform::Args&) -> Value {
              if (auto b = weak.lock(); b && !b->destroyed()) b->clickCallback();
              return true;
          }));
    qvl1000::qvButtonBase::init(o);
    name = "ButtonTickleGift";
    if (ui) ui->name = "tickleGift";
    visiting_ = data::models::isVisiting();
    egg_ = options["egg"];
    if (auto a = options["actor"].as<zaririactor>()) actor = a;
    if (auto m = std::dynamic_pointer_cast<TickleSession>(options["ticklemg"].as<platform::Object>())) ticklemg = m;
    giftState = static_cast<int>(hud::boundedNumber(options["giftState"], 0, 3).value_or(sd::kTickleGiftStateNotGifted));
    tickleValue = hud::boundedNumber(options["tickleValue"], 0, 1e6).value_or(0);
    // Has to run after visiting_ is set and before the icon is made: it reads the first and
    // chooses the giftBoxType that picks the visiting picture.
    selectGift();

    auto& as = AS();
    auto g = std::dynamic_pointer_cast<platform::Group>(ui);
    if (visiting_) {
        Value icons = data::models::tuningValue("visitingGiftIcons");
        std::string file = icons[giftBoxType].toString(icons["normal"].toString("art/menus/social/giftbox_normal.png"));
        icon = disp::newImage(g, file);
    } else {
        auto sheet = disp::newImageSheet(kTicketSheet, tbl({{"width", 146}, {"height", 192}, {"numFrames", 34},
                                                           {"sheetContentWidth", 1024}, {"sheetContentHeight", 1024}}));
        auto seqs = platform::arr({tbl({{"name", "static"}, {"start", 1}, {"count", 1}, {"time", 100}, {"loopCount", 1}}),
                                   tbl({{"name", "clicked"}, {"start", 1}, {"count", 8}, {"time", 333}, {"loopCount", 1}})});
        if (sheet) icon = disp::newSprite(g, sheet, seqs);
        // Without a sprite the sheet is shown as a plain image; later code casts icon to
        // SpriteObject and skips the sequences in that case.
        if (!icon) icon = disp::newImage(g, kTicketSheet);
    }
    if (icon) icon->name = "icon";
    startX = as.w50;
    startY = as.h50;
    xDest = options["xDest"].toNumber(as.w80);
    yDest = options["yDest"].toNumber(as.h50);
    setLoc(startX, startY);
    // A gift already given on this visit stays where it dropped (or gone once opened).
    if (giftState == sd::kTickleGiftStateGifted) setLoc(xDest, startY + 0.01 * std::pow(xDest - startX - (xDest < startX ? -100 : 100), 2) - 170);
    if (ui) ui->setVisible(giftState == sd::kTickleGiftStateAnimating || giftState == sd::kTickleGiftStateGifted);
    // The time already flown is not among the options, so a gift restored in mid-air starts its
    // arc again.
    if (giftState == sd::kTickleGiftStateAnimating) giftStartTime = gameTime();
    tickledListener_ = platform::runtime().addEventListener("evtEggTickled", [weak](const Value& e) -> Value {
        if (auto b = weak.lock(); b && !b->destroyed()) b->evtEggTickled(e);
        return {};
    });
}

void ButtonTickleGift::teardown() {
    if (tickledListener_) platform::runtime().removeEventListener(tickledListener_);
    tickledListener_ = 0;
    if (icon) platform::engine().transitions.cancel(icon);
    icon = nullptr;
    qvl1000::qvButtonBase::teardown();
}

// At home the gift is simply one ticket. On a visit coins and item are drawn independently, so a
// gift may hold both, one or neither.
void ButtonTickleGift::selectGift() {
    if (!visiting_) {
        coins = 0;
        giftBoxType.clear();
        item = "ticket";
        return;
    }
    Value c = walkWeighted("visitingGiftCoinWeights");
    coins = hud::boundedNumber(c["amount"], 0, 1e6).value_or(0);
    giftBoxType = "normal";
    // Each entry walked may rename the box, so the last personality up to the pick wins: if the
    // first entry names one and the second, which is picked, names none, the box keeps the first
    // one's.
    Value pick = walkWeighted("visitingGiftItems", [this](const Value& e) {
        if (auto p = hud::plainName(e["personality"], 32)) giftBoxType = *p;
    });
    item = pick["name"].toString("none");
}

void ButtonTickleGift::update() {
    if (destroyed() || !ui) return;
    const double dur = std::max(1.0, data::models::tuning("visitingGiftAnimDuration", 1000));
    if (giftState == sd::kTickleGiftStateAnimating) {
        double t = gameTime() - giftStartTime;
        // Clamping t puts the last step exactly on xDest, however late the frame comes.
        if (t >= dur) {
            giftState = sd::kTickleGiftStateGifted;
            t = dur;
        }
        const double d = (xDest - startX) * t / dur;
        // A parabola with its top 100 units along the way, 170 above startY. For a drop 300 to the
        // right, y starts at startY - 70, reaches startY - 170 at d = 100 and ends at startY +
        // 230. A drop to the left mirrors it with h = -100; init() repeats the end point for a
        // gift that has already landed.
        const double h = xDest < startX ? -100 : 100;
        setLoc(startX + d, startY + 0.01 * (d - h) * (d - h) - 170);
    }
    // The fade begun by collectAtHome() is the signal: once the icon is fully transparent the gift
    // returns to its starting place, hidden, with its tickles at zero, and can be earned again.
    if (!visiting_ && giftState == sd::kTickleGiftStateOpened && icon && icon->alpha() <= 0) {
        giftState = sd::kTickleGiftStateNotGifted;
        tickleValue = 0;
        setLoc(startX, startY);
        ui->setVisible(false);
        icon->setAlpha(1);
        if (auto s = std::dynamic_pointer_cast<platform::SpriteObject>(icon)) s->setSequence("static");
    }
    auto mg = ticklemg.lock();
    const bool playing = mg && mg->tickleBeingPlayed();
    // tickleactive remembers the last answer, so this branch runs once when play starts and not on
    // each update during it.
    if (playing && !tickleactive) {
        tickleactive = true;
        if (visiting_) {
            giftNow = true;
        } else if (auto user = data::models::sessionUser(); user && user->data.isTable()) {
            Value d = user->data;
            const double ticket = d["tickleticket"].toNumber(0);
            const double count = d["ticklecount"].toNumber(0) + 1;
            d.set("tickleticket", ticket);
            d.set("ticklecount", count);
            user->dirty = true;
            // Decided once per session. With the fallback values and no ticket so far, sessions up
            // to the fourth have a 0.1 chance, and the fifth and later ones are certain until a
            // gift has popped out and set tickleticket.
            giftNow = (ticket == 0 && count >= data::models::tuning("firstTicketNumTickles", 5)) ||
                      util::random() < data::models::tuning("tickleTicketRewardChance", 0.1);
        }
    } else if (!playing && tickleactive) {
        tickleactive = false;
    }
}

void ButtonTickleGift::evtEggTickled(const Value&) {
    if (!data::models::tutorialDone() || !tickleactive) return;
    auto user = data::models::sessionUser();
    // At home the count already includes the running session, so the first two sessions gather no
    // tickles and the third is the first that does.
    if (!visiting_ && (!user || user->data["ticklecount"].toNumber(0) < 3)) return;
    if (giftState != sd::kTickleGiftStateNotGifted) return;
    // Tickles are counted even when no gift is due, and the end of a session does not clear them,
    // so a later session may start partway to the threshold.
    tickleValue += 1;
    if (!giftNow || tickleValue < data::models::tuning("visitingGiftTickleThreshold", 10)) return;
    if (user && user->data.isTable()) {
        // From here on update() leaves the gift at home to chance, since its certain case wants
        // tickleticket at 0.
        user->data.set("tickleticket", 1);
        user->dirty = true;
    }
    giftState = sd::kTickleGiftStateAnimating;
    giftStartTime = gameTime();
    if (auto mg = ticklemg.lock()) {
        // The session is told one name only: the item if there is one, otherwise the coins, so
        // coins beside an item are not part of it.
        if (item != "none" && !item.empty()) mg->setTickleGift(item);
        else if (coins > 0) mg->setTickleGift(util::format("%scoins", {Value(coins)}));
        else mg->setTickleGift("none");
    }
    if (ui) {
        ui->setVisible(true);
        ui->toFront();
    }
    popups::kit::playSound("gift_pop");
}

void ButtonTickleGift::clickCallback() {
    if (hud::ownUserName().empty()) {
        // Tickets are for the online world: the player signs up first; the gift keeps its state.
        std::weak_ptr<ButtonTickleGift> weak = std::static_pointer_cast<ButtonTickleGift>(shared_from_this());
        const std::string eggName = egg_.as<data::models::modelEgg>() ? egg_.as<data::models::modelEgg>()->getName() : "";
        // Loading screen, sound and travel go ahead even if the button has gone; only the ticket
        // needs it, as the once-only flag lives there.
        Value ok = platform::fn([weak](const platform::Args&) -> Value {
            auto app = game::context();
            auto b = weak.lock();
            if (!app) return {};
            app->showLoad();
            if (app->audio) app->audio->stop(Value(1));
            popups::kit::playSound("gift_collected");
            util::navHelpers::gotoNestara(tbl({{"event", "evtMultiplayerEggRegistration"}}));
            // One ticket for the sign-up, once per gift however often it is asked for.
            if (b && !b->ticketForSignUpGiven_)
                if (auto user = data::models::sessionUser()) {
                    // Set only when a user is there to be paid, so a press without one does not
                    // use up the reward.
                    b->ticketForSignUpGiven_ = true;
                    user->giveTickets(1);
                    hud::saveUserNow();
                }
            return {};
        });
        popups::openTemplate("OkCancel", tbl({{"title", tbl({{"text", L("TICKET_REWARD_REGISTER_TITLE")}})},
                                              {"body", tbl({{"text", util::format(L("TICKET_REWARD_REGISTER_BODY"), {Value(eggName)})}})},
                                              {"icon", tbl({{"filename", "art/menus/icon_nestara.png"}})},
                                              {"buttons", tbl({{"ok", tbl({{"onRelease", ok}})}})}}));
        return;
    }
    if (giftState != sd::kTickleGiftStateGifted) return;
    // Moved on before paying out, so a second tap fails the test above and the gift is not given
    // twice.
    giftState = sd::kTickleGiftStateOpened;
    popups::kit::playSound("gift_collected");
    if (visiting_) collectVisiting();
    else collectAtHome();
}

void ButtonTickleGift::collectVisiting() {
    if (ui) ui->setVisible(false);
    auto user = data::models::sessionUser();
    if (!user) return;
    hud::nestara().set("hasReceivedGift", true);
    auto egg = egg_.as<data::models::modelEgg>();
    const Value slot = egg ? egg->data["slot"] : Value();
    // The coins go to the player's own standard house (its bonuses), not to the visited one.
    std::shared_ptr<data::models::modelHouse> home;
    Value houses = data::models::appSession()["home"]["houses"];
    // Returning false ends the walk at the first standard house; without one the coins go to the
    // user directly.
    if (houses.isTable())
        houses.table()->forEach([&](const Value&, const Value& h) {
            auto house = h.as<data::models::modelHouse>();
            if (house && house->data["housetype"] == Value("standard")) {
                home = house;
                return false;
            }
            return true;
        });
    if (coins > 0) {
        Value o = tbl({{"coins", coins}, {"noevent", true}, {"basketId", slot}});
        if (home) home->adjustCoins(o);
        else user->adjustCoins(o);
    }
    if (item == "ticket") user->giveTickets(1);
    else if (!item.empty() && item != "none") user->adjustItem(tbl({{"id", item}, {"count", 1}, {"uses", 0}}));
    hud::saveUserNow();
    openVisitTickleGiftDialog();
}

void ButtonTickleGift::openVisitTickleGiftDialog() {
    Value rewards = tbl({{"reward1", tbl({{"item", "coins"}, {"quantity", coins}})}});
    const bool two = !item.empty() && item != "none";
    if (two) rewards.set("reward2", tbl({{"item", item}, {"quantity", 1}}));
    popups::openTemplate(two ? "TwoReward" : "OneReward", tbl({{"title", tbl({{"text", L("nestaraTickleGiftTitle")}})},
                                                              {"body", tbl({{"text", L("nestaraTickleGiftBody")}})},
                                                              {"rewardGroup", rewards}}));
}

void ButtonTickleGift::collectAtHome() {
    if (auto a = actor.lock(); a && !a->destroyed()) {
        a->setMood("happy2");
        std::weak_ptr<zaririactor> wa = a;
        platform::engine().timers.performWithDelay(1000, [wa](const Value&) {
            if (auto a = wa.lock(); a && !a->destroyed()) a->setMood("default");
        });
    }
    if (auto user = data::models::sessionUser()) {
        if (coins > 0) user->adjustCoins(tbl({{"coins", coins}, {"noevent", true}}));
        if (item == "ticket") user->giveTickets(1);
        else if (!item.empty() && item != "none") user->adjustItem(tbl({{"id", item}, {"count", 1}, {"uses", 0}}));
        hud::saveUserNow();
    }
    if (auto s = std::dynamic_pointer_cast<platform::SpriteObject>(icon)) {
        s->setSequence("clicked");
        s->play();
    }
    if (icon) {
        // update() waits for this fade to reach 0 before it resets the gift, so an icon that never
        // gets there would leave the gift opened.
        platform::TransitionOptions o;
        o.time = 1000;
        platform::engine().transitions.to(icon, {{"alpha", 0}}, o);
    }
    floatTicketText();
}

// Placed in the button's parent rather than in the button, which update() hides after about a
// second while the text is still moving.
void ButtonTickleGift::floatTicketText() {
    auto parent = ui ? ui->parent() : nullptr;
    if (!parent) return;
    auto g = disp::newGroup(parent);
    g->name = "ticketRewardText";
    g->setPosition(ui->x(), ui->y());
    const std::string text = L("TICKET_REWARD_FLOAT_TEXT");
    auto shadow = disp::newText(g, text, 0, 0, popups::kit::fontAndesExtraBold(), 30);
    shadow->setFillColor(0, 0, 0);
    auto front = disp::newText(g, text, -3, -3, popups::kit::fontAndesExtraBold(), 30);
    front->setFillColor(1, 1, 1);
    g->setAlpha(0);
    // The rise runs from 200 to 2000 ms and the fade from 400 to 1600 ms, so removal hangs on the
    // rise, which ends last. Hooking it to the fade would cut the rise short.
    platform::TransitionOptions rise;
    rise.time = 1800;
    rise.delay = 200;
    rise.onComplete = [](const platform::TweenablePtr& t) {
        if (auto o = std::dynamic_pointer_cast<platform::DisplayObject>(t)) o->removeSelf();
    };
    platform::engine().transitions.to(g, {{"y", g->y() - 100}}, rise);
    platform::TransitionOptions fade;
    fade.time = 1200;
    fade.delay = 400;
    // In at once, then out over the fade.
    g->setAlpha(1);
    platform::engine().transitions.to(g, {{"alpha", 0}}, fade);
}

}  // namespace comps

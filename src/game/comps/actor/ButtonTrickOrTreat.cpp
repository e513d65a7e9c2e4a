/*
 * Drives the two buttons of the trick-or-treat event. The candy bowl shows a count at home; in a
 * visited house it checks eggs, costumes and the last date, then sends the request, gives a gift
 * and opens a dialog, while the answer to the request only records the day. The pumpkin pail
 * spends a ticket, asks for a random egg and travels to its owner, refunding the ticket on
 * failure. nextRandomEggId in the user's online data carries the search on from one request to the
 * next. Both buttons share the egg and costume tests.
 */
#include "game/comps/actor/ButtonTrickOrTreat.h"

#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "game/context.h"
#include "framework/qvl1000/ui/qv2DLayer.h"
#include "game/comps/actor/DancingEggOverlay.h"
#include "game/data/items/dbmanager.h"
#include "game/data/nestara.h"
#include "game/fx/particles.h"
#include "game/services/hudCommon.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/online/requests.h"
#include "game/widgets/popups/base.h"
#include "game/widgets/popups/toolkit.h"
#include "game/util/l10n.h"
#include "game/uiservices/navHelpers.h"
#include "platform/core/engine.h"

namespace comps {

using platform::tbl;
using platform::Value;

namespace {

constexpr const char* kNestaraIcon = "art/menus/icon_nestara.png";

bool nonEmpty(const Value& v) { return v.isTable() && !v.table()->empty(); }

// The gift list of the tuning table, checked: weighted entries naming "none" or a known item.
std::optional<Value> giftList() {
    auto list = hud::weightedList(data::models::tuningValue("TRICK_OR_TREAT_GIFT_ITEMS"), "TRICK_OR_TREAT_GIFT_ITEMS");
    if (!list) return std::nullopt;
    auto db = dbmanager::instance();
    Value out = platform::arr({});
    for (size_t i = 1; i <= list->length(); ++i) {
        Value e = (*list)[static_cast<int>(i)];
        auto name = hud::plainName(e["name"]);
        // Without a dbmanager every name but "none" is refused, so no gift is offered that cannot
        // be looked up.
        if (!name || (*name != "none" && (!db || !db->getRecord(*name).isTable()))) {
            Log::error("TRICK_OR_TREAT_GIFT_ITEMS: entry {} names no known item; it is left out", i);
            continue;
        }
        out.set(static_cast<int>(out.length() + 1), e);
    }
    return hud::weightedList(out, "TRICK_OR_TREAT_GIFT_ITEMS");
}

// The ticket trip of the online world in its least form: one ticket spent, then the callback.
bool startTicketAnim(std::function<void()> callback) {
    auto user = data::models::sessionUser();
    if (!user || !user->useTicket()) {
        hud::okPopup("nestaraNoTicketsTitle", "nestaraNoTicketsBody", kNestaraIcon);
        return false;
    }
    // The spent ticket is saved before the callback starts the trip; the callback runs at once,
    // within this call.
    hud::saveUserNow();
    if (callback) callback();
    return true;
}

}  // namespace

bool userHasEggs() {
    Value s = data::models::appSession();
    if (data::models::isVisiting()) return nonEmpty(s["home"]["eggs"]);
    auto app = game::context();
    return app && app->manager && !app->manager->eggs.empty();
}

bool userHasDressedEggs() {
    Value s = data::models::appSession();
    // The list is built only when missing; one that exists is taken as it stands, even empty.
    if (!s["costumedEggs"].isTable())
        if (auto app = game::context(); app && app->manager) app->manager->updateCostumedEggList();
    return nonEmpty(s["costumedEggs"]);
}

// ---- candy bowl ----

void ButtonCandyBowl::init(const Value& options) {
    if (initd) return;
    Value o = options.isTable() ? options : tbl({});
    std::weak_ptr<ButtonCandyBowl> weak = std::static_pointer_cast<ButtonCandyBowl>(shared_from_this());
    o.set("clickFunc", platform::fn([weak](const platform::Args&) -> Value {
              if (auto b = weak.lock(); b && !b->destroyed()) b->clickCallback();
              return true;
          }));
    qvl1000::qvImageButton::init(o);
    name = "ButtonCandyBowl";
    housename = o["housename"].toString("standard");
    host = o["host"];
    // Read once, so the test in clickCallback() and the date stored on the answer use the same day
    // even if midnight passes between them.
    today = hud::dayNumber();
}

// The owner's name and the house name run together, such as user1standard, so each house of an
// owner has its own date.
std::string ButtonCandyBowl::houseKey() const {
    return data::models::appSession()["visitUN"].toString("") + housename;
}

void ButtonCandyBowl::clickCallback() {
    if (disableClicks) return;
    popups::kit::playSound("uibeep");
    if (prompt) prompt->setVisible(false);
    Value n = hud::nestara();
    if (!data::models::isVisiting()) {
        Value tt = n["trickOrTreated"];
        auto count = hud::boundedNumber(tt, 0, 1e9);
        if (!count && !tt.isNil()) Log::warn("ButtonCandyBowl: trickOrTreated {} is not a count; 0 shown", tt.toString());
        const double c = count ? std::floor(*count) : 0;
        const std::string body = L("CANDY_BOWL_DIALOG_BODY1") + "\n\n" +
                                 util::formatv(L(c == 1 ? "CANDY_BOWL_DIALOG_COUNT_SINGULAR" : "CANDY_BOWL_DIALOG_COUNT_PLURAL"),
                                                   N(Value(c)));
        hud::okPopupText("CANDY_BOWL_DIALOG_TITLE", body, kNestaraIcon);
        return;
    }
    if (!userHasEggs()) return hud::okPopup("TRICK_OR_TREAT_NO_EGGS_DIALOG_TITLE", "TRICK_OR_TREAT_NO_EGGS_DIALOG_BODY");
    if (!userHasDressedEggs()) return hud::okPopup("TRICK_OR_TREAT_FAIL_DIALOG_TITLE", "TRICK_OR_TREAT_FAIL_DIALOG_BODY");
    Value dates = n["trickOrTreatDates"];
    const double last = dates.isTable() ? hud::boundedNumber(dates[houseKey()], 0, 1e9).value_or(0) : 0;
    // A house without a date counts as 0. With 100 stored, day 100 is refused and day 101 goes
    // through; a clock set back to day 99 is refused too.
    if (today <= last) return hud::okPopup("TRICK_OR_TREAT_DONE_DIALOG_TITLE", "TRICK_OR_TREAT_DONE_DIALOG_BODY");

    // Clicks stay off until the timer below has opened the gift dialog, so quick taps cannot send
    // several requests or draw several gifts.
    disableClicks = true;
    std::weak_ptr<ButtonCandyBowl> weak = std::static_pointer_cast<ButtonCandyBowl>(shared_from_this());
    online::socialActionTrickOrTreat(tbl({{"UN", data::models::appSession()["visitUN"]}}), [weak](const Value& r) {
        if (auto b = weak.lock(); b && !b->destroyed()) b->trickOrTreatCallback(r);
        else if (r["resultcode"].toNumber(-1) == data::nestara::kResultSuccess)
            Log::info("ButtonCandyBowl: an answer after the bowl was removed is not recorded");
    });
    celebrate();
    // Loaded beside the tables already loaded, never replacing them.
    if (auto db = dbmanager::instance(); db && !db->isLoaded("food")) {
        // Comes before giftItem(), whose list check looks names up in the dbmanager. loadedFood
        // marks the table as loaded by this button, so one that was already there is not unloaded
        // here.
        db->load(std::vector<std::string>{"food"});
        loadedFood = true;
    }
    giftItem();
    // The gift is credited before the delay, so if the bowl goes away within the second only the
    // dialog is lost.
    platform::engine().timers.performWithDelay(1000, [weak](const Value&) {
        auto b = weak.lock();
        if (!b || b->destroyed()) return;
        b->openGiftDialog();
        b->disableClicks = false;
    });
}

void ButtonCandyBowl::celebrate() {
    fx::registerEffectParticles();
    if (auto layer = host["gamelayer"].as<qvl1000::qv2DLayer>(); layer && layer->group() && ui) {
        const auto at = ui->localToContent(0, 0);
        const auto p = layer->group()->contentToLocal(at.x, at.y);
        candyEmitter = layer->emit(tbl({{"name", "candyEmitter"},
                                        {"classes", "parts.partcandy"},
                                        {"count", -1},
                                        {"rate", 10},
                                        {"duration", 500},
                                        {"scale", 0.5},
                                        {"x", p.x},
                                        {"y", p.y},
                                        {"forMin", platform::arr({-200, -100, 0})},
                                        {"forMax", platform::arr({200, 300, 0})}}));
    }
    if (auto dancing = host["dancingEggs"].as<DancingEggOverlay>(); dancing && !dancing->destroyed()) dancing->jump();
}

std::string ButtonCandyBowl::giftItem() {
    // Cleared first, so a missing list leaves an empty item and not the one from an earlier draw;
    // openGiftDialog() then leaves out the reward.
    item.clear();
    auto list = giftList();
    if (!list) return item;
    Value pick = hud::drawWeighted(*list);
    item = pick["name"].toString("");
    if (!item.empty() && item != "none")
        if (auto user = data::models::sessionUser()) {
            user->adjustItem(tbl({{"id", item}, {"count", 1}, {"uses", 0}}));
            hud::saveUserNow();
        }
    return item;
}

void ButtonCandyBowl::openGiftDialog() {
    Value args = tbl({{"title", tbl({{"text", L("TRICK_OR_TREAT_GIFT_DIALOG_TITLE")}})},
                      {"body", tbl({{"text", L("TRICK_OR_TREAT_GIFT_DIALOG_BODY")}})}});
    if (!item.empty() && item != "none")
        args.set("rewardGroup", tbl({{"reward1", tbl({{"item", item}, {"quantity", 1}})}}));
    std::weak_ptr<ButtonCandyBowl> weak = std::static_pointer_cast<ButtonCandyBowl>(shared_from_this());
    args.set("onClose", platform::fn([weak](const platform::Args&) -> Value {
        auto b = weak.lock();
        // No destroyed() test is needed: teardown() unloads the table itself and clears
        // loadedFood, so the flag alone keeps it to one unload.
        if (b && b->loadedFood) {
            if (auto db = dbmanager::instance()) db->unload("food");
            b->loadedFood = false;
        }
        return {};
    }));
    auto p = popups::openTemplate("OneReward", args);
    if (p) {
        auto gifts = platform::display::newImage(p, "art/menus/social/PossibleGifts.png");
        gifts->name = "possibleGifts";
    }
}

void ButtonCandyBowl::trickOrTreatCallback(const Value& result) {
    // An answer without a code counts as a failure. No day is then stored, so the house can be
    // tried again today.
    if (result["resultcode"].toNumber(-1) != data::nestara::kResultSuccess) {
        Log::info("ButtonCandyBowl: trick-or-treat answered {}; the day is not recorded", result["resultcode"].toString());
        return;
    }
    Value n = hud::nestara();
    if (!n.isTable()) return;
    if (!n["trickOrTreatDates"].isTable()) n.set("trickOrTreatDates", tbl({}));
    n["trickOrTreatDates"].set(houseKey(), today);
    hud::saveUserNow();
}

// Covers a bowl removed before its dialog is closed, which would otherwise leave the food table
// loaded.
void ButtonCandyBowl::teardown() {
    if (loadedFood)
        if (auto db = dbmanager::instance()) db->unload("food");
    loadedFood = false;
    qvl1000::qvImageButton::teardown();
}

// ---- pumpkin pail ----

void ButtonPumpkinPail::init(const Value& options) {
    if (initd) return;
    Value o = options.isTable() ? options : tbl({});
    std::weak_ptr<ButtonPumpkinPail> weak = std::static_pointer_cast<ButtonPumpkinPail>(shared_from_this());
    o.set("clickFunc", platform::fn([weak](const platform::Args&) -> Value {
              if (auto b = weak.lock(); b && !b->destroyed()) b->clickCallback();
              return true;
          }));
    qvl1000::qvImageButton::init(o);
    name = "ButtonPumpkinPail";
}

void ButtonPumpkinPail::clickCallback() {
    popups::kit::playSound("uibeep");
    if (!userHasEggs()) return hud::okPopup("TRICK_OR_TREAT_NO_EGGS_DIALOG_TITLE", "TRICK_OR_TREAT_NO_EGGS_DIALOG_BODY");
    if (!userHasDressedEggs()) return hud::okPopup("TRICK_OR_TREAT_FAIL_DIALOG_TITLE", "TRICK_OR_TREAT_FAIL_DIALOG_BODY");
    // The limit on own eggs applies per trip, so each paid trip starts from zero.
    ownSkips = 0;
    std::weak_ptr<ButtonPumpkinPail> weak = std::static_pointer_cast<ButtonPumpkinPail>(shared_from_this());
    startTicketAnim([weak] {
        if (auto b = weak.lock(); b && !b->destroyed()) b->requestRandomEgg();
    });
}

// Called for the first request, after an own egg and after a content update. It asks with the
// saved id and spends no ticket itself; a missing id asks from 0.
void ButtonPumpkinPail::requestRandomEgg() {
    Value n = hud::nestara();
    const double rid = std::floor(hud::boundedNumber(n["nextRandomEggId"], 0, 1e12).value_or(0));
    std::weak_ptr<ButtonPumpkinPail> weak = std::static_pointer_cast<ButtonPumpkinPail>(shared_from_this());
    online::socialActionGetRandomEgg(tbl({{"RID", rid}}), [weak](const Value& r) {
        // The ticket was spent: the answer is handled even when the button is gone.
        if (auto b = weak.lock()) b->visitUserCallback(r);
        else if (auto user = data::models::sessionUser()) {
            if (r["resultcode"].toNumber(-1) != data::nestara::kResultSuccess) user->refundTicket();
        }
    });
}

void ButtonPumpkinPail::visitUserCallback(const Value& result) {
    auto user = data::models::sessionUser();
    Value n = hud::nestara();
    if (!user || !n.isTable()) return;
    Value data = result["resultdata"];
    double code = result["resultcode"].toNumber(data::nestara::kResultInvalidInitialization);
    auto rid = hud::boundedNumber(data["RID"], 0, 1e12);
    auto un = hud::plainName(data["UN"]);
    // A success that cannot be used is turned into a failure here, so the ticket is returned by
    // the branch below, and past that branch the RID and name are known to exist.
    if (code == data::nestara::kResultSuccess && (!rid || !un)) {
        Log::error("ButtonPumpkinPail: the random egg's answer has no usable RID or UN; taken as a failure");
        code = data::nestara::kResultInvalidParameter;
    }
    if (code != data::nestara::kResultSuccess) {
        user->refundTicket();
        // Moves past the id that failed, 41 to 42 for instance, so the next request does not ask
        // for the same one.
        n.set("nextRandomEggId", std::floor(hud::boundedNumber(n["nextRandomEggId"], 0, 1e12).value_or(0)) + 1);
        hud::saveUserNow();
        std::weak_ptr<ButtonPumpkinPail> weak = std::static_pointer_cast<ButtonPumpkinPail>(shared_from_this());
        online::openNestaraResultDialog(static_cast<int>(code), [weak](const Value& done) {
            // The retry starts only if the dialog reports the content up to date and the button is
            // still there; in the other cases a loading screen still showing is taken down.
            const bool upToDate = done["isContentUpToDate"] == Value(true);
            auto b = weak.lock();
            if (upToDate && b && !b->destroyed()) b->requestRandomEgg();
            else if (auto app = game::context(); app && app->isLoading()) app->hideLoad();
        });
        return;
    }
    data::models::appSession().set("visitMode", kVisitModeTrickOrTreat);
    // Follows the RID that was answered, not the one asked for: an answer of 57 stores 58. It has
    // to precede the own-name test, because the retry there reads it and could otherwise get the
    // same egg again.
    n.set("nextRandomEggId", std::floor(*rid) + 1);
    hud::saveUserNow();
    if (*un == hud::ownUserName()) {
        // With a limit of 3, say, three own eggs are skipped and the fourth ends the trip with a
        // refund; without a limit, a run of nothing but own eggs would keep the requests going for
        // ever.
        if (++ownSkips > kMaxOwnEggSkips) {
            Log::error("ButtonPumpkinPail: only the player's own eggs came back; the trip ends");
            user->refundTicket();
            hud::saveUserNow();
            return;
        }
        requestRandomEgg();
        return;
    }
    util::navHelpers::gotoNeighborhood(tbl({{"UN", *un}, {"visit", data["visit"]}}));
}

}  // namespace comps

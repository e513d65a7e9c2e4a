/*
 * Builds the two HUD buttons and runs the exchange behind the mailbox one. At home it is a loop of
 * callbacks: scheduleRecount sets a timer, the timer asks for a count, a differing count leads to
 * the gift list, and receiveEvent turns each accepted event into an entry under nestara's
 * pendingGifts. A successful round stamps the session's lastGiftRecount and schedules the next,
 * while a failed answer ends the loop. While visiting, a click instead asks for the other player's
 * count and then opens the gift choice or a refusal. Asynchronous callbacks hold the button weakly
 * and test destroyed() before touching it.
 */
#include "game/comps/hud/ButtonMailbox.h"

#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/addons/addonDialog.h"
#include "game/services/hudCommon.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/items/dbmanager.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/data/nestara.h"
#include "game/fx/particles.h"
#include "game/online/requests.h"
#include "game/widgets/popups/base.h"
#include "game/widgets/popups/toolkit.h"
#include "game/util/l10n.h"
#include "game/util/random.h"
#include "game/util/profanityfilter.h"
#include "platform/core/clock.h"
#include "platform/core/engine.h"

namespace comps {

using platform::tbl;
using platform::Value;

using hud::nestara;

// The list test comes first, so the database is loaded just for listed ids. An id that is listed
// but has no definition there is refused, as is every id when the tuning list is no table.
bool isValentineGift(const std::string& itemId) {
    Value list = data::models::tuningValue("VALENTINE_GIFT_LIST");
    bool listed = false;
    // Value lists count from 1, hence the start at 1 and the inclusive end.
    for (size_t i = 1; list.isTable() && i <= list.length(); ++i)
        listed = listed || list[static_cast<int>(i)].toString("") == itemId;
    if (!listed) return false;
    auto db = dbmanager::instance();
    return db && !db->loadDatabaseForId(itemId).def.isNil();
}

void ButtonMailbox::init(const Value& options) {
    Value o = options.isTable() ? options : tbl({});
    if (!o["img"].isString()) o.set("img", IMAGE);
    o.set("endclick", true);
    // A weak pointer, because the button owns this closure through its options and a shared one
    // would keep the button alive. shared_from_this also means init must run on an object already
    // held by a shared_ptr.
    std::weak_ptr<ButtonMailbox> weak = std::static_pointer_cast<ButtonMailbox>(shared_from_this());
    o.set("clickFunc", platform::fn([weak](const platform::Args&) -> Value {
              if (auto b = weak.lock(); b && !b->destroyed()) b->clickCallback();
              return true;
          }));
    // The image, endclick and clickFunc have to be in the table before the base class reads it,
    // and ui and icon are used below only after this call.
    qvl1000::qvImageButton::init(o);
    name = "ButtonMailbox";
    if (options["housename"].isString()) housename = options["housename"].str();
    if (options["holiday"].isString()) holiday = options["holiday"].str();
    if (auto g = options["gui"].as<platform::Group>()) gui = g;
    // The recount times live in the session, keyed by house, not in the button. A button rebuilt
    // for the same house therefore goes on with the old waiting time.
    Value session = data::models::appSession();
    if (session.isTable() && !session["lastGiftRecount"].isTable()) session.set("lastGiftRecount", tbl({}));
    if (auto g = std::dynamic_pointer_cast<platform::Group>(ui); options["speechbubble"].isString() && g) {
        // An invisible hit area the size of the icon lies behind the bubble.
        const double w = icon ? icon->contentWidth() : 100, h = icon ? icon->contentHeight() : 100;
        auto hit = platform::display::newRect(g, 0, 0, w, h);
        hit->setAlpha(0);
        hit->setHitTestable(true);
        hit->toBack();
        auto bubble = platform::display::newImage(g, options["speechbubble"].str());
        // Offsets are between centres: with an icon 100 high and a bubble 60 high, y is -50 - 30 =
        // -80, which puts the bubble's lower edge on the icon's upper edge.
        bubble->setPosition(0, -h / 2 - bubble->contentHeight() / 2);
        bubble->name = "speechbubble";
        platform::TransitionOptions bob;
        bob.time = 3000;
        bob.easing = "continuousLoop";
        // At 3 seconds a round this is 9,000,000 seconds, about 104 days, so in practice the
        // bobbing lasts until teardown cancels it.
        bob.iterations = 3000000;
        platform::engine().transitions.to(bubble, {{"y", bubble->y() - 110}}, bob);
        speechbubble = bubble;
        updateBubble();
    }
    // Needs housename, which was set above, since the last recount is looked up by it.
    if (!data::models::isVisiting()) scheduleRecount(data::models::tuning("VALENTINE_GIFT_COUNT_TIME", 300));
}

// The transition is cancelled while speechbubble still points at its target, and both cancels come
// before the base class takes the button apart.
void ButtonMailbox::teardown() {
    if (recountTimer) platform::engine().timers.cancel(recountTimer);
    recountTimer = nullptr;
    if (speechbubble) platform::engine().transitions.cancel(speechbubble);
    speechbubble = nullptr;
    qvl1000::qvImageButton::teardown();
}

// Days change at midnight UTC, not at local midnight: 86399 seconds gives day 0 and 86400 gives
// day 1.
double ButtonMailbox::dayNumber() { return std::floor(platform::engine().clock.wallSeconds() / 86400); }

std::string ButtonMailbox::yearText() { return platform::formatTime("%y", platform::engine().clock.wallSeconds()); }

// Rounds down and keeps at least one place: 20.7 gives 20, and 0 or a negative setting gives 1.
// Testing before the cast also keeps a negative number from being converted to size_t.
size_t ButtonMailbox::maxGifts() {
    double v = data::models::tuning("MAX_GIFTS_PER_MAILBOX", 20);
    return v < 1 ? 1 : static_cast<size_t>(v);
}

// Walks nestara, pendingGifts, valentinesDay and house, replacing each level that is no table with
// an empty one. Callers can thus take length() without a check, but even a plain look adds the
// house's entry. Without nestara data the result is a new empty list that belongs to nothing.
Value ButtonMailbox::pendingGifts(const std::string& house) {
    Value n = nestara();
    if (!n.isTable()) return platform::arr({});
    if (!n["pendingGifts"].isTable()) n.set("pendingGifts", tbl({}));
    Value pg = n["pendingGifts"];
    if (!pg["valentinesDay"].isTable()) pg.set("valentinesDay", tbl({}));
    Value vd = pg["valentinesDay"];
    if (!vd[house].isTable()) vd.set(house, platform::arr({}));
    return vd[house];
}

// Pending gifts win over the seen mark. Otherwise the stored year decides: "24" stored in a year
// written "25" shows the bubble, and a setting not yet stored reads as "", which differs from
// every year.
bool ButtonMailbox::bubbleWanted() const {
    if (data::models::isVisiting()) return false;
    if (pendingGifts(housename).length() > 0) return true;
    if (holiday.empty()) return false;
    auto app = game::context();
    const Value seen = app && app->manager ? app->manager->getLSItem(holiday, "") : Value("");
    return seen.toString("") != yearText();
}

void ButtonMailbox::updateBubble() {
    if (speechbubble) speechbubble->setVisible(bubbleWanted());
}

void ButtonMailbox::clickCallback() {
    if (disableClicks) return;
    popups::kit::playSound("uibeep");
    auto app = game::context();
    if (speechbubble) {
        if (app && app->manager && !holiday.empty()) app->manager->setLSItem(holiday, yearText());
        // The year has just been stored, so only waiting gifts can still keep the bubble up.
        speechbubble->setVisible(!data::models::isVisiting() && pendingGifts(housename).length() > 0);
    }
    auto self = std::static_pointer_cast<ButtonMailbox>(shared_from_this());
    if (!data::models::isVisiting()) {
        auto o = addons::addonDialog::openDialog(
            Value("dialogMailbox"), tbl({{"housename", housename}, {"mailbox", Value(std::static_pointer_cast<platform::Object>(self))}}));
        // Kept so that receiveEvent can add a gift to the dialog while it is open.
        popup = o.dialog;
        return;
    }
    const std::string visited = data::models::appSession()["visitUN"].toString("");
    Value n = nestara();
    if (!n.isTable()) return;
    Value dates = n["giftDates"];
    // The key is the visited name directly followed by the house, so each house of a player has
    // its own day. A missing or out-of-range entry counts as day 0, which lies before today and
    // lets the gift through.
    const double sent = dates.isTable() ? hud::boundedNumber(dates[visited + housename], 0, 1e9).value_or(0) : 0;
    // A stored day of 20000 refuses clicks on day 20000 and accepts them from day 20001 on.
    if (dayNumber() <= sent) {
        popups::openTemplate("Ok", tbl({{"background", tbl({{"filename", "art/menus/popup_valentine.png"}})},
                                        {"title", tbl({{"text", L("VALENTINE_DONE_TITLE")}})},
                                        {"body", tbl({{"text", L("VALENTINE_DONE_BODY")}})}}));
        return;
    }
    std::weak_ptr<ButtonMailbox> weak = self;
    // The visited name is captured at the click, while housename is read when the request goes
    // out. With a context the request is handed to the loading overlay, and without one it is sent
    // at once.
    auto ask = [weak, visited] {
        auto b = weak.lock();
        if (!b || b->destroyed()) return;
        online::socialActionGetValentinesCount(visited, b->housename, [weak](const Value& r) {
            if (auto b = weak.lock(); b && !b->destroyed()) b->getNestaraCountCallback(r);
        });
    };
    if (app) app->showLoad(ask);
    else ask();
}

void ButtonMailbox::getNestaraCountCallback(const Value& result) {
    // Comes before every check, so that a failed or malformed answer cannot leave the loading
    // overlay standing.
    if (auto app = game::context()) app->hideLoad();
    if (!result.isTable() || result["resultcode"].toNumber(-1) != data::nestara::kResultSuccess) return;
    auto count = hud::boundedNumber(result["resultdata"]["count"], 0, 1e9);
    if (!count) {
        Log::warn("ButtonMailbox: the visited mailbox's count is no number; nothing opens");
        return;
    }
    const std::string visited = data::models::appSession()["visitUN"].toString("");
    // With a limit of 20, a count of 19 still opens the gift choice and 20 shows the popup for a
    // full mailbox.
    if (*count >= static_cast<double>(maxGifts())) {
        popups::openTemplate(
            "Ok", tbl({{"background", tbl({{"filename", "art/menus/popup_valentine.png"}})},
                       {"title", tbl({{"text", L("MAILBOX_FULL_TITLE")}})},
                       {"body", tbl({{"text", util::format(L("MAILBOX_FULL_BODY"), {Value(util::profanityfilter::censorName(visited))})}})}}));
        return;
    }
    auto self = std::static_pointer_cast<ButtonMailbox>(shared_from_this());
    addons::addonDialog::openDialog(Value("dialogSelectGift"),
                                    tbl({{"housename", housename},
                                         {"gifts", data::models::tuningValue("VALENTINE_GIFT_LIST")},
                                         {"mailbox", Value(std::static_pointer_cast<platform::Object>(self))}}));
}

// A house not yet counted in this session gives 0, which makes scheduleRecount see its waiting
// time as long past.
double ButtonMailbox::lastRecount() const {
    Value last = data::models::appSession()["lastGiftRecount"];
    return last.isTable() ? last[housename].toNumber(0) : 0;
}

void ButtonMailbox::noteRecount() {
    Value session = data::models::appSession();
    if (!session.isTable()) return;
    if (!session["lastGiftRecount"].isTable()) session.set("lastGiftRecount", tbl({}));
    session["lastGiftRecount"].set(housename, platform::engine().clock.wallSeconds());
}

// Only one recount timer is held at a time, since a new call cancels the pending one. With a last
// recount at 1000, seconds of 300 and a clock at 1100, the wait is 200 seconds, or 200000 ms. If
// the house has no recount yet, the wait is negative, becomes 0 and the timer fires after 1 ms.
// Without a user name nothing is scheduled.
void ButtonMailbox::scheduleRecount(double seconds) {
    const std::string me = hud::ownUserName();
    if (me.empty()) return;
    if (recountTimer) platform::engine().timers.cancel(recountTimer);
    const double now = platform::engine().clock.wallSeconds();
    const double wait = std::max(lastRecount() + seconds - now, 0.0);
    std::weak_ptr<ButtonMailbox> weak = std::static_pointer_cast<ButtonMailbox>(shared_from_this());
    recountTimer = platform::engine().timers.performWithDelay(std::max(wait * 1000, 1.0), [weak, me](const Value&) {
        auto b = weak.lock();
        if (!b || b->destroyed()) return;
        // The timer has fired, so the handle is dropped before the answer can schedule another.
        b->recountTimer = nullptr;
        online::socialActionGetValentinesCount(me, b->housename, [weak](const Value& r) {
            if (auto b = weak.lock(); b && !b->destroyed()) b->getLocalCountCallback(r);
        });
    });
}

void ButtonMailbox::getLocalCountCallback(const Value& result) {
    // An answer that is no table is treated like flood protection and retried, whereas a table
    // without a resultcode gives -1 and ends the loop.
    const double code = result.isTable() ? result["resultcode"].toNumber(-1) : data::nestara::kResultFloodProtection;
    if (code == data::nestara::kResultFloodProtection) {
        // The one pending request was taken: try again in 6 to 15 seconds.
        noteRecount();
        // The stamp has to be renewed first, because the delay is added to it. With an old stamp
        // the sum would lie in the past and the retry would go out after 1 ms.
        scheduleRecount(5 + util::random(10));
        return;
    }
    if (code != data::nestara::kResultSuccess) {
        Log::info("ButtonMailbox: the mailbox count failed ({}); no more recounts", code);
        return;
    }
    auto count = hud::boundedNumber(result["resultdata"]["count"], 0, 1e9);
    if (!count) {
        Log::warn("ButtonMailbox: the mailbox count is no number; no more recounts");
        return;
    }
    // Only the lengths are compared. On a difference no stamp is set here: getGiftListCallback
    // sets it and schedules the next round once the list has been read.
    if (*count != static_cast<double>(pendingGifts(housename).length())) {
        requestGiftList();
        return;
    }
    noteRecount();
    scheduleRecount(data::models::tuning("VALENTINE_GIFT_COUNT_TIME", 300));
}

void ButtonMailbox::requestGiftList() {
    const std::string me = hud::ownUserName();
    if (me.empty()) return;
    std::weak_ptr<ButtonMailbox> weak = std::static_pointer_cast<ButtonMailbox>(shared_from_this());
    online::socialActionGetValentinesGiftList(me, housename, [weak](const Value& r) {
        if (auto b = weak.lock(); b && !b->destroyed()) b->getGiftListCallback(r);
    });
}

void ButtonMailbox::getGiftListCallback(const Value& result) {
    const double code = result.isTable() ? result["resultcode"].toNumber(-1) : -1;
    if (code == data::nestara::kResultFloodProtection) {
        std::weak_ptr<ButtonMailbox> weak = std::static_pointer_cast<ButtonMailbox>(shared_from_this());
        // This retry is not kept in recountTimer, so teardown does not cancel it. The weak pointer
        // and the destroyed() test make it do nothing when the button has gone.
        platform::engine().timers.performWithDelay(1000, [weak](const Value&) {
            if (auto b = weak.lock(); b && !b->destroyed()) b->requestGiftList();
        });
        return;
    }
    if (code != data::nestara::kResultSuccess) {
        Log::info("ButtonMailbox: the gift list failed ({}); no more recounts", code);
        return;
    }
    Value events = result["resultdata"];
    if (!events.isTable()) {
        Log::warn("ButtonMailbox: the gift list is no list; nothing added");
        events = platform::arr({});
    }
    // The online world may send anything: at most a full mailbox's worth is read.
    const size_t n = std::min<size_t>(events.length(), 4 * maxGifts());
    // The cap is four mailboxes' worth, 80 events at a limit of 20, which leaves room for repeats
    // and for events of other houses. Whatever lies beyond it is ignored in this round.
    if (events.length() > n) Log::warn("ButtonMailbox: {} gift events; only the first {} are read", events.length(), n);
    for (size_t i = 1; i <= n; ++i) receiveEvent(events[static_cast<int>(i)]);
    updateBubble();
    if (auto user = data::models::sessionUser()) user->dirty = true;
    // Stamped even when the list was empty or its events were dropped, so the next request waits
    // for the full interval.
    noteRecount();
    scheduleRecount(data::models::tuning("VALENTINE_GIFT_COUNT_TIME", 300));
}

void ButtonMailbox::burstHearts() {
    if (!ui || !gamelayer) return;
    auto c = ui->contentBounds();
    fx::heartBurst(gamelayer, platform::Point{(c.xMin + c.xMax) / 2, (c.yMin + c.yMax) / 2});
}

bool ButtonMailbox::receiveEvent(const Value& event) {
    // The table test must stand first, as the others read fields. The str() calls further down
    // rely on SU, EP1 and EP2 having passed here.
    if (!event.isTable() || event["EID"].toString("") != "VG" || !hud::plainName(event["SU"], 4096) ||
        !hud::boundedNumber(event["TS"], 0, 1e13) || !hud::plainName(event["EP1"], 32) || !hud::plainName(event["EP2"], 64) ||
        !hud::plainName(event["RU"], 256)) {
        Log::warn("ButtonMailbox: a gift event without its fields is skipped");
        return false;
    }
    if (!isValentineGift(event["EP2"].str())) {
        Log::warn("ButtonMailbox: a gift event of the unknown item \"{}\" is skipped", event["EP2"].str());
        return false;
    }
    const std::string house = event["EP1"].str();
    // The sender's name is another player's: bounded, plain text.
    const std::string sender = util::profanityfilter::censorName(event["SU"].str());
    // The house comes from the event, not from this button, so a gift for another house is stored
    // under that one.
    Value list = pendingGifts(house);
    for (size_t i = 1; i <= list.length(); ++i) {
        Value g = list[static_cast<int>(i)];
        // Sender, time, house and item together identify a gift. The stored sender is already
        // censored, so the censored name must be compared; the raw one would miss a repeat
        // whenever censoring had changed it.
        if (g["sender"].toString("") == sender && g["date"] == event["TS"] && g["house"].toString("") == house &&
            g["item"] == event["EP2"])
            return false;  // reported again: kept once
    }
    if (list.length() >= maxGifts()) {
        Log::warn("ButtonMailbox: the {} mailbox is full; a gift from {} waits", house, sender);
        return false;
    }
    // The whole event is kept beside the fields taken from it.
    Value gift = tbl({{"sender", sender}, {"date", event["TS"]}, {"house", house}, {"item", event["EP2"]}, {"event", event}});
    list.set(static_cast<int>(list.length() + 1), gift);
    if (auto user = data::models::sessionUser()) user->dirty = true;
    // An open dialog gets the gift only if it is for this button's house, the dialog is still
    // there and its object is a MailboxList. The gift is pending in either case.
    if (house == housename)
        if (auto d = popup.lock(); d && !addons::addonDialog::isGone(d))
            if (auto list = std::dynamic_pointer_cast<MailboxList>(addons::addonDialog::objectOf(d))) list->addGift(gift, true);
    return true;
}

// ---- ButtonTrain ----

void ButtonTrain::init(const Value& options) {
    Value o = options.isTable() ? options : tbl({});
    o.set("img", IMAGE);
    o.set("hflip", true);
    o.set("endclick", true);
    std::weak_ptr<ButtonTrain> weak = std::static_pointer_cast<ButtonTrain>(shared_from_this());
    o.set("clickFunc", platform::fn([weak](const platform::Args&) -> Value {
              if (auto b = weak.lock(); b && !b->destroyed()) b->onTrainClick();
              return true;
          }));
    qvl1000::qvImageButton::init(o);
    name = "ButtonTrain";
    // The top-left corner of the visible screen, edgeBuffer in from both edges.
    auto& as = AS();
    const double eb = data::models::tuning("edgeBuffer", 8);
    const auto b = ui ? ui->contentBounds() : platform::Bounds{};
    // Needs the built image, because the position is that of the centre: with a buffer of 8 and a
    // button 60 wide, x is the left edge plus 38. Without a ui the size counts as 0.
    setLoc(as.screen.left + eb + b.width() / 2, as.screen.top + eb + b.height() / 2);
    if (ui && options["alpha"].isNumber()) ui->setAlpha(options["alpha"].toNumber());
}

void ButtonTrain::onTrainClick() {
    popups::kit::playSound("uibeep");
    auto app = game::context();
    if (!app) return;
    if (data::models::isVisiting()) {
        if (app->manager) app->manager->leaveVisitMode();
        // Leaving a visit also puts the player's own houseType back to "standard".
        if (auto user = data::models::sessionUser(); user && user->data.isTable()) {
            user->data.set("houseType", "standard");
            user->dirty = true;
        }
    } else {
        addons::addonDialog::closeDialog();
    }
    // The overlay's callback holds the context weakly and changes the view only if the context
    // still exists.
    std::weak_ptr<game::Context> weakApp = app;
    app->showLoad([weakApp] {
        if (auto a = weakApp.lock()) a->gotoView(HUB, tbl({{"noCollapse", true}}));
    });
}

}  // namespace comps

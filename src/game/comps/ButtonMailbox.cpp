/*
 * Ties two image buttons to their clicks and files incoming gifts in the session user's data. Each
 * init hands the base class a click function, which leads to onMailboxClick or onTrainClick. The
 * mailbox click splits on whether the player is visiting. receiveEvent works apart from clicks: it
 * appends to the list pendingGifts finds and passes the gift to the dialog an earlier click left
 * in popup.
 */
#include "game/comps/ButtonMailbox.h"

#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "game/Application.h"
#include "game/addons/addonDialog.h"
#include "game/comps/dialogMailbox.h"
#include "game/data/eggmanager.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/fx/particles.h"
#include "game/popups/toolkit.h"
#include "game/util/profanityfilter.h"
#include "platform/core/engine.h"

namespace comps {

using platform::tbl;
using platform::Value;

namespace {

// Nil without a session user or a data table, so callers check the result before they index it.
// Otherwise the record is made on first use, and what is returned is the user's own table, not a
// copy.
Value nestara() {
    auto user = data::models::sessionUser();
    if (!user || !user->data.isTable()) return {};
    if (!user->data["nestara"].isTable()) user->data.set("nestara", tbl({}));
    return user->data["nestara"];
}

bool plainText(const Value& v) { return v.isString() && !v.str().empty(); }

}  // namespace

void ButtonMailbox::init(const Value& options) {
    // A table passed in is itself written to, not copied: the caller's record gains these fields,
    // and a clickFunc it already had is replaced.
    Value o = options.isTable() ? options : tbl({});
    if (!o["img"].isString()) o.set("img", IMAGE);
    o.set("endclick", true);
    // The button's own options carry this function, so a strong pointer in it could keep the
    // button alive. The destroyed() test covers a button that others still hold after its removal.
    std::weak_ptr<ButtonMailbox> weak = std::static_pointer_cast<ButtonMailbox>(shared_from_this());
    o.set("clickFunc", platform::fn([weak](const platform::Args&) -> Value {
              if (auto b = weak.lock(); b && !b->destroyed()) b->onMailboxClick();
              return true;
          }));
    qvl1000::qvImageButton::init(o);
    name = "ButtonMailbox";
    if (options["housename"].isString()) housename = options["housename"].str();
    if (auto g = options["gui"].as<platform::Group>()) gui = g;
}

// The number changes at multiples of 86400 seconds: 86399 gives 0 and 86400 gives 1.
double ButtonMailbox::dayNumber() { return std::floor(platform::engine().clock.wallSeconds() / 86400); }

size_t ButtonMailbox::maxGifts() {
    double v = data::models::tuning("MAX_GIFTS_PER_MAILBOX", 20);
    // The floor of 1 also keeps a negative setting from the conversion to an unsigned size; a
    // fraction is cut, so 2.9 gives 2.
    return v < 1 ? 1 : static_cast<size_t>(v);
}

// Each missing level on the way (pendingGifts, valentinesDay, the house) is made, and the list
// returned is the stored one, so appending to it changes the user's data. Without a user the
// caller gets a new list tied to nothing.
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

void ButtonMailbox::onMailboxClick() {
    auto self = std::static_pointer_cast<ButtonMailbox>(shared_from_this());
    if (!data::models::isVisiting()) {
        auto o = addons::addonDialog::openDialog(
            Value("dialogMailbox"), tbl({{"housename", housename}, {"mailbox", Value(std::static_pointer_cast<platform::Object>(self))}}));
        // Held weakly, so the button does not keep a closed dialog alive; receiveEvent looks here
        // for one that is still open.
        popup = o.dialog;
        return;
    }
    const std::string visited = data::models::appSession()["visitUN"].toString("");
    Value n = nestara();
    if (!n.isTable()) return;
    Value dates = n["giftDates"];
    // The key is the visited name and the house name run together, "bo" and "standard" giving
    // "bostandard". The default of -1 matches no day since the epoch, so a house without an entry
    // passes.
    if (dates.isTable() && dates[visited + housename].toNumber(-1) == dayNumber()) {
        Log::info("ButtonMailbox: a gift went to {}'s {} house today already", visited, housename);
        popups::kit::playSound("uibeep");
        return;
    }
    // How full the visited house's mailbox is comes with the online client's count.
    addons::addonDialog::openDialog(Value("dialogSelectGift"),
                                    tbl({{"housename", housename},
                                         {"gifts", data::models::tuningValue("VALENTINE_GIFT_LIST")},
                                         {"mailbox", Value(std::static_pointer_cast<platform::Object>(self))}}));
}

void ButtonMailbox::burstHearts() {
    if (!ui || !gamelayer) return;
    auto c = ui->contentBounds();
    fx::heartBurst(gamelayer, platform::Point{(c.xMin + c.xMax) / 2, (c.yMin + c.yMax) / 2});
}

bool ButtonMailbox::receiveEvent(const Value& event) {
    // All fields are checked before pendingGifts is called, because that call would make a list
    // under whatever house name it is given.
    if (!event.isTable() || event["EID"].toString("") != "VG" || !plainText(event["SU"]) || !event["TS"].isNumber() ||
        !plainText(event["EP1"]) || !plainText(event["EP2"]) || !plainText(event["RU"])) {
        Log::warn("ButtonMailbox: a gift event without its fields is skipped");
        return false;
    }
    const std::string house = event["EP1"].str();
    Value list = pendingGifts(house);
    // With a limit of 20, a list of 19 takes one more and a list of 20 refuses; nothing is stored
    // then, and the caller learns it from the false.
    if (list.length() >= maxGifts()) {
        Log::warn("ButtonMailbox: the {} mailbox is full; a gift from {} waits", house, event["SU"].str());
        return false;
    }
    // The sender's name is another player's: bounded, plain text.
    Value gift = tbl({{"sender", util::profanityfilter::censorName(event["SU"].str())},
                      {"date", event["TS"]},
                      {"house", house},
                      {"item", event["EP2"]},
                      {"event", event}});
    // Lists count from 1, so length + 1 is the next free place.
    list.set(static_cast<int>(list.length() + 1), gift);
    if (auto user = data::models::sessionUser()) user->dirty = true;
    // The open dialog shows this button's house only, so a gift for another house is just stored.
    // The cast turns away a popup of another kind, and a dialog already gone locks to null.
    if (house == housename)
        if (auto d = std::dynamic_pointer_cast<dialogMailbox>(popup.lock()); d && !d->destroyed()) d->addGift(gift, true);
    return true;
}

// ---- ButtonTrain ----

void ButtonTrain::init(const Value& options) {
    // Unlike the mailbox, the picture is set even when the options name another.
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
}

void ButtonTrain::onTrainClick() {
    popups::kit::playSound("uibeep");
    auto app = game::APP();
    if (!app) return;
    if (data::models::isVisiting()) {
        if (app->manager) app->manager->leaveVisitMode();
        // The user is asked for after the visit has been left, so houseType is set on whoever is
        // the session user then.
        if (auto user = data::models::sessionUser(); user && user->data.isTable()) {
            user->data.set("houseType", "standard");
            user->dirty = true;
        }
    } else {
        addons::addonDialog::closeDialog();
    }
    // The application is handed this function, so a strong pointer to it inside could make it own
    // itself.
    std::weak_ptr<game::Application> weakApp = app;
    app->showLoad([weakApp] {
        if (auto a = weakApp.lock()) a->gotoView(HUB, tbl({{"noCollapse", true}}));
    });
}

}  // namespace comps

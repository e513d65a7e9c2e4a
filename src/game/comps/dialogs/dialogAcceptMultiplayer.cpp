/*
 * Lists shared-egg offers as touchable rows and adopts the one that is tapped. createBody filters
 * the offers and lets AddEggTolist build a row for each that remains; a row's touch listener notes
 * its index in pressed_, and the scroll view's events in onList decide whether that touch was a
 * tap. AdoptEgg then finds a basket, has the offer checked, makes and saves the egg locally, and
 * sends the acceptance. The answer comes to acceptCB, which leaves for the nursery and closes the
 * dialog.
 */
#include "game/comps/dialogs/dialogAcceptMultiplayer.h"

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/addons/addonDialog.h"
#include "game/services/hudCommon.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/online/requests.h"
#include "game/online/sharedEggs.h"
#include "game/widgets/popups/base.h"
#include "game/util/l10n.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"
#include "platform/display/display.h"

namespace comps {

using platform::tbl;
using platform::Value;

namespace {

using comps::hud::okPopup;

}  // namespace

// Stores both lists before the base init, so they are in place when the body is built. Anything
// that is not a table becomes an empty array, which lets the later loops use length() without a
// test.
void dialogAcceptMultiplayer::init(const Value& options) {
    name = "dMultiplayerInvite";
    eggList = options["eggList"].isTable() ? options["eggList"] : platform::arr({});
    baskets = options["baskets"].isTable() ? options["baskets"] : platform::arr({});
    dialogBase::init(tbl({{"parent", options["parent"]}}));
}

bool dialogAcceptMultiplayer::createBody(const Value& options) {
    (void)options;
    auto& as = AS();
    bg->setVisible(false);
    bg->setHitTestable(true);
    auto back = platform::display::newImage(gui, "art/menus/hatch/bghatch.png");
    back->setPosition(as.w50, (as.height - 80) / 2);
    back->setAlpha(0.75);
    std::weak_ptr<dialogAcceptMultiplayer> weak = std::static_pointer_cast<dialogAcceptMultiplayer>(shared_from_this());
    list = platform::widgets::ScrollView::create(tbl({{"left", 0.25 * as.width},
                                                      {"top", 0.12 * as.height},
                                                      {"width", 0.45 * as.width},
                                                      {"height", 0.65 * as.height},
                                                      {"scrollHeight", 0.25 * as.height},
                                                      {"hideBackground", true},
                                                      {"horizontalScrollDisabled", true},
                                                      {"listener", platform::fn([weak](const platform::Args& a) -> Value {
                                                           if (auto d = weak.lock(); d && !a.empty()) d->onList(a[0]);
                                                           return true;
                                                       })}}));
    list->name = "inviteList";
    size_t n = 0;
    for (size_t i = 1; i <= eggList.length(); ++i) {
        Value offered = eggList[static_cast<int>(i)];
        if (!offered.isTable() || !offered["MultiEggData"].isTable() || !offered["CEID"].isString() ||
            !offered["UN"].isString()) {
            Log::warn("dialogAcceptMultiplayer: invitation {} is malformed; not listed", static_cast<double>(i));
            continue;
        }
        // The row number grows only for offers that are listed, so skipped ones leave no gap: of
        // three offers with the second already owned, the first and third become rows 1 and 2.
        if (eggIsOwned(tbl({{"id", offered["CEID"]}, {"creator", offered["UN"]}}))) continue;
        AddEggTolist(offered, ++n);
    }
    cancelButton = popups::kit::GameButton::create(tbl({
        {"id", "cancel"},
        {"defaultFile", "art/menus/bcancel.png"},
        {"overFile", "art/menus/bcancel.png"},
        {"parent", Value(std::static_pointer_cast<platform::Object>(gui))},
        {"onRelease", platform::fn([weak](const platform::Args&) -> Value {
             if (auto d = weak.lock(); d && !d->destroyed()) addons::addonDialog::closeDialog(Value(d->id));
             return {};
         })},
    }));
    if (cancelButton) {
        cancelButton->key = "cancel";
        cancelButton->setPosition(0.05 * as.width, 0.95 * as.height - cancelButton->height() / 2);
    }
    return true;
}

// Compares creator and id together against the eggs the manager holds; one matching field is not
// enough. Without a context or manager the answer is false, so the offer is listed.
bool dialogAcceptMultiplayer::eggIsOwned(const Value& key) {
    auto app = game::context();
    if (!app || !app->manager) return false;
    for (const auto& [id, egg] : app->manager->eggs) {
        (void)id;
        if (!egg || !egg->data.isTable()) continue;
        if (egg->data["isMultiplayer"] == Value(true) && egg->data["MultiplayerCreator"] == key["creator"] &&
            egg->data["MultiplayerId"] == key["id"])
            return true;
    }
    return false;
}

void dialogAcceptMultiplayer::AddEggTolist(const Value& offered, size_t rowNumber) {
    Value data = offered["MultiEggData"];
    Row row;
    // Gathers fields from two levels, the offer itself and its MultiEggData, into one flat table.
    // checkedOffer and AdoptEgg read this table, so a field they need has to be copied here.
    row.egg = tbl({{"name", data["name"]},
                   {"UN", offered["UN"]},
                   {"CEID", offered["CEID"]},
                   {"MultiEggFeed", offered["MultiEggFeed"]},
                   {"currentuser", offered["currentuser"]},
                   {"eggtype", data["eggtype"]},
                   {"owners", data["owners"]},
                   {"status", data["status"]},
                   {"lastMultiplayerTransfer", data["lastMultiplayerTransfer"]},
                   {"gradeData", data["gradeData"]}});
    row.ui = platform::display::newGroup();
    row.ui->name = "inviteRow";
    auto pic = platform::display::newImage(row.ui, "art/menus/social/add_friend.png");
    const double ph = pic->height();
    pic->setPosition(pic->width() / 2, 0);
    platform::TextOptions to;
    to.text = data["name"].toString("");
    to.font = "native.systemFont";
    to.fontSize = 25;
    auto label = platform::display::newText(row.ui, to);
    label->setFillColor(0, 0, 0);
    label->setAnchorX(0);
    label->setPosition(pic->width() + 10, 0);
    // Rows are one picture height apart below a fixed start. With a screen height of 1000 and a
    // picture 60 high, rows 1, 2 and 3 stand at y 130, 190 and 250.
    row.ui->setPosition(0, 0.12 * AS().height + 10 + static_cast<double>(rowNumber - 1) * ph);
    std::weak_ptr<dialogAcceptMultiplayer> weak = std::static_pointer_cast<dialogAcceptMultiplayer>(shared_from_this());
    // Taken before the push_back below, so it is the position this row is about to get. It stays
    // valid because rows are only added here until teardown clears them.
    const size_t index = rows.size();
    row.ui->addEventListener("touch", [weak, index](const Value& e) -> Value {
        if (e["phase"].toString("") == "began")
            if (auto d = weak.lock(); d && !d->destroyed()) d->pressed_ = static_cast<int>(index);
        return false;  // the list takes the touch and reports its end
    });
    list->insert(row.ui);
    rows.push_back(row);
}

// Completes a touch that began on a row. A drag or a cancel sets pressed_ to -1, so a following
// end is ignored; a move without dragging leaves the tap intact.
void dialogAcceptMultiplayer::onList(const Value& event) {
    if (destroyed() || pressed_ < 0) return;
    const std::string phase = event["phase"].toString("");
    if (phase == "moved" && list && list->isDragging()) pressed_ = -1;  // the touch scrolls instead
    if (phase == "cancelled") pressed_ = -1;
    if (phase != "ended") return;
    const int index = pressed_;
    pressed_ = -1;
    if (index < static_cast<int>(rows.size())) AdoptEgg(rows[static_cast<size_t>(index)]);
}

// Two tests in turn: the row as received must describe an egg that can be made, then a record with
// the field names of a local shared egg must pass validation. CEID becomes MultiplayerId, UN
// becomes MultiplayerCreator and currentuser becomes currentOwner.
Value dialogAcceptMultiplayer::checkedOffer(const Value& row) {
    if (!data::models::modelEgg::isMakeablePeerEgg(row, "dialogAcceptMultiplayer")) return {};
    Value record = tbl({{"MultiplayerId", row["CEID"]},
                        {"MultiplayerCreator", row["UN"]},
                        {"currentOwner", row["currentuser"]},
                        {"owners", row["owners"]},
                        {"MultiEggFeed", row["MultiEggFeed"]},
                        {"lastMultiplayerTransfer", row["lastMultiplayerTransfer"]},
                        {"isMultiplayer", true}});
    Value checked = data::models::modelEgg::validatePeerRecord(record);
    if (!checked.isTable()) Log::warn("dialogAcceptMultiplayer: refused an invitation: its record does not pass the check");
    return checked;
}

// Refusals come first and change neither egg nor counters, so another row can be tried after them.
// `row` refers into rows, which teardown clears; it is not read after the egg has been made, when
// event listeners may close the dialog.
void dialogAcceptMultiplayer::AdoptEgg(const Row& row) {
    if (adopting || destroyed()) return;
    auto app = game::context();
    auto user = data::models::sessionUser();
    auto house = data::models::sessionHouse();
    if (!app || !app->manager || !user || !house) return;
    // The last free basket the player owns.
    Value basket;
    // There is no break, so a later match replaces an earlier one: with basket 1 full and 2 and 3
    // free and owned, basket 3 is used. Free means that its data is nil.
    for (size_t i = 1; i <= baskets.length(); ++i) {
        Value b = baskets[static_cast<int>(i)];
        if (b.isTable() && b["owns"] == Value(true) && b["data"].isNil()) basket = b;
    }
    if (basket.isNil()) {
        okPopup("NO OPEN BASKETS", "ALL YOUR BASKETS ARE OCCUPIED");
        return;
    }
    Value checked = checkedOffer(row.egg);
    if (checked.isNil()) {
        okPopup(L("adoptionErrorTitle"), L("adoptionErrorBody"));
        return;
    }
    app->session.set("basketid", basket["index"]);
    Value options = online::sharedEggOptions(*house, static_cast<int>(basket["index"].toNumber(0)), checked, row.egg);
    options.set("gradeData", row.egg["gradeData"]);
    auto made = online::makeSharedEgg(options, "dialogAcceptMultiplayer");
    if (!made) {
        okPopup(L("adoptionErrorTitle"), L("adoptionErrorBody"));
        return;
    }
    // Set only once an egg exists and not cleared here again, so this dialog adopts at most one
    // egg even if a row is tapped while the answer is awaited.
    adopting = true;
    app->session.set("egg", Value(made));
    data::models::appSession().set("egg", Value(made));
    user->data.set("totaleggs", user->data["totaleggs"].toNumber(0) + 1);
    data::models::analytics("adoptegg", tbl({{"eggtype", made->getEggtype()},
                                             {"multiplayer", true},
                                             {"numEggsInHouse", static_cast<double>(user->numEggs())},
                                             {"numFriendsRequested", 0}}));
    platform::runtime().dispatchEvent(
        tbl({{"name", "evtMultiplayerEggAdopted"}, {"house", Value(user->getHouseData())}, {"egg", Value(made)}}));
    user->setShareRequired(true);
    // House and user are saved before the request goes out, so the local egg does not depend on
    // the answer.
    house->save();
    user->save();
    std::weak_ptr<dialogAcceptMultiplayer> weak = std::static_pointer_cast<dialogAcceptMultiplayer>(shared_from_this());
    online::socialActionAcceptMultiplayerInvite(tbl({{"CEID", made->data["MultiplayerId"]},
                                                     {"UN", made->data["MultiplayerCreator"]},
                                                     {"localUser", user->data["nestara"]["userName"]},
                                                     {"accept", "true"}}),
                                                [weak](const Value& r) {
                                                    if (auto d = weak.lock(); d && !d->destroyed()) d->acceptCB(r);
                                                });
    // The overlay is taken down by acceptCB, which a destroyed dialog no longer receives. Showing
    // it then would leave it standing.
    if (!destroyed()) app->showLoad(L("Processing"), false);
}

// The result code is only logged; success and failure take the same way. The work is done in
// hideLoad's callback, the view change first and the closing after it, with both objects tested
// again because they may be gone by then.
void dialogAcceptMultiplayer::acceptCB(const Value& result) {
    Log::debug("dialogAcceptMultiplayer: accept answered {}", result["resultcode"].toNumber(0));
    auto app = game::context();
    if (!app) return;
    std::weak_ptr<dialogAcceptMultiplayer> weak = std::static_pointer_cast<dialogAcceptMultiplayer>(shared_from_this());
    std::weak_ptr<game::Context> weakApp = app;
    app->hideLoad(
        [weak, weakApp] {
            if (auto a = weakApp.lock()) a->gotoView("views.vNursery");
            if (auto d = weak.lock(); d && !d->destroyed()) addons::addonDialog::closeDialog(Value(d->id));
        },
        100);
}

void dialogAcceptMultiplayer::teardown() {
    online::createMultiplayerUpdateTimers();
    if (cancelButton) cancelButton->removeSelf();
    cancelButton = nullptr;
    if (list) list->removeSelf();
    list = nullptr;
    rows.clear();
    dialogBase::teardown();
}

void registerAcceptMultiplayerDialog() {
    // The has() test lets this be called more than once without adding the class twice.
    auto& reg = qvl1000::classes();
    if (!reg.has(dialogAcceptMultiplayer::kModulePath))
        reg.add<dialogAcceptMultiplayer>(dialogAcceptMultiplayer::kModulePath);
}

namespace {
const DialogKind kKind(registerAcceptMultiplayerDialog);
}  // namespace

}  // namespace comps

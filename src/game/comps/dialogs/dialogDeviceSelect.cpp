/*
 * Builds two dialogs on top of dialogBase: a stepper through save games, and a list of user names
 * with toggle buttons. In the first, createBody lays out a box with an arrow on either side, and
 * both arrows go through selectSave, which keeps saveIndex in range and swaps between the text for
 * this device and the name and date of a cloud save. In the second, createBody makes a button and
 * a hidden glow per name, and userClicked flips the glow and writes the result into the opener's
 * record. Touch handlers hold the dialog weakly and do nothing once it is destroyed. Both init
 * methods store their data before calling the base's init, because the body is built from it.
 */
#include "game/comps/dialogs/dialogDeviceSelect.h"

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/util/l10n.h"
#include "platform/core/clock.h"
#include "platform/display/display.h"

namespace comps {

using platform::tbl;
using platform::Value;

namespace {

// Channels run from 0 to 1 here, hence the division of the 0 to 255 values.
const platform::Color kViolet{49 / 255.0, 47 / 255.0, 117 / 255.0, 1};
// The selection box's rim and a margin inside it.
constexpr double kBoxPad = 24;

using data::models::tuning;

// Gives the text its font, size and colour but no position; callers place it, since the height
// they need is known only once the text exists.
platform::TextObjectPtr centredText(const platform::GroupPtr& parent, const std::string& text, double size) {
    platform::TextOptions to;
    to.text = text;
    to.font = popups::kit::fontAndes();
    to.fontSize = size;
    to.align = "center";
    auto t = platform::display::newText(parent, to);
    t->setFillColor(kViolet);
    return t;
}

// A touch that ends on the object calls fn.
void onTouchEnded(const platform::DisplayObjectPtr& obj, std::function<void()> fn) {
    // The listener returns true for the other phases too, not just for the one that calls fn.
    obj->addEventListener("touch", [fn](const Value& e) -> Value {
        if (e["phase"].toString("") == "ended") fn();
        return true;
    });
}

}  // namespace

// ---- dialogDeviceSelect ----

void dialogDeviceSelect::init(const Value& options) {
    name = "DialogDeviceSelect";
    // Anything but a table becomes an empty list, so numSaves gives 0 and this device is the one
    // choice left.
    saves = options["saves"].isTable() ? options["saves"] : platform::arr({});
    Value o = options.isTable() ? options : tbl({});
    if (!o["title"].isString()) o.set("title", L("CLOUDSAVE_POPUP_CHOOSESAVE_TITLE"));
    if (!o["buttons"].isTable()) o.set("buttons", platform::arr({"ok"}));
    // Set whatever the opener passed, unlike the title and buttons above, which are filled in only
    // when missing.
    o.set("bodyfontsize", 30);
    dialogBase::init(o);
}

bool dialogDeviceSelect::createBody(const Value& options) {
    if (!dialogBase::createBody(options)) return false;
    auto& as = AS();
    // The box's centre is the anchor of the whole layout: the body sits above it, the date below
    // it and the arrows beside it.
    const double boxY = tuning("CLOUDSAVE_DEVICESELECT_SELECTION_BOX_Y", 330);
    box = platform::display::newImage(gui, "art/global_assets/misc_panels/bx_text_large.png");
    box->name = "selectionBox";
    box->setPosition(as.w50, boxY);
    // width() and height() leave the scale out, so it is multiplied in to get the size as drawn.
    const double boxW = box->width() * box->xScale(), boxH = box->height() * box->yScale();
    const double boxTop = boxY - boxH / 2, boxBottom = boxY + boxH / 2;

    // The choice text replaces the base's body.
    if (body) body->removeSelf();
    // body2 is cleared as well as removed, so the member does not go on pointing to a text that
    // has left the display.
    if (body2) body2->removeSelf();
    body2 = nullptr;
    body = centredText(gui, L("CLOUDSAVE_POPUP_CHOOSESAVE_BODY"), 30);
    body->name = "body";
    // Leaves 38 between the text's lower edge and the box: a body 40 high has its centre 58 above
    // the box's top.
    body->setPosition(as.w50, boxTop - 38 - body->height() / 2);

    // The handlers are kept by objects inside the dialog's own group, so a strong pointer in them
    // would make the dialog hold itself alive.
    std::weak_ptr<dialogDeviceSelect> weak = std::static_pointer_cast<dialogDeviceSelect>(shared_from_this());
    arrowRight = platform::display::newImage(gui, "art/global_assets/buttons/btn_arrow_right_large.png");
    arrowRight->name = "arrowRight";
    arrowRight->setPosition(as.w50 + boxW / 2 + 30 + arrowRight->width() / 2, boxY);
    // May ask for one past the last save; selectSave does the wrapping, so the arrows need no
    // range check.
    onTouchEnded(arrowRight, [weak] {
        if (auto d = weak.lock(); d && !d->destroyed()) d->selectSave(d->saveIndex + 1);
    });
    arrowLeft = platform::display::newImage(gui, "art/global_assets/buttons/btn_arrow_left_large.png");
    arrowLeft->name = "arrowLeft";
    // Mirrors the right arrow, with the same gap of 30 between the box's edge and the arrow's.
    arrowLeft->setPosition(as.w50 - boxW / 2 - 30 - arrowLeft->width() / 2, boxY);
    onTouchEnded(arrowLeft, [weak] {
        if (auto d = weak.lock(); d && !d->destroyed()) d->selectSave(d->saveIndex - 1);
    });

    // Name and date share a group so that selectSave can show or hide them with one call.
    deviceText = platform::display::newGroup(gui);
    deviceText->name = "deviceText";
    // Starts empty; selectSave fills in name and date when a cloud save is chosen.
    deviceName = centredText(deviceText, "", tuning("CLOUDSAVE_DEVICE_FONTSIZE", 32));
    deviceName->name = "name";
    deviceName->setPosition(as.w50, boxY);
    deviceDate = centredText(deviceText, "", tuning("CLOUDSAVE_SAVEDATE_FONTSIZE", 24));
    deviceDate->name = "date";
    thisOneText = centredText(gui, L("CLOUDSAVE_THIS_ONE"), tuning("CLOUDSAVE_THISONE_FONTSIZE", 34));
    thisOneText->name = "thisOne";
    thisOneText->setPosition(as.w50, boxY);
    // Inside the box's rim in every language ("Das Spiel auf diesem Gerät" is wider than the box).
    const double room = boxW - 2 * kBoxPad;
    // The room is the drawn box less kBoxPad on both sides, so a box 400 wide leaves 352.
    popups::kit::fitToWidth(*thisOneText, room);
    // Sets the date's upper edge 14 below the box. selectSave reads that edge back from the
    // object, so this must come before a save is shown.
    deviceDate->setPosition(as.w50, boxBottom + 14 + deviceDate->height() / 2);
    // Comes last because it switches the texts made above, and it starts the dialog on this
    // device's game.
    selectSave(0);
    return true;
}

// Wraps by jumping to the other end, not by modulo. With 2 saves the choices are 0, 1 and 2:
// asking for 3 gives 0, and asking for -1 gives 2. With no saves both arrows land on 0 again.
void dialogDeviceSelect::selectSave(int choice) {
    const int n = numSaves();
    if (choice > n) choice = 0;
    if (choice < 0) choice = n;
    // Stored before the check for missing texts, so chosenSave gives a wrapped value even when
    // there is nothing to draw on.
    saveIndex = choice;
    if (!thisOneText || !deviceText) return;
    if (choice == 0) {
        thisOneText->setVisible(true);
        deviceText->setVisible(false);
        return;
    }
    thisOneText->setVisible(false);
    deviceText->setVisible(true);
    // Tables count from 1 and choice 0 is this device, so a choice from 1 up is directly the
    // save's place in the list.
    Value save = saves[choice];
    // Remembers the date's upper edge before its text changes, as a new text can have another
    // height. With y 500 and height 20 the edge is 490; a new height of 30 then moves y to 505 and
    // the edge stays.
    const double y = deviceDate->y() - deviceDate->height() / 2;
    std::string description = save["description"].toString("");
    popups::kit::setText(*deviceName, description);
    // Undoes the scale left by fitting an earlier name, so that the new one is fitted from full
    // size.
    deviceName->setScale(1, 1);
    if (box) popups::kit::fitToWidth(*deviceName, box->width() * box->xScale() - 2 * kBoxPad);
    double modified = save["modified"].toNumber(0);
    popups::kit::setText(*deviceDate, platform::formatTime(L("CLOUDSAVE_SAVED_ON"), modified, false));
    deviceDate->setY(y + deviceDate->height() / 2);
}

// ---- dialogAddUserAccounts ----

void dialogAddUserAccounts::init(const Value& options) {
    name = "AddUserAccounts";
    userNames = options["userNames"];
    dialogBase::init(options);
}

bool dialogAddUserAccounts::createBody(const Value& options) {
    Value text = options["text"].isNil() ? options["body"] : options["text"];
    // Checked before the base builds anything, so a refused dialog has no half-made body. "text"
    // is preferred, and "body" is used when it is nil.
    if (!userNames.isTable() || text.isNil()) {
        Log::error("dialogAddUserAccounts: needs userNames and a body text");
        return false;
    }
    if (!dialogBase::createBody(options)) return false;
    auto& as = AS();
    // The buttons start under the body text, or at the base's top when there is none.
    const double bodyBottom = body ? body->y() + body->height() / 2 : top;
    std::weak_ptr<dialogAddUserAccounts> weak = std::static_pointer_cast<dialogAddUserAccounts>(shared_from_this());
    const size_t n = userNames.length();
    for (size_t i = 1; i <= n; ++i) {
        Value entry = userNames[static_cast<int>(i)];
        if (!entry.isTable()) {
            Log::warn("dialogAddUserAccounts: entry {} is no user record; skipped", static_cast<double>(i));
            // Empty places keep both vectors in step with userNames, so that entry i is found at
            // index i - 1 even after a skipped record.
            highlights.push_back(nullptr);
            userButtons.push_back(nullptr);
            continue;
        }
        // Written into the opener's own record: each opening starts with nothing selected,
        // whatever the flag held before.
        entry.set("selected", false);
        auto glow = platform::display::newImage(gui, "art/menus/inventory/itemglow.png");
        glow->setScale(0.6, 0.6);
        glow->setVisible(false);
        // The state carries the entry's place, counted from 1, which is how userClicked finds the
        // glow and the record again.
        auto button = qvl1000::qvImageButton::create(tbl({
            {"parent", Value(std::static_pointer_cast<platform::Object>(gui))},
            {"img", "art/menus/social/add_friend.png"},
            {"scale", 0.4},
            {"state", static_cast<double>(i)},
            {"clickFunc", platform::fn([weak](const platform::Args& a) -> Value {
                 if (auto d = weak.lock(); d && !d->destroyed()) d->userClicked(a.empty() ? Value() : a[0]);
                 return true;
             })},
        }));
        const auto b = button->ui->contentBounds();
        const double bw = b.width(), bh = b.height();
        // The first column takes three entries and the second takes the rest: entry 4 gets row 1
        // beside entry 1, and entry 7 goes on to row 4.
        const size_t k = i <= 3 ? i : i - 3;  // the row within its column
        const double x = (i <= 3 ? 0.2 : 0.6) * as.width;
        // With the body ending at 300 and buttons 50 high, row 1 is centred at 338 and row 2 at
        // 388.
        const double y = bodyBottom - 12 + static_cast<double>(k) * bh;
        button->setLoc(x, y);
        glow->setPosition(x, y);
        gui->insert(button->ui);
        platform::TextOptions to;
        to.text = entry["UN"].toString("");
        to.font = "native.systemFont";
        to.fontSize = 24;
        auto label = platform::display::newText(gui, to);
        label->setFillColor(0.145, 0.145, 0.145);
        // Anchored at its left end, so names of different lengths line up one button width from
        // the button's centre.
        label->setAnchorX(0);
        label->setPosition(x + bw, y);
        highlights.push_back(glow);
        userButtons.push_back(button);
    }
    return true;
}

void dialogAddUserAccounts::userClicked(const Value& event) {
    // The click's target is the button, or its display group as the display tree delivers it.
    auto button = event["target"].as<qvl1000::qvImageButton>();
    if (!button)
        if (auto g = event["target"].as<platform::DisplayObject>())
            for (auto& b : userButtons)
                if (b && b->ui == g) button = b;
    if (!button) return;
    // A state that is no number becomes 0, which the range check below turns away together with
    // the places of skipped entries.
    const int place = static_cast<int>(button->state.toNumber(0));
    if (place < 1 || place > static_cast<int>(highlights.size()) || !highlights[place - 1]) return;
    auto& glow = highlights[place - 1];
    // The glow's visibility is the selection state that gets toggled; the record's flag is written
    // from it.
    const bool nowSelected = !glow->isVisible();
    glow->setVisible(nowSelected);
    // The place indexes this table as it is, while the vectors above need one less.
    Value entry = userNames[place];
    if (entry.isTable()) entry.set("selected", nowSelected);
}

void dialogAddUserAccounts::teardown() {
    // The buttons are destroyed while the base's display objects still stand, then dropped, so a
    // repeated teardown finds none left.
    for (auto& b : userButtons)
        if (b) b->destroy();
    userButtons.clear();
    dialogBase::teardown();
}

void registerDeviceSelectDialogs() {
    auto& reg = qvl1000::classes();
    // The has() checks let this run more than once without adding a class twice.
    if (!reg.has(dialogDeviceSelect::kModulePath)) reg.add<dialogDeviceSelect>(dialogDeviceSelect::kModulePath);
    if (!reg.has(dialogAddUserAccounts::kModulePath)) reg.add<dialogAddUserAccounts>(dialogAddUserAccounts::kModulePath);
}

namespace {
// Constructed during static initialisation, which hands the registration function to DialogKind
// without a call from elsewhere.
const DialogKind kKind(registerDeviceSelectDialogs);
}  // namespace

}  // namespace comps

/*
 * Asks for a parent's e-mail address and passes it with the user name to the online request. The
 * body holds a notice, one native text field and two buttons; both buttons reach the dialog
 * through weak pointers. OK runs pressOk, which checks the address, sends it and shows a notice
 * whose callback records the pending state and closes the dialog. Cancel goes straight to leave.
 * While the dialog is up, update keeps the owner's input hidden, and teardown gives it back.
 */
#include "game/comps/dialogs/dialogParentEmail.h"

#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/addons/addonDialog.h"
#include "game/services/hudCommon.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/online/requests.h"
#include "game/widgets/popups/base.h"
#include "game/util/l10n.h"
#include "game/util/textHelpers.h"
#include "platform/display/display.h"

namespace comps {

using platform::tbl;
using platform::Value;

namespace {

using comps::hud::okPopup;

}  // namespace

void dialogParentEmail::init(const Value& options) {
    name = "dParentEmail";
    // The base gets none of the options: no title, body, button row or callback.
    dialogBase::init(tbl({}));
    // Held weakly, so the dialog does not keep its owner alive; any other kind of value leaves it
    // empty.
    if (options["parent"].isObject()) parent_ = options["parent"].object();
    username = options["username"].toString("");
}

// Looks the owner up afresh on each call and gives null when it is gone or is not a
// ParentEmailOwner. The result carries no ownership: test it and use it at once, don't store it.
ParentEmailOwner* dialogParentEmail::owner() const {
    auto p = parent_.lock();
    return p ? dynamic_cast<ParentEmailOwner*>(p.get()) : nullptr;
}

bool dialogParentEmail::createBody(const Value&) {
    auto& as = AS();
    // The screen is not dimmed, but every touch is still taken.
    bg->setVisible(false);
    bg->setHitTestable(true);
    auto back = platform::display::newImage(gui, "art/menus/hatch/bghatch.png");
    back->name = "backdrop";
    back->setPosition(as.w50, as.height / 2 - 40);
    back->setAlpha(0.75);

    pui = platform::display::newGroup(gui);
    pui->name = "pui";
    pui->setPosition(as.w50, as.h50);
    popupBg = platform::display::newImage(pui, DEFAULT_BACKGROUND);
    popupBg->name = "popupBg";
    const double pw = popupBg->width(), ph = popupBg->height();

    const double fieldH = 70;
    auto app = game::context();
    // Made without a parent group, so its position is in screen coordinates: (w50, h50) is also
    // the origin of pui, which puts the field in the middle of the panel. For the same reason
    // teardown removes it explicitly.
    tin = app ? app->newTextField(as.w50, as.h50, 0.65 * pw, fieldH)
              : platform::native::newTextField(as.w50, as.h50, 0.65 * pw, fieldH);
    tin->name = "tin";
    tin->setFont("native.systemFontBold", 24);
    tin->setTextColor({0, 0, 0, 1});
    tin->setAlign("center");

    platform::TextOptions to;
    to.text = L("EmailParentsNotif");
    to.font = "native.systemFont";
    to.fontSize = 24;
    to.align = "center";
    to.width = 0.85 * pw;
    auto notice = platform::display::newText(pui, to);
    notice->name = "notice";
    notice->setFillColor(0.243, 0.192, 0.467);
    // Relative to the centre of the panel: with fieldH 70 the notice sits 140 above the field.
    notice->setPosition(0, -2 * fieldH);

    // The button handlers hold the dialog weakly; a strong pointer would form a cycle, since the
    // dialog owns its buttons.
    std::weak_ptr<dialogParentEmail> weak = std::static_pointer_cast<dialogParentEmail>(shared_from_this());
    auto make = [&](const char* img, const char* key, double x) {
        auto b = popups::kit::GameButton::create(tbl({
            {"id", key},
            {"defaultFile", img},
            {"overFile", img},
            {"parent", Value(std::static_pointer_cast<platform::Object>(pui))},
            {"onRelease", platform::fn([weak, k = std::string(key)](const platform::Args&) -> Value {
                 auto d = weak.lock();
                 if (!d || d->destroyed()) return {};
                 if (k == "ok") d->pressOk();
                 else d->leave();
                 return {};
             })},
        }));
        if (b) {
            b->key = key;
            b->name = key;
            b->setPosition(x, ph / 4);
        }
        return b;
    };
    // Offsets count from the panel's centre: a panel 800 wide and 400 high puts OK at x -120 and
    // Cancel at x 120, both at y 100.
    bok = make("art/menus/btn_ok.png", "ok", -0.15 * pw);
    bcancel = make("art/menus/btn_cancel.png", "cancel", 0.15 * pw);
    return true;
}

void dialogParentEmail::update() {
    dialogBase::update();
    if (auto o = owner()) o->hideInput();
}

void dialogParentEmail::sendEmail() {
    online::socialActionRequestParentEmail(tin ? tin->text() : std::string(), username);
}

// An invalid address sends nothing and leaves the dialog open for another try. A valid one is sent
// first; the rest waits for the notice's callback.
void dialogParentEmail::pressOk() {
    const std::string address = tin ? tin->text() : std::string();
    std::weak_ptr<dialogParentEmail> weak = std::static_pointer_cast<dialogParentEmail>(shared_from_this());
    if (!util::textHelpers::isValidEmail(Value(address))) {
        okPopup("nrErrRegistrationTitle", "nrErrEmailInvalid", [weak] {
            if (auto d = weak.lock(); d && !d->destroyed())
                if (auto o = d->owner()) o->hideInput();
        });
        return;
    }
    sendEmail();
    okPopup("EmailSentTitle", "EmailSentMsg", [weak] {
        // The user record is updated even if the dialog has gone by then; only leaving needs it
        // alive.
        if (auto user = data::models::sessionUser()) {
            user->data.set("nestaraPermission", "PENDING");
            user->save();
        }
        if (auto d = weak.lock(); d && !d->destroyed()) d->leave();
    });
}

void dialogParentEmail::leave() {
    // Opened through the dialog stack it also leaves the stack's list; as a child it just goes.
    if (!addons::addonDialog::closeDialog(Value(id)) && !destroyed()) destroy();
}

void dialogParentEmail::teardown() {
    if (auto o = owner()) {
        o->showInput();
        o->parentEmailHandle = false;
    }
    if (tin) {
        // The keyboard is dropped only when this field holds it, so focus elsewhere is left alone.
        if (platform::native::keyboardFocus() == tin) platform::native::setKeyboardFocus(nullptr);
        tin->removeSelf();
        // Cleared so that a repeated teardown finds no field to remove, and sendEmail and pressOk
        // read an empty address.
        tin = nullptr;
    }
    dialogBase::teardown();
}

void registerParentEmailDialog() {
    auto& reg = qvl1000::classes();
    if (!reg.has(dialogParentEmail::kModulePath)) reg.add<dialogParentEmail>(dialogParentEmail::kModulePath);
}

namespace {
const DialogKind kKind(registerParentEmailDialog);
}  // namespace

}  // namespace comps

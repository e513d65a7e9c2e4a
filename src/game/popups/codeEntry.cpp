/*
 * Builds the code popups through one open() and checks what is typed into them. open() lays a
 * native text field over the template's inputBox; each edit goes through onInput() to judge(),
 * whose verdict rewrites the field, sets complete and tints OK. The OK handler reads complete to
 * choose between passing the text on and calling tellWhy(). All callbacks hold the CodePopup
 * weakly, so whoever opens one must keep the returned pointer, or the field and OK stop
 * responding.
 */
#include "game/popups/codeEntry.h"

#include <algorithm>
#include <cmath>

#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/data/models/modelOwner.h"
#include "game/widgets/popups/layout.h"
#include "game/widgets/popups/toolkit.h"
#include "game/services/namedPopups.h"
#include "game/util/l10n.h"
#include "game/util/textHelpers.h"
#include "game/widgets/offLook.h"
#include "platform/display/display.h"
#include "platform/widgets/button.h"

namespace popups::codeEntry {

using platform::tbl;
using platform::Value;

// Lengths in bytes. A friend code's 15 are twelve characters and three dashes.
size_t requiredLength(Kind kind) {
    switch (kind) {
        case Kind::ZaririId: return 16;
        case Kind::FriendCode: return 15;
        case Kind::MultiplayerCode: {
            const double v = data::models::tuning("MAX_REDEEM_CODE_LENGTH", 18);
            // A tuned length outside 1..256 falls back to 18, which also keeps the conversion to
            // size_t in range; a fraction is dropped, so 20.7 gives 20.
            return v >= 1 && v <= 256 ? static_cast<size_t>(v) : 18;
        }
    }
    return 16;
}

// Works on the text alone and touches no widget. For a friend code "abcd" becomes "abc-d" with the
// cursor sent to the end. A removal is left ungrouped: otherwise deleting the dash of "abc-" would
// bring it straight back.
Edit judge(Kind kind, const std::string& newText, bool removed) {
    Edit e;
    e.text = newText;
    if (kind == Kind::FriendCode && !removed) {
        // Grouped in threes however it came: typed a letter at a time, in one edit or pasted with
        // or without its dashes.
        std::string bare;
        for (char ch : newText)
            if (ch != '-' && ch != ' ') bare += ch;
        std::string grouped;
        for (size_t i = 0; i < bare.size(); ++i) {
            if (i > 0 && i % 3 == 0) grouped += '-';
            grouped += bare[i];
        }
        // The dash after the first and second group comes at once, so "abc" becomes "abc-". After
        // nine characters it comes with the tenth: "abc-def-ghi" and then "abc-def-ghi-j".
        if (bare.size() == 3 || bare.size() == 6) grouped += '-';
        // More than a code's twelve characters is no code to group: left as pasted, then cut.
        if (bare.size() <= 12 && grouped != newText) {
            e.text = grouped;
            e.cursorToEnd = true;
        }
    }
    const size_t need = requiredLength(kind);
    if (e.text.size() < need) return e;
    // For a length of 16, a text whose 16th byte begins a two-byte character is cut to 15 bytes,
    // and OK then stays off.
    if (e.text.size() > need) e.text = util::textHelpers::cutUtf8(e.text, need);
    // A cut that falls inside a character leaves the text short of the length.
    e.okEnabled = e.text.size() == need;
    return e;
}

namespace {

// OK looks off until the code is whole, yet takes the tap: a tap on a short code says why.
void tintOk(const PopupPtr& popup, bool on) {
    // The button stays enabled in both states and only its look changes, because a disabled one
    // would not lead to tellWhy().
    auto ok = std::dynamic_pointer_cast<platform::widgets::Button>(popup ? popup->button("ok") : nullptr);
    if (!ok) return;
    popups::setStartDisabled(*ok, false);
    ok->setEnabled(true);
    widgets::showOff(*ok, !on);
}

// The field's font size at which a whole code of its widest characters fits the field with the
// cursor beside it, so the field never scrolls the code's first characters out of sight.
double fittingSize(size_t chars, double fieldWidth) {
    // Measures a throwaway text of chars 'm' at size 40 and scales down in proportion. In a field
    // 400 wide there is room for 384; a probe 560 wide gives 40 * 384 / 560 = 27.4, rounded down
    // to 27. The size never goes below 16, and stays 40 if nothing could be measured.
    constexpr double kSize = 40, kSmallest = 16, kCursorRoom = 16;
    platform::TextOptions o;
    o.text = std::string(chars, 'm');
    o.font = kit::fontAndes();
    o.fontSize = kSize;
    auto probe = platform::display::newText(nullptr, o);
    const double wide = probe ? probe->width() : 0;
    if (probe) probe->removeSelf();
    const double room = fieldWidth - kCursorRoom;
    if (wide <= room || wide <= 0) return kSize;
    return std::max(kSmallest, std::floor(kSize * room / wide));
}

// Shared by the three openers; returns null if the template does not open. The arguments are
// applied in layers: the opener's, then overrides, then the settings the popup itself depends on,
// which therefore win.
std::shared_ptr<CodePopup> open(Kind kind, const char* templ, const Value& args, const std::string& placeholder,
                                const Value& overrides) {
    auto c = std::make_shared<CodePopup>();
    c->kind = kind;
    auto& as = AS();
    // A copy, so that the keys set below do not show up in the opener's own table.
    Value call = args.isTable() ? Value(args.table()->shallowCopy()) : tbl();
    if (overrides.isTable())
        overrides.table()->forEach([&](const Value& k, const Value& v) {
            call.set(k, v);
            return true;
        });
    if (!call["y"].isNumber()) call.set("y", as.h50);
    call.set("closeOnOutsideTap", false);
    std::weak_ptr<CodePopup> weak = c;
    // Weak, because the CodePopup owns the popup and the popup keeps these callbacks: a strong
    // pointer would tie them into a ring that is never freed. The field is looked up when the
    // callback runs, as it does not exist yet here.
    call.set("onFinishOpen", platform::fn([weak, placeholder](const platform::Args&) -> Value {
        if (auto p = weak.lock(); p && p->field) {
            p->field->setPlaceholder(placeholder);
            p->field->setVisible(true);
        }
        return {};
    }));
    // The field is hidden and the keyboard dropped as soon as the popup closes.
    call.set("onClose", platform::fn([weak](const platform::Args&) -> Value {
        if (auto p = weak.lock(); p && p->field) {
            p->field->setVisible(false);
            p->field->setAlpha(0);
            platform::native::setKeyboardFocus(nullptr);
        }
        return {};
    }));
    // Read from args before the same keys are blanked in call.
    Value okRelease = args["okRelease"], cancelRelease = args["cancelRelease"];
    // Its own callbacks stay here: the buttons below call them, the template popup knows neither.
    call.set("okRelease", Value());
    call.set("cancelRelease", Value());
    Value buttons = tbl({{"ok", tbl({{"onRelease", platform::fn([weak, okRelease](const platform::Args&) -> Value {
                                          auto p = weak.lock();
                                          if (p && !p->complete) {
                                              p->tellWhy();
                                              return Value(false);  // the popup stays open
                                          }
                                          if (p && okRelease.isFunction()) okRelease.call({Value(p->field ? p->field->text() : "")});
                                          return {};
                                      })}})},
                         {"cancel", tbl({{"onRelease", platform::fn([cancelRelease](const platform::Args&) -> Value {
                                              if (cancelRelease.isFunction()) cancelRelease.call({});
                                              return {};
                                          })}})}});
    call.set("buttons", buttons);
    c->popup = openTemplate(templ, call);
    if (!c->popup) return nullptr;
    // Nothing has been typed, so OK starts with its off look, in step with complete being false.
    tintOk(c->popup, false);
    auto box = std::dynamic_pointer_cast<platform::Group>(c->popup->childNamed("inputBox"));
    if (box) {
        auto bg = popups::child(*box, "bg");
        // Without a bg to measure, the field falls back to 420 by 100; it is made 20 narrower than
        // the box.
        const double w = bg ? bg->contentWidth() : 420, h = bg ? bg->contentHeight() : 100;
        auto app = game::context();
        c->field = app ? app->newTextField(0, 0, w - 20, h, box) : platform::native::newTextField(0, 0, w - 20, h, box);
        if (c->field) {
            if (bg) c->field->setPosition(bg->x(), bg->y());
            c->field->setHasBackground(false);
            c->field->setFont(kit::fontAndes(), fittingSize(requiredLength(kind), w - 20));
            c->field->setAlign("center");
            c->field->resizeHeightToFitFont();
            c->field->name = "field";
            // Kept out of sight during the opening transition; onFinishOpen shows it.
            c->field->setVisible(false);
            c->field->addEventListener("userInput", [weak](const Value& e) -> Value {
                if (auto p = weak.lock()) p->onInput(e);
                return {};
            });
        }
    }
    return c;
}

}  // namespace

// Handles one event of the field. Each edit is judged afresh, so complete and OK's look always
// follow the latest text; the other phases only move the popup and the keyboard focus.
void CodePopup::onInput(const Value& event) {
    if (!popup || popup->destroyed || !field) return;
    auto& as = AS();
    const std::string phase = event["phase"].toString("");
    if (phase == "began") {
        // Raised for the keyboard, but never so far that the header leaves a landscape screen.
        popup->setY(std::max(as.h25, 220.0));
    } else if (phase == "ended" || phase == "submitted") {
        popup->setY(as.h50);
        platform::native::setKeyboardFocus(nullptr);
    } else if (phase == "editing") {
        const std::string text = event["text"].toString("");
        // The length alone misses a replacement: swapping one character for another leaves it
        // equal, but numDeleted shows that something was taken away.
        const bool removed = text.size() < event["oldText"].toString("").size() || event["numDeleted"].toNumber(0) > 0;
        const Edit e = judge(kind, text, removed);
        if (e.text != text) field->setText(e.text);
        // After setText(), so that length() counts the dashes just added.
        if (e.cursorToEnd) field->setSelection(field->length(), field->length());
        complete = e.okEnabled;
        tintOk(popup, complete);
        // The hint belongs to the earlier tap on OK; another tap on a short code shows it again.
        if (why) why->setVisible(false);
    }
}

// Under the field, the length a whole code has.
void CodePopup::tellWhy() {
    if (!popup || popup->destroyed) return;
    auto box = popup->childNamed("inputBox");
    // Built on the first short tap and reused after that, since the required length belongs to the
    // popup's kind.
    if (!why && box) {
        platform::TextOptions o;
        o.text = util::formatv(L("CODE_TOO_SHORT"), static_cast<int>(requiredLength(kind)));
        o.font = kit::fontAndesExtraBold();
        o.fontSize = 24;
        o.width = box->contentWidth();
        o.align = "center";
        why = platform::display::newText(popup, o);
        if (why) {
            why->name = "tooShort";
            why->setFillColor(0.85, 0.12, 0.12);
            why->setAnchorY(0);
            // Placed 8 units below the box's middle: measured in content coordinates, then
            // converted to the popup's own, where the text lives.
            const auto b = box->contentBounds();
            const auto top = popup->contentToLocal((b.xMin + b.xMax) / 2, b.yMax + 8);
            why->setPosition(top.x, top.y);
        }
    }
    if (why) why->setVisible(true);
}

// Each opener hands back its CodePopup in a Value, which gives the caller the object it has to
// hold on to.
void registerNamed() {
    util::namedPopups::add("codeEntry.zaririid", [](const Value& args) { return Value(zaririid(args)); });
    util::namedPopups::add("codeEntry.friendCode", [](const Value& args) { return Value(friendCode(args)); });
    util::namedPopups::add("codeEntry.multiplayerCode", [](const Value& args) { return Value(multiplayerCode(args)); });
}

std::shared_ptr<CodePopup> zaririid(const Value& args) {
    return open(Kind::ZaririId, "transferId", args, "________________", Value());
}

std::shared_ptr<CodePopup> friendCode(const Value& args) {
    // The friend code sets its own header and body over the opener's.
    return open(Kind::FriendCode, "transferId", args, "___-___-___-___",
                tbl({{"header", tbl({{"text", L("REFERRAL_FRIEND_POPUP_TITLE")}})}, {"text1", tbl({{"text", L("REFERRAL_FRIEND_POPUP_BODY")}})}}));
}

std::shared_ptr<CodePopup> multiplayerCode(const Value& args) {
    return open(Kind::MultiplayerCode, "multiplayerCode", args, L("REFERRAL_POPUP_CAPTION"), Value());
}

}  // namespace popups::codeEntry

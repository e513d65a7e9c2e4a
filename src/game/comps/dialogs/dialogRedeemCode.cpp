/*
 * Two dialogs that ask for a code and hand it to the caller's callback: one with a single field,
 * one with three short fields joined by dashes. The shared base moves the body and creates,
 * listens to and removes the fields; each dialog lays out its own panel and supplies makeFields. A
 * createBody sets up the panel and its dimensions, then bodyUp_ and fieldDownY_, and calls showin
 * last, because showin builds the fields from those values. Focus events then raise or lower the
 * body through showin and hidein. A button ends in press, which closes the dialog before it calls
 * back.
 */
#include "game/comps/dialogs/dialogRedeemCode.h"

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/qvGlobals.h"
#include "framework/qvl1000/utils/qvAppConsts.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/addons/addonDialog.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/util/l10n.h"
#include "game/util/textHelpers.h"
#include "platform/core/engine.h"
#include "platform/display/content.h"
#include "platform/display/display.h"

namespace comps {

using platform::tbl;
using platform::Value;

namespace {

double fieldHeight() {
    // Without a CONST global the lower height of 80 applies.
    auto consts = qvl1000::global("CONST").as<qvl1000::qvAppConsts>();
    return consts && consts->ANDROID ? 120 : 80;
}

void slide(const platform::DisplayObjectPtr& obj, const platform::TweenProps& props) {
    if (!obj) return;
    platform::TransitionOptions o;
    o.time = 200;
    platform::engine().transitions.to(obj, props, o);
}

}  // namespace

// The limit is in bytes and holds for each field by itself. Anything below 1 becomes 1, and a
// fraction is dropped: 18.7 gives 18.
size_t dialogRedeemCodeBase::maxCodeBytes() {
    double v = data::models::tuning("MAX_REDEEM_CODE_LENGTH", 18);
    return v < 1 ? 1 : static_cast<size_t>(v);
}

void dialogRedeemCodeBase::init(const Value& options) {
    // Stored before the base init, so a body built during that call already finds the text for its
    // field.
    oldtxt = options["useCode"].toString("");
    dialogBase::init(options);
}

platform::native::TextFieldPtr dialogRedeemCodeBase::addField(double x, double width, const std::string& font,
                                                              bool background, const std::string& text) {
    // In the dialog's own group: a field on the stage lies under the popups' layer, which is
    // raised above the scene (every frame while a tutorial runs), so the typed code was hidden
    // behind the panel. It rises with the body, as the keyboard comes.
    auto app = game::context();
    auto f = app ? app->newTextField(x, fieldDownY_, width, fieldHeight(), gui)
                 : platform::native::newTextField(x, fieldDownY_, width, fieldHeight(), gui);
    f->setFont(font, 30);
    f->setAlign("center");
    f->setHasBackground(background);
    f->setText(text);
    // Starts invisible; showin fades it in right after makeFields.
    f->setAlpha(0);
    // The listener belongs to the field, so it holds both the field and the dialog weakly; a
    // strong capture of the field would keep it alive through its own listener.
    std::weak_ptr<dialogRedeemCodeBase> weak = std::static_pointer_cast<dialogRedeemCodeBase>(shared_from_this());
    std::weak_ptr<platform::native::TextField> weakField = f;
    f->addEventListener("userInput", [weak, weakField](const Value& e) -> Value {
        auto d = weak.lock();
        auto field = weakField.lock();
        if (d && field && !d->destroyed()) d->userInput(field, e);
        return true;
    });
    // Numbered before the push, so the first field is "input1".
    f->name = "input" + std::to_string(fields.size() + 1);
    fields.push_back(f);
    return f;
}

// Raises the body and fades out what would be in the way. The first call creates the fields; later
// calls only make them visible again and leave their text and the focus alone. keepFocus is true
// when a field has just gained the focus by itself.
void dialogRedeemCodeBase::showin(bool keepFocus) {
    if (destroyed()) return;
    slide(gui, {{"y", bodyUp_}});
    for (auto& o : raisedAway_) slide(o, {{"alpha", 0}});
    if (!fields.empty()) {
        for (auto& f : fields) f->setVisible(true);
        return;
    }
    makeFields();
    for (auto& f : fields) slide(f, {{"alpha", 1}});
    if (keepFocus || fields.empty()) return;
    // The field may be removed within the 100 ms, hence the weak pointer and the isRemoved test
    // before it takes the focus.
    std::weak_ptr<platform::native::TextField> first = fields[0];
    platform::engine().timers.performWithDelay(100, [first](const Value&) {
        if (auto f = first.lock(); f && !f->isRemoved()) platform::native::setKeyboardFocus(f);
    });
}

// Lowers the body again 1 ms later, outside the event that asked for it, and brings back what
// showin faded out. With hide false the fields stay visible and can be tapped to raise the body
// again. Without fields it does nothing.
void dialogRedeemCodeBase::hidein(bool hide) {
    if (fields.empty()) return;
    std::weak_ptr<dialogRedeemCodeBase> weak = std::static_pointer_cast<dialogRedeemCodeBase>(shared_from_this());
    platform::engine().timers.performWithDelay(1, [weak, hide](const Value&) {
        auto d = weak.lock();
        auto focus = platform::native::keyboardFocus();
        if (!d || d->destroyed()) {
            // Closed in the meantime: only the keyboard goes.
            if (focus) platform::native::setKeyboardFocus(nullptr);
            return;
        }
        // Only a focus in one of this dialog's own fields is released.
        for (auto& f : d->fields)
            if (focus == f) platform::native::setKeyboardFocus(nullptr);
        slide(d->gui, {{"y", 0}});
        for (auto& o : d->raisedAway_) slide(o, {{"alpha", 1}});
        if (hide)
            for (auto& f : d->fields) f->setVisible(false);
    });
}

void dialogRedeemCodeBase::userInput(const platform::native::TextFieldPtr& field, const Value& event) {
    const std::string phase = event["phase"].toString("");
    if (phase == "ended" || phase == "submitted") hidein(false);
    else if (phase == "began") showin(true);
    const size_t limit = maxCodeBytes();
    // Checked on each event, whatever its phase. The size counts bytes, so with a limit of 18 a
    // text of ten two-byte letters (20 bytes) is cut. The text is written back only when it is too
    // long.
    if (field->text().size() > limit) field->setText(util::textHelpers::cutUtf8(field->text(), limit));
}

bool dialogRedeemCodeBase::touch(const Value& event) {
    (void)event;
    return true;
}

std::string dialogRedeemCodeBase::code() const { return fields.empty() ? oldtxt : fields[0]->text(); }

// Needs dbg and the panel dimensions, so createBody calls calcBGDimensions first.
void dialogRedeemCodeBase::makeCodeBody(const std::string& text, double size, double below, double width) {
    platform::TextOptions to;
    to.text = text;
    to.font = popups::kit::fontAndes();
    to.fontSize = size;
    to.align = "center";
    to.width = width;
    body = platform::display::newText(gui, to);
    body->name = "body";
    body->setFillColor(0.243, 0.192, 0.467);
    // The position is the text's centre, so half its height is added: with below 176 and a text 60
    // high the centre lies 206 under the panel's top, however many lines the text takes.
    body->setPosition(dbg->x(), top + below + body->height() / 2);
    // A touch on the panel lowers the keyboard; the fields stay.
    std::weak_ptr<dialogRedeemCodeBase> weak = std::static_pointer_cast<dialogRedeemCodeBase>(shared_from_this());
    dbg->addEventListener("touch", [weak](const Value& e) -> Value {
        if (e["phase"].toString("") == "began")
            if (auto d = weak.lock(); d && !d->destroyed()) d->hidein(false);
        return true;
    });
}

// inset is the share of the panel's width between a side edge and the button's centre, lift the
// gap under the button. With dw 600 and inset 0.36 each centre is 216 in from its edge.
void dialogRedeemCodeBase::makeButtons(const std::string& cancelImg, const std::string& okImg, double inset,
                                       double lift) {
    std::weak_ptr<dialogRedeemCodeBase> weak = std::static_pointer_cast<dialogRedeemCodeBase>(shared_from_this());
    auto make = [&](const std::string& img, const std::string& key, double cx) {
        auto b = popups::kit::GameButton::create(tbl({
            {"id", key},
            {"defaultFile", img},
            {"overFile", img},
            {"parent", Value(std::static_pointer_cast<platform::Object>(gui))},
            {"onRelease", platform::fn([weak, key](const platform::Args&) -> Value {
                 if (auto d = weak.lock(); d && !d->destroyed()) d->press(key);
                 return {};
             })},
        }));
        if (!b) return b;
        b->key = key;
        b->name = key;
        // Half the scaled height is added to the lift: a button 80 high at scale 1 with lift 23
        // has its centre 63 above the panel's bottom.
        b->setPosition(cx, bottom - lift - b->height() * b->yScale() / 2);
        return b;
    };
    bcancel = make(cancelImg, "cancel", left + inset * dw);
    bdone = make(okImg, "ok", right - inset * dw);
}

// The text and the callback are taken before closing, because teardown empties the fields and
// code() would then return its fallback. The callback runs last, so it may open another dialog. It
// gets "ok" and the text, or just "cancel"; without a function the dialog simply closes.
void dialogRedeemCodeBase::press(const std::string& key) {
    const std::string text = code();
    hidein(true);
    Value callback = fn;
    addons::addonDialog::closeDialog(Value(id));
    if (!callback.isFunction()) return;
    if (key == "ok") callback.call({Value("ok"), Value(text)});
    else callback.call({Value("cancel")});
}

void dialogRedeemCodeBase::teardown() {
    for (auto& f : fields) {
        // The focus is given up before its field is removed.
        if (platform::native::keyboardFocus() == f) platform::native::setKeyboardFocus(nullptr);
        f->removeSelf();
    }
    fields.clear();
    dialogBase::teardown();
}

// ---- dialogRedeemCode ----

double dialogRedeemCode::KBVISY() {
    // Worked out once, at the first call, and kept for the rest of the run.
    static const double y = 220 + platform::display::content().screenOriginY() / 2;
    return y;
}
double dialogRedeemCode::KBHIDY() {
    static const double y = 362 + platform::display::content().screenOriginY() / 2;
    return y;
}

bool dialogRedeemCode::createBody(const Value& options) {
    (void)options;
    name = "dialogRedeemCode";
    auto& content = platform::display::content();
    dbg = platform::display::newImage(gui, DEFAULT_BACKGROUND);
    dbg->name = "dbg";
    dbg->setPosition(content.contentWidth() / 2, content.contentHeight() / 2 + content.screenOriginY() / 2);
    calcBGDimensions();
    auto header = platform::display::newImage(gui, "art/menus/multiplayer/invite_header_golden.png");
    header->name = "header";
    header->setPosition(dbg->x(), top + 11 + header->height() / 2);
    platform::TextOptions to;
    to.text = L("CIC_REDEEM_TITLE");
    to.font = popups::kit::fontBangoPro();
    to.fontSize = 37;
    auto title = platform::display::newText(gui, to);
    title->name = "title";
    title->setPosition(header->x(), header->y());
    // These two fade out while the body is raised and return when it is lowered.
    raisedAway_ = {header, title};
    makeCodeBody(L("CIC_REDEEM_BODY"), 30, 176, dw - 160);
    // The screen origin cancels out, so this is 220 - 362 = -142: raising moves the group up by
    // 142, and a field placed at KBHIDY inside it then appears at KBVISY.
    bodyUp_ = KBVISY() - KBHIDY();
    fieldDownY_ = KBHIDY();
    makeButtons("art/global_assets/buttons/btn_no.png", "art/global_assets/buttons/btn_ok.png", 0.39, 23);
    showin(false);
    return true;
}

void dialogRedeemCode::makeFields() {
    addField(dbg->x(), dw - 180, popups::kit::fontAndes(), true, oldtxt);
}

// ---- dialogRedeemMultiplayerCode ----

bool dialogRedeemMultiplayerCode::createBody(const Value& options) {
    name = "dialogRedeemMultiplayerCode";
    auto& content = platform::display::content();
    dbg = platform::display::newImage(gui, "art/menus/bgdialog.png");
    dbg->name = "dbg";
    dbg->setPosition(content.contentWidth() / 2, content.contentHeight() / 2 + content.screenOriginY() / 2);
    calcBGDimensions();
    codeBox = platform::display::newImage(gui, "art/menus/multiplayer/bx_code_entry.png");
    codeBox->name = "codeBox";
    codeBox->setPosition(dbg->x(), dbg->y());
    // A title or text that is not a string falls back to the localized default.
    createTitleText(options["title"].isString() ? options["title"] : Value(L("CIC_REDEEM_TITLE")));
    if (banner) {
        banner->y += 20;
        banner->update();
    }
    makeCodeBody(options["text"].isString() ? options["text"].str() : L("CIC_REDEEM_BODY"), 35, 110, dw - 120);
    bodyUp_ = -80;
    // The fields are centred on the code box's height and move with the group when it rises.
    fieldDownY_ = codeBox->y();
    makeButtons("art/menus/btn_cancel.png", "art/menus/btn_ok.png", 0.36, dh / 4);
    showin(false);
    return true;
}

void dialogRedeemMultiplayerCode::makeFields() {
    // The code box has three cells of equal width side by side.
    const double cell = codeBox->width() * codeBox->xScale() / 3;
    for (int i = 0; i < 3; ++i)
        addField(codeBox->x() + (i - 1) * cell, 0.15 * dw, "native.systemFontBold", false, "xxx");
}

std::string dialogRedeemMultiplayerCode::code() const {
    // Before the three fields exist the result has the same form as with untouched fields. Typed
    // "abc", "def" and "ghi" give "abc-def-ghi"; the parts are not checked for length or for being
    // empty.
    if (fields.size() < 3) return "xxx-xxx-xxx";
    return fields[0]->text() + "-" + fields[1]->text() + "-" + fields[2]->text();
}

// The has() tests let this run more than once without adding a class twice.
void registerRedeemCodeDialogs() {
    auto& reg = qvl1000::classes();
    if (!reg.has(dialogRedeemCode::kModulePath)) reg.add<dialogRedeemCode>(dialogRedeemCode::kModulePath);
    if (!reg.has(dialogRedeemMultiplayerCode::kModulePath))
        reg.add<dialogRedeemMultiplayerCode>(dialogRedeemMultiplayerCode::kModulePath);
}

namespace {
// A namespace-scope object, so it is constructed during static initialization and hands over the
// registration function without a call from elsewhere.
const DialogKind kKind(registerRedeemCodeDialogs);
}  // namespace

}  // namespace comps

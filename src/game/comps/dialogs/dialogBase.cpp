/*
 * Provides the common frame of modal dialogs: a dark scrim, a panel with title, text and buttons,
 * and the route from a tap to closing. init prepares the shared state, then calls the virtual
 * createBody, which a subclass may replace, and announces the opening. Body builders measure the
 * panel first, because texts and buttons are placed by its edges. A button press reaches click,
 * which asks the stored callback and, unless refused, closes the dialog by its id through
 * addonDialog. A smaller panel variant reuses the same parts.
 */
#include "game/comps/dialogs/dialogBase.h"

#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "framework/qvl1100/qvApplicationBase.h"
#include "game/context.h"
#include "game/addons/addonDialog.h"
#include "platform/core/runtime.h"
#include "platform/display/content.h"
#include "platform/display/touch.h"

namespace comps {

using platform::Value;

namespace {

// A static inside the function is initialised on first use, so the counter works even if it is
// needed during start-up. All dialogs draw their ids from it.
int64_t& idCounter() {
    static int64_t next = 0;
    return next;
}

// Recognises only an explicit boolean false. A callback that returns nothing, or a value of
// another type, therefore does not keep its dialog open.
bool isFalse(const Value& v) { return v.isBool() && !v.toBool(); }

// Rounds to the nearest multiple of 4, halves going away from zero: 330 becomes 332, and 1 becomes
// 0.
double roundTo4(double v) { return std::round(v / 4) * 4; }

const platform::Color kBodyColor{0.243, 0.192, 0.467, 1};

}  // namespace

int64_t dialogBase::nextDialogId() { return idCounter(); }
// The next dialog gets exactly this number. Dialogs are closed by id, so the value must not reach
// back into ids still in use.
void dialogBase::setNextDialogId(int64_t next) { idCounter() = next; }

// Standard buttons as image, key and scale. The key is what the callback receives, so two rows may
// share an image but need different keys: bimg returns the first match.
const std::vector<dialogBase::ButtonRow>& dialogBase::BIMG() {
    static const std::vector<ButtonRow> rows = {
        {"art/menus/bok.png", "buy", 1},
        {"art/global_assets/buttons/btn_ok.png", "ok", 1},
        {"art/global_assets/buttons/btn_no.png", "cancel", 1},
        {"art/menus/bok.png", "yes", 1},
        {"art/menus/bcancel.png", "no", 0.8},
        {"art/menus/bplay.png", "play", 1},
        {"art/global_assets/buttons/btn_continue.png", "next", 0.7},
        {"art/missing.png", "prev", 1},
        {"art/menus/bplayagain.png", "playagain", 1},
        {"art/menus/btn_back.png", "exitminigame", 1},
        {"art/videooffer/bvideooffer.png", "playvideo", 0.7},
        {"art/menus/bhouse.png", "house", 0.8},
        {"art/menus/bresurrect.png", "resurrect", 0.65},
        {"art/menus/bresurrect.png", "autorevive", 0.65},
    };
    return rows;
}

// The pointer leads into the static table and stays valid for the whole run; an unknown key gives
// null.
const dialogBase::ButtonRow* dialogBase::bimg(const std::string& key) {
    for (const auto& r : BIMG())
        if (r.key == key) return &r;
    return nullptr;
}

// Requires that a shared_ptr already owns the object, since shared_from_this is used here; it
// cannot be called from a constructor.
void dialogBase::init(const Value& options) {
    qvl1100::qvSpriteBase::init(options);
    auto& as = AS();
    auto& content = platform::display::content();
    // Provisional edges taken from the screen. A body that shows a panel replaces them with the
    // panel's own, through calcBGDimensions or directly.
    dw = as.w90;
    dh = as.height * 0.8;
    left = as.width * 0.05;
    right = as.width * 0.95;
    top = as.h10;
    bottom = as.h90;
    id = idCounter()++;
    // "callback" wins when it is a function; otherwise "fn" is taken as it is, and its type is
    // checked at each call.
    fn = options["callback"].isFunction() ? options["callback"] : options["fn"];
    auto g = group();
    g->name = name;
    double ox = content.screenOriginX(), oy = content.screenOriginY();
    // Subtracting twice the origin widens the scrim when the origin is negative: an origin of -40
    // adds 80 to the width.
    bg = platform::display::newRect(g, as.w50, as.h50, content.actualContentWidth() - 2 * ox,
                                    content.actualContentHeight() - 2 * oy);
    bg->name = "scrim";
    bg->setFillColor(0, 0, 0, 1);
    bg->setAlpha(popups::kit::tuning("stopBGAlpha"));
    bg->setHitTestable(true);
    // Modal: it holds taps as well as touches, so nothing behind the dialog answers either.
    platform::display::input().setModal(bg);
    // The listener is held by the scrim, which belongs to the dialog, so it keeps a weak pointer
    // to avoid a cycle. If the dialog is gone, the touch still counts as handled.
    std::weak_ptr<dialogBase> weak = std::static_pointer_cast<dialogBase>(shared_from_this());
    bg->addEventListener("touch", [weak](const Value& e) -> Value {
        auto d = weak.lock();
        return d ? Value(d->touch(e)) : Value(true);
    });
    // Index 1 is the back of the group; gui is created afterwards and so lies above the scrim.
    g->insert(1, bg);
    gui = platform::display::newGroup(g);
    gui->name = "gui";
    gui->setPosition(options["gx"].toNumber(0), options["gy"].toNumber(0));
    if (auto app = qvl1100::APP()) app->addUpdater(std::static_pointer_cast<dialogBase>(shared_from_this()));
    // Runs after the id, the callback, the edges and gui are set, because the body builders use
    // them. The opened event follows whatever the result is.
    built = createBody(options);
    platform::runtime().dispatchEvent(platform::tbl({{"name", OPENED_EVENT}}));
}

// Call it after the image has been placed and scaled, as the bounds include the scale. The edges
// are taken around the image's position, which must be its centre: 800 wide at x 480 gives left 80
// and right 880.
void dialogBase::calcBGDimensions(const platform::DisplayObjectPtr& image) {
    platform::DisplayObjectPtr img = image ? image : platform::DisplayObjectPtr(dbg);
    if (!img) return;
    platform::Bounds b = img->boundsInParent();
    dw = b.width();
    dh = b.height();
    left = img->x() - dw / 2;
    right = img->x() + dw / 2;
    top = img->y() - dh / 2;
    bottom = img->y() + dh / 2;
}

bool dialogBase::createBody(const Value& options) {
    auto& as = AS();
    double oy = platform::display::content().screenOriginY();
    std::string file = options["background"].isString() ? options["background"].str() : DEFAULT_BACKGROUND;
    dbg = platform::display::newImage(gui, file);
    dbg->name = "dbg";
    dbg->setPosition(as.w50, as.h50 + oy / 2);
    dbg->setScale(PANEL_SCALE, PANEL_SCALE);
    // The title, text and buttons below read the edges, so the panel is measured before they are
    // built.
    calcBGDimensions();
    createTitleText(options["title"]);
    // "text" takes precedence, and "body" serves only when it is nil.
    Value text = options["text"].isNil() ? options["body"] : options["text"];
    double size = options["bodyfontsize"].toNumber(35);
    bool shadow = options["bodyshadow"].truthy();
    createBodyText(text, shadow, size);
    if (options["linktext"].isString())
        createLinkText(options["linktext"].str(), options["linktarget"].toString(""), shadow, size);
    createButtons(options["buttons"]);
    return true;
}

void dialogBase::createTitleText(const Value& text, std::optional<platform::Color> color) {
    std::string t = text.toString("");
    if (t.empty()) {
        // An empty title hides an existing banner without destroying it.
        hideBanner();
        return;
    }
    if (banner) banner->destroy();
    platform::Color c = color.value_or(platform::Color{0.392, 0.294, 0.176, 1});
    banner = Banner::create(platform::tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(gui))},
                                           {"text", t},
                                           {"font", popups::kit::fontBangoPro()},
                                           {"fontSize", 45},
                                           {"fontColor", platform::colorToValue(c)}}));
    // Adds to the position the banner came with; update() has to follow for the change to be
    // applied.
    banner->y += top - 6;
    banner->update();
}

// Replaces the current text, so it can be called again on an open dialog; nil removes the text
// together with its shadow.
void dialogBase::createBodyText(const Value& text, bool shadow, double size) {
    if (text.isNil()) {
        if (body) body->removeSelf();
        if (body2) body2->removeSelf();
        body = body2 = nullptr;
        return;
    }
    double oy = platform::display::content().screenOriginY();
    if (body2) body2->removeSelf();
    body2 = nullptr;
    if (shadow) {
        // Made before the main text so that it lies underneath, 2 units right and down. moveBody
        // restores the same distance.
        body2 = makeBodyText(text, left + 102, 167 + oy / 2, 0.8 * dw, 1, size);
        body2->setFillColor(0.196, 0.196, 0.196);
    }
    if (body) body->removeSelf();
    body = makeBodyText(text, left + 100, 165 + oy / 2, 0.8 * dw, 1, size);
    body->name = "body";
    if (shadow) body->setFillColor(1, 1, 1);
}

platform::TextObjectPtr dialogBase::makeBodyText(const Value& text, double x, double y, std::optional<double> width,
                                                 std::optional<double> height, std::optional<double> size) {
    platform::TextOptions to;
    // Nil text becomes a single dot.
    to.text = text.isNil() ? "." : text.toString(".");
    to.font = popups::kit::fontAndes();
    to.fontSize = size.value_or(35);
    // Giving either dimension sets both, the missing one being 0.8 of the panel. Sizes are rounded
    // to multiples of 4, so the height of 1 passed by createBodyText arrives as 0.
    if (width || height) {
        to.width = std::max(0.0, roundTo4(width.value_or(0.8 * dw)));
        to.height = std::max(0.0, roundTo4(height.value_or(0.8 * dh)));
    }
    auto t = platform::display::newText(gui, to);
    t->setFillColor(kBodyColor);
    // x and y name the top-left corner, while the text object is placed by its centre, hence the
    // added halves.
    t->setPosition(x + t->width() / 2, y + t->height() / 2);
    return t;
}

platform::TextObjectPtr dialogBase::makeBodyTextBold(const Value& text, double x, double y, std::optional<double> size) {
    platform::TextOptions to;
    to.text = text.isNil() ? "." : text.toString(".");
    to.font = popups::kit::fontAndesExtraBold();
    to.fontSize = size.value_or(35);
    auto t = platform::display::newText(gui, to);
    t->setFillColor(kBodyColor);
    t->setPosition(x + t->width() / 2, y + t->height() / 2);
    return t;
}

void dialogBase::createLinkText(const std::string& text, const std::string& target, bool shadow, double size) {
    (void)shadow;
    double oy = platform::display::content().screenOriginY();
    // Starts 40 below the body, or at the body's usual top when there is none, so the body must be
    // built first.
    double topY = body ? body->y() + body->height() / 2 + 40 : 165 + oy / 2;
    if (link) link->removeSelf();
    link = makeBodyText(text, left + 100, topY, 1, 1, size);
    link->name = "link";
    // makeBodyText placed it from the left; this centres it on the screen.
    link->setX(AS().w50);
    link->setFillColor(0.125, 0.125, 0.627);
    // The target is captured by value because the first step closes a dialog, and the rest must
    // not depend on this one. An empty target just closes.
    link->addEventListener("tap", [target](const Value&) -> Value {
        addons::addonDialog::closeDialog();
        if (target.empty()) return true;
        // The view is switched behind the loading overlay.
        if (auto app = game::context())
            app->showLoad([target] {
                // Fetches the context again rather than keeping the outer pointer, since the
                // loader decides when this runs.
                if (auto a = game::context()) a->gotoView(target);
            });
        return true;
    });
}

void dialogBase::hideBanner() {
    if (banner && banner->ui) banner->ui->setVisible(false);
}

// With absolute set the values are positions, otherwise they are added. An axis without a value
// stays as it is, and without a banner the call does nothing.
dialogBase& dialogBase::moveTitle(std::optional<double> dx, std::optional<double> dy, bool absolute) {
    if (!banner) return *this;
    if (dx) banner->x = absolute ? *dx : banner->x + *dx;
    if (dy) banner->y = absolute ? *dy : banner->y + *dy;
    banner->update();
    return *this;
}

dialogBase& dialogBase::moveBody(std::optional<double> dx, std::optional<double> dy, bool absolute) {
    if (!body) return *this;
    if (dx) body->setX(absolute ? *dx : body->x() + *dx);
    if (dy) body->setY(absolute ? *dy : body->y() + *dy);
    if (body2) body2->setPosition(body->x() + 2, body->y() + 2);
    return *this;
}

std::pair<platform::TextObjectPtr, platform::TextObjectPtr> dialogBase::makeTitleText(
    const std::string& text, std::optional<double> x, double y, std::optional<double> maxWidth,
    std::optional<double> size, std::optional<platform::Color> color, std::optional<platform::Color> shadowColor) {
    // A title wider than the limit shrinks evenly in both directions: 1000 wide with a limit of
    // 800 gets scale 0.8. Narrower text is not enlarged.
    double mw = maxWidth.value_or(0.9 * dw);
    auto make = [&](const platform::Color& c) {
        platform::TextOptions to;
        to.text = text;
        to.font = popups::kit::fontBangoPro();
        to.fontSize = size.value_or(50);
        auto t = platform::display::newText(gui, to);
        t->setFillColor(c);
        if (t->width() > mw && t->width() > 0) t->setScale(mw / t->width(), mw / t->width());
        return t;
    };
    // The shadow is created first to lie behind the main text, and is positioned last because it
    // follows it by 4 units each way. The dialog stores neither; the caller gets the pair, shadow
    // first.
    auto shadow = make(shadowColor.value_or(platform::Color{0.263, 0.286, 0.471, 1}));
    auto main = make(color.value_or(platform::Color{1, 1, 1, 1}));
    double left0 = x.value_or(AS().w50);
    double w = main->width() * main->xScale(), h = main->height() * main->yScale();
    main->setPosition(left0 + w / 2, y + h / 2);
    shadow->setPosition(main->x() + 4, main->y() + 4);
    return {shadow, main};
}

// Empties the row but keeps the bui group, which createButtons fills again.
void dialogBase::clearOldButtons() {
    if (!bui) return;
    for (auto& b : buttons)
        if (b) b->removeSelf();
    buttons.clear();
}

// Builds the row from names in the standard table or from tables with img, key and scale. Anything
// but a table as the list gives a single "ok".
dialogBase& dialogBase::createButtons(const Value& listIn, double spacing, double lift) {
    clearOldButtons();
    Value list = listIn.isTable() ? listIn : platform::arr({"ok"});
    size_t n = list.length();
    std::vector<ButtonRow> rows;
    for (size_t i = 1; i <= n; ++i) {
        Value entry = list[static_cast<int>(i)];
        ButtonRow row;
        if (entry.isString()) {
            const ButtonRow* r = bimg(entry.str());
            if (!r) {
                Log::warn("dialogBase: no standard button \"{}\"; the row ends before it", entry.str());
                // An unknown name drops the remaining entries too: "ok", "foo", "cancel" shows
                // just "ok".
                break;
            }
            row = *r;
            list.set(static_cast<int>(i), platform::tbl({{"img", row.img}, {"key", row.key}, {"scale", row.scale}}));
        } else if (entry.isTable()) {
            row = {entry["img"].toString(""), entry["key"].toString(""), entry["scale"].toNumber(1)};
        } else {
            break;
        }
        rows.push_back(row);
    }
    if (!bui) {
        bui = platform::display::newGroup(gui);
        bui->name = "bui";
    }
    // Inserting the group again brings it to the front, above texts added since the row was last
    // built.
    gui->insert(bui);
    double step = spacing;
    // Longer rows stand closer together: a spacing of 200 becomes 180 for three buttons and 150
    // for four or more.
    if (rows.size() == 3) step -= 20;
    else if (rows.size() >= 4) step -= 50;
    std::weak_ptr<dialogBase> weak = std::static_pointer_cast<dialogBase>(shared_from_this());
    for (size_t i = 0; i < rows.size(); ++i) {
        auto b = popups::kit::GameButton::create(platform::tbl({
            {"id", rows[i].key},
            {"defaultFile", rows[i].img},
            {"overFile", rows[i].img},
            {"scale", rows[i].scale},
            {"parent", Value(std::static_pointer_cast<platform::Object>(bui))},
            {"onRelease", platform::fn([weak](const platform::Args& a) -> Value {
                 if (auto d = weak.lock()) d->click(a.empty() ? Value() : a[0]);
                 return {};
             })},
        }));
        if (!b) continue;
        b->key = rows[i].key;
        b->name = rows[i].key;
        // Puts the button's lower edge on the group's zero line, so buttons of different heights
        // share a base.
        b->setPosition(static_cast<double>(i) * step, -b->height() * b->yScale() / 2);
        buttons.push_back(b);
    }
    if (buttons.empty()) return *this;
    platform::Bounds row = bui->childrenBounds();
    double rowW = row.width(), rowH = row.height();
    auto& as = AS();
    if (buttons.size() == 1) {
        // A lone button stands centred under the panel.
        double cx = dbg ? dbg->x() : as.w50;
        bui->setPosition(cx - (row.xMin + row.xMax) / 2, bottom - rowH / 2);
    } else {
        double firstW = buttons[0]->width() * buttons[0]->xScale();
        // The group's x is the centre of the first button, so half that button's width is added to
        // centre the row. Two buttons 100 wide and 200 apart make a row of 300, and the first is
        // centred at w50 - 100.
        bui->setPosition(as.w50 - rowW / 2 + firstW / 2, bottom - rowH / 2 - lift);
    }
    return *this;
}

// Goes through close, so the callback hears "cancel" and may refuse. The button is only returned,
// not stored or added to buttons, which leaves it outside enableButtons.
std::shared_ptr<qvl1000::qvImageButton> dialogBase::makeCloseButton() {
    std::weak_ptr<dialogBase> weak = std::static_pointer_cast<dialogBase>(shared_from_this());
    return qvl1000::qvImageButton::create(platform::tbl({
        {"parent", Value(std::static_pointer_cast<platform::Object>(gui))},
        {"img", "art/menus/bcancel.png"},
        {"scale", 0.8},
        {"endclick", true},
        {"clickFunc", platform::fn([weak](const platform::Args&) -> Value {
             if (auto d = weak.lock(); d && !d->destroyed()) d->close("cancel");
             return true;
         })},
    }));
}

void dialogBase::enableButtons(bool flag) {
    for (auto& b : buttons)
        if (b) b->setEnabled(flag);
}

void dialogBase::click(const Value& event) {
    // Holds the dialog through the callback, which may close it and drop other references.
    auto self = std::static_pointer_cast<dialogBase>(shared_from_this());
    auto button = event["target"].as<popups::kit::GameButton>();
    // A target that is not a GameButton gives an empty key, and the callback is still asked.
    std::string key = button ? button->key : std::string();
    Value r;
    if (fn.isFunction())
        r = fn.call({Value(id), Value(key), Value(std::static_pointer_cast<platform::Object>(self)), event["target"]});
    // A callback that closed its dialog itself has closed it already.
    if (isFalse(r) || destroyed()) return;
    addons::addonDialog::closeDialog(Value(id));
}

// Without a key the callback is not asked and so cannot refuse. On a dialog already destroyed the
// call does nothing.
void dialogBase::close(const std::optional<std::string>& key) {
    if (destroyed()) return;
    auto self = std::static_pointer_cast<dialogBase>(shared_from_this());
    if (key && fn.isFunction()) {
        Value r = fn.call({Value(id), Value(*key), Value(std::static_pointer_cast<platform::Object>(self))});
        if (isFalse(r) || destroyed()) return;
    }
    addons::addonDialog::closeDialog(Value(id));
}

void dialogBase::teardown() {
    // Undoes the registration made in init. shared_from_this needs a living owner, so this cannot
    // be run from the destructor.
    if (auto app = qvl1100::APP()) app->removeUpdater(std::static_pointer_cast<dialogBase>(shared_from_this()));
    qvl1100::qvSpriteBase::teardown();
}

// ---- dialogSmallBase ----

bool dialogSmallBase::createBody(const Value& options) {
    auto& as = AS();
    dbg = platform::display::newImage(gui, "art/menus/bgmsg.png");
    dbg->name = "dbg";
    double w = dbg->width();
    // Fits the image to 90% of the screen width; an image without width keeps scale 1 instead of
    // dividing by zero.
    double s = w > 0 ? as.w90 / w : 1;
    dbg->setScale(s, s);
    // Places the scaled panel's upper edge at -10.
    dbg->setPosition(as.w50, -10 + dbg->height() * s / 2);
    calcBGDimensions();
    Value title = options["title"].isString() ? options["title"] : Value("title");
    createTitleText(title, platform::Color{0.388, 0.322, 0.71, 1});
    if (banner) {
        // Comes on top of the shift in createTitleText. With top at -10 the banner moves by -16
        // there, by +12 here and by -30 in the last moveTitle, which makes -34 in all.
        banner->y += top + 22;
        banner->update();
    }
    Value text = options["text"].isNil() ? options["body"] : options["text"];
    if (!text.isNil()) {
        if (body) body->removeSelf();
        body = makeBodyText(text, left + 55, 60, 0.8 * dw, 0.8 * dh, 30);
        body->name = "body";
        body->setFillColor(kBodyColor);
    }
    // The row is fixed to one "yes" button; the "buttons" option is not read here.
    createButtons(platform::arr({"yes"}));
    if (bui) {
        platform::Bounds row = bui->childrenBounds();
        // Aligns the row's right edge with the panel's: subtracting width and xMin is the same as
        // subtracting xMax.
        bui->setX(right - row.width() - row.xMin);
        bui->translate(0, 15);
    }
    // Moves the panel and its contents but not the scrim, which lies outside gui.
    if (options["ypos"].isNumber()) gui->setY(options["ypos"].toNumber());
    if (options["nobg"].truthy()) {
        bg->setVisible(false);
        bg->setHitTestable(false);
    }
    // The button is hidden rather than left out, so it remains in the buttons list.
    if (options["nobutton"].truthy() && bui) bui->setVisible(false);
    moveTitle(std::nullopt, -30.0);
    return true;
}

void registerBaseDialogs() {
    // Lets addonDialog create a plain dialog through a function, without naming this class itself.
    addons::addonDialog::setPlainDialogMaker([](const platform::Value& options) -> addons::addonDialog::DialogPtr {
        return dialogBase::create(options);
    });
    auto& reg = qvl1000::classes();
    if (!reg.has(dialogBase::kModulePath)) reg.add<dialogBase>(dialogBase::kModulePath);
    if (!reg.has(dialogSmallBase::kModulePath)) reg.add<dialogSmallBase>(dialogSmallBase::kModulePath);
}

namespace {
// An object at namespace scope passes the registration function on during static initialisation,
// so nothing here has to call it by name.
const DialogKind kKind(registerBaseDialogs);
}  // namespace

}  // namespace comps

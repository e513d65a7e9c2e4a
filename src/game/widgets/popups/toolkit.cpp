/*
 * Supplies the parts from which popups are put together: sounds, tuning values, buttons, switches,
 * texts and the release animation. Texts come in two kinds, plain text objects and formatted
 * groups, and the options a text was made with stay in its user data so that setText() can build
 * the other kind. A replaced text leaves a link to its successor; the functions for its content,
 * size and colour follow that link first, so callers may keep an old reference. Buttons and
 * switches wrap the caller's handlers, play a sound and announce a release with the runtime event
 * evtButtonPressed.
 */
#include "game/widgets/popups/toolkit.h"

#include <cmath>
#include <cstdio>
#include <map>

#include "framework/Lumarind/lmLog.h"
#include "game/addons/addonAudio.h"
#include "game/data/fontNames.h"
#include "game/data/models/modelOwner.h"
#include "game/util/textBox.h"
#include "platform/app/services.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/files.h"
#include "platform/core/runtime.h"
#include "platform/display/touch.h"
#include "platform/native/textfield.h"

namespace popups::kit {

using platform::Value;

namespace {
std::string fontRole(const char* role) { return data::fontNames::role(role); }
}  // namespace

std::string fontAndes() { return fontRole("Andes"); }
std::string fontAndesExtraBold() { return fontRole("AndesExtraBold"); }
std::string fontBangoPro() { return fontRole("BangoPro"); }

namespace {

// The project's values where `B` has none (docs/popups.md lists them).
const std::map<std::string, double>& fallbacks() {
    // A key absent here falls back to 0, so a value for which 0 makes no sense needs an entry: a
    // pressed scale of 0 would shrink a pressed button to nothing.
    static const std::map<std::string, double> f = {
        {"stopBGAlpha", 0.706},
        {"edgeBuffer", 8},
        {"POPUP_TRANSITION_TIME", 250},
        {"BUTTON_TRANSITION_PRESSED_SCALE", 0.9},
        {"BUTTON_RELEASE_TIME", 300},
        {"BUTTON_DELAY_TIME", 250},
        {"invWidth", 400},
    };
    return f;
}

std::vector<std::string>& playedNames() {
    static std::vector<std::string> names;
    return names;
}

}  // namespace

double tuningFallback(const char* key) {
    auto it = fallbacks().find(key);
    return it == fallbacks().end() ? 0 : it->second;
}

double tuning(const char* key) { return data::models::tuning(key, tuningFallback(key)); }

void playSound(const std::string& name) {
    // Recorded before the checks, so played() lists what was asked for, including empty names and
    // "none", whether or not a sound was heard. The list grows until clearPlayed().
    playedNames().push_back(name);
    if (name.empty() || name == "none") return;
    if (auto& service = addons::addonAudio::service()) {
        // The modal layer's sounds are few and short: loaded at their first play, kept after.
        if (!service->isSoundLoaded(name)) service->loadSound(name);
        service->play(name);
        return;
    }
    // Without the application's audio service (tests of the engine alone) the platform plays it.
    auto* audio = platform::gameAudio();
    if (!audio) return;
    static std::map<std::string, platform::audio::SoundPtr> cache;
    // A failed load leaves a null entry, so the next play of that name tries again.
    auto& sound = cache[name];
    if (!sound) {
        std::string folder = platform::folderPath(platform::Folder::Resources);
        sound = audio->loadSound("sound/" + name + ".ogg", folder);
    }
    if (sound) audio->play(sound);
}

const std::vector<std::string>& played() { return playedNames(); }
void clearPlayed() { playedNames().clear(); }

// Writes `out` only on success, so a caller's default colour survives a missing or unreadable
// value; build() relies on this for its black.
bool colorFrom(const Value& v, platform::Color& out) {
    if (!v.isTable()) return false;
    platform::Color c;
    if (v["r"].isNumber()) {
        c = {v["r"].toNumber(), v["g"].toNumber(), v["b"].toNumber(), v["a"].toNumber(1)};
    } else if (!platform::colorFromValue(v, c)) {
        return false;
    }
    // One colour channel above 1 marks the scale as 0 to 255: {255, 128, 0} becomes about {1, 0.5,
    // 0}. Alpha is judged on its own, so {255, 0, 0, 0.5} keeps its half transparency.
    if (c.r > 1 || c.g > 1 || c.b > 1) {
        c.r /= 255, c.g /= 255, c.b /= 255;
        if (c.a > 1) c.a /= 255;
    }
    out = c;
    return true;
}

// ---- Button ----

std::string pressSoundFor(const std::string& imageFile) {
    // "ui/btn_close.png" is cut to "btn_close" and gives "invalid_action". The stem must match a
    // listed name in full; any other, an empty one too, gets "uibeep".
    std::string stem = imageFile;
    if (auto slash = stem.find_last_of('/'); slash != std::string::npos) stem = stem.substr(slash + 1);
    if (auto dot = stem.find_last_of('.'); dot != std::string::npos) stem = stem.substr(0, dot);
    static const char* invalid[] = {"btn_exit",     "btn_exit_small", "btn_back",   "btn_charm_red", "btn_close",
                                    "btn_coin_red", "btn_no",         "btn_quit_small", "btn_remove", "btn_skip_red"};
    for (const char* n : invalid)
        if (stem == n) return "invalid_action";
    if (stem == "btn_charm_continue_open" || stem == "btn_charm_open" || stem == "btn_charm_skip_open")
        return "purchase_confirmation_charms";
    if (stem == "btn_coin") return "purchase_confirmation_coins";
    return "uibeep";
}

std::shared_ptr<GameButton> GameButton::create(const Value& options) {
    // init() takes references to the button through self(), so a shared owner must exist before it
    // runs.
    auto b = std::shared_ptr<GameButton>(new GameButton());
    if (!b->init(options)) return nullptr;
    return b;
}

bool GameButton::init(const Value& options) {
    // The copy keeps the wrapped handlers out of the caller's table, which can then serve for
    // another button.
    Value opts = Value(options.isTable() ? options.table()->shallowCopy() : platform::Table::make());
    sound = opts["sound"].isString() ? opts["sound"].str() : pressSoundFor(opts["defaultFile"].str());
    rapidPress = opts["rapidPress"].truthy();
    Value onPress = opts["onPress"], onRelease = opts["onRelease"];
    std::weak_ptr<GameButton> weak;
    // The handlers go into the options before Button::init() runs and find the button through this
    // holder, which is filled afterwards; until then they do nothing. The pointer inside is weak,
    // so handlers stored in the button do not keep it alive.
    auto holder = std::make_shared<std::weak_ptr<GameButton>>();
    opts.set("onPress", platform::fn([holder, onPress](const platform::Args& a) -> Value {
        auto b = holder->lock();
        if (!b) return {};
        playSound(b->sound);
        double s = kit::tuning("BUTTON_TRANSITION_PRESSED_SCALE");
        // A spring-back still running from the last release would overwrite the pressed scale, so
        // it is stopped first. With the fallback factor, a button resting at 0.8 is pressed to 0.8
        // * 0.9 = 0.72.
        platform::engine().transitions.cancel(std::static_pointer_cast<platform::Tweenable>(b));
        b->setScale(b->restScale_ * s, b->restScale_ * s);
        return onPress.isFunction() ? onPress.call(a) : Value();
    }));
    opts.set("onRelease", platform::fn([holder, onRelease](const platform::Args& a) -> Value {
        // The locked pointer keeps the button alive to the end of this handler, even if the
        // caller's handler drops it. The caller's handler runs before the event goes out, so
        // listeners of evtButtonPressed find its work done.
        auto b = holder->lock();
        if (!b) return {};
        buttonRelease(b);
        Value r = onRelease.isFunction() ? onRelease.call(a) : Value();
        if (!b->rapidPress) b->lockedUntil_ = platform::engine().clock.platformMs() + kit::tuning("BUTTON_DELAY_TIME");
        Value ev = a.empty() ? Value() : a[0];
        platform::runtime().dispatchEvent(
            platform::tbl({{"name", "evtButtonPressed"}, {"x", ev["x"]}, {"y", ev["y"]}}));
        return r;
    }));
    if (!platform::widgets::Button::init(opts)) return false;
    *holder = std::static_pointer_cast<GameButton>(self());
    // Releases that let go without the action still spring back.
    Value onEventUser = opts["onEvent"];
    (void)onEventUser;
    double scale = opts["scale"].toNumber(1);
    // The rest scale is kept twice: in restScale_ for the press, and in the user data for
    // buttonRelease(), which takes any display object and would go back to 1 without it.
    restScale_ = scale;
    userData().set("xScaleDefault", scale);
    userData().set("yScaleDefault", scale);
    setScale(scale, scale);
    // The lockout after a release: touches that begin inside it are ignored.
    removeEventListener("touch");
    // This listener passes touches to touch() itself, so the earlier one is taken off first, or a
    // touch could be handled twice. The lockout stops new touches alone; a press already under way
    // still gets its later phases.
    addEventListener("touch", [holder](const Value& e) -> Value {
        auto b = holder->lock();
        if (!b) return {};
        if (e["phase"].str() == "began" && b->lockedUntil_ > platform::engine().clock.platformMs()) return true;
        std::string phase = e["phase"].str();
        bool wasHeld = b->isHeld();
        Value r = b->touch(e);
        // A hold can be lost in a phase other than "ended", as when a touch is cancelled. The
        // spring-back then starts here, since otherwise it is onRelease that starts it.
        if (wasHeld && !b->isHeld() && phase != "ended") buttonRelease(b);
        return r;
    });
    for (const char* k : {"hitBoxScaleX", "hitBoxScaleY"}) {
        double f = opts[k].toNumber(1);
        if (f == 1 || f <= 0) continue;
        // Index 11 is the last letter of the key, which names the axis.
        bool x = k[11] == 'X';
        auto view = defaultView();
        if (!view) continue;
        // The drawn size is what the layout uses; the hit area grows by the factor.
        userData().set(x ? "visibleWidth" : "visibleHeight", x ? view->width() * scale : view->height() * scale);
        auto pad = platform::display::newRect(std::static_pointer_cast<platform::Group>(self()), 0, 0,
                                              x ? view->width() * f : view->width(),
                                              x ? view->height() : view->height() * f);
        // The pad is not drawn but still takes touches, and lies behind the view. Each factor
        // makes its own pad, grown in one axis, so the two together cover a cross and not its
        // corners.
        pad->setVisible(false);
        pad->setHitTestable(true);
        pad->toBack();
    }
    return true;
}

void GameButton::trigger() {
    std::weak_ptr<GameButton> weak = std::static_pointer_cast<GameButton>(self());
    // The press runs later from a timer, and the button may be gone or disabled by then; hence the
    // weak pointer and the checks.
    platform::engine().timers.performWithDelay(1, [weak](const Value&) {
        auto b = weak.lock();
        if (!b || b->isRemoved() || !b->isEnabled()) return;
        auto view = b->defaultView();
        platform::Bounds box = view ? view->contentBounds() : b->contentBounds();
        double x = (box.xMin + box.xMax) / 2, y = (box.yMin + box.yMax) / 2;
        const int64_t id = 990001;
        b->lockedUntil_ = -1;
        // Both events go straight to touch(), past the listener that applies the lockout. They
        // share one id and one point, the middle of the drawn view, so that they form a single
        // tap.
        b->touch(platform::tbl({{"name", "touch"}, {"phase", "began"}, {"x", x}, {"y", y}, {"id", id}}));
        b->touch(platform::tbl({{"name", "touch"}, {"phase", "ended"}, {"x", x}, {"y", y}, {"id", id}}));
    });
}

platform::widgets::SwitchPtr makeSwitch(const Value& options) {
    // Works on a copy and wraps onRelease much as GameButton does: sound, caller's handler, then
    // the event. A switch gets no pressed scale and no lockout here.
    Value opts = Value(options.isTable() ? options.table()->shallowCopy() : platform::Table::make());
    if (!opts["style"].isString()) opts.set("style", "checkbox");
    Value onRelease = opts["onRelease"];
    opts.set("onRelease", platform::fn([onRelease](const platform::Args& a) -> Value {
        playSound("uibeep");
        Value r = onRelease.isFunction() ? onRelease.call(a) : Value();
        Value ev = a.empty() ? Value() : a[0];
        platform::runtime().dispatchEvent(
            platform::tbl({{"name", "evtButtonPressed"}, {"x", ev["x"]}, {"y", ev["y"]}}));
        return r;
    }));
    return platform::widgets::Switch::create(opts);
}

// ---- Text ----

bool hasMarkup(const std::string& text) { return text.find_first_of("*{}<>") != std::string::npos; }

namespace {
// A null result is how the functions below tell a plain text from a rich one.
std::shared_ptr<util::textBox::FormattedText> richOf(const platform::DisplayObject& d) {
    return d.isGroup() ? util::textBox::formattedTextOf(d) : nullptr;
}

// The options a formatted text was made with, kept so a change of kind can build it again.
constexpr const char* kMadeWith = "_formattedOptions";
// A text whose kind changed points on to the object that shows it now.
constexpr const char* kReplacedBy = "_formattedReplacedBy";

// `ignoreFormatting` keeps a text plain even when it holds mark-up characters.
bool wantsRich(const std::string& text, const Value& options) {
    return hasMarkup(text) && !options["ignoreFormatting"].truthy();
}

platform::DisplayObjectPtr build(const platform::GroupPtr& parent, const Value& options);

// Builds the other kind in the old one's place: same parent, drawing position, name, fields,
// placement (by the alignment's edge and the top), scale, rotation, alpha and visibility.
platform::DisplayObjectPtr rebuild(platform::DisplayObject& old, const std::string& value) {
    Value made = old.userData()[kMadeWith];
    Value o = Value(made.table()->shallowCopy());
    o.set("text", value);
    auto parent = old.parent();
    // Built without a parent, so a failure leaves the old object untouched in its place, and
    // setText() then writes the value into it.
    auto repl = build(nullptr, o);
    if (!repl) return nullptr;
    repl->userData().set(kMadeWith, o);
    const platform::Bounds was = old.contentBounds();
    if (parent) parent->insert(old.index(), repl);
    repl->name = old.name;
    Value from = old.userData(), to = repl->userData();
    // Entries the new object already has win over the old ones. "_formattedText" belongs to the
    // old kind and must not be carried over.
    for (const auto& [k, v] : from.table()->entries())
        if (to[k].isNil() && !(k.isString() && (k.str() == "_formattedText" || k.str() == kMadeWith))) to.set(k, v);
    repl->setRotation(old.rotation());
    repl->setAlpha(old.alpha());
    repl->setVisible(old.isVisible());
    const platform::Bounds now = repl->contentBounds();
    const std::string align = o["align"].isString() ? o["align"].str() : "left";
    // The edge fixed by the alignment stays put while the width changes. Centred, an old box from
    // 100 to 300 and a new one from 0 to 100 give (400 - 100) / 2 = 150, so the new box spans 150
    // to 250 around the same middle of 200.
    double dx = align == "right" ? was.xMax - now.xMax
                : align == "center" ? (was.xMin + was.xMax - now.xMin - now.xMax) / 2
                                    : was.xMin - now.xMin;
    double dy = was.yMin - now.yMin;
    if (auto p = repl->parent()) {
        // The offset is in content coordinates, while the move happens in the parent's.
        // Subtracting two converted points drops the parent's position and keeps its scale: 150
        // becomes 75 in a parent scaled by 2.
        platform::Point a = p->contentToLocal(0, 0), b = p->contentToLocal(dx, dy);
        dx = b.x - a.x, dy = b.y - a.y;
    }
    repl->translate(dx, dy);
    if (parent) {
        // The parent may hold the old object by name in its "fields" table. Those entries must
        // move to the new one, or a lookup there would find the removed object.
        Value fields = parent->userData()["fields"];
        if (fields.isTable()) {
            Value oldRef = Value(std::static_pointer_cast<platform::Object>(old.self()));
            for (const auto& [k, v] : fields.table()->entries())
                if (v == oldRef) fields.set(k, Value(std::static_pointer_cast<platform::Object>(repl)));
        }
    }
    // Lets a caller who still holds the old object reach the new one through current().
    old.userData().set(kReplacedBy, Value(std::static_pointer_cast<platform::Object>(repl)));
    old.removeSelf();
    return repl;
}

// The object that shows the text now (the given one unless its kind changed).
platform::DisplayObject& current(const platform::DisplayObject& text) {
    // A text that went from plain to rich and back has left two links, so the chain is followed to
    // its end.
    auto* d = const_cast<platform::DisplayObject*>(&text);
    while (auto next = d->userData()[kReplacedBy].as<platform::DisplayObject>()) d = next.get();
    return *d;
}
}  // namespace

platform::DisplayObjectPtr makeFormattedText(const platform::GroupPtr& parent, const Value& options) {
    auto made = build(parent, options);
    // These copied options make a later change of kind possible; a text without them keeps its
    // kind in setText().
    if (made) made->userData().set(kMadeWith, Value(options.isTable() ? options.table()->shallowCopy() : platform::Table::make()));
    return made;
}

namespace {
platform::DisplayObjectPtr build(const platform::GroupPtr& parent, const Value& options) {
    const std::string text = options["text"].toString("");
    if (wantsRich(text, options)) {
        Value o = platform::tbl({{"text", text}, {"fontSize", options["fontSize"].toNumber(24)},
                                 {"align", options["align"].isString() ? options["align"] : Value("left")}});
        Value fonts = options["fonts"];
        // A `fonts` table with a regular face wins over `font`, and a missing bold face repeats
        // the regular one.
        if (fonts.isTable() && fonts["regular"].isString())
            o.set("fonts", platform::tbl({{"regular", fonts["regular"]},
                                          {"bold", fonts["bold"].isString() ? fonts["bold"] : fonts["regular"]}}));
        else
            o.set("font", options["font"].isString() ? options["font"] : Value(fontAndes()));
        for (const char* k : {"strokeWidth", "shadowX", "shadowY"})
            if (options[k].isNumber()) o.set(k, options[k]);
        // Colours go on as lists on the 0 to 1 scale, and an unreadable one is left out. Only the
        // text colour then gets a default, opaque black.
        for (const char* k : {"fontColor", "altFontColor", "strokeColor", "shadowColor"}) {
            platform::Color c;
            if (colorFrom(options[k], c)) o.set(k, platform::arr({c.r, c.g, c.b, c.a}));
        }
        if (!o["fontColor"].isTable()) o.set("fontColor", platform::arr({0, 0, 0, 1}));
        if (options["width"].toNumber(0) > 0) o.set("width", options["width"].toNumber());
        if (options["height"].toNumber(0) > 0) o.set("height", options["height"].toNumber());
        auto ft = util::textBox::createFormattedText(o);
        auto g = ft ? ft->group() : nullptr;
        if (g && parent) parent->insert(g);
        // If no group was made, the text falls through to the plain form below.
        if (g) return g;
    }
    platform::TextOptions to;
    // The plain form shows the text without its escapes; stroke and shadow options have no effect
    // on it.
    to.text = util::textBox::unescapeMarkup(text);
    Value fonts = options["fonts"];
    if (fonts.isTable() && fonts["regular"].isString()) to.font = fonts["regular"].str();
    else if (options["font"].isString()) to.font = options["font"].str();
    else to.font = fontAndes();
    to.fontSize = options["fontSize"].toNumber(24);
    to.align = options["align"].isString() ? options["align"].str() : "left";
    to.width = std::max(0.0, options["width"].toNumber(0));
    to.height = std::max(0.0, options["height"].toNumber(0));
    auto t = platform::display::newText(parent, to);
    platform::Color c{0, 0, 0, 1};
    if (colorFrom(options["fontColor"], c)) t->setFillColor(c);
    return t;
}
}  // namespace

void setTextColor(platform::DisplayObject& shown, const platform::Color& c) {
    auto& text = current(shown);
    // The kept options follow the change, so a text that setText() rebuilds later still has this
    // colour.
    if (Value made = text.userData()[kMadeWith]; made.isTable()) made.set("fontColor", platform::arr({c.r, c.g, c.b, c.a}));
    if (auto ft = richOf(text)) ft->setFillColor(c.r, c.g, c.b, c.a);
    else text.setFillColor(c);
}

// Gives 0 for an object that is neither kind of text.
double textSize(const platform::DisplayObject& shown) {
    const auto& text = current(shown);
    if (auto ft = richOf(text)) return ft->size;
    auto* t = dynamic_cast<const platform::TextObject*>(&text);
    return t ? t->size() : 0;
}

double textHeight(const platform::DisplayObject& shown) {
    const auto& text = current(shown);
    // Content bounds include the text's own scale, so that is divided out: 60 tall at a scale of
    // 0.5 gives 120. The lower bound covers a scale of 0, and fabs a flipped text.
    if (richOf(text)) return text.contentBounds().height() / std::max(1e-9, std::fabs(text.yScale()));
    auto* t = dynamic_cast<const platform::TextObject*>(&text);
    return t ? t->height() : 0;
}

std::string textOf(const platform::DisplayObject& shown) {
    const auto& text = current(shown);
    // A rich text returns its source with the mark-up, while a plain one returns the text it
    // shows.
    if (auto ft = richOf(text)) return ft->text;
    auto* t = dynamic_cast<const platform::TextObject*>(&text);
    return t ? t->text() : std::string();
}

// Returns the object that shows the text afterwards, which is a new one after a change of kind.
// When a plain "Sale" becomes "*Sale*", wantsRich() is true while richOf() is null, so the text is
// rebuilt as a rich one.
platform::DisplayObjectPtr setText(platform::DisplayObject& shown, const std::string& value) {
    auto& text = current(shown);
    Value made = text.userData()[kMadeWith];
    // Mark-up given to a plain text, or taken from a rich one: the other kind takes its place.
    if (made.isTable() && !text.isRemoved() && wantsRich(value, made) != (richOf(text) != nullptr))
        if (auto repl = rebuild(text, value)) return repl;
    if (auto ft = richOf(text)) {
        // The field is set directly, so forceRefresh() has to follow for the change to show.
        ft->text = value;
        ft->forceRefresh();
    } else if (auto* t = dynamic_cast<platform::TextObject*>(&text)) {
        t->setText(util::textBox::unescapeMarkup(value));
    }
    return text.self();
}

void setTextSize(platform::DisplayObject& shown, double size) {
    auto& text = current(shown);
    // The size must change in the kept options as well, or a later rebuild would go back to the
    // first size.
    if (Value made = text.userData()[kMadeWith]; made.isTable()) made.set("fontSize", size);
    if (auto ft = richOf(text)) {
        ft->size = size;
        ft->forceRefresh();
    } else if (auto* t = dynamic_cast<platform::TextObject*>(&text)) {
        t->setSize(size);
    }
}

void fitToWidth(platform::DisplayObject& text, double room) {
    const double w = text.contentWidth() * text.xScale();
    if (w > room && room > 0) text.setScale(text.xScale() * room / w, text.yScale() * room / w);
}

// ---- Transitions ----

double releaseCurve(double t) {
    // Runs from 0 to 1 but swings past the target on the way: about 1.95 at t = 0.2, then 0.81 at
    // t = 0.5, and 76 - 245 + 290 - 150 + 30 = 1 at the end. A button going from 0.9 to 1 thus
    // reaches about 1.1 before it settles.
    return (((76 * t - 245) * t + 290) * t - 150) * t * t + 30 * t;
}

platform::TransitionHandle buttonRelease(const platform::DisplayObjectPtr& obj, std::function<void()> onComplete) {
    // With a null object there is no transition, and onComplete is not called.
    if (!obj) return nullptr;
    double sx = obj->userData()["xScaleDefault"].toNumber(1), sy = obj->userData()["yScaleDefault"].toNumber(1);
    platform::TransitionOptions o;
    o.time = tuning("BUTTON_RELEASE_TIME");
    // A duration of 0 takes the end of the curve at once, which avoids a division by zero.
    o.easingFn = [](double t, double d, double b, double c) { return b + c * releaseCurve(d > 0 ? t / d : 1); };
    if (onComplete) o.onComplete = [onComplete](const platform::TweenablePtr&) { onComplete(); };
    return platform::engine().transitions.to(obj, {{"xScale", sx}, {"yScale", sy}}, o);
}

// ---- Native text fields ----

namespace {
// Walks the tree depth first and does not look inside a text field it has found.
void eachTextField(const platform::DisplayObjectPtr& obj, const std::function<void(platform::DisplayObject&)>& f) {
    if (!obj) return;
    if (dynamic_cast<platform::native::TextField*>(obj.get())) {
        f(*obj);
        return;
    }
    if (!obj->isGroup()) return;
    for (const auto& c : static_cast<platform::Group&>(*obj).children()) eachTextField(c, f);
}
}  // namespace

void hideNativeFields() {
    eachTextField(platform::display::stage(), [](platform::DisplayObject& f) { f.setVisible(false); });
}

void showNativeFields() {
    // No earlier state is kept, so a field that was hidden before hideNativeFields() becomes
    // visible too.
    eachTextField(platform::display::stage(), [](platform::DisplayObject& f) { f.setVisible(true); });
}

void printMemStats(const std::string& label) {
    // The last figure is kept per label, so the change compares two calls with the same label; the
    // first call reports 0.
    static std::map<std::string, long> last;
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        // The second number of statm is the resident memory in pages. If the file cannot be opened
        // or parsed, the figure logged is 0.
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    // Counts a page as 4 KiB, so 2500 pages make 10000 KiB.
    long kib = resident * 4;
    auto it = last.find(label);
    long change = it == last.end() ? 0 : kib - it->second;
    last[label] = kib;
    Log::debug("MEMORY [{}]: {} KiB (change {} KiB)", label, kib, change);
}

}  // namespace popups::kit

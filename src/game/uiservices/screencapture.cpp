/*
 * Dresses the current scene as a themed photo, captures it, shows the result for a short while and
 * then puts the scene back. A theme is data: passes of elements that buildElement() turns into
 * display objects. captureScreen() draws one pass after another and hands each shot to the next,
 * so the postcard can frame the picture taken before it. What it changes on the way is recorded in
 * a Capture, kept alive by gActive, and Capture::end() restores it, whether a timer, a resume, a
 * failed shot or the next photo calls for it. The date functions choose the theme for "seasonal",
 * for the photo and the camera button alike.
 */
#include "game/uiservices/screencapture.h"

#include <algorithm>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/addons/addonFonts.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelOwner.h"
#include "game/util/l10n.h"
#include "game/util/random.h"
#include "game/widgets/popups/base.h"
#include "game/widgets/button.h"
#include "platform/core/engine.h"
#include "platform/render/capture.h"
#include "platform/display/textobject.h"
#include "platform/display/content.h"
#include "game/addons/addonTutorial.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"

namespace util::screencapture {

using platform::tbl;
using platform::Value;

namespace {

Value icon(const char* file, double w, double h) {
    return tbl({{"filename", file}, {"options", tbl({{"width", w}, {"height", h}, {"numFrames", 1}})}});
}

// Gives the element a list of files, of which buildElement() draws one; x and y are offsets from
// the picture's centre, and the one scale serves both axes.
Element image(std::initializer_list<std::string> files, bool front, double x = 0, double y = 0, double scale = 1) {
    Element e;
    e.kind = Element::Image;
    e.imgs = files;
    e.front = front;
    e.x = x, e.y = y, e.xScale = e.yScale = scale;
    return e;
}

// The box is 400 wide whatever the text, and x is its centre, so a left-aligned text starts 200
// left of x and a right-aligned one ends 200 right of it.
Element text(const std::string& key, bool front, double x, double y, const char* font, double size, const char* align) {
    Element e;
    e.kind = Element::Text;
    e.text = key;
    e.front = front;
    e.width = 400;
    e.font = font;
    e.size = size;
    e.align = align;
    e.x = x, e.y = y;
    e.r = 0.19, e.g = 0.18, e.b = 0.46;
    return e;
}

// The postcard: the photo tilted on a background with a shadow, the stamp, the referral code and the
// game's address. Positions are offsets from the picture's centre; the texts' keys are looked up
// (the referral code's "@code" is the user's code) when the pass is drawn.
Pass postcard() {
    const auto& as = AS();
    // The same centre is computed in buildElement() and captureScreen(), and the three must agree:
    // an offset written as "place - cx" lands on that place once buildElement() adds cx back. The
    // stamp so ends up at x = screen.right - 142, y = 540.
    double cx = as.width / 2, cy = (as.screen.top / 2 + as.content.height) / 2;
    Pass p;
    // The art tool writes PNG: the backdrop every other screen shows.
    p.push_back(image({"art/menus/hatch/bghatch.png"}, false));
    Element shadow;
    shadow.kind = Element::Rect;
    shadow.width = as.screen.width, shadow.height = as.screen.height;
    shadow.x = 15, shadow.y = 15, shadow.rotation = 2, shadow.xScale = shadow.yScale = 0.84;
    shadow.r = shadow.g = shadow.b = 0, shadow.a = 0.26;
    p.push_back(shadow);
    // A white copy of the shadow, without its offset of 15. It keeps the rotation and scale, and
    // those of the photo below must match them or the photo sits askew on its border.
    Element border = shadow;
    border.x = border.y = 0;
    border.r = border.g = border.b = border.a = 1;
    p.push_back(border);
    Element photo;
    photo.kind = Element::Capture;
    photo.front = true;
    photo.rotation = 2;
    photo.xScale = photo.yScale = 0.84;  // times the content scale, applied when drawn
    p.push_back(photo);
    p.push_back(image({"art/menus/postcard/logo_stamp.png"}, true, as.screen.right - 142 - cx, 540 - cy, 0.9));
    double ty = as.content.height - 18 - cy;
    p.push_back(text("SHARESHEET_REFERRAL_ID", true, as.screen.left + 210 - cx, ty, "Andes", 22, "left"));
    Element code = text("@code", true, as.screen.left + 330 - cx, ty, "AndesExtraBold", 25, "left");
    // The caption's text starts at screen.left + 10 (210 less half of 400) and the code's at
    // screen.left + 130. A caption up to 110 wide leaves the code in place; one 140 wide ends at
    // 150, so the code must start at 160 and moves 30 to the right.
    code.clearOfPrevious = 10;
    p.push_back(code);
    p.push_back(text("SHARESHEET_URL", true, as.screen.right - 210 - cx, ty, "Andes", 22, "right"));
    return p;
}

// The season's name is part of both file names, so a new season needs a cardbkg_<season>.png and a
// <season>_stamp.png. The card goes behind the live scene and the stamp before it.
Pass seasonPass(const std::string& season, double stampX, double stampY, double stampScale) {
    return {image({"art/menus/postcard/cardbkg_" + season + ".png"}, false),
            image({"art/menus/postcard/" + season + "_stamp.png"}, true, stampX, stampY, stampScale)};
}

// The Gregorian rule: 2024 and 2000 are leap years, 1900 and 2023 are not.
bool leap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

}  // namespace

const std::vector<Theme>& themes() {
    // Built once, on the first call, so postcard() takes its offsets from the sizes AS() holds at
    // that moment, which must be set by then. The list never changes afterwards, which keeps the
    // pointers findTheme() returns valid. "default" has to stay first, as front() is the fallback
    // for unknown names. Its empty first pass captures the scene undressed.
    static const std::vector<Theme> list = {
        {"default", {1, 1}, {12, 31}, icon("art/menus/camera.png", 118, 101), {Pass{}, postcard()}},
        {"fall", {9, 1}, {11, 30}, icon("art/menus/postcard/camera_fall.png", 121, 128),
         {seasonPass("fall", -280, -140, 0.74), postcard()}},
        {"winter", {12, 1}, {2, 28}, icon("art/menus/postcard/camera_winter.png", 121, 128),
         {seasonPass("winter", -280, -140, 0.74), postcard()}},
        {"valentine", {2, 7}, {2, 14}, icon("art/menus/postcard/camera_valentine.png", 121, 128),
         {seasonPass("valentine", 280, -140, 0.74), postcard()}},
    };
    return list;
}

const Theme* findTheme(const std::string& name) {
    for (const auto& t : themes())
        if (t.name == name) return &t;
    return nullptr;
}

// Counts the days before the month in a common year, then adds the leap day from March on: 1 March
// is 59 + 1 = 60 in 2023 and 61 in 2024. A month outside 1 to 12 is clamped; the day is taken as
// given.
int dayOfYear(int year, MonthDay md) {
    static const int before[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    int m = md.month < 1 ? 1 : md.month > 12 ? 12 : md.month;
    return before[m - 1] + md.day + (m > 2 && leap(year) ? 1 : 0);
}

std::optional<std::string> seasonalThemeOn(int year, int month, int day) {
    int today = dayOfYear(year, {month, day});
    std::optional<std::string> best;
    // Larger than any span in the list, so the first theme in force is accepted.
    int bestSpan = 1000;
    for (const auto& t : themes()) {
        int s = dayOfYear(year, t.start), f = dayOfYear(year, t.finish);
        int span = f - s;
        bool inForce;
        // A range over the new year has its finish before its start in day numbers, so a day
        // belongs to it when it passes either test, not both. Winter in 2023 runs from 335 to 59:
        // the span is -276 + 365 = 89, and 15 January (15) is in by the second test.
        if (span < 0) {
            span += 365;
            inForce = today >= s || today <= f;
        } else {
            inForce = today >= s && today <= f;
        }
        // On 10 February 2023 (day 41) default (364), winter (89) and valentine (38 to 45, span 7)
        // are all in force; each is shorter than the one before, and valentine stays.
        if (inForce && span < bestSpan) {
            best = t.name;
            bestSpan = span;
        }
    }
    return best;
}

std::optional<std::string> getSeasonalTheme() {
    platform::DateRecord d = platform::engine().clock.localDate();
    return seasonalThemeOn(d.year, d.month, d.day);
}

Value getCameraIcon(const Value& options) {
    // A theme that is not a string counts as absent.
    std::string name = options.get("theme").isString() ? options.get("theme").str() : "default";
    if (name == "seasonal") name = getSeasonalTheme().value_or("default");
    const Theme* t = findTheme(name);
    return (t ? t : &themes().front())->icon;
}

}  // namespace util::screencapture

namespace util::screencapture {

namespace {

std::function<void(const std::string&, const Value&)> gPopup;

std::string referralCode() { return friendCode(); }

}  // namespace

std::string friendCode() {
    // The session's own user: the manager keys its users by id, not by the online world's user
    // name (empty until the player signs up), so a look-up by that name found nobody and the
    // postcard's "My friend code:" stood blank.
    auto user = data::models::sessionUser();
    // Without a session user the code is an empty string, and the postcard's code text is drawn
    // empty.
    return user ? user->getReferralFriendCode() : "";
}

namespace {

// Elements name a font by its role in the fonts table; a role without an entry there falls back to
// the system font.
std::string fontOf(const std::string& role) {
    Value f = addons::addonFonts::fonts().get(role);
    return f.isString() ? f.str() : "native.systemFont";
}

// The live capture: what the end step removes and restores.
struct Capture : std::enable_shared_from_this<Capture> {
    // The copy shares ownership of the GameScene, so the actor and backgrounds are still there for
    // end() to restore after the caller has let go of them.
    CaptureOptions options;
    platform::ImageObjectPtr picture;
    std::vector<platform::DisplayObjectPtr> flashes;
    platform::TimerHandle timer;
    platform::ListenerId systemListener = 0;
    // The state before the capture, written back by end(). The actor's values are filled in when
    // the options bring an actor, and end() reads them under the same condition.
    bool walletVisible = true;
    double actorX = 0, actorY = 0, bodyRotation = 0;
    bool ended = false;

    void end();
};

// The owner of the running capture: the timer and the system listener hold weak pointers, so they
// do nothing once it is gone.
std::shared_ptr<Capture> gActive;

// Where the last character of a text's widest line ends, in its parent.
double textEnd(const platform::TextObject& t) {
    // The box is usually wider than its text, so the end is worked out from the widest laid-out
    // line. For a box 400 wide at x = 100 with a line of 150, the text ends at 50 when
    // left-aligned, 175 when centred and 300 when right-aligned.
    double widest = 0;
    for (const auto& line : t.layout().lines) widest = std::max(widest, line.width);
    const double left = t.x() - t.boxWidth() / 2;
    switch (t.alignment()) {
        case platform::text::Align::Right:
            return t.x() + t.boxWidth() / 2;
        case platform::text::Align::Center:
            return left + (t.boxWidth() + widest) / 2;
        default:
            return left + widest;
    }
}

}  // namespace

// Returns null for an image without files and for a Capture element when no earlier shot exists;
// the caller then goes on with the next element.
platform::DisplayObjectPtr buildElement(const Element& e, const platform::GroupPtr& g, const platform::ImageObjectPtr& previous,
                                        const std::string& code, const platform::TextObjectPtr& textBefore) {
    const auto& as = AS();
    double cx = as.width / 2, cy = (as.screen.top / 2 + as.content.height) / 2;
    platform::DisplayObjectPtr o;
    switch (e.kind) {
        case Element::Image: {
            if (e.imgs.empty()) return nullptr;
            // The draw counts from 1, so one is taken off to index imgs. A single file needs no
            // draw.
            size_t pick = e.imgs.size() > 1 ? static_cast<size_t>(util::random(1, double(e.imgs.size()))) - 1 : 0;
            o = platform::display::newImage(g, e.imgs[pick]);
            break;
        }
        case Element::Rect: {
            auto r = platform::display::newRect(g, 0, 0, e.width, e.height);
            r->setFillColor(e.r, e.g, e.b, e.a);
            o = r;
            break;
        }
        case Element::Text: {
            platform::TextOptions t;
            t.text = e.text == "@code" ? code : L(e.text);
            t.width = e.width;
            t.font = fontOf(e.font);
            t.fontSize = e.size;
            t.align = e.align;
            auto text = platform::display::newText(g, t);
            text->setFillColor(e.r, e.g, e.b, e.a);
            o = text;
            break;
        }
        case Element::Capture: {
            if (!previous) return nullptr;
            // The earlier shot moves into this pass's group, and so leaves the screen with it once
            // the pass is captured.
            g->insert(previous);
            o = previous;
            break;
        }
    }
    double sx = e.xScale, sy = e.yScale;
    if (e.kind == Element::Capture) {
        // A shot needs the content scale on top of the element's own: 0.84 at a content scale of
        // 0.5 gives 0.42.
        sx *= platform::display::content().contentScaleX();
        sy *= platform::display::content().contentScaleY();
    }
    o->setScale(sx, sy);
    o->setRotation(e.rotation);
    o->setPosition(cx + e.x, cy + e.y);
    // Moves a text to the right when it would start too close to the one before, never to the
    // left.
    if (auto t = std::dynamic_pointer_cast<platform::TextObject>(o); t && textBefore && e.clearOfPrevious >= 0) {
        const double from = textEnd(*textBefore) + e.clearOfPrevious, left = t->x() - t->boxWidth() / 2;
        if (left < from) t->setX(t->x() + from - left);
    }
    return o;
}

// Returns the stored function itself, so assigning to the result replaces the opener. Assigning an
// empty function brings the default back on the next call.
std::function<void(const std::string&, const Value&)>& openPopupHook() {
    if (!gPopup)
        gPopup = [](const std::string& templ, const Value& o) { popups::openTemplate(templ, o); };
    return gPopup;
}

void Capture::end() {
    if (ended) return;
    // Set before anything is undone, so a second call, even one made from within the steps below,
    // changes nothing.
    ended = true;
    auto app = game::context();
    if (timer) platform::engine().timers.cancel(timer);
    if (systemListener) platform::runtime().removeEventListener(systemListener);
    systemListener = 0;
    if (auto* sheet = app ? app->shareSheet() : nullptr) {
        // captureScreen() lifted the share sheet's group onto the stage; it goes back to the
        // tutorial layer before the sheet is hidden and positioned.
        if (app->tutorial && app->tutorial->layer && sheet->sheetGroup()) app->tutorial->layer->insert(sheet->sheetGroup());
        sheet->hide(0);
        sheet->position();
    }
    if (picture) picture->removeSelf();
    picture.reset();
    if (options.game) {
        if (options.game->bg) options.game->bg->setVisible(true);
        if (options.game->fg) options.game->fg->setVisible(true);
    }
    for (auto& f : flashes)
        if (f) f->removeSelf();
    flashes.clear();
    if (app && app->manager && options.showPrompt && !app->manager->getLSItem("screencapture").truthy()) {
        // Stored before the popup opens, so later photos find the setting and skip the
        // explanation.
        app->manager->setLSItem("screencapture", true);
        // A popup of the popup engine's templates, not a dialog of the dialog stack.
        openPopupHook()("Next", tbl({{"title", tbl({{"text", L("screenCapTitle")}})},
                                     {"body", tbl({{"text", L("screenCapDesc")}})},
                                     {"buttons", tbl({{"next", tbl({})}})}}));
    }
    if (options.game && options.game->actor) {
        options.game->actor->setPosition(actorX, actorY);
        if (options.game->body) options.game->body->setRotation(bodyRotation);
    }
    if (auto wallet = app ? app->walletGroup() : nullptr) wallet->setVisible(walletVisible);
    // A capture that failed was never made the active one, hence the comparison. The reset can
    // drop the last owner and destroy this object, so nothing after it may touch a member.
    if (gActive.get() == this) gActive.reset();
    platform::runtime().dispatchEvent(tbl({{"name", "evtScreenCapNotice"}}));
}

platform::ImageObjectPtr captureScreen(const CaptureOptions& options) {
    // The earlier capture has to be undone before any state is read below: otherwise the wallet it
    // hid would be recorded as hidden and stay so, and the actor's moved position would be taken
    // for its own.
    if (gActive) gActive->end();  // one capture at a time
    auto cap = std::make_shared<Capture>();
    cap->options = options;
    auto app = game::context();
    if (auto wallet = app ? app->walletGroup() : nullptr) {
        cap->walletVisible = wallet->isVisible();
        wallet->setVisible(false);
    }
    std::string name = options.theme == "seasonal" ? getSeasonalTheme().value_or("default") : options.theme;
    const Theme* theme = findTheme(name);
    if (!theme) theme = &themes().front();
    const auto& game = options.game;
    if (game && game->actor) {
        cap->actorX = game->actor->x();
        cap->actorY = game->actor->y();
        cap->bodyRotation = game->body ? game->body->rotation() : 0;
        // The default theme photographs the actor as it stands; the others bring it to its home
        // position, upright.
        if (theme->name != "default") {
            game->actor->setPosition(game->oax, game->oay);
            if (game->body) game->body->setRotation(0);
        }
    }
    const std::string code = referralCode();
    platform::ImageObjectPtr previous;
    for (size_t i = 0; i < theme->layers.size(); ++i) {
        const Pass& pass = theme->layers[i];
        auto back = platform::display::newGroup(nullptr), front = platform::display::newGroup(nullptr);
        // An empty pass leaves the backgrounds in the shot. Once a pass with elements has hidden
        // them they stay hidden until end().
        if (game && !pass.empty()) {
            if (game->bg) game->bg->setVisible(false);
            if (game->fg) game->fg->setVisible(false);
        }
        // In the first pass the live scene lies between the two groups. Later passes leave the
        // groups where they were created, back first and so beneath front, since they dress the
        // earlier shot and not the scene.
        if (i == 0) {
            back->toBack();
            front->toFront();
        }
        // Starts anew for each pass. Images between two texts do not clear it, so clearOfPrevious
        // measures from the last text drawn.
        platform::TextObjectPtr textBefore;
        for (const Element& e : pass) {
            auto o = buildElement(e, e.front ? front : back, previous, code, textBefore);
            if (auto t = std::dynamic_pointer_cast<platform::TextObject>(o)) textBefore = t;
        }
        bool last = i + 1 == theme->layers.size();
        auto shot = platform::render::captureScreen(last);
        back->removeSelf();
        front->removeSelf();
        // Takes a failed shot as well, so that a failure in any pass leaves previous null and
        // reaches the error branch below.
        previous = shot;
        if (!shot) break;
    }
    if (!previous) {
        Log::error("screencapture: the screen could not be captured");
        cap->end();
        return nullptr;
    }
    const auto& as = AS();
    previous->setScale(platform::display::content().contentScaleX(), platform::display::content().contentScaleY());
    previous->setPosition(as.width / 2, (as.screen.top / 2 + as.content.height) / 2);
    cap->picture = previous;

    widgets::playSound("camera_flash");
    // The flash comes after the last shot, so it is not in the photo. The white rectangle shrinks
    // to a point in 333 ms but remains an object until end() removes it.
    auto flash = platform::display::newRect(nullptr, as.content.centerX, as.content.centerY, as.screen.width, as.screen.height);
    flash->setFillColor(1, 1, 1);
    platform::TransitionOptions fo;
    fo.time = 333;
    platform::engine().transitions.to(flash, {{"width", 1}, {"height", 1}}, fo);
    cap->flashes.push_back(flash);
    platform::runtime().dispatchEvent(tbl({{"name", "evtPhotoTaken"}}));

    if (auto* sheet = app ? app->shareSheet() : nullptr; sheet && sheet->sheetGroup()) {
        // Inserted after the picture is on the screen, so that the share button stands over it.
        platform::display::stage()->insert(sheet->sheetGroup());
        sheet->position();
        app->placeShareSheetNow();
        sheet->show(tbl({{"id", "screencapture"},
                                   {"screencap", Value(std::static_pointer_cast<platform::Object>(previous))}}));
    }
    std::weak_ptr<Capture> weak = cap;
    cap->timer = platform::engine().timers.performWithDelay(data::models::tuning("SCREENCAP_VISIBLE_TIME", 2500),
                                                            [weak](const Value&) {
                                                                if (auto c = weak.lock()) c->end();
                                                            });
    // Coming back from another application ends the capture at once.
    cap->systemListener = platform::runtime().addEventListener("system", [weak](const Value& e) -> Value {
        if (e.get("type").str() != "applicationResume") return {};
        if (auto c = weak.lock()) c->end();
        return {};
    });
    gActive = cap;
    // The caller shares this picture with the capture: end() takes it off the screen, so it must
    // not be counted on to stay displayed.
    return previous;
}

}  // namespace util::screencapture

/*
 * Runs a room navigation bar that opens on a long hold or a double tap and reports the chosen room
 * to a callback. A transparent scrim over the screen feeds touches to onNavTouch, which decides
 * between show, hide and letting the touch through. Bar and scrim rest in opts_.parent while
 * closed and move to opts_.parentui while open; transitioning blocks touches and a new show until
 * the running fade ends. Runtime events about opened rooms and the egg's sleep switch the room
 * buttons. Callbacks hold the bar weakly, and removeSelf makes it final.
 */
#include "game/comps/hud/superNav.h"

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/addons/addonAudio.h"
#include "game/data/models/modelOwner.h"
#include "game/data/rooms.h"
#include "game/services/transitions.h"
#include "platform/core/engine.h"

namespace comps {

using platform::tbl;
using platform::Value;
namespace disp = platform::display;

namespace {

using data::models::tuning;

using addons::playSound;

// The squared distance, compared with a squared limit to spare the root: an offset of (24, 32)
// gives 1600, exactly the limit for a distance of 40.
double dist2(double ax, double ay, double bx, double by) { return (ax - bx) * (ax - bx) + (ay - by) * (ay - by); }

}  // namespace

// The list is kept once it has entries; an empty result is not kept, so a call made before the
// room data is there does no lasting harm. The table is read from index 1.
const std::vector<superNav::RoomPlace>& superNav::rooms() {
    static std::vector<RoomPlace> list;
    if (list.empty()) {
        Value nav = data::rooms::navRooms();
        for (int i = 1; nav.isTable() && i <= static_cast<int>(nav.length()); ++i)
            list.push_back({nav[i]["room"].toString(), nav[i]["x"].toNumber(), nav[i]["y"].toNumber()});
    }
    return list;
}

bool superNav::isNavRoom(const std::string& room) {
    for (const auto& r : rooms())
        if (r.room == room) return true;
    return false;
}

// The result becomes part of the picture file names. An unknown house type gives an empty string,
// which create treats as failure.
std::string superNav::artName(const std::string& housetype) {
    if (housetype == "standard") return "mushroom";
    if (housetype == "enchanted") return "enchantedcastle";
    if (housetype == "haunted") return "hauntedhouse";
    return "";
}

std::shared_ptr<superNav> superNav::create(const Options& options) {
    std::shared_ptr<superNav> nav(new superNav());
    nav->opts_ = options;
    nav->art_ = artName(options.housetype);
    if (nav->art_.empty() || !options.parent || !options.parentui) {
        Log::fatal("superNav: no navigation bar for house type \"{}\"", options.housetype);
        return nullptr;
    }
    // Kept out of the constructor because build calls weak_from_this, which yields an empty
    // pointer until a shared_ptr owns the object.
    nav->build();
    return nav;
}

superNav::~superNav() { removeSelf(); }

double superNav::now() const {
    if (auto app = game::context()) return app->gtime;
    return platform::engine().timers.now();
}

void superNav::build() {
    auto& as = AS();
    const double x = as.content.centerX, y = as.content.centerY + as.screen.top / 2;
    group = disp::newGroup(opts_.parent);
    group->setPosition(x, y);
    scrim = disp::newRect(opts_.parent, x, y, as.screen.width, as.screen.height);
    scrim->setFillColor(0, 0, 0);
    scrim->setAlpha(0);
    // At alpha 0 the scrim must still receive touches, since the hold and the double tap that open
    // the closed bar arrive through it.
    scrim->setHitTestable(true);
    std::weak_ptr<superNav> weak = weak_from_this();
    scrim->addEventListener("touch", [weak](const Value& e) -> Value {
        auto self = weak.lock();
        return Value(self && self->onNavTouch(e));
    });
    const std::string dir = "art/menus/supernav/";
    for (const auto& r : rooms()) {
        auto bg = disp::newImage(group, dir + r.room + "_" + art_ + ".png");
        bg->setPosition(r.x, r.y);
        bgs[r.room] = bg;
        auto occ = disp::newImage(group, dir + r.room + "_occupied_" + art_ + ".png");
        occ->setPosition(r.x, r.y);
        occ->setVisible(false);
        bgsOccupied[r.room] = occ;
        const std::string room = r.room;
        // Both variants hold the bar weakly: the bar keeps the buttons, so a strong pointer in
        // their callbacks would form a cycle and the destructor would never run.
        auto button = [&](const std::string& file, bool roomButton) {
            return platform::widgets::Button::create(tbl({
                {"defaultFile", file},
                {"x", r.x},
                {"y", r.y},
                {"parent", Value(std::static_pointer_cast<platform::Object>(group))},
                {"onRelease", platform::fn([weak, room, roomButton](const platform::Args&) -> Value {
                     if (auto self = weak.lock()) self->choose(room, roomButton);
                     return {};
                 })},
            }));
        };
        buttons[r.room] = button(dir + "icon_" + r.room + ".png", true);
        auto ob = button(dir + "icon_" + r.room + "_occupied.png", false);
        if (ob) ob->setVisible(false);
        buttonsOccupied[r.room] = ob;
    }
    border = disp::newImage(group, dir + "border_supernav_" + art_ + ".png");
    struct Hooks {
        static void roomOpened(superNav& n, const Value& e) {
            const std::string room = e["room"].toString();
            // A room without a place on the bar is ignored, so the last known room stays marked.
            if (!isNavRoom(room)) return;
            // setCurrentRoom does not clear the previous mark, so it has to be turned off first or
            // two rooms would show as occupied.
            if (!n.currentRoom.empty()) n.turnOff();
            n.setCurrentRoom(room);
        }
    };
    listeners_.push_back(platform::runtime().addEventListener("evtRoomOpened", [weak](const Value& e) -> Value {
        if (auto self = weak.lock()) Hooks::roomOpened(*self, e);
        return {};
    }));
    listeners_.push_back(platform::runtime().addEventListener("evtEggAsleep", [weak](const Value&) -> Value {
        if (auto self = weak.lock()) self->sleepMode();
        return {};
    }));
    listeners_.push_back(platform::runtime().addEventListener("evtEggAwakened", [weak](const Value&) -> Value {
        if (auto self = weak.lock()) self->normalMode();
        return {};
    }));
    group->setAlpha(0);
    // A closed bar takes no touch: its buttons would otherwise answer taps on the room through
    // their transparent pictures.
    group->setVisible(false);
    taphold = true;
}

// The callback runs for both button variants, while the event goes out only for the plain one and
// before the callback.
void superNav::choose(const std::string& room, bool pressedRoomButton) {
    if (pressedRoomButton) platform::runtime().dispatchEvent(tbl({{"name", "evtSupernavButtonPressed"}, {"room", room}}));
    if (opts_.callback) opts_.callback(room);
}

void superNav::cancelFades() {
    auto& tr = platform::engine().transitions;
    for (auto* h : {&barFade_, &scrimFade_, &barScale_})
        if (*h) {
            tr.cancel(*h);
            h->reset();
        }
}

void superNav::cancelTimer() {
    if (timer) platform::engine().timers.cancel(timer);
    timer.reset();
}

void superNav::enableTapHold() {
    cancelTimer();
    taphold = true;
}

// Stops the long hold only, including one already being timed; a double tap still opens the bar.
void superNav::disableTapHold() {
    cancelTimer();
    taphold = false;
}

void superNav::show() {
    if (transitioning || removed_) return;
    opts_.parentui->insert(group);
    opts_.parentui->insert(scrim);
    group->setHitTestable(true);
    group->setVisible(true);
    const double pressed = tuning("BUTTON_TRANSITION_PRESSED_SCALE", 0.9);
    // Starts at the pressed scale, 0.9 by default, so that buttonRelease can bring the bar up like
    // a released button.
    group->setScale(pressed, pressed);
    scrim->toFront();
    transitioning = true;
    std::weak_ptr<superNav> weak = weak_from_this();
    platform::TransitionOptions o;
    o.time = tuning("navShowTime", 250);
    o.onComplete = [weak](const platform::TweenablePtr&) {
        // The scrim's fade ends the transition. Until then onNavTouch answers false, so the
        // release of the finger that opened the bar cannot close it at once.
        if (auto self = weak.lock()) self->transitioning = false;
    };
    scrimFade_ = platform::engine().transitions.to(scrim, {{"alpha", tuning("navBGAlpha", 0.6)}}, o);
    group->setAlpha(1);
    barScale_ = util::transitions::buttonRelease(group);
    showing = true;
    playSound("swoosh2");
    platform::runtime().dispatchEvent(tbl({{"name", "evtSupernavOpened"}}));
}

void superNav::hide() {
    if (removed_) return;
    // Hiding may interrupt an opening; its fades would otherwise keep working on the same alpha
    // and scale.
    cancelFades();
    // Set at once rather than after the fade, so the bar takes no presses while it disappears.
    group->setHitTestable(false);
    const double pressed = tuning("BUTTON_TRANSITION_PRESSED_SCALE", 0.9);
    platform::TransitionOptions o;
    o.time = tuning("navHideTime", 200);
    barFade_ = platform::engine().transitions.to(group, {{"alpha", 0}, {"xScale", pressed}, {"yScale", pressed}}, o);
    transitioning = true;
    std::weak_ptr<superNav> weak = weak_from_this();
    platform::TransitionOptions so;
    so.time = o.time;
    so.onComplete = [weak](const platform::TweenablePtr&) {
        auto self = weak.lock();
        // The move back to the resting parent waits for the end of the fade. Until then showing
        // stays true, so the bar counts as open while it fades.
        if (!self || self->removed_) return;
        self->opts_.parent->insert(self->group);
        self->opts_.parent->insert(self->scrim);
        self->group->setVisible(false);
        self->showing = false;
        self->transitioning = false;
    };
    scrimFade_ = platform::engine().transitions.to(scrim, {{"alpha", 0}}, so);
    playSound("swoosh3");
    platform::runtime().dispatchEvent(tbl({{"name", "evtSupernavClosed"}}));
}

// Forgets the tap, the hold and an open bar together, so the next touch starts from nothing.
void superNav::clear() {
    lastTapTime = 0;
    if (showing) hide();
    cancelTimer();
}

// The answer tells whether the touch is used up: mostly that is showing, so an open bar keeps
// touches from the room and a closed one lets them through, even while it is timing a hold.
bool superNav::onNavTouch(const Value& event) {
    if (transitioning || removed_) return false;
    if (!enabled) return showing;
    const std::string phase = event["phase"].toString();
    const double x = event["x"].toNumber(), y = event["y"].toNumber();
    if (phase == "began") {
        cancelTimer();
        if (!showing) {
            if (taphold) {
                std::weak_ptr<superNav> weak = weak_from_this();
                timer = platform::engine().timers.performWithDelay(tuning("navHoldTime", 600), [weak](const Value&) {
                    if (auto self = weak.lock()) {
                        self->timer.reset();
                        self->show();
                    }
                });
            }
            // Zero means no earlier tap. With the default limits, taps at 1000 and 1300 ms, at
            // (100, 100) and (120, 110), open the bar: 300 is within 350, and 500 is within 1600.
            if (lastTapTime != 0 && now() - lastTapTime <= tuning("navDoubleClickTime", 350)) {
                const double d = tuning("navDoubleTapDist", 40);
                if (dist2(x, y, lastTapX, lastTapY) <= d * d) {
                    // The hold timer was started just above for this same press; without clear it
                    // would fire later and call show a second time.
                    clear();
                    show();
                    return true;
                }
                lastTapTime = 0;
            }
            // A tap too late or too far away to complete a pair becomes the first tap of the next
            // one.
            lastTapTime = now();
            lastTapX = x;
            lastTapY = y;
        } else if (!preventclosing) {
            // The press only notes the wish to close; the bar closes at the release.
            clearFlag = true;
        }
    } else if (phase == "ended") {
        cancelTimer();
        if (clearFlag) {
            clear();
            clearFlag = false;
            return true;
        }
    } else if (phase == "moved") {
        const double d = tuning("navTapHoldClearDist", 20);
        // With the default limit of 20, a drag of (12, 16) from the start reaches 400 and ends the
        // gesture. Without start coordinates the distance is 0 and nothing is cleared.
        if (dist2(x, y, event["xStart"].toNumber(x), event["yStart"].toNumber(y)) >= d * d) clear();
    }
    return showing;
}

// An empty list leaves the rooms' states as they are. Otherwise the list is the whole selection:
// rooms not named in it end up disabled, and unknown names are skipped without an error.
void superNav::enable(const std::vector<std::string>& list) {
    enabled = true;
    if (list.empty()) return;
    for (const auto& r : rooms()) disableRoom(r.room);
    for (const auto& name : list)
        if (isNavRoom(name)) enableRoom(name);
}

void superNav::setCurrentRoom(const std::string& room) {
    // The check must come before the map access: operator[] would add a null entry for an unknown
    // name, and the next line would dereference it.
    if (!isNavRoom(room)) return;
    currentRoom = room;
    bgsOccupied[room]->setVisible(true);
    if (auto b = buttonsOccupied[room]) {
        b->setVisible(true);
        b->setEnabled(false);
    }
}

void superNav::turnOff(const std::string& which) {
    // No name means the current room. currentRoom itself is kept, so the mark can be set again
    // later.
    const std::string room = which.empty() ? currentRoom : which;
    if (!isNavRoom(room)) return;
    bgsOccupied[room]->setVisible(false);
    if (auto b = buttonsOccupied[room]) {
        b->setVisible(false);
        b->setEnabled(true);
    }
}

void superNav::disableRoom(const std::string& room) {
    if (!isNavRoom(room)) {
        Log::error("superNav: disableRoom needs one of the bar's rooms, not \"{}\"", room);
        return;
    }
    bgsOccupied[room]->setVisible(false);
    if (auto b = buttonsOccupied[room]) {
        b->setVisible(false);
        b->setEnabled(false);
    }
    if (auto b = buttons[room]) {
        b->setVisible(true);
        b->setEnabled(false);
        // The fill darkens the plain icon to 0.75 by default; enableRoom and normalMode set it
        // back to white.
        const double grey = tuning("BUTTON_PRESS_DARKENING", 0.75);
        if (b->defaultView()) b->defaultView()->setFillColor(grey, grey, grey);
    }
}

void superNav::enableRoom(const std::string& room) {
    if (!isNavRoom(room)) {
        Log::error("superNav: enableRoom needs one of the bar's rooms, not \"{}\"", room);
        return;
    }
    // An enabled room is shown by its occupied button, which also takes the press; choosing it
    // therefore reaches the callback without evtSupernavButtonPressed.
    if (auto b = buttonsOccupied[room]) {
        b->setVisible(true);
        b->setEnabled(true);
    }
    if (auto b = buttons[room]) {
        b->setVisible(false);
        b->setEnabled(false);
        if (b->defaultView()) b->defaultView()->setFillColor(1, 1, 1);
    }
}

void superNav::tutorialEnableButtons(bool on) {
    for (const auto& r : rooms()) {
        if (auto b = buttons[r.room]) b->setEnabled(on);
        if (auto b = buttonsOccupied[r.room]) b->setEnabled(on);
    }
    // The loop has also enabled the current room's occupied button, which must not be selectable,
    // so the mark is applied again.
    if (on && !currentRoom.empty()) setCurrentRoom(currentRoom);
}

// Disabling all rooms first also removes the old occupied marks, so no turnOff is needed.
// Afterwards the nursery can be chosen and the playroom is marked as the current room.
void superNav::sleepMode() {
    for (const auto& r : rooms()) disableRoom(r.room);
    enableRoom("nursery");
    setCurrentRoom("playroom");
}

void superNav::normalMode() {
    for (const auto& r : rooms()) {
        enableRoom(r.room);
        auto ob = buttonsOccupied[r.room];
        auto b = buttons[r.room];
        // enableRoom has just shown the occupied button and hidden the plain one; both are set
        // back here, with the occupied look left on the playroom alone.
        if (ob) {
            ob->setVisible(r.room == "playroom");
            ob->setEnabled(false);
        }
        if (b) {
            b->setVisible(true);
            b->setEnabled(true);
            if (b->defaultView()) b->defaultView()->setFillColor(1, 1, 1);
        }
    }
}

void superNav::toFront() {
    if (!removed_ && group) group->toFront();
}

// May be called by hand and again by the destructor; removed_ makes the second call do nothing.
// The pointers to group and scrim stay set, so methods that use them must check removed_ first.
void superNav::removeSelf() {
    if (removed_) return;
    removed_ = true;
    cancelTimer();
    cancelFades();
    // The runtime outlives the bar, so its listeners have to be taken off by id.
    for (auto id : listeners_) platform::runtime().removeEventListener(id);
    listeners_.clear();
    if (group) group->removeSelf();
    if (scrim) scrim->removeSelf();
}

}  // namespace comps

/*
 * Runs the game without a window, on a virtual clock that moves as frames are stepped. Input made
 * here, singly or from a JSON script, goes to the native controls and the display's input, and
 * frames run between steps so the game can answer it. Hooks held in static slots let other code
 * supply what this runner lacks, such as pictures, the text table and the saved game. runHeadless
 * ties it together: it checks outputs and script before starting the engine, runs the steps,
 * writes the screenshot and tree, and lets the game exit before failed writes are counted. Its
 * return value is the process's exit code.
 */
#include "platform/native/keyboard.h"
#include "platform/native/textfield.h"
#include "platform/app/headless.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <csignal>
#include <cstdlib>
#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/app/progress.h"
#include "platform/app/signals.h"

#include "platform/core/engine.h"
#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/display/content.h"
#include "platform/display/display.h"
#include "platform/display/dump.h"
#include "platform/net/http.h"
#include "platform/render/log.h"
#include "platform/value/json.h"

namespace platform::testing {

// The hook slots below share one pattern: the accessor returns a reference to a function-local
// static, so assigning through it installs a hook for the whole process, and making it on first
// use avoids trouble with the order of static initialisation. Calling an empty std::function
// throws, so users test a slot before they call it.
std::function<void(double, double, double, bool)>& onAccelerometer() {
    static std::function<void(double, double, double, bool)> f;
    return f;
}

std::function<bool(const std::string&)>& onTextInput() {
    // Typed text goes to the focused text field, as the keyboard's text does on the desktop.
    static std::function<bool(const std::string&)> f = [](const std::string& t) { return native::textInput().onText(t); };
    return f;
}

std::function<bool(const std::string&, std::string*)>& captureScreenshot() {
    static std::function<bool(const std::string&, std::string*)> f;
    return f;
}

std::function<bool(std::string*)>& drawScreenFrame() {
    static std::function<bool(std::string*)> f;
    return f;
}

std::function<void(size_t, const Value&)>& afterScriptStep() {
    static std::function<void(size_t, const Value&)> f;
    return f;
}

std::function<std::string()>& scriptStepReport() {
    static std::function<std::string()> f;
    return f;
}

std::function<bool(const std::string&, std::string&)>& textOfKey() {
    static std::function<bool(const std::string&, std::string&)> f;
    return f;
}

std::function<bool(const std::string&, std::string*)>& copySavedGame() {
    static std::function<bool(const std::string&, std::string*)> f;
    return f;
}

namespace {
constexpr const char* kNoRenderer = "screenshots need the renderer";
}

// The engine and the display are reached through global accessors, so both are reset here, before
// the clock is made virtual and the display attached; a second runner in one process would
// otherwise start with what the first one left.
Headless::Headless() {
    engine().reset();
    display::reset();
    engine().clock.setVirtual(true);
    display::attachToEngine();
}

Headless::~Headless() { engine().removePoller("display"); }

void Headless::start() {
    engine().start();
    display::content().sendStartOrientation();
}

void Headless::frame() {
    // Held: every request out has ended before the frame, so its answer lands on this frame
    // whatever the machine's pace, and a script gives the same screens on a loaded machine as on
    // an idle one. One that outlasts the bound is out for real, and is paced as below.
    if (networkTime_ == NetworkTime::Held) net::http().settle(settleBoundMs_);
    // A server answers in real time: while a request is out, a frame takes its real time, so a
    // script's wait means as much to the network as to the game.
    const auto started = std::chrono::steady_clock::now();
    // Read before the step, so a request that the game sends during this frame starts to pace the
    // next one, not this one.
    const bool waiting = net::http().pacedPending() > 0;
    engine().stepFrame();
    app::noteProgress(++framesRun_, stepAt_);
    if (watchFrames_ && drawScreenFrame()) {
        std::string why;
        const bool drew = drawScreenFrame()(&why);
        // Taken after the step, so the record carries the frame's end time. The reason is kept
        // just for frames that were drawn, and records older than ten seconds of virtual time are
        // dropped, so a long run does not grow the list.
        const double now = nowMs();
        drawn_.push_back({now, drew, drew ? std::move(why) : std::string()});
        while (!drawn_.empty() && drawn_.front().atMs < now - 10000) drawn_.pop_front();
    }
    // The wait counts from before the step, so the frame's own work is part of its real time; a
    // frame that took longer than frameMs() does not sleep at all.
    if (waiting) std::this_thread::sleep_until(started + std::chrono::duration<double, std::milli>(engine().frames.frameMs()));
}

void Headless::stepFrames(int64_t n) {
    // A stop asked for from outside (a signal) ends the run after the current frame.
    for (int64_t i = 0; i < n && !app::stopRequested(); ++i) frame();
}

void Headless::advance(double ms) {
    // Written as !(ms > 0) so that NaN is turned away too; an infinite time would never reach its
    // target.
    if (!(ms > 0) || !std::isfinite(ms)) return;
    Clock& c = engine().clock;
    double target = c.platformMs() + ms;
    double frameMs = engine().frames.frameMs();
    // Whole frames only. If a frame is 20 ms, advance(50) runs frames ending at 20 and 40, and the
    // last 10 ms are added to the clock below with no frame run. The 1e-6 keeps rounding in the
    // summed times from costing the last frame when ms is an exact number of frames.
    while (c.platformMs() + frameMs <= target + 1e-6) {
        if (app::stopRequested()) return;
        frame();
    }
    // Skipped when a stop was asked for, as the loop returns: the clock then stays at the last
    // frame that ran.
    if (c.platformMs() < target) c.setPlatformMs(target);
}

double Headless::nowMs() const { return engine().clock.platformMs(); }

void Headless::setWallClock(double seconds) { engine().clock.setWallSeconds(seconds); }

// Adds to the offset already there, so moves add up and a negative one goes back. No frame runs
// and the platform clock stays where it is: the game sees the jump in its next frame.
void Headless::advanceWallClock(double seconds) {
    if (std::isfinite(seconds)) engine().clock.setWallOffset(engine().clock.wallOffset() + seconds);
}

double Headless::wallSeconds() const { return engine().clock.wallSeconds(); }

bool Headless::touch(double x, double y, display::TouchPhase phase, int64_t id) {
    return display::input().touch(phase, x, y, id);
}

bool Headless::touch(double x, double y, const std::string& phase, int64_t id) {
    display::TouchPhase p;
    if (!display::touchPhaseFromName(phase, p)) {
        log(LOG_ERROR, "touch: unknown phase \"" + phase + "\"");
        return false;
    }
    return touch(x, y, p, id);
}

// An empty phase means a whole press, down and then up. The result says whether anything took the
// key.
bool Headless::key(const std::string& name, const std::string& phase) {
    // A focused text field or an open alert takes its keys first, as on the desktop.
    if (phase.empty()) {
        if (native::handleKey(name, "down")) {
            // Whoever took the down gets the up as well, whatever it answers, and the game hears
            // neither; a game that saw an up without its down could be left confused.
            native::handleKey(name, "up");
            return true;
        }
    } else if (native::handleKey(name, phase)) {
        return true;
    }
    if (phase.empty()) {
        // Two statements rather than one ||, which would skip the up when the down was taken and
        // leave the key held.
        bool down = display::input().key(name, "down");
        bool up = display::input().key(name, "up");
        return down || up;
    }
    if (phase != "down" && phase != "up") {
        log(LOG_ERROR, "key: unknown phase \"" + phase + "\"");
        return false;
    }
    return display::input().key(name, phase);
}

bool Headless::typeText(const std::string& text) {
    auto& f = onTextInput();
    if (!f) {
        log(LOG_WARN, "text typed with no text field to take it");
        return false;
    }
    return f(text);
}

// Sends one reading: to the hook if there is one, otherwise as an "accelerometer" event. The
// instant values are the change since the last reading, so going from x 0.2 to x 0.5 gives
// xInstant 0.3.
void Headless::accelerometer(double x, double y, double z, bool shake) {
    double now = nowMs();
    if (auto& f = onAccelerometer()) {
        f(x, y, z, shake);
    } else {
        // Seconds since the last reading, in virtual time: readings at 1000 and 1250 ms give 0.25.
        // A negative lastReadingMs_ marks that there was none yet, and gives 0.
        double dt = lastReadingMs_ < 0 ? 0 : (now - lastReadingMs_) / 1000.0;
        runtime().dispatchEvent(tbl({{"name", "accelerometer"},
                                     {"xGravity", x},
                                     {"yGravity", y},
                                     {"zGravity", z},
                                     {"xInstant", x - lastTilt_[0]},
                                     {"yInstant", y - lastTilt_[1]},
                                     {"zInstant", z - lastTilt_[2]},
                                     {"isShake", shake},
                                     {"deltaTime", dt}}));
    }
    // Stored after the event is built, which needs the old values, and on the hook's path too, so
    // that a later shake or event starts from the right tilt.
    lastTilt_[0] = x;
    lastTilt_[1] = y;
    lastTilt_[2] = z;
    lastReadingMs_ = now;
}

bool Headless::system(const std::string& type) {
    if (type == "suspend") engine().suspend();
    else if (type == "resume") engine().resume();
    else if (type == "exit") engine().exit();
    else return false;
    return true;
}

// Counts the frames of the last ms milliseconds, how many of them were drawn, and how often each
// reason came up, in the order first met. frame() keeps ten seconds of records, so a longer span
// counts no more than those.
Headless::DrawnFrames Headless::drawnFrames(double ms) const {
    DrawnFrames d;
    const double from = nowMs() - ms;
    for (const Drawn& f : drawn_) {
        // The span leaves out its start: at 1000 ms with a span of 100, a frame that ended at 900
        // is out and one at 920 is in. The 1e-6 holds that line against rounding.
        if (f.atMs <= from + 1e-6) continue;
        ++d.frames;
        if (!f.drew) continue;
        ++d.drawn;
        auto it = std::find_if(d.reasons.begin(), d.reasons.end(), [&](const auto& r) { return r.first == f.why; });
        if (it == d.reasons.end()) d.reasons.emplace_back(f.why, 1);
        else ++it->second;
    }
    return d;
}

void Headless::reportDrawnFrames(const std::string& before) const {
    // Silent unless frames are watched and a span was set, so ordinary runs print nothing extra.
    if (!watchFrames_ || !(reportDrawnMs_ > 0)) return;
    const DrawnFrames d = drawnFrames(reportDrawnMs_);
    std::string why;
    // Builds the tail of the line, for example ": fade (x2); tap (x1)" for three drawn frames with
    // two reasons. It stays empty when nothing was drawn.
    for (const auto& [r, n] : d.reasons) why += (why.empty() ? ": " : "; ") + r + " (x" + std::to_string(n) + ")";
    std::fprintf(stderr, "hatchwell: drawn frames before %s: %d of %d%s\n", before.c_str(), d.drawn, d.frames, why.c_str());
}

Value Headless::tree() const { return display::describeTree(*display::stage()); }

std::string Headless::treeJson() const { return display::treeJson(); }

bool Headless::dumpTree(const std::string& path, std::string* err) const {
    std::string e;
    if (!writeFile(path, treeJson() + "\n", &e)) {
        if (err) *err = "cannot write the tree to " + path + ": " + e;
        return false;
    }
    return true;
}

bool Headless::screenshot(const std::string& path, std::string* err) const {
    auto& f = captureScreenshot();
    if (!f) {
        if (err) *err = kNoRenderer;
        return false;
    }
    return f(path, err);
}

namespace {

// Whether a picture, shape or text shows at least half opaque somewhere on the screen.
bool showsSomething(const DisplayObjectPtr& o, double alpha, const Bounds& screen) {
    if (!o || !o->isVisible()) return false;
    // Alpha multiplies down the tree: a picture at 0.6 in a group at 0.8 counts as 0.48 and is not
    // shown yet, while in a group at 0.9 it has 0.54 and is.
    const double a = alpha * o->alpha();
    if (a < 0.5) return false;
    if (o->isGroup()) {
        // A group draws nothing itself, so it counts only through a child that shows.
        for (const auto& c : static_cast<const Group&>(*o).children())
            if (showsSomething(c, a, screen)) return true;
        return false;
    }
    const Bounds b = o->contentBounds();
    // Strict comparisons: an object that merely touches the screen's edge from outside does not
    // count as on it.
    return !b.empty() && b.xMin < screen.xMax && screen.xMin < b.xMax && b.yMin < screen.yMax && screen.yMin < b.yMax;
}

// The frontmost visible object that `matches`, depth first (later children are in front; a group
// after what it holds).
DisplayObjectPtr frontmost(const DisplayObjectPtr& o, const std::function<bool(const DisplayObject&)>& matches) {
    // A hidden or fully transparent group takes all it holds out of the search. Unlike
    // showsSomething, any alpha above zero will do, so an object that is still fading in can be
    // found.
    if (!o || !o->isVisible() || o->alpha() <= 0) return nullptr;
    if (o->isGroup()) {
        const auto& kids = static_cast<const Group&>(*o).children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it)
            if (auto f = frontmost(*it, matches)) return f;
    }
    return matches(*o) ? o : nullptr;
}

// The frontmost visible text of exactly that string.
DisplayObjectPtr frontText(const DisplayObjectPtr& o, const std::string& text) {
    return frontmost(o, [&](const DisplayObject& d) {
        // The type is tested first, as the cast to TextObject is unchecked. The whole string has
        // to match: "Play" does not find "Play again".
        return (d.type() == DisplayType::Text || d.type() == DisplayType::EmbossedText) &&
               static_cast<const TextObject&>(d).text() == text;
    });
}

// The frontmost visible object of that name that takes touches or taps.
DisplayObjectPtr frontNamed(const DisplayObjectPtr& o, const std::string& name) {
    return frontmost(o, [&](const DisplayObject& d) {
        // An object with that name but no listener of its own is passed over, so a plain picture
        // in front does not hide a button of the same name behind it.
        return d.name == name && (d.hasEventListener("touch") || d.hasEventListener("tap"));
    });
}

}  // namespace

bool Headless::tapText(const std::string& text) { return tapMiddle(frontText(display::stage(), text)); }

bool Headless::tapName(const std::string& name) { return tapMiddle(frontNamed(display::stage(), name)); }

bool Headless::tapMiddle(const DisplayObjectPtr& o) {
    // Null comes from a search that found nothing, so tapText and tapName need no check of their
    // own.
    if (!o) return false;
    // The bounds are copied before any frame runs, so the finger lifts where it went down even if
    // the object moves meanwhile. Bounds of 100..200 by 40..80 are tapped at (150, 60).
    const auto b = o->contentBounds();
    // Nothing drawn yet (a button whose picture has not come, a group's bare origin): not shown.
    if (!(b.xMin < b.xMax && b.yMin < b.yMax)) return false;
    const double x = (b.xMin + b.xMax) / 2, y = (b.yMin + b.yMax) / 2;
    touch(x, y, display::TouchPhase::Began);
    // Frames run between the two touches, so the game sees the finger held for a moment. If a stop
    // cuts this short, the touch is still ended below.
    advance(50);
    touch(x, y, display::TouchPhase::Ended);
    // True means the tap was sent. The touches go by position and their results are not looked at,
    // so this does not promise that the object took them.
    return true;
}

// Goes from the key to the string shown, through the textOfKey hook, and then taps that string;
// the two messages tell an unknown key from a text that is not on the screen.
bool Headless::tapKey(const std::string& key, std::string* err) {
    std::string shown;
    if (!textOfKey() || !textOfKey()(key, shown)) {
        if (err) *err = "no text key \"" + key + "\" in the game's text table";
        return false;
    }
    if (!tapText(shown)) {
        if (err) *err = "no visible text \"" + shown + "\" (key \"" + key + "\") on the screen";
        return false;
    }
    return true;
}

// ---- Scripts ----

namespace {

// Sane ranges of script values: beyond them a step would spin for ever or store nonsense.
constexpr double kMaxWaitMs = 86400000;             // a day of virtual time
constexpr double kMaxClockMove = 100 * 31557600.0;  // 100 years of 365.25 days
constexpr double kMaxTouchId = 1000000;
constexpr double kMaxTilt = 16;

// A new action needs its name here, its checks in checkStep, its branch in runStep and its place
// in the message for unknown steps. Without the branch it would pass the check and then do
// nothing, with no error.
const char* const kActions[] = {"wait", "touch", "key", "text", "tilt", "shake", "system", "advance-clock",
                                "copy-save", "screenshot", "dump-tree", "tap-text", "tap-key", "tap-name"};

// A table with no keyed entries. An empty one passes, so a script without steps is valid.
bool isList(const Value& v) { return v.isTable() && v.table()->keyedSize() == 0; }

// Exactly n finite numbers and nothing else, so that after this check v[1] to v[n] can be read
// without further tests.
bool numbers(const Value& v, size_t n) {
    if (!isList(v) || v.table()->arraySize() != n || v.table()->size() != n) return false;
    for (size_t i = 1; i <= n; ++i) {
        Value x = v[static_cast<int>(i)];
        if (!x.isNumber() || !std::isfinite(x.toNumber())) return false;
    }
    return true;
}

// The action of a valid step, or empty with *why.
std::string checkStep(const Value& step, std::string* why) {
    if (!step.isTable() || step.table()->arraySize() != 0 || step.table()->keyedSize() == 0) {
        *why = "a step is a record such as {\"wait\": 100}";
        return {};
    }
    std::string action;
    bool bad = false;
    // Finds the one field that names an action and refuses a second: {"wait": 10, "shake": true}
    // is an error, since nothing would say which goes first.
    step.table()->forEach([&](const Value& k, const Value&) {
        for (const char* a : kActions)
            if (k.str() == a) {
                if (!action.empty()) {
                    *why = "one action per step, not both \"" + action + "\" and \"" + k.str() + "\"";
                    bad = true;
                    return false;
                }
                action = a;
            }
        return true;
    });
    if (bad) return {};
    if (action.empty()) {
        *why = "unknown step (expected one of wait, touch, key, text, tilt, shake, system, advance-clock, "
               "copy-save, screenshot, dump-tree, tap-text, tap-key, tap-name)";
        return {};
    }
    // Fields beside the action.
    bool extraOk = true;
    // A second walk, because the fields come in no order to rely on and can be judged only once
    // the action is known: "id" belongs to a touch, so {"wait": 5, "id": 1} is refused.
    step.table()->forEach([&](const Value& k, const Value&) {
        const std::string& f = k.str();
        if (f == action) return true;
        if ((action == "touch" && (f == "phase" || f == "id")) || (action == "key" && f == "phase")) return true;
        *why = "unknown field \"" + k.toString(k.describe()) + "\"";
        extraOk = false;
        return false;
    });
    if (!extraOk) return {};
    Value v = step[action.c_str()];
    // Sets the reason and returns the empty string that marks a refused step, so each check below
    // can be one return.
    auto fail = [&](const std::string& w) {
        *why = w;
        return std::string();
    };
    if (action == "wait") {
        if (!v.isNumber() || !std::isfinite(v.toNumber()) || v.toNumber() < 0)
            return fail("\"wait\" needs a number of milliseconds (0 or more)");
        if (v.toNumber() > kMaxWaitMs)
            return fail("\"wait\" is at most 86400000 ms (a day of virtual time); move the wall clock with "
                        "\"advance-clock\" instead");
    } else if (action == "touch") {
        if (!numbers(v, 2)) return fail("\"touch\" needs [x, y]");
        // One screen's size is allowed beyond each edge, so drags may leave the screen: with a
        // content area of 960 x 640, x may run from -960 to 1920 and y from -640 to 1280. The size
        // is read from the display, which has to be set up before a script is checked.
        const double w = display::content().contentWidth(), h = display::content().contentHeight();
        if (v[1].toNumber() < -w || v[1].toNumber() > 2 * w || v[2].toNumber() < -h || v[2].toNumber() > 2 * h)
            return fail("\"touch\" point is far outside the content area (0..960, 0..640)");
        Value phase = step["phase"];
        display::TouchPhase p;
        if (phase.isNil()) return fail("missing \"phase\" (\"began\", \"moved\" or \"ended\")");
        if (!phase.isString() || !display::touchPhaseFromName(phase.str(), p))
            return fail("\"phase\" must be \"began\", \"moved\", \"ended\" or \"cancelled\"");
        Value id = step["id"];
        // The id may be left out; runStep then falls back to 1.
        if (!id.isNil() && (!id.isInteger() || id.toNumber() < 0 || id.toNumber() > kMaxTouchId))
            return fail("\"id\" must be a whole number from 0 to 1000000");
    } else if (action == "key") {
        if (!v.isString() || v.str().empty()) return fail("\"key\" needs a key name");
        Value phase = step["phase"];
        if (!phase.isNil() && phase.str() != "down" && phase.str() != "up")
            return fail("\"phase\" of a key must be \"down\" or \"up\"");
    } else if (action == "text") {
        if (!v.isString()) return fail("\"text\" needs a string");
    } else if (action == "tap-text") {
        if (!v.isString() || v.str().empty()) return fail("\"tap-text\" needs the text shown on what to tap");
    } else if (action == "tap-key") {
        if (!v.isString() || v.str().empty()) return fail("\"tap-key\" needs the text key of what to tap");
    } else if (action == "tap-name") {
        if (!v.isString() || v.str().empty()) return fail("\"tap-name\" needs the name of what to tap");
    } else if (action == "tilt") {
        if (!numbers(v, 3)) return fail("\"tilt\" needs [x, y, z]");
        for (int i = 1; i <= 3; ++i)
            if (std::fabs(v[i].toNumber()) > kMaxTilt) return fail("\"tilt\" values are in g, from -16 to 16");
    } else if (action == "shake") {
        if (!v.isBool()) return fail("\"shake\" needs true");
    } else if (action == "system") {
        if (v.str() != "suspend" && v.str() != "resume" && v.str() != "exit")
            return fail("\"system\" must be \"suspend\", \"resume\" or \"exit\"");
    } else if (action == "advance-clock") {
        if (!v.isNumber() || !std::isfinite(v.toNumber())) return fail("\"advance-clock\" needs a number of seconds");
        if (std::fabs(v.toNumber()) > kMaxClockMove)
            return fail("\"advance-clock\" moves the clock by at most 100 years (3155760000 s) either way");
    } else if (action == "screenshot" || action == "dump-tree") {
        if (!v.isString() || v.str().empty()) return fail("\"" + action + "\" needs a file name");
    } else if (action == "copy-save") {
        if (!v.isString() || v.str().empty()) return fail("\"copy-save\" needs a file name");
    }
    return action;
}

// Names a step in messages by its number, counted from 1, and its JSON, cut after 200 bytes so
// that a long text does not bury the reason that follows.
std::string stepName(size_t index, const Value& step) {
    std::string shown = step.isNil() ? "null" : jsonEncode(step);
    if (shown.size() > 200) shown = shown.substr(0, 200) + "...";
    return "step " + std::to_string(index) + " " + shown;
}

}  // namespace

// Puts a relative path under the folder: "shots" and "a.png" give "shots/a.png", while
// "/tmp/a.png" stays as it is, and so does any path when no folder is set.
std::string Headless::resolveIn(const std::string& folder, const std::string& path) {
    if (folder.empty() || path.empty() || path.front() == '/') return path;
    return folder + "/" + path;
}

// Checks each step without running any. With a folder, the files that steps write are checked too;
// without one, just the form of the steps.
bool Headless::checkScript(const Value& steps, std::string* err, const std::string& folder) {
    if (!isList(steps)) {
        if (err) *err = "the script must be a JSON list of steps";
        return false;
    }
    size_t n = steps.table()->arraySize();
    // A stop ends the check early and the result is still true; runScript's loop tests the same
    // flag before each step.
    for (size_t i = 1; i <= n && !app::stopRequested(); ++i) {
        Value step = steps[static_cast<int>(i)];
        std::string why;
        std::string action = checkStep(step, &why);
        if (action.empty()) {
            if (err) *err = stepName(i, step) + ": " + why;
            return false;
        }
        if (!folder.empty() && (action == "screenshot" || action == "dump-tree" || action == "copy-save") &&
            !app::checkOutputPath(resolveIn(folder, step[action.c_str()].str()), &why)) {
            if (err) *err = stepName(i, step) + ": " + why;
            return false;
        }
    }
    return true;
}

// On failure *fault tells the kinds apart: 2 for input that could not be used, 1 for a step that
// ran and failed. runHeadless returns it as the exit code.
bool Headless::runScript(const Value& steps, std::string* err, int* fault) {
    if (fault) *fault = 0;
    // The whole list is checked before its first step runs, so a mistake in the last step does not
    // leave the game half played. No folder is passed, so output paths are left to the caller;
    // runHeadless has checked them by then.
    if (!checkScript(steps, err)) {
        if (fault) *fault = 2;
        return false;
    }
    size_t n = steps.table()->arraySize();
    for (size_t i = 1; i <= n && !app::stopRequested(); ++i)
        if (!runStep(i, steps[static_cast<int>(i)], err, fault)) return false;
    return true;
}

bool Headless::runStep(size_t i, const Value& step, std::string* err, int* fault) {
    // The step's number is stored before its work starts, as frame() passes it on with each
    // frame's progress.
    app::noteProgress(framesRun_, stepAt_ = i);
    std::string why;
    // Callers have checked the step already; this second call is for the action's name. An
    // unchecked step must not come here, as the reads below trust its shape.
    std::string action = checkStep(step, &why);
    Value v = step[action.c_str()];
    std::string e;
    if (action == "wait") {
        advance(v.toNumber());
    } else if (action == "touch") {
        // The results of touch, key, text and system are dropped: input that nothing took does not
        // fail the step. The tap actions do fail, because they name something that has to be on
        // the screen.
        touch(v[1].toNumber(), v[2].toNumber(), step["phase"].str(), step["id"].toInt(1));
    } else if (action == "key") {
        key(v.str(), step["phase"].toString());
    } else if (action == "text") {
        typeText(v.str());
    } else if (action == "tap-text") {
        if (!tapText(v.str())) {
            if (err) *err = stepName(i, step) + ": no visible text \"" + v.str() + "\" on the screen";
            if (fault) *fault = 1;
            return false;
        }
    } else if (action == "tap-key") {
        if (!tapKey(v.str(), &e)) {
            if (err) *err = stepName(i, step) + ": " + e;
            if (fault) *fault = 1;
            return false;
        }
    } else if (action == "tap-name") {
        if (!tapName(v.str())) {
            if (err) *err = stepName(i, step) + ": nothing named \"" + v.str() + "\" shown that takes a touch";
            if (fault) *fault = 1;
            return false;
        }
    } else if (action == "tilt") {
        accelerometer(v[1].toNumber(), v[2].toNumber(), v[3].toNumber(), false);
    } else if (action == "shake") {
        // Repeats the last tilt with the shake flag set, so the instant values of the event come
        // out as 0 and isShake alone marks it. With false nothing is sent.
        if (v.toBool()) accelerometer(lastTilt_[0], lastTilt_[1], lastTilt_[2], true);
    } else if (action == "system") {
        system(v.str());
    } else if (action == "advance-clock") {
        advanceWallClock(v.toNumber());
    } else if (action == "screenshot") {
        if (!screenshot(resolveIn(scriptFolder_, v.str()), &e)) {
            if (err) *err = stepName(i, step) + ": " + e;
            // 1 when there is a renderer and the picture failed, 2 when no renderer was installed,
            // which a retry would not change.
            if (fault) *fault = captureScreenshot() ? 1 : 2;
            return false;
        }
    } else if (action == "dump-tree") {
        reportDrawnFrames(v.str());
        if (!dumpTree(resolveIn(scriptFolder_, v.str()), &e)) {
            if (err) *err = stepName(i, step) + ": " + e;
            if (fault) *fault = 1;
            return false;
        }
    } else if (action == "copy-save") {
        // Without the game there is no saved game: bad input, as a screenshot without the renderer.
        if (!copySavedGame() || !copySavedGame()(resolveIn(scriptFolder_, v.str()), &e)) {
            if (err) *err = stepName(i, step) + ": " + (copySavedGame() ? e : std::string("no saved game to copy without the game"));
            if (fault) *fault = copySavedGame() ? 1 : 2;
            return false;
        }
    }
    // Runs after steps that succeeded; the failures above return before it.
    if (auto& after = afterScriptStep()) after(i, step);
    return true;
}

// One step a line; each answered on `out` once it has run, so a driver can look at the game
// (a dump, the saved game) between steps: "ok N" and the report, "bad N: why" for a step refused
// (nothing ran), "failed N: why" for one that ran and failed (the run goes on), and "exited N" and
// the report for the step in which the game closed itself (the run ends).
bool Headless::runScriptStream(std::FILE* in, std::FILE* out) {
    std::string line;
    size_t i = 0;
    for (int c; !app::stopRequested() && !engine().failed();) {
        line.clear();
        // A step ends at its line's end, or as soon as its record closes: a step answers on its
        // own, whatever comes after it (a driver that writes its line break later, or never).
        int depth = 0;
        // Quotes and escapes are followed so that brackets inside a string do not count: {"text":
        // "}"} ends at its last brace, not at the one in quotes.
        bool inString = false, escaped = false, closed = false;
        while (!closed && (c = std::fgetc(in)) != EOF && c != '\n') {
            line.push_back(static_cast<char>(c));
            if (inString) {
                if (escaped) escaped = false;
                else if (c == '\\') escaped = true;
                else if (c == '"') inString = false;
            } else if (c == '"') {
                inString = true;
            } else if (c == '{' || c == '[') {
                ++depth;
            } else if ((c == '}' || c == ']') && --depth == 0) {
                closed = true;
            }
        }
        // Text left before the end of the input is still a step, even without a line break; only
        // an empty rest ends the loop.
        if (line.empty() && c == EOF) break;
        // Blank lines get no number and no answer. This also swallows the line break left over
        // when a record's closing bracket ended the step before it.
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        ++i;
        Value step;
        JsonError je;
        std::string why;
        if (!jsonDecode(line, step, &je)) {
            std::fprintf(out, "bad %zu: not JSON (at byte %zu: %s)\n", i, je.position, je.message.c_str());
        } else if (!checkScript(platform::arr({step}), &why, scriptFolder_)) {
            std::fprintf(out, "bad %zu: %s\n", i, why.c_str());
        } else if (!runStep(i, step, &why)) {
            std::fprintf(out, "failed %zu: %s\n", i, why.c_str());
        } else {
            // "exited": the game closed itself in this step (the back key at its root); the steps end.
            const std::string report = scriptStepReport() ? scriptStepReport()() : std::string();
            std::fprintf(out, "%s %zu%s%s\n", engine().exited() ? "exited" : "ok", i, report.empty() ? "" : " ", report.c_str());
        }
        // Output to a pipe is buffered, and a driver that waits for this answer before it sends
        // the next step would otherwise wait for ever.
        std::fflush(out);
        if (engine().exited()) break;
    }
    // Only a failed engine makes the stream fail. Bad and failed steps have been answered on `out`
    // and do not count here.
    return !engine().failed();
}

bool Headless::runScriptText(const std::string& json, std::string* err, int* fault) {
    Value steps;
    JsonError je;
    if (!jsonDecode(json, steps, &je)) {
        if (err) *err = "not JSON (at byte " + std::to_string(je.position) + ": " + je.message + ")";
        if (fault) *fault = 2;
        return false;
    }
    return runScript(steps, err, fault);
}

}  // namespace platform::testing

namespace platform::app {

namespace {

bool gHeadlessRun = false;

// "a/b.png" gives "a", "b.png" gives "." and "/b.png" gives "/", so the result can be tested as a
// folder in each case.
std::string folderOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

bool runningHeadless() { return gHeadlessRun; }

// Looks without writing: the folder has to exist and the path must not be a folder itself. Other
// failures, such as missing permission or a full disk, show when the file is written.
bool checkOutputPath(const std::string& path, std::string* why) {
    const std::string folder = folderOf(path);
    if (!isDirectory(folder)) {
        if (why) *why = "cannot write " + path + ": its folder does not exist";
        return false;
    }
    if (isDirectory(path)) {
        if (why) *why = "cannot write " + path + ": it is a folder";
        return false;
    }
    return true;
}

// Returns 2 for input found bad before the start, with nothing run; after it, the script's fault
// code, or 1 when the engine, an output or a save failed.
int runHeadless(const CommandLine& cl, const std::function<void()>& startGame) {
    testing::Headless h;
    // Forgets the results of earlier writes, so reportFailedSaves at the end speaks of this run.
    clearWriteResults();
    gHeadlessRun = true;
    // Clears the flag on every way out, the early returns included.
    struct Reset {
        ~Reset() { gHeadlessRun = false; }
    } reset;
    bool wallGiven = false;
    // A start time on the command line wins over the environment. The variable counts only if the
    // whole of it is a finite number: "12x" is ignored and the clock left alone.
    if (!cl.startTime.empty()) h.setWallClock(cl.startSeconds);
    else if (const char* w = std::getenv(kWallStartVariable); w && *w) {
        char* end = nullptr;
        const double start = std::strtod(w, &end);
        if (end && *end == '\0' && std::isfinite(start)) h.setWallClock(start), wallGiven = true;
    }
    if (const char* t = std::getenv(kNetworkTimeVariable); t && std::string(t) == "real") h.setNetworkTime(testing::NetworkTime::Paced);
    if (const char* d = std::getenv(kDrawnFramesVariable); d && *d) {
        char* end = nullptr;
        const double ms = std::strtod(d, &end);
        if (end && *end == '\0' && std::isfinite(ms) && ms > 0) h.watchFrames(true, ms);
    }
    if (const char* b = std::getenv(kSettleBoundVariable); b && *b) {
        char* end = nullptr;
        const double ms = std::strtod(b, &end);
        if (end && *end == '\0' && std::isfinite(ms) && ms > 0) h.setSettleBoundMs(ms);
    }
    // Outputs are checked before anything runs, so a long run never ends in a write that cannot be.
    for (const std::string* out : {&cl.screenshot, &cl.dumpTree}) {
        std::string why;
        if (!out->empty() && !checkOutputPath(*out, &why)) {
            std::fprintf(stderr, "hatchwell: %s\n", why.c_str());
            return 2;
        }
    }
    // Watched from outside: the start-up lasts until the first frame moves the line.
    openProgress();
    // Closes the progress on the early returns below as well as at the end.
    struct CloseProgress {
        ~CloseProgress() { closeProgress(); }
    } closeAtEnd;
    // A run that draws nothing has no use for pictures read ahead.
    if (cl.screenshot.empty() && cl.script.empty()) display::setPictureNamedListener(nullptr);
    Value steps;
    // "-": the steps come one a line on the standard input, each answered on the standard output.
    const bool streamed = cl.script == "-";
    if (streamed) {
        const char* shots = std::getenv(kShotsVariable);
        // Streamed steps have no script file to put outputs beside, so without the variable they
        // go to the current folder.
        h.setScriptFolder(shots && *shots ? std::string(shots) : std::string("."));
    } else if (!cl.script.empty()) {
        std::string script, e;
        if (!readFile(cl.script, script, &e)) {
            // The file error names the path already.
            std::fprintf(stderr, "hatchwell: cannot read the script %s\n", e.c_str());
            return 2;
        }
        // A bad script stops the run before anything happens.
        JsonError je;
        if (!jsonDecode(script, steps, &je)) {
            std::fprintf(stderr, "hatchwell: script %s: not JSON (at byte %zu: %s)\n", cl.script.c_str(), je.position,
                         je.message.c_str());
            return 2;
        }
        // Outputs go where the environment says, else beside the script.
        const char* shots = std::getenv(kShotsVariable);
        const std::string outFolder = shots && *shots ? std::string(shots) : folderOf(cl.script);
        if (!testing::Headless::checkScript(steps, &e, outFolder)) {
            std::fprintf(stderr, "hatchwell: script %s: %s\n", cl.script.c_str(), e.c_str());
            return 2;
        }
        h.setScriptFolder(outFolder);
    }
    h.start();
    if (startGame) startGame();
    // Kept to tell, after the script, whether it moved virtual time at all.
    const double startMs = h.nowMs();
    int code = 0;
    if (streamed) {
        if (!h.runScriptStream(stdin, stdout)) code = 1;
    } else if (!cl.script.empty()) {
        std::string e;
        int fault = 0;
        if (!h.runScript(steps, &e, &fault)) {
            std::fprintf(stderr, "hatchwell: script %s: %s\n", cl.script.c_str(), e.c_str());
            // A failure that set no fault still has to give a code other than 0.
            code = fault ? fault : 1;
        }
    }
    // Fixed before the code can change again: after a failed script no more frames run and no
    // outputs are written, but an engine failure found later still leaves a screenshot and a tree
    // to look at.
    const bool scriptFailed = code != 0;
    if (!scriptFailed) {
        // A count of frames wins over seconds, and a negative value means not given; --frames 0 is
        // given, and runs none.
        if (cl.frames >= 0) h.stepFrames(cl.frames);
        else if (cl.seconds >= 0) h.advance(cl.seconds * 1000);
        // Neither given: the frames the script ran; without a script one, and more while the screen
        // shows nothing yet (the first scene comes a few frames after the start and fades in), at
        // most three seconds, so the picture shows a drawn screen.
        else if (h.nowMs() == startMs && !cl.script.empty()) h.stepFrames(1);
        else if (h.nowMs() == startMs) {
            h.stepFrames(1);
            const auto& c = display::content();
            const Bounds screen = Bounds::box(0, 0, c.contentWidth(), c.contentHeight());
            while (h.nowMs() - startMs < 3000 && !testing::showsSomething(display::stage(), 1, screen) && !app::stopRequested()) h.stepFrames(1);
        }
    }
    if (app::stopRequested())
        log(LOG_INFO, std::string("stopping on ") + (stopSignal() == SIGINT ? "SIGINT" : "SIGTERM") + "; saving");
    // Fills in a code only where there is none, so a script's own fault is not overwritten.
    if (code == 0 && engine().failed()) code = 1;
    if (!scriptFailed && !cl.screenshot.empty()) {
        std::string e;
        if (!h.screenshot(cl.screenshot, &e)) {
            std::fprintf(stderr, "hatchwell: %s\n", e.c_str());
            code = testing::captureScreenshot() ? 1 : 2;
        }
    }
    if (!scriptFailed && !cl.dumpTree.empty()) {
        h.reportDrawnFrames(cl.dumpTree);
        std::string e;
        if (!h.dumpTree(cl.dumpTree, &e)) {
            std::fprintf(stderr, "hatchwell: %s\n", e.c_str());
            // An earlier failure keeps its code; the tree's gives 1 only if all went well until
            // here.
            code = code ? code : 1;
        }
    }
    // How far the game's own art has come: every picture still drawn as a labelled stand-in.
    std::vector<std::string> standIns = render::standInsDrawn();
    std::string names;
    for (const auto& n : standIns) names += (names.empty() ? "" : ", ") + n;
    std::fprintf(stderr, "hatchwell: %zu stand-ins drawn%s%s\n", standIns.size(), names.empty() ? "" : ": ",
                 names.c_str());
    if (const char* collect = std::getenv(kStandInsVariable); collect && *collect) {
        // Opened to append, so that many runs can share one file, each adding a line with its
        // script, the count and the names, split by tabs.
        if (FILE* f = std::fopen(collect, "a")) {
            std::fprintf(f, "%s\t%zu\t%s\n", cl.script.c_str(), standIns.size(), names.c_str());
            std::fclose(f);
        }
    }
    // The game saves on exit; a save that did not reach the disk fails the run.
    engine().exit();
    // Rounded up, so that a run started from the printed number does not begin before this one
    // ended: 1000.2 is printed as 1001. It is printed when the start came from the environment.
    if (wallGiven) std::fprintf(stderr, "hatchwell: the wall clock ended at %.0f\n", std::ceil(h.wallSeconds()));
    if (int failed = reportFailedSaves(); failed && code == 0) code = failed;
    return code;
}

// Names each failed write on stderr and returns 1 if there was one, 0 otherwise.
int reportFailedSaves() {
    const auto failures = failedWrites();
    if (failures.empty()) return 0;
    for (const auto& f : failures)
        std::fprintf(stderr, "hatchwell: the game could not be saved: cannot write %s: %s\n", f.path.c_str(),
                     f.reason.c_str());
    return 1;
}

}  // namespace platform::app

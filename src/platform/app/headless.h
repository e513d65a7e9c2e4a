#pragma once
// The headless runner: the game without a display, on a virtual clock. Tests drive it directly
// (platform::testing::Headless); `hatchwell --headless` drives it from the command line.
//
// Time: the platform clock is virtual and moves only by frames (30 a second by default) or
// advance(); the wall clock runs with it from the system time, or from a start time given. The
// network's answers land on the frame after their request (NetworkTime).

#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/app/cli.h"
#include "platform/display/touch.h"
#include "platform/value/value.h"

namespace platform::testing {

// Filled by other layers; each is empty until then.
// The device layer turns readings into accelerometer events; without it a plain runtime
// "accelerometer" event {xGravity, yGravity, zGravity, xInstant, yInstant, zInstant, isShake} is sent.
std::function<void(double x, double y, double z, bool shake)>& onAccelerometer();
// Text typed into the focused text field (the native layer); false when none has the focus.
std::function<bool(const std::string& text)>& onTextInput();
// The renderer draws the screen into a PNG file; false (and *err) on failure.
std::function<bool(const std::string& path, std::string* err)>& captureScreenshot();
// The renderer draws the screen as the window does each frame, only when its picture changed;
// true when it drew, with *why (what changed first: the object and how). Empty without it.
std::function<bool(std::string* why)>& drawScreenFrame();
// Called after each script step has run (its 1-based index and the step), so a test can look at
// the game at a stop on the way; empty by default.
std::function<void(size_t index, const Value& step)>& afterScriptStep();
// What a streamed script (--script -) reports after each step on its "ok" line (one line, no line
// break: the game's live record as the exerciser compares it); empty by default.
std::function<std::string()>& scriptStepReport();
// The text a text key shows in the game's language (the game's text table); false when the table
// has no such key. Script steps "tap-key" go through it, so a script finds its way in any language.
std::function<bool(const std::string& key, std::string& text)>& textOfKey();
// The game copies its saved game, as it stands once every save handed over is written, to a file;
// false (and *err) when it cannot. Script steps "copy-save" go through it.
std::function<bool(const std::string& path, std::string* err)>& copySavedGame();

// How a headless run's frames meet the network. Held: before each frame every request out has
// ended (waiting for it in real time), so an answer lands on the frame after its request and a
// script's screens never depend on the machine's pace. Paced: the frames run on while a request is
// out, each taking at least its real time while one someone waits on is out, as on a device (a
// run that asks for real time: $HW_NETWORK_TIME "real").
enum class NetworkTime { Held, Paced };

class Headless {
public:
    // Fresh engine (virtual clock at 0) and display, the display attached to the frames.
    Headless();
    ~Headless();
    Headless(const Headless&) = delete;
    Headless& operator=(const Headless&) = delete;

    // The application start: "applicationStart" and the one landscape orientation event.
    void start();

    void setNetworkTime(NetworkTime t) { networkTime_ = t; }
    NetworkTime networkTime() const { return networkTime_; }
    // Held: how long (real time) a frame waits for the requests out. An answer comes in
    // milliseconds even on a loaded machine; a request a server holds longer holds it on purpose,
    // is out for real from then on, and the frames go on paced (a test closing the game meanwhile).
    static constexpr double kSettleBoundMs = 10000;
    void setSettleBoundMs(double ms) { settleBoundMs_ = ms; }

    void stepFrames(int64_t n);
    // Runs the frames that fall within ms of virtual time; the clock then reads exactly ms later.
    void advance(double ms);
    double nowMs() const;

    // Wall clock: a fixed start (seconds since the epoch) that runs with the virtual clock, and a
    // jump ahead of the wall clock alone (the player away).
    void setWallClock(double seconds);
    void advanceWallClock(double seconds);
    double wallSeconds() const;

    // Input, in content coordinates.
    bool touch(double x, double y, display::TouchPhase phase, int64_t id = 1);
    bool touch(double x, double y, const std::string& phase, int64_t id = 1);
    // Both phases when phase is empty.
    bool key(const std::string& name, const std::string& phase = "");
    bool typeText(const std::string& text);
    // Taps (down, 50 ms, up) the centre of the frontmost visible text showing exactly that
    // string, so scripts need not know where a button lands; false when none is shown.
    bool tapText(const std::string& text);
    // The same for the text a text key shows (textOfKey); false when the key has no text or it is
    // not shown.
    bool tapKey(const std::string& key, std::string* err = nullptr);
    // The same for the frontmost visible object of that name that takes touches (a control with
    // no words, such as an icon button); false when none is shown.
    bool tapName(const std::string& name);
    void accelerometer(double x, double y, double z, bool shake = false);
    // "suspend", "resume" or "exit"; false for anything else.
    bool system(const std::string& type);

    // The display tree as data / indented JSON; written to a file.
    Value tree() const;
    std::string treeJson() const;
    bool dumpTree(const std::string& path, std::string* err) const;
    bool screenshot(const std::string& path, std::string* err) const;

    // Script steps (a list of records, see the command line's --script). Every step is checked
    // before any runs; false with *err naming the step ("step 3 {...}: ...") for a bad one, or for
    // a step that fails while running. *fault says which: 2 = bad script, 1 = a run failure.
    bool runScript(const Value& steps, std::string* err, int* fault = nullptr);
    bool runScriptText(const std::string& json, std::string* err, int* fault = nullptr);
    // One step, checked already (index for messages and afterScriptStep).
    bool runStep(size_t index, const Value& step, std::string* err, int* fault = nullptr);
    // Steps read from `in` one JSON record a line until its end, each answered on `out` (see the
    // command line's --script -); false when the game stopped with an error.
    bool runScriptStream(std::FILE* in, std::FILE* out);
    // Only the checks; with a folder, the output files of screenshot and dump-tree steps are taken
    // relative to it and their folders must exist.
    static bool checkScript(const Value& steps, std::string* err, const std::string& folder = "");
    // Relative file names of script steps are taken from this folder (the script's own); empty:
    // from the current folder.
    void setScriptFolder(std::string folder) { scriptFolder_ = std::move(folder); }
    static std::string resolveIn(const std::string& folder, const std::string& path);

    // Draws the screen after every frame as the window would (drawScreenFrame), keeping which
    // frames drew and why: a screen where nothing moves draws none. With reportMs above 0, each
    // tree dump writes the frames of the last reportMs to stderr (kDrawnFramesVariable's line).
    void watchFrames(bool on, double reportMs = 0) {
        watchFrames_ = on;
        reportDrawnMs_ = reportMs;
    }
    void reportDrawnFrames(const std::string& before) const;
    struct DrawnFrames {
        int frames = 0, drawn = 0;
        std::vector<std::pair<std::string, int>> reasons;  // why they drew, in order first seen, with how often
    };
    // The frames of the last ms of the virtual clock.
    DrawnFrames drawnFrames(double ms) const;

private:
    void frame();
    bool tapMiddle(const DisplayObjectPtr& o);
    NetworkTime networkTime_ = NetworkTime::Held;
    int64_t framesRun_ = 0;  // for the progress file
    size_t stepAt_ = 0;
    double settleBoundMs_ = kSettleBoundMs;
    std::string scriptFolder_;
    double lastTilt_[3] = {0, 0, 0};
    double lastReadingMs_ = -1;
    bool watchFrames_ = false;
    double reportDrawnMs_ = 0;
    struct Drawn {
        double atMs;
        bool drew;
        std::string why;
    };
    std::deque<Drawn> drawn_;  // the watched frames of the last few seconds
};

}  // namespace platform::testing

namespace platform::app {

// The process environment variable naming the folder of the relative output files of script steps
// (screenshots, tree dumps); without it they go to the script's own folder.
constexpr const char* kShotsVariable = "HW_SHOTS";
// The process environment variable naming a file that collects the stand-in line of every run
// (appended, one line a run), so the pictures still missing can be gathered over many runs.
constexpr const char* kStandInsVariable = "HW_STANDINS";
// The process environment variable giving a run's wall-clock start in whole seconds since the
// epoch (--start-time, a local time, wins): a test starts the game on its own virtual clock. Such a
// run says at its end where its wall clock got to ("hatchwell: the wall clock ended at S").
constexpr const char* kWallStartVariable = "HW_WALL_START";
// The process environment variable that makes a headless run's frames meet the network in real
// time ("real": NetworkTime::Paced); by default they are held until each request has ended.
constexpr const char* kNetworkTimeVariable = "HW_NETWORK_TIME";
// The process environment variable giving the held frames' bound in milliseconds (a number above
// 0; Headless::kSettleBoundMs without it): a test whose server holds an answer on purpose need not
// wait ten seconds of real time for it.
constexpr const char* kSettleBoundVariable = "HW_NETWORK_SETTLE_MS";
// The process environment variable that makes a headless run draw every frame as the window does
// (Headless::watchFrames) and report at each tree dump how many of the frames of the last so many
// milliseconds (its value) drew and why: "hatchwell: drawn frames before NAME: D of N: WHY (xK); ...".
constexpr const char* kDrawnFramesVariable = "HW_DRAWN_FRAMES";

// A whole headless run from the command line: start, script, frames or seconds, screenshot and
// tree dump at exit. startGame (may be empty) runs right after the engine starts. Messages go to
// stderr; returns the exit code (0, 1 for a failure while running, 2 for bad input).
int runHeadless(const CommandLine& cl, const std::function<void()>& startGame = {});

// Whether a file can be written at path: its folder exists and the path is no folder. False with
// a one-line reason naming the path.
bool checkOutputPath(const std::string& path, std::string* why);

// Says on stderr which saved files' last write failed (once each); 1 when any did, else 0.
int reportFailedSaves();

// The run in progress is headless (set by the runners), so the services choose silent audio.
bool runningHeadless();

}  // namespace platform::app

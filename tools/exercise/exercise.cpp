// hw_exercise: plays hatchwell with seeded random input, as a phone's app exerciser does, and stops
// at the first step after which the game crashed, reported a fault, froze, moved money the game
// did not log, or came back from a kill without what it showed.
//
// One hatchwell process a run, driven step by step over its standard input (`--script -`, each
// step answered with the live record on its standard output), killed for real with SIGKILL and
// started again on the same folder. See docs/devtools.md, "The exerciser".
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/util/require.h"
#include "game/services/stepReport.h"
#include "platform/core/files.h"
#include "platform/value/json.h"
#include "checks.h"
#include "saves.h"
#include "support/local_time.h"
#include "support/online_world.h"
#include "support/read_save.h"
#include "support/streamed_game.h"

namespace {

namespace fs = std::filesystem;
using platform::arr;
using platform::tbl;
using platform::Value;
using Clock = std::chrono::steady_clock;

struct Options {
    std::string exe, out, sources, only, skip, savesFrom;
    double seconds = 60;
    uint64_t seed = 1;
    int steps = 150;  // input steps of one run
    bool replay = false;
    exercise::ClockDrift clock;  // what the clock moves the needs by meanwhile (the popup check)
    bool jumps = false;          // --jumps: the scenes random play seldom reaches, opened as the tour opens them
    bool keep = false;           // --keep: a passing run's folder stays (its jumps' screenshots)
};

// After this many input steps on a screen that did not change, the stuck check probes it.
constexpr int kStillSteps = 6;

// The failure that ends a run.
struct Failure {
    std::string what;
};

// One hatchwell process, fed steps one a line.
class Game : public testsupport::StreamedGame {
public:
    std::string err;  // its standard error, a file
    size_t errRead = 0;

    bool start(const Options& o, const std::string& data, const std::string& startTime, uint64_t seed, const std::string& errFile,
               const std::string& shots) {
        err = errFile;
        errRead = 0;
        // A clean close checks for leaks; a kill never gets that far.
        std::vector<std::string> env{"HW_RANDOM_SEED=" + std::to_string(seed % 2147483647), "HW_SHOTS=" + shots,
                                     "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0", "UBSAN_OPTIONS=print_stacktrace=1"};
        // The developer gallery, for the scenes the tour opens by its rows, in the game's own
        // environment: the development one would show the developer buttons, which random taps press.
        if (o.jumps) env.insert(env.end(), {"HW_GALLERY_LIVE=on", "HW_GALLERY=on"});
        return StreamedGame::start(o.exe, data, startTime, errFile, env);
    }
    // The answer line to one step, however long a busy machine takes while the game makes
    // progress; empty when the game ended or hung (*hang says where).
    std::string send(const Value& step, std::string* hang = nullptr) { return StreamedGame::send(platform::jsonEncode(step), hang); }
    // Waits for the end, as long as the game makes progress (its close saves, and checks for
    // leaks: minutes on a busy machine): the exit code, or 128 + the signal; -1 for a hang.
    int wait() {
        if (pid <= 0) return -1;
        const int code = testsupport::waitForExit(pid, watch, &hang);
        closePipes();
        pid = -1;
        return code;
    }
    std::string hang;  // where the last wait found the game hung
    int killHard() {
        if (pid > 0) ::kill(pid, SIGKILL);
        return wait();
    }
    // Ends the run as the player closing the game does: the steps end, the game saves and exits.
    int finish() {
        if (in >= 0) close(in);
        in = -1;
        return wait();
    }
    // Lines of its standard error since the last look.
    std::vector<std::string> newErrorLines() {
        std::vector<std::string> lines;
        std::ifstream f(err);
        f.seekg(static_cast<std::streamoff>(errRead));
        std::string l;
        while (std::getline(f, l)) {
            if (f.eof()) break;  // a line not finished yet
            errRead += l.size() + 1;
            lines.push_back(l);
        }
        return lines;
    }
};

// A visible object that takes touches, with its box on the screen.
struct Target {
    std::string name;
    double x0, y0, x1, y1;
};

void collect(const Value& n, std::vector<Target>& out, std::multiset<std::string>& sig, double alpha) {
    if (!n.isTable() || !n["isVisible"].toBool(true)) return;
    const double a = alpha * n["alpha"].toNumber(1);
    if (a <= 0.01) return;
    const Value b = n["bounds"];
    const bool box = b.isTable() && b.length() == 4;
    const auto r = [&](int i) { return std::round(b[i].toNumber() / 24); };
    const bool onScreen = box && b[3].toNumber() > 0 && b[1].toNumber() < 960 && b[4].toNumber() > 0 && b[2].toNumber() < 640;
    if (n["touchable"].toBool(false) && onScreen) {
        out.push_back({n["name"].toString(""), std::max(0.0, b[1].toNumber()), std::max(0.0, b[2].toNumber()),
                       std::min(960.0, b[3].toNumber()), std::min(640.0, b[4].toNumber())});
        sig.insert("T " + n["name"].toString("") + " " + std::to_string(r(1)) + "," + std::to_string(r(2)));
    }
    if (n["text"].isString() && onScreen) sig.insert("X " + n["text"].str());
    const Value kids = n["children"];
    for (size_t i = 1; kids.isTable() && i <= kids.length(); ++i) collect(kids[static_cast<int>(i)], out, sig, a);
}

struct Screen {
    std::vector<Target> targets;
    std::string signature;
};

Screen readScreen(const std::string& path) {
    Screen s;
    std::string text;
    if (!platform::readFile(path, text)) return s;
    std::multiset<std::string> sig;
    collect(platform::jsonDecode(text), s.targets, sig, 1);
    for (const auto& e : sig) s.signature += e + "\n";
    return s;
}

// A fault being mended elsewhere: its log line's text and what it is (tools/exercise/known.txt).
struct Known {
    std::string text, why;
};
std::vector<Known> knownFaults;

const Known* known(const std::string& line) {
    for (const auto& k : knownFaults)
        if (line.find(k.text) != std::string::npos) return &k;
    return nullptr;
}

void readKnown(const std::string& file) {
    std::ifstream f(file);
    std::string l;
    while (std::getline(f, l)) {
        if (l.empty() || l[0] == '#') continue;
        const auto tab = l.find('\t');
        knownFaults.push_back({l.substr(0, tab), tab == std::string::npos ? "" : l.substr(tab + 1)});
    }
}

class Run {
public:
    Run(const Options& o, uint64_t seed, const exercise::SaveKind& save, const std::string& saveDir, bool online)
        : o_(o), seed_(seed), save_(save), rng_(seed), online_(online) {
        dir_ = o.out + "/run-" + std::to_string(seed);
        data_ = dir_ + "/data";
        wall_ = 0;
        // A folder that cannot be made or a save that cannot be copied fails the run, and says so.
        std::error_code e;
        fs::remove_all(dir_, e);
        if (!e) fs::create_directories(dir_ + "/shots", e);
        if (e) setup_ = "the run's folder " + dir_ + " could not be made: " + e.message();
        else if (fs::copy(saveDir, data_, fs::copy_options::recursive, e); e)
            setup_ = "the save " + saveDir + " could not be copied to " + data_ + ": " + e.message();
    }

    // The failure, or empty when the run went well.
    std::string play() {
        if (!setup_.empty()) return setup_;
        try {
            startGame(save_.startTime);
            checkPaidAtStart();
            stepStart_ = report_;
            for (step_ = 1; step_ <= o_.steps; ++step_) act();
            const int code = game_.finish();
            checkErrors();
            if (code != 0) fail("the game ended with " + std::to_string(code) + " at its close" + (game_.hang.empty() ? "" : ": " + game_.hang));
        } catch (const Failure& f) {
            game_.killHard();
            return f.what;
        }
        return {};
    }
    const std::string& dir() const { return dir_; }
    int step() const { return step_; }
    const std::vector<std::string>& opened() const { return opened_; }  // the scenes its jumps opened, in order

private:
    const Options& o_;
    uint64_t seed_;
    exercise::SaveKind save_;
    std::mt19937_64 rng_;
    std::string dir_, data_;
    std::string setup_;  // why the run could not be set up
    Game game_;
    Value report_;  // the last answer's live record
    Screen screen_;
    double wall_;
    int step_ = 0, still_ = 0;
    bool online_ = false;                // a world answers: the visit is among the scenes
    std::vector<size_t> order_;          // the scenes' round (exercise::kScenes), drawn at the first jump
    size_t nextScene_ = 0;               // the next of the round
    std::vector<std::string> opened_;    // the scenes the jumps opened
    bool closed_ = false;  // the game closed itself (the back key at its root)
    std::set<std::string> reported_;  // the known faults met
    exercise::StepMoney stepMoney_;  // the wallet changes of the input step under way
    Value stepStart_;                // the answer before it
    exercise::Paid lastPaid_;        // what the last step took: a kill may cut it short
    std::vector<std::string> log_;  // the steps sent, for the failure's record

    double uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng_); }
    int pick(int n) { return static_cast<int>(std::uniform_int_distribution<int>(0, n - 1)(rng_)); }

    [[noreturn]] void fail(const std::string& what) {
        std::string shot;
        if (game_.pid > 0) {
            const std::string a = game_.send(tbl({{"screenshot", dir_ + "/failed.png"}}));
            if (a.rfind("ok", 0) == 0) shot = dir_ + "/failed.png";
        }
        std::ofstream(dir_ + "/steps.jsonl") << [&] {
            std::string all;
            for (const auto& l : log_) all += l + "\n";
            return all;
        }();
        throw Failure{what + (shot.empty() ? "" : "\n  screenshot: " + shot) + "\n  steps sent: " + dir_ + "/steps.jsonl" +
                      "\n  the game's log: " + dir_ + "/err.txt"};
    }

    void startGame(const std::string& startTime) {
        if (!game_.start(o_, data_, startTime, seed_, dir_ + "/err.txt", dir_ + "/shots")) fail("hatchwell could not be started");
        report_ = Value();
        // The first frames: the game loads, the first view enters.
        send(tbl({{"wait", 2000}}));
        look();
    }

    // One step to the game; the answer's report kept. A refused step is the exerciser's fault.
    Value send(const Value& step) {
        if (closed_) return Value();  // the game has ended; it is opened again after the step
        log_.push_back(platform::jsonEncode(step));
        std::string hang;
        const std::string a = game_.send(step, &hang);
        if (!hang.empty()) {
            game_.killHard();  // a hung game answers no screenshot either
            fail("frozen: no answer to " + platform::jsonEncode(step) + ": " + hang);
        }
        if (a.empty()) {
            const int code = game_.wait();
            checkErrors();
            fail("the game ended (" + std::to_string(code) + ") during " + platform::jsonEncode(step));
        }
        if (a.rfind("bad", 0) == 0) fail("the exerciser sent a step the game refused: " + a);
        checkErrors();
        if (a.rfind("exited", 0) == 0) closed_ = true;
        else if (a.rfind("ok", 0) != 0) return Value();  // a step that failed (a tap-text not found) goes on
        const auto sp = a.find(' ', a.find(' ') + 1);
        const Value now = sp == std::string::npos ? Value() : platform::jsonDecode(a.substr(sp + 1));
        if (now.isTable()) {
            if (now["view"].toString("") != report_["view"].toString("")) log_.push_back("# view " + now["view"].toString("none"));
            checkMoney(now);
            report_ = now;
            wall_ = now["wall"].toNumber(wall_);
        }
        return now;
    }

    void checkErrors() {
        for (const auto& l : game_.newErrorLines()) {
            const bool sanitizer = l.find("AddressSanitizer") != std::string::npos || l.find("LeakSanitizer") != std::string::npos ||
                                   l.find("runtime error:") != std::string::npos;
            if (sanitizer) fail("a sanitizer report: " + l);
            if (l.find("ERROR") == std::string::npos) continue;
            const Known* k = known(l);
            // A change the player saw and the file does not hold.
            if (!k && l.find("Unsaved change") != std::string::npos) fail("an unsaved change: " + l);
            if (!k) fail("an ERROR log line: " + l);
            if (reported_.insert(k->text).second)
                std::fprintf(stderr, "hw_exercise: known (seed %llu, step %d): %s: %s\n", static_cast<unsigned long long>(seed_), step_,
                             l.c_str(), k->why.c_str());
        }
    }

    // Coins and charms move only by what the game logged (each change of the wallet is reported
    // with its amount and its place), never below zero, and one input charges or pays once.
    void checkMoney(const Value& now) {
        if (const std::string f = exercise::moneyFault(report_, now); !f.empty()) fail(f);
        stepMoney_.add(now);
    }
    // One input has had its answer: it charged or paid each thing once.
    void endInput() {
        if (const std::string f = stepMoney_.fault(); !f.empty()) fail(f);
        lastPaid_ = exercise::paidStep(stepStart_, stepMoney_.changes());
        stepMoney_.clear();
        stepStart_ = report_;
    }

    void look() {
        if (closed_) return;
        const std::string tree = dir_ + "/tree.json";
        send(tbl({{"dump-tree", tree}}));
        screen_ = readScreen(tree);
    }

    void tap(double x, double y, double after) {
        send(tbl({{"touch", arr({std::round(x), std::round(y)})}, {"phase", "began"}}));
        send(tbl({{"wait", 50}}));
        send(tbl({{"touch", arr({std::round(x), std::round(y)})}, {"phase", "ended"}}));
        send(tbl({{"wait", after}}));
    }
    void tapTarget(const Target& t, double after) {
        tap(uniform(t.x0, std::max(t.x0 + 1, t.x1)), uniform(t.y0, std::max(t.y0 + 1, t.y1)), after);
    }
    void back(double after) {
        send(tbl({{"key", "back"}}));
        send(tbl({{"wait", after}}));
    }

    // The scenes random play seldom reaches from a save, each opened as the tour opens it: the
    // developer gallery's page and row (the graveyard, the death card, the wardrobe's edit mode, the
    // homeland panel), or for the visit the player's own road against the run's online world (the
    // street to the gate, the browser's random players, the first island): a visit of another
    // player's house, told by the game's report ("visit"). The play goes on there. A jump that does
    // not reach its scene fails the run.
    void jump() {
        if (order_.empty()) {
            // Each scene the run can reach once, in an order drawn from the seed; the visit only
            // where a world answers (one ticket a visit: once a run).
            for (size_t i = 0; i < exercise::kScenes.size(); ++i)
                if (online_ || !exercise::kScenes[i].visit) order_.push_back(i);
            for (size_t i = order_.size(); i > 1; --i) std::swap(order_[i - 1], order_[static_cast<size_t>(pick(static_cast<int>(i)))]);
        }
        size_t at;
        if (nextScene_ < order_.size()) {
            at = order_[nextScene_++];
        } else {
            do at = static_cast<size_t>(pick(static_cast<int>(exercise::kScenes.size())));
            while (exercise::kScenes[at].visit);
        }
        const exercise::Scene& scene = exercise::kScenes[at];
        log_.push_back(std::string("# to the ") + scene.name);
        if (scene.visit) {
            // A popup the game opens on its own meanwhile (a wizard's visit) is answered by the
            // back key first, as a player does, at each stop of the road.
            // The street swiped towards the gate (twice at most) until the gate is on the screen.
            std::optional<Target> gate;
            for (int swipe = 0; swipe < 2 && !gate; ++swipe) {
                clearPopups();
                send(tbl({{"touch", arr({900, 600})}, {"phase", "began"}}));
                for (int i = 1; i <= 12; ++i) {
                    send(tbl({{"wait", 17}}));
                    send(tbl({{"touch", arr({std::round(900 - 800.0 * i / 12), 600})}, {"phase", "moved"}}));
                }
                send(tbl({{"touch", arr({100, 600})}, {"phase", "ended"}}));
                send(tbl({{"wait", 1500}}));
                clearPopups();
                gate = shownBox("nestaraGate");
            }
            if (gate) tap((gate->x0 + gate->x1) / 2, (gate->y0 + gate->y1) / 2, 5000);
            clearPopups();
            // The gate opens where the player left the online world: the hub's station (its train)
            // leads on to the browser.
            if (report_["view"].toString("") == "vNestaraCentral") {
                look();
                if (const auto b = shownBox("btn_nestaraonline")) tap((b->x0 + b->x1) / 2, (b->y0 + b->y1) / 2, 8000);
            }
            clearPopups();
            send(tbl({{"tap-name", "randombtn"}}));
            send(tbl({{"wait", 800}}));
            clearPopups();
            tap(480, 330, 7000);
            // A while at the visited house: the clock brings back the ticket the visit took (the
            // meter counts down the hour at most), a change of the player's own during the visit.
            send(tbl({{"advance-clock", 3600}}));
            send(tbl({{"wait", 1500}}));
        } else {
            send(tbl({{"key", "f9"}}));
            send(tbl({{"wait", 800}}));
            send(tbl({{"tap-text", scene.page}}));
            send(tbl({{"wait", 800}}));
            send(tbl({{"tap-text", scene.row}}));
            send(tbl({{"wait", 3500}}));
            if (scene.then) {
                // The load's cover over a scene opened through it holds the touches a few seconds more.
                send(tbl({{"wait", 3000}}));
                send(tbl({{"tap-name", std::string(scene.then) == "dead egg" ? deadEggsBasket() : scene.then}}));
                send(tbl({{"wait", 3500}}));
            }
        }
        look();
        // The scene as the jump reached it, beside a failure's record.
        std::string file = scene.name;
        std::replace(file.begin(), file.end(), ' ', '-');
        send(tbl({{"screenshot", dir_ + "/jump-" + std::to_string(opened_.size() + 1) + "-" + file + ".png"}}));
        std::string text;
        platform::readFile(dir_ + "/tree.json", text);
        if (const std::string f = exercise::sceneMissed(scene, report_, platform::jsonDecode(text)); !f.empty())
            fail("the jump to the " + std::string(scene.name) + " did not reach it: " + f);
        opened_.push_back(scene.name);
    }

    // The back key on each popup open now (three at most), as a player answers one in the way.
    void clearPopups() {
        look();
        std::string text;
        double x = 0, y = 0;
        for (int i = 0; i < 3 && platform::readFile(dir_ + "/tree.json", text) && exercise::popupBodyTap(platform::jsonDecode(text), x, y);
             ++i) {
            back(1000);
            look();
        }
    }

    // The box of a part shown on the screen (the last dump), by its name; none when it is not shown.
    std::optional<Target> shownBox(const std::string& name) {
        std::string text;
        if (!platform::readFile(dir_ + "/tree.json", text)) return std::nullopt;
        std::optional<Target> found;
        std::function<void(const Value&)> walk = [&](const Value& n) {
            if (found || !n.isTable() || !n["isVisible"].toBool(true) || n["alpha"].toNumber(1) <= 0.01) return;
            const Value b = n["bounds"];
            if (n["name"].toString("") == name && b.isTable() && b.length() == 4 && b[3].toNumber() > 0 && b[1].toNumber() < 960 &&
                b[4].toNumber() > 0 && b[2].toNumber() < 640)
                found = Target{name, std::max(0.0, b[1].toNumber()), std::max(0.0, b[2].toNumber()), std::min(960.0, b[3].toNumber()),
                               std::min(640.0, b[4].toNumber())};
            const Value kids = n["children"];
            for (size_t i = 1; kids.isTable() && i <= kids.length(); ++i) walk(kids[static_cast<int>(i)]);
        };
        walk(platform::jsonDecode(text));
        return found;
    }

    // The nursery's basket of a dead egg, by its name there ("a basket: SLOT"), from the saved game
    // (the gallery's row saves the egg it makes).
    std::string deadEggsBasket() {
        const Value saved = testsupport::readSave(data_);
        std::string basket = "a basket: ?";
        // The graveyard's dead eggs (the died list, by id or as records) are in no basket.
        std::set<std::string> buried;
        if (saved["died"].isTable())
            saved["died"].table()->forEach([&](const Value& id, const Value& e) {
                buried.insert(id.isString() ? id.str() : e["_id"].toString(""));
                return true;
            });
        if (saved["eggs"].isTable())
            saved["eggs"].table()->forEach([&](const Value& id, const Value& e) {
                if (e["status"].toString("") != "dead" || buried.count(id.toString())) return true;
                basket = "a basket: " + std::to_string(static_cast<int>(e["slot"].toNumber(1)));
                return false;
            });
        return basket;
    }

    // From the neighbourhood at rest past the first-run tutorial, at home: F9 closes the popups and
    // drops the queued ones, so a jump elsewhere cut the game's own flows short (a death card's
    // offer, the tutorial's steps) and the gallery's samples met a scene waiting for what it dropped.
    bool jumpable() {
        if (report_["view"].toString("") != "vNhood" || report_["tut"]["tutAll"].toString("") != "done" || report_["visit"].isTable())
            return false;
        std::string text;
        double x = 0, y = 0;
        return platform::readFile(dir_ + "/tree.json", text) && !exercise::popupBodyTap(platform::jsonDecode(text), x, y);
    }

    // One input step of the run, then its checks.
    void act() {
        const std::string before = screen_.signature;
        // The gallery itself is a tool, not the game: its other rows are left alone.
        if (report_["view"].toString("") == "vDevGallery") {
            back(800);
            look();
            endInput();
            return;
        }
        // Until each scene has been opened once, a jump comes soon at the neighbourhood at rest (a
        // step in four there): at a step in fifty, the CI run's new seeds met none, and a run
        // reaches the neighbourhood at rest only so often.
        const bool roundLeft = order_.empty() || nextScene_ < order_.size();
        const bool soon = o_.jumps && roundLeft && jumpable() && pick(4) == 0;
        const int r = soon ? 93 : pick(100);
        bool input = true;
        if (r < 50 && !screen_.targets.empty()) {
            tapTarget(screen_.targets[static_cast<size_t>(pick(static_cast<int>(screen_.targets.size())))], uniform(200, 1500));
        } else if (r < 60) {
            tap(uniform(0, 960), uniform(0, 640), uniform(200, 1200));
        } else if (r < 68) {
            double x = uniform(0, 960), y = uniform(0, 640);
            send(tbl({{"touch", arr({std::round(x), std::round(y)})}, {"phase", "began"}}));
            for (int i = 0, n = 3 + pick(12); i < n; ++i) {
                x = std::clamp(x + uniform(-90, 90), 0.0, 960.0);
                y = std::clamp(y + uniform(-90, 90), 0.0, 640.0);
                send(tbl({{"wait", 34}}));
                send(tbl({{"touch", arr({std::round(x), std::round(y)})}, {"phase", "moved"}}));
            }
            send(tbl({{"touch", arr({std::round(x), std::round(y)})}, {"phase", "ended"}}));
            send(tbl({{"wait", uniform(200, 1000)}}));
        } else if (r < 71) {
            const double x1 = uniform(100, 860), y1 = uniform(100, 540), x2 = uniform(100, 860), y2 = uniform(100, 540);
            send(tbl({{"touch", arr({std::round(x1), std::round(y1)})}, {"phase", "began"}, {"id", 1}}));
            send(tbl({{"touch", arr({std::round(x2), std::round(y2)})}, {"phase", "began"}, {"id", 2}}));
            send(tbl({{"wait", 100}}));
            send(tbl({{"touch", arr({std::round((x1 + x2) / 2), std::round((y1 + y2) / 2)})}, {"phase", "moved"}, {"id", 2}}));
            send(tbl({{"wait", 100}}));
            send(tbl({{"touch", arr({std::round(x1), std::round(y1)})}, {"phase", "ended"}, {"id", 1}}));
            send(tbl({{"touch", arr({std::round((x1 + x2) / 2), std::round((y1 + y2) / 2)})}, {"phase", "ended"}, {"id", 2}}));
            send(tbl({{"wait", 500}}));
        } else if (r < 79) {
            back(uniform(300, 1200));
        } else if (r < 81) {
            static const char* const kTexts[] = {"Pip", "Zaru the Great", "a", "", "12345678901234567890123456789012", "Ünïcødé 卵"};
            send(tbl({{"text", kTexts[pick(6)]}}));
            send(tbl({{"wait", 300}}));
        } else if (r < 84) {
            send(tbl({{"tilt", arr({uniform(-1, 1), uniform(-1, 1), uniform(-1, 0)})}}));
            send(tbl({{"wait", uniform(100, 800)}}));
            input = false;
        } else if (r < 85) {
            send(tbl({{"shake", true}}));
            send(tbl({{"wait", 500}}));
            input = false;
        } else if (r < 88) {
            send(tbl({{"system", "suspend"}}));
            if (pick(2)) send(tbl({{"advance-clock", std::round(std::exp(uniform(std::log(60), std::log(3 * 86400))))}}));
            send(tbl({{"system", "resume"}}));
            send(tbl({{"wait", 1500}}));
            input = false;
        } else if (r < 90) {
            send(tbl({{"advance-clock", std::round(std::exp(uniform(std::log(60), std::log(2 * 86400))))}}));
            send(tbl({{"wait", 1000}}));
            input = false;
        } else if (r < 93) {
            killAndRestart();
            input = false;
        } else if (r < 95 && o_.jumps && jumpable()) {
            jump();
        } else {
            send(tbl({{"wait", uniform(1000, 5000)}}));
            input = false;
        }
        look();
        endInput();
        if (closed_) reopen();
        else checkPopupBody();
        checkVisitSaved();
        if (screen_.signature != before) still_ = 0;
        else if (input && ++still_ >= kStillSteps) probeStuck();
    }

    // Each popup met, once: a tap on its body away from its controls changes nothing behind it.
    void checkPopupBody() {
        std::string text;
        if (!platform::readFile(dir_ + "/tree.json", text)) return;
        const Value tree = platform::jsonDecode(text);
        double x = 0, y = 0;
        if (!exercise::popupBodyTap(tree, x, y) || !popupsChecked_.insert(screen_.signature).second) return;
        // The popup settled first: what its opening does to the screen behind (the wallet it
        // borrows, say) is not the tap's doing.
        log_.push_back("# popup settles");
        send(tbl({{"wait", 800}}));
        look();
        endInput();
        if (closed_ || !platform::readFile(dir_ + "/tree.json", text)) return;
        const Value settled = platform::jsonDecode(text);
        if (!exercise::popupBodyTap(settled, x, y)) return;
        const Value before = report_;
        log_.push_back("# popup body tap");
        tap(x, y, 600);
        look();
        endInput();
        if (closed_) return;
        platform::readFile(dir_ + "/tree.json", text);
        if (const std::string f = exercise::popupTapFault(settled, platform::jsonDecode(text), before, report_, o_.clock); !f.empty())
            fail(f);
    }
    std::set<std::string> popupsChecked_;

    // The game closed itself as a phone's app does at the back key on its root: it saved and ended
    // well, and the player opens it again on the same folder.
    void reopen() {
        closed_ = false;
        const Value shown = report_;
        const int code = game_.finish();
        checkErrors();
        if (code != 0) fail("the game closed itself and ended with " + std::to_string(code) + (game_.hang.empty() ? "" : ": " + game_.hang));
        log_.push_back("(closed; opened again)");
        startGame(testsupport::localIso(wall_ + 5));
        toFirstScene(shown);
        if (const std::string f = exercise::restartFault(shown, report_, lastPaid_); !f.empty()) fail("opened again after it closed itself: " + f);
    }

    // Never stuck: on a screen the last inputs left as it was, the back key (at most three times)
    // or a tap on a visible control changes it within a few seconds.
    void probeStuck() {
        still_ = 0;
        const std::string was = screen_.signature;
        for (int i = 0; i < 3; ++i) {
            back(1500);
            look();
            endInput();
            if (closed_) return reopen();
            if (screen_.signature != was) return;
        }
        const auto targets = screen_.targets;
        for (size_t i = 0; i < targets.size() && i < 12; ++i) {
            const Target& t = targets[i];
            tap((t.x0 + t.x1) / 2, (t.y0 + t.y1) / 2, 1500);
            look();
            endInput();
            if (screen_.signature != was) return;
        }
        send(tbl({{"wait", 3000}}));
        look();
        if (screen_.signature == was)
            fail("stuck: three back keys and a tap on each visible control (" + std::to_string(targets.size()) +
                 ") changed nothing on the screen");
    }

    // A paid hatch the game showed is delivered where the player goes first: past the title (its
    // play area), once the first scene has opened. The check then reads the game there.
    void toFirstScene(const Value& shown) {
        bool marked = false;
        if (shown["eggs"].isTable())
            shown["eggs"].table()->forEach([&](const Value&, const Value& e) {
                marked = marked || e["hatchPaid"].truthy();
                return !marked;
            });
        if (!marked) return;
        log_.push_back("# a paid hatch was shown: on to the first scene");
        tap(480, 300, 6000);
        look();
    }

    // A save that holds a paid hatch cut short (the `paid-hatch` save, a kill's): the game delivers
    // it where the player goes first, as after a kill of the run's own.
    void checkPaidAtStart() {
        const Value saved = testsupport::readSave(data_);
        if (!saved.isTable()) return;
        const Value shown = util::stepReport::summary(saved);
        toFirstScene(shown);
        if (const std::string f = exercise::paidHatchFault(shown, report_); !f.empty()) fail("at the start: " + f);
    }

    // The last step's frames have ended (its write handed over); a player takes longer to kill.
    // A write handed over may still be on its way to the disk (fsync is slow on a busy machine);
    // the check is that it was handed over, so this waits for the writer itself, as long as a
    // loaded machine may take (minutes: only a writer that hangs reaches it).
    void waitForTheWriter() {
        send(tbl({{"wait", 34}}));
        const auto writerBound = Clock::now() + testsupport::kStallBound;
        while (report_["writing"].toBool(false) && Clock::now() < writerBound) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            send(tbl({{"wait", 0}}));
        }
    }

    // During a visit the file is read back after every step, as a kill there would find it: the
    // player's own as the game shows it (each frame's end writes it) and nothing of the visited
    // player. A kill falls in a short visit seldom; what a visit writes is what it must get right.
    void checkVisitSaved() {
        if (closed_ || !report_["visit"].isTable()) return;
        waitForTheWriter();
        const Value saved = testsupport::readSave(data_);
        std::string f = exercise::visitFault(report_, saved);
        if (f.empty()) f = exercise::killFault(report_, saved.isTable() ? util::stepReport::summary(saved) : Value());
        if (!f.empty()) fail("during a visit, its save read back as a kill there would find it: " + f);
    }

    // A kill as a phone's system ends an app: SIGKILL, no word to the game. The saved game must
    // hold what the game showed (coins, charms, items, eggs with their needs, the eggs gone, the
    // creatures, the tutorial's steps), and the game must start again on it and go on.
    void killAndRestart() {
        waitForTheWriter();
        const Value shown = report_;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        log_.push_back("(SIGKILL)");
        const int code = game_.killHard();
        if (code != 128 + SIGKILL) fail("the kill ended the game with " + std::to_string(code));
        checkErrors();
        const Value saved = testsupport::readSave(data_);
        if (shown.isTable() && shown["coins"].isNumber())
            if (const std::string f = exercise::killFault(shown, saved.isTable() ? util::stepReport::summary(saved) : Value()); !f.empty())
                fail(f);
        // Killed during a visit: nothing of the visited player in the file.
        if (const std::string f = exercise::visitFault(shown, saved); !f.empty()) fail(f);
        // Opened again a little later.
        startGame(testsupport::localIso(wall_ + 5));
        toFirstScene(shown);
        if (const std::string f = exercise::restartFault(shown, report_, lastPaid_); !f.empty()) fail("after a kill: " + f);
    }
};

// A kept case: a seed, the save it found its fault on, and the steps it took to get there when more
// than a run's usual (0: the usual).
struct KeptSeed {
    uint64_t seed = 0;
    std::string save;
    int steps = 0;
    bool jumps = false;  // found with the scene jumps: played with them; the others as found, without
};

std::vector<KeptSeed> keptSeeds(const std::string& file) {
    std::vector<KeptSeed> seeds;
    std::ifstream f(file);
    std::string l;
    while (std::getline(f, l)) {
        if (l.empty() || l[0] == '#') continue;
        std::istringstream in(l);
        KeptSeed k;
        if (!(in >> k.seed >> k.save)) continue;
        for (std::string w; in >> w && w[0] != '#';) {
            if (w == "jumps") k.jumps = true;
            else if (w.find_first_not_of("0123456789") == std::string::npos) k.steps = std::stoi(w);
        }
        seeds.push_back(k);
    }
    return seeds;
}

int usage() {
    std::fprintf(stderr,
                 "usage: hw_exercise --exe HATCHWELL --out DIR --sources DIR [--seconds S] [--seed N] [--steps N] "
                 "[--save NAME] [--replay] [--saves DIR] [--jumps] [--keep]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> a(argv + 1, argv + argc);
    if (a.size() == 3 && a[0] == "--make-save") return exercise::makeSaveHere(a[1], a[2]);
    Options o;
    for (size_t i = 0; i < a.size(); ++i) {
        auto next = [&]() -> std::string { return i + 1 < a.size() ? a[++i] : std::string(); };
        if (a[i] == "--exe") o.exe = next();
        else if (a[i] == "--out") o.out = next();
        else if (a[i] == "--sources") o.sources = next();
        else if (a[i] == "--seconds") o.seconds = std::stod(next());
        else if (a[i] == "--seed") o.seed = std::stoull(next());
        else if (a[i] == "--steps") o.steps = std::stoi(next());
        else if (a[i] == "--save") o.only = next();
        else if (a[i] == "--skip") o.skip = next();
        else if (a[i] == "--replay") o.replay = true;
        else if (a[i] == "--saves") o.savesFrom = next();
        else if (a[i] == "--jumps") o.jumps = true;
        else if (a[i] == "--keep") o.keep = true;
        else return usage();
    }
    if (o.exe.empty() || o.out.empty() || o.sources.empty()) return usage();
    // The game's steps name files from its own folder of screenshots.
    o.out = fs::absolute(o.out).lexically_normal().string();
    o.exe = fs::absolute(o.exe).string();
    o.sources = fs::absolute(o.sources).string();
    o.clock = exercise::clockDrift(o.sources);
    std::string why;
    if (!util::installRequire(&why)) {
        std::fprintf(stderr, "hw_exercise: %s\n", why.c_str());
        return 2;
    }
    // Each call plays in a folder of its own (its saves and runs), so two exercisers on one build
    // folder never clear each other's files; a call that passes leaves nothing behind.
    const std::string base = o.out;
    o.out = base + "/call-" + std::to_string(::getpid());
    std::error_code made_e;
    fs::remove_all(o.out, made_e);
    fs::create_directories(o.out, made_e);
    if (made_e) {
        std::fprintf(stderr, "hw_exercise: the folder %s could not be made: %s\n", o.out.c_str(), made_e.message().c_str());
        return 1;
    }
    const std::string self = fs::canonical("/proc/self/exe").string();
    // The saves, made once a call. A replay takes the saves the run it replays was made on when
    // given them (--saves, as the failure's replay line names them); they are made again otherwise
    // (the build may have changed what the game writes).
    const std::string saves = o.savesFrom.empty() ? o.out + "/saves" : fs::absolute(o.savesFrom).string();
    auto saveFor = [&](uint64_t seed) -> const exercise::SaveKind& {
        if (!o.only.empty()) return *exercise::findSave(o.only);
        const auto& kinds = exercise::saveKinds();
        // A save left out (--skip: its fault is being mended elsewhere) gives its seeds to the next.
        size_t at = seed % kinds.size();
        if (!o.skip.empty() && o.skip == kinds[at].name) at = (at + 1) % kinds.size();
        return kinds[at];
    };
    std::set<std::string> made;
    auto ensure = [&](const exercise::SaveKind& k) {
        if (made.count(k.name) || (!o.savesFrom.empty() && fs::exists(saves + "/" + k.name))) return true;
        std::string e;
        if (!exercise::makeSave(k.name, saves + "/" + k.name, self, o.exe, o.sources, &e)) {
            std::fprintf(stderr, "hw_exercise: the save \"%s\" could not be made: %s\n", k.name, e.c_str());
            return false;
        }
        made.insert(k.name);
        return true;
    };
    if (!o.only.empty() && !exercise::findSave(o.only)) {
        std::fprintf(stderr, "hw_exercise: no save named %s\n", o.only.c_str());
        return 2;
    }
    // The seeds that found faults first (each once), then new ones from --seed on until the time
    // is spent; a replay runs --seed alone.
    std::vector<KeptSeed> seeds;
    if (!o.replay) seeds = keptSeeds(o.sources + "/tools/exercise/seeds.txt");
    readKnown(o.sources + "/tools/exercise/known.txt");
    // The time is the new seeds': it starts once the kept ones have run.
    std::optional<Clock::time_point> until;
    uint64_t nextSeed = o.seed;
    int runs = 0, jumpRuns = 0;
    bool onlineJumps = false;           // a run with jumps played against an online world
    std::map<std::string, int> opened;  // the scenes the jumps opened, how often
    for (size_t k = 0;; ++k) {
        uint64_t seed;
        const exercise::SaveKind* kept = nullptr;
        Options ro = o;
        if (o.replay) {
            if (k > 0) break;
            seed = o.seed;
        } else if (k < seeds.size()) {
            if (seeds[k].save == o.skip) continue;
            seed = seeds[k].seed;
            if (seeds[k].steps > 0) ro.steps = seeds[k].steps;
            // A kept seed replays the path it was found on: a jump draws from the seed.
            ro.jumps = seeds[k].jumps;
            kept = exercise::findSave(seeds[k].save);
            if (!kept) {
                std::fprintf(stderr, "hw_exercise: seeds.txt names no save \"%s\"\n", seeds[k].save.c_str());
                return 2;
            }
        } else {
            if (!until) until = Clock::now() + std::chrono::milliseconds(static_cast<int64_t>(o.seconds * 1000));
            if (Clock::now() >= *until) break;
            seed = nextSeed++;
        }
        const exercise::SaveKind& save = kept ? *kept : saveFor(seed);
        if (!ensure(save)) return 1;
        const auto t0 = Clock::now();
        // The online player plays against a test online world of the run's own.
        std::unique_ptr<testonline::World> world;
        if (std::string(save.name) == "online") {
            world = std::make_unique<testonline::World>();
            if (!world->start()) {
                std::fprintf(stderr, "hw_exercise: the test online world did not start\n");
                return 1;
            }
            setenv("HW_ONLINE_ADDRESS", world->address().c_str(), 1);
        } else {
            unsetenv("HW_ONLINE_ADDRESS");
        }
        Run run(ro, seed, save, saves + "/" + save.name, world != nullptr);
        const std::string failure = run.play();
        if (world) world->stop();
        ++runs;
        const double took = std::chrono::duration<double>(Clock::now() - t0).count();
        if (!failure.empty()) {
            std::fprintf(stderr,
                         "hw_exercise: FAILED: seed %llu, save \"%s\", step %d: %s\n  replay: scripts/exercise --replay %llu --save %s --steps %d --saves %s%s\n",
                         static_cast<unsigned long long>(seed), save.name, run.step(), failure.c_str(),
                         static_cast<unsigned long long>(seed), save.name, ro.steps, saves.c_str(), ro.jumps ? " --jumps" : "");
            return 1;
        }
        std::string jumped;
        for (const auto& scene : run.opened()) {
            jumped += (jumped.empty() ? "" : ", ") + scene;
            ++opened[scene];
        }
        if (ro.jumps) {
            ++jumpRuns;
            if (world) onlineJumps = true;
        }
        std::fprintf(stderr, "hw_exercise: seed %llu on \"%s\": %d steps, %s, %.0f s, passed\n", static_cast<unsigned long long>(seed),
                     save.name, ro.steps,
                     !ro.jumps ? "no jumps" : run.opened().empty() ? "no jump made" : ("jumps to the " + jumped).c_str(), took);
        if (!o.keep) fs::remove_all(run.dir());
    }
    std::fprintf(stderr, "hw_exercise: %d runs passed\n", runs);
    // The scenes the call's jumps opened: each of them, or the call fails and says which it never
    // reached (the visit needs a run on the online save, the only one a world answers).
    if (jumpRuns > 0) {
        std::string tally, never;
        for (const auto& scene : exercise::kScenes) {
            const int n = opened.count(scene.name) ? opened[scene.name] : 0;
            tally += std::string(tally.empty() ? "" : ", ") + scene.name + " " + std::to_string(n);
            if (n == 0 && (!scene.visit || onlineJumps)) never += std::string(never.empty() ? "" : ", ") + scene.name;
        }
        std::fprintf(stderr, "hw_exercise: the jumps opened: %s%s\n", tally.c_str(),
                     onlineJumps ? "" : " (no run with jumps on the online save: no visit tried)");
        if (!never.empty() && !o.replay) {
            std::fprintf(stderr, "hw_exercise: FAILED: the jumps of %d runs never opened the %s\n", jumpRuns, never.c_str());
            return 1;
        }
    }
    std::error_code gone;
    if (!o.keep) fs::remove_all(o.out, gone);
    return 0;
}

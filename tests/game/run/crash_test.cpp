// Killed at any moment of its first days, the game loses nothing the player saw happen.
//
// The journeys (tests/journeys/first-day.json, then returning.json on the folder it left), and a move
// to the enchanted castle (tools/scripts/nhood_move.json, on a save with the charms for it), are played
// once in this process, noting after every step what the session record holds: coins and charms,
// item counts and wear, each egg's status and stage, needs and dirt zones, the creatures, yards and
// houses, and the record's clock.
// Then, for each kill point of a table, hatchwell plays the journeys on a fresh folder and is ended
// with SIGKILL right after that step, or a moment into the wait that follows a change (inside the
// dialog it opened) (HW_KILL_AT_STEP, debug builds: once the saves handed over by then are on the
// disk; a write cut midway is the file writer's own fault tests' case). The save is
// read back by the game's own reader and the game started again on the folder: it loads (no damaged
// file set aside), and both hold what the record held at that step, or at a later one (the save the
// kill left with its needs, dirt and wear: a kill equals a clean exit there).
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/addons/addonTutorial.h"
#include "game/run/care_save.h"
#include "game/run/hatchwell_process.h"
#include "support/child_slots.h"
#include "support/child_watch.h"
#include "support/local_time.h"
#include "platform/app/headless.h"
#include "platform/app/rendering.h"
#include "platform/app/services.h"
#include "platform/physics/physics.h"

namespace {

namespace fs = std::filesystem;
using platform::Value;

// The legs of the run: the first day from an empty folder, the return on the folder it left, and the
// move from a save of its own.
struct Leg {
    const char* name;
    const char* script;  // within the sources
    const char* start;
};
const Leg kLegs[] = {{"first-day", "tests/journeys/first-day.json", "2027-03-01T09:00:00"},
                     {"returning", "tests/journeys/returning.json", "2027-03-06T18:00:00"},
                     {"house move", "tools/scripts/nhood_move.json", "2026-07-29T12:00:00"}};
enum { kFirstDay, kReturning, kMove };
std::string scriptOf(int leg) { return (fs::path(HW_SOURCE_DIR) / kLegs[leg].script).string(); }

// A record's element n of a list entry: the live record keys it by number, the file by its text.
Value at(const Value& entry, int n) {
    Value v = entry[n];
    return v.isNil() ? entry[std::to_string(n).c_str()] : v;
}

void eachOf(const Value& t, const std::function<void(const Value&, const Value&)>& f) {
    if (t.isTable())
        t.table()->forEach([&](const Value& k, const Value& v) {
            f(k, v);
            return true;
        });
}

struct Egg {
    std::string status, house;
    double stage = 0, basket = 0;
    bool operator==(const Egg&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Egg& e) {
    return o << e.status << ", stage " << e.stage << ", house " << e.house << " basket " << e.basket;
}

// What a session record holds that the player saw happen.
struct Holding {
    double coins = 0, charms = 0;
    std::map<std::string, double> items;      // item id -> count
    std::map<std::string, std::string> wear;  // item id -> the uses and the durability left
    std::map<std::string, std::string> care;  // egg id -> its needs, growth and dirt zones
    std::map<std::string, Egg> eggs;
    std::set<std::string> gone;               // the eggs that left the nursery (hatched or died)
    std::multiset<std::string> creatures;     // type, egg and yard of each creature
    size_t yards = 0;
    std::map<std::string, std::string> houses;  // the player's houses -> their state
    std::string houseType;
    double clock = 0;  // the newest `updated` of the user and the eggs

    bool operator==(const Holding& o) const { return holds(o, true); }
    bool operator!=(const Holding& o) const { return !(*this == o); }
    // With `cared`, the needs, dirt and wear too: a restart a minute later has moved the needs on.
    bool holds(const Holding& o, bool cared) const {
        return coins == o.coins && charms == o.charms && items == o.items && eggs == o.eggs && gone == o.gone &&
               creatures == o.creatures && yards == o.yards && houses == o.houses && houseType == o.houseType &&
               (!cared || (wear == o.wear && care == o.care));
    }

    static Holding of(const Value& rec) {
        Holding h;
        const Value user = rec["user"];
        h.coins = user["coins"].toNumber(0);
        h.charms = user["charms"].toNumber(0);
        h.clock = user["updated"].toNumber(0);
        eachOf(user["inv"], [&](const Value&, const Value& e) {
            if (const double n = at(e, 3).toNumber(0); n != 0) h.items[at(e, 1).toString("?")] += n;
            if (!at(e, 4).isNil() || !at(e, 6).isNil()) {
                std::ostringstream w;
                w << "uses " << at(e, 4).toString("-") << " durability " << at(e, 6).toString("-");
                h.wear[at(e, 1).toString("?")] += (h.wear[at(e, 1).toString("?")].empty() ? "" : "; ") + w.str();
            }
        });
        eachOf(rec["eggs"], [&](const Value& id, const Value& e) {
            h.eggs[id.toString()] = {e["status"].toString("?"), e["house_id"].toString(""), e["growthStage"].toNumber(0),
                                     e["slot"].toNumber(0)};
            h.clock = std::max(h.clock, e["updated"].toNumber(0));
            std::ostringstream c;
            for (const char* need : {"food", "mood", "energy", "jealousy", "clean1", "clean2", "clean3", "clean4", "hp", "growthLevel"})
                c << need << " " << e[need].toString("-") << " ";
            // Each zone's kind and tier (its place on the shell is drawn at random).
            for (int z = 1; z <= 4; ++z) {
                const Value zone = e["dirts"][("zone" + std::to_string(z)).c_str()];
                c << "zone" << z << " " << (zone.isTable() ? at(zone, 6).toString("?") + "/" + at(zone, 7).toString("?") : "-") << " ";
            }
            h.care[id.toString()] = c.str();
        });
        for (const char* list : {"hatched", "died"})
            eachOf(rec[list], [&](const Value& id, const Value& e) {
                h.gone.insert(std::string(list) + " " + (id.isString() ? id.str() : e["_id"].toString("?")));
            });
        eachOf(user["backyard"], [&](const Value&, const Value& yard) {
            ++h.yards;
            eachOf(yard["critters"], [&](const Value&, const Value& c) {
                std::ostringstream s;
                // The slot within the yard is drawn at random; the yard is the player's.
                s << c["id"].toString("?") << " of egg " << c["egg_id"].toString("") << " in yard " << c["yard"].toNumber(0);
                h.creatures.insert(s.str());
            });
        });
        eachOf(user["houses"], [&](const Value&, const Value& id) {
            h.houses[id.toString()] = rec["houses"][id.toString().c_str()]["state"].toString("?");
        });
        h.houseType = user["houseType"].toString("");
        return h;
    }

    // Each field as text, in order.
    std::vector<std::pair<const char*, std::string>> fields() const {
        auto num = [](double v) {
            std::ostringstream o;
            o << v;
            return o.str();
        };
        auto join = [](const auto& c) {
            std::ostringstream o;
            for (const auto& e : c) o << "[" << e << "]";
            return o.str();
        };
        auto joinMap = [](const auto& m) {
            std::ostringstream o;
            for (const auto& [k, v] : m) o << "[" << k << ": " << v << "]";
            return o.str();
        };
        return {{"coins", num(coins)},
                {"charms", num(charms)},
                {"items", joinMap(items)},
                {"wear", joinMap(wear)},
                {"needs and dirt", joinMap(care)},
                {"eggs", joinMap(eggs)},
                {"eggs gone", join(gone)},
                {"creatures", join(creatures)},
                {"yards", num(static_cast<double>(yards))},
                {"houses", joinMap(houses)},
                {"house type", houseType}};
    }
    // What differs from what the game held, one line a field.
    std::string differences(const Holding& want) const {
        std::ostringstream s;
        const auto got = fields(), wanted = want.fields();
        for (size_t i = 0; i < got.size(); ++i)
            if (got[i].second != wanted[i].second)
                s << "  " << got[i].first << ": saved " << got[i].second << ", the game held " << wanted[i].second << "\n";
        return s.str();
    }
};

void PrintTo(const Holding& h, std::ostream* os) {
    for (const auto& [name, text] : h.fields()) *os << name << " " << text << "; ";
}

// One step of the recorded run: the journey's step and what the record held after it.
struct Noted {
    int leg = kFirstDay;
    size_t step = 0;  // within its journey, 1-based
    Value action;
    Holding held;
    double wall = 0;  // the wall clock after it
};

bool runsFrames(const Value& action) { return action["wait"].isNumber(); }

// Plays the leg in this process as `hatchwell --headless` would, in the shipped environment,
// noting the record after every step.
bool record(const fs::path& dir, int leg, const fs::path& shots, std::vector<Noted>& out) {
    hwcare::resetGame();
    unsetenv("HW_ENV");
    unsetenv("HW_GALLERY");
    setenv(platform::app::kShotsVariable, shots.c_str(), 1);
    platform::setDataDir(dir.string());
    platform::installRenderer();
    // The shipped game, as the killed runs play it: the shop-keeper's rule table leads the first run.
    addons::addonTutorial::registersGameRules() = true;
    platform::app::CommandLine cl;
    cl.headless = true;
    cl.dataDir = dir.string();
    cl.script = scriptOf(leg);
    cl.startTime = kLegs[leg].start;
    if (!platform::app::parseLocalIsoTime(cl.startTime, cl.startSeconds)) return false;
    platform::testing::afterScriptStep() = [&](size_t index, const Value& step) {
        auto app = game::APP();
        Noted n{leg, index, step, {}, platform::engine().clock.wallSeconds()};
        if (app && app->manager) n.held = Holding::of(app->manager->session());
        out.push_back(std::move(n));
    };
    // As hatchwell starts the game: the services' pollers (physics, sounds, notifications) on the
    // run's fresh engine, and a physics world with no bodies or clock left from an earlier run.
    platform::physics::world().reset();
    const int code = platform::app::runHeadless(cl, [&] {
        platform::installServices({true, {}});
        EXPECT_TRUE(game::startApplication(cl));
    });
    platform::shutdownServices();
    platform::testing::afterScriptStep() = nullptr;
    addons::addonTutorial::registersGameRules() = false;
    unsetenv(platform::app::kShotsVariable);
    hwcare::resetGame();
    qvl1000::resetServices();
    platform::resetFolders();
    return code == 0;
}

// hatchwell run to its end with these arguments and extra environment, its output in logs.out and
// logs.err, its progress in logs.progress; the exit code, 128 + the signal that ended it, or -1 when
// it made no progress for minutes (*hang then says where it stopped): a loaded machine only slows it.
int runHatchwell(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv, const std::string& logs,
                 std::string* hang = nullptr) {
    testsupport::ChildWatch watch(logs + ".progress", {logs + ".out", logs + ".err"});
    testsupport::Spawn child{std::string(HW_BUILD_DIR) + "/hatchwell", args};
    child.set = extraEnv;
    child.set.push_back(watch.environment());
    child.unset = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "HW_ENV", "HW_GALLERY", "HW_KILL_AT_STEP", platform::app::kShotsVariable};
    child.open(1, logs + ".out", O_WRONLY | O_CREAT | O_TRUNC).open(2, logs + ".err", O_WRONLY | O_CREAT | O_TRUNC);
    const pid_t pid = child.start();
    if (pid <= 0) return -1;
    watch.setPid(pid);
    return testsupport::waitForExit(pid, watch, hang);
}

// A returning player's save with the 10,000 charms the castle costs, made by the game a minute
// before the leg starts.
bool writeMovingSave(const fs::path& dir) {
    hwcare::resetGame();
    platform::setDataDir(dir.string());
    platform::app::CommandLine cl;
    cl.headless = true;
    cl.dataDir = dir.string();
    cl.frames = 1;
    cl.startTime = kLegs[kMove].start;
    if (!platform::app::parseLocalIsoTime(cl.startTime, cl.startSeconds)) return false;
    cl.startSeconds -= 60;
    bool made = false;
    const int code = platform::app::runHeadless(cl, [&] {
        if (!game::startApplication(cl)) return;
        auto app = game::APP();
        auto user = app->manager->sessionUser();
        for (const char* f : {"tutIntro", "tutNursery", "tutGame", "tutBackyard", "tutAll"}) user->sess(f, "done");
        user->unlockBasket(1);
        user->adjustCharms(platform::tbl({{"charms", 10000}}));
        app->manager->saveAll();
        made = true;
    });
    hwcare::resetGame();
    qvl1000::resetServices();
    platform::resetFolders();
    return made && code == 0;
}

// One kill point: after this step of the whole run (the returning journey's steps follow the first),
// or this many milliseconds into it, a wait.
struct KillPoint {
    size_t at = 0;  // index into the recorded run
    double into = 0;
    std::string why;
    // The first recorded state the save may hold: inside a wait, the one before it.
    size_t from() const { return into > 0 ? at - 1 : at; }
};

// The kinds of care seen between two notes of an egg: a need that rose by more than a decay's tick
// takes ("food", "clean2" ...), a dirt zone that changed ("zones").
std::set<std::string> careSeen(const std::string& before, const std::string& now) {
    std::set<std::string> kinds;
    std::istringstream a(before), b(now);
    std::string ka, va, kb, vb;
    while (a >> ka >> va && b >> kb >> vb) {
        if (ka.rfind("zone", 0) == 0) {
            if (va != vb) kinds.insert("zones");
            continue;
        }
        const double x = std::strtod(va.c_str(), nullptr), y = std::strtod(vb.c_str(), nullptr);
        if (ka != "growthLevel" && y - x > 1000) kinds.insert(ka);
    }
    return kinds;
}

class HatchwellCrash : public hwrun::HatchwellProcess {
protected:
    std::vector<Noted> run;           // the legs one after the other
    size_t legStart[std::size(kLegs) + 1] = {};  // where each leg's steps begin in it, then its end
    // Where the states that may follow step i end: the move starts from a save of its own.
    size_t followersEnd(size_t i) const { return run[i].leg == kMove ? run.size() : legStart[kMove]; }

    // The kill points: right after each purchase, reward, growth, hatch, adoption, release and
    // house move and the first use of each item (at the end of the frames that follow it; after a
    // touch also early inside the long wait that follows, where the dialog or animation it started
    // plays), in the background after each suspend, and at least one in every stretch of 200 steps.
    std::vector<KillPoint> killPoints() const {
        std::map<std::pair<size_t, double>, std::string> points;
        std::set<std::string> usedOnce;
        auto afterFrames = [&](size_t i) {
            while (i < run.size() && !runsFrames(run[i].action)) ++i;
            return i;
        };
        auto add = [&](size_t i, const std::string& why, double into = 0) {
            if (i >= run.size()) return;
            auto& w = points[{i, into}];
            w += (w.empty() ? "" : ", ") + why;
        };
        // Inside a wait: early, a moment after the frame that started it.
        constexpr double kInside = 250, kLongWait = 1000;
        for (size_t i = 0; i < run.size(); ++i) {
            const Holding& now = run[i].held;
            if (run[i].action["system"] == Value("suspend")) add(i, "in the background");
            if (i == 0 || i == legStart[kMove]) {
                add(afterFrames(i), i == 0 ? "the new game's first save" : "the move's first step");
                continue;
            }
            const Holding& before = run[i - 1].held;
            std::vector<std::string> what;
            if (now.coins < before.coins || now.charms < before.charms) what.push_back("purchase");
            else if (now.coins > before.coins || now.charms > before.charms) what.push_back("reward");
            for (const auto& [item, count] : before.items)
                if (now.items.count(item) ? now.items.at(item) < count : true)
                    if (usedOnce.insert(std::string(kLegs[run[i].leg].name) + " " + item).second)
                        what.push_back("first use of " + item);
            for (const auto& [id, egg] : now.eggs) {
                auto was = before.eggs.find(id);
                if (was == before.eggs.end()) what.push_back("adoption");
                else if (egg.status != was->second.status) what.push_back(egg.status == "hatched" ? "hatch" : "egg " + egg.status);
                else if (egg.stage != was->second.stage) what.push_back("growth");
                else if (!(egg == was->second)) what.push_back("house move");
            }
            if (now.creatures.size() < before.creatures.size()) what.push_back("release");
            else if (now.creatures != before.creatures) what.push_back("creature placed");
            if (now.houses != before.houses || now.houseType != before.houseType) what.push_back("house move");
            // The first care of each kind in each leg: a need that jumps up, a dirt zone washed or
            // splashed, an item worn down (a kill right after "Squeaky clean!" once lost the wash).
            const std::string leg = kLegs[run[i].leg].name;
            if (now.wear != before.wear && usedOnce.insert(leg + " wear").second) what.push_back("first wear");
            for (const auto& [id, care] : now.care)
                if (auto was = before.care.find(id); was != before.care.end())
                    for (const auto& kind : careSeen(was->second, care))
                        if (usedOnce.insert(leg + " care " + kind).second) what.push_back("first care of " + kind);
            const size_t j = afterFrames(i);
            const bool inside = j > i && j < run.size() && run[j].action["wait"].toNumber(0) >= kLongWait;
            for (const auto& w : what) {
                const std::string at = w + " at " + kLegs[run[i].leg].name + " step " + std::to_string(run[i].step);
                add(j, at);
                if (inside) add(j, at + ", inside the wait after it", kInside);
            }
        }
        // Stretches of 200 steps within each leg; the last one may be shorter.
        for (size_t leg = 0; leg < std::size(kLegs); ++leg)
            for (size_t from = legStart[leg], end = legStart[leg + 1]; from < end; from += 200) {
                const size_t to = std::min(end, from + 200);
                if (auto p = points.lower_bound({from, 0.0}); p != points.end() && p->first.first < to) continue;
                size_t i = afterFrames(from + (to - from) / 2);
                if (i >= to) i = afterFrames(from);
                if (i < to) add(i, "in the stretch");
            }
        std::vector<KillPoint> out;
        for (const auto& [where, why] : points) out.push_back({where.first, where.second, why});
        return out;
    }
};

TEST_F(HatchwellCrash, KilledAtAnyPointOfTheJourneysTheSaveHoldsWhatThePlayerSaw) {
#ifdef NDEBUG
    GTEST_SKIP() << "the kill point (HW_KILL_AT_STEP) is honoured by debug builds only";
#endif
    // The folder the first day leaves, played by hatchwell itself while the run is recorded in
    // this process: the returning journey's kills start there, the move's from its own save.
    const std::string firstDay = path("first-day"), moving = path("moving");
    fs::create_directories(firstDay);
    // Each run its own folder of screenshots: the runs side by side write the same names.
    auto shotsIn = [](const std::string& folder) {
        fs::create_directories(folder);
        return std::string(platform::app::kShotsVariable) + "=" + folder;
    };
    const std::string firstDayShots = shotsIn(path("first-day-shots"));
    shotsIn(path("shots"));
    int firstDayCode = -1;
    std::string firstDayHang;
    std::thread firstDayRun([&] {
        firstDayCode = runHatchwell({"--headless", "--data-dir", firstDay, "--start-time", kLegs[kFirstDay].start, "--script",
                                     scriptOf(kFirstDay)},
                                    {firstDayShots}, path("first-day-log"), &firstDayHang);
    });
    ASSERT_TRUE(writeMovingSave(moving));
    fs::copy(moving, path("recorded-move"), fs::copy_options::recursive);
    bool recorded = true;
    for (int leg = 0; leg < static_cast<int>(std::size(kLegs)) && recorded; ++leg) {
        legStart[leg] = run.size();
        recorded = record(path(leg == kMove ? "recorded-move" : "recorded"), leg, path("shots"), run);
        EXPECT_TRUE(recorded) << kLegs[leg].name << " did not play";
    }
    legStart[std::size(kLegs)] = run.size();
    firstDayRun.join();
    ASSERT_TRUE(recorded);
    ASSERT_EQ(firstDayCode, 0) << firstDayHang;
    const size_t firstDaySteps = legStart[kReturning];
    {
        const Holding left = Holding::of(readBack(firstDay));
        EXPECT_EQ(left, run[firstDaySteps - 1].held) << "hatchwell plays the journey as it was recorded\n"
                                                     << left.differences(run[firstDaySteps - 1].held);
    }

    const std::vector<KillPoint> points = killPoints();
    // The first day grows the egg: one kill lands inside the grow dialog, before its explosion.
    EXPECT_TRUE(std::any_of(points.begin(), points.end(), [](const KillPoint& p) {
        return p.into > 0 && p.why.find("growth at first-day") != std::string::npos;
    })) << "no kill inside the wait after a growth";
    struct Outcome {
        int killed = -1, restarted = -1;
        std::string folder, hang;  // where a run that hung stopped
    };
    std::vector<Outcome> outcomes(points.size());
    std::atomic<size_t> next{0};
    // As many games at once as the machine's idle cores and memory hold now (a sanitized game
    // takes a core and near two gigabytes), the two processors the test runner gives the test at
    // least, and no more than the memory it gives the test holds.
    testsupport::ChildSlots slots(1, 2.0, 2);
    auto worker = [&] {
        for (size_t k; (k = next++) < points.size();) {
            testsupport::ChildSlot slot(slots);
            const Noted& n = run[points[k].at];
            Outcome& o = outcomes[k];
            o.folder = path("kill-" + std::to_string(points[k].at + 1) +
                            (points[k].into > 0 ? "+" + std::to_string(static_cast<int>(points[k].into)) : ""));
            std::error_code ec;
            if (n.leg == kFirstDay) fs::create_directories(o.folder, ec);
            else fs::copy(n.leg == kReturning ? firstDay : moving, o.folder, fs::copy_options::recursive, ec);
            std::string killAt = std::to_string(n.step);
            if (points[k].into > 0) killAt += "+" + std::to_string(static_cast<int>(points[k].into));
            std::vector<std::string> env{shotsIn(o.folder + "-shots"), "HW_KILL_AT_STEP=" + killAt};
            o.killed = runHatchwell({"--headless", "--data-dir", o.folder, "--start-time", kLegs[n.leg].start, "--script",
                                     scriptOf(n.leg)},
                                    env, o.folder + "-kill", &o.hang);
            // The save as the kill left it, kept aside; the game then starts again on the folder a
            // minute later.
            fs::copy(o.folder, o.folder + "-left", fs::copy_options::recursive, ec);
            // (Its leak check, a second a run, is the other run tests' business.)
            std::string hang;
            o.restarted = runHatchwell({"--headless", "--data-dir", o.folder, "--start-time", testsupport::localIso(n.wall + 60), "--frames", "10"},
                                       {"ASAN_OPTIONS=detect_leaks=0"}, o.folder + "-restart", &hang);
            if (o.hang.empty() && !hang.empty()) o.hang = "the restart " + hang;
        }
    };
    std::vector<std::thread> workers;
    for (int i = 0; i < slots.ceiling(); ++i) workers.emplace_back(worker);
    for (auto& w : workers) w.join();
    std::printf("kill runs: at most %d at once on %d cores\n", slots.most(), testsupport::MachineLoad::cores());

    for (size_t k = 0; k < points.size(); ++k) {
        const Noted& n = run[points[k].at];
        const Noted& least = run[points[k].from()];
        const Outcome& o = outcomes[k];
        const std::string inside = points[k].into > 0 ? " " + std::to_string(static_cast<int>(points[k].into)) + " ms into" : "";
        SCOPED_TRACE(std::string(kLegs[n.leg].name) + inside + " step " + std::to_string(n.step) + " " + platform::jsonEncode(n.action) + " (" + points[k].why + ")");
        std::string err;
        platform::readFile(o.folder + "-kill.err", err);
        ASSERT_EQ(o.killed, 128 + SIGKILL) << "the run did not reach its kill point" << (o.hang.empty() ? "" : ": " + o.hang) << "\n"
                                           << err;

        // Read back as the kill left it, then as the restarted game left it.
        for (const auto& [folder, what] : {std::pair{o.folder + "-left", "the save the kill left"}, {o.folder, "the save after a restart"}}) {
            SCOPED_TRACE(what);
            for (const auto& name : names(folder))
                EXPECT_EQ(name.find(".damaged-"), std::string::npos) << "a damaged file was set aside: " << name;
            const Value saved = readBack(folder);
            ASSERT_TRUE(saved.isTable()) << "the save does not load";
            const Holding got = Holding::of(saved);
            bool found = false;
            // The save the kill left must equal a clean exit's there, needs, dirt and wear included.
            const bool cared = folder == o.folder + "-left";
            for (size_t s = points[k].from(); s < followersEnd(points[k].at) && !found; ++s) found = got.holds(run[s].held, cared);
            EXPECT_TRUE(found) << "the save holds neither that step's state nor a later one\n" << got.differences(least.held);
            EXPECT_GE(got.clock, least.held.clock) << "the saved clock went backwards";
        }
        std::string restartErr;
        platform::readFile(o.folder + "-restart.err", restartErr);
        EXPECT_EQ(o.restarted, 0) << o.hang << "\n" << restartErr;
    }
}

}  // namespace

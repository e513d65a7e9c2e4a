// A new player's first days as the shipped game plays them (no developer environment, no gallery):
// tests/journeys/first-day.json from an empty data folder, then tests/journeys/returning.json on
// the folder it left. Each run goes through the same headless runner as `hatchwell --headless`;
// at the journey's stops the game saves and the folder is copied, and afterwards every copy is read
// back by the game itself (its session loader) and checked against what the player did. Every
// change of the wallet is recorded on the way, so the saved coins are checked against the ledger.
//
// The screenshots go to $HW_SHOTS when it is set, else to build/.../journey_shots; look at them
// whenever a journey changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/fresh_start.h"
#include "framework/qvl1000/qvGlobals.h"
#include "framework/qvl1000/qvServices.h"
#include "framework/qvl1000/ui/qvViewBase.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/app/Application.h"
#include "game/addons/addonDialog.h"
#include "game/addons/addonTutorial.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/app/main_app.h"
#include "game/widgets/popups/base.h"
#include "game/util/l10n.h"
#include "game/addons/push.h"
#include "game/util/require.h"
#include "game/data/shell.h"
#include "platform/app/cli.h"
#include "platform/app/headless.h"
#include "platform/app/rendering.h"
#include "platform/core/engine.h"
#include "platform/core/files.h"
#include "platform/core/modules.h"
#include "platform/core/runtime.h"
#include "platform/display/display.h"
#include "platform/value/json.h"
#include "platform/net/http.h"
#include "game/addons/stubMatLibrary.h"
#include "support/online_world.h"
#include "platform/physics/physics.h"
#include "platform/app/services.h"

namespace {

namespace fs = std::filesystem;
using platform::Value;

void resetEverything() {
    testsupport::resetEngine();
    addons::addonDialog::reset();
    popups::resetEngine();
    util::l10n::reset();
    util::shell::resetHooks();
    data::models::resetAppSession();
}

// One change of the coins, as the wallet announced it.
struct CoinChange {
    double delta = 0, balance = 0;
    std::string source;
};

struct RunResult {
    int code = -1;
    std::vector<CoinChange> coins, charms;
    std::vector<std::string> views;  // every scene entered, in order
    std::map<std::string, size_t> marks;       // stop -> coin changes made before it
    std::map<std::string, double> stopTimes;   // stop -> the wall clock there (seconds)
    std::vector<double> resumeTimes;           // the wall clock at each resume
    double endTime = 0;
    int pushRegistrations = -1;                // the push service's registrations asked in the run
    std::vector<std::string> errors;           // the lines logged at error level
    // The sum of the coin changes before the stop ("" = the whole run); of the spendings only.
    double coinsUntil(const std::string& stop) const { return total(stop, false); }
    double spentUntil(const std::string& stop) const { return total(stop, true); }
    double total(const std::string& stop, bool spent) const {
        const size_t n = stop.empty() ? coins.size() : marks.at(stop);
        double t = 0;
        for (size_t i = 0; i < n; ++i)
            if (!spent || coins[i].delta < 0) t += coins[i].delta;
        return t;
    }
};

// Runs the journey on the folder as `hatchwell --headless --data-dir dir --start-time start
// --script script` would, in the shipped environment. At each step that writes one of the stop
// screenshots (its name ends in "-" + name + ".png"), the game saves and the folder is copied to
// stops[name]; at a stop listed in kills it is copied as a kill there leaves it: no save asked, only
// the writes already under way finish.
RunResult runJourney(const fs::path& dir, const fs::path& script, const std::string& start,
                     const std::map<std::string, fs::path>& stops = {}, const std::set<std::string>& kills = {}) {
    resetEverything();
    unsetenv("HW_ENV");
    unsetenv("HW_GALLERY");
    platform::setDataDir(dir.string());
    platform::installRenderer();
    platform::app::CommandLine cl;
    cl.headless = true;
    cl.dataDir = dir.string();
    cl.script = script.string();
    cl.startTime = start;
    EXPECT_TRUE(platform::app::parseLocalIsoTime(start, cl.startSeconds));
    RunResult r;
    std::vector<platform::ListenerId> listeners;
    platform::testing::afterScriptStep() = [&](size_t, const Value& step) {
        if (step["system"] == Value("resume")) r.resumeTimes.push_back(platform::engine().clock.wallSeconds());
        if (!step["screenshot"].isString()) return;
        const std::string shot = step["screenshot"].str();
        auto it = std::find_if(stops.begin(), stops.end(), [&](const auto& s) {
            const std::string end = "-" + s.first + ".png";
            return shot.size() > end.size() && shot.compare(shot.size() - end.size(), end.size(), end) == 0;
        });
        auto app = game::APP();
        if (it == stops.end() || !app || !app->manager) return;
        if (!kills.count(it->first)) app->manager->saveAll(true);
        app->manager->waitForSaves();
        fs::remove_all(it->second);
        fs::copy(dir, it->second, fs::copy_options::recursive);
        r.marks[it->first] = r.coins.size();
        r.stopTimes[it->first] = platform::engine().clock.wallSeconds();
    };
    // As hatchwell starts the game: the services' pollers (physics, sounds, notifications, the
    // network) on the run's fresh engine, and a physics world with nothing left from an earlier run.
    platform::physics::world().reset();
    r.code = platform::app::runHeadless(cl, [&] {
        platform::installServices({true, {}});
        // The end of the run: the wall clock as the game exits (read when the run is over).
        listeners.push_back(platform::runtime().addEventListener("system", [&r](const Value& e) -> Value {
            if (e["type"].toString() != "applicationExit") return {};
            r.endTime = platform::engine().clock.wallSeconds();
            if (auto app = game::APP(); app && app->push) r.pushRegistrations = app->push->registrations;
            return {};
        }));
        ASSERT_TRUE(game::startApplication(cl));
        auto& events = platform::runtime();
        listeners.push_back(events.addEventListener("coinupdate", [&r](const Value& e) -> Value {
            if (!e["delta"].isNumber()) return {};
            // The wallet's two purses: coins (source "user") and charms (source "bank").
            if (e["charms"].isNumber()) r.charms.push_back({e["delta"].toNumber(), e["charms"].toNumber(), e["customsrc"].toString("")});
            else r.coins.push_back({e["delta"].toNumber(), e["coins"].toNumber(), e["customsrc"].toString("")});
            return {};
        }));
        listeners.push_back(events.addEventListener("lmLogEvent", [&r](const Value& e) -> Value {
            if (e["level"].toNumber(9) <= 1) r.errors.push_back(e["message"].toString(""));
            return {};
        }));
        listeners.push_back(events.addEventListener("evtViewOpened", [&r](const Value& e) -> Value {
            if (auto v = e["view"].as<qvl1000::qvViewBase>()) r.views.push_back(v->name);
            return {};
        }));
    });
    platform::shutdownServices();
    platform::testing::afterScriptStep() = nullptr;
    resetEverything();
    qvl1000::resetServices();
    return r;
}

// What a saved folder holds, as the game reads it at start (on a copy, so the folder itself stays
// as the journey left it).
struct Saved {
    bool loaded = false;
    double coins = 0, charms = 0, totaleggs = 0;
    double firstAdoptions = 0;  // the marker rule's count of adoptions after the tutorial
    Value sess, itemsUsed, encyc, yard1, inv, nestara;
    Value local;  // the session record's local settings (the rules' counters, the script's progress)
    struct Egg {
        std::string id, name, type, status;
        double stage = 0, growth = 0;
        std::map<std::string, double> needs;  // food, mood, energy
        std::string creator = {};  // a shared egg's MultiplayerCreator and MultiplayerId
        Value sharedId = {};
    };
    std::vector<Egg> eggs;  // the house's eggs
    // For the first egg, what the catch-up computes for a later time: each need, and the growth.
    std::map<std::string, double> predicted;
    double predictedGrowth = 0;
    // Pieces of an item in the inventory (an entry is {id, table, count, uses, ...}).
    double count(const std::string& item) const {
        double n = 0;
        for (size_t i = 1; inv.isTable() && i <= inv.length(); ++i)
            if (inv[static_cast<int>(i)][1].toString() == item) n += inv[static_cast<int>(i)][3].toNumber(0);
        return n;
    }
};

// at: the wall clock the folder was saved at; predictTo: a later time for the catch-up's figures.
Saved readSaved(const fs::path& dir, double at, double predictTo = 0) {
    const fs::path copy = dir.string() + "-read";
    fs::remove_all(copy);
    fs::copy(dir, copy, fs::copy_options::recursive);
    resetEverything();
    platform::setDataDir(copy.string());
    platform::app::CommandLine cl;
    cl.headless = true;
    cl.dataDir = copy.string();
    cl.frames = 1;
    if (at > 0) {
        cl.startTime = "given";
        cl.startSeconds = at;
    }
    Saved s;
    platform::app::runHeadless(cl, [&] {
        ASSERT_TRUE(game::startApplication(cl));
        auto app = game::APP();
        auto user = app && app->manager ? app->manager->sessionUser() : nullptr;
        if (!user) return;
        s.loaded = true;
        s.coins = user->getCoins();
        s.charms = user->getCharms();
        s.totaleggs = user->data["totaleggs"].toNumber(0);
        s.firstAdoptions = app->manager->getLSItem("FirstNonTutorialAdoptioncompleted").toNumber(0);
        auto deep = [](const Value& v) { return v.isTable() ? Value(v.table()->deepCopy()) : v; };
        s.sess = deep(user->data["sess"]);
        s.nestara = deep(user->data["nestara"]);
        s.local = deep(app->manager->session());
        s.itemsUsed = deep(user->data["itemsUsed"]);
        s.encyc = deep(user->data["encyc"]);
        s.inv = deep(user->data["inv"]);
        s.yard1 = deep(user->getBackyard(Value(1)));
        for (const auto& e : user->getEggs()) {
            if (!e || !e->data.isTable()) continue;
            const Value& d = e->data;
            Saved::Egg egg{e->_id, d["name"].toString(""), d["eggtype"].toString(d["type"].toString("")), e->getStatus(),
                           d["growthStage"].toNumber(0), d["growthLevel"].toNumber(0), {}};
            for (const char* need : {"food", "mood", "energy"}) egg.needs[need] = e->stat(need).toNumber(-1);
            if (predictTo > 0 && s.eggs.empty())
                for (const char* need : {"mood", "energy", "food"}) {
                    data::models::modelEgg::StatOptions o;
                    o.stat = need;
                    o.endtime = predictTo;
                    const auto [value, growth] = e->calculateStat(o);
                    s.predicted[need] = value;
                    s.predictedGrowth += growth;
                }
            egg.creator = d["MultiplayerCreator"].toString("");
            egg.sharedId = d["MultiplayerId"];
            s.eggs.push_back(egg);
        }
    });
    resetEverything();
    qvl1000::resetServices();
    fs::remove_all(copy);
    return s;
}

// The first run's end in its saved file: the next egg Dot adopted and named in the house, the
// tutorial done, the first adoption after it counted once, Pip in the yard.
void expectTheFirstRunEnded(const Saved& end) {
    ASSERT_TRUE(end.loaded);
    ASSERT_EQ(end.eggs.size(), 1u);
    EXPECT_EQ(end.eggs[0].name, "Dot");
    EXPECT_EQ(end.totaleggs, 2);
    EXPECT_EQ(end.sess["tutAll"], Value("done"));
    EXPECT_EQ(end.firstAdoptions, 1);
    EXPECT_EQ(end.yard1["critters"].length(), 1u);
}

// A shipped data file, decoded.
Value dataFile(const char* path) {
    std::string text, why;
    Value v;
    EXPECT_TRUE(platform::readFile((fs::path(HW_SOURCE_DIR) / path).string(), text, &why)) << why;
    EXPECT_TRUE(platform::jsonDecode(text, v)) << path;
    return v;
}

// The English lines of the first-run rules of the shipped rule table (its rows 1, 3 to 34, 105,
// 108 and 109): every text their steps give the shop-keeper.
std::vector<std::string> firstRunLines() {
    const Value rules = dataFile("assets/data/tutorial/tutorialrules.json")["data"]["rules"];
    const Value english = dataFile("assets/data/l10n/en.json")["data"]["data"];
    std::vector<std::string> lines;
    for (size_t row = 1; row <= rules.length(); ++row) {
        if (row == 2 || (row > 34 && row != 105 && row != 108 && row != 109)) continue;
        const Value rule = rules[static_cast<int>(row)];
        for (const char* part : {"action", "finished"})
            for (size_t i = 1; i <= rule[part].length(); ++i)
                if (const Value key = rule[part][static_cast<int>(i)]["text"]; key.isString())
                    lines.push_back(english[key].toString(key.str()));
    }
    return lines;
}

// The lines the shop-keeper's bubbles show in a dumped tree: each bubble shown (it and every
// parent visible, none faded out), its words joined.
void collectLines(const Value& n, bool shown, bool inBubble, std::string& words, std::vector<std::string>& out) {
    shown = shown && n["isVisible"].truthy() && n["alpha"].toNumber(1) > 0;
    if (!shown) return;
    const std::string name = n["name"].toString("");
    const bool bubble = !inBubble && (name == "zaruBubble" || name == "zaruBubbleButton");
    std::string own;
    std::string& into = bubble ? own : words;
    if ((inBubble || bubble) && n["text"].isString()) into += n["text"].str();
    const Value kids = n["children"];
    for (size_t i = 1; i <= kids.length(); ++i) collectLines(kids[static_cast<int>(i)], shown, inBubble || bubble, into, out);
    if (!bubble) return;
    std::string line;  // the words' spaces collapsed, trimmed
    for (char c : own)
        if (c != ' ' || (!line.empty() && line.back() != ' ')) line += c;
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out.push_back(line);
}
std::vector<std::string> shownLines(const Value& tree) {
    std::vector<std::string> out;
    std::string words;
    collectLines(tree, true, false, words, out);
    return out;
}
// Whether a node of that name is shown in a dumped tree (it and every parent visible, none faded).
bool shownNode(const Value& n, const std::string& name, bool shown = true) {
    shown = shown && n["isVisible"].truthy() && n["alpha"].toNumber(1) > 0;
    if (n["name"].toString("") == name) return shown;
    const Value kids = n["children"];
    for (size_t i = 1; i <= kids.length(); ++i)
        if (shownNode(kids[static_cast<int>(i)], name, shown)) return true;
    return false;
}

// A dumped tree (a screenshot's `dump-tree`), or nil.
Value readTree(const fs::path& file) {
    std::string text, why;
    Value root;
    EXPECT_TRUE(platform::readFile(file.string(), text, &why)) << why;
    EXPECT_TRUE(platform::jsonDecode(text, root)) << file;
    return root;
}

// The journey with a tree dump after each of its screenshots, written to dir; the dumps (in dir,
// named after the screenshots) are listed in trees.
fs::path withTrees(const fs::path& script, const fs::path& dir, std::vector<fs::path>& trees) {
    std::string text, why;
    EXPECT_TRUE(platform::readFile(script.string(), text, &why)) << why;
    Value all, steps = Value(platform::Table::make());
    EXPECT_TRUE(platform::jsonDecode(text, all));
    for (size_t i = 1; i <= all.length(); ++i) {
        const Value step = all[static_cast<int>(i)];
        steps.table()->append(step);
        if (!step["screenshot"].isString()) continue;
        trees.push_back(dir / fs::path(step["screenshot"].str()).replace_extension(".json").filename());
        steps.table()->append(platform::tbl({{"dump-tree", trees.back().string()}}));
    }
    const fs::path file = dir / ("trees-" + script.filename().string());
    EXPECT_TRUE(platform::writeFile(file.string(), platform::jsonEncode(steps)));
    return file;
}

class Journeys : public ::testing::Test {
protected:
    fs::path out, shots;
    void SetUp() override {
        // One folder a test: ctest runs the two journeys side by side.
        out = fs::path(HW_BUILD_DIR) / "journeys" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(out);
        fs::create_directories(out);
        const char* env = std::getenv(platform::app::kShotsVariable);
        shots = env && *env ? fs::path(env) : fs::path(HW_BUILD_DIR) / "journey_shots";
        fs::create_directories(shots);
        setenv(platform::app::kShotsVariable, shots.string().c_str(), 1);
        std::string why;
        ASSERT_TRUE(util::installRequire(&why)) << why;
        // The shipped game: the shop-keeper's rule table leads the first run.
        addons::addonTutorial::registersGameRules() = true;
    }
    void TearDown() override {
        addons::addonTutorial::registersGameRules() = false;
        util::uninstallRequire();
        platform::resetFolders();
    }
    static fs::path script(const char* name) { return fs::path(HW_SOURCE_DIR) / "tests/journeys" / name; }
};

}  // namespace

// The way to the first egg, then the return: the first-day journey up to the care scene (its
// first steps, as a script of their own), then the returning journey on the folder it left.
TEST_F(Journeys, FromAnEmptyFolderToTheFirstEggThenTheReturn) {
    const fs::path data = out / "first";
    fs::create_directories(data);
    // The first-day journey's steps up to the care scene's first screenshot.
    std::string text, why;
    ASSERT_TRUE(platform::readFile(script("first-day.json").string(), text, &why)) << why;
    Value all, steps = Value(platform::Table::make());
    ASSERT_TRUE(platform::jsonDecode(text, all));
    for (size_t i = 1; i <= all.length(); ++i) {
        steps.table()->append(all[static_cast<int>(i)]);
        const std::string shot = all[static_cast<int>(i)]["screenshot"].toString("");
        if (shot.size() > 9 && shot.compare(shot.size() - 9, 9, "-care.png") == 0) break;
    }
    const fs::path prefix = out / "first-day-to-care.json";
    ASSERT_TRUE(platform::writeFile(prefix.string(), platform::jsonEncode(steps)));
    RunResult first = runJourney(data, prefix, "2027-03-01T09:00:00");
    ASSERT_EQ(first.code, 0);
    const std::vector<std::string> way = {"vSplash", "vTutorialIntro", "vNursery", "vGame"};
    EXPECT_EQ(first.views, way) << "the story, the cinematic, the nursery, the first care";

    // Saved as the player left it: the cinematic's one egg, named as typed, in the tutorial basket;
    // no coin moved; the intro seen (the first care's bathroom marks it), the nursery's lesson
    // done, the first care under way.
    const Saved end = readSaved(data, first.endTime);
    ASSERT_TRUE(end.loaded);
    ASSERT_EQ(end.eggs.size(), 1u);
    EXPECT_EQ(end.eggs[0].name, "Pip");
    EXPECT_EQ(end.eggs[0].type, "normal");
    EXPECT_EQ(end.eggs[0].stage, 1);
    EXPECT_EQ(end.coins, 1000);
    EXPECT_TRUE(first.coins.empty()) << "no coin moved";
    EXPECT_EQ(end.sess["tutIntro"], Value("done"));
    EXPECT_EQ(end.sess["tutNursery"], Value("doneStage1"));
    EXPECT_TRUE(end.sess["tutAll"].isNil());
    EXPECT_TRUE(end.sess["tutGame"].isNil()) << "before the meal nothing of the first care is stored";
    EXPECT_EQ(end.totaleggs, 1);
    EXPECT_EQ(end.yard1["critters"].length(), 0u);

    // The return: the title leads back to the first care (the lesson starts again in the
    // bathroom); nothing is spent and nothing is lost.
    std::map<std::string, fs::path> back;
    back["after-title"] = out / "first-stop-after-title";
    RunResult second = runJourney(data, script("returning.json"), "2027-03-01T18:00:00", back);
    ASSERT_EQ(second.code, 0);
    const std::vector<std::string> again = {"vSplash", "vTitle", "vGame"};
    EXPECT_EQ(second.views, again);
    const Saved at = readSaved(back["after-title"], second.stopTimes["after-title"]);
    ASSERT_EQ(at.eggs.size(), 1u);
    EXPECT_EQ(at.eggs[0].id, end.eggs[0].id);
    EXPECT_EQ(at.coins, 1000 + second.coinsUntil("after-title"));
    EXPECT_EQ(second.spentUntil(""), 0);
}

// The first care's shelf: after the sticker the hygiene tab pulses and the shelf opens by itself,
// and a tap on the tab while it pulses opens it too (the pulse's end once stopped the shelf's slide).
TEST_F(Journeys, TheFirstCareShelfOpensAfterTheSticker) {
    std::string text, why;
    ASSERT_TRUE(platform::readFile(script("first-day.json").string(), text, &why)) << why;
    Value all, base = Value(platform::Table::make());
    ASSERT_TRUE(platform::jsonDecode(text, all));
    // The journey's steps up to the first care's screenshot.
    for (size_t i = 1; i <= all.length(); ++i) {
        base.table()->append(all[static_cast<int>(i)]);
        if (all[static_cast<int>(i)]["screenshot"].toString("").find("-first-care.png") != std::string::npos) break;
    }
    // The x of the shelf's group in a dumped tree (0 when open), or nil without one.
    std::function<Value(const Value&)> shelfX = [&](const Value& n) -> Value {
        if (n["name"].toString("") == "inventory") return n["x"];
        const Value kids = n["children"];
        for (size_t i = 1; i <= kids.length(); ++i)
            if (Value x = shelfX(kids[static_cast<int>(i)]); !x.isNil()) return x;
        return {};
    };
    auto touch = [](double x, double y, const char* phase) {
        return platform::tbl({{"touch", platform::arr({x, y})}, {"phase", phase}});
    };
    auto wait = [](double ms) { return platform::tbl({{"wait", ms}}); };
    for (const bool tapTab : {false, true}) {
        SCOPED_TRACE(tapTab ? "tapped tab" : "opened by itself");
        const fs::path data = out / (tapTab ? "shelf-tap" : "shelf-self");
        fs::create_directories(data);
        Value steps = Value(platform::Table::make());
        for (size_t i = 1; i <= base.length(); ++i) steps.table()->append(base[static_cast<int>(i)]);
        // The sticker (where it landed, or where it was thrown from when it has not fallen), then a
        // wait past the pulse's start (and, untapped, past the shelf's opening).
        for (Value v : {touch(385, 560, "began"), touch(385, 560, "ended"), wait(300), touch(480, 320, "began"),
                        touch(480, 320, "ended"), wait(tapTab ? 6000 : 16000)})
            steps.table()->append(v);
        if (tapTab)
            for (Value v : {touch(30, 80, "began"), touch(30, 80, "ended"), wait(1500)}) steps.table()->append(v);
        steps.table()->append(platform::tbl({{"screenshot", tapTab ? "first-day-shelf-tap.png" : "first-day-shelf-self.png"}}));
        const fs::path tree = out / (tapTab ? "shelf-tap.json" : "shelf-self.json");
        steps.table()->append(platform::tbl({{"dump-tree", tree.string()}}));
        const fs::path file = out / (tapTab ? "first-day-shelf-tap.json" : "first-day-shelf-self.json");
        ASSERT_TRUE(platform::writeFile(file.string(), platform::jsonEncode(steps)));
        RunResult run = runJourney(data, file, "2027-03-01T09:00:00");
        ASSERT_EQ(run.code, 0);
        std::string dumped;
        ASSERT_TRUE(platform::readFile(tree.string(), dumped, &why)) << why;
        Value root;
        ASSERT_TRUE(platform::jsonDecode(dumped, root));
        const Value x = shelfX(root);
        ASSERT_TRUE(x.isNumber()) << "the care scene has its shelf";
        EXPECT_EQ(x.toNumber(), 0) << "the shelf is open";
    }
}

// The whole first day from an empty folder: the story, the cinematic that makes and names the egg,
// the nursery, the first care's lessons (sticker, sponge, room bar, meal, grow, playroom, tickle,
// insta-hatch), the hatch, the backyard, the shop-keeper's button back to the nursery and the next
// adoption, which ends the tutorial; then the return from the title, which goes to the
// neighbourhood.
TEST_F(Journeys, AFirstDayFromAnEmptyFolderThenTheReturn) {
    const fs::path data = out / "data";
    fs::create_directories(data);
    std::map<std::string, fs::path> stops;
    for (const char* s : {"first-care", "backyard"}) stops[s] = out / (std::string("stop-") + s);
    std::vector<fs::path> dayTrees;
    RunResult first = runJourney(data, withTrees(script("first-day.json"), out, dayTrees), "2027-03-01T09:00:00", stops);
    ASSERT_EQ(first.code, 0);
    const std::vector<std::string> way = {"vSplash", "vTutorialIntro", "vNursery", "vGame", "vBackyard",
                                          "vNursery", "vAdoption", "vAdoptionPen", "vGame"};
    // The shop-keeper at the stops: the bust with the line of the step met, the ring and the tap
    // where the step points; at the story, the cinematic, the hatch and the shop no bubble of his.
    // (Between two steps his last line stays, as the table leaves it.)
    {
        const Value english = dataFile("assets/data/l10n/en.json")["data"]["data"];
        const struct {
            const char* stop;
            const char* line;  // a text key, or none shown
            bool points;       // the ring and the tap shown
        } met[] = {
            {"story", nullptr, false},
            {"cinematic", nullptr, false},
            {"egg-hint", nullptr, false},
            {"naming", nullptr, false},
            {"speech", nullptr, false},
            {"door-pulse", nullptr, false},
            {"nursery", nullptr, false},
            {"first-care", "TUT_ZARU_STICKER", false},
            {"clean", "TUT_ZARU_CLEAN", false},
            {"inventory", "TUT_ZARU_INVENTORY_01", false},
            {"navigation", "TUT_ZARU_SUPERNAV", true},
            {"feed", "TUT_ZARU_FEED", false},
            {"food-shelf", "TUT_ZARU_INVENTORY_02", false},
            {"growth", "TUT_ZARU_GROWTH", false},
            {"to-the-playroom", "TUT_ZARU_NAV", true},
            {"tickle", "TUT_ZARU_TICKLE", false},
            {"tickled", "TUT_ZARU_METERS", false},
            {"insta-hatch-tooltip", "TUT_ZARU_OPEN_TOOLTIP", true},
            {"insta-hatch", "TUT_ZARU_INSTAHATCH", true},
            {"hatching", nullptr, false},
            {"backyard", "TUT_ZARU_GET_STARTED", false},
            {"nursery-again", "TUT_ZARU_ADOPT", true},
            {"adoption", nullptr, false},
            {"pen", nullptr, false},
            {"tutorial-over", "TUT_ZARU_OVER", false},
        };
        size_t found = 0;
        for (const auto& tree : dayTrees) {
            const std::string name = tree.filename().string();
            const auto* m = std::find_if(std::begin(met), std::end(met), [&](const auto& x) {
                const std::string end = std::string("-") + x.stop + ".json";
                return name.size() > end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0;
            });
            if (m == std::end(met)) continue;
            SCOPED_TRACE(name);
            ++found;
            const Value root = readTree(tree);
            const std::vector<std::string> lines = shownLines(root);
            if (!m->line) {
                EXPECT_TRUE(lines.empty()) << lines.front();
                continue;
            }
            EXPECT_EQ(lines, std::vector<std::string>{english[m->line].str()});
            EXPECT_TRUE(shownNode(root, "zaru")) << "the bust";
            EXPECT_EQ(shownNode(root, "glowingCircle"), m->points) << "the ring";
            EXPECT_EQ(shownNode(root, "gesture"), m->points) << "the tap";
        }
        EXPECT_EQ(found, std::size(met)) << "every stop of the table is in the journey";
    }
    EXPECT_EQ(first.views, way) << "the story, the cinematic, the nursery, the first care, the backyard, the nursery, "
                                   "the shop, the pen, the new egg's care";
    // The lesson's apple and its tickle request are looked up where they are (the tutorial's own
    // table; a microgame is no item): no item is missing on the way.
    for (const auto& line : first.errors) EXPECT_EQ(line.find("Unable to load item"), std::string::npos) << line;

    // In the first care: the cinematic's one egg, named as typed, counted once; the intro seen, the
    // nursery's lesson done; nothing of the first care stored yet, no coin moved.
    const Saved care = readSaved(stops["first-care"], first.stopTimes["first-care"]);
    ASSERT_TRUE(care.loaded);
    ASSERT_EQ(care.eggs.size(), 1u);
    EXPECT_EQ(care.eggs[0].name, "Pip");
    EXPECT_EQ(care.eggs[0].type, "normal");
    EXPECT_EQ(care.totaleggs, 1);
    EXPECT_EQ(care.sess["tutIntro"], Value("done"));
    EXPECT_EQ(care.sess["tutNursery"], Value("doneStage1"));
    EXPECT_TRUE(care.sess["tutGame"].isNil());
    EXPECT_EQ(care.coins, 1000);
    EXPECT_EQ(care.charms, 0);

    // In the backyard: Pip hatched and left the house for yard 1, listed once in the encyclopaedia;
    // the first care and the backyard's lesson are done, the insta-hatch step marked; the charms the
    // lesson gave paid for the insta-hatch, none left and none taken twice; every coin change is in
    // the save.
    const Saved yard = readSaved(stops["backyard"], first.stopTimes["backyard"]);
    ASSERT_TRUE(yard.loaded);
    EXPECT_TRUE(yard.eggs.empty());
    const Value critters = yard.yard1["critters"];
    ASSERT_EQ(critters.length(), 1u);
    EXPECT_EQ(critters[1]["egg_id"].toString(), care.eggs[0].id);
    const Value released = yard.encyc["releasedeggs"];
    ASSERT_EQ(released.length(), 1u);
    EXPECT_EQ(released[1]["name"].toString(), "Pip");
    EXPECT_EQ(released[1]["eggtype"].toString(), "normal");
    EXPECT_EQ(yard.totaleggs, 1);
    EXPECT_EQ(yard.sess["tutGame"], Value("done"));
    EXPECT_EQ(yard.sess["tutBackyard"], Value("done"));
    EXPECT_EQ(yard.sess["tutGameFlag"], Value("endGrow"));
    EXPECT_TRUE(yard.sess["tutAll"].isNil()) << "the next adoption ends the tutorial";
    EXPECT_EQ(yard.charms, 0);
    std::vector<double> charmMoves;
    for (const auto& c : first.charms) charmMoves.push_back(c.delta);
    EXPECT_EQ(charmMoves, (std::vector<double>{200, -200})) << "given once by the lesson, spent once on the insta-hatch";
    EXPECT_EQ(yard.coins, 1000 + first.coinsUntil("backyard"));
    EXPECT_EQ(first.spentUntil(""), 0) << "the first day's items and the next egg cost nothing";

    // At the end, the next egg Dot in the house: the tutorial done, the first adoption after it
    // counted once, Pip still in the yard, the wallet as the ledger says.
    const Saved end = readSaved(data, first.endTime);
    expectTheFirstRunEnded(end);
    if (HasFatalFailure()) return;
    EXPECT_EQ(end.coins, 1000 + first.coinsUntil(""));
    // The script of the first care ended and forgot its progress; the device registered for pushes
    // once in the whole day (the nursery opened twice), and the save says so, so no restart asks
    // again.
    EXPECT_TRUE(end.local["script.IntroTutorial"].isNil()) << end.local["script.IntroTutorial"].toString("");
    EXPECT_EQ(first.pushRegistrations, 1);
    EXPECT_EQ(end.local["RegisterNotificationscompleted"], Value(1));

    // The return: the title goes to the neighbourhood; nothing is spent, Pip and Dot are where
    // they were.
    std::map<std::string, fs::path> back;
    back["after-title"] = out / "stop-after-title";
    std::vector<fs::path> trees;
    RunResult second = runJourney(data, withTrees(script("returning.json"), out, trees), "2027-03-02T18:00:00", back);
    ASSERT_EQ(second.code, 0);
    const std::vector<std::string> again = {"vSplash", "vTitle", "vNhood"};
    EXPECT_EQ(second.views, again);
    // The first run is over: at none of the return's stops does the shop-keeper say a line of it.
    const std::vector<std::string> firstRun = firstRunLines();
    ASSERT_FALSE(firstRun.empty());
    ASSERT_FALSE(trees.empty());
    for (const auto& tree : trees)
        for (const auto& line : shownLines(readTree(tree)))
            EXPECT_EQ(std::count(firstRun.begin(), firstRun.end(), line), 0) << tree.filename() << ": " << line;
    const Saved home = readSaved(back["after-title"], second.stopTimes["after-title"]);
    ASSERT_TRUE(home.loaded);
    EXPECT_EQ(home.yard1["critters"].length(), 1u);
    EXPECT_EQ(home.yard1["critters"][1]["egg_id"].toString(), care.eggs[0].id);
    ASSERT_EQ(home.eggs.size(), 1u);
    EXPECT_EQ(home.eggs[0].id, end.eggs[0].id);
    EXPECT_EQ(home.encyc["releasedeggs"].length(), 1u);
    EXPECT_EQ(home.coins, end.coins + second.coinsUntil("after-title"));
    EXPECT_EQ(second.spentUntil(""), 0);
    EXPECT_EQ(second.pushRegistrations, 0) << "registered once, on the first day";
}

namespace {

// The steps of a journey file from just after the screenshot ending in "-from.png" (all when from is
// empty) up to and including the one ending in "-to.png".
Value stepsOf(const fs::path& file, const std::string& from, const std::string& to) {
    std::string text, why;
    EXPECT_TRUE(platform::readFile(file.string(), text, &why)) << why;
    Value all, out = Value(platform::Table::make());
    EXPECT_TRUE(platform::jsonDecode(text, all));
    bool on = from.empty();
    for (size_t i = 1; i <= all.length(); ++i) {
        const Value step = all[static_cast<int>(i)];
        const std::string shot = step["screenshot"].toString("");
        if (on) out.table()->append(step);
        if (!to.empty() && on && shot.find("-" + to + ".png") != std::string::npos) break;
        if (!on && shot.find("-" + from + ".png") != std::string::npos) on = true;
    }
    return out;
}

// The shipped avatar of a hatched creature's key (the egg type and personality, "normalcute"), as the
// avatar table names it ("normal_cute"): its number, counted from 1; 0 without one.
double avatarOf(const std::string& hatchedKey) {
    std::string text, why;
    EXPECT_TRUE(platform::readFile((fs::path(HW_SOURCE_DIR) / "assets/data/icons.json").string(), text, &why)) << why;
    Value icons;
    EXPECT_TRUE(platform::jsonDecode(text, icons));
    const Value defs = icons["data"]["avatarIconDefs"];
    for (size_t i = 1; i <= defs.length(); ++i) {
        std::string key = defs[static_cast<int>(i)]["key"].toString("");
        key.erase(std::remove(key.begin(), key.end(), '_'), key.end());
        if (key == hatchedKey) return static_cast<double>(i);
    }
    return 0;
}

// The English text of a key, as the shipped table has it.
std::string englishText(const char* key) {
    std::string text, why;
    EXPECT_TRUE(platform::readFile((fs::path(HW_SOURCE_DIR) / "assets/data/l10n/en.json").string(), text, &why)) << why;
    Value table;
    EXPECT_TRUE(platform::jsonDecode(text, table));
    return table["data"]["data"][key].toString("");
}

// The first node of the tree named so (depth first), or nil; whether any node shows the text or
// the picture.
Value findNode(const Value& n, const std::string& name) {
    if (n["name"].toString("") == name) return n;
    const Value kids = n["children"];
    for (size_t i = 1; i <= kids.length(); ++i)
        if (Value found = findNode(kids[static_cast<int>(i)], name); !found.isNil()) return found;
    return {};
}

bool anyNode(const Value& n, const char* field, const std::string& value) {
    if (!value.empty() && n[field].toString("") == value) return true;
    const Value kids = n["children"];
    for (size_t i = 1; i <= kids.length(); ++i)
        if (anyNode(kids[static_cast<int>(i)], field, value)) return true;
    return false;
}
bool hasText(const Value& n, const std::string& text) { return anyNode(n, "text", text); }
bool hasImage(const Value& n, const std::string& image) { return anyNode(n, "image", image); }

bool hasNode(const Value& n, const std::string& name) {
    if (n["name"].toString("") == name) return true;
    const Value kids = n["children"];
    for (size_t i = 1; i <= kids.length(); ++i)
        if (hasNode(kids[static_cast<int>(i)], name)) return true;
    return false;
}


}  // namespace

// A new player who leaves the game part-way through the first day and starts it again: the saves
// are the ones the first-day journey writes at its stops, and each start goes on as the first run
// says (the cinematic again while the intro is not done, without the touch and the naming once the
// egg is named; the care scene at the step its flag names, with the shop-keeper's last line again;
// the neighbourhood's tutorial at the house).
TEST_F(Journeys, AFirstDayLeftPartWayResumesWhereItsSaveSays) {
    const fs::path day = script("first-day.json");
    auto story = [] {
        Value s = Value(platform::Table::make());
        for (Value v : {platform::tbl({{"wait", 1200}}), platform::tbl({{"tap-key", "DOWNLOAD_ENTER"}}), platform::tbl({{"wait", 9500}})})
            s.table()->append(v);
        return s;
    };
    auto join = [](Value a, const Value& b) {
        for (size_t i = 1; i <= b.length(); ++i) a.table()->append(b[static_cast<int>(i)]);
        return a;
    };
    const Value english = dataFile("assets/data/l10n/en.json")["data"]["data"];
    const Value returning = stepsOf(script("returning.json"), "", "");
    const Value hood = stepsOf(script("first-day-hood.json"), "", "");
    // Back in the backyard: the shop-keeper's button (once his bubble is up) leads to the nursery,
    // from where the first day's way to the neighbourhood goes on.
    Value toTheHood = join(Value(platform::Table::make()), returning);
    toTheHood.table()->append(platform::tbl({{"wait", 3000}}));
    toTheHood = join(join(toTheHood, stepsOf(day, "backyard", "nursery-again")), hood);
    // The hatch a kill interrupted starts as the care scene opens; its continue comes as late as on
    // the first day.
    Value toTheHatch = Value(platform::Table::make());
    toTheHatch.table()->append(platform::tbl({{"wait", 2500}}));
    const struct {
        const char* name;
        const char* stop;  // the first-day screenshot the save is taken at
        Value resume;      // what the returning player does
        std::vector<std::string> views;
        const char* room;  // the care scene's room at the end, or none
        Value tutIntro, tutGame;
        const char* line = nullptr;  // the shop-keeper's line at the end (a text key), or none shown
        bool points = false;         // with the ring and the tap of its step
        bool hatched = false;        // Pip is in the backyard, the house has no egg
        Value tutHood = {};
        bool killed = false;         // the save is what a kill at the stop leaves
    } cases[] = {
        // Left 3 s into the cinematic: the egg exists; the cinematic plays in full and names it.
        {"mid-cinematic", "cinematic", stepsOf(day, "", "nursery"), {"vSplash", "vTutorialIntro", "vNursery"}, nullptr,
         Value("named"), Value()},
        // Left after the naming: no touch and no popup; the shop-keeper's lines and the door.
        {"named", "speech", join(story(), stepsOf(day, "speech", "nursery")), {"vSplash", "vTutorialIntro", "vNursery"},
         nullptr, Value("named"), Value()},
        // Left in the first care's bathroom: the title goes back to the care scene and the lesson,
        // whose last line is said again.
        {"first care", "first-care", returning, {"vSplash", "vTitle", "vGame"}, "sv_bathroom", Value("done"), Value(),
         "TUT_ZARU_STICKER", false},
        // Left just after the cleaning: the line that sends the egg to the kitchen again, pointing
        // at the room bar's button.
        {"cleaned", "navigation", returning, {"vSplash", "vTitle", "vGame"}, "sv_bathroom", Value("done"), Value(),
         "TUT_ZARU_SUPERNAV", true},
        {"startEating", "food-shelf", returning, {"vSplash", "vTitle", "vGame"}, "sv_kitchen", Value("done"),
         Value("startEating"), "TUT_ZARU_FEED", false},
        {"startTickle", "tickle", returning, {"vSplash", "vTitle", "vGame"}, "sv_playroom", Value("done"),
         Value("startTickle"), "TUT_ZARU_TICKLE", false},
        // Killed 3 s into the hatch the insta-hatch paid for: the start finishes that hatch (no
        // second price, no tickling again) and the backyard follows with Pip.
        {"paid hatch", "hatching", join(join(toTheHatch, returning), stepsOf(day, "hatching", "backyard")),
         {"vSplash", "vTitle", "vGame", "vBackyard"}, nullptr, Value("done"), Value("done"), "TUT_ZARU_GET_STARTED", false,
         true, Value(), true},
        // Left after entering the house from the neighbourhood's tutorial: the title leads to the
        // backyard, its button to the nursery; back in the neighbourhood the tutorial goes on at
        // the house: the dock stays shut, the house opens, the flag stays.
        {"enterhouse", "house", toTheHood, {"vSplash", "vTitle", "vBackyard", "vNursery", "vNhood", "vNursery"}, nullptr,
         Value("done"), Value("done"), "TUT_ZARU_ADOPT", true, true, Value("enterhouse")},
    };
    // One walk of the first day writes every save: to the nursery the backyard leads back to, then
    // out to the neighbourhood and into the house.
    std::map<std::string, fs::path> stops;
    for (const auto& c : cases) stops[c.stop] = out / (std::string("save-") + c.stop);
    const fs::path data = out / "day";
    fs::create_directories(data);
    const fs::path walk = out / "walk.json";
    ASSERT_TRUE(platform::writeFile(walk.string(), platform::jsonEncode(join(stepsOf(day, "", "nursery-again"), hood))));
    RunResult first = runJourney(data, walk, "2027-03-01T09:00:00", stops, {"hatching"});
    ASSERT_EQ(first.code, 0);
    // The way out: back from the nursery to the neighbourhood, the dock shut, the house entered.
    const std::vector<std::string> way = {"vSplash", "vTutorialIntro", "vNursery", "vGame", "vBackyard",
                                          "vNursery", "vNhood", "vNursery"};
    EXPECT_EQ(first.views, way);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Saved before = readSaved(stops[c.stop], first.stopTimes[c.stop]);
        EXPECT_EQ(before.sess["tutHood"].toString("absent"), c.tutHood.toString("absent")) << "as the first day left it";
        if (c.killed) {
            // The purchase and the lesson's step reached the disk together.
            EXPECT_EQ(before.sess["tutGame"], Value("startHatch"));
            EXPECT_EQ(before.charms, 0);
        }
        const fs::path dir = out / (std::string("resume-") + c.stop);
        fs::remove_all(dir);
        fs::copy(stops[c.stop], dir, fs::copy_options::recursive);
        const fs::path tree = out / (std::string("tree-") + c.stop + ".json");
        Value steps = join(Value(platform::Table::make()), c.resume);
        steps.table()->append(platform::tbl({{"dump-tree", tree.string()}}));
        const fs::path file = out / (std::string("resume-") + c.stop + ".json");
        ASSERT_TRUE(platform::writeFile(file.string(), platform::jsonEncode(steps)));
        RunResult again = runJourney(dir, file, "2027-03-01T12:00:00");
        ASSERT_EQ(again.code, 0);
        EXPECT_EQ(again.views, c.views);
        EXPECT_TRUE(again.charms.empty()) << "no charm given or taken on the way back";
        const Saved s = readSaved(dir, again.endTime);
        ASSERT_TRUE(s.loaded);
        if (c.hatched) {
            EXPECT_TRUE(s.eggs.empty());
            ASSERT_EQ(s.yard1["critters"].length(), 1u);
            EXPECT_EQ(s.encyc["releasedeggs"][1]["name"].toString(), "Pip");
        } else {
            ASSERT_EQ(s.eggs.size(), 1u) << "the cinematic's egg, made once";
            EXPECT_EQ(s.eggs[0].name, "Pip");
        }
        EXPECT_EQ(s.totaleggs, 1);
        EXPECT_EQ(s.sess["tutIntro"], c.tutIntro);
        EXPECT_EQ(s.sess["tutGame"], c.tutGame);
        EXPECT_EQ(s.sess["tutHood"].toString("absent"), c.tutHood.toString("absent"));
        const Value root = readTree(tree);
        if (c.room) {
            EXPECT_TRUE(hasNode(root, c.room)) << c.room;
        }
        const std::vector<std::string> lines = shownLines(root);
        if (c.line)
            EXPECT_EQ(lines, std::vector<std::string>{english[c.line].str()});
        else
            EXPECT_TRUE(lines.empty()) << lines.front();
        EXPECT_EQ(shownNode(root, "glowingCircle"), c.points) << "the ring";
        EXPECT_EQ(shownNode(root, "gesture"), c.points) << "the tap";
    }
}

// The back key in a first-run step leaves its scene at once, without the loading overlay whose
// start takes the shop-keeper away: his line of that step goes with the scene, the next scene shows
// only its own, and the first run still ends with the next adoption.
TEST_F(Journeys, TheBackKeyTakesAFirstRunLineAwayWithItsScene) {
    const fs::path day = script("first-day.json");
    const Value english = dataFile("assets/data/l10n/en.json")["data"]["data"];
    auto join = [](Value a, const Value& b) {
        for (size_t i = 1; i <= b.length(); ++i) a.table()->append(b[static_cast<int>(i)]);
        return a;
    };
    auto touch = [](double x, double y, const char* phase) {
        return platform::tbl({{"touch", platform::arr({x, y})}, {"phase", phase}});
    };
    // The neighbourhood's house, into the nursery again.
    Value house = Value(platform::Table::make());
    for (Value v : {touch(480, 300, "began"), touch(480, 300, "ended"), platform::tbl({{"wait", 6000}})}) house.table()->append(v);
    const std::vector<std::string> toTheYard = {"vSplash", "vTutorialIntro", "vNursery", "vGame", "vBackyard"};
    const struct {
        const char* name;
        const char* stop;     // the first-day screenshot of the step the back key is pressed in
        const char* left;     // that step's line (a text key)
        const char* line;     // the line the scene reached shows, or none
        bool points;          // with the ring and the tap of that scene's step
        Value onward;         // from there to the nursery's adoption step
        std::vector<std::string> views;  // after the backyard
    } cases[] = {
        {"the nursery's adoption step", "nursery-again", "TUT_ZARU_ADOPT", nullptr, false, house,
         {"vNursery", "vNhood", "vNursery", "vAdoption", "vAdoptionPen", "vGame"}},
        {"the backyard's button", "backyard", "TUT_ZARU_GET_STARTED", "TUT_ZARU_ADOPT", true, Value(platform::Table::make()),
         {"vNursery", "vAdoption", "vAdoptionPen", "vGame"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path data = out / (std::string("back-") + c.stop);
        fs::create_directories(data);
        const fs::path tree = out / (std::string("back-") + c.stop + ".json");
        Value steps = stepsOf(day, "", c.stop);
        // Long enough for the next scene's own line, the bust's entrance included.
        for (Value v : {platform::tbl({{"key", "escape"}}), platform::tbl({{"wait", 6000}}),
                        platform::tbl({{"screenshot", std::string("first-day-back-from-") + c.stop + ".png"}}),
                        platform::tbl({{"dump-tree", tree.string()}})})
            steps.table()->append(v);
        steps = join(join(steps, c.onward), stepsOf(day, "nursery-again", ""));
        const fs::path file = out / (std::string("back-") + c.stop + "-day.json");
        ASSERT_TRUE(platform::writeFile(file.string(), platform::jsonEncode(steps)));
        RunResult run = runJourney(data, file, "2027-03-01T09:00:00");
        ASSERT_EQ(run.code, 0);
        std::vector<std::string> views = toTheYard;
        views.insert(views.end(), c.views.begin(), c.views.end());
        EXPECT_EQ(run.views, views);

        const Value root = readTree(tree);
        const std::vector<std::string> lines = shownLines(root);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), english[c.left].str()), 0) << "the line left with its scene";
        if (c.line) {
            EXPECT_EQ(lines, std::vector<std::string>{english[c.line].str()});
        } else {
            EXPECT_TRUE(lines.empty()) << lines.front();
            EXPECT_FALSE(shownNode(root, "zaru")) << "the bust went with its line";
        }
        EXPECT_EQ(shownNode(root, "glowingCircle"), c.points) << "the ring";
        EXPECT_EQ(shownNode(root, "gesture"), c.points) << "the tap";

        // The first run went on to its end: the next egg adopted and named, the tutorial done.
        expectTheFirstRunEnded(readSaved(data, run.endTime));
    }
}

// Two back keys in one frame in a first-run step, from the backyard and from the adoption screen:
// the first enters the nursery, the second leaves it before it announced itself. The scene they
// reach shows no line of the nursery's lesson ("Let's adopt another egg!"), neither at once nor
// later, nor the shop-keeper.
TEST_F(Journeys, TwoBackKeysInOneFrameLeaveNoFirstRunLineBehind) {
    const fs::path day = script("first-day.json");
    const Value english = dataFile("assets/data/l10n/en.json")["data"]["data"];
    const struct {
        const char* stop;     // the first-day screenshot of the step the keys are pressed in
        const char* reached;  // the scene the keys lead to
    } cases[] = {{"backyard", "vTitle"}, {"adoption", "vNhood"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stop);
        const fs::path data = out / (std::string("two-back-") + c.stop);
        fs::create_directories(data);
        const fs::path tree = out / (std::string("two-back-") + c.stop + ".json");
        Value steps = stepsOf(day, "", c.stop);
        for (Value v : {platform::tbl({{"key", "escape"}}), platform::tbl({{"key", "escape"}}), platform::tbl({{"wait", 8000}}),
                        platform::tbl({{"screenshot", std::string("first-day-two-back-from-") + c.stop + ".png"}}),
                        platform::tbl({{"dump-tree", tree.string()}})})
            steps.table()->append(v);
        const fs::path file = out / (std::string("two-back-") + c.stop + "-day.json");
        ASSERT_TRUE(platform::writeFile(file.string(), platform::jsonEncode(steps)));
        RunResult run = runJourney(data, file, "2027-03-01T09:00:00");
        ASSERT_EQ(run.code, 0);
        ASSERT_FALSE(run.views.empty());
        EXPECT_EQ(run.views.back(), c.reached);
        const Value root = readTree(tree);
        const std::vector<std::string> lines = shownLines(root);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), english["TUT_ZARU_ADOPT"].str()), 0) << "the nursery's line outlived it";
        EXPECT_FALSE(shownNode(root, "zaru")) << "the shop-keeper with it";
    }
}

// The online world from the folder the first day leaves, against the test online world: the gate,
// the hub, the sign-up, the house browser, a friend added, a visit for a ticket (the tear, one
// ticket fewer), the visited house with its owner's card; the lake's gift, the profile and the
// avatar chooser (Pip's avatar, the one its hatch unlocked); home; the mailbox with the online
// world's invitation, accepted (a rented basket), and the shared egg in the nursery.
TEST_F(Journeys, TheOnlineWorldFromTheFirstDaysFolder) {
    const fs::path data = out / "world";
    fs::create_directories(data);
    // The whole first day: Pip hatched (its avatar the player's now), Dot in the basket, the tutorial done.
    const RunResult day = runJourney(data, script("first-day.json"), "2027-03-01T09:00:00");
    ASSERT_EQ(day.code, 0);
    const Saved dayEnd = readSaved(data, day.endTime);
    ASSERT_TRUE(dayEnd.loaded);
    ASSERT_EQ(dayEnd.sess["tutAll"], Value("done")) << "the first day played to its end";

    // The seeded world, its invitation paid for by the inviter (a first-day player has no charms).
    std::ifstream seedFile(testonline::defaultSeeds());
    testonline::json seeds = testonline::json::parse(seedFile, nullptr, false);
    ASSERT_TRUE(seeds.is_object());
    seeds["invitations"][0]["MultiEggData"]["payForFriends"] = true;
    const fs::path seedPath = out / "world.json";
    ASSERT_TRUE(platform::writeFile(seedPath.string(), seeds.dump()));
    testonline::World world(seedPath.string());
    ASSERT_TRUE(world.seeded());
    ASSERT_TRUE(world.start());
    util::setOnlineSettings({world.address(), "", ""});
    std::map<std::string, fs::path> stops;
    for (const char* s : {"browser", "visit", "avatars-normal", "avatar-chosen"}) stops[s] = out / (std::string("world-stop-") + s);
    RunResult run = runJourney(data, script("online-world.json"), "2027-03-02T17:00:00", stops);
    util::setOnlineSettings({});
    ASSERT_EQ(run.code, 0);
    for (const char* v : {"vNhood", "vNestaraCentral", "vNestaraOnline"})
        EXPECT_NE(std::find(run.views.begin(), run.views.end(), v), run.views.end()) << v;

    const testonline::json server = world.state();
    world.stop();
    bool signedUp = false;
    for (const auto& p : server["players"]) signedUp = signedUp || p["UN"] == "Wrenfield";
    EXPECT_TRUE(signedUp) << "the sign-up reached the online world; requests: " << server["requests"].dump();
    ASSERT_EQ(server["visits"].size(), 1u) << "one visit";

    EXPECT_EQ(server["visits"][0]["UN"], "Pipkin");

    // Saved on the way: the browser with every ticket, the visit one ticket fewer (the tear), the
    // friend added before it; at home the online name and avatar of the sign-up, the friend kept.
    const Saved browser = readSaved(stops["browser"], run.stopTimes["browser"]);
    const Saved visit = readSaved(stops["visit"], run.stopTimes["visit"]);
    const Saved home = readSaved(data, run.endTime);
    ASSERT_TRUE(browser.loaded && visit.loaded && home.loaded);
    const double tickets = browser.nestara["tickets"].toNumber(-1);
    EXPECT_GT(tickets, 0);
    EXPECT_EQ(visit.nestara["tickets"].toNumber(-1), tickets - 1) << "one ticket for the visit";
    EXPECT_EQ(home.nestara["userName"].toString(), "Wrenfield");
    // The avatar: the first day hatched one creature, whose avatar is the only one unlocked; the
    // sign-up sent it, the chooser refused a locked one and chose it, asking for the next share.
    ASSERT_EQ(dayEnd.encyc["hatchedeggs"].table()->size(), 1u) << "Pip, hatched on the first day";
    std::string hatchedKey;
    dayEnd.encyc["hatchedeggs"].table()->forEach([&](const Value& k, const Value&) {
        hatchedKey = k.toString("");
        return true;
    });
    const double pipsAvatar = avatarOf(hatchedKey);
    ASSERT_GT(pipsAvatar, 0) << hatchedKey;
    const Saved before = readSaved(stops["avatars-normal"], run.stopTimes["avatars-normal"]);
    const Saved chosen = readSaved(stops["avatar-chosen"], run.stopTimes["avatar-chosen"]);
    EXPECT_EQ(before.nestara["avatarIcon"].toNumber(-1), pipsAvatar) << "the hatch's avatar, sent with the sign-up";
    EXPECT_FALSE(before.nestara["shareRequired"].truthy()) << "the sign-up shared the player's data";
    EXPECT_EQ(chosen.nestara["avatarIcon"].toNumber(-1), pipsAvatar) << "the locked one left it, Pip's chosen";
    EXPECT_TRUE(chosen.nestara["shareRequired"].truthy()) << "a choice asks for the next share";
    EXPECT_EQ(home.nestara["avatarIcon"].toNumber(-1), pipsAvatar);
    // On the screen: the locked avatar's notice, then the chosen mark on Pip's cell.
    const Value lockedTree = readTree(shots / "online-world-avatar-locked.json");
    const Value chosenTree = readTree(shots / "online-world-avatar-chosen.json");
    EXPECT_TRUE(hasText(lockedTree, englishText("avatarLockedTitle"))) << "the locked notice";
    const Value pipsCell = findNode(chosenTree, "avatar" + std::to_string(static_cast<int>(pipsAvatar)));
    ASSERT_TRUE(pipsCell.isTable()) << "Pip's cell in the chooser";
    EXPECT_TRUE(hasImage(pipsCell, "art/nestara/online/bx_avatar_select_on.png")) << "the chosen mark on Pip's cell";
    EXPECT_FALSE(hasText(chosenTree, englishText("avatarLockedTitle"))) << "Pip's avatar is not locked";
    for (const auto& p : server["players"]) {
        if (p["UN"] != "Wrenfield") continue;
        EXPECT_EQ(p["AI"], pipsAvatar) << "the online world has the avatar";
    }
    const Value friends = home.nestara["friends"];
    ASSERT_EQ(friends.length(), 1u);
    EXPECT_EQ(friends[1]["UN"].toString(), "Pipkin");
    EXPECT_EQ(home.coins, dayEnd.coins + run.coinsUntil("")) << "the wallet holds what the ledger says";
    for (const char* v : {"vRainbowLake", "vNestaraProfile", "vAvatarList", "vMailbox", "vMailboxMessage", "vNursery"})
        EXPECT_NE(std::find(run.views.begin(), run.views.end(), v), run.views.end()) << v;
    EXPECT_EQ(run.views.back(), "vNursery") << "the shared egg's nursery";
    // The lake's free gift taken today; the invitation accepted once, the online world holding the
    // acceptance.
    EXPECT_GT(home.nestara["rainbowGift"]["lastCollected"].toNumber(0), 0) << "the lake's gift";
    EXPECT_TRUE(home.nestara["rainbowGift"]["unclaimedGift"].isNil());
    // The gift itself in the inventory: one piece more than before the lake, nothing else moved.
    // (An inventory entry is {id, table, count, uses, ...}.)
    auto pieces = [](const Saved& s) {
        std::map<std::string, double> n;
        for (size_t i = 1; s.inv.isTable() && i <= s.inv.length(); ++i) {
            const Value e = s.inv[static_cast<int>(i)];
            n[e[1].toString("")] += e[3].toNumber(0);
        }
        return n;
    };
    std::map<std::string, double> gained;
    const auto was = pieces(browser);
    for (const auto& [id, n] : pieces(home))
        if (n != (was.count(id) ? was.at(id) : 0)) gained[id] = n - (was.count(id) ? was.at(id) : 0);
    ASSERT_EQ(gained.size(), 1u) << "the lake's gift";
    EXPECT_EQ(gained.begin()->second, 1) << gained.begin()->first;
    // The tickets at home: the visit's one spent, none given back or taken again.
    EXPECT_EQ(home.nestara["tickets"].toNumber(-1), tickets - 1);
    // The shared egg in the house (a rented basket: the first egg fills the only one), named by its
    // creator and number as the online world has it.
    auto shared = std::find_if(home.eggs.begin(), home.eggs.end(), [](const Saved::Egg& e) { return !e.creator.empty(); });
    ASSERT_NE(shared, home.eggs.end()) << "the shared egg";
    EXPECT_EQ(shared->creator, "Hollyhock");
    EXPECT_EQ(shared->sharedId.toNumber(-1), 7);
    EXPECT_EQ(shared->name, "Sprinkles");
    int accepted = 0;
    for (const auto& r : server["requests"]) accepted += r == "acceptmultiplayerinvite";
    EXPECT_EQ(accepted, 1);
    bool listed = false;
    for (const auto& o : server["eggs"]["Hollyhock#7"]["accepted"]) listed = listed || o == "Wrenfield";
    EXPECT_TRUE(listed) << "the online world holds the acceptance";
}

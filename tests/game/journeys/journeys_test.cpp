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
#include <string>
#include <vector>

#include "framework/qvl1000/qvGlobals.h"
#include "framework/qvl1000/qvServices.h"
#include "framework/qvl1000/ui/qvViewBase.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/Application.h"
#include "game/addons/addonDialog.h"
#include "game/addons/addonTutorial.h"
#include "game/data/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/main_app.h"
#include "game/popups/base.h"
#include "game/util/l10n.h"
#include "game/util/require.h"
#include "game/util/shell.h"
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
#include "game/util/stubMatLibrary.h"
#include "support/online_world.h"

namespace {

namespace fs = std::filesystem;
using platform::Value;

void resetEverything() {
    qvl1000::resetGlobals();
    platform::engine().reset();
    platform::display::reset();
    platform::modules().reset();
    qvl1000::qvAppSize::configLoader() = nullptr;
    qvl1000::AppSize().forget();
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
// stops[name].
RunResult runJourney(const fs::path& dir, const fs::path& script, const std::string& start,
                     const std::map<std::string, fs::path>& stops = {}, bool online = false) {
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
        app->manager->saveAll(true);
        app->manager->waitForSaves();
        fs::remove_all(it->second);
        fs::copy(dir, it->second, fs::copy_options::recursive);
        r.marks[it->first] = r.coins.size();
        r.stopTimes[it->first] = platform::engine().clock.wallSeconds();
    };
    r.code = platform::app::runHeadless(cl, [&] {
        // The end of the run: the wall clock as the game exits (read when the run is over).
        listeners.push_back(platform::runtime().addEventListener("system", [&r](const Value& e) -> Value {
            if (e["type"].toString() == "applicationExit") r.endTime = platform::engine().clock.wallSeconds();
            return {};
        }));
        ASSERT_TRUE(game::startApplication(cl));
        // The network, as the game's own start installs it (an online journey only).
        if (online) platform::engine().addPoller("net", [](double) { platform::net::http().poll(); });
        auto& events = platform::runtime();
        listeners.push_back(events.addEventListener("coinupdate", [&r](const Value& e) -> Value {
            if (!e["delta"].isNumber()) return {};
            // The wallet's two purses: coins (source "user") and charms (source "bank").
            if (e["charms"].isNumber()) r.charms.push_back({e["delta"].toNumber(), e["charms"].toNumber(), e["customsrc"].toString("")});
            else r.coins.push_back({e["delta"].toNumber(), e["coins"].toNumber(), e["customsrc"].toString("")});
            return {};
        }));
        listeners.push_back(events.addEventListener("evtViewOpened", [&r](const Value& e) -> Value {
            if (auto v = e["view"].as<qvl1000::qvViewBase>()) r.views.push_back(v->name);
            return {};
        }));
    });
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
    double count(const std::string& item) const {
        double n = 0;
        for (size_t i = 1; inv.isTable() && i <= inv.length(); ++i)
            if (inv[static_cast<int>(i)]["id"].toString() == item) n += inv[static_cast<int>(i)]["count"].toNumber(0);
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
    RunResult first = runJourney(data, script("first-day.json"), "2027-03-01T09:00:00", stops);
    ASSERT_EQ(first.code, 0);
    const std::vector<std::string> way = {"vSplash", "vTutorialIntro", "vNursery", "vGame", "vBackyard",
                                          "vNursery", "vAdoption", "vAdoptionPen", "vGame"};
    EXPECT_EQ(first.views, way) << "the story, the cinematic, the nursery, the first care, the backyard, the nursery, "
                                   "the shop, the pen, the new egg's care";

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
    ASSERT_TRUE(end.loaded);
    ASSERT_EQ(end.eggs.size(), 1u);
    EXPECT_EQ(end.eggs[0].name, "Dot");
    EXPECT_EQ(end.totaleggs, 2);
    EXPECT_EQ(end.sess["tutAll"], Value("done"));
    EXPECT_EQ(end.firstAdoptions, 1);
    EXPECT_EQ(end.yard1["critters"].length(), 1u);
    EXPECT_EQ(end.coins, 1000 + first.coinsUntil(""));

    // The return: the title goes to the neighbourhood; nothing is spent, Pip and Dot are where
    // they were.
    std::map<std::string, fs::path> back;
    back["after-title"] = out / "stop-after-title";
    RunResult second = runJourney(data, script("returning.json"), "2027-03-02T18:00:00", back);
    ASSERT_EQ(second.code, 0);
    const std::vector<std::string> again = {"vSplash", "vTitle", "vNhood"};
    EXPECT_EQ(second.views, again);
    const Saved home = readSaved(back["after-title"], second.stopTimes["after-title"]);
    ASSERT_TRUE(home.loaded);
    EXPECT_EQ(home.yard1["critters"].length(), 1u);
    EXPECT_EQ(home.yard1["critters"][1]["egg_id"].toString(), care.eggs[0].id);
    ASSERT_EQ(home.eggs.size(), 1u);
    EXPECT_EQ(home.eggs[0].id, end.eggs[0].id);
    EXPECT_EQ(home.encyc["releasedeggs"].length(), 1u);
    EXPECT_EQ(home.coins, end.coins + second.coinsUntil("after-title"));
    EXPECT_EQ(second.spentUntil(""), 0);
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

bool hasNode(const Value& n, const std::string& name) {
    if (n["name"].toString("") == name) return true;
    const Value kids = n["children"];
    for (size_t i = 1; i <= kids.length(); ++i)
        if (hasNode(kids[static_cast<int>(i)], name)) return true;
    return false;
}

// The first day as the saved folder holds it at its end. The first-day journey does not play the
// whole day yet (it ends where the first care starts), so its folder is brought to the day's end
// here, by the game itself: the lessons of the first day marked done and saved.
void finishTheFirstDay(const fs::path& dir, double at) {
    resetEverything();
    platform::setDataDir(dir.string());
    platform::app::CommandLine cl;
    cl.headless = true;
    cl.dataDir = dir.string();
    cl.frames = 1;
    cl.startTime = "given";
    cl.startSeconds = at;
    platform::app::runHeadless(cl, [&] {
        ASSERT_TRUE(game::startApplication(cl));
        auto app = game::APP();
        auto user = app && app->manager ? app->manager->sessionUser() : nullptr;
        ASSERT_TRUE(user);
        for (const char* lesson : {"tutIntro", "tutNursery", "tutGame", "tutAll", "tutHood"}) user->sess(lesson, "done");
        user->dirty = true;
        app->manager->saveAll(true);
        app->manager->waitForSaves();
    });
    resetEverything();
    qvl1000::resetServices();
}

}  // namespace

// A new player who leaves the game part-way through the first day and starts it again: the saves
// are the ones the first-day journey writes at its stops, and each start goes on as the first run
// says (the cinematic again while the intro is not done, without the touch and the naming once the
// egg is named; the care scene at the step its flag names).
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
    const struct {
        const char* name;
        const char* stop;  // the first-day screenshot the save is taken at
        Value resume;      // what the returning player does
        std::vector<std::string> views;
        const char* room;  // the care scene's room at the end, or none
        Value tutIntro, tutGame;
    } cases[] = {
        // Left 3 s into the cinematic: the egg exists; the cinematic plays in full and names it.
        {"mid-cinematic", "cinematic", stepsOf(day, "", "nursery"), {"vSplash", "vTutorialIntro", "vNursery"}, nullptr,
         Value("named"), Value()},
        // Left after the naming: no touch and no popup; the shop-keeper's lines and the door.
        {"named", "speech", join(story(), stepsOf(day, "speech", "nursery")), {"vSplash", "vTutorialIntro", "vNursery"},
         nullptr, Value("named"), Value()},
        // Left in the first care's bathroom: the title goes back to the care scene and the lesson.
        {"first care", "first-care", stepsOf(script("returning.json"), "", ""), {"vSplash", "vTitle", "vGame"}, "sv_bathroom",
         Value("done"), Value()},
        {"startEating", "food-shelf", stepsOf(script("returning.json"), "", ""), {"vSplash", "vTitle", "vGame"}, "sv_kitchen",
         Value("done"), Value("startEating")},
        {"startTickle", "tickle", stepsOf(script("returning.json"), "", ""), {"vSplash", "vTitle", "vGame"}, "sv_playroom",
         Value("done"), Value("startTickle")},
    };
    // One walk of the first day writes every save.
    std::map<std::string, fs::path> stops;
    for (const auto& c : cases) stops[c.stop] = out / (std::string("save-") + c.stop);
    const fs::path data = out / "day";
    fs::create_directories(data);
    const fs::path walk = out / "walk.json";
    ASSERT_TRUE(platform::writeFile(walk.string(), platform::jsonEncode(stepsOf(day, "", "tickle"))));
    RunResult first = runJourney(data, walk, "2027-03-01T09:00:00", stops);
    ASSERT_EQ(first.code, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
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
        const Saved s = readSaved(dir, again.endTime);
        ASSERT_TRUE(s.loaded);
        ASSERT_EQ(s.eggs.size(), 1u) << "the cinematic's egg, made once";
        EXPECT_EQ(s.eggs[0].name, "Pip");
        EXPECT_EQ(s.totaleggs, 1);
        EXPECT_EQ(s.sess["tutIntro"], c.tutIntro);
        EXPECT_EQ(s.sess["tutGame"], c.tutGame);
        std::string dumped, why;
        ASSERT_TRUE(platform::readFile(tree.string(), dumped, &why)) << why;
        Value root;
        ASSERT_TRUE(platform::jsonDecode(dumped, root));
        if (c.room) {
            EXPECT_TRUE(hasNode(root, c.room)) << c.room;
        }
    }
}

// The online world from the folder the first day leaves, against the test online world: the gate,
// the hub, the sign-up, the house browser, a friend added, a visit for a ticket (the tear, one
// ticket fewer), the visited house with its owner's card; the lake's gift, the profile and the
// avatar chooser; home; the mailbox with the online world's invitation, accepted (a rented basket),
// and the shared egg in the nursery.
TEST_F(Journeys, TheOnlineWorldFromTheFirstDaysFolder) {
    const fs::path data = out / "world";
    fs::create_directories(data);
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
    const RunResult day = runJourney(data, prefix, "2027-03-01T09:00:00");
    ASSERT_EQ(day.code, 0);
    finishTheFirstDay(data, day.endTime + 60);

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
    for (const char* s : {"browser", "visit"}) stops[s] = out / (std::string("world-stop-") + s);
    RunResult run = runJourney(data, script("online-world.json"), "2027-03-02T17:00:00", stops, true);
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
    EXPECT_TRUE(home.nestara["avatarIcon"].isNumber());
    const Value friends = home.nestara["friends"];
    ASSERT_EQ(friends.length(), 1u);
    EXPECT_EQ(friends[1]["UN"].toString(), "Pipkin");
    EXPECT_EQ(home.coins, 1000 + run.coinsUntil("")) << "the wallet holds what the ledger says";
    for (const char* v : {"vRainbowLake", "vNestaraProfile", "vAvatarList", "vMailbox", "vMailboxMessage", "vNursery"})
        EXPECT_NE(std::find(run.views.begin(), run.views.end(), v), run.views.end()) << v;
    EXPECT_EQ(run.views.back(), "vNursery") << "the shared egg's nursery";
    // The lake's free gift taken today; the invitation accepted once, the online world holding the
    // acceptance.
    EXPECT_GT(home.nestara["rainbowGift"]["lastCollected"].toNumber(0), 0) << "the lake's gift";
    EXPECT_TRUE(home.nestara["rainbowGift"]["unclaimedGift"].isNil());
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

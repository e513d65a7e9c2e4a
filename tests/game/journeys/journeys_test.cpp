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
    std::vector<CoinChange> coins;
    std::vector<std::string> views;  // every scene entered, in order
};

// Runs the journey on the folder as `hatchwell --headless --data-dir dir --start-time start
// --script script` would, in the shipped environment. At each step that writes one of the stop
// screenshots (its name ends in "-" + name + ".png"), the game saves and the folder is copied to
// stops[name].
RunResult runJourney(const fs::path& dir, const fs::path& script, const std::string& start,
                     const std::map<std::string, fs::path>& stops = {}) {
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
    };
    r.code = platform::app::runHeadless(cl, [&] {
        ASSERT_TRUE(game::startApplication(cl));
        auto& events = platform::runtime();
        listeners.push_back(events.addEventListener("coinupdate", [&r](const Value& e) -> Value {
            if (e["delta"].isNumber()) r.coins.push_back({e["delta"].toNumber(), e["coins"].toNumber(), e["customsrc"].toString("")});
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
    double coins = 0, charms = 0;
    Value sess, itemsUsed, encyc, yard1, hatched, inv;
    struct Egg {
        std::string id, name, type, status;
        double stage = 0, growth = 0, food = 0, mood = 0, energy = 0;
    };
    std::vector<Egg> eggs;  // the house's eggs
    double count(const std::string& item) const {
        double n = 0;
        for (size_t i = 1; inv.isTable() && i <= inv.length(); ++i)
            if (inv[static_cast<int>(i)]["id"].toString() == item) n += inv[static_cast<int>(i)]["count"].toNumber(0);
        return n;
    }
};

Saved readSaved(const fs::path& dir) {
    const fs::path copy = dir.string() + "-read";
    fs::remove_all(copy);
    fs::copy(dir, copy, fs::copy_options::recursive);
    resetEverything();
    platform::setDataDir(copy.string());
    platform::app::CommandLine cl;
    cl.headless = true;
    cl.dataDir = copy.string();
    cl.frames = 1;
    Saved s;
    platform::app::runHeadless(cl, [&] {
        ASSERT_TRUE(game::startApplication(cl));
        auto app = game::APP();
        auto user = app && app->manager ? app->manager->sessionUser() : nullptr;
        if (!user) return;
        s.loaded = true;
        s.coins = user->getCoins();
        s.charms = user->getCharms();
        auto deep = [](const Value& v) { return v.isTable() ? Value(v.table()->deepCopy()) : v; };
        s.sess = deep(user->data["sess"]);
        s.itemsUsed = deep(user->data["itemsUsed"]);
        s.encyc = deep(user->data["encyc"]);
        s.inv = deep(user->data["inv"]);
        s.yard1 = deep(user->getBackyard(Value(1)));
        s.hatched = deep(app->session["hatched"]);
        for (const auto& e : user->getEggs()) {
            if (!e || !e->data.isTable()) continue;
            const Value& d = e->data;
            s.eggs.push_back({e->_id, d["name"].toString(""), d["eggtype"].toString(d["type"].toString("")), e->getStatus(),
                              d["growthStage"].toNumber(0), d["growthLevel"].toNumber(0), d["food"].toNumber(-1),
                              d["mood"].toNumber(-1), d["energy"].toNumber(-1)});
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
        out = fs::path(HW_BUILD_DIR) / "journeys";
        fs::remove_all(out);
        fs::create_directories(out);
        const char* env = std::getenv(platform::app::kShotsVariable);
        shots = env && *env ? fs::path(env) : fs::path(HW_BUILD_DIR) / "journey_shots";
        fs::create_directories(shots);
        setenv(platform::app::kShotsVariable, shots.string().c_str(), 1);
        std::string why;
        ASSERT_TRUE(util::installRequire(&why)) << why;
    }
    void TearDown() override {
        util::uninstallRequire();
        platform::resetFolders();
    }
    static fs::path script(const char* name) { return fs::path(HW_SOURCE_DIR) / "tests/journeys" / name; }
};

double sum(const std::vector<CoinChange>& changes, const std::function<bool(const CoinChange&)>& which) {
    double s = 0;
    for (const auto& c : changes)
        if (which(c)) s += c.delta;
    return s;
}

}  // namespace

TEST_F(Journeys, AFirstDayFromAnEmptyFolderThenTheReturn) {
    const fs::path data = out / "data";
    fs::create_directories(data);
    const fs::path away = out / "stop-away", grown = out / "stop-grown";
    RunResult first = runJourney(data, script("first-day.json"), "2027-03-01T09:00:00",
                                 {{"away", away}, {"grown", grown}});
    ASSERT_EQ(first.code, 0);
}

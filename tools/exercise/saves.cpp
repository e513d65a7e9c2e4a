/*
 * Turns the name of a save into a folder the game can start from. makeSave checks the name against
 * the saveKinds table, creates the folder and picks a route: nothing more for an empty save, a
 * scripted run of the game binary, or this program run again so that makeSaveHere builds the save
 * in its own process. Some saves are layered, with makeSave first called for a simpler kind in the
 * same folder and a second run played on top. Child processes go through runChild, whose single
 * number tells an exit from a kill, and some saves count as made only when the child was killed.
 */
#include "saves.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "game/data/models/modelEgg.h"
#include "game/run/care_save.h"
#include "game/util/require.h"
#include "platform/core/files.h"
#include "support/online_world.h"
#include "support/spawn.h"

namespace exercise {

namespace fs = std::filesystem;
using platform::tbl;
using platform::Value;

namespace {

// The first day's journey stops here when a save in the middle of the tutorial is made: the
// first room is open and the shop-keeper leads on.
constexpr int kMidTutorialStep = 400;

// Runs args[0] with the rest as its arguments and blocks until it ends, so args must not be empty.
// An exit gives its own code, and death by a signal gives 128 plus the signal number, as shells
// do: SIGKILL, 9, comes back as 137. A child that could not be started or waited for gives -1.
int runChild(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& log) {
    testsupport::Spawn child{args.front(), {args.begin() + 1, args.end()}};
    child.set = env;
    // Truncating means the log holds only the latest run. Stderr is duplicated from stdout after
    // the open, so both streams land in the same file.
    child.open(1, log, O_WRONLY | O_CREAT | O_TRUNC).dup(1, 2);
    const pid_t pid = child.start();
    int status = 0;
    if (pid <= 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Adds an egg to the session's house, unlocking the basket before the egg is put in it. The
// callback does nothing, so the outcome of createEgg is not reported to the caller.
void addEgg(game::Application& app, int basket, const char* name) {
    auto u = app.manager->currentuser;
    u->unlockBasket(basket);
    auto house = data::models::sessionHouse();
    app.manager->createEgg(tbl({{"houseid", house->_id}, {"basketid", basket}, {"name", name}, {"eggtype", "normal"}}),
                           [](const Value&, const std::shared_ptr<data::models::modelBase>&, const Value&) {});
}

// The insta-hatch bought in the care scene and the game killed a second into the hatch: the title's
// play area, the neighbourhood's house, the nursery's basket, the insta-hatch button, the store
// popup's buy (pressed twice: it opens, then confirms).
constexpr const char* kBuyInstaHatch = R"([{"wait": 3500},
    {"touch": [480, 300], "phase": "began"}, {"touch": [480, 300], "phase": "ended"}, {"wait": 4000},
    {"touch": [480, 330], "phase": "began"}, {"touch": [480, 330], "phase": "ended"}, {"wait": 2000},
    {"touch": [480, 450], "phase": "began"}, {"touch": [480, 450], "phase": "ended"}, {"wait": 3000},
    {"touch": [148, 178], "phase": "began"}, {"touch": [148, 178], "phase": "ended"}, {"wait": 1500},
    {"touch": [570, 508], "phase": "began"}, {"touch": [570, 508], "phase": "ended"}, {"wait": 500},
    {"touch": [570, 508], "phase": "began"}, {"touch": [570, 508], "phase": "ended"}, {"wait": 4000}])";
// Counted from one: the opening wait, then six presses of three entries each (began, ended, wait),
// 1 + 6 * 3 = 19. Adding or removing an entry in the script above moves this number too.
constexpr int kBuyWaitStep = 19;  // the last wait: the hatch under way

}  // namespace

bool makeSave(const std::string& name, const std::string& dir, const std::string& self, const std::string& exe,
              const std::string& sources, std::string* why);

namespace {

// Builds the "insta" save in dir, then plays the purchase on it. The script and log are named by
// appending to dir, so they sit beside the save rather than in it, provided dir has no trailing
// slash.
bool makePaidHatch(const std::string& dir, const std::string& self, const std::string& exe, const std::string& sources,
                   std::string* why) {
    if (!makeSave("insta", dir, self, exe, sources, why)) return false;
    const std::string script = dir + "-buy.json", log = dir + ".log";
    if (!platform::writeFile(script, kBuyInstaHatch)) {
        *why = "the purchase's script could not be written";
        return false;
    }
    // The start time is the one the table gives "insta", the save being played here. The kill
    // setting comes out as "19+1000".
    const int code = runChild({exe, "--headless", "--data-dir", dir, "--start-time", "2027-03-04T15:00:00", "--script", script},
                              {"ASAN_OPTIONS=detect_leaks=0", "HW_KILL_AT_STEP=" + std::to_string(kBuyWaitStep) + "+1000"}, log);
    // Being killed is the success here: 128 + 9 = 137. A run that plays the script through and
    // exits with 0 is a failure, because the hatch was not cut short.
    if (code != 128 + SIGKILL) {
        *why = "hatchwell ended with " + std::to_string(code) + " buying the insta-hatch (see " + log + ")";
        return false;
    }
    return true;
}

}  // namespace

// The table is built once and lives until the program ends, so the pointers findSave returns into
// it stay valid. A name added here also needs a branch in makeSave or makeSaveHere; without one it
// reaches the child process, which ends with 2.
const std::vector<SaveKind>& saveKinds() {
    static const std::vector<SaveKind> kinds = {
        {"empty", "an empty folder: the opening from the first start", "2027-03-01T09:00:00"},
        {"returning", "a returning player: every tutorial done, one egg", "2027-03-02T10:00:00"},
        {"eggs", "a house with three eggs in three baskets", "2027-03-02T19:00:00"},
        {"sick", "a returning player whose egg is sick", "2027-03-03T08:00:00"},
        {"rich", "a returning player with coins and charms for the store", "2027-03-04T15:00:00"},
        {"mid-tutorial", "the first day's journey killed in the middle of the tutorial", "2027-03-01T09:30:00"},
        {"first-day", "the folder the whole first day's journey leaves (a hatched creature, the next egg)",
         "2027-03-02T09:00:00"},
        {"online", "the first day's folder signed up in the test online world by its journey", "2027-03-02T18:00:00"},
        {"insta", "a returning player with 600 charms: the egg's insta-hatch in reach in the care scene", "2027-03-04T15:00:00"},
        {"paid-hatch", "that player killed a second into the egg's paid insta-hatch (200 charms taken, the egg marked)",
         "2027-03-04T15:10:00"},
    };
    return kinds;
}

const SaveKind* findSave(const std::string& name) {
    for (const auto& k : saveKinds())
        if (name == k.name) return &k;
    return nullptr;
}

// Exit codes tell the failures apart: 3 when installRequire fails, 2 for a name not built here, 1
// when the save could not be written. For "returning", `more` stays empty and the plain save is
// written.
int makeSaveHere(const std::string& name, const std::string& dir) {
    std::string why;
    if (!util::installRequire(&why)) return 3;
    std::function<void(game::Application&)> more;
    if (name == "eggs") {
        more = [](game::Application& app) {
            addEgg(app, 2, "Bo");
            addEgg(app, 3, "Kit");
        };
    } else if (name == "sick") {
        more = [](game::Application& app) {
            for (const auto& [id, egg] : app.manager->eggs) egg->setSickness("cold");
        };
    } else if (name == "rich") {
        more = [](game::Application& app) {
            app.manager->currentuser->adjustCoins(tbl({{"coins", 5000}}));
            app.manager->currentuser->adjustCharms(tbl({{"charms", 400}}));
        };
    } else if (name == "insta") {
        more = [](game::Application& app) { app.manager->currentuser->adjustCharms(tbl({{"charms", 600}})); };
    } else if (name != "returning") {
        return 2;
    }
    return hwcare::writeCareSave(dir, 1, more) ? 0 : 1;
}

// Writes *why only on failure, so it must point to a string. The layered kinds call back into this
// function with the same dir, and their later run overwrites the log of the earlier one.
bool makeSave(const std::string& name, const std::string& dir, const std::string& self, const std::string& exe,
              const std::string& sources, std::string* why) {
    const SaveKind* kind = findSave(name);
    if (!kind) {
        *why = "no save named " + name;
        return false;
    }
    fs::create_directories(dir);
    if (name == "empty") return true;
    const std::string log = dir + ".log";
    int code = 0;
    if (name == "online") {
        // The first day, then the online world's journey against a world of its own: the sign-up,
        // a friend, a visit, the invitation (paid for by the inviter: a first-day player has none).
        if (!makeSave("first-day", dir, self, exe, sources, why)) return false;
        std::ifstream seedFile(testonline::defaultSeeds());
        testonline::json seeds = testonline::json::parse(seedFile, nullptr, false);
        // Parsing is told not to throw, so a missing or malformed seed file arrives here as a
        // value that is not an object.
        if (!seeds.is_object()) {
            *why = "the online world's seeds do not read";
            return false;
        }
        seeds["invitations"][0]["MultiEggData"]["payForFriends"] = true;
        const std::string seedPath = dir + "-world.json";
        testonline::World world(platform::writeFile(seedPath, seeds.dump()) ? seedPath : "");
        // The world has to be running before the game is launched, since its address is passed in
        // the child's environment, and it is stopped only once runChild has returned.
        if (!world.seeded() || !world.start()) {
            *why = "the test online world did not start";
            return false;
        }
        const std::string shots = dir + "-shots";
        fs::create_directories(shots);
        code = runChild({exe, "--headless", "--data-dir", dir, "--start-time", "2027-03-02T17:00:00", "--script",
                         sources + "/tests/journeys/online-world.json"},
                        {"HW_SHOTS=" + shots, "ASAN_OPTIONS=detect_leaks=0", "HW_ONLINE_ADDRESS=" + world.address()}, log);
        world.stop();
        fs::remove_all(shots);
        if (code != 0) *why = "the online world's journey ended with " + std::to_string(code) + " (see " + log + ")";
        return code == 0;
    }
    if (name == "paid-hatch") return makePaidHatch(dir, self, exe, sources, why);
    if (name == "mid-tutorial" || name == "first-day") {
        const std::string shots = dir + "-shots";
        fs::create_directories(shots);
        std::vector<std::string> env{"HW_SHOTS=" + shots, "ASAN_OPTIONS=detect_leaks=0"};
        if (name == "mid-tutorial") env.push_back("HW_KILL_AT_STEP=" + std::to_string(kMidTutorialStep));
        code = runChild({exe, "--headless", "--data-dir", dir, "--start-time", "2027-03-01T09:00:00", "--script",
                         sources + "/tests/journeys/first-day.json"},
                        env, log);
        // The same script serves both kinds: "mid-tutorial" must end in the kill, 137, and
        // "first-day" must run to a clean 0. On any other ending the screenshots folder is left in
        // place, as the return comes before its removal.
        const int want = name == "mid-tutorial" ? 128 + SIGKILL : 0;
        if (code != want) {
            *why = "hatchwell ended with " + std::to_string(code) + " making it (see " + log + ")";
            return false;
        }
        fs::remove_all(shots);
        return true;
    }
    // What remains are the kinds makeSaveHere builds; its return codes are what `code` is expected
    // to carry into the message.
    code = runChild({self, "--make-save", name, dir}, {"ASAN_OPTIONS=detect_leaks=0"}, log);
    if (code != 0) *why = "--make-save ended with " + std::to_string(code) + " (see " + log + ")";
    return code == 0;
}

}  // namespace exercise

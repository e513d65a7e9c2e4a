// The tutorial's egg outlives a kill a few seconds after a resume: hatchwell plays the first day's
// journey into the middle of the tutorial (killed there), is started on that folder, sent to the
// background for an hour and back, killed with SIGKILL a few seconds later and started again on
// the same folder. The egg's needs caught up at the resume once reached the file only at the next
// timed save, so the second start brought back the needs from before it (the exerciser found it).
//
// The game is driven over its standard input (`--script -`) as the exerciser drives it: each step
// is answered with the live record, which is what the player saw.
#include <chrono>
#include <cmath>
#include <string>

#include "game/run/hatchwell_process.h"
#include "game/services/stepReport.h"
#include "support/local_time.h"
#include "support/streamed_game.h"
#include "platform/value/json.h"

using platform::arr;
using platform::tbl;
using platform::Value;

namespace {

class HatchwellKilledMidTutorial : public hwrun::HatchwellProcess {
protected:
    testsupport::StreamedGame game;

    void TearDown() override {
        if (game.pid > 0) {
            kill(game.pid, SIGKILL);
            hwrun::waitForExit(game.pid, std::chrono::seconds(20));
        }
        game.closePipes();
        HatchwellProcess::TearDown();
    }
    // hatchwell on the folder "data", its steps from this test.
    void startStreamed(const std::string& startTime) {
        ASSERT_TRUE(game.start(exe, path("data"), startTime, path("err.txt")));
    }
    // One step; the live record it was answered with (nil when the game did not answer "ok").
    Value send(const Value& step) {
        std::string hang;
        const std::string a = game.send(platform::jsonEncode(step), &hang);
        EXPECT_TRUE(hang.empty()) << "no answer to " << platform::jsonEncode(step) << ": " << hang;
        EXPECT_EQ(a.rfind("ok", 0), 0u) << platform::jsonEncode(step) << ": " << a;
        const auto sp = a.find(' ', a.find(' ') + 1);
        return a.rfind("ok", 0) == 0 && sp != std::string::npos ? platform::jsonDecode(a.substr(sp + 1)) : Value();
    }
    void killHard() {
        ASSERT_GT(game.pid, 0);
        // The session file is written off the frame thread: the kill waits for the writer to be done
        // with what the game handed it, however long a busy disk takes, as a phone's player does.
        EXPECT_TRUE(testsupport::waitFor([&] { return !send(tbl({{"wait", 0}}))["writing"].toBool(false); }, {},
                                         testsupport::kStallBound, std::chrono::milliseconds(20)))
            << "the save writer never finished";
        kill(game.pid, SIGKILL);
        EXPECT_EQ(hwrun::waitForExit(game.pid, std::chrono::seconds(60)), 128 + SIGKILL);
        game.pid = -1;
        game.closePipes();
    }
};

// The egg's stage, status and needs and the tutorial's flags, as a record shows them.
struct Egg {
    std::string id;
    Value egg;
};
Egg onlyEgg(const Value& summary) {
    Egg e;
    EXPECT_EQ(summary["eggs"].isTable() ? summary["eggs"].table()->keyedSize() : 0u, 1u) << platform::jsonEncode(summary);
    if (summary["eggs"].isTable())
        summary["eggs"].table()->forEach([&](const Value& id, const Value& v) {
            e = {id.toString(), v};
            return false;
        });
    return e;
}

TEST_F(HatchwellKilledMidTutorial, TheTutorialsEggComesBackAsShownAfterAKillJustAfterAResume) {
    // The save in the middle of the tutorial: the first day's journey killed at its step 400 (the
    // first room open, the shop-keeper leading on), as the exerciser makes it.
    setenv("HW_KILL_AT_STEP", "400", 1);
    // The journey's screenshots go to the run's folder, not beside the journey.
    std::filesystem::create_directories(path("shots"));
    setenv("HW_SHOTS", path("shots").c_str(), 1);
    const hwrun::Result made = run({"--headless", "--data-dir", path("data"), "--start-time", "2027-03-01T09:00:00", "--script",
                                    std::string(HW_SOURCE_DIR) + "/tests/journeys/first-day.json"});
    unsetenv("HW_KILL_AT_STEP");
    unsetenv("HW_SHOTS");
    ASSERT_EQ(made.code, 128 + SIGKILL) << made.err;
    const Value atKill = util::stepReport::summary(readBack(path("data")));
    const Egg saved = onlyEgg(atKill);
    ASSERT_FALSE(saved.id.empty());
    ASSERT_FALSE(atKill["tut"].isNil());

    // Started again half an hour later, an hour in the background, back, a few seconds of play.
    startStreamed("2027-03-01T09:30:00");
    ASSERT_TRUE(send(tbl({{"wait", 2000}})).isTable());
    // From the title into the game, where the tutorial goes on with its egg.
    send(tbl({{"touch", arr({480, 300})}, {"phase", "began"}}));
    send(tbl({{"touch", arr({480, 300})}, {"phase", "ended"}}));
    send(tbl({{"wait", 4000}}));
    send(tbl({{"system", "suspend"}}));
    send(tbl({{"advance-clock", 3600}}));
    send(tbl({{"system", "resume"}}));
    send(tbl({{"wait", 3000}}));
    const Value shown = send(tbl({{"wait", 34}}));
    ASSERT_TRUE(shown.isTable());
    const Egg seen = onlyEgg(shown);
    ASSERT_EQ(seen.id, saved.id);
    // The hour's decay is on the screen: the food the player saw is not the one of the first save.
    EXPECT_EQ(shown["view"].toString(""), "vGame");
    EXPECT_LT(seen.egg["food"].toNumber(), saved.egg["food"].toNumber()) << "the hour in the background moved no need";
    killHard();

    // The save the kill left holds the needs the player saw, and the tutorial's steps.
    const Value afterKill = util::stepReport::summary(readBack(path("data")));
    EXPECT_EQ(platform::jsonEncode(onlyEgg(afterKill).egg), platform::jsonEncode(seen.egg)) << "the needs caught up at the resume were lost";
    EXPECT_EQ(platform::jsonEncode(afterKill["tut"]), platform::jsonEncode(shown["tut"]));

    // Started again seconds later: the same egg, its stage, its needs a few seconds on, the same
    // tutorial step, and the game answers on.
    startStreamed(testsupport::localIso(shown["wall"].toNumber() + 5));
    const Value again = send(tbl({{"wait", 2000}}));
    ASSERT_TRUE(again.isTable());
    const Egg back = onlyEgg(again);
    EXPECT_EQ(back.id, seen.id);
    EXPECT_EQ(back.egg["stage"].toNumber(), seen.egg["stage"].toNumber());
    seen.egg.table()->forEach([&](const Value& k, const Value& v) {
        if (v.isNumber() && k.str() != "stage") {
            EXPECT_NEAR(back.egg[k.str().c_str()].toNumber(-1e9), v.toNumber(), 2000) << "the egg's \"" << k.str() << "\"";
        }
        return true;
    });
    EXPECT_EQ(platform::jsonEncode(again["tut"]), platform::jsonEncode(shown["tut"])) << "the tutorial did not come back where it was";
    EXPECT_TRUE(send(tbl({{"wait", 1000}})).isTable());
    killHard();
}

}  // namespace

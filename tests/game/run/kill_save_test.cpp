// A purchase and a care step reach the saved game at once: hatchwell is killed with SIGKILL right
// after them (no exit, no suspend, before the needs' 30-second save) and the save holds both.
//
// The script stops the game at that moment: its last dumps go into named pipes, whose opening
// blocks the game (the first until this test opens the other end, the second for good); the test
// kills it once the writer, which works off the frame thread, has put the step on the disk.
#include <cmath>
#include <functional>
#include <string>

#include "game/run/care_save.h"
#include "game/run/hatchwell_process.h"
#include "platform/value/json.h"

using platform::arr;
using platform::tbl;
using platform::Value;

namespace {

class HatchwellKilled : public hwrun::HatchwellProcess {
protected:
    Value steps = arr();
    void add(const Value& step) { steps.table()->append(step); }
    void touch(double x, double y, const char* phase) {
        add(tbl({{"touch", arr({std::round(x), std::round(y)})}, {"phase", phase}}));
    }
    void wait(double ms) { add(tbl({{"wait", ms}})); }
    void tap(double x, double y, double after) {
        touch(x, y, "began");
        touch(x, y, "ended");
        wait(after);
    }
    void move(double x, double y) {
        touch(x, y, "moved");
        wait(17);
    }
    // Plays the steps, stops the game at their end and kills it there (SIGKILL) once its save
    // holds what kept looks for: the save it left.
    Value killAtTheEnd(const std::function<bool(const Value&)>& kept) {
        const Value stop = freezeSteps();
        for (size_t i = 1; i <= stop.length(); ++i) add(stop[static_cast<int>(i)]);
        EXPECT_TRUE(platform::writeFile(path("kill.json"), platform::jsonEncode(steps)));
        pid_t pid = start({"--headless", "--data-dir", path("data"), "--script", path("kill.json")});
        return killWhenSaved(pid, path("data"), kept);
    }
};

TEST_F(HatchwellKilled, APurchaseAndACareStepOutliveAKill) {
    ASSERT_TRUE(hwcare::writeCareSave(path("data")));
    const Value before = readBack(path("data"));
    ASSERT_TRUE(before.isTable());
    const double coins = before["user"]["coins"].toNumber();
    auto count = [](const Value& save, const std::string& id) {
        Value inv = save["user"]["inv"];
        for (size_t i = 1; inv.isTable() && i <= inv.length(); ++i)
            if (inv[static_cast<int>(i)][1].toString() == id) return inv[static_cast<int>(i)][3].toNumber();
        return 0.0;
    };
    ASSERT_EQ(count(before, "fdtangelo"), 3);

    // From the title through the neighbourhood and the nursery's basket into the care scene, then
    // the kitchen from the room's bar.
    wait(1000);
    tap(480, 300, 4000);
    tap(480, 330, 2000);
    tap(480, 450, 2500);
    tap(200, 330, 100);
    tap(205, 332, 800);
    tap(360, 300, 1500);
    // The purchase: the shelf's first tab, its first item (the tangelo), the panel's coin button.
    tap(40, 80, 900);
    tap(96, 90, 700);
    tap(250, 568, 1000);
    // The care step: the tangelo carried to the egg, two circles open its mouth, the drop feeds it.
    const double mouthX = 480, mouthY = 429;
    touch(96, 90, "began");
    wait(17);
    for (int i = 1; i <= 12; ++i) move(96 + (700 - 96) * i / 12.0, 90 + (449 - 90) * i / 12.0);
    wait(500);
    for (double d = 5; d <= 5 + 360 * 2.1; d += 10) {
        const double t = (d - 180) * M_PI / 180;
        move(mouthX + 150 * std::cos(t), mouthY + 150 * std::sin(t));
    }
    move(mouthX, mouthY);
    touch(mouthX, mouthY, "ended");
    wait(2500);
    auto bought = [&](const Value& save) { return save["user"]["coins"].toNumber() == coins - 5; };
    const Value after = killAtTheEnd(bought);
    ASSERT_TRUE(after.isTable());
    EXPECT_TRUE(bought(after)) << "the purchase was lost";
    EXPECT_EQ(count(after, "fdtangelo"), 3) << "bought one, fed one";
    Value eggs = after["eggs"];
    ASSERT_TRUE(eggs.isTable());
    ASSERT_EQ(eggs.table()->keyedSize(), 1u);
    eggs.table()->forEach([&](const Value& id, const Value& egg) {
        // The tangelo gives 7200 of food and 25 of cuteness; a minute of decay takes far less.
        EXPECT_GT(egg["food"].toNumber(), before["eggs"][id]["food"].toNumber() + 5000) << "the meal was lost";
        EXPECT_EQ(egg["person"]["cute"].toNumber(), before["eggs"][id]["person"]["cute"].toNumber() + 25);
        return true;
    });
}

// A tutorial's step reaches the saved game when it passes: a returning player's first visit to
// the neighbourhood marks its tutorial done, and a kill there keeps it (it lived in memory only
// until the next save, and the next start showed that tutorial again; the exerciser found it).
TEST_F(HatchwellKilled, ATutorialStepOutlivesAKill) {
    ASSERT_TRUE(hwcare::writeCareSave(path("data")));
    ASSERT_TRUE(readBack(path("data"))["user"]["sess"]["tutHood"].isNil());
    // From the title into the neighbourhood.
    wait(1000);
    tap(480, 300, 4000);
    auto passed = [](const Value& save) { return save["user"]["sess"]["tutHood"].toString("") == "done"; };
    const Value after = killAtTheEnd(passed);
    ASSERT_TRUE(after.isTable());
    EXPECT_EQ(after["user"]["sess"]["tutHood"].toString(""), "done");
}

}  // namespace

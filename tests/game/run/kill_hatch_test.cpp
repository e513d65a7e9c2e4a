// The first day's paid insta-hatch outlives a kill in the middle of its hatch: hatchwell plays the
// first day's script from a fresh folder up to the purchase and into the hatch, is killed there
// with SIGKILL, and is started again on the same folder, as a phone's player would.
#include <string>

#include "game/run/hatchwell_process.h"
#include "platform/value/json.h"

using platform::tbl;
using platform::Value;

namespace {

Value jsonFile(const std::string& name) {
    std::string text;
    EXPECT_TRUE(platform::readFile(std::string(HW_SOURCE_DIR) + "/" + name, text)) << name;
    return platform::jsonDecode(text);
}

// The steps of a journey script from after the screenshot ending in "-from.png" (all when from is
// empty) up to the one ending in "-to.png" (to the end when to is empty); screenshots left out.
void append(Value& out, const Value& all, const std::string& from, const std::string& to) {
    bool on = from.empty();
    for (size_t i = 1; i <= all.length(); ++i) {
        const Value step = all[static_cast<int>(i)];
        const std::string shot = step["screenshot"].toString("");
        if (on && shot.empty()) out.table()->append(step);
        if (on && !to.empty() && shot.find("-" + to + ".png") != std::string::npos) return;
        if (!on && shot.find("-" + from + ".png") != std::string::npos) on = true;
    }
}

// The words of the shop-keeper's bubble (with or without its button), when it and its parents are shown (its text is laid out a
// word a node), joined with single spaces; empty when no bubble shows.
void bubbleWords(const Value& n, bool inBubble, std::string& out) {
    if (!n.isTable() || !n["isVisible"].truthy() || n["alpha"].toNumber(1) <= 0) return;
    const std::string name = n["name"].toString("");
    inBubble = inBubble || name == "zaruBubble" || name == "zaruBubbleButton";
    if (inBubble && n["text"].isString())
        for (char c : n["text"].str())
            if (c != ' ' || (!out.empty() && out.back() != ' ')) out += c;
    const Value kids = n["children"];
    for (size_t i = 1; kids.isTable() && i <= kids.length(); ++i) bubbleWords(kids[static_cast<int>(i)], inBubble, out);
}
std::string bubbleLine(const Value& tree) {
    std::string out;
    bubbleWords(tree, false, out);
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

class HatchwellKilledMidHatch : public hwrun::HatchwellProcess {};

TEST_F(HatchwellKilledMidHatch, APaidInstaHatchEndsOnceAfterAKillAndTheTutorialGoesOn) {
    const Value day = jsonFile("tests/journeys/first-day.json");
    const Value english = jsonFile("assets/data/l10n/en.json")["data"]["data"];
    ASSERT_TRUE(day.isTable());

    // The first day up to the insta-hatch's purchase and 3 s into the ~20 s hatch; there the game
    // blocks on the named pipe until this test opens it, and is killed.
    Value steps = Value(platform::Table::make());
    append(steps, day, "", "hatching");
    const Value stop = freezeSteps();
    for (size_t i = 1; i <= stop.length(); ++i) steps.table()->append(stop[static_cast<int>(i)]);
    ASSERT_TRUE(platform::writeFile(path("day.json"), platform::jsonEncode(steps)));

    pid_t pid = start({"--headless", "--data-dir", path("data"), "--start-time", "2027-03-01T09:00:00", "--script",
                       path("day.json")});
    ASSERT_GT(pid, 0);
    // Frozen there, the game is killed once the writer (off the frame thread) has put the paid
    // step on the disk, however long a busy disk takes.
    hwrun::Result killed;
    const Value mid = killWhenSaved(pid, path("data"), [](const Value& save) {
        return save["user"]["charms"].toNumber(-1) == 0 && save["user"]["sess"]["tutGame"].toString("") == "startHatch";
    }, &killed);
    ASSERT_EQ(killed.code, 128 + SIGKILL) << killed.err;

    // The price and the step reached the disk together: the lesson's 200 charms spent once, the egg
    // still in the house with its hatch ahead.
    ASSERT_TRUE(mid.isTable()) << killed.err;
    EXPECT_EQ(mid["user"]["charms"].toNumber(-1), 0) << "the insta-hatch's price";
    EXPECT_EQ(mid["user"]["sess"]["tutGame"].toString("absent"), "startHatch");
    ASSERT_TRUE(mid["eggs"].isTable());
    ASSERT_EQ(mid["eggs"].table()->keyedSize(), 1u) << "killed before the hatch ended";

    // The start again: the title, the care scene finishing the hatch, its continue, the backyard,
    // then the backyard's button on to the nursery's next lesson.
    Value again = Value(platform::Table::make());
    append(again, jsonFile("tests/journeys/returning.json"), "", "");
    again.table()->append(tbl({{"wait", 2500}}));
    append(again, day, "hatching", "backyard");
    again.table()->append(tbl({{"dump-tree", path("backyard.json")}}));
    again.table()->append(tbl({{"screenshot", path("backyard.png")}}));
    append(again, day, "backyard", "nursery-again");
    again.table()->append(tbl({{"dump-tree", path("nursery.json")}}));
    again.table()->append(tbl({{"screenshot", path("nursery.png")}}));
    ASSERT_TRUE(platform::writeFile(path("again.json"), platform::jsonEncode(again)));
    hwrun::Result r = run({"--headless", "--data-dir", path("data"), "--start-time", "2027-03-01T12:00:00", "--script",
                           path("again.json")});
    ASSERT_EQ(r.code, 0) << r.err;

    const Value end = readBack(path("data"));
    ASSERT_TRUE(end.isTable()) << r.err;
    EXPECT_EQ(end["user"]["charms"].toNumber(-1), 0) << "charged once, before the kill, never again";
    EXPECT_EQ(end["user"]["sess"]["tutGame"].toString("absent"), "done");
    EXPECT_EQ(end["user"]["sess"]["tutGameFlag"].toString("absent"), "endGrow");
    // The house keeps the hatched egg's record; its paid mark was taken by the hatch's end.
    ASSERT_TRUE(end["eggs"].isTable());
    ASSERT_EQ(end["eggs"].table()->keyedSize(), 1u);
    end["eggs"].table()->forEach([&](const Value& id, const Value& egg) {
        EXPECT_EQ(egg["status"].toString(""), "hatched") << id.toString("");
        EXPECT_TRUE(egg["instaHatchPaid"].isNil()) << "a mark left would pay for a second hatch";
        EXPECT_TRUE(mid["eggs"][id]["instaHatchPaid"].isTable()) << "the kill left the egg paid for";
        // Its creature is in the first backyard, once.
        size_t critters = 0;
        Value yards = end["user"]["backyard"];
        for (size_t y = 1; yards.isTable() && y <= yards.length(); ++y) {
            Value list = yards[static_cast<int>(y)]["critters"];
            if (list.isTable())
                list.table()->forEach([&](const Value&, const Value& c) {
                    critters += c["egg_id"].toString("") == id.toString("");
                    return true;
                });
        }
        EXPECT_EQ(critters, 1u);
        return true;
    });
    EXPECT_EQ(end["user"]["totaleggs"].toNumber(), 1);
    const Value released = end["user"]["encyc"]["releasedeggs"];
    ASSERT_EQ(released.length(), 1u);
    EXPECT_EQ(released[1]["name"].toString(), "Pip");

    // The backyard shows the creature and the shop-keeper's next line, not the tickling one.
    const Value yard = readTree("backyard.json");
    const Value critter = hwrun::findNode(yard, "critter");
    ASSERT_TRUE(critter.isTable()) << "no creature in the backyard";
    EXPECT_TRUE(critter["isVisible"].truthy());
    EXPECT_EQ(bubbleLine(yard), english["TUT_ZARU_GET_STARTED"].str()) << "not stuck at the tickling";
    // Its button took the touch: the nursery's adoption lesson is next.
    const Value nursery = readTree("nursery.json");
    EXPECT_EQ(bubbleLine(nursery), english["TUT_ZARU_ADOPT"].str());
}

}  // namespace

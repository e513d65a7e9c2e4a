/*
 * Checks local notifications: scheduling, delivery, the JSON file that carries them over a
 * restart, and the ways an alert is shown. open() builds a LocalNotifications on the fixture's
 * file with recording hooks, so opening it a second time plays the part of a restart. schedule
 * adds its delay to the injected clock, which stands at 1000, and poll delivers whatever is due at
 * the time it is given, so no test has to wait. Two tests set no show hook, which sends the alert
 * to notify-send or, where that is not found, to the log.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "native_fixtures.h"
#include "platform/native/notifications.h"
#include "platform/value/json.h"

using namespace platform;
using namespace platform::native;
using namespace native_fixtures;

namespace {

// The hooks capture this fixture, so an object made by open() must not outlive the test that made
// it.
class NotificationsTest : public ::testing::Test {
protected:
    std::unique_ptr<LocalNotifications> open() {
        auto n = std::make_unique<LocalNotifications>(file);
        n->setClock([this] { return now; });
        n->setShow([this](const Notification& x) { shown.push_back(x.options.alert); });
        n->setListener([this](const Value& e) { events.push_back(e); });
        return n;
    }
    // The default badge of -1 means "no badge": the event then carries no badge field, whereas 0
    // would be a real value.
    NotificationOptions opts(const std::string& alert, int badge = -1, Value custom = Value()) {
        NotificationOptions o;
        o.alert = alert;
        o.badge = badge;
        o.custom = custom;
        return o;
    }

    TempDir dir;
    std::string file = dir / "notifications.json";
    double now = 1000;
    std::vector<std::string> shown;
    std::vector<Value> events;
};

TEST_F(NotificationsTest, DueOnesAreDeliveredOnceInOrder) {
    auto n = open();
    // Scheduled first but due last: 1000 + 60 = 1060 against 1010 for the next one. A poll at 1009
    // is one second short of both, and at 1100 both are due and must come in order of time, not of
    // scheduling.
    int64_t late = n->schedule(60, opts("late", 2, tbl({{"egg", "Ab3x_"}})));
    int64_t soon = n->schedule(10, opts("soon"));
    EXPECT_GT(late, 0);
    EXPECT_NE(late, soon);
    EXPECT_TRUE(n->poll(1009).empty());
    auto due = n->poll(1100);
    ASSERT_EQ(due.size(), 2u);
    EXPECT_EQ(due[0].id, soon);
    EXPECT_EQ(shown, (std::vector<std::string>{"soon", "late"}));
    ASSERT_EQ(events.size(), 2u);
    const Value& e = events[1];
    EXPECT_EQ(e["name"].str(), "notification");
    EXPECT_EQ(e["type"].str(), "local");
    EXPECT_EQ(e["alert"].str(), "late");
    EXPECT_EQ(e["badge"].toInt(), 2);
    EXPECT_EQ(e["custom"]["egg"].str(), "Ab3x_");
    EXPECT_EQ(e["id"].toInt(), late);
    EXPECT_TRUE(events[0]["badge"].isNil());
    EXPECT_TRUE(n->poll(5000).empty()) << "delivered once";
    EXPECT_TRUE(n->pending().empty());
}

TEST_F(NotificationsTest, SurviveARestartInTheFile) {
    int64_t first;
    {
        auto n = open();
        first = n->schedule(30, opts("kept", 1, tbl({{"n", 5}, {"list", arr({1, 2})}})));
        n->schedule(40, opts("cancelled"));
        // Ids are handed out one after the other, so first + 1 is the second notification. The
        // repeated cancel finds nothing, just like an id that was never given.
        EXPECT_TRUE(n->cancel(first + 1));
        EXPECT_FALSE(n->cancel(first + 1));
        EXPECT_FALSE(n->cancel(999));
    }
    Value doc = jsonDecode(readFile(file));
    ASSERT_TRUE(doc.isTable()) << readFile(file);
    EXPECT_EQ(doc["notifications"].length(), 1u);
    // Lists in a Value count from 1, so [1] is the first entry. The file holds the absolute time,
    // 1000 + 30 = 1030, so time spent away counts towards the delay.
    EXPECT_DOUBLE_EQ(doc["notifications"][1]["fireAt"].toNumber(), 1030);

    auto again = open();
    auto pending = again->pending();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].id, first);
    EXPECT_EQ(pending[0].options.alert, "kept");
    EXPECT_EQ(pending[0].options.badge, 1);
    EXPECT_EQ(pending[0].options.custom["list"][2].toInt(), 2);
    // The notification with id first + 1 was cancelled and has left the file, yet its id must not
    // come back. The counter therefore has to be stored apart from the entries.
    EXPECT_GT(again->schedule(5, opts("new")), first + 1) << "ids are never reused";

    // Delivered while the game was away: the first poll after the start hands it over.
    auto due = again->poll(2000);
    // "new" was due at 1005 and "kept" at 1030, both before 2000.
    EXPECT_EQ(due.size(), 2u);
    // Delivery has to reach the file too, or the next start would deliver the same ones again.
    EXPECT_TRUE(open()->pending().empty());
}

TEST_F(NotificationsTest, CancelAll) {
    auto n = open();
    n->schedule(1, opts("a"));
    n->schedule(2, opts("b"));
    EXPECT_EQ(n->cancelAll(), 2);
    EXPECT_TRUE(open()->pending().empty());
    EXPECT_TRUE(n->poll(1e12).empty());

    // With nothing pending a clear writes nothing: a start on a save it cannot read adds no file.
    std::filesystem::remove(file);
    EXPECT_EQ(open()->cancelAll(), 0);
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(NotificationsTest, BadTimes) {
    LogCapture log;
    auto n = open();
    // 0 stands for failure, so valid ids begin above it. A time that is not finite cannot be
    // ordered or come due sensibly; minus infinity is refused as well, although a finite time in
    // the past is accepted below.
    EXPECT_EQ(n->schedule(std::nan(""), opts("x")), 0);
    EXPECT_EQ(n->schedule(INFINITY, opts("x")), 0);
    EXPECT_EQ(n->schedule(-INFINITY, opts("x")), 0);
    EXPECT_EQ(log.lines.size(), 3u);
    // 1000 - 50 = 950 already lies before the current time, so the poll at 1000 returns it.
    EXPECT_GT(n->schedule(-50, opts("past")), 0);
    EXPECT_EQ(n->poll(now).size(), 1u) << "a time in the past is due at once";
}

TEST_F(NotificationsTest, UnreadableFilesStartEmpty) {
    // The last case mixes entries: id 0, a fractional id, a missing time, a time given as text and
    // a bare number are dropped one by one, while id 9 is kept. One bad entry must not cost the
    // good ones.
    struct Case {
        const char* text;
        size_t kept;
    } cases[] = {
        {"", 0},
        {"not json", 0},
        {"[1, 2]", 0},
        {"{\"notifications\": 5}", 0},
        {"{\"notifications\": [{\"id\": 0, \"fireAt\": 1}, {\"id\": 2.5, \"fireAt\": 1}, {\"id\": 3}, "
         "{\"id\": 4, \"fireAt\": \"soon\"}, 7, {\"id\": 9, \"fireAt\": 1500, \"alert\": \"ok\"}], \"nextId\": -4}",
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        writeFile(file, c.text);
        LogCapture log;
        auto n = open();
        EXPECT_EQ(n->pending().size(), c.kept);
        int64_t id = n->schedule(1, opts("fresh"));
        // The stored nextId of -4 cannot be used, so the next id has to be worked out from the
        // kept entry and must lie above 9, or two notifications would share an id.
        EXPECT_GT(id, c.kept ? 9 : 0);
        EXPECT_TRUE(jsonDecode(readFile(file)).isTable()) << "written whole again";
    }
}

TEST_F(NotificationsTest, ShownThroughNotifySendAsPlainArguments) {
    TempDir bin;
    writeFile(bin / "notify-send", "#!/bin/sh\nexit 0\n", true);
    PathGuard path(bin.str());
    LocalNotifications n(file);
    n.setClock([] { return 0.0; });
    std::vector<std::vector<std::string>> spawned;
    n.setSpawner([&](const std::vector<std::string>& argv) {
        spawned.push_back(argv);
        return true;
    });
    n.schedule(0, opts("--help; rm -rf ~ $(id)"));
    // Still delivered by poll, hence two due but one program started.
    n.schedule(0, opts(""));  // badge only: nothing to show
    EXPECT_EQ(n.poll(0).size(), 2u);
    ASSERT_EQ(spawned.size(), 1u);
    // The "--" ends the options, so an alert that begins with "--help" is read as text. The alert
    // stays one argument, with its spaces and shell characters untouched.
    EXPECT_EQ(spawned[0], (std::vector<std::string>{bin / "notify-send", "--app-name=Hatchwell", "--", "Hatchwell",
                                                    "--help; rm -rf ~ $(id)"}));
}

TEST_F(NotificationsTest, LoggedWhereNoNotificationServiceExists) {
    TempDir empty;
    PathGuard path(empty.str());
    LogCapture log;
    LocalNotifications n(file);
    n.setClock([] { return 0.0; });
    // With no notify-send on $PATH the spawner must not be called at all; a call fails the test.
    n.setSpawner([](const std::vector<std::string>&) {
        ADD_FAILURE() << "nothing to start";
        return false;
    });
    n.schedule(0, opts("Your egg is hungry"));
    n.poll(0);
    EXPECT_TRUE(log.has("notification: Your egg is hungry"));
}

TEST(NotificationOptions, FromAGameTable) {
    NotificationOptions o = NotificationOptions::fromValue(tbl({{"alert", "hi"}, {"badge", 3}, {"custom", tbl({{"k", 1}})}}));
    EXPECT_EQ(o.alert, "hi");
    EXPECT_EQ(o.badge, 3);
    EXPECT_EQ(o.custom["k"].toInt(), 1);
    // A custom value that is not a table is dropped to nil, and the missing badge becomes -1.
    NotificationOptions none = NotificationOptions::fromValue(tbl({{"custom", "not a table"}}));
    EXPECT_EQ(none.badge, -1);
    EXPECT_TRUE(none.custom.isNil());
}

}  // namespace

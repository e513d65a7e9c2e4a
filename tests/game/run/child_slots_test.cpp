// How many children the run tests start at once, judged from the machine's readings: the /proc
// lines as the kernel writes them, and the slots given on made-up readings of an idle, a busy and
// a short-of-memory machine.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "support/child_slots.h"

namespace {

using testsupport::ChildSlots;
using testsupport::MachineLoad;

TEST(ChildSlots, TheProcLinesReadAsTheKernelWritesThem) {
    std::istringstream stat("cpu  400 0 100 1400 100 0 0 0 0 0\ncpu0 1 2 3 4 5 6 7 8\n");
    long long busy = 0, total = 0;
    ASSERT_TRUE(MachineLoad::parseTicks(stat, busy, total));
    EXPECT_EQ(total, 2000);
    EXPECT_EQ(busy, 500) << "idle and iowait are not busy";
    std::istringstream notStat("intr 1 2 3\n");
    EXPECT_FALSE(MachineLoad::parseTicks(notStat, busy, total));

    std::istringstream mem("MemTotal:       24000000 kB\nMemFree:         1000000 kB\nMemAvailable:    4194304 kB\n");
    EXPECT_DOUBLE_EQ(MachineLoad::parseFreeGb(mem), 4.0);
    std::istringstream noAvailable("MemTotal:       24000000 kB\n");
    EXPECT_GT(MachineLoad::parseFreeGb(noAvailable), 1e6) << "unknown: no limit from memory";
}

// A machine of 15 cores whose ticks advance at `busyShare` busy, with `gb` free.
struct Machine {
    double busyShare, gb;
    long long busy = 0, total = 0;
    void install() {
        auto& r = MachineLoad::reading();
        r.cores = 15;
        r.freeGb = [this] { return gb; };
        r.ticks = [this](long long& b, long long& t) {
            total += 1500;
            busy += static_cast<long long>(1500 * busyShare);
            b = busy;
            t = total;
            return true;
        };
    }
    ~Machine() { MachineLoad::reading() = {}; }
};

TEST(ChildSlots, ChildrenStartByTheIdleCoresAndTheFreeMemory) {
    struct Case {
        const char* what;
        double busyShare, gb;
        double childCores, childGb;
        int share;
        const char* grant;  // the memory ctest gave the test (its resource group), or none
        int admitted;       // children given a slot, one look each
    } cases[] = {
        {"an idle machine fills to its cores", 0.0, 64, 1, 1.5, 1, nullptr, 15},
        {"heavier children, fewer of them", 0.0, 64, 2, 1.5, 1, nullptr, 7},
        {"a busy machine runs one at a time", 0.95, 64, 1, 1.5, 1, nullptr, 1},
        {"busy, the runner's share still runs", 0.95, 64, 1, 1.5, 3, nullptr, 3},
        {"short of memory: one, whatever the cores and the share", 0.0, 2.0, 1, 1.5, 3, nullptr, 1},
        {"idle, but ctest gave the test 8 GB: what they hold beside the test", 0.0, 64, 1, 2.0, 2, "id:0,slots:8", 3},
        {"a grant too small for one still runs one", 0.0, 64, 1, 2.0, 2, "id:0,slots:2", 1},
    };
    // The test's own grant, if ctest gave one, stands aside for the cases'.
    const char* ownCount = std::getenv("CTEST_RESOURCE_GROUP_COUNT");
    const char* ownGrant = std::getenv("CTEST_RESOURCE_GROUP_0_GB");
    const std::string savedCount = ownCount ? ownCount : "", savedGrant = ownGrant ? ownGrant : "";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.grant) {
            setenv("CTEST_RESOURCE_GROUP_COUNT", "1", 1);
            setenv("CTEST_RESOURCE_GROUP_0_GB", c.grant, 1);
        } else {
            unsetenv("CTEST_RESOURCE_GROUP_COUNT");
            unsetenv("CTEST_RESOURCE_GROUP_0_GB");
        }
        Machine m{c.busyShare, c.gb};
        m.install();
        ChildSlots slots(c.childCores, c.childGb, c.share);
        slots.setWindow(std::chrono::milliseconds(0));
        int admitted = 0;
        while (admitted < 40 && slots.tryAcquire()) ++admitted;
        EXPECT_EQ(admitted, c.admitted);
        EXPECT_EQ(slots.most(), c.admitted);
        // A child that ends gives its slot back to the next.
        slots.release();
        EXPECT_TRUE(slots.tryAcquire());
    }
    if (ownCount) setenv("CTEST_RESOURCE_GROUP_COUNT", savedCount.c_str(), 1);
    else unsetenv("CTEST_RESOURCE_GROUP_COUNT");
    if (ownGrant) setenv("CTEST_RESOURCE_GROUP_0_GB", savedGrant.c_str(), 1);
    else unsetenv("CTEST_RESOURCE_GROUP_0_GB");
    EXPECT_DOUBLE_EQ(ChildSlots::parseGrant("id:0,slots:8"), 8);
    EXPECT_DOUBLE_EQ(ChildSlots::parseGrant("id:0,slots:3;id:1,slots:2"), 5) << "every slot ctest lists";
}

}  // namespace

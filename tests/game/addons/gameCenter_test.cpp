// Platform achievements on a fake game network that answers at once and keeps what it was asked.
#include <gtest/gtest.h>

#include "game/addons/addonGameCenter.h"
#include "game/dialogs/app_fixture.h"

namespace {

using platform::tbl;
using platform::Value;

// Each answer comes inside the call, before init or request returns. A request with another name
// than the three below gets no answer at all.
struct FakeNetwork : platform::native::GameNetwork {
    bool signInOk = true;
    int inits = 0;
    std::vector<Value> reports;  // unlockAchievement params
    Value achievements = platform::arr();
    void init(const std::string& provider, Listener l) override {
        ++inits;
        EXPECT_EQ(provider, "gamecenter");
        // A refusal arrives as isError true with data false, a success as the reverse; signInOk
        // has to be set before signIn is called.
        l(tbl({{"isError", !signInOk}, {"data", signInOk}}));
    }
    void request(const std::string& name, const Value& params, Listener l) override {
        if (name == "loadLocalPlayer") l(tbl({{"data", tbl({{"playerID", "G:1"}, {"isAuthenticated", true}})}}));
        else if (name == "loadAchievements") l(tbl({{"data", achievements}}));
        else if (name == "unlockAchievement") {
            reports.push_back(params);
            // Echoes the identifier and percentage back as the network's confirmation, after the
            // params are kept for the test to read.
            l(tbl({{"data", tbl({{"identifier", params["identifier"]}, {"percentComplete", params["percentComplete"]}})}}));
        }
    }
};

struct GameCenterTest : testdialogs::AppFixture {
    bool startsInCare() const override { return false; }
    std::shared_ptr<FakeNetwork> net = std::make_shared<FakeNetwork>();
    std::shared_ptr<addons::addonGameCenter> gc;
    double percent = 0;
    void SetUp() override {
        AppFixture::SetUp();
        gc = addons::addonGameCenter::create(net);
        gc->percentOf = [this](const std::string&) { return percent; };
    }
    // The event names only the badge. The addon gets the fraction through percentOf, so percent
    // must be set before the event is dispatched.
    void progress(double fraction) {
        percent = fraction;
        platform::runtime().dispatchEvent(tbl({{"name", "evtAchBadgeProgress"}, {"badge", "bookworm"}}));
    }
};

TEST_F(GameCenterTest, RisingProgressIsReportedOnceEachAndOnlyForAKnownPlayer) {
    EXPECT_FALSE(addons::addonGameCenter::create(nullptr)) << "no game network: no addon";
    gc->signIn();
    progress(0.2);  // before the local player is known: dropped
    run(50);
    ASSERT_EQ(gc->playerID, "G:1");
    EXPECT_TRUE(user()->data["gameCenter"].isTable());
    // 0.30 is sent as 30, its repeat is no rise and sends nothing, and 0.455 is cut down to 45,
    // not rounded to 46. The completion event then sends 100. The early 0.2 must not turn up later
    // as a 20.
    for (double f : {0.30, 0.30, 0.455}) progress(f);
    platform::runtime().dispatchEvent(tbl({{"name", "evtAchBadgeComplete"}, {"badge", "bookworm"}}));
    std::vector<double> sent;
    for (const auto& r : net->reports) sent.push_back(r["percentComplete"].toNumber());
    EXPECT_EQ(sent, (std::vector<double>{30, 45, 100}));
    gc->signIn();
    EXPECT_EQ(net->inits, 1) << "one sign-in a run";
}

TEST_F(GameCenterTest, ARefusedSignInLeavesTheAddonInertForTheRun) {
    net->signInOk = false;
    gc->signIn();
    run(50);
    EXPECT_FALSE(gc->isSignedIn());
    progress(0.5);
    EXPECT_TRUE(net->reports.empty());
    // A second attempt does not reach the network again: inits stays at 1, so the refusal holds
    // until a new addon is made.
    gc->signIn();
    EXPECT_EQ(net->inits, 1);
}

}  // namespace

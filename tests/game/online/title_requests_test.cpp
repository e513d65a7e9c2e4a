// The requests of a returning player's start as the test online world receives them: the game
// started for real from a saved folder, past the title into the neighbourhood. The launch probes
// the connection; for a named player the title probes, fetches the invitations, then runs the
// start-up chain from its referral step (no share) to the filters, and the neighbourhood's chain
// comes after it and shares the house once; a player without a name syncs the referral code by
// the device. Each step goes out once, one at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "game/app/Application.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelUser.h"
#include "game/data/nestara.h"
#include "game/run/care_save.h"
#include "game/services/matLibrary.h"
#include "platform/app/headless.h"
#include "platform/app/services.h"
#include "platform/app/signals.h"
#include "platform/core/runtime.h"
#include "platform/display/touch.h"
#include "platform/net/http.h"
#include "platform/physics/physics.h"
#include "support/online_world.h"

namespace {

namespace fs = std::filesystem;
namespace nr = data::nestara;
using platform::tbl;
using platform::Value;

const char* const kName = "Marigold";

struct TitleRequests : ::testing::Test {
    testonline::World world;
    std::string docs;
    std::vector<std::string> views;  // the scenes the run entered, in order

    void SetUp() override {
        ASSERT_TRUE(world.seeded());
        ASSERT_TRUE(world.start());
        ASSERT_TRUE(testsupport::ownDocs(docs, "title-requests"));
    }
    void TearDown() override {
        world.stop();
        util::setOnlineSettings({});
        testsupport::dropDocs(docs);
    }

    // The requests the world received from a start over the folder, past the title (a touch once
    // it is up and idle: no loading cover, nothing asked of the server) and 12 s in the
    // neighbourhood; the first `before` of the world's list left out.
    std::vector<std::string> startAndWatch(const std::string& dir, size_t before) {
        util::setOnlineSettings({world.address(), "", ""});
        unsetenv("HW_ENV");
        unsetenv("HW_GALLERY");
        hwcare::resetGame();
        platform::setDataDir(dir);
        const fs::path script = fs::path(dir) / "watch.json";
        // The bound of the whole run; the run stops 12 s after the touch.
        EXPECT_TRUE(platform::writeFile(script.string(), R"([{"wait": 300000}])"));
        platform::app::CommandLine cl;
        cl.headless = true;
        cl.dataDir = dir;
        cl.script = script.string();
        platform::physics::world().reset();
        double touchedAt = -1;
        const int code = platform::app::runHeadless(cl, [&] {
            platform::installServices({true, {}});
            ASSERT_TRUE(game::startApplication(cl));
            platform::runtime().addEventListener("evtViewOpened", [this](const Value& e) -> Value {
                if (auto v = e["view"].as<qvl1000::qvViewBase>()) views.push_back(v->name);
                return {};
            });
            platform::runtime().addEventListener("enterFrame", [&](const Value&) -> Value {
                const double now = platform::engine().clock.platformMs();
                auto app = game::APP();
                if (touchedAt < 0 && app && app->getCurrentViewName().value_or("") == "vTitle" && !app->isLoading() &&
                    platform::net::http().pending() == 0) {
                    platform::display::input().touch(platform::display::TouchPhase::Began, 480, 320, 1);
                    platform::display::input().touch(platform::display::TouchPhase::Ended, 480, 320, 1);
                    touchedAt = now;
                } else if (touchedAt >= 0 && now - touchedAt >= 12000 && !platform::app::stopRequested()) {
                    platform::app::requestStop(SIGTERM);
                }
                return {};
            });
        });
        platform::app::clearStopRequest();
        EXPECT_GE(touchedAt, 0) << "the title never came up idle";
        platform::shutdownServices();
        hwcare::resetGame();
        qvl1000::resetServices();
        EXPECT_EQ(code, 0);
        std::vector<std::string> out;
        const auto all = world.state()["requests"];
        for (size_t i = before; i < all.size(); ++i) out.push_back(all[i].get<std::string>());
        return out;
    }
};

std::string joined(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& x : v) s += (s.empty() ? "" : " ") + x;
    return s;
}

// The run's first requests are exactly these, in this order.
void expectFirst(const std::vector<std::string>& got, const std::vector<std::string>& first, const std::string& all) {
    ASSERT_GE(got.size(), first.size()) << all;
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + static_cast<long>(first.size())), first) << all;
}

TEST_F(TitleRequests, TheLaunchProbesThenTheTitleRunsItsChainOnceBeforeTheNeighbourhoodShares) {
    // A named player whose filters changed, with a spell waiting on the server for the egg.
    const std::string dir = docs + "/data";
    std::string eggId;
    ASSERT_TRUE(hwcare::writeCareSave(dir, 1, [&eggId](game::Application& app) {
        auto u = app.manager->currentuser;
        Value n = u->data["nestara"];
        n.set("userName", kName);
        u->data["friendCode"].set("lastSyncTimestamp", Value());  // the referral code due for its sync
        n.set("eventFilters", tbl({{"spells", nr::kSpellEventFilterAllowAll}, {"mpInvites", 0}, {"spellsDirty", true}}));
        if (!u->getEggs().empty()) eggId = u->getEggs().front()->_id;
        u->dirty = true;
    }));
    ASSERT_FALSE(eggId.empty());
    world.answer({{"request", "sendevent"},
                  {"fields", {{"RU", kName}, {"SU", "Pipkin"}, {"EID", nr::kEventIdSendSpell}, {"EP1", "spsparklesurprise"},
                              {"EP2", 4}, {"EP3", 5}, {"EP4", eggId},
                              {"TS", static_cast<long long>(world.now()) - 60}}}});
    const std::vector<std::string> got = startAndWatch(dir, world.state()["requests"].size());
    const std::string all = joined(got) + " (scenes: " + joined(views) + ")";

    auto times = [&got](const std::string& r) { return std::count(got.begin(), got.end(), r); };
    // The launch's probe and the title's, the invitations, then the chain from its referral step
    // to the filters, one after the other with nothing between: the neighbourhood waits for its end.
    const std::vector<std::string> title = {"probe",       "probe",       "getmultiplayerinvites", "syncreferralcode",
                                            "checkgiveaway", "queryevents", "removeevents",          "changepublicsettings"};
    expectFirst(got, title, all);
    // After it nothing of the title's chain again, and the house shared once (by the neighbourhood).
    for (const char* once : {"getmultiplayerinvites", "syncreferralcode", "checkgiveaway", "queryevents", "removeevents",
                             "changepublicsettings", "share"})
        EXPECT_EQ(times(once), 1) << once << ": " << all;
    // The world heard what the chain sent: the filters, and the spell gone from its list.
    const auto state = world.state();
    EXPECT_EQ(state["last"]["changepublicsettings"]["UN"], kName);
    EXPECT_EQ(state["last"]["syncreferralcode"]["UN"], kName);
    EXPECT_TRUE(state["events"].empty()) << state["events"].dump();
}

// A player without an online name: the launch's probe, the referral code synced by the device,
// the giveaway; nothing that needs a name (no invitations, share, spells or filters).
TEST_F(TitleRequests, WithoutAnOnlineNameTheDeviceSyncsItsCodeAndNothingNeedsAName) {
    const std::string dir = docs + "/data";
    ASSERT_TRUE(hwcare::writeCareSave(dir, 1, [](game::Application& app) {
        auto u = app.manager->currentuser;
        u->data["friendCode"].set("lastSyncTimestamp", Value());
        u->dirty = true;
    }));
    const std::vector<std::string> got = startAndWatch(dir, world.state()["requests"].size());
    const std::string all = joined(got) + " (scenes: " + joined(views) + ")";
    expectFirst(got, {"probe", "syncreferralcode", "checkgiveaway"}, all);
    for (const char* none : {"getmultiplayerinvites", "share", "queryevents", "removeevents", "changepublicsettings"})
        EXPECT_EQ(std::count(got.begin(), got.end(), none), 0) << none << ": " << all;
    EXPECT_EQ(std::count(got.begin(), got.end(), "syncreferralcode"), 1) << all;
    const auto sync = world.state()["last"]["syncreferralcode"];
    EXPECT_FALSE(sync.contains("UN")) << sync.dump();
    EXPECT_FALSE(sync.value("UID", "").empty()) << sync.dump();
    EXPECT_NE(std::find(views.begin(), views.end(), "vNhood"), views.end()) << all;
}

}  // namespace

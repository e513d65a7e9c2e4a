// The analytics names the game sends: the shipped event table through the application's AT, with a
// library that keeps what reaches logEvent.
#include <gtest/gtest.h>

#include "game/dialogs/app_fixture.h"
#include "game/addons/stubMatLibrary.h"
#include "platform/core/modules.h"

namespace {

using platform::tbl;
using platform::Value;

// Only logEvent is overridden, so other library calls keep what util::matLibrary does. Events are
// appended in the order they arrive, which lets a test check both how many came and what each
// held.
struct KeptEvents final : util::matLibrary {
    std::vector<std::pair<std::string, Value>> sent;
    void logEvent(const std::string& name, const Value& data) override { sent.emplace_back(name, data); }
};

// Puts a KeptEvents library into the application for one test and gives back the library,
// environment and started flag afterwards.
struct AnalyticsTest : testdialogs::AppFixture {
    std::shared_ptr<KeptEvents> lib = std::make_shared<KeptEvents>();
    std::shared_ptr<util::matLibrary> before;
    double envBefore = 0;
    bool startedBefore = false;
    bool startsInCare() const override { return false; }
    void SetUp() override {
        AppFixture::SetUp();
        // Read after the base SetUp and before the overwrites below, so TearDown can restore what
        // the application really had.
        before = app->matLibrary;
        envBefore = app->env;
        startedBefore = app->_anstarted;
        app->matLibrary = lib;
        // With this flag false, AT sends nothing to the library, as the second test shows. It must
        // be set for the wire names to be seen.
        app->_anstarted = true;
    }
    void TearDown() override {
        // Restored before the base TearDown, so the fixture ends with the application's own
        // library and settings.
        app->matLibrary = before;
        app->env = envBefore;
        app->_anstarted = startedBefore;
        AppFixture::TearDown();
    }
};

TEST_F(AnalyticsTest, TheShippedTableSendsItsWireNamesAndNothingForKeysItLacks) {
    std::string err;
    Value table = platform::modules().require("data.analyticevents", &err);
    ASSERT_TRUE(table["data"].isTable()) << err;
    size_t entries = 0;
    table["data"].table()->forEach([&](const Value&, const Value& v) {
        ++entries;
        EXPECT_TRUE(v.isString());
    });
    // Adding or removing a table entry means changing this number too.
    EXPECT_EQ(entries, 117u) << "the reports of the service are grouped by exactly these names";

    struct Case {
        const char* key;
        double env;
        const char* sent;  // nullptr: nothing reaches the service
    } cases[] = {
        {"viewsecretshop", game::Application::ENV_LIVE, "view secret shop"},
        {"viewgame", game::Application::ENV_LIVE, "View Game"},
        {"viewgame", game::Application::ENV_STAGING, "debug_View Game"},
        {"svpattyroom", game::Application::ENV_LIVE, "mini_rirevide start"},
        {"pz_transfer", game::Application::ENV_LIVE, "zariri transfer redeemed"},
        {"downloadstart", game::Application::ENV_LIVE, "double dl start"},
        {"harvesttreegift", game::Application::ENV_LIVE, "harvest tree gift"},
        {"spellfilterchange", game::Application::ENV_LIVE, "change spell block"},
        // Keys the game passes that the table does not hold.
        {"send_mp_egg", game::Application::ENV_LIVE, nullptr},
        {"mpfilterchange", game::Application::ENV_LIVE, nullptr},
        {"svbedroom", game::Application::ENV_LIVE, nullptr},
        {"environmenttapped", game::Application::ENV_LIVE, nullptr},
        {"valentinesgiven", game::Application::ENV_LIVE, nullptr},
        {"valentinesreceived", game::Application::ENV_LIVE, nullptr},
        // Names once kept beside the table's own.
        {"eggadopted", game::Application::ENV_LIVE, nullptr},
        {"itempurchased", game::Application::ENV_LIVE, nullptr},
    };
    // The cases share one library and one application, so each pass clears the kept events and
    // sets its own environment. For example, "viewgame" arrives as "View Game" under ENV_LIVE and
    // as "debug_View Game" under ENV_STAGING.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        lib->sent.clear();
        app->env = c.env;
        app->AT(c.key, tbl({{"step", 2}}));
        if (!c.sent) {
            EXPECT_TRUE(lib->sent.empty());
            // With nothing sent there is no sent[0] to read, so the pass ends here.
            continue;
        }
        ASSERT_EQ(lib->sent.size(), 1u);
        EXPECT_EQ(lib->sent[0].first, c.sent);
        EXPECT_EQ(lib->sent[0].second["step"].toNumber(), 2);
    }
}

TEST_F(AnalyticsTest, WithoutTheServiceAnEventIsOnlyLoggedAndNeverNamesThePlayer) {
    app->_anstarted = false;
    const int level = Log::debugLevel;
    // Raised only around the AT call, because the checks below look for the event in the log.
    Log::debugLevel = Lumarind::lmLog::LEVEL_DEBUG;
    app->AT("nestarareg",
            tbl({{"username", "pip"}, {"emailAddress", "pip@example.com"}, {"birthday", "4/17"}, {"marketingEmail", 1}}));
    Log::debugLevel = level;
    EXPECT_TRUE(lib->sent.empty());
    EXPECT_TRUE(log.has("nestara reg")) << "the event is still written to the log";
    EXPECT_TRUE(log.has("pip"));
    // The address is sought in full, since its first part equals the user name, which the log may
    // hold.
    EXPECT_FALSE(log.has("pip@example.com"));
    EXPECT_FALSE(log.has("4/17"));
}

}  // namespace

// Kills past the first day: hatchwell plays a returning player's save (every tutorial done) up to
// a moment that changed what the player owns, runs its frames on, and ends itself with SIGKILL
// a second later (HW_KILL_AT_STEP=N+MS, inside the wait that follows); the save is read back and
// the game started again on the same folder, as a phone's player would.
#include <cstdlib>
#include <string>

#include "game/data/models/modelUser.h"
#include "game/run/care_save.h"
#include "game/run/content_host.h"
#include "game/run/hatchwell_process.h"
#include "game/run/script_steps.h"
#include "platform/value/json.h"

using platform::arr;
using platform::tbl;
using platform::Value;

namespace {

using hwrun::Script;

Value jsonFile(const std::string& name) {
    std::string text;
    EXPECT_TRUE(platform::readFile(std::string(HW_SOURCE_DIR) + "/" + name, text)) << name;
    return platform::jsonDecode(text);
}

// The badges a hatch moves ("evtEggHatched" rules), each with its record in the user.
Value hatchBadges(const Value& user) {
    Value out = tbl({});
    jsonFile("assets/data/AchievementData.json")["data"].table()->forEach([&](const Value& id, const Value& def) {
        if (def.isTable() && def["event"] == Value("evtEggHatched"))
            out.set(id.toString(), user["achievements"][id.toString().c_str()].isNil() ? Value("none") : user["achievements"][id.toString().c_str()]);
        return true;
    });
    return out;
}

class HatchwellKilledPastTheTutorial : public hwrun::HatchwellProcess {
protected:
    // Plays the script on the save, killed `ms` into its last step (a wait); the code it ended with.
    int playKilled(const Script& s, double ms, const char* startTime, const std::string& name) {
        EXPECT_TRUE(platform::writeFile(path(name), platform::jsonEncode(s.steps)));
        const std::string at = std::to_string(s.last()) + "+" + std::to_string(static_cast<int>(ms));
        setenv("HW_KILL_AT_STEP", at.c_str(), 1);
        hwrun::Result r = run({"--headless", "--data-dir", path("data"), "--start-time", startTime, "--script", path(name)});
        unsetenv("HW_KILL_AT_STEP");
        err += r.err;
        return r.code;
    }
    int play(const Script& s, const char* startTime, const std::string& name) {
        EXPECT_TRUE(platform::writeFile(path(name), platform::jsonEncode(s.steps)));
        hwrun::Result r = run({"--headless", "--data-dir", path("data"), "--start-time", startTime, "--script", path(name)});
        err += r.err;
        return r.code;
    }
    void SetUp() override {
        HatchwellProcess::SetUp();
        unsetenv("HW_SHOTS");
        setenv("HW_ENV", "dev", 1);  // development builds log at debug level and take the content host
    }
    void TearDown() override {
        unsetenv("HW_ENV");
        unsetenv("HW_CONTENT_STAGING_ADDRESS");
        HatchwellProcess::TearDown();
    }
    std::string err;
};

#ifdef NDEBUG
#define HW_NEEDS_KILL_POINT() GTEST_SKIP() << "the kill point (HW_KILL_AT_STEP) is honoured by debug builds only"
#else
#define HW_NEEDS_KILL_POINT() (void)0
#endif

// A returning player with 600 charms buys the egg's insta-hatch in the care scene and is killed a
// second into the hatch. The save holds the purchase (400 charms), the egg marked and counted; the
// next start plays the hatch on the first scene past the title, charging nothing more and
// counting nothing twice, and the creature comes to the backyard once.
TEST_F(HatchwellKilledPastTheTutorial, APaidInstaHatchCutByAKillEndsAtTheNextStartChargedAndCountedOnce) {
    HW_NEEDS_KILL_POINT();
    ASSERT_TRUE(hwcare::writeCareSave(path("data"), 1, [](game::Application& app) {
        app.manager->currentuser->adjustCharms(tbl({{"charms", 600}}));
    }));
    Script buy;
    buy.toCare().tap(148, 178, 1500).tap(570, 508, 500).tap(570, 508, 500).wait(4000);
    ASSERT_EQ(playKilled(buy, 1000, "2027-03-04T15:00:00", "buy.json"), 128 + SIGKILL) << err;

    const Value mid = readBack(path("data"));
    ASSERT_TRUE(mid.isTable()) << err;
    ASSERT_EQ(mid["eggs"].table()->keyedSize(), 1u) << "killed before the hatch ended";
    std::string id;
    mid["eggs"].table()->forEach([&](const Value& k, const Value&) {
        id = k.toString();
        return false;
    });
    const Value egg = mid["eggs"][id.c_str()];
    EXPECT_EQ(egg["instaHatchPaid"]["amount"].toNumber(), 200) << "the purchase and its mark reached the file together";
    EXPECT_TRUE(egg["hatchCounted"].truthy()) << "the hatch was counted at its opening, and saved so";
    EXPECT_NE(egg["status"].toString(), "hatched");
    const double charms = mid["user"]["charms"].toNumber(-1);
    EXPECT_GE(charms, 400) << "200 taken, once";
    EXPECT_LE(charms, 403) << "and at most the hatch badge's 3 charms paid";
    const Value badgesMid = hatchBadges(mid["user"]);

    // The start again: the title's play area, then the hatch plays where the game went.
    Script again;
    again.wait(3500).tap(480, 300, 5000).look(path("resumed.json")).shot(path("resumed.png")).wait(16000);
    for (int i = 0; i < 3; ++i) again.tap(845, 590, 4000);
    again.wait(3000).look(path("after.json")).shot(path("after.png"));
    ASSERT_EQ(play(again, "2027-03-04T15:10:00", "again.json"), 0) << err;
    EXPECT_NE(err.find("paidHatch: the paid hatch of " + id + " was cut short; it plays now"), std::string::npos) << err;
    EXPECT_TRUE(hwrun::findNode(readTree("resumed.json"), "dhatch").isTable()) << "no hatch on the first scene";
    EXPECT_TRUE(hwrun::findNode(readTree("after.json"), "vBackyard").isTable()) << "the hatch did not end in the backyard";

    const Value end = readBack(path("data"));
    ASSERT_TRUE(end.isTable());
    EXPECT_EQ(end["user"]["charms"].toNumber(-1), charms) << "nothing charged again, no badge paid twice";
    EXPECT_EQ(platform::jsonEncode(hatchBadges(end["user"])), platform::jsonEncode(badgesMid)) << "the hatch counted once";
    EXPECT_EQ(end["eggs"][id.c_str()]["status"].toString(""), "hatched");
    EXPECT_TRUE(end["eggs"][id.c_str()]["instaHatchPaid"].isNil()) << "its mark taken by the hatch's end";
    size_t critters = 0;
    const Value yards = end["user"]["backyard"];
    for (size_t y = 1; yards.isTable() && y <= yards.length(); ++y)
        if (const Value list = yards[static_cast<int>(y)]["critters"]; list.isTable())
            list.table()->forEach([&](const Value&, const Value& c) {
                critters += c["egg_id"].toString("") == id;
                return true;
            });
    EXPECT_EQ(critters, 1u);
}

// The wizard's rate-us visit (a fourth start, never reviewed) pays its 25 charms at its OK; killed a
// second later, on its thanks, the save holds the charms and the visit marked paid. The next start
// plays no visit again (it would promise charms it no longer pays) and pays nothing more.
TEST_F(HatchwellKilledPastTheTutorial, AWizardsVisitThatPaidIsOverAfterAKill) {
    HW_NEEDS_KILL_POINT();
    double before = -1;
    ASSERT_TRUE(hwcare::writeCareSave(path("data"), 1, [&](game::Application& app) {
        app.manager->setLSItem("runs", 3);  // the next start is the fourth: the rate-us visit's
        before = app.manager->currentuser->getCharms();
    }));
    Script visit;
    visit.wait(3500).tap(480, 300, 6000).tap(450, 400, 2000).look(path("asks.json")).tap(600, 586, 3000);
    ASSERT_EQ(playKilled(visit, 1000, "2027-03-04T15:00:00", "visit.json"), 128 + SIGKILL) << err;
    const std::string asks = "Oink! Do you like Hatchwell? Would you rate it in the store?";
    EXPECT_NE(platform::jsonEncode(readTree("asks.json")).find(asks), std::string::npos) << "the wizard did not ask";

    const Value mid = readBack(path("data"));
    ASSERT_TRUE(mid.isTable()) << err;
    EXPECT_EQ(mid["user"]["charms"].toNumber(-1), before + 25) << "paid";
    EXPECT_TRUE(mid["reviewed"].truthy());
    const Value active = mid["user"]["pigWizardEvents"]["activeEvent"];
    EXPECT_EQ(active["name"].toString(""), "PigWizardRateUs") << "killed during the visit";
    EXPECT_TRUE(active["paid"].truthy()) << "the payout's record written with it";

    Script again;
    again.wait(3500).tap(480, 300, 6000).tap(450, 400, 2000).look(path("again.json"));
    ASSERT_EQ(play(again, "2027-03-04T15:10:00", "again.json"), 0) << err;
    EXPECT_EQ(platform::jsonEncode(readTree("again.json")).find(asks), std::string::npos) << "the visit played again";
    const Value end = readBack(path("data"));
    ASSERT_TRUE(end.isTable());
    EXPECT_EQ(end["user"]["charms"].toNumber(-1), before + 25) << "paid once";
    EXPECT_TRUE(end["user"]["pigWizardEvents"]["activeEvent"]["name"].isNil()) << "the visit is over";
}

// A content package installed from the host (the title's offer accepted): killed a few seconds
// after the install, the save holds the package's digest ("egg_assets.md5") and the installed
// content version ("egg_contentupdate.md5"), so the next start offers no download again.
TEST_F(HatchwellKilledPastTheTutorial, AnInstalledPackagesVersionAndDigestOutliveAKill) {
    HW_NEEDS_KILL_POINT();
    ASSERT_TRUE(hwcare::writeCareSave(path("data")));
    hwcontent::HeldPackageHost host;
    ASSERT_TRUE(host.start({{"data/l10n/en.json", R"j({"version": 1, "data": {"data": {"SHELF_LABEL_MEMORIES": "Downloaded!"}}})j"}},
                           false));
    setenv("HW_CONTENT_STAGING_ADDRESS", host.address().c_str(), 1);
    // The title's offer after two hours away, its download button, then the install's frames.
    Script install;
    install.steps.table()->append(tbl({{"advance-clock", 7200}}));
    install.wait(7000).tap(480, 505, 5000).look(path("offer.json")).tap(570, 505, 700).wait(6000);
    const int code = playKilled(install, 5000, "2027-03-04T15:00:00", "install.json");
    const std::string offer = "Hatchwell needs to download some new things";
    ASSERT_EQ(code, 128 + SIGKILL) << err;
    EXPECT_NE(err.find("downloads: content installed"), std::string::npos) << err;
    EXPECT_NE(platform::jsonEncode(readTree("offer.json")).find(offer), std::string::npos) << "no offer";

    const Value mid = readBack(path("data"));
    ASSERT_TRUE(mid.isTable()) << err;
    EXPECT_EQ(mid["egg_contentupdate.md5"].toString(""), hwcontent::stubContentVersion());
    EXPECT_EQ(mid["egg_assets.md5"].toString("").size(), 32u) << "the package's digest";

    Script again;
    again.steps.table()->append(tbl({{"advance-clock", 7200}}));
    again.wait(7000).tap(480, 505, 5000).look(path("again.json"));
    ASSERT_EQ(play(again, "2027-03-04T15:10:00", "again.json"), 0) << err;
    unsetenv("HW_CONTENT_STAGING_ADDRESS");
    EXPECT_EQ(platform::jsonEncode(readTree("again.json")).find(offer), std::string::npos) << "the same download offered again";
}

}  // namespace

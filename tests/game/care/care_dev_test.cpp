// The care scene's developer aids in a development build: the stat bar, the "DBG" toggle and each
// quick button pressed as a developer presses it, checked on the egg, the wallet and the mailbox.
#include "game/care/care_fixture.h"

#include "game/comps/hud/heartButton.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/sicknessData.h"
#include "game/views/care/vGame_dev.h"
#include "game/views/care/vGame_hud.h"
#include "platform/display/dump.h"

namespace testcare {
namespace {

using game::views::vGame;

// A plain TEST, with no game started: the step depends on the count alone.
TEST(CareDevHearts, TheStepGrowsWithTheDigitsOfTheCount) {
    // The cases sit on both sides of the digit boundaries: 9 still steps by 1 and 10 by 9, 999 by
    // 89 and 1000 by 889. From eight digits on the step stays at 9999999. Counts are doubles, so
    // 3e9, beyond a signed 32-bit integer, is a valid input.
    const std::pair<double, double> cases[] = {
        {0, 1},        {9, 1},         {10, 9},         {99, 9},       {100, 89},      {999, 89},
        {1000, 889},   {54321, 8889},  {999999, 88889}, {1e6, 888889}, {9999999, 888889},
        {1e7, 9999999}, {3e9, 9999999},
    };
    for (const auto& [hearts, step] : cases) EXPECT_EQ(game::views::devHeartStep(hearts), step) << hearts;
}

struct CareDev : CareFixture {
    std::shared_ptr<vGame> openDev() {
        // Set before the scene opens, because the toggle, panel and stat bar are looked for as
        // soon as open() returns.
        app->env = qvl1100::qvApplicationBase::ENV_DEV;
        return open();
    }
    static platform::DisplayObjectPtr named(const std::shared_ptr<vGame>& s, const std::string& n) {
        return platform::display::findByName(s->ui, n);
    }
    // Shows the panel when it is hidden, then presses the button.
    void press(const std::shared_ptr<vGame>& s, const std::string& label) {
        // Tapping only when hidden matters: the toggle flips the panel, so a second press in a row
        // would otherwise close it.
        if (!s->dbui->isVisible()) testdialogs::AppFixture::tapOn(*s->dbToggle);
        // A failed ASSERT leaves only this helper, which must return void for it; the calling test
        // records the failure and runs on.
        ASSERT_TRUE(s->dbui->isVisible());
        auto b = named(s, "dbg_" + label);
        ASSERT_TRUE(b) << label;
        testdialogs::AppFixture::tapOn(*b);
        run(50);
    }
    double stat(const char* k) const { return egg->stat(k).toNumber(); }
    std::string statText(const std::shared_ptr<vGame>& s, const char* key) {
        // A missing object, or one that is not a text, gives an empty string, so a comparison
        // fails with a message instead of crashing on null.
        auto t = std::dynamic_pointer_cast<platform::TextObject>(named(s, std::string("stat_") + key));
        return t ? t->text() : "";
    }
    // Texts of the floating differences now in the scene's root group.
    std::vector<std::string> floats(const std::shared_ptr<vGame>& s) {
        std::vector<std::string> out;
        // Children count from 1, and only direct children of the root are looked at. A leading
        // sign marks a difference; the bar's own texts start with a letter, as in "E: 0".
        for (int i = 1; i <= s->ui->numChildren(); ++i)
            if (auto t = std::dynamic_pointer_cast<platform::TextObject>(s->ui->child(i)))
                if (!t->text().empty() && (t->text()[0] == '+' || t->text()[0] == '-')) out.push_back(t->text());
        return out;
    }
};

TEST_F(CareDev, OnlyADevelopmentBuildHasTheAidsAndThePanelStartsHidden) {
    auto live = open();
    ASSERT_TRUE(live);
    EXPECT_FALSE(live->dbToggle);
    EXPECT_FALSE(live->dbStatBar);
    // The live scene is left before the development one opens, so the two halves of the test look
    // at separate scenes.
    app->gotoView("views.vNursery");
    run(600);
    auto s = openDev();
    ASSERT_TRUE(s && s->dbToggle && s->dbStatBar);
    EXPECT_FALSE(s->dbui->isVisible());
    std::vector<std::string> labels;
    // Collecting all children in order makes the comparison strict: an extra, missing or moved
    // button fails it.
    for (int i = 1; i <= s->dbui->numChildren(); ++i) labels.push_back(s->dbui->child(i)->name);
    std::vector<std::string> expected;
    for (const auto& l : game::views::devQuickLabels()) expected.push_back("dbg_" + l);
    EXPECT_EQ(labels, expected);
    // The number is pinned on its own, since a label added to devQuickLabels() would change both
    // lists alike and pass the check above.
    EXPECT_EQ(expected.size(), 15u);
    testdialogs::AppFixture::tapOn(*s->dbToggle);
    EXPECT_TRUE(s->dbui->isVisible());
    testdialogs::AppFixture::tapOn(*s->dbToggle);
    EXPECT_FALSE(s->dbui->isVisible());
}

TEST_F(CareDev, TheStatButtonsSetTheEggsNeeds) {
    auto s = openDev();
    ASSERT_TRUE(s);
    const Value body = egg->bodydata;
    // Emptying the needs first ensures that the full values after "S+" come from that button and
    // were not there already.
    press(s, "-S");
    for (const char* k : {"food", "mood", "energy"}) EXPECT_EQ(stat(k), 0) << k;
    press(s, "S+");
    for (const char* k : {"food", "mood", "energy"}) EXPECT_EQ(stat(k), body[k]["max"].toNumber()) << k;
    const double cleanMax = body["clean"]["max"].toNumber();
    for (const char* z : {"clean1", "clean2", "clean3", "clean4"}) EXPECT_EQ(stat(z), cleanMax) << z;
    // The zones are full from "S+", so with a maximum of 100 each would now read 60. Setting to 60
    // % and taking off 40 % look the same from here.
    press(s, "-Cl");
    for (const char* z : {"clean1", "clean2", "clean3", "clean4"}) EXPECT_DOUBLE_EQ(stat(z), 0.6 * cleanMax) << z;
    // Lowered so that the later return to maxhp is a visible change.
    egg->set("hp", 1);
    press(s, "SICK");
    EXPECT_EQ(egg->getStatus(), "sick");
    EXPECT_TRUE(data::sicknessData::getData(egg->data["sickness"].toString()).isTable()) << egg->data["sickness"].toString();
    // Pressed last because it has to undo everything above: needs and zones go to their base, not
    // their maximum, while hp goes to its full value.
    press(s, "S");
    for (const char* k : {"food", "mood", "energy"}) EXPECT_EQ(stat(k), body[k]["base"].toNumber()) << k;
    for (const char* z : {"clean1", "clean2", "clean3", "clean4"}) EXPECT_EQ(stat(z), body["clean"]["base"].toNumber()) << z;
    EXPECT_EQ(stat("hp"), body["maxhp"].toNumber());
    EXPECT_EQ(egg->getStatus(), "idle") << "the sickness is cleared";
    EXPECT_EQ(egg->data["sickness"].toString(), "none");
}

TEST_F(CareDev, TheStatBarRedrawsAChangeAndFloatsItsDifference) {
    auto s = openDev();
    ASSERT_TRUE(s);
    run(50);
    EXPECT_EQ(statText(s, "hp"), "H: " + Value(egg->bodydata["maxhp"].toNumber()).toString())
        << "health is the egg's hp";
    press(s, "-S");
    run(20);
    EXPECT_EQ(statText(s, "energy"), "E: 0");
    EXPECT_EQ(statText(s, "food"), "F: 0");
    int falls = 0;
    // The comparison adds 1 for a fall and 0 for a rise.
    for (const auto& t : floats(s)) falls += t[0] == '-';
    EXPECT_GE(falls, 3) << "food, mood and energy fell";
    run(1500);
    EXPECT_TRUE(floats(s).empty()) << "each floating text goes after 1300 ms";
}

TEST_F(CareDev, GrowthWalletMailRequestsAndTheHatch) {
    auto s = openDev();
    ASSERT_TRUE(s);
    const int stage = static_cast<int>(egg->data["growthStage"].toNumber(1));
    // The growth the current stage asks for; the button gives a tenth of it, rounded down, so a
    // need of 125 would add 12.
    const double need = egg->bodydata["stages"][stage]["growth"].toNumber();
    const double level = egg->data["growthLevel"].toNumber();
    // The needs' own growth may fall due in the same frames: it comes as "eggStatus" rewards.
    double ticked = 0;
    auto tick = platform::runtime().addEventListener("eggStatus", [&](const Value& e) -> Value {
        ticked += e["reward"].toNumber(0);
        return Value();
    });
    press(s, "+G");
    // The listener holds a reference to the local sum, so it must go before the test ends, and
    // later rewards must not be counted.
    platform::runtime().removeEventListener(tick);
    EXPECT_EQ(egg->data["growthLevel"].toNumber(), level + std::floor(need / 10) + ticked);

    const double coins = user()->getCoins(), charms = user()->getCharms();
    press(s, "$$$");
    EXPECT_GE(user()->getCoins(), coins + 100000) << "the house's coins reach the wallet";
    EXPECT_EQ(user()->getCharms(), charms + 100000);

    press(s, "Mail");
    Value m = user()->getMessage(tbl({{"index", 1}}));
    ASSERT_TRUE(m.isTable());
    EXPECT_EQ(m["subject"].toString(), "Debug Message");
    EXPECT_EQ(m["content"].toString(), "Debug message content");
    EXPECT_EQ(m["items"][1]["item"].toString(), "fdtangelo");
    EXPECT_EQ(m["items"][1]["quantity"].toNumber(), 1);
    // Anything from 29 to 31 passes.
    EXPECT_NEAR(m["expiry"].toNumber() - m["timestamp"].toNumber(), 30, 1);

    press(s, "REQ");
    EXPECT_TRUE(egg->getActiveRequest().isTable()) << "a request now";
    // The request from "REQ" has not been reset, so this also shows that the button puts its own
    // request in place of an active one.
    press(s, "Kill");
    Value r = egg->getActiveRequest();
    ASSERT_TRUE(r.isTable());
    EXPECT_EQ(r["name"].toString(), "timemachine");
    EXPECT_EQ(r["kind"].toString(), "riskyrequest");
    // The slack covers rounding only: near 1.7e9 neighbouring doubles are about 2.4e-7 apart.
    EXPECT_NEAR(r["expiry"].toNumber() - r["lastTime"].toNumber(), 50000, 1e-6);
    addons::addonDialog::closeAllDialogs();
    run(600);

    std::vector<std::string> opened;
    // The hook is shared by the whole program and this one refers to a local list, so it is
    // cleared right after the press.
    util::shell::openDialogHook() = [&](const std::string& name, const Value& o) {
        opened.push_back(name);
        EXPECT_EQ(o["egg"].object(), std::static_pointer_cast<platform::Object>(egg));
        EXPECT_FALSE(o["fromHouse"].truthy());
    };
    press(s, "Hatch");
    util::shell::openDialogHook() = nullptr;
    EXPECT_EQ(opened, std::vector<std::string>{"dialogHatch"});
    EXPECT_FALSE(s->actor->ui->isVisible());
}

TEST_F(CareDev, FeralAndTheForcedRequests) {
    auto s = openDev();
    ASSERT_TRUE(s);
    press(s, "Jealous");
    Value r = egg->getActiveRequest();
    ASSERT_TRUE(r.isTable());
    EXPECT_EQ(r["trigger"].toString(), "jealousy");
    EXPECT_GT(egg->data["jealousy"].toNumber(), egg->data["jealousTantrumLevel"].toNumber(0));
    addons::addonDialog::closeAllDialogs();
    // Clears the jealousy request, so the kind read after "Risky" cannot belong to it.
    egg->resetEggRequest();
    press(s, "Risky");
    EXPECT_EQ(egg->getActiveRequest()["kind"].toString(), "riskyrequest");
    addons::addonDialog::closeAllDialogs();
    press(s, "Feral");
    EXPECT_EQ(egg->getStatus(), "feral");
}

// The scene's own pictures come from their menus paths, none a stand-in: the burst image the
// tutorial and the sleep minigame use (centred at half the width, 30 % of the height, transparent)
// and the quick buttons' background.
TEST_F(CareDev, TheBurstImageAndTheQuickButtonsAreDrawnFromTheirPictures) {
    auto s = openDev();
    ASSERT_TRUE(s && s->tutorialBurstImage);
    EXPECT_EQ(s->tutorialBurstImage->file(), "art/menus/preference/bx_request_successful.png");
    // Checked apart from the path, which only says which picture was asked for.
    EXPECT_FALSE(s->tutorialBurstImage->isMissing());
    EXPECT_DOUBLE_EQ(s->tutorialBurstImage->x(), AS().content.width * 0.5);
    EXPECT_DOUBLE_EQ(s->tutorialBurstImage->y(), AS().content.height * 0.3);
    EXPECT_DOUBLE_EQ(s->tutorialBurstImage->alpha(), 0);
    auto b = std::dynamic_pointer_cast<platform::Group>(named(s, "dbg_+G"));
    ASSERT_TRUE(b && b->numChildren() > 0);
    auto pic = std::dynamic_pointer_cast<platform::ImageObject>(b->child(1));
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->file(), "art/menus/quickbtnbg.png");
    EXPECT_FALSE(pic->isMissing());
}

struct CareDevVisit : CareDev {};

TEST_F(CareDevVisit, HeartsGoToTheVisitedEggAndItsOwnersTotal) {
    // The visit must be in the session before the scene opens, as its heart button is read
    // straight afterwards.
    app->session.set("visiting", true);
    app->session.set("visitedUser", tbl({{"name", "Hazel"}}));
    auto s = openDev();
    ASSERT_TRUE(s && s->careHud && s->careHud->heart);
    auto heart = s->careHud->heart;
    // The key comes from the heart button itself, so the count can be set only once the scene
    // exists.
    app->session.set(heart->countKey, 95);
    app->session.set("visitH", 1000);
    // 95 has two digits, so the step is 9: the egg goes to 104 and the owner's total from 1000 to
    // 1009. The step follows the egg's count; the total's four digits would have given 889.
    press(s, "+H");
    EXPECT_EQ(app->session[heart->countKey].toNumber(), 104);
    EXPECT_EQ(app->session["visitH"].toNumber(), 1009);
    EXPECT_EQ(heart->label->text(), comps::heartButton::countText(104));
    // The step is worked out anew at each press: 104 has three digits, so 89 is added, giving 193.
    press(s, "+H");
    EXPECT_EQ(app->session[heart->countKey].toNumber(), 193);
    app->session.set("visiting", Value());
}

}  // namespace
}  // namespace testcare

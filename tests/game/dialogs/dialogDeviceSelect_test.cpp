// The save choice (arrows wrapping round, the date in local time, OK and back confirming the
// choice shown) and the account picker (toggling, the two columns).
#include "game/dialogs/app_fixture.h"

#include <cstdlib>
#include <ctime>

#include "game/comps/dialogs/dialogDeviceSelect.h"

using namespace testdialogs;
using comps::dialogAddUserAccounts;
using comps::dialogDeviceSelect;

namespace {

// Each run of the dialog's callback appends one index to confirmed, so a test can check both how
// often a choice was confirmed and which one it was.
struct DeviceSelectTest : AppFixture {
    std::vector<int> confirmed;
    // Opens by name through openDialog; the cast gives null when no dialog of this type came back,
    // so tests assert the result before using it.
    std::shared_ptr<dialogDeviceSelect> open(Value saves) {
        auto o = addons::addonDialog::openDialog(
            Value("dialogDeviceSelect"),
            tbl({{"saves", saves}, {"callback", platform::fn([this](const platform::Args& a) -> Value {
                     // The dialog reaches the callback as a[2]; anything else there is noted as
                     // -1, which matches no real choice and fails the comparison instead of
                     // crashing.
                     auto d = a[2].as<dialogDeviceSelect>();
                     confirmed.push_back(d ? d->saveIndex : -1);
                     return {};
                 })}}));
        return std::dynamic_pointer_cast<dialogDeviceSelect>(o.dialog);
    }
    // With this device at index 0, two saves make three choices: index 1 is the first entry and
    // index 2 is "Old phone".
    static Value twoSaves() {
        return platform::arr({tbl({{"description", "Kim's tablet"}, {"modified", 1700000000}, {"name", "a"}}),
                              tbl({{"description", "Old phone"}, {"modified", 1600000000}, {"name", "b"}})});
    }
};

// Sets TZ for the test's length.
struct ZoneScope {
    std::string old;
    bool had;
    explicit ZoneScope(const char* zone) : had(std::getenv("TZ") != nullptr) {
        // Copied into a string because the pointer from getenv may no longer be valid once setenv
        // changes the variable.
        if (had) old = std::getenv("TZ");
        setenv("TZ", zone, 1);
        // Makes the C library read TZ again; without it local time could still be worked out in
        // the previous zone.
        tzset();
    }
    ~ZoneScope() {
        // An unset TZ and an empty one mean different things to the C library, so had decides
        // between putting the old value back and removing the variable.
        if (had) setenv("TZ", old.c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }
};

}  // namespace

TEST_F(DeviceSelectTest, ArrowsCycleThroughTheChoicesBothWays) {
    auto d = open(twoSaves());
    ASSERT_TRUE(d);
    EXPECT_EQ(d->saveIndex, 0);
    EXPECT_TRUE(d->thisOneText->isVisible());
    EXPECT_FALSE(d->deviceText->isVisible());
    std::vector<int> seen;
    // Three taps over three choices go 0, 1, 2 and back to 0; the left tap after them wraps from 0
    // to 2.
    for (int i = 0; i < 3; ++i) {
        tapOn(*d->arrowRight);
        seen.push_back(d->saveIndex);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 0}));
    tapOn(*d->arrowLeft);
    EXPECT_EQ(d->saveIndex, 2);
    EXPECT_FALSE(d->thisOneText->isVisible());
    EXPECT_TRUE(d->deviceText->isVisible());
    EXPECT_EQ(popups::kit::textOf(*d->deviceName), "Old phone");
}

TEST_F(DeviceSelectTest, OkOrBackConfirmsTheChoiceShownAndNoSavesOffersOnlyThisDevice) {
    auto d = open(twoSaves());
    ASSERT_TRUE(d);
    ASSERT_EQ(d->buttons.size(), 1u);
    tapOn(*d->buttons[0]);
    run(100);
    EXPECT_EQ(confirmed, (std::vector<int>{0}));
    EXPECT_FALSE(addons::addonDialog::topDialog());

    d = open(twoSaves());
    d->selectSave(1);
    backKey();
    run(100);
    // confirmed is not cleared between the two dialogs, so the back key's 1 stands after the 0
    // from OK.
    EXPECT_EQ(confirmed, (std::vector<int>{0, 1}));
    EXPECT_FALSE(addons::addonDialog::topDialog());

    // A nil list leaves index 0 as the one choice, so either arrow wraps onto it again.
    d = open(Value());
    ASSERT_TRUE(d);
    tapOn(*d->arrowRight);
    EXPECT_EQ(d->saveIndex, 0);
    tapOn(*d->arrowLeft);
    EXPECT_EQ(d->saveIndex, 0);
}

TEST_F(DeviceSelectTest, TheDateFollowsThePatternInLocalTime) {
    // The first save's 1700000000 is 22:13:20 UTC on 14 November; nine hours ahead in Tokyo it is
    // already the 15th, and five hours behind in New York it is 17:13.
    struct Case {
        const char* zone;
        const char* shown;
    } cases[] = {
        {"UTC", "Saved on 14 Nov 2023 at 22:13"},
        {"Asia/Tokyo", "Saved on 15 Nov 2023 at 07:13"},
        {"America/New_York", "Saved on 14 Nov 2023 at 17:13"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone);
        // Must stand before the dialog formats its date, and lasts until the end of this pass.
        ZoneScope zone(c.zone);
        auto d = open(twoSaves());
        ASSERT_TRUE(d);
        d->selectSave(1);
        EXPECT_EQ(popups::kit::textOf(*d->deviceDate), c.shown);
        addons::addonDialog::closeDialog(Value(d->id));
    }
}

TEST_F(DeviceSelectTest, AccountsToggleAndFillTwoColumns) {
    Value users = platform::arr({});
    for (int i = 1; i <= 7; ++i) users.set(i, tbl({{"UN", "friend" + std::to_string(i)}}));
    auto o = addons::addonDialog::openDialog(Value("dialogAddUserAccounts"),
                                             tbl({{"userNames", users}, {"text", "Pick"}, {"buttons", platform::arr({"cancel", "ok"})}}));
    auto d = std::dynamic_pointer_cast<dialogAddUserAccounts>(o.dialog);
    ASSERT_TRUE(d);
    ASSERT_EQ(d->userButtons.size(), 7u);
    int right = 0;
    // Seven accounts split into three on the left and four on the right, so button 3 starts the
    // right column level with button 0.
    for (auto& b : d->userButtons) right += b->x > AS().width * 0.5 ? 1 : 0;
    EXPECT_EQ(right, 4);
    EXPECT_LT(d->userButtons[0]->y, d->userButtons[1]->y);
    EXPECT_DOUBLE_EQ(d->userButtons[0]->y, d->userButtons[3]->y);

    tapOn(*d->userButtons[4]->ui);
    // userButtons counts from 0 and users from 1, so button 4 belongs to users[5]. The dialog
    // writes the mark into the list the caller passed in.
    EXPECT_TRUE(users[5]["selected"].toBool());
    EXPECT_TRUE(d->highlights[4]->isVisible());
    run(300);
    tapOn(*d->userButtons[4]->ui);
    EXPECT_FALSE(users[5]["selected"].toBool());
    EXPECT_FALSE(d->highlights[4]->isVisible());
    EXPECT_FALSE(users[1]["selected"].toBool());

    // Without the list or a body text it cannot be built.
    auto none = addons::addonDialog::openDialog(Value("dialogAddUserAccounts"), tbl({{"text", "Pick"}}));
    EXPECT_EQ(none.id, -1);
}

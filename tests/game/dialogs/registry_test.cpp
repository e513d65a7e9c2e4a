// The dialog registry: every dialog the game opens by name is known once the game has started (each
// registers itself where it is defined), and a name given with its folder, as the shelf's code
// button gives it, opens the same dialog.
#include "game/dialogs/app_fixture.h"

#include "framework/qvl1000/ClassRegistry.h"
#include "game/comps/dialogs/dialogBase.h"
#include "game/addons/addonDialog.h"
#include "game/comps/shelf/menus/shelfmenu.h"

using namespace testdialogs;

namespace {

struct DialogRegistryTest : AppFixture {
    bool startsInCare() const override { return false; }
};

// Module name and the class it must make.
const std::pair<const char*, const char*> kDialogs[] = {
    {"com.vantorel.zariri.comps.dialogBase", "dialogBase"},
    {"com.vantorel.zariri.comps.dialogSmallBase", "dialogSmallBase"},
    {"dialogAcceptMultiplayer", "dialogAcceptMultiplayer"},
    {"dialogAddUserAccounts", "dialogAddUserAccounts"},
    {"dialogAdoptView", "CritterInfo"},
    {"dialogAssetDownloader", "dialogAssetDownloader"},
    {"dialogBadgeInfo", "dialogBadgeInfo"},
    {"dialogBuy", "dialogBuy"},
    {"dialogCritterRelease", "dialogCritterRelease"},
    {"dialogCritterReleasing", "dialogCritterReleasing"},
    {"dialogDeviceSelect", "dialogDeviceSelect"},
    {"dialogEggActivityFeed", "dialogEggActivityFeed"},
    {"dialogEggSelect", "buyEggSelect"},
    {"dialogGrow", "dialogGrow"},
    {"dialogHatch", "dialogHatch"},
    {"dialogMailbox", "dialogMailbox"},
    {"dialogMinigameEnd", "dialogMinigameEnd"},
    {"dialogParentEmail", "dialogParentEmail"},
    {"dialogRedeemCode", "dialogRedeemCode"},
    {"dialogRedeemMultiplayerCode", "dialogRedeemMultiplayerCode"},
    {"dialogReportCard", "DialogReportCard"},
    {"dialogReward", "dialogReward"},
    {"dialogSelectGift", "dialogSelectGift"},
    {"dialogSocialRegistration", "dialogSocialRegistration"},
    {"dialogValentine", "dialogValentine"},
    {"zoopanel", "zoopanel"},
};

}  // namespace

TEST_F(DialogRegistryTest, EveryDialogNameMakesItsClassOnceTheGameHasStarted) {
    for (const auto& [name, type] : kDialogs) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(qvl1000::classes().has(name));
        auto d = qvl1000::classes().createAs<comps::dialogBase>(name, tbl({}));
        ASSERT_TRUE(d);
        EXPECT_STREQ(d->typeName(), type);
        d->destroy();
    }
}

TEST_F(DialogRegistryTest, ANameWithItsFolderOpensTheSameDialog) {
    const std::pair<const char*, std::string> kNames[] = {
        {"comps.dialogRedeemCode", "dialogRedeemCode"},
        {"comps.dialogBuy", "dialogBuy"},
        {"dialogGrow", "dialogGrow"},
        {"comps.noSuchDialog", "comps.noSuchDialog"},
        {"comps.", "comps."},
    };
    for (const auto& [given, path] : kNames) EXPECT_EQ(addons::addonDialog::dialogPath(given), path) << given;

    // The shelf's code button, on the real dialog stack.
    data::shelfmenu::services().redeemCode();
    run(400);
    auto top = comps::dialogOf(addons::addonDialog::topDialog());
    ASSERT_TRUE(top);
    EXPECT_STREQ(top->typeName(), "dialogRedeemCode");
}

/*
 * Registers the dialog classes by calling each family's own register function, and maps a "comps."
 * path to the name a class is registered under; registration has to run first, because dialogPath
 * looks names up in the class registry and returns them unchanged when they are not found.
 */
#include "game/comps/dialogRegistry.h"

#include "framework/qvl1000/ClassRegistry.h"
#include "game/comps/dialogAcceptMultiplayer.h"
#include "game/comps/dialogAssetDownloader.h"
#include "game/comps/dialogBadgeInfo.h"
#include "game/comps/dialogBase.h"
#include "game/comps/dialogBuy.h"
#include "game/comps/dialogCritterRelease.h"
#include "game/comps/dialogDeviceSelect.h"
#include "game/comps/dialogEggActivityFeed.h"
#include "game/comps/dialogGrow.h"
#include "game/comps/dialogHatch.h"
#include "game/comps/dialogMailbox.h"
#include "game/comps/dialogParentEmail.h"
#include "game/comps/dialogRedeemCode.h"
#include "game/comps/dialogRedeemResult.h"
#include "game/comps/dialogReportCard.h"
#include "game/comps/dialogReward.h"
#include "game/comps/dialogSelectGift.h"
#include "game/comps/dialogSocialRegistration.h"
#include "game/comps/zoopanel.h"

namespace comps {

void registerDialogClasses() {
    registerBaseDialogs();
    registerGrowDialog();
    registerHatchDialog();
    registerBuyDialog();
    registerDeviceSelectDialogs();
    registerRedeemCodeDialogs();
    registerRedeemResultDialog();
    registerAssetDownloaderDialog();
    registerGiftDialogs();
    registerMailboxDialog();
    registerAcceptMultiplayerDialog();
    registerParentEmailDialog();
    registerRewardDialogs();
    registerBadgeInfoDialog();
    registerCardDialogs();
    registerCritterReleaseDialogs();
    registerZooPanel();
    registerEggActivityFeedDialog();
    registerSocialRegistrationDialog();
}

std::string dialogPath(const std::string& name) {
    static const std::string kFolder = "comps.";
    // A name registered in full wins over the shortened one. The rfind from position 0 is a prefix
    // test, so "comps." further inside a name does not count.
    if (qvl1000::classes().has(name) || name.rfind(kFolder, 0) != 0) return name;
    const std::string bare = name.substr(kFolder.size());
    // With "dialogBuy" registered, "comps.dialogBuy" becomes "dialogBuy"; if the bare name is
    // unknown too, the full name goes back unchanged.
    return qvl1000::classes().has(bare) ? bare : name;
}

}  // namespace comps

/*
 * Fills the class registry with the dialogs and resolves the names callers use for them.
 * dialogPath looks only at what is registered at that moment, so registerDialogClasses has to run
 * before it; otherwise a name with the folder in front comes back uncut.
 */
#include "game/comps/dialogs/dialogRegistry.h"

#include "framework/qvl1000/ClassRegistry.h"
#include "game/comps/dialogs/dialogAcceptMultiplayer.h"
#include "game/comps/dialogs/dialogAssetDownloader.h"
#include "game/comps/dialogs/dialogBadgeInfo.h"
#include "game/comps/dialogs/dialogBase.h"
#include "game/comps/dialogs/dialogBuy.h"
#include "game/comps/dialogs/dialogCritterRelease.h"
#include "game/comps/dialogs/dialogDeviceSelect.h"
#include "game/comps/dialogs/dialogEggActivityFeed.h"
#include "game/comps/dialogs/dialogGrow.h"
#include "game/comps/dialogs/dialogHatch.h"
#include "game/comps/dialogs/dialogMailbox.h"
#include "game/comps/dialogs/dialogParentEmail.h"
#include "game/comps/dialogs/dialogRedeemCode.h"
#include "game/comps/dialogs/dialogRedeemResult.h"
#include "game/comps/dialogs/dialogReportCard.h"
#include "game/comps/dialogs/dialogReward.h"
#include "game/comps/dialogs/dialogSelectGift.h"
#include "game/comps/dialogs/dialogSocialRegistration.h"
#include "game/comps/shelf/zoopanel.h"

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

// An exact match wins, so a class registered with the folder in its name is found under that name.
// The prefix counts only at the very start of the name.
std::string dialogPath(const std::string& name) {
    static const std::string kFolder = "comps.";
    if (qvl1000::classes().has(name) || name.rfind(kFolder, 0) != 0) return name;
    const std::string bare = name.substr(kFolder.size());
    // The folder is dropped only if the bare name is registered: "comps.dialogRedeemResult" gives
    // "dialogRedeemResult", while "comps.nothing" comes back whole, so the caller still holds the
    // name it asked for.
    return qvl1000::classes().has(bare) ? bare : name;
}

}  // namespace comps

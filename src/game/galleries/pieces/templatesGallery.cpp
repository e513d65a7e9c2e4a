/*
 * Adds the page's rows, each holding a callback that builds its sample data and opens one popup
 * when run. Most pass a table of texts and pictures straight to a named template. Others first
 * prepare something: a shared egg with a feed, a filled result, or a shared hook or setting that
 * is changed for the opening call and put back right after it. Nothing is opened while the rows
 * are being added.
 */
#include "game/galleries/pieces/templatesGallery.h"

#include <cmath>

#include "game/addons/addonDialog.h"
#include "game/comps/dialogs/dialogEggActivityFeed.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelUser.h"
#include "game/minigames/minigameover.h"
#include "game/minigames/resultsPopup.h"
#include "game/widgets/popups/base.h"
#include "game/popups/cameraOptions.h"
#include "game/util/l10n.h"
#include "game/uiservices/navHelpers.h"
#include "game/galleries/vDevGallery.h"
#include "platform/core/engine.h"

namespace game::views::templatesGallery {

using platform::arr;
using platform::tbl;
using platform::Value;

namespace {

// The key is looked up at the call. As the rows call this inside their callbacks, a text is
// fetched when its popup opens and not when the row is added.
Value text(const std::string& key) { return tbl({{"text", L(key)}}); }

// Hands the popup back so a row can go on changing it after it opens, as the CritterTask row does
// with its buttons. The other rows ignore the result.
popups::PopupPtr openWith(const char* name, Value args) { return popups::openTemplate(name, args); }

const char* const kCoinIcon = "art/global_assets/icon/icon_coin.png";
const char* const kCritter = "art/critters/normal_normal.png";

}  // namespace

std::shared_ptr<data::models::modelEgg> sharedSampleEgg(bool back) {
    auto egg = vDevGallery::sampleEgg();
    // Callers have to allow for null; both activity feed rows then open nothing.
    if (!egg) return nullptr;
    const double now = std::floor(platform::engine().clock.wallSeconds());
    // The entries are not in time order (60, 120, 30, 300 and 200 seconds ago), and the one with
    // activityId 8 has no "extra", so the report meets both cases.
    Value feed = arr({tbl({{"user", "Rosa"}, {"activityId", 5}, {"timestamp", now - 60}, {"extra", arr({"food_apple"})}}),
                      tbl({{"user", "Rosa"}, {"activityId", 16}, {"timestamp", now - 120}, {"extra", arr({"Pip", "{Zip*} <3"})}}),
                      tbl({{"user", "Rosa"}, {"activityId", 4}, {"timestamp", now - 30}, {"extra", arr({"Egg Balance"})}}),
                      tbl({{"user", "Rosa"}, {"activityId", 8}, {"timestamp", now - 300}}),
                      tbl({{"user", "Rosa"}, {"activityId", 7}, {"timestamp", now - 200}, {"extra", arr({"book_none"})}})});
    // As the online world hands it over: checked on entry.
    Value checked = data::models::modelEgg::validatePeerRecord(
        tbl({{"MultiplayerCreator", "Rosa"}, {"MultiplayerId", "gallery42"}, {"MultiEggFeed", feed}}));
    // These fields are set on the very egg that sampleEgg returned, with the same creator and id
    // as in the record checked above. Keep the two in step when changing either.
    egg->data.set("isMultiplayer", true);
    egg->data.set("MultiplayerCreator", "Rosa");
    egg->data.set("MultiplayerId", "gallery42");
    egg->data.set("currentOwner", back ? "" : "Rosa");
    // If the check drops the feed, the egg gets an empty list, so the field holds a table either
    // way.
    egg->data.set("MultiEggFeed", checked["MultiEggFeed"].isTable() ? checked["MultiEggFeed"] : arr({}));
    egg->data.set("lastFeedCheck", 0);
    // Goes together with currentOwner above: with back set, Rosa no longer holds the egg and the
    // report counts as not yet seen.
    egg->data.set("playerNotSeenFeed", back);
    egg->data.set("MultiplayerHatch", false);
    return egg;
}

void addGalleryRows() {
    auto row = [](const char* name, std::function<void()> f) { vDevGallery::addRow(kPage, name, std::move(f)); };
    row("CritterTask", [] {
        auto p = openWith("CritterTask", tbl({{"title", text("galleryTitle")},
                                     {"letterOpening", tbl({{"text", "Dear friend,"}})},
                                     {"letterBody", text("galleryBody")},
                                     {"letterSign", tbl({{"text", "With love,"}})},
                                     {"letterEnd", tbl({{"text", "Pip"}})},
                                     {"charmCostLetter", tbl({{"charmCostText", tbl({{"text", "5"}})}})}}));
        // With charms enough the price button shows alone, as in the charm popups; the confirm
        // and the buy-charms buttons are its other states.
        if (p)
            for (const char* state : {"openCharms", "buyCharms"})
                if (auto b = p->button(state)) b->setVisible(false);
    });
    row("CancelInvite", [] {
        // The body is put together by hand because text() only looks up a key, while this message
        // has two names to fill in.
        openWith("CancelInvite",
                 tbl({{"title", text("mp_invite_expd_title_inv")},
                      {"body", tbl({{"text", util::format(L("mp_invite_expd_body_inv"), {Value("Rosa"), Value("Pip")})}})},
                      {"body2", text("mp_invite_expd_body2_req")},
                      {"body3", text("mp_invite_cancel_body2")},
                      {"charmsCost", tbl({{"charmIcon", tbl({{"filename", kCoinIcon}})}, {"charmCostText", tbl({{"text", "1,500"}})}})}}));
    });
    row("transferSuccess", [] { openWith("transferSuccess", tbl({{"closeOnOutsideTap", false}})); });
    row("referralMultiplayerSend", [] {
        openWith("referralMultiplayerSend", tbl({{"title", text("REFERRAL_EGG_POPUP_TITLE")},
                                                 {"body", text("REFERRAL_EGG_POPUP_BODY")},
                                                 {"codeText", tbl({{"text", "*K7Q-2XP-9WD*"}})}}));
    });
    row("referralResend", [] {
        openWith("referralResend", tbl({{"title", text("REFERRAL_EGG_POPUP_TITLE")},
                                        {"body", text("REFERRAL_EGG_POPUP_BODY")},
                                        {"codeText", tbl({{"text", "K7Q-2XP-9WD"}})}}));
    });
    row("CameraOptions", [] { popups::cameraOptions::open(); });
    row("CritterReleasing", [] {
        openWith("CritterReleasing", tbl({{"title", text("galleryTitle")},
                                          {"body", text("galleryBody")},
                                          {"pic", tbl({{"filename", "art/menus/hatch/bghatch.png"}})},
                                          {"critter", tbl({{"filename", kCritter}})}}));
    });
    row("GameOver", [] {
        Value a = tbl({{"title", text("MINIGAME_NEW_HIGH_SCORE")},
                       {"scoreVal", tbl({{"text", "12,480"}})},
                       {"highScoreVal", tbl({{"text", "12,480"}})},
                       {"coinVal", tbl({{"text", "125"}})},
                       {"closeOnOutsideTap", false}});
        const char* tiers[] = {"1,000 points", "5,000 points", "20,000 points"};
        // Keys count from 1 and the array from 0: i = 2 sets box2 to "5,000 points" and
        // charmCount2 to "2". The box takes its wording one level deeper, as an item named "text"
        // inside it.
        for (int i = 1; i <= 3; ++i) {
            a.set("box" + std::to_string(i), tbl({{"text", tbl({{"text", tiers[i - 1]}})}}));
            a.set("charmCount" + std::to_string(i), tbl({{"text", std::to_string(i)}}));
        }
        openWith("GameOver", a);
    });
    // The results popup's looks: tiers reached before, now (turning 250 ms apart) and not at all.
    auto results = [](double score, double best) {
        minigames::resultsPopup::Result r;
        r.score = score;
        r.best = best;
        r.coins = 125;
        r.scoreLabel = L("MINIGAME_LABEL_POINTS");
        // Each tier pairs the score it needs with its charms. They are listed from lowest to
        // highest, and the rows below choose their scores around these three limits.
        r.tiers = {minigames::resultsPopup::Tier{1000, 1}, {5000, 2}, {20000, 3}};
        minigames::resultsPopup::open(r);
    };
    // One tier of each look: 1000 lies below the old best of 1200, 5000 between it and the new
    // 6000, and 20000 above both.
    row("Results: new best", [results] { results(6000, 1200); });
    // As a game ends on a new best: the ribbon's drop and the title's sparkles. Tiers reached
    // before and no coins, so the row pays nothing.
    row("Results: sparkles", [] {
        popups::minigameover::Args a;
        a.gamename = "dovovazadev";
        // The score is also the high score, so the run itself is the new best over 1200. Both
        // ranks are 2, the number of tiers 6000 passes, so no tier counts as newly reached.
        a.score = a.highScore = 6000;
        a.prevHighScore = 1200;
        a.tiers = {1000, 5000, 20000};
        a.charms = {1, 2, 3};
        a.rank = a.prevHighestRank = 2;
        a.label = L("MINIGAME_LABEL_POINTS");
        popups::minigameover::open(a);
    });
    // Both 500 and 800 stay under the first limit of 1000, so no tier is reached now or before.
    row("Results: no tier", [results] { results(500, 800); });
    // With a best of 0 the score of 25000 passes all three limits in this one game.
    row("Results: all tiers", [results] { results(25000, 0); });
    // The move question as the dock and the neighbourhood ask it: the player's house reads as none
    // of the three while it is asked, and answering moves nothing.
    for (const char* type : {"standard", "haunted", "enchanted"})
        row((std::string("Move question: ") + type).c_str(), [type] {
            // A reference, so the hook is replaced on the shared navigation object itself. The
            // original is copied first and put back once gotoHouse returns; the replacement
            // therefore answers only what is asked during that call.
            auto& n = util::navHelpers::nav();
            auto kept = n.userHouseType;
            n.userHouseType = [] { return std::string("gallery"); };
            util::navHelpers::gotoHouse(type, nullptr, util::navHelpers::kNhood, [] {}, type, Value());
            n.userHouseType = kept;
        });
    // The minigame pages open with an empty table, showing what their templates hold by
    // themselves. The row's name doubles as the template's name, so it can't be reworded freely.
    for (const char* page : {"Dovovazadev", "EggBalance", "RirevIde", "Rorarizariz", "VuvirEzu", "Dozodaderidav", "SleepMinigame"})
        row(page, [page] { openWith(page, tbl()); });
    row("Rich text", [] {
        openWith("Ok", tbl({{"title", text("galleryTitle")},
                            {"body", tbl({{"text", L("galleryRichBody")},
                                          {"altFontColor", arr({0.85, 0.25, 0.2})},
                                          {"strokeColor", arr({1, 0.85, 0.4})}})}}));
    });
    row("Activity feed", [] {
        // The egg is prepared anew each time the row is run, so the feed's ages are measured from
        // that moment.
        if (auto e = sharedSampleEgg(false)) comps::dialogEggActivityFeed::open(e);
    });
    row("Activity feed (back)", [] {
        if (auto e = sharedSampleEgg(true)) comps::dialogEggActivityFeed::open(e);
    });
    row("Sign-up", [] { addons::addonDialog::openDialog(Value("dialogSocialRegistration"), tbl()); });
    row("Sign-up (no age check)", [] {
        // Also a reference: the setting changes for everything that reads this table. It is 0 only
        // while openDialog runs, so a check read later than that sees the kept value again. Both
        // writes are guarded because the table may not be there.
        Value& B = data::models::modelUser::B;
        const Value kept = B["REGISTRATION_COPPA_CHECK"];
        if (B.isTable()) B.set("REGISTRATION_COPPA_CHECK", 0);
        addons::addonDialog::openDialog(Value("dialogSocialRegistration"), tbl());
        if (B.isTable()) B.set("REGISTRATION_COPPA_CHECK", kept);
    });
}

}  // namespace game::views::templatesGallery

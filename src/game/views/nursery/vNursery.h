#pragma once
// The nursery (`vNursery`): the current house's six baskets on a turning carousel, the eggs in
// them (awake, asleep, feral, caged, a ghost, a cut-out while the partner holds a shared egg, an
// envelope while an invitation waits), the taps that turn the ring or open the front egg, the egg
// events (tantrums, time-outs, brawls, the phantom egg) and the arrival extras (free coins,
// siblings' reactions, happy bounce, Valentine's gift, the invitation burst).
//
// The ring's arithmetic is views/nurseryCarousel; this class holds the display objects. Every
// delayed step holds the scene weakly and checks `destroyed()` before it acts.
//
// vNursery.cpp builds, starts, steps and stops the scene; vNursery_carousel.cpp the baskets on the
// ring, vNursery_eggs.cpp the eggs in them, vNursery_touch.cpp the touches and the launch,
// vNursery_events.cpp the egg events, vNursery_arrival.cpp the arrival extras, and the front egg's
// panel, buying baskets, referral and shared eggs their own vNursery_*.cpp files.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/qvl1000/ui/qvViewBase.h"
#include "game/views/backKey.h"
#include "game/views/sceneTutorial.h"
#include "game/data/nurseryCarousel.h"
#include "platform/core/runtime.h"
#include "platform/core/timer.h"
#include "platform/display/group.h"
#include "platform/display/image.h"
#include "platform/display/textobject.h"

namespace comps {
class zaririactor;
class NestaraUserOverlay;
class housemailicon;
class CareGrowth;
class ButtonInstaHatch;
class EggNameBanner;
class countdownTimer;
class BrawlCloud;
}
namespace data::models {
class modelEgg;
class modelHouse;
class modelUser;
}  // namespace data::models
namespace vfx {
class sparkleEffect;
}
namespace widgets {
class Button;
class InfoBubble;
}

namespace game::views {

class vNursery : public qvl1000::qvViewBase, public BackKeyAware {
public:
    static constexpr const char* kModulePath = "com.vantorel.zariri.views.vNursery";
    static std::shared_ptr<vNursery> create(const platform::Value& options = {}) { return make<vNursery>(options); }
    const char* typeName() const override { return "vNursery"; }
    static void registerView();

    using EggPtr = std::shared_ptr<data::models::modelEgg>;
    using ActorPtr = std::shared_ptr<comps::zaririactor>;

    struct Basket {
        int index = 0;
        bool owns = false, rented = false;
        platform::GroupPtr g;
        platform::ImageObjectPtr img, cageBack, cageFront, cutout, feralNote, envelope;
        platform::GroupPtr mpInvite;
        platform::TextObjectPtr timeoutText;
        platform::DisplayObjectPtr singlePlayer, multiplayer;
        platform::DisplayObjectPtr ghostSprite;
        std::vector<platform::ImageObjectPtr> clutter;
        platform::DisplayObjectPtr stolenItem;  // a piece of clothing shown on the thief (its preview)
        platform::Value stolenRecord;
        std::shared_ptr<widgets::InfoBubble> feralBubble;
        EggPtr data;
        ActorPtr actor;
        bool ghost = false, phantom = false, poofTransition = false, respondToBackTapOnly = false;
        bool referralEgg = false, wasAsleep = false, caged = false;
        bool behind = false;  // hidden by layout while a nearer basket stands over it
        double ztimer = 0;
        double timeoutRemaining = 0;
        nursery::Place at;
    };

    vNursery() { name = "vNursery"; }

    void init(const platform::Value& options) override;
    void update() override;
    std::optional<std::string> handleABK() override;

    // ---- Carousel ----
    void rotateToBasket(int i) { rot = nursery::rotationForBasket(i); }
    void setLastBasket(int i);
    void layout();
    bool onTouch(const platform::Value& event);
    // At rest with no shown basket in front: turns to the nearest shown one.
    void turnToAShownBasket();
    Basket& createBasket(int i, bool owned, bool fade, bool rented);
    void hitz(const ActorPtr& actor);
    void keepNoteClear();
    // One frame's motion (frame time in seconds): dragging, coasting or settling.
    void carouselStep(double seconds);

    // ---- Eggs ----
    void onNurseryData();
    void setBasketFeral(Basket& b, const ActorPtr& actor = nullptr, bool afterTantrum = false);
    void addAdoptButtons(Basket& b);

    // ---- Touch and launch ----
    bool onBasketTouch(int index, const platform::Value& event);
    void launchEgg(Basket& b, std::optional<std::pair<double, double>> touch = std::nullopt);
    // The online world's client version (the server's newer one asks for an update).
    void openSharedEgg(int index);
    // The connection probe with this scene's 5 s limit.
    void checkConnection(std::function<void(bool)> answer);
    // The probe in place of the online addon's (tests).
    using ProbeFn = std::function<void(std::function<void(bool)>)>;
    static ProbeFn& connectionProbe();
    void onBackDoor();
    void goToBackyard(const platform::Value& options = {});
    void showAdoptButtons(int n);
    void hideAdoptButtons(int n);
    bool onSinglePlayerAdopt(int basket);

    // ---- Buying baskets (vNursery_baskets.cpp) ----
    // Offers basket n for its price (the coin popup or the two-tap charm popup).
    void buyBasket(int n, const platform::Value& postBuyArgs = {});
    // Adds basket n and charges it (held back until the acceptance with a pending shared egg);
    // false, with nothing added or taken, when the balance does not cover the price or the pending
    // egg is refused.
    bool addNewBasket(double price, int n, const std::string& currency = "", const platform::Value& postBuyArgs = {});
    void acceptPendingEgg(int n, const platform::Value& postBuyArgs, double heldCoins, double heldCharms);
    // The invitation's egg when it is one the game can make: a playable type with a body, a known
    // status, a name within maxEggNameLength bytes and a record that passes validatePeerRecord.
    static platform::Value checkedPendingEgg(const platform::Value& eggToMake);
    std::string basketitem;
    std::shared_ptr<platform::Group> basketPopup;
    platform::Value buyBasketOption;  // the scene's postBuyArgs when it was entered to buy a basket
    bool offerBasketOnStart = false;

    // ---- Egg events ----
    void evtEggTantrumActivated(const platform::Value& e);
    void evtEggTantrumExpired(const platform::Value& e);
    void evtEggTimeoutActivated(const platform::Value& e);
    void evtEggTimeoutExpired(const platform::Value& e);
    void evtBrawlOver(const platform::Value& e);
    void evtHauntingStarted(const platform::Value& e);
    void hideWallet(const platform::Value& e);
    void evtPopupOpened(const platform::Value& e);
    void onSystem(const platform::Value& e);
    void evtHauntingEnded(const platform::Value& e);
    void updateTimeoutString(Basket& b);
    void transferStolenItem(Basket& thief, Basket& victim, const platform::Value& record);
    void returnStolenItem(Basket& thief, Basket* victim);
    // The countdown text of a time-out with `remaining` seconds ("5:05", "0:00" when overdue).
    static std::string timeoutText(double remaining);
    void populateBasketsSpecial();
    void setupNextPhantomEggFade(const ActorPtr& actor);

    // ---- Arrival extras ----
    void freeCoinsCheck();
    void siblingReaction();
    void happyBounce();
    void valentineCheck();
    void inviteFanfare();
    void evtHouse(const platform::Value& e);

    // ---- The front egg's panel (vNursery_eggData.cpp) ----
    void showEggData(const EggPtr& e, int basket);
    void hideDialog();
    void createHatchMeter(const EggPtr& e);
    void onHatchTouch(const EggPtr& e);
    void onGrowTouch(const EggPtr& e);
    void evtEggGrowthStageCompleted(const platform::Value& e);
    // The player's own egg, not visiting, neither feral nor dead.
    bool mayShowGrowthControls(const EggPtr& e) const;
    void updateEggPanel();
    EggPtr showingegg, hatchmeterEgg;
    std::shared_ptr<comps::CareGrowth> hatchmeter;
    std::shared_ptr<comps::ButtonInstaHatch> instahatch;
    platform::DisplayObjectPtr growButton;
    std::shared_ptr<comps::EggNameBanner> eggtitle;
    bool mp_btn_animDone = false;
    std::shared_ptr<comps::countdownTimer> multiplayerInviteTimer;
    platform::GroupPtr multiplayerInviteGroup;
    platform::DisplayObjectPtr multiplayerInviteCancel;

    // ---- Referral eggs (vNursery_referral.cpp) ----
    void checkReferralEggsStatus();
    void setReferralEgg(bool descent);
    static std::string getReferralEggType(double referralCount);
    void handleReferralEggTouch(const platform::Value& event);
    void createReferralEgg(const std::string& eggType, const std::string& code, int basket);
    void showReferralSharePopup(const EggPtr& e);
    void referralDescent(Basket& b);
    void clearReferralDescent();
    // Accepting a stored referral code (the shared service) and deleting an expired referral egg.
    void acceptStep();
    void tryToAcceptReferralEgg();
    void startRegistration(const std::string& event);
    void removeReferralEggLocally(const EggPtr& egg);
    ActorPtr referralEggActor;
    std::vector<platform::DisplayObjectPtr> descentObjects;
    std::shared_ptr<vfx::sparkleEffect> descentSparkles;
    bool refCheckClosed = false;
    platform::TimerHandle acceptRefEggTimer, tryAcceptTimer;

    // ---- Shared eggs (vNursery_shared.cpp) ----
    void onMultiPlayerAdopt(int basket);
    void onSendTakePress(const platform::Value& event);
    void createSendGrabBubble(const platform::Value& event);
    void setSendGrabBubbleText(double seconds);
    void transferMultiplayerEgg(const EggPtr& e);
    void showCancelInvitePopup(const EggPtr& e);
    // The cancel popup's Ok: the lock, the delete request, then the local removal and refund.
    void cancelInvitation(const EggPtr& e);
    // An online step of a shared egg: the overlay with its text and the connection check; without a
    // connection the overlay goes and "MP_EGG_CONNECTION_ERROR" says why, else `go`.
    void connectedStep(const EggPtr& e, const std::string& overlay, std::function<void(vNursery&, const EggPtr&)> go);
    // A tap on a basket whose egg is shared: the share popup of a referral egg or the cancel popup of
    // an invitation; false when the tap is not theirs.
    bool sharedBasketTap(Basket& b);
    void sharedNotices(const platform::Value& options);
    void evtReferralEggStarted(const platform::Value& e);
    void evtReferralEggEnded(const platform::Value& e);
    // Removes the panel, the descent and the bubbles at the scene's end.
    void teardownSharedEggs();
    std::shared_ptr<widgets::InfoBubble> MPBubble;
    platform::Value sharedOptions;  // the notices the scene was entered with

    // ---- Scene ----
    std::weak_ptr<vNursery> weakSelf();
    void enterHouse();
    void exitHouse();
    bool hasEggs() const { return !data.empty(); }
    bool isHouseEmpty() const;
    void loadInGameAudio();
    // Deletes the first referral egg found when it has expired (the server's copy and the local
    // one with its basket), and ends the expiry wait and the overlay it holds up.
    void RemoveExpiredReferralEgg();
    Basket* basketOf(const std::string& eggid);
    Basket* basketAt(int i) { return i >= 1 && i <= nursery::kSlots && baskets[i] ? &*baskets[i] : nullptr; }

    // Fields other parts read.
    double rot = 0, damp = nursery::kDamp, minclickdist = nursery::kDeadZone;
    bool senabled = false, benabled = false, emptyclick = false;
    bool isGameStartTutorialDone = false, enableTutorialEvents = false, tutAllDone = false;
    bool needDelRefEgg = false, tryAcceptRefEgg = false, acceptReferralEgg = false, endHaunting = false;
    bool visiting = false;
    std::shared_ptr<data::models::modelHouse> house;
    std::shared_ptr<data::models::modelUser> user;
    platform::Value housedata, requestRooms, nurseryArt;
    std::vector<EggPtr> data;
    std::optional<Basket> baskets[nursery::kSlots + 1];
    int basketidx = 0;
    std::vector<int> oldorder;
    // Drag state.
    std::optional<double> anchorX;
    double sr = 0;
    std::vector<double> lastx;
    bool hasfocus = false, passedmindist = false;
    // The touch in progress on the back door or a basket (`ct`, `tid`).
    platform::DisplayObjectPtr ct;
    std::optional<int64_t> tid;
    EggPtr egg;  // the egg last launched
    platform::ImageObjectPtr background, backDoor, lazySusan, tutorialBurstImage;
    platform::DisplayObjectPtr btnBack, polygon;
    std::shared_ptr<comps::NestaraUserOverlay> visitorCard;  // while visiting
    std::shared_ptr<comps::housemailicon> mailIcon;          // not visiting, after the tutorials
    bool offerFriendship(const std::string& visited) const;
    // While visiting: the visitor's own home holds this egg (shared, same name, the visitor among
    // its two owners) and keeps it away from the visited player.
    bool heldAtVisitorsHome(const platform::Value& rec) const;
    ActorPtr phantomEggActor;
    // The fight cloud of a brawl: on the stage over the scene, at the centre of the content area.
    std::shared_ptr<comps::BrawlCloud> brawlCloud;
    std::shared_ptr<widgets::Button> refEggButton;  // development builds only
    std::shared_ptr<SceneTutorial> tut;
    // Makes the nursery's tutorial machine (set from the tutorial folder at start).
    using TutorialMaker = std::function<std::shared_ptr<SceneTutorial>(const std::shared_ptr<vNursery>& host)>;
    static TutorialMaker& tutorialMaker();
    std::vector<platform::TimerHandle> eggPoofInTimers;
    platform::TimerHandle inviteFanfareTimer;
    bool tantrumSeen = false;
    std::vector<int> calmBaskets;
    std::vector<int> reactedBaskets;  // siblings that just reacted to a new egg: no happy bounce over it
    // The refresh that was running when the scene was entered: the clean-up waits for its end.
    bool cleanupAfterRefresh = false;

protected:
    bool onStart() override;
    bool onStop() override;
    void teardown() override;

private:
    void subscribe(const char* event, void (vNursery::*fn)(const platform::Value&));
    void startupJobs();
    void expiryStep();
    void handOverCheck(Basket& b);
    void poofIn(Basket& b, std::function<void(vNursery&)> then);
    void takenPoof(Basket& b);
    void backPoof(Basket& b);
    void placeEgg(const EggPtr& e, int slot);
    void cutOut(Basket& b);
    void showGhost(Basket& b);
    void addClutter(Basket& b, const EggPtr& e);
    void sendHatchedDelete(const EggPtr& e);
    void after(double ms, std::function<void(vNursery&)> fn, platform::TimerHandle* keep = nullptr);
    std::vector<std::pair<std::string, platform::ListenerId>> listeners_;
    std::vector<platform::TimerHandle> timers_;
    bool destroyedOnce_ = false;
    bool initd_ = false;
};

namespace nursery {
// True once a referral egg made at `created` has outlived the delete time; a clock set back before
// `created` never expires it.
inline bool referralExpired(double now, double created, double deleteSeconds) { return now - created > deleteSeconds; }
// Appends a failed delete of a shared egg unless a record with its UN and CEID is there already;
// true when appended.
bool appendDeleteRequest(platform::Value& list, const platform::Value& record);
// A tuning value of B, else the project value (logged once per key when missing or not a number).
double tuned(const char* key, double projectValue);
}  // namespace nursery

// What the nursery decides for shared eggs, without a scene.
namespace sharedEggs {
// The partner: the first owner, or the second when the first is the player.
std::string partnerOf(const platform::Value& record, const std::string& me);
// What a cancelled or reverted invitation gives back: the egg type's price, twice when the
// player paid for the partner; a referral egg gives nothing.
struct Refund {
    double amount = 0;
    bool charms = false;
};
Refund refundFor(const platform::Value& record);
// "<MP_SEND_GRAB_COOLDOWN> 2m 5s" for 125 seconds.
std::string cooldownText(double seconds);
// While the shared eggs' refresh has not finished: a failed refresh shows its result dialog (an
// update it reports done forces a new refresh, then the wait notice), else the wait notice.
void explainRefreshWait();
enum class TransferOutcome { Unchanged, Reverted, Sent };
// A transfer-of-control answer applied to the egg (a revert pays its refund here, once, and
// saves); the popup that tells of it only tells.
TransferOutcome applyTransferAnswer(const platform::Value& answer, const std::shared_ptr<data::models::modelEgg>& egg,
                                    const std::string& me);
bool modelEggIdOk(const platform::Value& v);
}  // namespace sharedEggs

}  // namespace game::views

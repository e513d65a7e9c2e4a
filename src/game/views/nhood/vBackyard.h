#pragma once
// The backyard: the player's row of yards (1 to 13, six creature slots each) laid from their yard
// templates, scrolled and pinched with the row's pinch zoom. Creatures of the yards in view are
// placed one at a time (200 ms apart, the controls locked meanwhile) once the row is nearly still;
// yards far from view are unloaded again to keep within a budget; stored creature records are
// repaired at each start; shaking the device makes every creature hop to a random slot of its
// yard. A tap on a creature opens its task menu (details, gift task, homeland), a held finger
// picks it up, and a drop trades places with the creature standing in the target slot. Rewards
// (a sticker not found yet, the gift of a finished task) float above their creature until touched.
//
// A creature object's `data` is its stored record (shared): moves, shakes and repairs change the
// saved record in place and reach storage with the user record's next save.

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/runtime.h"
#include "platform/core/timer.h"
#include "platform/core/transition.h"
#include "platform/display/group.h"
#include "platform/display/image.h"
#include "platform/display/shapes.h"
#include "framework/qvl1000/ui/qvViewBase.h"
#include "game/comps/actor/critter.h"
#include "game/data/backyardTemplates.h"
#include "game/views/backKey.h"
#include "game/views/sceneTutorial.h"
#include "game/widgets/button.h"

namespace comps {
class harvestObject;
class critterBubble;
class spinner;
class zaririactor;
class feralEggGameActor;
namespace feralGameMeter {
struct Meter;
}
}
namespace data::models {
class modelUser;
class modelHouse;
class modelEgg;
}
namespace util {
class pinchZoom;
}
namespace widgets {
class radialmenu;
class InfoBubble;
}

namespace game::views {

class vBackyard : public qvl1000::qvViewBase, public BackKeyAware, public widgets::GestureView {
public:
    static constexpr const char* kModule = "views.vBackyard";
    static constexpr int kSlots = 6;
    static constexpr int kMaxYards = 13;
    static constexpr double kFadeMs = 200;
    static constexpr double kIslandWidth = 897;
    // Creature pictures come in 256-point cells; the yard shows them at half that.
    static constexpr double kCreatureImageScale = 0.5;

    static std::shared_ptr<vBackyard> create(const platform::Value& options = {}) { return make<vBackyard>(options); }
    const char* typeName() const override { return "vBackyard"; }
    // Registers the scene under its module path (replacing the stand-in).
    static void registerScene();

    struct Marker {
        platform::ImageObjectPtr glow, outline;
        comps::critterPtr crit;
        double x = 0, y = 0;  // the slot point (row coordinates)
    };
    struct HidingSpot {
        double xPos = 0, yPos = 0;
        int yard = 0;
        std::string eggId;  // only beside a creature
        bool tiltRight = false;
    };
    // How far a creature's gift bobs up and down about its place over the creature.
    static constexpr double kRewardBob = 12;
    struct Reward {
        platform::DisplayObjectPtr icon;
        std::shared_ptr<platform::Object> holder;  // the object that draws the icon
        comps::critterPtr critter;
        bool sticker = false;
        std::string item;
        double quantity = 0, oy = 0;
        int rd = 0, wd = 0;
    };

    // ---- frame ----
    void init(const platform::Value& options) override;
    void update() override;
    std::optional<std::string> handleABK() override;
    widgets::PinchSwitch* pinchZoom() override;

    void loadInitialBackyards();
    std::vector<std::pair<double, double>> getSlotPositions(int yard) const;
    // The placement markers (outline and glow, hidden) over a yard's slots.
    void buildSlotMarkers(int yard);
    std::pair<int, int> getFreeSlot();
    std::pair<double, double> getBounds() const;
    void checkBounds();
    void scrollToPosition(double x);
    void goToYard(int yard);
    void loadProps(int yard);
    void loadHarvestObject(int yard);
    void depthSort(const platform::GroupPtr& group);
    int numYards() const;
    double tileWidth() const { return W; }

    // ---- creatures in view ----
    void pushYardToLoadQueue(int yard, const std::string& direction);
    void popCritterLoadQueue();
    void loadCritter(const platform::Value& record);
    void placeCritter(const comps::critterPtr& crit);
    void unloadYard(int yard);
    void unloadYards(int count);
    bool isYardLoaded(int yard) const { return loadedYards.count(yard) > 0; }
    bool isYardVisible(int yard) const;
    void addCritterHidingSpots(const comps::critterPtr& crit);
    void updateHidingSpot(const comps::critterPtr& crit);
    void removeHidingSpot(const comps::critterPtr& crit);
    // Repairs the stored records; records beyond the last free place go to their homeland.
    void checkCritters();
    void checkForRewards();
    void accelerometer(const platform::Value& event);
    void shakeYard(int yard);
    // The number of creature objects allowed at once.
    int creatureBudget() const;
    // Whether the row is still enough to place creatures (or a creature is dragged).
    bool stillEnough() const;

    // ---- handling ----
    bool onCritTouch(const platform::Value& event, const comps::critterPtr& crit);
    void pickUp();
    bool onSelectedMove(const platform::Value& event);
    void clearTouchedCrit();
    void openTaskMenu(const comps::critterPtr& crit);
    void keepTaskMenuClear();
    void creatureGift(const comps::critterPtr& crit);
    void showTaskBubble(const comps::critterPtr& crit);
    void addReward(const comps::critterPtr& crit, bool skipSort = false);
    bool onAwardTouch(const platform::Value& event, Reward* reward);
    void removeCritter(const comps::critterPtr& crit, bool deleteRecord);
    // Puts a new creature into its record's slot (a free one when it has none, 0 or the panel's 7),
    // records it in the user's yard, takes its egg out of the house and lists it in the encyclopaedia.
    void addCritterToUser(const comps::critterPtr& crit, bool fade = true);
    // Yard 1..13 slot 1..6; yard 1 slot 7 is the homelands panel's place while the panel is in use.
    Marker* marker(int yard, int slot);
    comps::critterPtr critterOfEgg(const std::string& eggId) const;

    // ---- runaway eggs and their tap game (vBackyard_feral.cpp) ----
    // A runaway egg's actor or a decoy, with its hide-and-peek state. Times are the system timer's
    // (ms), which runs on while the game is paused.
    struct FeralEgg {
        std::shared_ptr<comps::zaririactor> actor;       // runaway eggs
        std::shared_ptr<comps::feralEggGameActor> decoy;  // decoys
        std::shared_ptr<data::models::modelEgg> model;
        std::string state = "hiding";
        double nextPeek = 0, peekTime = 0, disappearTime = 0, reappearTime = 0;
        bool tapped = false, exposed = false, isDecoy = false, tiltRight = false;
        std::optional<HidingSpot> spot;
        platform::DisplayObjectPtr dustCloud;
        platform::DisplayObjectPtr ui() const;
        double& x();
        double& y();
        double lean() const;
        void update();
        void lean(bool out);
        void snapLean();
    };
    void initFeralEggs();
    // False when the yard in view has no free hiding spot: the egg stays as it is.
    bool placeEgg(FeralEgg& e);
    void poofActorOut(FeralEgg& e);
    void resetFeralEgg(FeralEgg& e);
    void updateFeralEggState(FeralEgg& e);
    void updateFeralEggs();
    void showGetReady();
    void onFeralGameStart();
    void onFeralGameWin();
    void onFeralGameLose();
    bool onFeralTap(const platform::Value& event, FeralEgg* e);
    // Seconds of a game with n runaway eggs: FERAL_GAME_TIME_LIMIT_<n>, else the nearest lower n's.
    static double feralTimeLimit(int n);
    // A whole number of ms between the values of the two keys of B.
    static double feralDraw(const char* minKey, const char* maxKey);
    static std::string timeText(int seconds);
    int runawayCount() const;

    // ---- yards, release and bring-back (vBackyard_release.cpp) ----
    // The store product of the next yard ("PZ_PID_House1Yard" + the number of yards now).
    static std::string yardProduct(int yards);
    void buyYard();
    void onTransactionComplete();
    void appendBackyardTile(int yard);
    void afterHatchExpansion();
    void createHomelandsDialog(bool fromMenu = false);
    void hideReleaseDialog();
    void updateReleaseDialog(const comps::critterPtr& crit);
    void createReleaseText(const comps::critterPtr& crit);
    void confirmRelease();
    void onReleaseButtonPressed();
    void hidebuttons();
    void showbuttons(bool backonly = false, bool shelfonly = false);
    void disableYardButton();
    void enableYardButton();
    // The touch listener every creature the player can handle gets (through its hit box).
    void listenToTouches(const comps::critterPtr& crit);
    // The group a creature rests in: the panel's for the panel's place, else the creature layer.
    platform::GroupPtr restGroup(const comps::critterPtr& crit) const;
    bool panelInUse() const { return drelease != nullptr; }
    // Whether a screen point lies on the panel image.
    bool overPanel(double sx, double sy) const;

    // ---- state (public for the scene's tests) ----
    std::shared_ptr<data::models::modelUser> user;
    std::shared_ptr<data::models::modelHouse> house;
    std::shared_ptr<data::models::modelEgg> egg;
    comps::critterPtr critter;  // the hatched creature waiting to be placed
    bool bready = true, visiting = false, releasing = false, buyMoreSpace = false, hasConnection = false;
    bool properDevice = true, winter = false;
    std::vector<data::backyardTemplates::YardTemplate> templates;
    platform::GroupPtr bbg, bgui, mgui, cui, topGroup, fgGroup, critterRadialGroup;
    std::vector<platform::GroupPtr> bgTiles;  // [k-1] yard k, [N] the right end tile
    std::map<int, std::array<Marker, kSlots + 1>> slotCircles;
    std::map<int, std::vector<HidingSpot>> hidingSpots;
    std::map<int, std::shared_ptr<comps::harvestObject>> harvestObjects;
    std::vector<comps::critterPtr> critters;
    std::vector<std::unique_ptr<Reward>> rewards;
    int critcount = 0;
    std::vector<platform::Value> critterLoadQueue;
    std::map<int, bool> loadedYards;
    std::vector<std::pair<double, int>> visibleYards;  // {tile centre x on screen, yard}
    int currentYard = 1;
    std::optional<int> keepLoaded;
    bool loadingCritters = false;
    std::array<std::array<bool, kSlots + 1>, kMaxYards + 1> bouncing{};
    bool shaking = false;
    double shakeTime = 0, shakeTimeStart = 0, shakeSfxTime = 0;
    double W = kIslandWidth, marginWidth = 0;
    platform::ImageObjectPtr leftBuffer, rightBuffer;
    widgets::ButtonPtr bnBuyYard, fountain, btnBack;
    platform::RectObjectPtr critscrim;
    // A dry fountain's info bubble ("TUTORIAL_GRAVEYARD"); `fountainBubble` is its group.
    std::shared_ptr<widgets::InfoBubble> fountainInfo;
    platform::GroupPtr fountainBubble;
    // A tap on the dry fountain, with the touch that began on it {id, x, y, ms}: places and fades in
    // its bubble, unless that touch is the one that closed it.
    void showFountainBubble(const platform::Value& pressed);
    std::shared_ptr<util::pinchZoom> pinch;
    platform::TransitionHandle autoMoveTransition;
    platform::TimerHandle ambientTimer;  // the pending ambient sound
    int ambientPlays = 0;                // ambient layers played on top of the loop (tests)
    static constexpr int kAmbientLayers = 8;
    static std::string ambientLayer(int n);  // "backyard_amb_layer_01" ...
    // Plays one of layers 2-8 once, 8 to 21 s from now, and then the next; nothing while one waits.
    void setupNextAmbient();
    void cancelNextAmbient();
    // The spinner behind a newly placed creature (`spin`): fades in and out over 10 s; a pick-up
    // or a shake hides it.
    std::shared_ptr<comps::spinner> spin;
    void highlightNewCritter(const comps::critterPtr& crit);
    void hideSpin();
    bool islistening = false;
    std::shared_ptr<BackyardTutorial> tut;
    // Makes the backyard's tutorial machine (set from the tutorial folder at start).
    using TutorialMaker = std::function<std::shared_ptr<BackyardTutorial>(const std::shared_ptr<vBackyard>& host)>;
    static TutorialMaker& tutorialMaker();
    // Handling.
    comps::critterPtr selected, tcrit;
    platform::DisplayObjectPtr ctouched;
    platform::Value tcrite;
    double ttime = 0;
    bool bumping = false, blockCreaturePickup = false;
    double differenceX = 0, differenceY = 0, oScale = 1, ox = 0, oy = 0;
    std::shared_ptr<widgets::radialmenu> creatureTasksMenu;
    std::shared_ptr<comps::critterBubble> taskBubble;
    comps::critterPtr taskBubbleFor;
    bool bubbleClosedByThisTouch = false;
    // Runaway eggs.
    std::vector<std::unique_ptr<FeralEgg>> feralEggs;
    bool microGameActive = false;
    platform::GroupPtr feralui;
    std::shared_ptr<comps::feralGameMeter::Meter> eggMeter;
    int seconds = 0;
    platform::TextObjectPtr timeTextObj;
    double timeTextStartX = 0;
    platform::TimerHandle gameTimer;
    platform::RectObjectPtr loseCurtain;
    // Release flow.
    comps::critterPtr critToRelease, newCrit;
    platform::GroupPtr dui;
    platform::ImageObjectPtr drelease;
    platform::DisplayObjectPtr releaseTitle, releaseBody;
    widgets::ButtonPtr confirmButton, cancelButton;
    bool creatureHomelandActive = false, releaseFromMenu = false;
    std::shared_ptr<platform::Object> bringBackPopup, buyYardPopup;
    Marker panelMarker;
    bool destroyed_ = false;

protected:
    bool onStart() override;
    void teardown() override;

private:
    void buildTile(int tileIndex, const data::backyardTemplates::YardTemplate& t, int templateNumber);
    platform::ImageObjectPtr seasonImage(const platform::GroupPtr& g, const std::string& frame);
    platform::ImageObjectPtr commonImage(const platform::GroupPtr& g, const std::string& frame);
    void placeHatched();
    // The egg becomes hatched now (its record only; saved when the hatch is complete).
    void markEggHatched();
    void sendHatchEvent(double outOfGame);
    // Takes the egg out of the house, saves it and forgets it and the creature.
    void finishHatch();
    void finishPlacement();
    void bringBack(const std::vector<platform::Value>& entries);
    void panelExchange(const comps::critterPtr& dragged, const comps::critterPtr& pushed, bool intoPanel);
    void dropSelected(const platform::Value& event);
    void returnSelected(const comps::critterPtr& c);
    void flyPushed(const comps::critterPtr& pushed, double toX, double toY);
    void placeRewardIcon(Reward& r);
    void setMarkersAlpha(double glow, double outline);
    void endLoading();
    std::pair<double, double> toRow(double sx, double sy) const;
    std::pair<double, double> toScreen(double rx, double ry) const;
    std::string seasonSheet_, fenceSheet_;
    platform::ListenerId systemListener_ = 0, accelListener_ = 0;
    bool built_ = false;
    std::vector<platform::TimerHandle> timers_;
};

}  // namespace game::views

#pragma once
// The neighbourhood of the current house: its two islands side by side (house, mailbox, backyard
// building, shop, gate to the online world, rainbow, harvest tree) with the dock floating behind,
// the moon by night and clouds by day, dragged and pinched by the scene's pinch zoom. It leads to
// the nursery, the mailbox, the shop, the online world, the backyard and the dock; after a change
// of house at the dock it plays the twenty-second move from the old house to the new one.
//
// Every delayed step (the arrival's 50 ms step, the monster's slide, each step of the move) holds
// the scene weakly and checks `destroyed` and the objects it moves before acting, so leaving at any
// moment stops what is left without touching a scene that is gone.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/qvl1000/ui/qv2DLayer.h"
#include "framework/qvl1000/ui/qvViewBase.h"
#include "game/nhoodScene.h"
#include "game/views/backKey.h"
#include "game/views/sceneTutorial.h"
#include "game/widgets/button.h"
#include "platform/core/runtime.h"
#include "platform/core/timer.h"
#include "platform/core/transition.h"
#include "platform/display/display.h"

namespace comps {
class wifiTicketMeter;
class NestaraUserOverlay;
class harvestObject;
class zaririactor;
}
namespace data::models {
class modelUser;
class modelHouse;
}
namespace util {
class pinchZoom;
}

namespace game::views {

class vNhood : public qvl1000::qvViewBase, public BackKeyAware, public widgets::GestureView, public game::NhoodScene {
public:
    static constexpr const char* kModule = "views.vNhood";
    static constexpr int MAX_CLOUDS = 3;
    static constexpr int CLOUD_SPAWN_MIN = 3;
    static constexpr int CLOUD_SPAWN_MAX = 20;
    static constexpr double CLOUD_ALPHA = 0.45;
    static constexpr double CLOUD_VEL_CONSTANT = 0.5;
    static constexpr double CLOUD_SPAWN_TOP_THRESHOLD = 0;
    static constexpr double CLOUD_SPAWN_BOT_THRESHOLD = 40;
    static constexpr double kParallax = 1.1;
    static constexpr double kMoveMs = 20000;

    struct Anchor {
        const char* name;
        double x, y;
        int island;
    };
    static const Anchor BUILDING_ANCHORS[8];
    static const Anchor& anchor(const char* name);

    static std::shared_ptr<vNhood> create(const platform::Value& options = {}) { return make<vNhood>(options); }
    const char* typeName() const override { return "vNhood"; }
    static void registerScene();

    void init(const platform::Value& options) override;
    void update() override;
    std::optional<std::string> handleABK() override;
    widgets::PinchSwitch* pinchZoom() override;
    std::pair<double, double> getBounds() const;
    void makeCloud(bool initial);
    std::string getTimeOfDay(std::optional<double> wallSeconds = std::nullopt) const;

    // Arrival and events.
    void finishOnStart();
    void showBackyardMonster();
    void tryToAcceptReferralEgg();

    // Islands and buildings.
    void setupIslands(const std::vector<std::shared_ptr<data::models::modelHouse>>& houses);

    // Taps.
    void onHouseTouch();
    void onBackyardTouch();
    void onDockTouch();
    void onMailboxTouch();
    void onStoreTouch();
    void onNestaraTouch();

    // The move.
    void performHouseSwitch();

    // ---- state (public for the scene's tests) ----
    bool m_bDebug = false, benabled = false, disablehouse = false, disablegates = false, changedWalletState = false;
    std::string oldhousetype;  // moving mode while not empty
    // The scene as the parts below the scenes see it (game/nhoodScene.h).
    bool nhoodMoving() const override { return !oldhousetype.empty(); }
    platform::GroupPtr nhoodWorld() const override { return gui; }
    platform::ImageObjectPtr nhoodFirstIsland() const override { return islands.empty() ? nullptr : islands.front(); }
    platform::ImageObjectPtr nhoodHouseObject() const override { return houseObj; }
    std::shared_ptr<data::models::modelHouse> nhoodHouse() const override { return house; }
    void blockHouse(bool blocked) override { disablehouse = blocked; }
    std::string fromView;
    platform::Value skydata;
    platform::GroupPtr bgui, cloudui, gui;
    // The sky by day and by night, standing in for the weather's background group.
    platform::ImageObjectPtr skyDay, skyNight;
    std::vector<platform::ImageObjectPtr> clouds;
    std::optional<double> cloudtime;
    // Screen-space layers of the dirt (gamelayer) and the van's smoke (exhaustlayer: an unsorted
    // particle layer of partsmoke puffs, stepped by update).
    platform::GroupPtr gamelayer;
    std::shared_ptr<qvl1000::qv2DLayer> exhaustlayer;
    std::shared_ptr<util::pinchZoom> pinch;
    std::shared_ptr<data::models::modelUser> user;
    std::shared_ptr<data::models::modelHouse> house;
    // The neighbourhood tutorial while "tutHood" is not done.
    std::shared_ptr<SceneTutorial> tut;
    // Makes the neighbourhood's tutorial machine (set from the tutorial folder at start).
    using TutorialMaker = std::function<std::shared_ptr<SceneTutorial>(const std::shared_ptr<vNhood>& host)>;
    static TutorialMaker& tutorialMaker();
    std::vector<std::shared_ptr<data::models::modelHouse>> houseList;

    // Pieces (world group `gui` unless said).
    platform::ImageObjectPtr moon, moonOld;
    platform::GroupPtr bgChain, bgChainOld;
    std::vector<platform::ImageObjectPtr> islands, islandDetails, stationDetails;
    platform::ImageObjectPtr islandsOld, islandDetailsOld, bridge, rainbow;
    platform::ImageObjectPtr mailObj, mailIcon, storeObj, nestaraObj, backyardObj, houseObj;
    std::shared_ptr<comps::wifiTicketMeter> ticketMeter;  // while visiting: the visit tickets
    std::shared_ptr<comps::NestaraUserOverlay> ownerCard;  // while visiting: the house's owner
    platform::ImageObjectPtr mailObjOld, backyardObjOld, houseObjOld;
    double mailIconOy = 0, mailIconStart = 0;
    std::shared_ptr<comps::harvestObject> harvestObject;
    platform::GroupPtr dock, dockOld;  // in bgui
    std::vector<std::pair<platform::DisplayObjectPtr, double>> dockBob;  // picture, rest y
    double dockBobStart = 0;
    platform::GroupPtr currentHouseGroup, oldHouseGroup, currentStoreGroup;
    double houseSwitchInitialOffsetX = 0, houseSwitchInitialOffsetY = 0;
    double islandW = 0, islandH = 0, islandX = 0, islandY = 0;  // first island: own size, left edge, centre

    // Backyard monster.
    platform::ImageObjectPtr monster, monsterSliding;
    double monsterOy = 0, monsterStart = 0;
    platform::TransitionHandle monsterSlide;

    // Referral acceptance.
    platform::TimerHandle refEggTimer;
    bool refCheckClosed = false;
    int refBasket = 0;

    // The move.
    platform::RectObjectPtr blockScrim;
    platform::GroupPtr vanGroup, passengerGroup;
    std::vector<std::shared_ptr<comps::zaririactor>> eggActors;  // the riding eggs' actors
    std::vector<platform::DisplayObjectPtr> eggSeats, critterSeats;  // drawn seats
    platform::ImageObjectPtr van, vanBliknerOn, vanBliknerOff;
    double vanLowY = 0, vanHighY = 0, vanHouseX = 0, vanStoreX = 0, vanFlyX = 0, vanFlyY = 0, houseSlideX = 0;
    double passengerTotalSlideX = 120;
    bool moveStarted = false, moveFinished = false;
    int enterNewHousePlays = 0;  // counted for the tests

    // Developer tools.
    platform::GroupPtr debugBar;
    std::vector<widgets::ButtonPtr> debugButtons;

    void performExhaust(double delayMs);
    void emitExhaust(double x, double y, int count, double spread, double scale);
    void performDirtDislodge(double delayMs, const std::string& kind);
    void emitDirtDislodge(double x, double y, int count, double spread, double scale);

protected:
    bool onStart() override;
    void teardown() override;

private:
    std::weak_ptr<vNhood> weakSelf();
    // Runs fn after ms while the scene lives.
    void later(double ms, std::function<void(vNhood&)> fn);
    platform::TransitionHandle tween(const platform::DisplayObjectPtr& o, platform::TweenProps props, double ms,
                                     const std::string& easing = "inOutSine", double delay = 0,
                                     std::function<void()> done = nullptr);
    platform::ImageObjectPtr image(const platform::GroupPtr& g, const std::string& path);
    void tappable(const platform::DisplayObjectPtr& o, std::function<void(vNhood&)> action);
    void buildIsland(const platform::GroupPtr& chain, const platform::Value& T, const platform::Value& S, int i,
                     double leftEdge, std::vector<platform::ImageObjectPtr>& islandOut,
                     std::vector<platform::ImageObjectPtr>& detailOut);
    platform::GroupPtr makeDock(const std::string& typeLeft, double x, double y);
    void moveEnd();
    void bounce(int steps, double stepMs, double delay);
    void InitializeEnvironmentalEffectDebugButton();
    void DestroyEnvironmentalEffectDebugButton();
    void restoreAfterMove();
    void referralDone(const std::string& titleKey, const std::string& bodyKey, std::function<void()> onOk);
    void enterNurseryIgnoringReferral();

    bool built_ = false, destroyed_ = false;
    std::vector<platform::TimerHandle> timers_;
    std::vector<std::shared_ptr<widgets::SimpleButton>> buttons_;
    platform::ListenerId purchasedListener_ = 0, scrollListener_ = 0, messageListener_ = 0;
};

}  // namespace game::views

#pragma once
// The care scene (`views.vGame`): one egg in one room of the house at a time, or one of the
// minigames played inside it. The scene owns the egg's actor, its layered display, the room
// navigation bar and the HUD; each room or minigame is a sub-view built from the room table
// ("data.rooms") with {host = the scene, parent = ui} and destroyed on the next switch.
//
// Layers of `ui`, back to front: bground (background, sky, the closed navigation bar), mground
// (the game layer with the actor), fground (giftui, fgui), hud (nui, mui, vfxui, the navigation
// button), oui (bui, iui, dbui, dbgroup), the developer toggle, the activity scrim, the tutorial
// burst image and the room input blocker. Sub-views lie above all of them.
//
// Parts other helpers plug in (each a documented seam, see docs/care.md): the inventory shelf
// (`shelfMaker`), the egg actor's in-care behaviour (the actor itself), the care meters
// (`meterMaker`), the tickle gift and heart buttons (`hudMaker`), the care tutorial (`tutorialMaker`).
//
// Everything delayed (the 10 ms start, the 100 ms request check, the 300 ms photo step, the 1 ms bar
// opening, the 500 ms sticker) holds the scene weakly and does nothing once it is destroyed.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/qvl1000/ui/qv2DLayer.h"
#include "framework/qvl1000/ui/qvViewBase.h"
#include "game/careScene.h"
#include "game/comps/hud/coinHost.h"
#include "game/comps/shelf/sceneServices.h"
#include "game/popups/backKey.h"
#include "game/data/shell.h"
#include "game/microgames/host.h"
#include "game/views/backKey.h"
#include "platform/core/timer.h"
#include "platform/display/display.h"
#include "platform/widgets/button.h"

namespace data::models {
class modelEgg;
}
namespace microgames {
class microBase;
}
namespace fx {
class partrewardcoin;
}
namespace util::behaviors {
class IdleHost;
}
namespace comps {
class dialogBase;
class meterHatch;
class zaririactor;
class superNav;
class EggNameBanner;
}

namespace game::views {

class vGame;
struct CareHud;
class careEvents;
class careShelf;
class careCombos;

// The developer gallery's row that opens the care scene.
constexpr const char* kCareGalleryRow = "Care scene";
// The nursery's tap on a basket, in its first form: the house's first egg (one is adopted when the
// house has none and makeEgg is set) becomes the session's egg and the care scene opens behind
// the loading overlay. False when there is no egg to open.
bool openCareSceneWithFirstEgg(bool makeEgg = false);

// What the scene asks of a room or minigame sub-view beyond update and destroy (which come from
// its sprite or view base). Every hook is optional.
class careSubView {
public:
    virtual ~careSubView() = default;
    // Minigames only: the back key; true when the sub-view has a rule of its own.
    virtual bool hasHandleABK() const { return false; }
    virtual void handleABK() {}
    // Minigames only: the back key closes this dialog, which has no buttons (a difficulty dialog).
    virtual void notifyDialogClosing(const std::shared_ptr<comps::dialogBase>&) {}
    virtual void preScreenCapFunc() {}
    virtual void postScreenCapFunc() {}
    // A group the photo hides (the sub-view's own buttons), or null.
    virtual platform::GroupPtr svbui() const { return nullptr; }
    // The playroom: the sleep microgame it installed was cleared (its lights come back on).
    virtual void sleepMicrogameCleared() {}
    // A room with a shelf of its own (the wardrobe): the one a request's tab is chosen on.
    virtual careShelf* roomShelf() { return nullptr; }
    // The application is about to save for the last time: what the room still holds reaches the
    // models now (the application saves right after).
    virtual void settleBeforeExit() {}
};

// The inventory shelf of the care scene, as the scene uses it. The shelf helper provides one
// through vGame::shelfMaker(); without it the scene has no shelf and every caller tolerates that.
class careShelf {
public:
    virtual ~careShelf() = default;
    // The tabs this room offers (a list of tab records or names).
    virtual void setMenu(const platform::Value& tabs) = 0;
    virtual void show(bool infoDisabled) = 0;
    virtual void hide() = 0;   // also closes it
    virtual void close() = 0;  // slides it shut, stays shown
    virtual void selectIdx(int tab) = 0;
    // "closed", "opening", "open", "closing".
    virtual std::string state() const = 0;
    virtual bool isVisible() const = 0;
    virtual void update() {}
    virtual void destroy() = 0;
    // What a request's bubble tap asks of it: the selected tab (0 for none), scrolling to an item
    // and whether it never closes.
    virtual int getIdx() const { return 0; }
    virtual void scrollToItem(const std::string&) {}
    virtual bool neverClose() const { return false; }
    // The drag in progress ends as a drop (an item used up mid-drag).
    virtual void endDrag(const platform::Value& touchEvent) {}
    virtual bool isOpen() const { return state() == "open"; }
    // The shelf's display group (drag events are dispatched on it); null without one.
    virtual platform::GroupPtr group() const { return nullptr; }
    // Content x of the first tab's right edge (spells dropped left of it are not cast).
    virtual double firstTabRight() const { return 96; }
};

class vGame : public qvl1000::qvViewBase,
              public BackKeyAware,
              public util::shell::RequestExpiryDelayer,
              public comps::CoinHost,
              public comps::SceneServices,
              public game::CareScene,
              public popups::DialogClosingListener,
              public microgames::Host {
public:
    static constexpr const char* kModulePath = "com.vantorel.zariri.views.vGame";
    static constexpr const char* kViewDataName = "pzGame";
    static constexpr int kViewDataVersion = 3;

    static std::shared_ptr<vGame> create(const platform::Value& options = {}) { return make<vGame>(options); }
    const char* typeName() const override { return "vGame"; }
    vGame() { name = "vGame"; }

    // ---- Seams for other parts of the game ----
    using ShelfMaker = std::function<std::shared_ptr<careShelf>(vGame& host)>;
    static ShelfMaker& shelfMaker();
    // Makes the growth ruler and care funnel into mui (showMeters); destroy removes them.
    struct Meters {
        std::function<void()> destroy;
        platform::DisplayObjectPtr growButton;
        std::function<void()> update;                     // once a frame
        std::shared_ptr<qvl1000::qvClassBase> careFunnel;  // the funnel, for the care events
        platform::DisplayObjectPtr growthRuler;            // the ruler's group (the first care hides it)
    };
    using MeterMaker = std::function<Meters(vGame& host)>;
    static MeterMaker& meterMaker();
    // The care tutorial machine, made when "tutGame" is not done: start(state), destroy.
    struct Tutorial {
        std::function<void(const std::string& state)> start;
        std::function<void()> destroy;
    };
    using TutorialMaker = std::function<std::optional<Tutorial>(vGame& host)>;
    static TutorialMaker& tutorialMaker();
    // Plays an idle behaviour on the egg when the idle wait ran out (the in-care actor's
    // util::behaviors::showBehavior with the scene as its host).
    using IdleHook = std::function<void(vGame& host)>;
    static IdleHook& idleHook();
    // Registers the scene and its stand-in sub-views under their module paths.
    static void registerAll();
    // The care shelf maker (unless one is set) and the microgame classes (vGame_drag.cpp).
    static void registerMicrogames();

    // ---- Fields ----
    std::shared_ptr<data::models::modelEgg> egg;
    std::shared_ptr<comps::zaririactor> actor;
    double oax = 0, oay = 0;
    std::shared_ptr<comps::meterHatch> hatchMeter;  // over the egg (vGame_meter.cpp)
    void showHatchMeter();
    bool fromAdoption = false, hauntingAdoption = false, tutorialActive = false, visiting = false;
    std::string firstRoom;
    // Rooms.
    std::string curroom, toroom, prevroom, moveDirection;
    std::shared_ptr<qvl1000::qvClassBase> sv;
    platform::GroupPtr oldScene;
    platform::DisplayObjectPtr bg, fg;
    platform::GroupPtr sky;
    // Microgames (vGame_drag.cpp, docs/microgames.md): the care microgame of a drag (or one a room
    // installed), the module it was made from, and the touch microgames that live with the scene.
    std::shared_ptr<microgames::microBase> mg, ticklemg, pokemg, combomg;
    std::shared_ptr<careCombos> comboScene;  // the combos' animations and labels (views/care/careCombos)
    std::string mgName;
    // The open room's handler of food drags (kitchen, playroom); every event of such a drag.
    using DragFn = std::function<bool(const platform::Value& dragEvent)>;
    DragFn tmpDFN;
    std::string minigameRequestFulfilled;
    bool transitioningToSleepMinigame = false;
    // Requests and rewards.
    platform::Value requestRooms;
    std::string expiredRequestDelayed;
    // HUD.
    std::shared_ptr<comps::EggNameBanner> banner;
    std::shared_ptr<comps::superNav> nav;
    platform::widgets::ButtonPtr navButton, btnBack;
    platform::DisplayObjectPtr heartButton, gift, visitorCard;
    // The found-sticker toy the sticker tracker places in the scene (none until it does).
    platform::DisplayObjectPtr sticker;
    // The same sticker and its invisible floor, as the sticker tracker left them (cleared when it
    // is collected): a minigame room switches their bodies off and hides the sticker.
    platform::DisplayObjectPtr stickerFromAddonStickerTracker, groundFromAddonStickerTracker;
    std::shared_ptr<CareHud> careHud;  // the HUD buttons (vGame_hud)
    std::string houseType;
    int eggSlot = 0;
    // While visiting: the tickle gift's state for this house type and slot (kept in the session).
    platform::Value giftState;
    // Activity and input.
    double inactiveTimer = 0, egglooktime = 0;
    platform::RectObjectPtr activityScrim, roomInputBlocker;
    platform::RectObjectPtr sleepmgBlocker;  // left by the sleep minigame, cleared by the playroom (sleepmgReturn)
    bool roomInputBlockerEnabled = false;
    platform::ImageObjectPtr tutorialBurstImage;
    std::optional<Tutorial> tut;
    std::shared_ptr<careShelf> inv;
    // The tabs the open room asked for (kept without a shelf too).
    platform::Value shelfTabs;
    // Layers.
    platform::GroupPtr ui, bground, mground, fground, hud, oui, giftui, fgui, nui, mui, vfxui, bui, iui, dbui, dbgroup;
    std::shared_ptr<qvl1000::qv2DLayer> gamelayer;
    platform::GroupPtr dbStatBar;
    platform::widgets::ButtonPtr dbToggle;
    // The care results, requests and gauges' events (vGame_care.cpp).
    std::shared_ptr<careEvents> care;
    const std::shared_ptr<Meters>& meters() const { return meters_; }
    // The request engine asks before it expires a request (the care events answer).
    bool delayRequestExpiry(const std::shared_ptr<data::models::modelEgg>& egg) override;
    // The saved view data ("pzGame").
    platform::Value saveData;
    // Set while the scene leaves at once for the nursery (no usable egg).
    bool leaving = false;
    // The egg left while the game was away (resume); the handover to the nursery waits for the
    // end of a minigame.
    bool leftWhileAway = false;
    void checkEggLeftWhileAway();

    // ---- Lifecycle ----
    void init(const platform::Value& options) override;
    void update() override;
    std::optional<std::string> handleABK() override;
    // The back key closes a dialog without buttons: a minigame on show hears of it.
    void notifyDialogClosing(const std::shared_ptr<comps::dialogBase>& dialog) override;

    // ---- Rooms (vGame_rooms.cpp) ----
    void gotoRoom(const std::string& name, bool immediate = false, const std::string& mood = "",
                  double energy = 0, int tab = 0);
    static bool isMinigame(const std::string& key);
    bool inMinigame() const { return isMinigame(curroom); }
    void trackMinigamePlays(const std::string& key);
    // A background path; "" for none (a minigame drawing its own).
    std::string getThemedBG(const std::string& source = "", const std::string& minigame = "", bool jpg = false);
    platform::DisplayObjectPtr setBG(const std::string& source = "", const std::string& minigame = "", bool jpg = false,
                                     bool centred = false);
    std::string getThemedFG(const std::string& source = "");
    platform::DisplayObjectPtr setFG(const std::string& source = "");
    void setOldScene(const std::vector<platform::DisplayObjectPtr>& objects);
    void moveOldSceneOffScreen();
    void moveBGOffScreen();
    void moveBGOnScreen();
    void createSuperNav();
    void onNavClick(const std::string& room);
    void evtSupernavButtonPressed(const platform::Value& event);
    void orientation(const platform::Value& event);
    // The tabs of the scene's shelf for the open room.
    void setShelfMenu(const platform::Value& tabs);
    // The room's shelf lifecycle (the shelf helper's maker builds it).
    void createInvPanel();
    void destroyInvPanel();
    void clearMG(bool force = false);
    // ---- Item drags and microgames (vGame_drag.cpp) ----
    void setDragFn(DragFn fn = nullptr);
    void onInvDrag(const platform::Value& event);
    void onInvDrop(const platform::Value& event);
    void onInvChange(const platform::Value& event);
    void evtInventoryOpened(const platform::Value& event);
    void onDragOut(const platform::Value& event);
    void incrementItemUsage(const platform::Value& event);
    // The microgame table: item type name -> microgame module.
    static const std::vector<std::pair<std::string, std::string>>& mgames();
    // ---- Coin and growth rewards (vGame_rewards.cpp) ----
    void rewardCoin(double n, bool fromMinigame = false) override;
    void emitCoins(double n, bool fromMinigame);
    void rewardGrowth(double n);
    // A coin particle's end (landing, tap, destruction): its value flies to the wallet and is
    // credited once.
    void onCoinDone(const std::shared_ptr<fx::partrewardcoin>& coin, double value, bool tapped, bool fromMinigame);
    // Coins still in the air or flying to the wallet are credited now (suspend, exit, the end of
    // the scene).
    void creditCoinsInFlight();
    // Before the application's last save: the coins in flight and what the open room holds.
    void settleBeforeExit() override;
    // Credits made by this scene (tests count them).
    int coinCredits = 0;
    // The state of a coin-total panel the scene does not draw: showing, its automatic hide time
    // (game time, 0 for none) and whether a stay holds it. Nothing shows it yet; a minigame's
    // opening and the hide time hide it. Both call the callback, also when they change nothing.
    bool coinshowing = false, coinstay = false;
    double cointime = 0;
    void showCoin(const std::function<void()>& callback = {}, bool stay = false);
    void hideCoin(const std::function<void()>& callback = {});
    // The values of the particles of a reward of n coins (at most 15; they add up to n).
    static std::vector<double> coinShares(double n);
    void enableInputBlock();
    void disableInputBlock();

    // ---- Queries and commands ----
    bool minigameAvailable();
    void showMeters();
    void hideMeters();
    void showInv(bool infoDisabled = false);
    void hideInv();
    void takePicture(const std::string& kind = "camera") override;
    void loadViewData();
    void saveViewData();
    bool needsBadge(const std::string& itemId) const;
    bool getBeenThere(const std::string& itemId) const;
    void setBeenThere(const std::string& itemId);
    // The item icons' "new" marks and the shelf's minigame rooms, answered by the operations above.
    comps::ItemBadgeRule* badgeRule() override;
    comps::CareSceneRooms* careRooms() override;
    // The scene as the parts below the scenes see it (game/careScene.h).
    std::shared_ptr<data::models::modelEgg> careEgg() const override { return egg; }
    std::shared_ptr<comps::zaririactor> careActor() const override { return actor; }
    std::shared_ptr<qvl1000::qv2DLayer> careGameLayer() const override { return gamelayer; }
    platform::GroupPtr careFront() const override { return fground; }
    bool careBusy() const override;
    void setFoundSticker(const platform::DisplayObjectPtr& found, const platform::DisplayObjectPtr& floor) override;
    void hit(const std::string& text, double x, double y);
    void hitCoin(double amount, double x, double y, const platform::Value& colour = {});
    void vfxPoof(double x, double y);

    // ---- What the microgames take of the scene (vGame_drag.cpp) ----
    bool mgHostGone() const override { return destroyed(); }
    std::shared_ptr<data::models::modelEgg> mgEgg() const override { return egg; }
    std::shared_ptr<comps::zaririactor> mgActor() const override { return actor; }
    std::shared_ptr<qvl1000::qv2DLayer> mgGameLayer() const override { return gamelayer; }
    platform::GroupPtr mgUi() const override { return ui; }
    platform::GroupPtr mgHud() const override { return hud; }
    platform::GroupPtr mgFront() const override { return fground; }
    platform::DisplayObjectPtr mgNavButton() const override;
    platform::GroupPtr mgNavLayer() const override { return nui; }
    platform::DisplayObjectPtr mgSticker() const override { return sticker; }
    std::shared_ptr<comps::superNav> mgNav() const override { return nav; }
    bool mgInMinigame() const override { return inMinigame(); }
    bool mgDragUnderWay() const override { return mg != nullptr; }
    void mgClear() override { clearMG(); }
    void mgRewardCoin(double n) override { rewardCoin(n); }
    void mgPoof(double x, double y) override { vfxPoof(x, y); }
    void mgShowShelf() override { showInv(); }
    void mgHideShelf() override { hideInv(); }
    platform::GroupPtr mgShelfGroup() const override { return inv ? inv->group() : nullptr; }
    void mgEndShelfDrag(const platform::Value& drop) override {
        if (inv) inv->endDrag(drop);
    }
    std::shared_ptr<qvl1000::qvClassBase> mgCareFunnel() const override { return meters_ ? meters_->careFunnel : nullptr; }
    void mgSetSleepTransition(bool on) override { transitioningToSleepMinigame = on; }
    void mgGotoRoomNow(const std::string& room) override { gotoRoom(room, true); }
    bool mgRestartIdleWait(double now) override;
    // The default view data (version 3).
    static platform::Value defaultViewData();
    // True while the scene's photo is being taken (between hiding and "evtScreenCapNotice").
    bool takingPicture = false;
    // "evtRoomOpened" announcements of this scene (tests and the headless run read it).
    int roomsOpened = 0;
    // Idle behaviours the scene asked for (the in-care actor plays them).
    int idleBehaviours = 0;
    // The scene and its egg as the idle behaviours see them (vGame_idle.cpp): made at the first
    // behaviour, stepped every frame.
    std::shared_ptr<util::behaviors::IdleHost> idleHost;
    void playIdleBehaviour();
    void stepIdleBehaviour();
    // Ends the game layer's emitters and the particles in flight (coins, attribute icons).
    void completeEmitters();
    std::vector<std::string> timeline;  // what the delayed steps did, in order

protected:
    bool onStart() override;
    bool onStop() override;
    void teardown() override;

private:
    class Services;
    std::shared_ptr<Services> services_;  // made on first ask
    double env() const;
    bool sessFlagDone() const;
    std::shared_ptr<vGame> self();
    bool usableEgg(std::string& why) const;
    void buildLayers();
    void buildHud();
    void buildDeveloperAids();
    void updateStatBar();
    void startDelayed();
    void leaveMinigame();
    void enterMinigame();
    void enterRoom(const std::string& name);
    void buildSubView(const std::string& name);
    void destroySubView();
    void resetActor(const std::string& mood);
    void afterPicture();
    platform::TimerHandle later(double ms, std::function<void(vGame&)> fn);
    // vGame_drag.cpp: the touch microgames and the shelf's listeners.
    void makeTouchMicrogames();
    void updateMicrogames();
    void destroyMicrogames();
    void wireShelf();
    void unwireShelf();
    std::vector<platform::ListenerId> shelfListeners_;
    // vGame_rewards.cpp: coins thrown and not yet credited (owed[1] from a minigame); a
    // settlement credits them all and moves gen on, so the coins of before credit nothing more.
    struct CoinBook {
        int gen = 0;
        double owed[2] = {0, 0};
    };
    std::shared_ptr<CoinBook> coinBook_ = std::make_shared<CoinBook>();
    void creditCoins(double v, bool fromMinigame);

    std::vector<platform::ListenerId> listeners_;
    std::vector<platform::TimerHandle> timers_;
    platform::Value statValues_;
    platform::Value pictureState_;
    platform::ListenerId capListener_ = 0;
    std::shared_ptr<Meters> meters_;
};

}  // namespace game::views

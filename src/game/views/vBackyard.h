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
#include "game/comps/critter.h"
#include "game/data/backyardTemplates.h"
#include "game/views/backKey.h"
#include "game/widgets/button.h"

namespace comps {
class harvestObject;
class critterBubble;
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
}
namespace tutorial {
class tBackyard;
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
    void creatureGift(const comps::critterPtr& crit);
    void showTaskBubble(const comps::critterPtr& crit);
    void addReward(const comps::critterPtr& crit, bool skipSort = false);
    bool onAwardTouch(const platform::Value& event, Reward* reward);
    void removeCritter(const comps::critterPtr& crit, bool deleteRecord);
    // Puts a newly hatched creature into a free slot and records it in the user's yard.
    void addCritterToUser(const comps::critterPtr& crit, int yard, int slot);
    Marker* marker(int yard, int slot);
    comps::critterPtr critterOfEgg(const std::string& eggId) const;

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
    platform::GroupPtr fountainBubble;
    std::shared_ptr<util::pinchZoom> pinch;
    platform::TransitionHandle autoMoveTransition;
    platform::TimerHandle ambientTimer;
    bool islistening = false;
    std::shared_ptr<tutorial::tBackyard> tut;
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
    bool destroyed_ = false;

protected:
    bool onStart() override;
    void teardown() override;

private:
    void buildTile(int tileIndex, const data::backyardTemplates::YardTemplate& t, int templateNumber);
    platform::ImageObjectPtr seasonImage(const platform::GroupPtr& g, const std::string& frame);
    platform::ImageObjectPtr commonImage(const platform::GroupPtr& g, const std::string& frame);
    void placeHatched();
    void finishPlacement();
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

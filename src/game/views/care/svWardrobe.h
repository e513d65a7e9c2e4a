#pragma once
// The wardrobe room of the care scene (`views.svWardrobe`): the player drags owned clothes from the
// wardrobe shelf onto the egg (previewed while over the egg, put on when let go outside the
// panel), and in edit mode arranges what the egg wears: the narrow shelf lists the worn items
// front to back (the face parts too), a held cell moves within its layer, a remove button takes an
// item off (back to the inventory unless another player put it on), and a freely placed item,
// selected on the shelf or on the egg, moves with one finger (the edit box) and scales and turns
// with two (the pinch). Every change is in the egg's `visuals` at once; a move's position, scale
// and rotation reach the record when the edit box lets the item go.
//
// Runtime events: "evtEggClothingAdded" / "evtEggClothingRemoved" {item} 10 ms after a change,
// "evtWardrobeEditModeOpened" / "Closed", "evtInventoryClosed" when the room goes.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/qvl1100/gestures/pinchGestureOld.h"
#include "framework/qvl1100/ui/qvSpriteBase.h"
#include "game/data/items/ItemBase.h"
#include "game/comps/shelf/editSelectBox.h"
#include "game/comps/shelf/invitem.h"
#include "game/comps/shelf/wardrobeInventory.h"
#include "game/views/care/vGame.h"
#include "platform/core/timer.h"
#include "platform/core/transition.h"

namespace data::models {
class modelEgg;
}
namespace comps {
class zaririactor;
}
namespace widgets {
class personalityemblem;
}

namespace game::views {

struct wardrobeDevButtons;

class svWardrobe : public qvl1100::qvSpriteBase, public careSubView {
public:
    static constexpr const char* kEditButton = "art/menus/wardrobe/btn_edit_wardrobe.png";
    static constexpr const char* kDoneButton = "art/global_assets/buttons/btn_ok.png";
    static constexpr const char* kCameraButton = "art/global_assets/buttons/btn_camera_options.png";
    static constexpr const char* kNoEditIcon = "art/global_assets/icon/icon_x_small.png";
    static std::shared_ptr<svWardrobe> create(const platform::Value& options = {}) { return make<svWardrobe>(options); }
    const char* typeName() const override { return "svWardrobe"; }
    static void registerClass();
    // The wardrobe's shelf tabs, in order.
    static platform::Value tabs();

    // One entry of the edit list: a worn item the clothes table knows, in `visuals` order.
    struct EditItem {
        comps::ItemPtr item;
        platform::Value state;            // its `visuals` record (the very list entry)
        platform::DisplayObjectPtr vis;   // its picture on the egg, null when none matched
        int stidx = 0;                    // position in the edit list, from 1
        double order = 1;                 // layer order of its slot
    };

    std::weak_ptr<vGame> host;
    std::shared_ptr<data::models::modelEgg> egg;
    std::shared_ptr<comps::zaririactor> actor;
    platform::Value prevInventoryIdx;
    comps::wardrobeInventoryPtr inv;
    std::shared_ptr<qvl1100::pinchGestureOld> pgest;
    platform::GroupPtr svbuiGroup;
    platform::DisplayObjectPtr bedit, bdone, wardrobeCamButton;
    platform::TimerHandle resetMood;
    // Outside visits once the tutorial is done: transparent and disabled, it shows only while it turns.
    std::shared_ptr<widgets::personalityemblem> hiddenPersonalityEmblem;
    bool wardrobeChanged = false, changeReported = false, editButtonHiddenByWallet = false;
    // Edit mode.
    bool editmode = false;
    std::shared_ptr<comps::editSelectBox> box;
    std::vector<EditItem> edititems;
    comps::InventoryItemPtr selectedItm;
    platform::RectObjectPtr scrim;
    platform::TransitionHandle scrimtransition;
    int lastidx = 0;
    bool wasVisible = false;
    std::optional<double> vistouch;
    platform::ImageObjectPtr noediticon;
    // Development builds in the simulator: scale and rotate buttons (views/care/svWardrobe_dev).
    std::shared_ptr<wardrobeDevButtons> devButtons;

    void init(const platform::Value& options) override;
    void update() override;
    platform::GroupPtr svbui() const override { return svbuiGroup; }
    careShelf* roomShelf() override { return shelfAdapter_.get(); }

    // Dressing.
    void onShelfDrag(const platform::Value& event);
    // Puts the item on (default point: the actor's x at its mouth height). False without an item.
    bool addItemToEgg(const comps::ItemPtr& item, const comps::InventoryItemPtr& cell = nullptr,
                      std::optional<double> x = std::nullopt, std::optional<double> y = std::nullopt);
    void addPreviewItemToEgg(const comps::ItemPtr& item, std::optional<double> x = std::nullopt,
                             std::optional<double> y = std::nullopt);
    void clearPreviewItem();
    void incItem(const std::string& id, const platform::Value& houseType);
    void setVisListeners();
    void clearVisListeners();

    // Edit mode.
    void onEdit(const platform::DisplayObjectPtr& select = nullptr);
    void layoutEditItems(const platform::DisplayObjectPtr& select = nullptr);
    void onEditDone();
    void onInvSelect(const comps::InventoryItemPtr& cell);
    void deselectItem();
    void hidescrim();
    void onPinch(const platform::Value& event);
    bool onVisItemTouch(const platform::DisplayObjectPtr& vis, const platform::Value& event);
    // One layer step of a cell (or the entry at a list position); true when moved.
    bool upItem(const comps::InventoryItemPtr& cell) { return moveItem(cell, -1); }
    bool downItem(const comps::InventoryItemPtr& cell) { return moveItem(cell, 1); }
    void removeItem(const comps::InventoryItemPtr& cell);
    void showNoEditIcon(double x, double y);
    // With an active "clothes" request whose item has a tab, that tab pulses for
    // WInvRequestPulseTime; true when it does.
    bool pulseRequestedTab();
    // Once the loading overlay has gone: the application's advert check, then the request's pulse.
    void overlayGone();
    // The body visuals (cloth, body, back-cloth layer, each front to back) whose content bounds
    // overlap the square of half size `half` around a content point, with their squared distance to
    // the point from their bounds' centre; editableOnly / nonEditableOnly filter free items, sortByDist
    // puts the nearest first.
    struct TouchHit {
        platform::DisplayObjectPtr vis;
        double dist2 = 0;
    };
    std::vector<TouchHit> checkTouchHit(double x, double y, double half = 1, bool editableOnly = false,
                                        bool nonEditableOnly = false, bool sortByDist = false) const;
    // The edit list's entry of a shelf cell, or null.
    EditItem* entryOf(const comps::InventoryItemPtr& cell);

protected:
    void teardown() override;

private:
    std::shared_ptr<vGame> scene() const { return host.lock(); }
    void later(double ms, std::function<void(svWardrobe&)> fn);
    bool moveItem(const comps::InventoryItemPtr& cell, int step);
    void giveEditListToShelf();
    void markChanged() { wardrobeChanged = true; }
    void setMoodFor(const std::string& mood, double backAfterMs);
    void makeButtons();
    std::vector<platform::TimerHandle> timers_;
    std::vector<platform::DisplayObjectPtr> listening_;
    platform::ListenerId systemListener_ = 0;

public:
    // Writes the edit the box holds into the item's entry and saves the egg at once.
    void keepEditInProgress();
    // The held edit reaches the egg's record and marks it changed (no save of its own).
    void settleBeforeExit() override;
    // A touch on an item being edited: taken in edit mode; outside it the touched object's touch
    // handler is taken off and the touch goes on.
    bool onEditItemTouch(const platform::Value& event);

private:
    platform::TransitionHandle noEditFade_, noEditGrow_;
    bool hatchMeterHidden_ = false, pulsingTab_ = false;
    std::vector<std::shared_ptr<qvl1100::qvSpriteBase>> buttons_;
    std::unique_ptr<careShelf> shelfAdapter_;  // the wardrobe shelf as the care scene's requests see it
};

}  // namespace game::views

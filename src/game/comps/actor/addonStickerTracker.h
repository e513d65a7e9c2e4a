#pragma once
// The sticker tracker (APP.stickers). It keeps `unstuck`, the number of collected stickers not yet
// placed in the sticker book (counted from the user's sticker states when the tracker starts, then
// raised and lowered by the user model); it counts the session egg's foods, books and minigames;
// it drops an egg type's egg sticker into the care scene until the player touches it; and it plays
// the collection: the sticker flies into the scrapbook icon that slides up in the bottom-left
// corner (after the tutorial a button to the sticker book), stays and slides away.
//
// The dropped sticker hops on an invisible floor as a body of the platform's physics world. Its hop
// timer, the flight's tweens and the icon go with their display objects: removing the sticker or
// the icon (a closing scene removes its groups) cancels what runs on them. A collection stores
// state 2 before its flight starts.

#include <memory>
#include <string>
#include <vector>

#include "framework/qvl1000/qvClassBase.h"
#include "game/data/serviceLinks.h"
#include "platform/core/runtime.h"
#include "platform/core/timer.h"
#include "platform/core/transition.h"
#include "platform/display/display.h"
#include "platform/physics/physics.h"
#include "platform/value/value.h"

namespace comps {
class Sticker;
}

namespace addons {

class addonStickerTracker : public qvl1000::qvClassBase, public data::StickerCount {
public:
    static constexpr const char* kModulePath = "addons.addonStickerTracker";
    static constexpr const char* kDefaultKey = "stickers";
    static constexpr const char* kBookIcon = "art/books/icon_scrapbook_large.png";
    // Hop and throw forces (N) and the hop period (ms).
    static constexpr double kThrowX = -2000, kThrowY = -4200, kHopY = -4000, kHopPeriod = 5000;

    static std::shared_ptr<addonStickerTracker> create(const platform::Value& options = {}) {
        return make<addonStickerTracker>(options);
    }
    const char* typeName() const override { return "addonStickerTracker"; }

    // The running tracker (APP.stickers); nullptr until the addon is applied.
    static std::shared_ptr<addonStickerTracker> instance();
    static void setInstance(std::shared_ptr<addonStickerTracker> tracker);
    // Registers the addon under its module path: apply makes a tracker from the options, makes it
    // the running one and keeps it in the application's addons map under `key` (or "stickers").
    static void registerAddon();

    // The six minigame rooms whose openings count in the egg's gamesPlayed.
    static bool isCountedRoom(const std::string& room);

    // `unstuck` (the records' sticker count): collected stickers (state 2) of the book's egg types
    // not yet placed.
    bool touched = false;
    // The floor and the sticker lying in the care scene, the icon on screen, the sticker flying.
    platform::DisplayObjectPtr ground;
    platform::physics::BodyPtr groundBody, stickerBody;
    std::shared_ptr<comps::Sticker> dropped;
    platform::TimerHandle impulseTimer;
    platform::ImageObjectPtr book;
    double bookHiddenY = 0;
    std::shared_ptr<comps::Sticker> sticker;
    std::vector<platform::TransitionHandle> bookTweens, stickerTweens;

    // Counts `unstuck` from the session's user (0 without one) and listens to the game's events.
    void init(const platform::Value& options) override;
    // The care scene opened forward (the current view): drops the egg sticker when it is due.
    void onViewOpened();
    // The touch listener of a dropped sticker; always consumes the touch.
    bool onStickerTouch(const platform::Value& event);
    // Collects a sticker (state 2 at once) and plays its flight into the icon. With a source group
    // the sticker's position is read in that group's coordinates.
    void collectSticker(const std::shared_ptr<comps::Sticker>& s, const platform::GroupPtr& source = nullptr);
    // The care scene's minigame rooms switch the lying sticker off and on again.
    void setDroppedActive(bool on);

protected:
    void teardown() override;

private:
    std::vector<platform::ListenerId> listeners_;
    void clearSceneFields();
};

}  // namespace addons

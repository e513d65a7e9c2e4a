#pragma once
// A creature on screen: one creature record drawn with its row of the creature table.
//
// Low resolution (the backyard): an animated sprite cut from "art/critters/animation/<img>.png" by
// the creature's animation table, standing on its foot point (the origin of `ui`); it idles in
// "idle1" and, at the end of an idle1 loop once `switchIdleTime` has passed, plays "idle2" once and
// goes back to idle1 with a new switch time drawn from CRITTER_SWITCH_IDLE_TIME_MIN..MAX of B.
// While its record is on a task it shows the silhouette "critter_cutout" of the backyard sheet.
// A creature whose animation table cannot be read shows its still picture instead.
// Full resolution: the still picture "art/critters/<img>.png", centred on the origin.
// Both carry an invisible hit box, and a shiny creature a hue turned by the row's `shinyhue` and
// sparkles.

#include <memory>
#include <string>

#include "framework/qvl1000/ui/qvSpriteBase.h"
#include "game/data/actorMakers.h"
#include "platform/display/shapes.h"
#include "platform/display/sprite.h"
#include "platform/value/value.h"

namespace data::models {
class modelUser;
}
namespace vfx {
class sparkleEffect;
}

namespace comps {

class critter : public qvl1000::qvSpriteBase, public data::CritterPortrait {
public:
    static constexpr const char* kModulePath = "com.vantorel.zariri.comps.critter";
    static constexpr double kNever = 1e18;
    static constexpr const char* kCutoutSheet = "art/backyard/backyard_common";

    static std::shared_ptr<critter> create(const platform::Value& options) { return make<critter>(options); }
    const char* typeName() const override { return "critter"; }

    const std::string name = "Critter";
    const bool isCritterObject = true;

    platform::Value data;  // the record itself (shared)
    platform::Value def;   // the row (shared)
    bool hires = false;
    platform::RectObjectPtr hitbox;
    platform::DisplayObjectPtr sprite;
    std::shared_ptr<vfx::sparkleEffect> sparkle;
    double switchIdleTime = kNever;
    // The low-resolution pictures' scale: their cells are drawn at twice the size a scene shows
    // them at (the backyard draws them at half, so the creature matches its hit box).
    double imageScale = 1;

    // Options: data, def, hires and the sprite base's (x, y, parent ...).
    void init(const platform::Value& options) override;
    std::string portraitId() const override { return def["id"].toString(); }
    platform::DisplayObjectPtr portraitImage() const override { return ui; }
    void portraitStandAt(double atX, double atY) override;

    // A new low-resolution creature of the same record and row at the same x and y, its ui in the
    // group when one is given (on the stage otherwise).
    std::shared_ptr<critter> clone(const platform::GroupPtr& parent = nullptr) const;
    void removeImage();
    void refreshImage();
    // The image the creature should show now, inserted into the group when one is given.
    platform::DisplayObjectPtr getImage(const platform::GroupPtr& group);
    // Replaces the current image by the silhouette (into `ui` when no group is given).
    void getCutout(const platform::GroupPtr& group = nullptr);
    void resetHitbox();
    void cutoutHitbox(const platform::DisplayObjectPtr& silhouette);
    void play();
    void pause();
    void setShinyHue(const platform::DisplayObjectPtr& image = nullptr, bool force = false);
    // "sticker" while the user has no state for the creature's sticker (or there is no user),
    // else "item" or "coins" by the row's chance; a stored `reward` wins. Draws a random number
    // whenever it gets past the sticker.
    std::string getRewardType(const data::models::modelUser* user);
    // {item, quantity}: the row's item (shiny: shinyitem) for "item", else the coin gift.
    platform::Value getReward(const std::string& kind) const;
    // {eggtype, personality}.
    platform::Value getSticker() const;

    // What the current image is.
    bool isAnimated() const { return animated_ != nullptr; }
    const platform::SpriteObjectPtr& animatedSprite() const { return animated_; }
    bool showsCutout() const { return cutout_; }
    bool showsStill() const { return sprite != nullptr && !animated_ && !cutout_; }

    // The sprite's event listener (public for tests that drive the loop ends).
    void onSpriteEvent(const platform::Value& event);

    static double wallNow();

protected:
    void teardown() override;

private:
    platform::DisplayObjectPtr makeCutout(const platform::GroupPtr& group);
    platform::DisplayObjectPtr makeStill(const platform::GroupPtr& group, bool centred);
    double nextSwitchTime();
    bool onTask() const;
    bool shiny() const;

    platform::SpriteObjectPtr animated_;
    bool cutout_ = false;
};

using critterPtr = std::shared_ptr<critter>;

}  // namespace comps

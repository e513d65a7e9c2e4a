#pragma once
// The adoption actor (`adoptionactor`): a light, static egg of an egg type for lists (the sticker
// book's cover flow): body, outline, face and shadow, no model, stats, clothes, dirt or bubbles.
// The cover flow's "hideItem" and "showItem" events on its group take the body and face pictures
// down or put them back one at a time, LOAD_TIME_DELTA ms apart; the outline and shadow stay. While
// shown its body colour cycles through the colours of the type's stats (white where a stat has
// none), B.MOOD_EGG_CYCLE_TIME seconds a step, and its face follows moods of the mood table.
//
// Its face shows growth stage 1 and its body the type's first body picture: eyes and mouth need
// a stage to lay themselves out.

#include <memory>
#include <string>
#include <vector>

#include "framework/qvl1100/ui/qvSpriteBase.h"
#include "game/comps/actor/accel.h"
#include "game/comps/actor/moodengine.h"
#include "game/comps/actor/pzeyes.h"
#include "game/comps/actor/pzmouth.h"
#include "platform/core/timer.h"
#include "platform/display/group.h"
#include "platform/display/image.h"
#include "game/util/shineHelpers.h"

namespace comps {

class zaririactor;

class adoptionactor : public qvl1100::qvSpriteBase {
public:
    enum class LoadState { IDLE = 0, LOADING = 1, UNLOADING = 2 };
    static constexpr double LOAD_TIME_DELTA = 33;

    static std::shared_ptr<adoptionactor> create(const platform::Value& options = {}) {
        return make<adoptionactor>(options);
    }
    const char* typeName() const override { return "adoptionactor"; }

    struct Asset {
        std::string key;  // the body picture's path or the face item's id
        platform::DisplayObjectPtr asset;  // null while taken down
        double x = 0, y = 0, xScale = 1, yScale = 1;
        bool isBody = false, isEyes = false, isMouth = false;
        platform::Value pdat;  // the face item's definition
    };

    std::string eggtype = "normal";
    platform::Value edata;
    bool shiny = false;
    std::unique_ptr<moodengine> engine;
    platform::GroupPtr eui, bodyui, outlineui, faceui;
    platform::ImageObjectPtr body, outline, shadow;
    std::unique_ptr<pzeyes> eyes;
    std::unique_ptr<pzmouth> mouth;
    std::vector<Asset> assets;
    LoadState loadState = LoadState::IDLE;
    std::string cmood;
    double startColorTime = -1;  // ms; -1 unset
    int colorAttrIdx = 0;        // 1..4; 0 unset
    // A shiny type's shine (in bodyui, above the body), sparkles (in outlineui, when sparkly) and
    // tilt reader: they stay while the pictures come and go, and follow the tilt while shown.
    std::unique_ptr<util::shine::ShineGroup> shine;
    std::unique_ptr<util::shine::SparkleGroup> sparkle;
    std::shared_ptr<accel> accelReader;

    // Options: eggtype, shadow (false for none), and the sprite base's.
    void init(const platform::Value& options) override;
    void showItem(const platform::Value& event = {});
    void hideItem(const platform::Value& event = {});
    void setMood(const std::string& name);
    void update() override;
    // The body's overlay picture, at 0.909 (nothing calls it).
    void initOverlay();
    // A care actor of this type at this actor's scale.
    std::shared_ptr<zaririactor> clone(const platform::Value& options = {}) const;

protected:
    void teardown() override;

private:
    void showNextItem();
    void hideNextItem();
    void rebuild(Asset& a);
    void takeDown(Asset& a);
    void step(void (adoptionactor::*next)());
    platform::TimerHandle stepTimer_;
};

}  // namespace comps

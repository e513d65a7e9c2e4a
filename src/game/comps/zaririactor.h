#pragma once
// The egg actor (`zaririactor`): the on-screen egg. The egg model makes it with options {model =
// the egg} (getActor, cached on the model); a display-only actor is made with an egg type and no
// model. It holds the egg weakly. `ui` holds, back to front: the spinner, the shadow, the body
// group `eui` (tilted by the spring, scaled by the growth stage) and the bubble layer. `eui` holds
// clothbgui, bodybgui (the body), sicknessui, bodyui (clipped by the body mask), partui, clothui
// (outline, face, clothes), stinkui, fleaui and particleui; the body-bound ones are raised by the
// body's height, so their origin is the body's top centre and the body's bottom sits on `eui`'s
// origin at any scale.
//
// The face: eyes and mouth come from the egg type's face items; they follow the stats (the
// meter the priority rule picks, by its tier) unless a mood is set or `busy` holds them. Face
// timing runs on the game clock, the spring on the frame time.
//
// Options: model, eggtype, showGrowthStage, bodyTextureId, noClothes, blockFeralVisuals, noShadow,
// nospinner, and the sprite base's parent, x, y, z, scale, visible, alpha, rotation.

#include <map>
#include <memory>
#include <string>

#include "framework/qvl1000/ui/qv2DLayer.h"
#include "framework/qvl1100/ui/qvSpriteBase.h"
#include "framework/qvl1100/utils/qvSpring.h"
#include "game/comps/accel.h"
#include "game/comps/moodengine.h"
#include "game/comps/pzeyes.h"
#include "game/comps/pzmouth.h"
#include "game/comps/spinner.h"
#include "platform/core/timer.h"
#include "platform/display/group.h"
#include "platform/display/image.h"
#include "platform/display/sprite.h"

namespace data::models {
class modelEgg;
}

namespace comps {

class zaririactor : public qvl1100::qvSpriteBase {
public:
    static constexpr const char* kModulePath = "com.vantorel.zariri.comps.zaririactor";
    static constexpr double kShadowAlpha = 0.6;

    static std::shared_ptr<zaririactor> create(const platform::Value& options = {}) {
        return make<zaririactor>(options);
    }
    const char* typeName() const override { return "zaririactor"; }

    // ---- Fields (construction) ----
    std::string eggtype = "normal";
    int showGrowthStage = 1;
    int bodyTextureId = 1;
    bool noClothes = false, blockFeralVisuals = false;
    bool isEgg = true, busy = false, senabled = true, modified = false, shiny = false, isCutOut = false;
    double euix = 0, euiy = 0;
    platform::Value stats;  // the model's live record; nil without a model
    platform::Value edata;  // the egg type's body table
    platform::Value props;  // slot number -> worn prop record
    std::shared_ptr<qvl1100::qvSpring> rsp;
    std::unique_ptr<moodengine> engine;
    std::unique_ptr<poseengine> pengine;
    platform::GroupPtr eui, clothbgui, bodybgui, sicknessui, bodyui, partui, clothui, stinkui, fleaui, particleui,
        eggPrefLayer;
    std::shared_ptr<spinner> spinnerObj;  // the waiting spinner; its group is ui's first child
    platform::ImageObjectPtr body, boutline, shadow, dark;
    platform::MaskPtr eggmask;
    platform::DisplayObjectPtr bubbleSprite;
    // Jealousy effects: built unless visiting another player's house.
    platform::GroupPtr jealousyGroup;
    std::vector<platform::SpriteObjectPtr> jealousyHaze;
    platform::SpriteObjectPtr jealousyStink;
    int hazeDirection = 1;
    std::unique_ptr<pzeyes> eyes;
    std::unique_ptr<pzmouth> mouth;
    std::shared_ptr<accel> accelReader;
    std::shared_ptr<qvl1000::qv2DLayer> layer2D;
    // Pending one-shot timers by operation name; one name may have several at once.
    std::multimap<std::string, platform::TimerHandle> timerTracker;
    std::string cmood = "default", oldmood;
    double dizzytimer = 0, puketimer = 0;  // game times; 0 = not set

    platform::Value cannedAnim;  // {restore = look record}: the look a canned animation's end restores

    void init(const platform::Value& options) override;
    // The egg it draws; null once the egg is gone (or for a display-only actor).
    std::shared_ptr<data::models::modelEgg> model() const { return model_.lock(); }
    // A model-less copy of the same egg type at this actor's scale.
    std::shared_ptr<zaririactor> clone(const platform::Value& options = {}) const;

    // ---- Frame, spring and poses ----
    void update() override;
    void updateGrowthState();
    void applyStageScale() { updateGrowthState(); }
    zaririactor& setPose(double angle, double delay = 0, bool sound = true);
    zaririactor& poseInv(bool right, bool sound = true) { return setPose(right ? -40 : 40, 0, sound); }
    zaririactor& poseNormal(bool sound = true) { return setPose(0, 0, sound); }
    void impulse(double force = 0);
    void setRotation(double angle);
    double getRotationOffset(double angle, std::optional<double> base = std::nullopt) const;

    // ---- Face ----
    pzeyes* setEyes(const platform::Value& image, const platform::Value& definition = {});
    pzmouth* setMouth(const platform::Value& image, const platform::Value& definition = {});
    const std::string& getMood() const { return cmood; }
    // False (and an error log, face unchanged) for a mood that is none: names come from the program.
    bool setMood(const std::string& name, double delay = 0, bool remember = false, bool toDefault = false);
    void updateFace(bool force = false);
    void trackTarget(const platform::Value& target);
    void trackTarget2D(double x, double y);
    void eyeFollow(double x, double y);
    void eyeNoFollow();
    double getMouthX() const;
    double getMouthY() const;

    // ---- Reactions ----
    void puke(std::optional<double> duration = std::nullopt);
    void stopPuke(bool quiet = false);
    void goDizzy(double duration = 3000, const std::string& mood = "dizzy");
    bool isPuking() const { return puketimer != 0; }
    bool isDizzy() const { return dizzytimer != 0; }
    bool canEat() const { return !isPuking() && !isDizzy(); }

    // ---- Body, dark overlay, shadow, sizes ----
    void setBody(const std::string& name = "");
    void setDark(double alpha = 1);
    void clearDark();
    void createShadow();
    void updateShadow(double xScale = 1, double yScale = 1);
    double dim(const platform::Value& value, double fallback = 0) const;
    void prepForCutOut();
    // Hides the egg in a puff drawn in layer (the actor's parent when null).
    void poofOut(const platform::GroupPtr& layer = nullptr);

    // Copies the current look of body, mouth and both eyes (shape, pupil, highlight) into record.
    void saveRestoreInfo(platform::Value& record) const;
    // Queues a canned frame animation by its module name. The expressions' animation files are not
    // made yet: nothing plays, and the name is kept (lastQueuedAnim).
    void queueAnimFile(const std::string& module);
    std::string lastQueuedAnim;

    // Starts a named one-shot timer kept in timerTracker until it fires or destroy cancels it.
    void trackTimer(const std::string& name, double delayMs, std::function<void()> fn);

protected:
    void teardown() override;

private:
    std::string bodyName() const;
    void putOnFace();
    void buildJealousy(double bodyHeight);
    void updateJealousy();
    double jealousyStep(int index) const;
    platform::ImageObjectPtr loadBodyPicture(const platform::GroupPtr& parent, const std::string& name);
    std::weak_ptr<data::models::modelEgg> model_;
    std::vector<platform::ImageObjectPtr> faceItems_;
};

}  // namespace comps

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
// Options: model, eggtype, showGrowthStage, heldStage, bodyTextureId, noClothes, blockFeralVisuals, noShadow,
// nospinner, and the sprite base's parent, x, y, z, scale, visible, alpha, rotation.

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/qvl1000/ui/qv2DLayer.h"
#include "framework/qvl1100/ui/qvSpriteBase.h"
#include "framework/qvl1100/utils/qvSpring.h"
#include "game/comps/actor/accel.h"
#include "game/data/actorMakers.h"
#include "game/util/shineHelpers.h"
#include "game/comps/actor/moodengine.h"
#include "game/comps/actor/pzeyes.h"
#include "game/comps/actor/pzmouth.h"
#include "game/comps/hud/spinner.h"
#include "game/fx/sparkles.h"
#include "platform/core/timer.h"
#include "platform/display/group.h"
#include "platform/display/image.h"
#include "platform/display/sprite.h"
#include "platform/display/textobject.h"

namespace data::models {
class modelEgg;
}
namespace addons {
class addonEggExpressions;
}

namespace comps {

class SickLooks;
class ItemBase;

// What the actor asks of the scene that shows it (the care scene offers it; other views need not).
class ActorHost {
public:
    virtual ~ActorHost() = default;
    virtual bool inMinigame() const { return false; }
    virtual void enableInputBlock() {}
    // Clears the navigation bar's selection, when the scene has one.
    virtual void clearNav() {}
};

// The picture of a face item (its definition), for the eyes and mouth to take their frames from.
// Without a prop table for the item yet, a sheet of 16 cells on the item's own path, which draws
// each frame as a stand-in naming the sheet and the frame.
platform::ImageObjectPtr faceImage(const platform::Value& def, const platform::GroupPtr& parent);

// Shrinks a picture evenly to fit w by h (the larger overshoot decides); one that fits gets scale 1.
void fitInto(const platform::DisplayObjectPtr& picture, double w, double h);

class zaririactor : public qvl1100::qvSpriteBase, public data::EggPortrait {
public:
    static constexpr const char* kModulePath = "com.vantorel.zariri.comps.zaririactor";
    static constexpr double kShadowAlpha = 0.6;

    static std::shared_ptr<zaririactor> create(const platform::Value& options = {}) {
        return make<zaririactor>(options);
    }
    zaririactor();
    ~zaririactor() override;
    const char* typeName() const override { return "zaririactor"; }
    // A second call is logged at error level and does nothing else.
    void destroy();

    // ---- Fields (construction) ----
    std::string eggtype = "normal";
    int showGrowthStage = 1;
    // A stage drawn whatever the egg's record says (0: the record's): the grow dialog shows the
    // stage the egg grew from until its explosion, while the record holds the new one.
    int heldStage = 0;
    int bodyTextureId = 1;
    bool noClothes = false, blockFeralVisuals = false;
    // A minigame that carries the egg mutes its "eggStatus" handler while it runs.
    bool statusMuted = false;
    bool isEgg = true, busy = false, senabled = true, modified = false, shiny = false, isCutOut = false;
    double euix = 0, euiy = 0;
    platform::Value stats;  // the model's live record; nil without a model
    platform::Value edata;  // the egg type's body table
    std::shared_ptr<qvl1100::qvSpring> rsp;
    std::unique_ptr<moodengine> engine;
    std::unique_ptr<poseengine> pengine;
    platform::GroupPtr eui, clothbgui, bodybgui, sicknessui, bodyui, partui, clothui, stinkui, fleaui, particleui,
        eggPrefLayer;
    std::shared_ptr<spinner> spinnerObj;  // the waiting spinner; its group is ui's first child
    platform::ImageObjectPtr body, boutline, shadow, dark;
    platform::MaskPtr eggmask;
    platform::SpriteObjectPtr bubbleSprite;
    // What the eyes look at in the risky-request mood: the picture of the request the risky popup
    // shows while it holds the egg (weak: the popup's child goes with the popup).
    std::weak_ptr<platform::DisplayObject> requestImage;
    // Jealousy effects: built unless visiting another player's house.
    platform::GroupPtr jealousyGroup;
    std::vector<platform::SpriteObjectPtr> jealousyHaze;
    platform::SpriteObjectPtr jealousyStink;
    int hazeDirection = 1;
    std::unique_ptr<pzeyes> eyes;
    std::unique_ptr<pzmouth> mouth;
    std::shared_ptr<accel> accelReader;
    // A shiny egg's shine (in bodyui) and, for a sparkly one, its sparkles (in clothui).
    std::unique_ptr<util::shine::ShineGroup> shine;
    std::unique_ptr<util::shine::SparkleGroup> sparkle;
    std::shared_ptr<qvl1000::qv2DLayer> layer2D;
    // Pending one-shot timers by operation name; one name may have several at once.
    std::multimap<std::string, platform::TimerHandle> timerTracker;
    std::string cmood = "default", oldmood;
    double dizzytimer = 0, puketimer = 0;  // game times; 0 = not set

    platform::Value cannedAnim;  // {restore = look record}: the look a canned animation's end restores
    std::unique_ptr<SickLooks> sickLooks;  // sickness look, fleas and stink (sickLooks.h)

    void init(const platform::Value& options) override;
    // The egg it draws; null once the egg is gone (or for a display-only actor).
    std::shared_ptr<data::models::modelEgg> model() const { return model_.lock(); }
    platform::GroupPtr portraitGroup() const override { return eui; }
    std::shared_ptr<data::models::modelEgg> portraitEgg() const override { return model(); }
    void portraitStandAt(double x, double y) override;
    double portraitBodyHeight() const override;
    void portraitScale(double scale) override;
    void portraitWear(const std::shared_ptr<ItemBase>& item) override;
    void portraitPropsOnly() override;
    // The watch's framing: worn items shown, the preference layer, shadow, wardrobe scrim and the
    // flea, part and particle layers lifted out, upright, the body and clothes scaled
    // into size points with their vertical middle on the group's origin over a transparent
    // rectangle mirrored about it, so the picture of the whole group is centred on the egg.
    std::function<void()> portraitFrame(double size) override;
    platform::GroupPtr portraitFrameGroup() const override { return group(); }
    void portraitDestroy() override;
    // A model-less copy of the same egg type at this actor's scale.
    std::shared_ptr<zaririactor> clone(const platform::Value& options = {}) const;

    // ---- Frame, spring and poses ----
    void update() override;
    void updateGrowthState();
    void applyStageScale() { updateGrowthState(); }
    // Draws this stage from now on (0: the record's stage again).
    void holdStage(int stage);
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
    // Steps only the shine (and sparkles) from the tilt reader: for scenes that show a shiny egg
    // without running its full update.
    void updateShineOnly();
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

    // Copies the current transforms of body, mouth and both eyes (shape, pupil, highlight) into
    // record (the face animation addon's restore record).
    void saveRestoreInfo(platform::Value& record) const;
    // Queues a canned face animation by its module name ("data.animations.happy_jump"); options
    // doNotRestore, playbackFactor, onComplete. A name that cannot be played queues nothing.
    void queueAnimFile(const std::string& module, const platform::Value& options = {},
                       std::function<void()> onComplete = nullptr);
    bool animRunning() const;
    void cancelAnim();
    std::string lastQueuedAnim;  // the name last asked for
    std::unique_ptr<addons::addonEggExpressions> expressions;

    // Starts a named one-shot timer kept in timerTracker until it fires or destroy cancels it.
    void trackTimer(const std::string& name, double delayMs, std::function<void()> fn);

    // ---- Hit tests (zaririactor_hit.cpp) ----
    // The body is three circles on the egg's axis, shrunk towards the body's bottom by the stage's
    // yScale and turned with the tilt. Points are compared with the actor's position in its parent
    // as they are (the callers' drags live in the same group).
    struct DragItem {
        platform::DisplayObjectPtr ui;  // the dragged item's display group
        platform::Value def;            // its definition; `hit` = list of {dx, dy, r}
    };
    struct Within {
        bool inside = false;
        double x = 0, y = 0;  // the point itself when inside, else the nearest point a circle fits at
    };
    // Without x or y an item's bounds' centre is used; without an item both are needed.
    bool isOver(const DragItem* item, std::optional<double> x = std::nullopt, std::optional<double> y = std::nullopt) const;
    bool isOver(double x, double y) const { return isOver(nullptr, x, y); }
    // Whether a circle of radius r at the content point fits inside the body.
    Within isWithin(double x, double y, double r);
    bool isOverMouth(const DragItem& item) const;
    bool isOverMouthXY(double x, double y) const;
    // Draws and removes the three circles (red, in `tgroup`).
    void showHit();
    void hideHit();
    bool debugSHOWHITCIRCLES = false;  // each isWithin draws its circles on the stage (`htt`)
    platform::GroupPtr tgroup, htt;
    // The body circles as they stand now: centre offset along the axis (negative, from the body's
    // bottom) and radius.
    struct BodyCircle {
        double d, r;
    };
    std::vector<BodyCircle> bodyCircles() const;

    // ---- Stat events, basket, spinner, health particles (zaririactor_events.cpp) ----
    static constexpr double SPINNER_DURATION = 1000, SPINNER_FADEIN_TIME = 100, SPINNER_FADEOUT_TIME = 500;
    bool inbasket = false, idleBehavior = false, _wasasleep = false;
    double _ztimer = 0;
    platform::TimerHandle spintimer;
    void setInBasket(bool flag) { inbasket = flag; }
    // {showForever}: kept at the top of the egg until hideSpinner. Nothing without a spinner.
    void showSpinner(const platform::Value& options = {});
    void hideSpinner();
    // Health particles rising over the item definition's particleDuration (ms), one each 100 ms
    // spread evenly over five lanes, into layer. Nothing without particleDuration.
    void spawnHealthParticles(const std::shared_ptr<qvl1000::qv2DLayer>& layer, const platform::Value& itemDef);
    // The handlers of the runtime events (registered in init; they log and do nothing once destroyed).
    void eggStatus(const platform::Value& event);
    void evtAchAttributeChange(const platform::Value& event);
    void evtActivityReset(const platform::Value& event = {});
    void evtInventoryOpened(const platform::Value& event);
    void evtInventoryClosed(const platform::Value& event = {});

protected:
    void teardown() override;

public:
    // ---- Request and tantrum bubbles, jealousy haze (zaririactor_bubbles.cpp) ----
    static constexpr double HAZE_TRAVEL_TIME_BASE = 5000, HAZE_TRAVEL_TIME_VARIANCE = 2000,
                            HAZE_TRIGGER_NEXT_SPRITE_TIME = 0.5, HAZE_FADE_IN_TIME = 0.2, HAZE_FADE_OUT_TIME = 0.2,
                            HAZE_Y_OFFSET_BASE = -220, HAZE_Y_OFFSET_VARIANCE = 80;
    platform::SpriteObjectPtr tantrumSprite;
    platform::TextObjectPtr bubbleText;
    platform::GroupPtr eggPrefImage;  // the request's picture, made per request
    bool canRestoreStatusVisuals = false;
    // x, y of the bubble layer in ui for a growth stage of the egg type's body table.
    std::pair<double, double> getPrefLocation(int stage) const;
    void evtEggPrefActivated(const platform::Value& event);
    void evtEggPrefExpired(const platform::Value& event);
    void evtEggRequestFulfilled(const platform::Value& event);
    void evtEggTantrumActivated(const platform::Value& event);
    void evtEggTantrumExpired(const platform::Value& event);
    void evtEggFinishedGrowing(const platform::Value& event);
    void evtViewOpened(const platform::Value& event = {});
    // A touch event {phase, x, y} on the cloud: true when taken as a tap (sends "evtEggPrefTouched"
    // 100 ms later) or a swipe (dismisses the request 100 ms later).
    bool eggPrefTapped(const platform::Value& event);
    // Whether the content point lies strictly inside the cloud's bounds.
    bool tapInRequestBubble(double x, double y) const;
    void hideStatusVisuals();
    void showStatusVisuals();
    // Starts one haze strip across the egg and, halfway through it, the next.
    void queueJealousyHazeSprite(int index);
    bool hasTouchListener() const { return touchListener_ != 0; }

    // ---- Dirt, sparkle and rashes of the four zones (zaririactor_dirt.cpp) ----
    // A zone's object: a dirt spot or a rash (an image in bodyui), or a sparkle (in partui).
    struct Zone {
        platform::DisplayObjectPtr obj;
        std::shared_ptr<data::sparkles::Spark> spark;
        int zone = 0;
        std::string type;  // "dirt", "sprk", "rash"
        int tier = 0, life = 0, frame = 0;
    };
    // The clean thresholds of the body table and the last clean value seen per zone (-1 at first).
    struct CleanThresholds {
        bool valid = false;
        std::array<double, 4> last = {-1, -1, -1, -1};
        double maxvalue = 0, minvalue = 0, sweetbase = 0, vup = 0, vdown = 0, dirtlife = 1000;
    };
    CleanThresholds cleant;
    std::array<std::optional<Zone>, 4> dirts;  // zone 1..4 at 0..3
    bool restoringVisuals = false;
    // record: the saved zone list {frame, x, y, rotation, xScale, type, tier}, or nil.
    platform::ImageObjectPtr addDirt(int zone, int tier, const platform::Value& record = {});
    std::shared_ptr<data::sparkles::Spark> addSparkle(int zone, const platform::Value& record = {}, bool wave = false,
                                                      bool loading = false);
    platform::ImageObjectPtr addRash(int zone, const platform::Value& record = {});
    void removeDirt(int zone);
    // The zone's object (null when it shows nothing or the zone is not 1..4).
    Zone* getDirt(int zone);
    std::array<std::optional<Zone>, 4>& getDirt() { return dirts; }
    // Brings one zone in line with its clean value (previous: the last one seen).
    void updateDirt(int zone, double value, double previous);
    // The zones whose clean value changed (all with force), then the sparkles' twinkles.
    void updateDirts(bool force = false);
    // The saved zones of the egg (feral: four heavy dirts), then one forced update.
    void restoreDirtVisuals();
    // The saved record of a zone as found in a save or another player's snapshot, checked: a
    // variant, frame, number or scale out of range is dropped (defaults apply) and logged; nil
    // when the record is no list.
    static platform::Value checkedZoneRecord(const platform::Value& record, int zone);

    // ---- Props: worn clothes, face parts, previews and the saved outfit (zaririactor_props.cpp) ----
    // A worn item. `pdat` is the prop record: a copy of the item's definition with `slots` (a list),
    // `mslot` (its first slot's record), `free`, `rot`, `bodypart` and `vd` (the very entry of the
    // egg's `visuals`, nil for previews and model-less actors). Its display objects carry `pdat`,
    // `_editable` and (but the face parts' main image) `_pid` in their userData; the objects are
    // kept here, not in `pdat`, so no picture holds itself through its own record.
    struct Prop {
        platform::Value pdat;
        std::shared_ptr<ItemBase> item;
        platform::DisplayObjectPtr img, imgf, imgb;  // img: the eyes' or mouth's group for a face part
        platform::ImageObjectPtr faceSource;         // the hidden picture a face part draws its frames from
        bool face = false;
    };
    using PropPtr = std::shared_ptr<Prop>;
    struct AddPropResult {
        std::vector<PropPtr> displaced;  // each displaced item once, however many slots it shared
        platform::Value mslot;
        PropPtr prop;
    };
    std::map<int, PropPtr> props;                   // exclusive slot -> its occupant
    PropPtr propPrev;                               // the drag preview
    std::map<std::string, PropPtr> multiPropPrev;   // the multi-preview by item id
    bool propsHidden = false;
    platform::DisplayObjectPtr wardrobeScrim;       // the wardrobe's scrim over the body (hidden for pictures)
    // Options: preview, multipreview, restoring, vd, x, y, rot, scale, housetype, additemvfx. Nothing
    // when declined (no item, a second preview, a preview into an unlimited slot not previewable).
    std::optional<AddPropResult> addProp(const std::shared_ptr<ItemBase>& item, const platform::Value& options = {});
    // The outfit from list (else the egg's `visuals`; the face records are added to it in place).
    void restoreVisuals(const platform::Value& list = {});
    // One place to the front (direction > 0) or back of the layer; the back image the other way
    // unless alone.
    void reorderProp(const platform::DisplayObjectPtr& image, int direction, bool alone = false);
    void clearPreview();
    void clearMultiPreview();
    std::vector<platform::DisplayObjectPtr> openEditMode();
    void closeEditMode();
    // Every object with a `pdat`: the cloth layer's back to front, then the body layer's, then the
    // background layer's; ...Layer: each layer front to back (top-most first, for touch tests).
    std::vector<platform::DisplayObjectPtr> getBodyVisuals() const;
    std::vector<platform::DisplayObjectPtr> getBodyVisualsLayer() const;
    // The layer of a slot record (its `p`) or a name: "cloth"/"DEFAULT" cloth, "bg" background,
    // else the body layer.
    platform::GroupPtr getBody(const platform::Value& which = {}) const;
    // Destroys a prop's display object (prop pictures give back their sheet; the face parts are
    // destroyed with their component).
    void destroyProp(const platform::DisplayObjectPtr& object);
    // Hides every worn item but the eyes and mouth (the bathroom, pictures); showProps shows every
    // prop again, hidden preview occupants included.
    void hideProps();
    void showProps();
    // Hides sparkles, stink, fleas, sickness, particles, jealousy, the request bubble and the dirt.
    void hideNonProps();
    // Forgets the occupants of the slots (a number or a list); images and effects are the caller's.
    void clearSlots(const platform::Value& slots);
    void addItemParticles(double x = 0, double y = 0);
    void addLeaves();
    void setBodyMask();
    // Takes a worn item off the actor by one of its pictures: every picture of it goes, and it is
    // forgotten (its slots are the caller's, through clearSlots; its effects too).
    void removeProp(const platform::DisplayObjectPtr& object);
    // The prop a display object belongs to (main, front or back image), or null.
    PropPtr propOf(const platform::DisplayObject* object) const;
    const std::vector<PropPtr>& wornProps() const { return worn_; }

private:
    void buildBubbles();
    bool forThisEgg(const platform::Value& event) const;
    int modelStage() const;
    void placePrefLayer();
    void puffOut();
    void stopHaze();
    std::vector<platform::TimerHandle> hazeTimers_;  // each haze sprite's trigger timer
    uint64_t touchListener_ = 0;
    bool touchPending_ = false;
    std::optional<std::pair<double, double>> prefTapStart_;
    bool prefWasVisible_ = false, jealousyWasVisible_ = false;
    void saveZone(int zone, const platform::Value& record);
    void clearZone(int zone);
    platform::Value zoneSpot(int zone, bool jitterX, bool jitterY) const;
    void registerEvents();
    void unregisterEvents();
    bool destroyedIn(const char* handler) const;
    std::vector<uint64_t> listeners_;
    std::string bodyName() const;
    platform::DisplayObjectPtr makePropImage(const PropPtr& prop, const platform::Value& pic, const platform::GroupPtr& layer);
    void destroyPropImages(const PropPtr& prop);
    void setPropHidden(const PropPtr& prop, bool hidden);
    std::vector<PropPtr> worn_;  // every prop on the actor (worn, previewed)
    void buildJealousy(double bodyHeight);
    void updateJealousy();
    double jealousyStep(int index) const;
    platform::ImageObjectPtr loadBodyPicture(const platform::GroupPtr& parent, const std::string& name);
    std::weak_ptr<data::models::modelEgg> model_;
};

}  // namespace comps

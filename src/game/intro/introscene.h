#pragma once
// The opening cinematic's 2.5D scene engine: flat pictures, texts, shapes, sprites and the egg
// placed at world x, y and z, seen through a perspective camera that flies a time-keyed path.
//
// A scene description (a list of records, assets/data/tutorialintrodata.json) is loaded record by
// record, one loader per type, into scene objects: each holds its display object (`ui`) and its
// world fields. The objects are ordered into 255 layer groups by depth once at loading (the
// farthest in layer 2; layer 1 the backdrops, 255 the foreground) and again only when a verb
// changes a depth. Once a frame (`update`) the scene clock advances and is mapped to simulation
// time, the camera and the objects follow their paths, fade windows and updaters run, every
// visible 3D object is projected (three projections: its place and its scale on x and y), objects
// the camera has passed are removed for good, and due sounds start. The scene raises its events
// ("camerapathdone") on a listener, the cinematic's script object.
//
// Never a non-finite value on the display: an object whose projection has no place (at the eye's
// depth, or on the near plane where the window depth is 0) is hidden that frame; a camera whose
// look direction has no length keeps its last view.

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "game/intro/intromath.h"
#include "platform/core/easing.h"
#include "platform/core/timer.h"
#include "platform/core/tweenable.h"
#include "platform/display/display.h"
#include "platform/value/value.h"

namespace comps { class finger; class zaririactor; }
namespace popups { class EggRenaming; }
namespace data::models { class modelEgg; }
namespace qvl1000 { class qv2DLayer; class qvParticleEmitterBase; }

namespace intro {

constexpr const char* kLogPrefix = "zoradu3R:";
constexpr int kLayerCount = 255;

// Type codes of the description's types (13 the egg, 3 the overlay, 2 the camera; no 14).
enum TypeCode {
    kImage = 1, kCamera = 2, kOverlay = 3, kSprite = 4, kText = 5, kText3D = 6, kRect = 7, kRoundRect = 8,
    kCircle = 9, kLine = 10, kPolygon = 11, kGroup = 12, kEgg = 13, kExplosion = 15, kSettings = 16,
    kTransformGroup = 17
};
// The code of a type name; 0 for an unknown name.
int typeCodeOf(const std::string& type);

// A keyed path: keys {time, {a, b, c}} in ascending time, linear between keys.
struct Path {
    std::vector<std::pair<double, math::Vec3>> keys;
    bool empty() const { return keys.empty(); }
    // From a description's list; absent or malformed keys are skipped (a missing component is 0).
    static Path fromValue(const platform::Value& v);
};
// The value at t and whether t lies on the path (false outside its keys and for an empty path).
std::pair<math::Vec3, bool> calculatePathPos(double t, const Path& path);
bool isPathActive(double t, const Path& path);
// Simulation time of scene time t through a remap of {scene, simulation} keys; second: t lies
// strictly inside the keys.
std::pair<double, bool> calculateSimTime(double t, const std::vector<std::pair<double, double>>& remap);

class Scene;
struct Node;
using NodePtr = std::shared_ptr<Node>;

// A per-frame updater of a node: answers true when it is done (it is then removed).
struct Updater {
    std::string name;
    std::function<bool(Node& self, double dt)> fn;
    bool dead = false;
};

// What objects, cameras and transform groups share: a name, world fields, paths, updaters and the
// tracking fields of the verbs. Tweenable on its world fields, so verbs tween them directly.
struct Node : platform::Tweenable, std::enable_shared_from_this<Node> {
    ~Node() override = default;
    std::string eggName, eggObjectType;
    int typeCode = 0;
    double eggPosX = 0, eggPosY = 0, eggPosZ = 0;
    double eggScaleX = 1, eggScaleY = 1, eggScaleZ = 1;
    double eggRotateX = 0, eggRotateY = 0, eggRotateZ = 0;
    Path eggPositionPath, eggScalePath, eggRotatePath;
    bool eggFollowingPositionPath = false, eggFollowingScalePath = false, eggFollowingRotatePath = false;
    std::vector<Updater> updateList;
    // Tracking and velocities (the verbs).
    double eggVelX = 0, eggVelY = 0;
    bool hasVelY = false;  // eggVelY was set by a velocity updater (springs copy it on)
    bool eggTrackingFinishedX = false, eggTrackingFinishedY = false;
    std::weak_ptr<Node> eggTrackingTargetX, eggTrackingTargetY;
    double eggTrackingOffsetX = 0, eggTrackingOffsetY = 0;
    double eggTrackingCatchupVel = 0, eggTrackingCatchupValue = 1;
    double eggTrackingCatchupVelX = 0, eggTrackingCatchupStartX = 0, eggTrackingCatchupValueX = 1;
    double eggTrackingCatchupVelY = 0, eggTrackingCatchupStartY = 0, eggTrackingCatchupValueY = 1;
    std::optional<double> eggRotationSpeed;
    bool removed = false;

    virtual bool isCamera() const { return false; }
    void addUpdater(std::string name, std::function<bool(Node&, double)> fn) {
        updateList.push_back({std::move(name), std::move(fn)});
    }
    // Tweenable: eggPosX, eggPosY, eggPosZ, eggScaleX, eggScaleY, eggScaleZ (objects add alpha and
    // rotation of their display object).
    bool tweenGet(std::string_view prop, double& out) const override;
    bool tweenSet(std::string_view prop, double value) override;
};

struct TransformGroup : Node {};

struct Camera : Node {
    math::CameraView view;
    double eggCamSpeed = 0;
    // The timed move (all set or none).
    bool hasMove = false;
    math::Vec3 eggMoveStart{}, eggMoveEnd{};
    double eggMoveTime = 0, eggMoveStartTime = 0, eggMoveEndTime = 0;
    bool isCamera() const override { return true; }
};

struct SceneObject;
using SceneObjectPtr = std::shared_ptr<SceneObject>;

struct SceneObject : Node {
    platform::DisplayObjectPtr ui;
    double eggScale2OriginalX = 1, eggScale2OriginalY = 1;
    bool eggIsCloudImage = false;
    std::optional<double> eggFadeInStart, eggFadeInEnd, eggFadeOutStart, eggFadeOutEnd;
    platform::EasingRaw eggFadeInEase = nullptr, eggFadeOutEase = nullptr;
    std::optional<double> eggPlayAnimationStart;
    bool eggDidPlayAnimation = false;
    bool eggStartVisible = false;
    std::string eggTransformGroupName;
    std::weak_ptr<TransformGroup> eggTransformGroup;
    bool eggNo3D = false, eggNo3DScale = false;
    int eggLayer = 0;  // 0: not layered yet
    double eggSortZ = 0;
    std::optional<std::array<double, 4>> eggColor, eggStrokeColor;
    double eggRadius = 0;
    std::shared_ptr<comps::zaririactor> eggActor;  // the egg object only; owned by the scene
    struct EggMotion {
        bool peeking = false, wavering = false;
        double lastPeekTime = 0, waveringX = 0, waveringTime = 0;
        std::string lastPeekType = "norm";
    } motion;
    bool eggDone = false;                           // the explosion only
    bool explosionStarted = false, explosionChained = false;
    platform::TimerHandle explosionSwitch;
    bool eggIsProxyObject = false;
    std::string eggCloudState;
    std::vector<SceneObjectPtr> children;  // a group's
    SceneObject* parentObject = nullptr;   // the group that holds a child

    bool tweenGet(std::string_view prop, double& out) const override;
    bool tweenSet(std::string_view prop, double value) override;
};

// A sound of the scene's schedule, in simulation time.
struct SoundRecord {
    double time = 0;
    std::string sound;
    platform::Value channel, duration, fadein, loops;
    bool played = false, muted = false;
};

// Tells the listener (the cinematic's script object) of the scene's events.
using RaiseFn = std::function<void(const std::string& event)>;

struct SceneOptions {
    platform::GroupPtr parent;
    RaiseFn raise;
    bool skipnaming = false;
    // The egg the "egg" records draw; the session's egg when null.
    std::shared_ptr<::data::models::modelEgg> egg;
    // The platform clock in ms the frame length is read from (the engine's by default).
    std::function<double()> clock;
    // Debug text with the clocks (development builds turn it on).
    std::optional<bool> debug;
};

class Scene : public platform::Object {
public:
    const char* typeName() const override { return "tutorialintroscene"; }
    static std::shared_ptr<Scene> create(const SceneOptions& options);
    ~Scene() override;

    // ---- Creation and loading ----
    void init(const SceneOptions& options);
    // Loads every record in order, orders the objects by depth and shows those that start visible.
    void loadScene(const platform::Value& records);
    SceneObjectPtr loadSceneObject(const platform::Value& record);
    // The farthest display-list entry of that name (with its 1-based index), then "cam", then the
    // entries' descendants.
    struct Found {
        NodePtr node;
        SceneObjectPtr object;  // node as an object (null for the camera)
        size_t index = 0;
    };
    Found getObjectByName(const std::string& name) const;
    Found getObjectByName(const SceneObjectPtr& object) const;
    static SceneObjectPtr getChildByName(const SceneObjectPtr& group, const std::string& name);
    std::shared_ptr<TransformGroup> GetTransformGroup(const std::string& name) const;
    void SetLayerInfo(SceneObject& object, int layer);
    void cancelObjectTransitions(const Node& node);

    // ---- Sounds ----
    void AddSfx(const platform::Value& entry);
    void UpdateSfx(double simTime);
    void stopSfx(const std::string& sound, const platform::Value& options = {});
    void muteSfx(const std::string& sound);

    // ---- Frame ----
    void update();
    // The frame step with a given length (update reads it from the clock).
    void step(double dt);
    void updateObject(SceneObject& object, double dt);
    void transformObject(SceneObject& object, Camera* camera, bool force);
    void updateCamera(Camera* camera, double dt);
    std::array<bool, 3> updateObjectPaths(double t, Node& node);
    void updateUpdateList(Node& node, double dt);
    math::Vec3 getObjectWorldPosition(const Node& node) const;
    math::Vec3 worldPosition(const SceneObject& object) const;
    void updateTransformGroups(double dt);
    void setCloudTreadmill(bool on) { cloudUpdateEnabled = on; }
    void updateCloudTreadmill(double dt);
    void setObjAbsoluteZ(const SceneObjectPtr& object, double z);
    void updateZLayers();
    void insertLayerBehind(const std::string& target, const std::string& ref, const platform::Value& options = {});
    void insertLayerInFront(const std::string& target, const std::string& ref, const platform::Value& options = {});
    void insertLayer(const std::string& name, double z);
    void removeObject(const SceneObjectPtr& object);
    void skip2naming();
    void toFront();
    platform::GroupPtr getGroup() const { return ui; }
    void destroy();

    // ---- Verbs (names or objects; options in ms) ----
    using Target = std::variant<std::string, SceneObjectPtr>;
    void fadeOutObject(const Target& t, const platform::Value& o = {});
    void fadeInObject(const Target& t, const platform::Value& o = {});
    void animateAlpha(const Target& t, const platform::Value& o = {});
    void scaleObjectX(const Target& t, const platform::Value& o = {});
    void scaleObjectY(const Target& t, const platform::Value& o = {});
    void animateFillColor(const Target& t, const platform::Value& o = {});
    void animateStrokeColor(const Target& t, const platform::Value& o = {});
    void animationRotation(const Target& t, const platform::Value& o = {});
    void animationRotationBySpeed(const Target& t, const platform::Value& o = {});
    void moveObjectX(const Target& t, const platform::Value& o = {});
    void moveObject2X(const Target& t, const platform::Value& o = {});
    void moveObjectOffsetX(const Target& t, const platform::Value& o = {});
    void moveObjectY(const Target& t, const platform::Value& o = {});
    void moveObjectOffsetY(const Target& t, const platform::Value& o = {});
    void playSpriteAnimation(const Target& t, const platform::Value& o = {});
    void SetObjectVelocity(const Target& t, const platform::Value& o = {});
    void SetObjectVelocityX(const Target& t, const platform::Value& o = {});
    void SetObjectVelocityY(const Target& t, const platform::Value& o = {});
    void trackToVelocityY(const Target& t, const platform::Value& o = {});
    void trackObjectSpring(const Target& t, const platform::Value& o = {});
    void trackObjectSpringX(const Target& t, const platform::Value& o = {});
    void trackObjectSpringY(const Target& t, const platform::Value& o = {});
    void trackObjectX(const Target& t, const platform::Value& o = {});
    void trackObjectY(const Target& t, const platform::Value& o = {});
    void endTrackObject(const Target& t, const platform::Value& o = {});
    void MoveCamera(const platform::Value& o = {});
    void OffsetCamera(const platform::Value& o = {});
    void SetCameraZSpeed(const platform::Value& o = {});

    // ---- The characters and the stage around them (introscene_characters.cpp) ----
    // Egg verbs: the egg object of that name (the house egg once it exists, for mood and peeking).
    void setEggMood(const std::string& name, const platform::Value& o = {});
    void setEggShadow(const std::string& name, const platform::Value& o = {});
    void playEggAnimation(const std::string& name, const platform::Value& o = {});
    bool isEggAnimationDone(const std::string& name) const;
    void setEggEyeTracking(const std::string& name, const platform::Value& o = {});
    void setEggPeeking(const std::string& name, bool on);
    void setEggWavering(const std::string& name, bool on);
    // One frame of an egg's actor: its own step, peeking (every 2 s of simulation time) and wavering.
    void eggActorStep(comps::zaririactor& actor, SceneObject::EggMotion& m, SceneObject* object, double dt);
    // Finger verbs on the pointing finger (comps::finger): the motions started at once (shown
    // first), the queue it runs one motion after the other, showing and hiding, mirroring.
    std::shared_ptr<comps::finger> moveFinger(const platform::Value& o = {});
    std::shared_ptr<comps::finger> circleFinger(const platform::Value& o = {});
    std::shared_ptr<comps::finger> pingpongFinger(const platform::Value& o = {});
    std::shared_ptr<comps::finger> rotateFinger(const platform::Value& o = {});
    void queueFingerAction(const platform::Value& action);
    void clearFingerQueue();
    std::shared_ptr<comps::finger> showFinger(std::optional<bool> show, const platform::Value& o = {});
    void flipFinger();
    bool fingerBusy() const;
    // Where the hand's centre goes, in the finger's group, for its tip to touch the point at the
    // fractions (fx, fy) of the target's box on the screen with the hand turned by angle degrees
    // (the hand points up at 0; it is made at -45, up and to the left).
    struct Point {
        double x = 0, y = 0;
    };
    Point fingerPointing(const platform::DisplayObjectPtr& target, double fx, double fy, double angle) const;
    // Shop-keeper verbs.
    void showMrZaru(bool show, const platform::Value& o = {});
    void setMrZaruSequence(const std::string& sequence);
    void mrZaruEndo(const platform::Value& o = {});
    void setMrZaruHovering(bool on, const platform::Value& o = {});
    void showZaruText(bool show, const platform::Value& o = {});
    std::optional<double> setPeegtext(int line);
    std::optional<double> setNextZaruText();
    // Naming, house and stage verbs.
    void showBanner(bool show);
    void acceptName(const std::string& typed);
    void showHouse(const platform::Value& o = {});
    void blowLeaves(const platform::Value& o = {});
    void pulseHouseDoor(bool on);
    void addDoorListener();
    void removeDoorListener();
    void addTouchListener(const std::string& name);
    void removeTouchListener(const std::string& name);
    void destroyCharacters();

    // The touch handler of the listener (the script object): event with `target`.
    std::function<void(const platform::Value& event)> touch;
    platform::DisplayObjectPtr zaruBubbleTapper;
    int zaruNextTextSeq = 0;
    std::optional<int> hovermrpeeg;
    std::shared_ptr<popups::EggRenaming> banner;
    bool namingFinished = false;  // "finishediting" was raised
    // The naming popup was closed without a name (the back key): the script waits for the egg's
    // touch again instead of for a name that can no longer come.
    bool namingDismissed = false;
    std::shared_ptr<comps::zaririactor> houseEgg;
    // The house egg's feet put on the doorstep after its first step (when its body is laid out).
    bool houseEggPlaced = false;
    void placeHouseEgg();
    SceneObject::EggMotion houseEggMotion;
    platform::TimerHandle leafBlowerTimer;

    // ---- State ----
    platform::GroupPtr ui;
    bool skipnaming = false;
    RaiseFn raise;
    std::vector<std::shared_ptr<Camera>> camList;
    std::vector<SceneObjectPtr> displayList;
    std::vector<std::shared_ptr<TransformGroup>> transformGroupList;
    std::vector<SoundRecord> sfxList;
    std::vector<platform::GroupPtr> zlayers;  // index 0 is layer 1
    platform::Value editorinfo, remapinfo, sfxinfo;
    std::vector<std::pair<double, double>> remap;
    // Fixed pieces.
    platform::GroupPtr zaruGroup, zaruTextGroup, leafGroup, houseGroup;
    platform::SpriteObjectPtr mrZaru;
    std::shared_ptr<qvl1000::qv2DLayer> layer2D;
    std::shared_ptr<qvl1000::qvParticleEmitterBase> em;
    platform::DisplayObjectPtr houseDoor;
    std::shared_ptr<comps::finger> finger;
    platform::TextObjectPtr myText;
    double sceneTimer = 0, simTimer = 0, diffMS = 0;
    std::optional<double> lastTime;
    bool cloudUpdateEnabled = false;
    bool isDebug = false;
    std::vector<double> mshistory;
    bool initd = false, destroyed = false;

    // ---- Loaders (by type) and their shared steps ----
    SceneObjectPtr AddImage(const platform::Value& r);
    SceneObjectPtr AddOverlay(const platform::Value& r);
    SceneObjectPtr AddSprite(const platform::Value& r);
    SceneObjectPtr AddText(const platform::Value& r);
    SceneObjectPtr AddText3D(const platform::Value& r);
    SceneObjectPtr AddRect(const platform::Value& r);
    SceneObjectPtr AddRoundedRect(const platform::Value& r);
    SceneObjectPtr AddCircle(const platform::Value& r);
    SceneObjectPtr AddLine(const platform::Value& r);
    SceneObjectPtr AddPolygon(const platform::Value& r);
    SceneObjectPtr AddGroup(const platform::Value& r);
    SceneObjectPtr AddEgg(const platform::Value& r);
    SceneObjectPtr AddExplosion(const platform::Value& r);
    void AddCamera(const platform::Value& r);
    void ProcessSettings(const platform::Value& r);
    void AddTransformGroup(const platform::Value& r);
    SceneObjectPtr ApplyDisplayObjectAttribute(const SceneObjectPtr& o, const platform::Value& r);
    SceneObjectPtr ApplyShapeObjectAttribute(const SceneObjectPtr& o, const platform::Value& r);
    platform::Value GetEditInfo(const std::string& path) const;
    void GetEditScaleInfo(SceneObject& o, const platform::Value& r);
    // Appends the points of a flat list x1, y1, x2, y2, ... to a line.
    void UpdateLine(const SceneObjectPtr& line, const platform::Value& coordinates);
    // A shape's geometry: a rectangle's width, height and corner offsets x1 ... y4, a rounded
    // rectangle's width, height and radius, a circle's radius; values not given stay as they are,
    // other kinds are left alone.
    void UpdatePath(const SceneObjectPtr& shape, const platform::Value& values);
    // The object's outermost display ancestor below the stage; null without a parent.
    static platform::DisplayObjectPtr GetParent(const platform::DisplayObjectPtr& object);
    // The start of the explosion's chain ("seq1", then "seq2" and "seq3" 66.67 ms apart).
    void startExplosion(const SceneObjectPtr& o);

    std::shared_ptr<::data::models::modelEgg> egg;

private:
    std::function<double()> clock_;
    std::map<platform::DisplayObject*, std::function<bool(const platform::Value&)>> touchHooks_;
    void listenTouches(const platform::DisplayObjectPtr& d, bool on);
    std::vector<SceneObject*> walk_;            // the frame's entries, kept to reuse its room
    std::vector<SceneObjectPtr> removedInWalk_;  // entries removed during the walk, kept alive
    bool walking_ = false;
    // The scene's object of a verb's name, with the verb's warning when there is none.
    SceneObjectPtr verbObject(const char* verb, const Target& t, NodePtr* node = nullptr) const;
    NodePtr verbTarget(const char* verb, const platform::Value& o) const;
    // A motion of the finger started at once, the finger shown for it.
    using FingerMotion = comps::finger& (comps::finger::*)(const platform::Value&);
    // verb: the options' declaration ("intro.moveFinger"...), checked while the motion starts.
    std::shared_ptr<comps::finger> startFinger(const char* verb, FingerMotion motion, const platform::Value& o);
    Camera* camera(const platform::Value& o) const;
    void runObjectStep0(Node& n);
    void layerWalk(bool atLoading);
    void insertRelative(const char* verb, const std::string& target, const std::string& ref,
                        const platform::Value& options, double sign);
    void velocityVerb(const char* verb, Node& n, const platform::Value& o, bool x, bool y);
    void tweenField(Node& n, const char* field, double from, double to, const platform::Value& o,
                    std::function<void()> onComplete = nullptr);
    void colorVerb(const char* verb, const Target& t, const platform::Value& o, bool stroke);
    void placeChildObject(SceneObject& o, Camera* camera, bool force);
};

}  // namespace intro

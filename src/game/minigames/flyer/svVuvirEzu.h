#pragma once
// The space flyer (room "vuvirezu", module views.svVuvirEzu): the egg in a small spaceship at the
// left flies through three dimensions of scrolling space; swipes move it a lane up or down,
// obstacles (asteroids, clouds, meteors) destroy it, a star makes it invincible for a while and a
// coin is a bonus coin. Breaks with a star's trail come between dimensions; after the third a
// black hole pulls the ship in for as long as its music plays. The rules are flyerRules.h; every
// object comes from pools made with the scene, and every delayed step is a recorded timer or a
// tagged tween that the end of a run and destruction cancel.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/qvl1000/ui/qv2DLayer.h"
#include "framework/qvl1100/ui/qvSpriteBase.h"
#include "game/minigames/flyer/flyerRules.h"
#include "game/minigames/frame.h"
#include "game/widgets/popups/base.h"
#include "game/uiservices/objectPool.h"
#include "game/util/random.h"
#include "game/views/care/vGame.h"

namespace comps {
class zaririactor;
}

namespace minigames {

class svVuvirEzu : public qvl1100::qvSpriteBase, public game::views::careSubView {
public:
    static constexpr const char* kModule = "views.svVuvirEzu";
    static constexpr const char* kRecord = "mgVuvirEzu";
    static constexpr const char* kAtlas = "art/minigames/space_egg/vuvirezu";
    enum PlayState { WAITING = 0, INTRO, PLAYING, CLEARING, BREAK, APPROACH, OUTRO, CRASHED, OVER };
    enum Outro { OUTRO_COMPLETED = 1, OUTRO_DESTROYED, OUTRO_QUIT };
    enum class Collide { None, Crash, Star, Coin };

    static std::shared_ptr<svVuvirEzu> create(const platform::Value& options = {}) { return make<svVuvirEzu>(options); }
    const char* typeName() const override { return "svVuvirEzu"; }

    void init(const platform::Value& options) override;
    void update() override;
    bool hasHandleABK() const override { return true; }
    void handleABK() override;

    // A pooled object and what the run knows of it.
    struct Thing {
        platform::DisplayObjectPtr obj;
        platform::SpriteObjectPtr sprite;  // meteors and coins
        flyer::Kind kind = flyer::Asteroid;
        bool hit = false, pickup = false, counted = false;
        double vx = 0, vy = 0, rot = 0, hitW = 0, hitH = 0;
        double w = 0, h = 0;  // the picture's size at scale 1
        int lane = 0;
        int active = -1;      // its place in the list of objects out of their pools
        Collide onCollide = Collide::Crash;
        platform::TransitionHandle outroTween;
    };

    // Steps of the run (tests drive some of them).
    void initializeVariables();
    void setupBackgrounds();
    void startGame();
    void startDimension();
    void endDimension();
    void increaseSpeed();
    void updateObjectProperties();
    void getNextWave();
    Thing* spawnObject();
    void handleObjectPool(double step);
    void checkPlayerCollision();
    bool objectsOnScreen() const;
    void stopAnimation();
    void setObstacleAlpha(double a);
    void collectStar(Thing& t);
    void endStarPower(bool restartMusic);
    void collectCoin(Thing& t);
    void crash(Thing& t);
    void updateScore(double seconds);
    void moveBG(double step);
    void sparkle(double x, double y);
    void startBreak(int n);
    void startOutro();
    void spawnOutroMeteor();
    void explodeShip();
    void moveActor(double step);
    void showOutro(Outro kind);
    void returnAllObjects();
    void replay();
    void leave();
    bool touch(const platform::Value& e);

    // Recorded timers: one call cancels them all.
    platform::TimerHandle createTimedEvent(double ms, std::function<void(svVuvirEzu&)> fn, int iterations = 1);
    void cancelTimedEvent(platform::TimerHandle& h);
    void cancelTimers();
    void cancelTransitions();

    // The game's own generator: a whole number from a to b; a fraction in [0, 1).
    util::Random rng;
    int draw(int a, int b) { return static_cast<int>(rng.random(a, b)); }
    double fraction() { return rng.random(); }
    flyer::Draw drawer() {
        return [this](int a, int b) { return draw(a, b); };
    }

    // Screen geometry, taken when the view is made.
    double screenL = 0, screenR = 0, screenT = 0, screenB = 0, My = 0, shipX = 0;
    std::array<double, flyer::kLanes> laneY{};

    GameFrame frame;
    PlayState playState = WAITING;
    platform::Value persistent;
    double score = 0, highestScore = 0, prevHighScore = 0, gameStartTime = 0;
    int extracoins = 0;
    bool starPowerUp = false, waitFrame = false, swipeUsed = false;
    double scrollSpeed = flyer::kBaseSpeed, dimensionTime = 0;
    double bgFirstX = 0;  // where the scroll has taken the first background copy, to the fraction
    int currentDimension = 1;  // 1 to 3
    flyer::Counts counts;
    flyer::ScoreClock scoreClock;
    std::vector<flyer::Entry> nextWave;
    // The last object of the previous wave: its x and width (the placeholder at a start is 0, 0).
    Thing* lastSpawned = nullptr;
    struct {
        int lane = 1;
        bool moving = false;
    } player;
    platform::TimerHandle speedTimer, invincibleTimer, sparkleTimer;
    int outros = 0;  // runs ended (tests)

    // The display.
    platform::GroupPtr overlayGroup, meteorBg, holeGroup, objectGroup, playerGroup, meteorFg, scoreGroup, pieceGroup;
    platform::DisplayObjectPtr bgFirst, bgLast, blackhole, singularity, flash, shipImg, collisionBox, superGlow, glowOutline,
        explosion, scoreBox;
    platform::TextObjectPtr scoreLabel, dimensionText;
    platform::FillEffectPtr wipe;
    struct PieceDef {
        const char* name;
        const char* frame;
        int a0, a1;
        double x, y;
    };
    struct ShipPiece {
        platform::DisplayObjectPtr img;
        flyer::Piece p;
    };
    std::vector<ShipPiece> pieces;
    std::shared_ptr<qvl1000::qv2DLayer> gamelayer;
    std::shared_ptr<qvl1000::qvParticleEmitterBase> trail, leftemitter, rightemitter;
    Thing* breakStar = nullptr;
    std::shared_ptr<comps::zaririactor> actor;
    platform::ImageSheetPtr sheet;
    platform::Value table;
    std::array<std::shared_ptr<util::ObjectPool>, flyer::kKinds> pools;
    std::shared_ptr<util::ObjectPool> glowPool, textPool, sparklePool;
    std::vector<Thing*> things;  // every pooled object of the five pools, in order of making
    std::vector<Thing*> active;  // those out of their pools, so a frame walks only these
    popups::PopupPtr results;

    Thing* thingOf(const platform::DisplayObjectPtr& o);
    const flyer::Dimension& dimension() const { return flyer::dimensions()[static_cast<size_t>(currentDimension - 1)]; }
    // The collision box's bounds on screen.
    flyer::Box playerBox() const;

private:
    std::shared_ptr<svVuvirEzu> self() { return std::static_pointer_cast<svVuvirEzu>(shared_from_this()); }
    std::weak_ptr<game::views::vGame> host_;
    void buildDisplay();
    void makePools();
    platform::DisplayObjectPtr frameImage(const platform::GroupPtr& parent, const char* name);
    int frameOf(const char* name) const;
    void setupObject(Thing& t);
    void releaseObject(Thing& t);
    std::unordered_map<const platform::DisplayObject*, Thing> byObject_;
    std::vector<platform::TimerHandle> timers_;
    // The title's wipe: its progress runs from 0 to 1 over `wipeMs` after `wipeDelay`.
    double wipeFrom_ = -1, wipeDelay_ = 0, wipeMs_ = 0;
    platform::TransitionHandle breakTween_;
    bool destroyedOnce_ = false;

protected:
    void teardown() override;
};

}  // namespace minigames

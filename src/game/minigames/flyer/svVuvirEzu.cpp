/*
 * Runs the space flyer on screen as a state machine stepped by update. A run goes from WAITING
 * through INTRO to PLAYING and CLEARING, then through BREAK to the next dimension, or after the
 * last one through APPROACH and OUTRO to OVER; a hit leads to CRASHED. Planned waves become pooled
 * objects that scroll, collide and go back, and releaseObject gives back the screen and lane
 * counts they took. Timers and tweens carry the steps between states; they hold the view weakly
 * and many test the state, because a quit may come first.
 */
#include "game/minigames/flyer/svVuvirEzu.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/ui/particles/qvParticleEmitterBase.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/addons/addonAudio.h"
#include "game/art/sheets.h"
#include "game/data/items/dbmanager.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelOwner.h"
#include "game/fx/partclasses.h"
#include "game/minigames/flyer/flyerTuning.h"
#include "game/minigames/rules.h"
#include "game/minigames/minigameover.h"
#include "game/widgets/popups/toolkit.h"
#include "game/util/time/clock.h"
#include "game/util/l10n.h"
#include "game/util/later.h"
#include "game/services/transitions.h"
#include "platform/core/engine.h"
#include "platform/display/paint.h"
#include "platform/display/sprite.h"

namespace minigames {

using platform::arr;
using platform::tbl;
using platform::Value;
namespace disp = platform::display;
namespace fl = flyer;

namespace {
constexpr int kMusicChannel = 4, kChimeChannel = 5, kOutroChannel = 6, kLoopChannel = 7;
constexpr const char* kSheetImage = "art/minigames/space_egg/vuvirezu.png";
constexpr const char* kSingularityImage = "art/minigames/space_egg/egg_singularity.png";
constexpr const char* kSparkleSheet = "art/particles/sparkleA1.png";
// Tween tags, the game's own so no other screen's tweens are cancelled with them.
constexpr const char* kCommon = "vuvirezu.common";
constexpr const char* kGlowBlink = "vuvirezu.glowblink";
constexpr const char* kPlayerMove = "vuvirezu.playermove";
constexpr const char* kOutlineTrans = "vuvirezu.outlineTrans";
// The ship's picture is drawn nose up; the window lies this far ahead of its centre once turned.
constexpr double kShipTurn = 90, kWindowX = 17, kWindowY = -40;
const char* const kDimensionTitles[3] = {"SE_DIMENSION_1", "SE_DIMENSION_2", "SE_DIMENSION_3"};
// The blink starts 3000 ms into the 5500 ms of star power, so the player is warned for about the
// last 2.5 seconds.
constexpr double kInvincibleMs = 5500, kSparkleMs = 500, kBlinkAfterMs = 3000;

double B(const char* key, double fallback) { return data::models::tuning(key, fallback); }
Value obj(const platform::DisplayObjectPtr& o) { return Value(std::static_pointer_cast<platform::Object>(o)); }

// With no object to move, done runs at once, before this returns, so a chain of steps goes on even
// when a picture could not be loaded. The handle is then null.
platform::TransitionHandle tween(const platform::DisplayObjectPtr& o, std::vector<std::pair<std::string, double>> props, double ms,
                                 std::function<void()> done = nullptr, const std::string& tag = "", double delay = 0,
                                 const std::string& easing = "linear") {
    if (!o) {
        if (done) done();
        return nullptr;
    }
    platform::TransitionOptions t;
    t.time = ms;
    t.delay = delay;
    t.easing = easing;
    t.tag = tag;
    if (done) t.onComplete = [done](const platform::TweenablePtr&) { done(); };
    return platform::engine().transitions.to(o, props, t);
}

void cancelTweensOf(const platform::DisplayObjectPtr& o) {
    if (o) platform::engine().transitions.cancel(std::static_pointer_cast<platform::Tweenable>(o));
}

addons::addonAudio* audio() {
    auto app = game::context();
    return app && app->audio ? app->audio.get() : nullptr;
}

// explodeShip takes the angles of row i for pieces[i], so the order of rows matters. The angles
// are degrees counted from the right and upwards: 35 to 130 throws the top piece up, 180 to 270
// throws the bottom left one down and left.
const svVuvirEzu::PieceDef kPieces[] = {
    {"right", "ship_right", -45, 45, 95, -7},        {"left", "ship_left", 135, 225, -75, 5},
    {"top", "ship_top", 35, 130, 10, -25},           {"bottomright", "ship_bottomright", 270, 360, 51, 63},
    {"bottomleft", "ship_bottomleft", 180, 270, -30, 75},
};
}  // namespace

// ---- Timers ----

platform::TimerHandle svVuvirEzu::createTimedEvent(double ms, std::function<void(svVuvirEzu&)> fn, int iterations) {
    // The timer holds the view weakly, so a pending one neither keeps it alive nor runs on a
    // destroyed one. Its handle is kept in timers_ for cancelTimers, also after a single shot has
    // fired. An iteration count of -1 is used for timers that repeat until cancelled.
    std::weak_ptr<svVuvirEzu> weak = self();
    auto h = platform::engine().timers.performWithDelay(
        ms,
        [weak, fn = std::move(fn)](const Value&) {
            auto s = weak.lock();
            if (s && !s->destroyed()) fn(*s);
        },
        iterations);
    if (h) timers_.push_back(h);
    return h;
}

void svVuvirEzu::cancelTimedEvent(platform::TimerHandle& h) {
    // Null is accepted, so callers can cancel a timer that may not be running. The handle comes by
    // reference and is cleared last, because the search in timers_ still needs it.
    if (!h) return;
    platform::engine().timers.cancel(h);
    timers_.erase(std::remove(timers_.begin(), timers_.end(), h), timers_.end());
    h = nullptr;
}

void svVuvirEzu::cancelTimers() {
    for (auto it = timers_.rbegin(); it != timers_.rend(); ++it) platform::engine().timers.cancel(*it);
    timers_.clear();
    // These three name timers that are also in the list; left set, they would point at cancelled
    // ones.
    speedTimer = invincibleTimer = sparkleTimer = nullptr;
}

void svVuvirEzu::cancelTransitions() {
    // Reaches just the tweens made with one of these four tags. Untagged ones, such as a coin's
    // flight, are cancelled through their object instead.
    for (const char* tag : {kCommon, kGlowBlink, kPlayerMove, kOutlineTrans}) platform::engine().transitions.cancel(std::string(tag));
}

// ---- Creation ----

void svVuvirEzu::init(const Value& options) {
    qvl1100::qvSpriteBase::init(options);
    group()->name = "sv_vuvirezu";
    auto host = options["host"].as<game::views::vGame>();
    host_ = host;
    // The game's own generator: the care scene's effects draw from the shared one during play. The
    // wall clock alone seeds it, so a run from a fixed start time repeats.
    rng.randomseed(std::floor(util::clock::wallSeconds()));

    auto& as = AS();
    screenL = as.screen.left;
    screenR = screenL + as.screen.width;
    screenT = as.screen.top;
    screenB = screenT + as.screen.height;
    My = as.content.centerY + screenT * 0.5;
    shipX = screenL + as.screen.width * 0.2;
    const double f[fl::kLanes] = {0.125, 0.375, 0.625, 0.875};
    // The lane centres are the middles of four equal bands: with screenT 0 and screenB 640 they
    // are 80, 240, 400 and 560.
    for (int i = 0; i < fl::kLanes; ++i) laneY[static_cast<size_t>(i)] = screenB * f[i] + screenT * 0.5;

    persistent = frame.readRecord(kRecord);
    // A missing record, or one whose fields are not numbers, starts from zero, so the later reads
    // can count on numbers.
    if (!persistent.isTable()) persistent = tbl({{"highScore", 0}, {"roundsCompleted", 0}});
    if (!persistent["highScore"].isNumber()) persistent.set("highScore", 0);
    if (!persistent["roundsCompleted"].isNumber()) persistent.set("roundsCompleted", 0);

    buildDisplay();
    std::weak_ptr<svVuvirEzu> weak = self();
    frame.enter(host, group(), "vuvirezu", "", "svspaceroom", [weak] {
        auto s = weak.lock();
        // A second press, or one after the run has ended, does nothing, so the results cannot be
        // opened twice from here.
        if (!s || s->destroyed() || s->playState == OVER) return;
        if (s->frame.quitButton) {
            s->frame.quitButton->setAlpha(0);
            s->frame.quitButton->setEnabled(false);
        }
        // OVER is set before the outro is shown: steps still waiting for INTRO, BREAK or OUTRO
        // then find another state and stop by themselves.
        s->playState = OVER;
        if (s->gamelayer) s->gamelayer->completeAllEmitters();
        if (s->actor) {
            s->actor->setMood("surprised");
            s->actor->busy = true;
        }
        s->showOutro(OUTRO_QUIT);
    });
    // The quit button lies between the particles and the score.
    if (frame.quitButton && scoreGroup) {
        group()->insert(group()->indexOf(scoreGroup.get()), frame.quitButton);
    }
    gameStartTime = util::clock::wallSeconds();
    // Has to follow buildDisplay and the reading of the record, since it places the display
    // objects and takes the best score from persistent.
    initializeVariables();
    if (overlayGroup)
        overlayGroup->addEventListener("touch", [weak](const Value& e) -> Value {
            auto s = weak.lock();
            return Value(s && !s->destroyed() && s->touch(e));
        });
    if (host) host->trackMinigamePlays("vuvirezu");
}

int svVuvirEzu::frameOf(const char* name) const {
    // An unknown name gives 0, which frameImage takes as no picture.
    auto f = art::getFrameIndex(table, name);
    return f ? *f : 0;
}

platform::DisplayObjectPtr svVuvirEzu::frameImage(const platform::GroupPtr& parent, const char* name) {
    const int f = sheet ? frameOf(name) : 0;
    // Returns null without a sheet or a frame, which is why the callers test their pictures before
    // use.
    if (!f) return nullptr;
    auto img = disp::newImage(parent, sheet, f);
    if (img) img->name = name;
    return img;
}

void svVuvirEzu::buildDisplay() {
    auto& as = AS();
    auto g = group();
    const double edge = B("edgeBuffer", 8);
    auto layer = [&](const char* name) {
        auto l = disp::newGroup(g);
        l->name = name;
        return l;
    };
    // The table and the sheet come first: frameImage and the pools below look their frames up in
    // them.
    table = art::loadTable(kAtlas);
    sheet = art::newSheet(kAtlas);
    // The layers are made back to front. meteorBg and meteorFg lie behind and in front of the
    // ship, so that the outro's meteors can pass on either side of it.
    overlayGroup = layer("overlayGroup");
    meteorBg = layer("meteorBg");
    holeGroup = layer("holeGroup");
    objectGroup = layer("objectGroup");
    playerGroup = layer("playerGroup");
    meteorFg = layer("meteorFg");

    auto host = host_.lock();
    // The host's own egg is hidden while the flyer runs; teardown shows it again.
    if (host && host->actor) host->actor->group()->setVisible(false);
    if (host && host->egg) actor = host->egg->getActor(true, tbl({{"noShadow", true}}));

    // The ship, back to front: the star glows, the egg, the ship, its box, the pieces, the blast.
    superGlow = frameImage(playerGroup, "super_star_glow");
    glowOutline = frameImage(playerGroup, "super_star_outline");
    if (actor) {
        actor->senabled = false;
        actor->hideProps();
        if (auto db = comps::dbmanager::instance())
            if (auto suit = db->getById("onspacesuit", "clothes")) actor->addProp(suit, tbl({{"preview", true}}));
        if (actor->bodyui) {
            const double y = actor->bodyui->y() / 2;
            for (const auto& part : {actor->bodyui, actor->bodybgui, actor->clothbgui, actor->partui, actor->clothui, actor->stinkui,
                                     actor->fleaui, actor->particleui})
                if (part) part->setY(y);
        }
        actor->group()->name = "flyerEgg";
    }
    shipImg = frameImage(playerGroup, "egg_spaceship");
    // The ship's picture stands upright: turned, its nose points the way it flies.
    if (shipImg) shipImg->setRotation(kShipTurn);
    if (actor) playerGroup->insert(actor->group());
    // An invisible box stands in for the ship in the hit test. As a child of playerGroup it
    // follows the ship and shrinks with it: at the run's scale of 0.6 it covers 90 by 48 points.
    auto box = disp::newRect(playerGroup, shipImg ? shipImg->x() : 0, shipImg ? shipImg->y() : 0, 150, 80);
    box->setVisible(false);
    box->name = "collisionBox";
    collisionBox = box;
    if (actor && shipImg && actor->eui) {
        const double w = actor->eui->contentBounds().width();
        if (w > 0) {
            // Makes the egg 0.39 (0.6 * 0.65) of the ship's width. The test above keeps an egg
            // without a measurable width from causing a division by zero.
            const double k = shipImg->contentWidth() * 0.6 * 0.65 / w;
            actor->group()->setScale(k, k);
        }
    }
    pieceGroup = disp::newGroup(playerGroup);
    pieceGroup->name = "pieceGroup";
    for (const auto& d : kPieces)
        if (auto img = frameImage(pieceGroup, d.frame)) pieces.push_back({img, {}});
    explosion = frameImage(playerGroup, "kaboom");

    // The pools put their objects into objectGroup and playerGroup, so both layers must exist by
    // now.
    makePools();

    fx::registerParticleClasses();
    gamelayer = qvl1000::qv2DLayer::create(tbl({{"timek", 2.5}, {"parent", obj(g)}, {"sort", false}}));

    // The score.
    scoreGroup = layer("scoreGroup");
    scoreBox = frameImage(scoreGroup, "bx_score");
    double bw = 240, bh = 90;
    if (scoreBox) bw = scoreBox->contentWidth(), bh = scoreBox->contentHeight();
    const double bx = screenR - bw / 2 - edge, by = screenB - bh / 2 - edge;
    if (scoreBox) scoreBox->setPosition(bx, by);
    platform::TextOptions t;
    t.text = "0";
    t.x = bx - 10;
    t.y = by + 2;
    t.width = 0.9 * bw;
    t.font = popups::kit::fontBangoPro();
    t.fontSize = 45;
    t.align = "right";
    scoreLabel = disp::newText(scoreGroup, t);
    scoreLabel->name = "scoreLabel";

    // The dimension's title, revealed by a wipe from the left.
    t.text = "";
    // The options still hold the score label's values, so whatever differs for the title is set
    // again and the font is shared.
    t.x = as.content.centerX;
    t.y = laneY[1];
    t.width = 0;
    t.fontSize = 48;
    t.align = "center";
    dimensionText = disp::newText(meteorFg, t);
    dimensionText->name = "dimensionText";
    dimensionText->setAlpha(0);
    wipe = platform::makeRevealWipe(1, 0, 1, 1);
    dimensionText->setFillEffect(wipe);

    // Ten points wider than the screen on every side, because the outro shakes the whole view by
    // up to ten points and would otherwise bare an edge.
    auto f = disp::newRect(g, as.content.centerX, My, as.screen.width + 20, as.screen.height + 20);
    f->setFillColor(1, 1, 1);
    f->setAlpha(0);
    f->name = "flash";
    flash = f;

    setupBackgrounds();
    blackhole = frameImage(holeGroup, "blackhole");
    singularity = disp::newImage(holeGroup, kSingularityImage);
    if (singularity) singularity->name = "singularity";

    if (auto a = audio()) {
        for (const char* s : {"coinpickup", "mg_space_ship_move_01", "mg_space_ship_move_02", "mg_space_death", "mg_space_new_dimension",
                              "mg_space_invincibility_loop", "mg_space_star_chime"})
            a->loadSound(s);
        a->loadStream("bgm_minigame_fast");
        a->loadStream("bomb_music");
    }
}

svVuvirEzu::Thing* svVuvirEzu::thingOf(const platform::DisplayObjectPtr& o) {
    // The Thing pointers held in things, active, lastSpawned and breakStar all point into
    // byObject_, so its entries have to stay where they are for as long as the view is in use.
    auto it = byObject_.find(o.get());
    return it == byObject_.end() ? nullptr : &it->second;
}

void svVuvirEzu::setupObject(Thing& t) {
    // Runs once for an object, when its pool makes it, and not each time it is taken out. What a
    // spawn or a break changes must therefore be put back by releaseObject, and a new dimension's
    // speeds are set by updateObjectProperties.
    const auto& k = dimension().kinds[t.kind];
    t.hit = false;
    // A kind that spins turns either way with equal chance: an asteroid gets -1.5 or 1.5 degrees a
    // tick.
    t.rot = k.rotation == 0 ? 0 : (fraction() < 0.5 ? -k.rotation : k.rotation);
    t.vx = k.vx;
    t.vy = k.vy;
    t.pickup = fl::isPickup(t.kind);
    t.onCollide = t.kind == fl::Star ? Collide::Star : t.kind == fl::Coin ? Collide::Coin : Collide::Crash;
    // The sizes are measured while the object stands at scale 1; handleObjectPool multiplies them
    // by the current scale.
    t.w = t.obj->contentWidth();
    t.h = t.obj->contentHeight();
    t.hitW = t.w;
    t.hitH = t.h;
    // An asteroid turns, so its hitbox is a square that suits any angle: 100 points wide gives 85
    // by 85. A cloud of 100 by 80 gets 95 by 72, which forgives a graze at its edges.
    if (t.kind == fl::Asteroid) t.hitW = t.hitH = 0.85 * t.obj->contentWidth();
    if (t.kind == fl::Cloud || t.kind == fl::Meteor) t.hitW *= 0.95, t.hitH *= 0.9;
}

void svVuvirEzu::releaseObject(Thing& t) {
    // The last entry moves into the free place, so removal costs the same for a list of any
    // length: taking A from A, B, C leaves C, B. Comparing the stored pointer makes releasing an
    // object that is no longer listed harmless to the others.
    if (t.active >= 0 && t.active < static_cast<int>(active.size()) && active[static_cast<size_t>(t.active)] == &t) {
        Thing* last = active.back();
        active[static_cast<size_t>(t.active)] = last;
        last->active = t.active;
        active.pop_back();
    }
    t.active = -1;
    if (t.kind == fl::Meteor) {
        if (t.outroTween) platform::engine().transitions.cancel(t.outroTween);
        t.outroTween = nullptr;
    }
    if (t.kind == fl::Meteor || t.kind == fl::Coin || t.kind == fl::Star) cancelTweensOf(t.obj);
    t.obj->setVisible(false);
    t.hit = false;
    t.obj->setPosition(0, 0);
    t.obj->setScale(1, 1);
    // Counts are given back just for objects that spawnObject took from a plan; the break's star
    // and the outro's meteors took none. The spawn count stays up, because its cap covers the
    // whole dimension.
    if (t.counted) {
        auto& screen = counts.screen[t.kind];
        screen = std::max(0, screen - 1);
        if (t.lane && !t.pickup) {
            auto& lo = counts.laneObstacles[static_cast<size_t>(t.lane - 1)];
            lo = std::max(0, lo - 1);
        }
        // Meteors are taken to leave in the order they came, so the oldest side goes first.
        if (t.kind == fl::Meteor && !counts.meteorDirections.empty()) counts.meteorDirections.pop_front();
    }
    t.counted = false;
    t.lane = 0;
    if (t.kind == fl::Meteor) {
        t.obj->setRotation(0);
        // spawnObject may have turned the speed round and the outro sets it to 0; the next use has
        // to start from the dimension's own value.
        t.vy = dimension().kinds[fl::Meteor].vy;
        if (t.sprite) {
            t.sprite->pause();
            t.sprite->setFrame(1);
        }
    }
    // The break's star and the outro's meteors come back among the objects.
    if (objectGroup && t.obj->parent() != objectGroup) objectGroup->insert(t.obj);
    // A pointer kept here would follow the object into its next use and time the following wave by
    // the wrong place.
    if (lastSpawned == &t) lastSpawned = nullptr;
}

void svVuvirEzu::makePools() {
    std::weak_ptr<svVuvirEzu> weak = self();
    auto hooks = [this, weak](util::ObjectPool::Options& o, fl::Kind kind) {
        o.parent = objectGroup;
        o.onInit = [this, weak, kind](const util::ObjectPool::Object& ob) {
            // The weak pointer is tested before this is used, since a hook may be called when the
            // view is already gone.
            if (weak.expired()) return;
            ob->setVisible(false);
            Thing t;
            t.obj = ob;
            t.sprite = std::dynamic_pointer_cast<platform::SpriteObject>(ob);
            t.kind = kind;
            ob->name = fl::kindName(kind);
            // The copy goes into the map first and is set up there, because the pointers stored
            // below must refer to the map's entry and not to the local t.
            auto& slot = byObject_[ob.get()] = t;
            setupObject(slot);
            things.push_back(&slot);
        };
        o.onGet = [this, weak, kind](const util::ObjectPool::Object& ob) {
            if (weak.expired()) return;
            Thing* t = thingOf(ob);
            if (!t) return;
            // An object already listed keeps its place, so it cannot stand in active twice and be
            // moved twice a frame.
            if (t->active < 0) {
                t->active = static_cast<int>(active.size());
                active.push_back(t);
            }
            ob->setVisible(true);
            if (kind == fl::Coin) {
                ob->setAlpha(1);
                if (t->sprite) {
                    t->sprite->setSequence("slow");
                    t->sprite->play();
                }
            }
            if (kind == fl::Meteor) {
                // The angle depends on the scroll speed of the moment, so a meteor's picture
                // points along its real path even after speed-ups. spawnObject corrects it once
                // the side is known.
                ob->setRotation(fl::meteorPoolRotation(t->vy, scrollSpeed, t->vx));
                if (t->sprite) t->sprite->play();
            }
        };
        o.onReturn = [this, weak](const util::ObjectPool::Object& ob) {
            if (weak.expired()) return;
            if (Thing* t = thingOf(ob)) releaseObject(*t);
        };
    };
    auto frames = [&](std::initializer_list<const char*> names, int count) {
        std::vector<std::pair<int, int>> v;
        for (const char* n : names) v.emplace_back(frameOf(n), count);
        return v;
    };
    if (!sheet) return;
    {
        util::ObjectPool::Options o;
        o.sheet = sheet;
        o.frames = frames({"asteroid_1", "asteroid_2", "asteroid_3"}, 5);
        hooks(o, fl::Asteroid);
        pools[fl::Asteroid] = util::ObjectPool::create(std::move(o));
    }
    {
        util::ObjectPool::Options o;
        o.sheet = sheet;
        o.frames = frames({"cloud_1", "cloud_2", "cloud_3"}, 5);
        hooks(o, fl::Cloud);
        pools[fl::Cloud] = util::ObjectPool::create(std::move(o));
    }
    {
        util::ObjectPool::Options o;
        o.sheet = sheet;
        o.info = arr({tbl({{"name", "go"},
                           {"frames", arr({frameOf("meteor_2"), frameOf("meteor_3"), frameOf("meteor_1"), frameOf("meteor_4")})},
                           {"time", 700},
                           {"loopCount", 0}})});
        o.count = 20;
        hooks(o, fl::Meteor);
        pools[fl::Meteor] = util::ObjectPool::create(std::move(o));
    }
    {
        util::ObjectPool::Options o;
        o.sheet = sheet;
        o.frame = frameOf("super_star");
        o.count = 10;
        hooks(o, fl::Star);
        pools[fl::Star] = util::ObjectPool::create(std::move(o));
    }
    {
        util::ObjectPool::Options o;
        o.sheet = sheet;
        Value spin = arr({frameOf("coin_spin_1"), frameOf("coin_spin_2"), frameOf("coin_spin_3"), frameOf("coin_spin_4")});
        // Both sequences show the same frames, one four times as fast (134 against 536 ms), so
        // collectCoin can carry the frame number from one to the other.
        o.info = arr({tbl({{"name", "slow"}, {"frames", spin}, {"time", 536}, {"loopCount", 0}}),
                      tbl({{"name", "fast"}, {"frames", spin}, {"time", 134}, {"loopCount", 0}})});
        o.count = 10;
        hooks(o, fl::Coin);
        pools[fl::Coin] = util::ObjectPool::create(std::move(o));
    }
    // The effects' pools.
    auto plain = [weak](util::ObjectPool::Options& o) {
        o.onInit = [](const util::ObjectPool::Object& ob) { ob->setVisible(false); };
        o.onGet = [](const util::ObjectPool::Object& ob) {
            ob->setVisible(true);
            ob->setAlpha(1);
        };
        o.onReturn = [weak](const util::ObjectPool::Object& ob) {
            // Without this a fade or move begun in the last use could go on after the object has
            // been taken out again.
            cancelTweensOf(ob);
            ob->setVisible(false);
            ob->setScale(1, 1);
        };
    };
    {
        util::ObjectPool::Options o;
        o.parent = objectGroup;
        o.sheet = sheet;
        o.frame = frameOf("vfx_coin_glow");
        o.count = 10;
        plain(o);
        glowPool = util::ObjectPool::create(std::move(o));
    }
    {
        util::ObjectPool::Options o;
        o.parent = objectGroup;
        o.hasText = true;
        o.text = "+1";
        o.font = popups::kit::fontBangoPro();
        o.fontSize = 40;
        o.count = 10;
        plain(o);
        auto init = o.onInit;
        // Keeps the shared setup and adds a left anchor, so the text grows to the right from the
        // point beside the coin.
        o.onInit = [init](const util::ObjectPool::Object& ob) {
            init(ob);
            ob->setAnchor(0, 0.5);
        };
        textPool = util::ObjectPool::create(std::move(o));
    }
    if (auto sparkleSheet = disp::newImageSheet(kSparkleSheet, tbl({{"width", 155}, {"height", 199}, {"numFrames", 4},
                                                                      {"sheetContentWidth", 310}, {"sheetContentHeight", 398}}))) {
        util::ObjectPool::Options o;
        o.parent = playerGroup;
        o.sheet = sparkleSheet;
        o.info = arr({tbl({{"name", "shine"}, {"start", 1}, {"count", 4}, {"time", 160}, {"loopCount", 1}, {"loopDirection", "bounce"}})});
        o.count = 5;
        o.onInit = [weak](const util::ObjectPool::Object& ob) {
            ob->setVisible(false);
            ob->setScale(0.5, 0.5);
            // A sparkle returns itself when its animation ends. The listener belongs to the
            // sprite, so it holds the sprite weakly; a strong pointer would make the two keep each
            // other alive.
            ob->addEventListener("sprite", [weak, w = std::weak_ptr<platform::DisplayObject>(ob)](const Value& e) -> Value {
                auto s = weak.lock();
                auto o2 = w.lock();
                if (s && !s->destroyed() && o2 && e["phase"].toString() == "ended" && s->sparklePool && !s->sparklePool->isFree(o2))
                    s->sparklePool->returnObject(o2);
                return {};
            });
        };
        o.onGet = [](const util::ObjectPool::Object& ob) {
            ob->setVisible(true);
            ob->setAlpha(1);
        };
        o.onReturn = [](const util::ObjectPool::Object& ob) {
            if (auto sp = std::dynamic_pointer_cast<platform::SpriteObject>(ob)) {
                sp->pause();
                sp->setFrame(1);
            }
            ob->setVisible(false);
        };
        sparklePool = util::ObjectPool::create(std::move(o));
    }
}

void svVuvirEzu::setupBackgrounds() {
    // Builds the two copies for the current dimension, so currentDimension has to be set before
    // the call. The old copies are removed first, as this also runs at each break and on a replay.
    if (bgFirst) bgFirst->removeSelf();
    if (bgLast) bgLast->removeSelf();
    bgFirst = bgLast = nullptr;
    const std::string path = "art/minigames/space_egg/" + dimension().background + ".jpg";
    auto& as = AS();
    bgFirst = disp::newImage(overlayGroup, path);
    bgLast = disp::newImage(overlayGroup, path);
    if (bgFirst && bgLast) {
        bgFirst->name = "bgFirst";
        bgLast->name = "bgLast";
        bgFirstX = as.content.centerX;
        bgFirst->setPosition(bgFirstX, My);
        bgLast->setPosition(bgFirstX + bgLast->contentWidth(), My);
        // A step of 0 scrolls nothing but puts both copies on whole points.
        moveBG(0);
    }
    if (dimensionText) dimensionText->toFront();
}

// ---- A run ----

void svVuvirEzu::initializeVariables() {
    // Serves both the first run and a replay, so whatever a run changes in the score, the player,
    // the counts or the display has to be put back here.
    scrollSpeed = fl::kBaseSpeed;
    currentDimension = 1;
    starPowerUp = false;
    highestScore = prevHighScore = persistent["highScore"].toNumber();
    score = 0;
    scoreClock = {};
    extracoins = 0;
    if (scoreLabel) scoreLabel->setText("0");
    if (scoreGroup) scoreGroup->setAlpha(1);
    if (actor && playerGroup && shipImg) {
        // A completed run ends with the egg moved into the view's own group; this takes it back to
        // its place just in front of the ship.
        playerGroup->insert(playerGroup->indexOf(shipImg.get()) + 1, actor->group());
    }
    if (shipImg) shipImg->setAlpha(1);
    if (superGlow) superGlow->setAlpha(0);
    if (glowOutline) glowOutline->setAlpha(0);
    player.lane = 1;
    player.moving = false;
    swipeUsed = false;
    if (playerGroup) {
        cancelTweensOf(playerGroup);
        // Set before the egg is placed, because the egg's offset below is worked out from this
        // position and scale.
        playerGroup->setPosition(shipX, laneY[0]);
        playerGroup->setScale(0.6, 0.6);
    }
    if (explosion) {
        cancelTweensOf(explosion);
        explosion->setAlpha(0);
        explosion->setPosition(collisionBox ? collisionBox->x() : 0, 0);
        explosion->setScale(0.25, 0.25);
    }
    // The pieces are cut from the ship's own picture: at rest they make up the ship.
    for (auto& p : pieces) {
        p.img->setPosition(0, 0);
        p.img->setRotation(kShipTurn);
    }
    if (pieceGroup) pieceGroup->setAlpha(0);
    if (actor) {
        // In the ship's window, in front of the ship: the body's centre on the window.
        actor->x = (shipImg ? shipImg->x() : 0) + kWindowX;
        actor->y = shipImg ? shipImg->y() : 0;
        if (actor->eui) actor->eui->setRotation(5);
        actor->setMood("default");
        actor->busy = false;
        actor->update();
        if (actor->eui && playerGroup && playerGroup->yScale() != 0) {
            const auto b = actor->eui->contentBounds();
            // The bounds are in screen points and the egg's y in the group's units, hence the
            // division by the scale. With the group at 80, the egg's middle at 90 and a scale of
            // 0.6 the egg moves by -10 / 0.6 - 40, about -56.7. The update before it makes the
            // bounds current; the one after it applies the new y.
            actor->y += (playerGroup->y() - (b.yMin + b.yMax) / 2) / playerGroup->yScale() + kWindowY;
        }
        actor->update();
    }
    if (flash) flash->setAlpha(0);
    if (dimensionText) {
        dimensionText->setText(L(kDimensionTitles[0]));
        // The first title is fully revealed and just fades in; the wipe is used at breaks. A
        // wipeFrom_ of -1 means that no wipe is running.
        if (wipe) platform::setRevealWipeProgress(*wipe, 1);
        wipeFrom_ = -1;
        dimensionText->setAlpha(0);
        dimensionText->toFront();
    }
    if (blackhole) {
        // Waits beyond the right edge until APPROACH scrolls it in.
        blackhole->setPosition(screenR + 0.4 * blackhole->contentWidth(), My);
        blackhole->setAlpha(1);
        blackhole->setRotation(0);
    }
    if (singularity) {
        singularity->setPosition(blackhole ? blackhole->x() : screenR, My);
        singularity->setAlpha(0);
        singularity->setScale(0.25, 0.25);
    }
    if (group()) group()->setPosition(0, 0);
    nextWave.clear();
    lastSpawned = nullptr;
    breakStar = nullptr;
    trail = leftemitter = rightemitter = nullptr;
    counts.reset();
    dimensionTime = 0;
    // The first run waits here for update; a replay calls startGame directly and moves on to
    // INTRO.
    playState = WAITING;
    waitFrame = false;
}

void svVuvirEzu::startGame() {
    playState = INTRO;
    frame.startMusic("bgm_minigame_fast", kMusicChannel, 250);
    tween(dimensionText, {{"alpha", 1}}, 1000);
    // Leaves the title up for a second after its one-second fade-in.
    createTimedEvent(2000, [](svVuvirEzu& s) { s.startDimension(); });
}

void svVuvirEzu::startDimension() {
    std::weak_ptr<svVuvirEzu> weak = self();
    tween(
        dimensionText, {{"alpha", 0}}, 200,
        [weak] {
            auto s = weak.lock();
            // A quit during the 200 ms fade changes the state, and then play must not begin.
            if (!s || s->destroyed() || (s->playState != INTRO && s->playState != BREAK)) return;
            s->playState = PLAYING;
            // Repeats until endDimension, a crash or a quit cancels it: in the first dimension the
            // scroll quickens every 1500 ms.
            s->speedTimer = s->createTimedEvent(s->dimension().speedIncreaseTime, [](svVuvirEzu& v) { v.increaseSpeed(); }, -1);
            // Without a last object the first wave is planned with width 0 and counts x as 0 in
            // update, so it need not wait for anything to scroll by.
            s->lastSpawned = nullptr;
            s->getNextWave();
            s->dimensionTime = 0;
        },
        kCommon);
}

void svVuvirEzu::endDimension() {
    playState = CLEARING;
    // Entries planned but not yet spawned are dropped. The counts they raised stay up until the
    // break resets them, which does no harm because no wave is planned in between.
    nextWave.clear();
    cancelTimedEvent(speedTimer);
}

void svVuvirEzu::increaseSpeed() {
    // The speed is negative, so speeding up means subtracting: from -10, an amount of 30 points a
    // second gives -11 points a tick. The gain carries over into the next dimension, up to the
    // bound of 400.
    scrollSpeed = std::max(-fl::kSpeedBound, scrollSpeed - dimension().speedIncreaseAmount / fl::kTicksPerSecond);
}

void svVuvirEzu::updateObjectProperties() {
    // Goes through all objects, also those resting in the pools, since they are set up just once
    // and would otherwise keep the old dimension's speeds. currentDimension must be changed before
    // the call.
    for (Thing* t : things) {
        const auto& k = dimension().kinds[t->kind];
        t->vx = k.vx;
        t->vy = k.vy;
        t->rot = k.rotation == 0 ? 0 : (fraction() < 0.5 ? -k.rotation : k.rotation);
    }
}

void svVuvirEzu::getNextWave() {
    const double lastWidth = lastSpawned ? lastSpawned->obj->contentWidth() * lastSpawned->obj->xScale() : 0;
    // The plan raises the counts at once, so spawnObject just marks its object as counted and does
    // not add to them again.
    nextWave = fl::planWave(dimension(), counts, screenR, lastWidth, drawer());
}

svVuvirEzu::Thing* svVuvirEzu::spawnObject() {
    if (nextWave.empty()) return nullptr;
    const fl::Entry e = nextWave.front();
    // The entry is taken off before the pool is asked, so a pool with nothing to give skips one
    // object and does not hold up the wave.
    nextWave.erase(nextWave.begin());
    auto& pool = pools[e.kind];
    auto ob = pool ? pool->getObject() : nullptr;
    Thing* t = ob ? thingOf(ob) : nullptr;
    if (!t) return nullptr;
    t->counted = true;
    const double w = ob->contentWidth();
    if (e.kind == fl::Meteor) {
        const int d = fl::meteorSide(dimension().kinds[fl::Meteor].spawnStart, counts.meteorDirections, fraction());
        ob->setPosition(screenR + w / 2, My + d * screenB / 2);
        // The record's vy points down. From the top (d = -1) 5 stays 5; from the bottom (d = 1) it
        // becomes -5 and the meteor climbs.
        t->vy = t->vy * -d;
        ob->setRotation(fl::meteorRotation(ob->rotation(), d));
        // Pushed at the back, so the front remains the side of the oldest meteor, which meteorSide
        // may follow.
        counts.meteorDirections.push_back(d);
    } else {
        ob->setPosition(screenR + w / 2, laneY[static_cast<size_t>(e.lane - 1)]);
        t->lane = e.lane;
    }
    return t;
}

void svVuvirEzu::handleObjectPool(double step) {
    // Backwards: a return moves the last object into the place left.
    for (size_t i = active.size(); i-- > 0;) {
        if (i >= active.size()) continue;
        Thing* t = active[i];
        auto& o = *t->obj;
        if (!o.isVisible()) continue;
        // An object's own speed adds to the scroll: an asteroid at -2 under a scroll of -10 moves
        // 12 points left in a tick. The step is counted in ticks, so movement does not depend on
        // the frame rate.
        o.setPosition(o.x() + (scrollSpeed + t->vx) * step, o.y() + t->vy * step);
        if (t->rot != 0) o.setRotation(o.rotation() + t->rot * step);
        const double hw = t->w * std::fabs(o.xScale()) / 2, hh = t->h * std::fabs(o.yScale()) / 2;
        // An object goes back once it is wholly past the left edge. Top and bottom count only in
        // the direction it flies; otherwise a meteor just placed beyond its edge would be returned
        // before it came into view.
        if (o.x() + hw <= screenL || (t->vy > 0 && o.y() - hh >= screenB) || (t->vy < 0 && o.y() + hh <= screenT)) pools[t->kind]->returnObject(t->obj);
    }
}

fl::Box svVuvirEzu::playerBox() const {
    if (!collisionBox) return {0, 0, 0, 0};
    auto b = collisionBox->contentBounds();
    return {b.xMin, b.yMin, b.xMax, b.yMax};
}

void svVuvirEzu::checkPlayerCollision() {
    const fl::Box box = playerBox();
    for (size_t i = active.size(); i-- > 0;) {
        if (i >= active.size()) continue;
        Thing* t = active[i];
        // A collected coin stays visible while it flies off, and hit keeps it from being collected
        // again in the next frame.
        if (!t->obj->isVisible() || t->hit) continue;
        if (!fl::overlaps(box, t->obj->x(), t->obj->y(), t->hitW, t->hitH)) continue;
        switch (t->onCollide) {
            case Collide::None: break;
            case Collide::Crash: crash(*t); break;
            case Collide::Star: collectStar(*t); break;
            case Collide::Coin: collectCoin(*t); break;
        }
        // After a crash nothing further may be collected. Under star power crash changes no state,
        // so the search goes on and a coin behind the obstacle still counts.
        if (playState == CRASHED) return;
    }
}

bool svVuvirEzu::objectsOnScreen() const {
    // A collected coin counts while it is still flying off, so a dimension is not cleared until it
    // is back in its pool.
    for (const Thing* t : active)
        if (t->obj->isVisible()) return true;
    return false;
}

void svVuvirEzu::stopAnimation() {
    for (Thing* t : things)
        if (t->sprite) t->sprite->pause();
}

void svVuvirEzu::setObstacleAlpha(double a) {
    // Covers obstacles resting in the pools as well, so those that spawn during star power come
    // out with the same alpha. Releasing an object does not restore its alpha; endStarPower and
    // replay do so through this method.
    for (Thing* t : things)
        if (t->kind != fl::Star && t->kind != fl::Coin) {
            cancelTweensOf(t->obj);
            tween(t->obj, {{"alpha", a}}, 100);
        }
}

void svVuvirEzu::crash(Thing& t) {
    // Under star power the ship flies through, and the obstacle is not marked as hit: touching it
    // still after the power has ended is a crash.
    if (starPowerUp) return;
    t.hit = true;
    addons::playSound("mg_space_death");
    explodeShip();
    stopAnimation();
    playState = CRASHED;
    if (frame.quitButton) {
        frame.quitButton->setEnabled(false);
        tween(frame.quitButton, {{"alpha", 0}}, 100);
    }
    // Has to come after explodeShip, which cancels all timers and would take this one with them.
    // The second leaves time for the blast.
    createTimedEvent(1000, [](svVuvirEzu& s) { s.showOutro(OUTRO_DESTROYED); });
}

void svVuvirEzu::collectStar(Thing& t) {
    // Unlike a coin, a star goes back at once, which also cancels its tweens, so a break's star
    // stops its flight here.
    if (pools[fl::Star] && !pools[fl::Star]->isFree(t.obj)) pools[fl::Star]->returnObject(t.obj);
    // The object may be handed out again, so the break must not steer its trail by it any longer.
    if (breakStar == &t) breakStar = nullptr;
    if (actor) actor->setMood("expHappiest");
    if (auto a = audio()) {
        a->stop(kChimeChannel);
        a->play("mg_space_star_chime", tbl({{"channel", kChimeChannel}}));
        a->fadeOut(kMusicChannel);
        // A second star during the power finds the loop still playing and raises its volume
        // instead of starting it again.
        if (!a->isChannelPlaying(kLoopChannel))
            a->play("mg_space_invincibility_loop", tbl({{"channel", kLoopChannel}, {"loops", -1}}));
        else
            a->fade(tbl({{"channel", kLoopChannel}, {"time", 100}, {"volume", 1}}));
    }
    tween(superGlow, {{"alpha", 1}}, 100);
    setObstacleAlpha(0.8);
    starPowerUp = true;
    platform::engine().transitions.cancel(std::string(kOutlineTrans));
    if (glowOutline) util::transitions::alphaPulse(glowOutline, tbl({{"time", 1000}, {"tag", kOutlineTrans}}));
    // Both timers start afresh, so a second star gives the full 5500 ms from its own moment and
    // not two powers with an early end.
    cancelTimedEvent(sparkleTimer);
    sparkleTimer = createTimedEvent(
        kSparkleMs,
        [](svVuvirEzu& s) {
            if (!s.shipImg) return;
            const double hw = s.shipImg->contentWidth() / 2, hh = s.shipImg->contentHeight() / 2;
            // The shared generator places the sparkles, so star power never moves the run's draws.
            s.sparkle(s.shipImg->x() + util::random(-hw, hw), s.shipImg->y() + util::random(-hh, hh));
        },
        -1);
    cancelTimedEvent(invincibleTimer);
    invincibleTimer = createTimedEvent(kInvincibleMs, [](svVuvirEzu& s) { s.endStarPower(true); });
    platform::engine().transitions.cancel(std::string(kGlowBlink));
    // The glow blinks for the last part of the power.
    if (superGlow) {
        std::weak_ptr<svVuvirEzu> weak = self();
        // Each blink's tween holds the next step; the step holds itself only weakly.
        auto blinkOnce = std::make_shared<std::function<void(bool)>>();
        std::weak_ptr<std::function<void(bool)>> again = blinkOnce;
        *blinkOnce = [weak, again](bool down) {
            // The chain stops by itself once the power is over; cancelling its tag stops it
            // sooner.
            auto s = weak.lock();
            auto f = again.lock();
            if (!s || s->destroyed() || !s->starPowerUp || !s->superGlow || !f) return;
            tween(s->superGlow, {{"alpha", down ? 0.2 : 1}}, 250, [f, down] { (*f)(!down); }, kGlowBlink);
        };
        // This 1 ms tween serves as a delayed start: it sits out the 3000 ms and then begins the
        // first dip, to 0.2. Cancelling the tag during the wait drops the blink as well.
        tween(superGlow, {{"alpha", 1}}, 1, [blinkOnce] { (*blinkOnce)(true); }, kGlowBlink, kBlinkAfterMs);
    }
}

void svVuvirEzu::endStarPower(bool restartMusic) {
    if (auto a = audio()) {
        a->fadeOut(kChimeChannel);
        a->fadeOut(kLoopChannel);
        // The black hole's approach ends the power without bringing the music back, as the outro
        // has music of its own.
        if (restartMusic) a->play("bgm_minigame_fast", tbl({{"channel", kMusicChannel}, {"loops", -1}}));
    }
    setObstacleAlpha(1);
    platform::engine().transitions.cancel(std::string(kGlowBlink));
    if (superGlow) {
        // The blink may have stopped at a low alpha; starting from 1 gives the same fade-out each
        // time.
        superGlow->setAlpha(1);
        tween(superGlow, {{"alpha", 0}}, 100);
    }
    starPowerUp = false;
    cancelTimedEvent(sparkleTimer);
    platform::engine().transitions.cancel(std::string(kOutlineTrans));
    tween(glowOutline, {{"alpha", 0}}, 100);
    if (actor) actor->setMood("default");
}

void svVuvirEzu::collectCoin(Thing& t) {
    // The coin stays out of its pool until its flight ends 500 ms later; this mark keeps it from
    // being counted twice meanwhile.
    t.hit = true;
    const double x = t.obj->x(), y = t.obj->y(), w = t.obj->contentWidth();
    // Faster scrolling throws the coin further: at -10 points a tick it flies 50 points to the
    // right.
    const double dx = 5 * std::fabs(scrollSpeed);
    if (glowPool)
        if (auto g = glowPool->getObject()) {
            g->setPosition(x, y);
            g->setScale(0.5, 0.5);
            g->setAlpha(0);
            tween(g, {{"alpha", 1}}, 100);
            tween(g, {{"xScale", 1.5}, {"yScale", 1.5}}, 300, nullptr, "", 0, "outCubic");
            std::weak_ptr<util::ObjectPool> gp = glowPool;
            // Starts after 100 ms and takes 200, so the glow goes back at 300 ms, when its growth
            // ends too. The tween holds the pool weakly, and the test of isFree keeps an object
            // already returned, by returnAllObjects for instance, from going back twice.
            tween(g, {{"alpha", 0}}, 200, [gp, g] {
                if (auto p = gp.lock(); p && !p->isFree(g)) p->returnObject(g);
            }, "", 100);
        }
    if (textPool)
        if (auto p = textPool->getObject()) {
            p->setPosition(x + w / 2 - 6, y);
            p->setAlpha(1);
            std::weak_ptr<util::ObjectPool> tp = textPool;
            tween(p, {{"x", p->x() + dx}, {"y", y - 150}}, 500, [tp, p] {
                if (auto pool = tp.lock(); pool && !pool->isFree(p)) pool->returnObject(p);
            }, "", 0, "outCubic");
            // The fade waits 134 ms and takes 366, so it ends together with the 500 ms move.
            tween(p, {{"alpha", 0}}, 366, nullptr, "", 134);
        }
    if (t.sprite) {
        // The spin goes on from the frame it has reached, so the change of speed shows no jump.
        const int f = t.sprite->frame();
        t.sprite->setSequence("fast");
        t.sprite->setFrame(f);
        t.sprite->play();
    }
    auto ob = t.obj;
    std::weak_ptr<util::ObjectPool> cp = pools[fl::Coin];
    tween(ob, {{"x", x + dx}, {"y", y - 150}}, 500, [cp, ob] {
        if (auto pool = cp.lock(); pool && !pool->isFree(ob)) pool->returnObject(ob);
    }, "", 0, "outCubic");
    tween(ob, {{"alpha", 0}}, 366, nullptr, "", 134);
    addons::playSound("coinpickup");
    // Kept apart from the score's coins; showOutro adds them to the results.
    ++extracoins;
}

void svVuvirEzu::updateScore(double seconds) {
    score = scoreClock.advance(score, scrollSpeed, seconds);
    if (scoreLabel) scoreLabel->setText(std::to_string(static_cast<long long>(score)));
}

void svVuvirEzu::moveBG(double step) {
    if (!bgFirst || !bgLast) return;
    const double cx = AS().content.centerX;
    const double w = bgLast->contentWidth();
    // bgFirstX keeps the exact position and just the drawn x is rounded, so the fractions of slow
    // scrolling add up and are not lost.
    bgFirstX += scrollSpeed * step;
    // With a width of 1000 and the centre at 500, the first copy wraps when it reaches -500: the
    // second is then centred and takes its role, and bgFirstX is 500 again. One wrap a call is
    // enough as long as a step is shorter than the picture.
    if (bgFirstX + w <= cx) {
        bgFirstX += w;
        std::swap(bgFirst, bgLast);
    }
    // The copies stand edge to edge with their edges on whole points: at a fraction of a point
    // each is resampled every frame, and the column where they meet is filtered against each
    // copy's own edge.
    const double x = std::round(bgFirstX - w / 2) + w / 2;
    bgFirst->setX(x);
    bgLast->setX(x + w);
}

void svVuvirEzu::sparkle(double x, double y) {
    if (!sparklePool) return;
    auto s = sparklePool->getObject();
    if (!s) return;
    s->setPosition(x, y);
    s->toFront();
    if (auto sp = std::dynamic_pointer_cast<platform::SpriteObject>(s)) {
        sp->setSequence("shine");
        sp->play();
    }
}

bool svVuvirEzu::touch(const Value& e) {
    // The touch is taken in these states too, so it does not pass through, but the ship no longer
    // answers.
    if (playState == CRASHED || playState == APPROACH || playState == OUTRO || playState == OVER) return true;
    const std::string phase = e["phase"].toString();
    if (phase != "moved") {
        // Beginning or ending a touch allows the next swipe; one drag moves the ship by one lane
        // however long it is.
        swipeUsed = false;
        return true;
    }
    if (player.moving || swipeUsed) return true;
    // Without a start position the distance is 0 and nothing moves. A drag must pass 20 points:
    // -35 from lane 3 leads to lane 2, and 15 does nothing.
    const double dy = e["y"].toNumber() - e["yStart"].toNumber(e["y"].toNumber());
    int target = player.lane;
    if (dy < -20) target = std::max(1, player.lane - 1);
    else if (dy > 20) target = std::min(fl::kLanes, player.lane + 1);
    // At the outer lanes the target stays the same and the swipe is not used up, so the same drag
    // can still turn back the other way.
    if (target == player.lane) return true;
    // The shared generator picks the sound, so a swipe never moves the run's own draws.
    addons::playSound(util::random() < 0.5 ? "mg_space_ship_move_01" : "mg_space_ship_move_02");
    std::weak_ptr<svVuvirEzu> weak = self();
    tween(playerGroup, {{"y", laneY[static_cast<size_t>(target - 1)]}}, 100, [weak] {
        if (auto s = weak.lock(); s && !s->destroyed()) s->player.moving = false;
    }, kPlayerMove);
    // The lane changes at once though the ship takes 100 ms to get there. It decides just where
    // the next swipe leads; hits are tested against the box's real place.
    player.lane = target;
    player.moving = true;
    swipeUsed = true;
    return true;
}

// ---- The frame ----

void svVuvirEzu::update() {
    qvl1100::qvSpriteBase::update();
    if (destroyed()) return;
    auto app = game::context();
    const double seconds = app ? app->fdiff : 1.0 / fl::kTicksPerSecond;
    // Speeds are given per tick of 1/30 s, so a frame of 1/60 s is a step of 0.5.
    const double step = seconds * fl::kTicksPerSecond;
    if (wipeFrom_ >= 0 && wipe) {
        // Negative while the delay lasts, which the clamp turns into a wipe at 0. A wipe without
        // length counts as finished, which avoids a division by zero.
        const double t = util::clock::gameMs() - wipeFrom_ - wipeDelay_;
        platform::setRevealWipeProgress(*wipe, wipeMs_ > 0 ? std::clamp(t / wipeMs_, 0.0, 1.0) : 1);
        if (t >= wipeMs_) wipeFrom_ = -1;
    }
    switch (playState) {
        case WAITING:
            // Lets one whole frame pass, then holds the start for as long as a popup is open.
            if (!waitFrame) {
                waitFrame = true;
                return;
            }
            if (!popups::getActivePopup()) startGame();
            break;
        case INTRO: moveBG(step); break;
        case PLAYING:
        case CLEARING: {
            const bool clearing = playState == CLEARING;
            moveBG(step);
            handleObjectPool(step);
            checkPlayerCollision();
            // The state is read again because the collision check may have changed it; the frame
            // of the crash adds no score and spawns nothing.
            if (playState == CRASHED) break;
            updateScore(seconds);
            if (!clearing) {
                if (!nextWave.empty()) {
                    // lastSpawned changes only when a wave has been used up, so all objects of a
                    // wave wait for the same one, the last of the wave before. With none, x counts
                    // as 0 and any threshold of 0 or more is met at once.
                    const double lx = lastSpawned ? lastSpawned->obj->x() : 0;
                    if (lx <= nextWave.front().xThresh) {
                        Thing* t = spawnObject();
                        if (nextWave.empty()) {
                            lastSpawned = t;
                            getNextWave();
                        }
                    }
                } else {
                    // A plan comes out empty when the caps or lanes leave no room; it is tried
                    // again each frame until objects leave and room returns.
                    getNextWave();
                }
                dimensionTime += seconds;
                if (dimensionTime >= dimension().length) endDimension();
            } else if (!objectsOnScreen()) {
                if (currentDimension >= static_cast<int>(fl::dimensions().size())) {
                    // The state changes before the power is ended, and scrolling drops to half the
                    // base speed, whatever the run had reached.
                    playState = APPROACH;
                    scrollSpeed = fl::kApproachSpeed;
                    if (starPowerUp) {
                        cancelTimedEvent(invincibleTimer);
                        endStarPower(false);
                    } else if (auto a = audio()) {
                        a->fadeOut(tbl({{"channel", kMusicChannel}, {"time", 2000}}));
                    }
                } else {
                    startBreak(currentDimension + 1);
                }
            }
            break;
        }
        case BREAK:
            moveBG(step);
            // The pool's objects are not moved here, as the star flies on a tween. The check is
            // still needed, because the star can be collected on its way back.
            checkPlayerCollision();
            if (trail && breakStar) trail->x = breakStar->obj->x(), trail->y = breakStar->obj->y();
            if (gamelayer) gamelayer->update();
            break;
        case CRASHED:
            // The pieces fly in the ship group's own units and their pictures copy the numbers.
            // Nothing scrolls, so the scene stands still behind them.
            for (auto& p : pieces) {
                p.p.fly(step);
                p.img->setPosition(p.p.x, p.p.y);
                p.img->setRotation(p.p.rotation);
            }
            moveActor(step);
            break;
        case APPROACH:
            moveBG(step);
            if (blackhole) {
                blackhole->setX(blackhole->x() + scrollSpeed * step);
                blackhole->setRotation(blackhole->rotation() + 2 * step);
                if (blackhole->x() <= screenR - blackhole->contentHeight() / 2) {
                    // Set before startOutro, whose ending and meteors act in this state alone;
                    // without music the ending already runs inside that call.
                    playState = OUTRO;
                    startOutro();
                }
            }
            break;
        case OUTRO:
            if (blackhole) blackhole->setRotation(blackhole->rotation() + 2 * step);
            group()->setPosition(draw(-10, 10), draw(-10, 10));
            if (gamelayer) gamelayer->update();
            if (singularity) {
                const double sx = singularity->xScale(), sy = singularity->yScale();
                // The offsets grow with the picture's scale, which keeps both emitters at its
                // upper left and upper right while it swells.
                if (leftemitter) leftemitter->x = singularity->x() - sx * 70, leftemitter->y = singularity->y() - sy * 70;
                if (rightemitter) rightemitter->x = singularity->x() + sx * 70, rightemitter->y = singularity->y() - sy * 70;
            }
            break;
        case OVER: moveActor(step); break;
    }
    // Puts the view back after the outro's shaking, which may have left it up to ten points off.
    if (playState != OUTRO && group() && (group()->x() != 0 || group()->y() != 0)) group()->setPosition(0, 0);
}

void svVuvirEzu::moveActor(double step) {
    if (!actor) return;
    actor->x += step;
    // The egg drifts right by a point a tick, 30 a second, while the sine moves it slowly down and
    // up over about 31 seconds.
    actor->y += std::sin(util::clock::gameMs() * 0.0002) * step;
    if (actor->eui) actor->eui->setRotation(actor->eui->rotation() + step);
    actor->update();
}

// ---- Breaks ----

void svVuvirEzu::startBreak(int n) {
    playState = BREAK;
    addons::playSound("mg_space_new_dimension");
    auto ob = pools[fl::Star] ? pools[fl::Star]->getObject() : nullptr;
    Thing* star = ob ? thingOf(ob) : nullptr;
    if (!star) {
        // Without a star there is no show, and the next dimension is set up from a timer, after
        // the current update has finished.
        createTimedEvent(1, [n](svVuvirEzu& s) {
            s.currentDimension = n;
            s.setupBackgrounds();
            s.updateObjectProperties();
            s.counts.reset();
            s.startDimension();
        });
        return;
    }
    breakStar = star;
    // On its way out the star cannot be collected, and as it came from no plan its return must not
    // lower the counts.
    star->onCollide = Collide::None;
    star->counted = false;
    ob->setAlpha(1);
    ob->setScale(1.5, 1.5);
    const double hw = ob->contentWidth() * 1.5 / 2, hh = ob->contentHeight() * 1.5 / 2;
    ob->setPosition(screenL - hw, laneY[3]);
    // Lifts the star out of the object layer to the front of the view; releaseObject or the end of
    // its flight puts it back.
    group()->insert(ob);
    auto emitTrail = [this, hh](double ox0, double ox1, double vx0, double vx1, double ax0, double ax1, double s0, double s1, int spin) {
        if (!gamelayer || !breakStar) return std::shared_ptr<qvl1000::qvParticleEmitterBase>();
        return gamelayer->emit(tbl({{"classes", "parts.partstartransition"},
                                    {"timek", 1},
                                    {"rate", 10},
                                    {"x", breakStar->obj->x()},
                                    {"y", breakStar->obj->y()},
                                    {"offMin", arr({ox0, -hh, 0})},
                                    {"offMax", arr({ox1, hh, 0})},
                                    {"forMin", arr({vx0, 0, 0})},
                                    {"forMax", arr({vx1, 0, 0})},
                                    {"gMin", arr({ax0, -50, 0})},
                                    {"gMax", arr({ax1, 50, 0})},
                                    {"scale", arr({s0, s1})},
                                    {"rot", spin},
                                    {"pargs", tbl({{"imagesheet", tbl({{"filename", kSheetImage}, {"options", art::sheetOptions(table)}})},
                                                   {"frames", arr({frameOf("vfx_particle_transition")})}})}}));
    };
    trail = emitTrail(-10, 0, -50, 0, -100, 0, 0.75, 1, draw(-5, -1));
    std::weak_ptr<svVuvirEzu> weak = self();
    // The break runs as a chain: the star crosses to the right in 1000 ms, the screen turns white
    // in 200, the dimension is changed, and the star flies back while the title is wiped in. Each
    // link tests for BREAK, so a quit ends the chain wherever it is.
    tween(
        ob, {{"x", screenR + hw}}, 1000,
        [weak, n, emitTrail] {
            auto s = weak.lock();
            if (!s || s->destroyed() || s->playState != BREAK) return;
            tween(
                s->flash, {{"alpha", 1}}, 200,
                [weak, n, emitTrail] {
                    auto v = weak.lock();
                    if (!v || v->destroyed() || v->playState != BREAK) return;
                    if (v->gamelayer) v->gamelayer->completeAllEmitters();
                    // Done under the full white, so the change is not seen. The number comes
                    // first, because the background, the speeds and the caps are all read from the
                    // current dimension.
                    v->currentDimension = n;
                    v->setupBackgrounds();
                    v->updateObjectProperties();
                    v->counts.reset();
                    tween(v->flash, {{"alpha", 0}}, 200, nullptr, kCommon);
                    if (v->dimensionText) {
                        v->dimensionText->setAlpha(1);
                        v->dimensionText->setText(L(kDimensionTitles[std::clamp(n, 1, 3) - 1]));
                        if (v->wipe) platform::setRevealWipeProgress(*v->wipe, 0);
                    }
                    Thing* star = v->breakStar;
                    if (!star) return;
                    // On the way back the star can be collected, which gives the player star power
                    // at the start of the new dimension.
                    star->onCollide = Collide::Star;
                    auto o = star->obj;
                    o->setY(v->dimensionText ? v->dimensionText->y() : v->laneY[1]);
                    o->setScale(0.75, 0.75);
                    const double sw = o->contentWidth() * 0.75;
                    // The share of the star's path that the title takes up, used to time the wipe
                    // to the star. For 0.4 of a 1000 ms flight the star reaches the centred title
                    // after (1000 - 400) / 2 = 300 ms, and the wipe then takes 800.
                    const double w = (v->dimensionText ? v->dimensionText->contentWidth() : 0) / (AS().screen.width + sw);
                    v->wipeFrom_ = util::clock::gameMs();
                    v->wipeDelay_ = (1000 - w * 1000) / 2;
                    v->wipeMs_ = 2 * w * 1000;
                    tween(
                        o, {{"x", v->screenL - sw / 2}}, 1000,
                        [weak, o] {
                            auto z = weak.lock();
                            if (!z || z->destroyed()) return;
                            if (o->parent() != z->objectGroup) {
                                z->objectGroup->insert(o);
                            }
                            // The star goes back only if it is still out, since a collected one is
                            // in its pool already.
                            if (o->isVisible() && z->pools[fl::Star] && !z->pools[fl::Star]->isFree(o)) z->pools[fl::Star]->returnObject(o);
                            z->breakStar = nullptr;
                        },
                        kCommon);
                    v->trail = emitTrail(0, 10, 0, 50, 0, 100, 0.25, 0.5, v->draw(1, 5));
                    // Leaves the title readable for about three seconds after the star has gone.
                    // The trail is cleared because its emitter has been told to finish, and
                    // startDimension then fades the title and starts play.
                    v->createTimedEvent(4000, [](svVuvirEzu& z) {
                        if (z.gamelayer) z.gamelayer->completeAllEmitters();
                        z.trail = nullptr;
                        z.startDimension();
                    });
                },
                kCommon);
        },
        kCommon);
}

// ---- The black hole ----

void svVuvirEzu::startOutro() {
    if (frame.quitButton) {
        frame.quitButton->setEnabled(false);
        tween(frame.quitButton, {{"alpha", 0}}, 100);
    }
    tween(scoreGroup, {{"alpha", 0}}, 100);
    const double bx = blackhole ? blackhole->x() : screenR, by = blackhole ? blackhole->y() : My;
    const double d = std::hypot(bx - playerGroup->x(), by - playerGroup->y());
    const double speed = std::max(std::fabs(scrollSpeed), 1e-6);
    // The ship flies at the speed the scene was scrolling: 300 points at 5 a tick are 60 ticks, or
    // 2000 ms. It has to be worked out before scrollSpeed is set to 0 below.
    const double ms = d / speed * 1000.0 / fl::kTicksPerSecond;
    tween(playerGroup, {{"x", bx}, {"y", by}, {"xScale", 0.1}, {"yScale", 0.1}}, ms);
    scrollSpeed = 0;
    // A quarter longer than the flight, so the singularity is still growing and the white still
    // rising when the ship has shrunk to a tenth.
    const double ms2 = ms * 1.25;
    if (singularity) {
        singularity->setX(bx);
        tween(singularity, {{"alpha", 1}}, ms2 * 0.5);
        tween(singularity, {{"xScale", 2}, {"yScale", 2}}, ms2);
    }
    // Hides the particle layer until the new emitters start, then their timer fades it in again.
    if (gamelayer && gamelayer->group()) gamelayer->group()->setAlpha(0);
    leftemitter = rightemitter = nullptr;
    createTimedEvent(ms2 * 0.25, [ms2](svVuvirEzu& s) {
        if (!s.gamelayer || !s.singularity) return;
        auto emitter = [&](double vx0, double vx1) {
            return s.gamelayer->emit(tbl({{"classes", "parts.partsingularity"},
                                          {"x", s.singularity->x()},
                                          {"y", s.singularity->y()},
                                          {"rate", 20},
                                          {"timek", 1},
                                          {"offMin", arr({-40, -40, 0})},
                                          {"offMax", arr({40, 40, 0})},
                                          {"forMin", arr({vx0, -200, 0})},
                                          {"forMax", arr({vx1, -50, 0})},
                                          {"gMin", arr({0, 0, 0})},
                                          {"gMax", arr({0, 0, 0})},
                                          {"scale", arr({0.5, 1.75})},
                                          {"pargs", tbl({{"imagesheet", tbl({{"filename", kSheetImage}, {"options", art::sheetOptions(s.table)}})},
                                                         {"frames", arr({s.frameOf("vfx_particle_singularity")})}})}}));
        };
        s.leftemitter = emitter(-200, -50);
        s.rightemitter = emitter(50, 200);
        tween(s.gamelayer->group(), {{"alpha", 1}}, ms2 * 0.5);
    });
    // Starts a chain in which each meteor sets the timer for the next.
    createTimedEvent(1, [](svVuvirEzu& s) { s.spawnOutroMeteor(); });
    tween(flash, {{"alpha", 1}}, ms2, nullptr, kCommon);
    std::weak_ptr<svVuvirEzu> weak = self();
    auto done = [weak] {
        auto s = weak.lock();
        // The music may end after the view has left the outro; the results must then not be opened
        // again.
        if (!s || s->destroyed() || s->playState != OUTRO) return;
        s->playState = OVER;
        if (s->gamelayer) s->gamelayer->completeAllEmitters();
        s->returnAllObjects();
        s->showOutro(OUTRO_COMPLETED);
        if (s->actor) {
            // The player's group has shrunk to a tenth, so the egg moves to the view itself, in
            // front of the white. Multiplying both scales keeps the size it had inside the ship.
            s->group()->insert(s->actor->group());
            s->actor->group()->setScale(s->playerGroup->xScale() * s->actor->group()->xScale(),
                                        s->playerGroup->yScale() * s->actor->group()->yScale());
            const double w = s->actor->eui ? s->actor->eui->contentBounds().width() : 0;
            // Starts beyond the left edge; moveActor then carries it across while the state is
            // OVER.
            s->actor->x = s->screenL - w / 2;
            s->actor->y = s->My;
            s->actor->setMood("surprised");
            s->actor->busy = true;
            s->actor->update();
        }
    };
    auto a = audio();
    // Without the music the outro ends at once; its results still come.
    if (!a || !a->play("bomb_music", tbl({{"channel", kOutroChannel}, {"onComplete", platform::fn([done](const platform::Args&) -> Value {
                                                  done();
                                                  return {};
                                              })}})))
        done();
}

void svVuvirEzu::spawnOutroMeteor() {
    // Ends the chain: without a new timer no further meteor comes once the outro is over.
    if (playState != OUTRO) return;
    auto ob = pools[fl::Meteor] ? pools[fl::Meteor]->getObject() : nullptr;
    if (Thing* t = ob ? thingOf(ob) : nullptr) {
        // The scale, 0.1 to 1, stands for distance: a small meteor is far away, so it lies further
        // back and falls more slowly.
        const double s = draw(10, 100) / 100.0;
        const double r = draw(20, 35);
        ob->setScale(s, s);
        ob->setRotation(r);
        const double h = ob->contentHeight() * s;
        ob->setPosition(draw(0, static_cast<int>(screenR)), screenT - h / 2);
        const double ty = screenB + h / 2;
        const double rad = r * std::numbers::pi / 180;
        // The length of a path tilted r degrees from straight down. For a fall of 866 points at 30
        // degrees it is about 1000, and the meteor lands 500 points further left.
        const double D = (ty - ob->y()) / std::cos(rad);
        const double tx = ob->x() - D * std::sin(rad);
        // Compared with the ship's scale of the moment: as the ship shrinks towards 0.1, more of
        // the meteors pass in front of it.
        auto parent = s <= 0.3 ? meteorBg : s <= playerGroup->xScale() ? objectGroup : meteorFg;
        if (ob->parent() != parent) {
            parent->insert(ob);
        }
        std::weak_ptr<util::ObjectPool> mp = pools[fl::Meteor];
        t->vy = 0;
        // The time is the distance over the scale: 800 points take 800 ms at full size and 1600 at
        // half size.
        t->outroTween = tween(ob, {{"x", tx}, {"y", ty}}, D / s, [mp, ob] {
            if (auto p = mp.lock(); p && !p->isFree(ob)) p->returnObject(ob);
        });
    }
    // Set even when the pool had nothing to give, so a short supply leaves a gap and does not end
    // the shower.
    createTimedEvent(draw(200, 500), [](svVuvirEzu& v) { v.spawnOutroMeteor(); });
}

// ---- The crash ----

void svVuvirEzu::explodeShip() {
    // Stops the lane change and the blink, so the wreck stays where it was hit and the glow does
    // not come back.
    platform::engine().transitions.cancel(std::string(kGlowBlink));
    platform::engine().transitions.cancel(std::string(kPlayerMove));
    if (shipImg) shipImg->setAlpha(0);
    if (superGlow) superGlow->setAlpha(0);
    if (glowOutline) glowOutline->setAlpha(0);
    if (explosion) {
        explosion->setAlpha(1);
        tween(explosion, {{"xScale", 2}, {"yScale", 2}}, 500, nullptr, "", 0, "outCubic");
        tween(explosion, {{"alpha", 0}}, 500, nullptr, "", 500);
    }
    if (pieceGroup) pieceGroup->setAlpha(1);
    for (size_t i = 0; i < pieces.size(); ++i) {
        auto& p = pieces[i].p;
        const double s = draw(8, 12);
        // Screen y grows downwards, so the sine is negated below: an angle of 90 degrees throws a
        // piece straight up at 8 to 12 points a tick.
        const double a = draw(kPieces[i].a0, kPieces[i].a1) * std::numbers::pi / 180;
        // The flight starts from the picture's resting place, where the pieces together make up
        // the ship, so the change from ship to wreck shows no jump.
        p.x = pieces[i].img->x();
        p.y = pieces[i].img->y();
        p.rotation = pieces[i].img->rotation();
        p.vx = std::cos(a) * s;
        p.vy = -std::sin(a) * s;
        p.spin = draw(-30, 30);
    }
    if (actor) {
        actor->setMood("surprised");
        actor->busy = true;
    }
    // Ends the speed-ups and any other timed step. Whatever is to follow the crash must be timed
    // after this.
    cancelTimers();
}

// ---- The end of a run ----

void svVuvirEzu::showOutro(Outro kind) {
    ++outros;
    if (auto a = audio())
        for (int ch : {kChimeChannel, kMusicChannel, kOutroChannel, kLoopChannel}) a->fadeOut(ch);
    cancelTimers();
    // A quit can fall into a break or a lane change, whose tagged tweens would otherwise go on
    // under the results. A crash or a completed run comes here with its play already stopped.
    if (kind == OUTRO_QUIT) {
        cancelTransitions();
        stopAnimation();
    }
    frame.keepBest(kRecord, persistent, highestScore, score);
    // Read at the end of each run, so the settings in force at that moment decide the reward.
    const fl::Tuning tune = fl::tuning();
    double coins = rules::coinsFor(score, tune.coinMultiplier);
    frame.settle(coins, tune.energyMultiplier, tune.energyMin, tune.energyMax, false);
    // The collected coins are added after settle, which is given the coins for the score alone;
    // the results get the sum.
    coins += extracoins;
    auto a = GameFrame::resultsArgs("vuvirezu", score, highestScore, prevHighScore, coins, tune.tiers, tune.charms);
    a.analyticEvent = "svspaceresults";
    results = GameFrame::openResults(a, self(), gameStartTime, &svVuvirEzu::leave, &svVuvirEzu::replay);
}

void svVuvirEzu::returnAllObjects() {
    // Runs each object's return hook and so lowers counts; on a replay it therefore goes before
    // the counts are reset. Pools that were not made are skipped.
    for (auto& p : pools)
        if (p) p->returnAll();
    for (auto* p : {&sparklePool, &glowPool, &textPool})
        if (*p) (*p)->returnAll();
}

void svVuvirEzu::leave() {
    toPrevRoom(host_);
    frame.houseMusic();
}

void svVuvirEzu::replay() {
    auto h = host_.lock();
    if (!h || h->destroyed()) return;
    // Another run may not be available by now; the button then leads back to the previous room.
    if (!h->minigameAvailable()) return leave();
    h->trackMinigamePlays("vuvirezu");
    results = nullptr;
    gameStartTime = util::clock::wallSeconds();
    // The order matters: tweens stop first, then the objects go home, then the run's values are
    // reset. setupBackgrounds comes after the reset because it reads the dimension, which is 1
    // again by then.
    cancelTransitions();
    returnAllObjects();
    initializeVariables();
    setObstacleAlpha(1);
    setupBackgrounds();
    startGame();
    // Every way to the end of a run disabled and hid the button, so it is brought back here.
    if (frame.quitButton) {
        frame.quitButton->setEnabled(true);
        tween(frame.quitButton, {{"alpha", 1}}, 100);
    }
}

void svVuvirEzu::handleABK() {
    // A disabled quit button (after a crash, in the outro, after a quit) ignores the key.
    frame.pressQuit();
}

// ---- Leaving ----

void svVuvirEzu::teardown() {
    // Repeated calls do the cleaning once, while the base class is called each time.
    if (!destroyedOnce_) {
        destroyedOnce_ = true;
        // Timers and tweens stop before anything is destroyed, so none of them can reach a
        // half-dismantled view.
        cancelTransitions();
        cancelTimers();
        // Results that are still open are closed by force, since their buttons lead back into this
        // view.
        if (results && !results->destroyed && results->close) results->close(tbl({{"force", true}}));
        results = nullptr;
        if (gamelayer) {
            gamelayer->completeAllEmitters();
            gamelayer->destroyAllParticles({}, true, true);
            gamelayer->destroy();
        }
        gamelayer = nullptr;
        trail = leftemitter = rightemitter = nullptr;
        // Covers the untagged tweens, such as a coin's flight, an alpha change or an outro
        // meteor's fall, which cancelTransitions does not reach.
        for (Thing* t : things) {
            cancelTweensOf(t->obj);
            if (t->outroTween) platform::engine().transitions.cancel(t->outroTween);
        }
        if (actor) {
            actor->clearPreview();
            actor->destroy();
        }
        actor = nullptr;
        frame.interstitial = true;
        frame.leave();
        // Shows the host's egg that buildDisplay hid, provided the host still exists.
        if (auto h = host_.lock(); h && h->actor) {
            h->actor->group()->setVisible(true);
            h->actor->update();
        }
    }
    qvl1100::qvSpriteBase::teardown();
}

}  // namespace minigames

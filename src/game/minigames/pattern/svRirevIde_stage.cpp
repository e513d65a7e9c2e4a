// The pattern-memory game's stage: the dance floor under the egg, the four zones with their
// circles, spotlights and statue lights, the marks of taps, the round counter, the level card, the
// anomaly banner, the countdown after a pause, the level-complete show and the egg's reactions.

#include <cmath>
#include <numbers>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/addons/addonAudio.h"
#include "game/comps/actor/addonEggExpressions.h"
#include "game/art/sheets.h"
#include "game/comps/actor/zaririactor.h"
#include "game/fx/partclasses.h"
#include "game/minigames/pattern/svRirevIde.h"
#include "game/widgets/popups/toolkit.h"
#include "game/util/displayHelpers.h"
#include "game/util/l10n.h"
#include "game/util/later.h"
#include "game/util/random.h"
#include "game/services/transitions.h"
#include "platform/core/engine.h"

namespace minigames {

using platform::arr;
using platform::tbl;
using platform::Value;
namespace disp = platform::display;
namespace pt = pattern;

namespace {

// Text colors as red, green and blue, each from 0 to 1.
constexpr double kInk[3] = {0.192, 0.184, 0.459};
constexpr double kBannerInk[3] = {0.447, 0.506, 0.796};
// Indexed by zone - 1; they end the object names, as in "zone_up" or "highlight_left".
constexpr const char* kZoneNames[pt::kZones] = {"up", "left", "center", "right"};

Value obj(const platform::DisplayObjectPtr& o) { return Value(std::static_pointer_cast<platform::Object>(o)); }

// Starts one tween from the object's present values. With a null object it returns null and done
// is never called, so a caller whose next step hangs on done has to check the object first.
platform::TransitionHandle tween(const platform::DisplayObjectPtr& o, std::vector<std::pair<std::string, double>> props, double ms,
                                 double delay = 0, const std::string& easing = "linear", std::function<void()> done = nullptr) {
    if (!o) return nullptr;
    platform::TransitionOptions t;
    t.time = ms;
    t.delay = delay;
    t.easing = easing;
    if (done) t.onComplete = [done](const platform::TweenablePtr&) { done(); };
    return platform::engine().transitions.to(o, std::move(props), t);
}

// Stops all tweens on the object, including those whose handles nobody kept. The properties stay
// where they were, so callers set alpha and scale again afterwards where it matters.
void cancelTweens(const platform::DisplayObjectPtr& o) {
    if (o) platform::engine().transitions.cancel(std::static_pointer_cast<platform::Tweenable>(o));
}

// Makes a centered text of the given width. The result may be null, and the callers keep it
// unchecked, so later uses of a label test it.
platform::TextObjectPtr label(const platform::GroupPtr& parent, const std::string& text, double x, double y, double width,
                              const std::string& font, double size, const double (&ink)[3], const char* name) {
    platform::TextOptions t;
    t.text = text;
    t.x = x;
    t.y = y;
    t.width = width;
    t.font = font;
    t.fontSize = size;
    t.align = "center";
    auto l = disp::newText(parent, t);
    if (l) {
        l->setFillColor(ink[0], ink[1], ink[2]);
        l->name = name;
    }
    return l;
}

}  // namespace

// ---- Building ----

void svRirevIde::buildStage() {
    // Needs tune, actor and host_ set beforehand, as init does. The order of the steps matters as
    // well: objects added later lie above earlier ones unless something is raised with toFront.
    auto& as = AS();
    auto g = group();
    auto h = host();
    // 1. The particle layer (raised above the whole stage at the end of opening).
    gamelayer = qvl1000::qv2DLayer::create(tbl({{"parent", obj(g)}, {"sort", false}}));
    fx::registerParticleClasses();
    // 2. The jump.
    jumping = false;
    jumpVelocity = jumpGravity = 0;
    // Copied from tune into the view; updateStage and reactToTap read these copies.
    jumpBaseImpulse = tune.jumpBaseImpulse;
    jumpBaseGravity = tune.jumpBaseGravity;
    // The actor's y on the floor. Landing, a fresh jump and teardown all bring it back to this
    // value.
    jumpBasePosition = actor ? actor->y : as.h75;
    // 3. The visible screen.
    displayPixelWidth = std::max(as.screen.width, as.screen.height);
    // The longer side counts as the width whichever way the screen is reported: 640 by 960 still
    // gives a width of 960.
    displayPixelHeight = std::min(as.screen.width, as.screen.height);
    sheetTable = art::loadTable(kAtlas);
    imgsheet = art::newSheet(kAtlas);
    // Returns null when the sheet or the frame is missing. Every use below tests for that, so a
    // missing picture leaves a gap in the stage and play goes on.
    auto image = [&](const platform::GroupPtr& parent, const char* frameName) -> platform::DisplayObjectPtr {
        if (!imgsheet) return nullptr;
        auto f = art::getFrameIndex(sheetTable, frameName);
        if (!f) return nullptr;
        auto img = disp::newImage(parent, imgsheet, *f);
        if (img) img->name = frameName;
        return img;
    };

    // 4. The dance floor, in the care scene's display group above its background.
    if (h && h->ui) {
        // The three layers go in at 2, 3 and 4, in this order from bottom to top. A missing
        // picture is skipped before the index advances, so the next one takes its place, and
        // std::min keeps the index within the group.
        int at = 2;
        for (auto [slot, name] : {std::pair{&dancePlatform, "rirevide_dancefloor"}, std::pair{&dancePlatformGlow, "dancefloor_glow"},
                                  std::pair{&dancePlatformGlitter, "dancefloor_glitter"}}) {
            auto img = image(h->ui, name);
            if (!img) continue;
            // The position is the picture's center, so half its height up from as.h100 puts its
            // lower edge on that line.
            img->setPosition(as.w50 - 8, as.h100 - img->contentHeight() / 2);
            h->ui->insert(std::min(at++, h->ui->numChildren()), img);
            *slot = img;
        }
    }

    // 5. The zones: circle, tap zone, spotlight, statue light.
    const double ex = actor ? actor->x : as.w50, ey = actor ? actor->y : as.h75;
    // Used when there is no actor or no body to measure.
    double bw = 200, bh = 240;
    if (actor && actor->body) {
        const auto b = actor->body->contentBounds();
        bw = b.xMax - b.xMin, bh = b.yMax - b.yMin;
    }
    double cw = 132, ch = 133, hs = 420;
    // The picture is created only to be measured and is removed at once; if it is missing, the
    // sizes above stand.
    if (auto probe = image(g, "tap_circle")) {
        cw = probe->contentWidth(), ch = probe->contentHeight();
        probe->removeSelf();
    }
    if (auto probe = image(g, "eggjam_spotlight")) {
        hs = probe->contentHeight();
        probe->removeSelf();
    }
    // Where one zone's parts go: cx and cy for the circle, zx to zh for the center and size of the
    // tap zone, sx and sy for the spotlight with its two scales.
    struct Place {
        double cx, cy, zx, zy, zw, zh, sx, sy, sxScale, syScale;
        int lean;  // +1 leans by a, -1 by -a
    };
    const double mid = as.content.centerX;
    std::array<Place, pt::kZones> places{};
    {
        // Heights are measured up from the actor's y. With ey 600, a body 240 high and a circle
        // 133 high, the upper circle is at 357.5, the side ones at 480 and the center one at
        // 546.8.
        const double upY = ey - bh - ch / 2 + 64, sideY = ey - bh / 2, centerY = ey - 0.4 * ch;
        places[0] = {ex, upY, ex, as.h50 - 200, 285, 400, mid, upY - 0.25 * hs, 0.5, 1, 0};
        places[1] = {ex - bw / 2 - cw, sideY, ex - bw / 2 - cw, sideY, 310, 385, mid - 200, sideY - 0.35 * hs, 0.9, 0.9, 1};
        places[2] = {ex, centerY, ex, as.h50 + 200, 285, 400, mid, centerY - 0.5 * hs, 1, 1, 0};
        places[3] = {ex + bw / 2 + cw, sideY, ex + bw / 2 + cw, sideY, 310, 385, mid + 200, sideY - 0.35 * hs, 0.9, 0.9, -1};
    }
    // The statue lights are placed relative to the background picture so that they stay on its
    // statues if the picture is moved off center.
    const double bgx = h && h->bg ? h->bg->x() : as.content.centerX, bgy = h && h->bg ? h->bg->y() : as.content.centerY;
    std::weak_ptr<svRirevIde> weak = self();
    for (int i = 0; i < pt::kZones; ++i) {
        const auto& p = places[static_cast<size_t>(i)];
        const auto& tint = pt::zoneTints()[static_cast<size_t>(i)];
        // Zone tags start at 1 while all the arrays here start at 0.
        const int zone = i + 1;
        auto circle = image(g, "tap_circle");
        if (circle) {
            circle->setPosition(p.cx, p.cy);
            circle->setFillColor(tint.r, tint.g, tint.b);
            circle->setVisible(false);
            circle->name = std::string("highlight_") + kZoneNames[i];
            // Its pop or fade ends with it.
            std::weak_ptr<platform::DisplayObject> wc = circle;
            // The hook is stored in the circle itself, so it holds a weak pointer; a strong one
            // would form a cycle and keep the circle alive.
            util::displayHelpers::overrideRemoveSelf(*circle, [wc](platform::DisplayObject&) { cancelTweens(wc.lock()); });
        }
        highlights[static_cast<size_t>(i)] = circle;
        auto zoneRect = disp::newRect(g, p.zx, p.zy, p.zw, p.zh);
        // The rectangle is never drawn but is made hit-testable, so it takes touches over a much
        // larger area than the circle shows.
        zoneRect->setVisible(false);
        zoneRect->setHitTestable(true);
        zoneRect->name = std::string("zone_") + kZoneNames[i];
        zoneRect->addEventListener("touch", [weak, zone](const Value& e) -> Value {
            auto s = weak.lock();
            if (s && !s->destroyed()) s->touch(e["phase"].toString(), zone);
            return true;
        });
        buttons[static_cast<size_t>(i)] = zoneRect;
        auto spot = image(g, "eggjam_spotlight");
        if (spot) {
            spot->setFillColor(tint.r, tint.g, tint.b);
            spot->setPosition(p.sx, p.sy);
            spot->setScale(p.sxScale, p.syScale);
            if (p.lean != 0) {
                // The angle from the vertical of the line between circle and spotlight, in
                // degrees. A spotlight 100 to the side of the circle and 100 above it gives 45,
                // used as 45 on the left and -45 on the right.
                const double a = std::atan2(std::fabs(p.sx - p.cx), std::fabs(p.sy - p.cy)) * 180 / std::numbers::pi;
                spot->setRotation(p.lean * a);
            }
            spot->setVisible(false);
            spot->name = std::string("spotlight_") + kZoneNames[i];
        }
        spotlights[static_cast<size_t>(i)] = spot;
        // Only the left and right zones have a statue. The other two entries stay null, which
        // showLights and hideLights allow for.
        if (zone == pt::ZoneLeft || zone == pt::ZoneRight) {
            auto statue = image(g, zone == pt::ZoneLeft ? "stoneegg_greenlight" : "stoneegg_bluelight");
            if (statue) {
                statue->setPosition(bgx + (zone == pt::ZoneLeft ? -364 : 362), bgy + (zone == pt::ZoneLeft ? 55 : 4));
                statue->setBlendMode("add");
                statue->setVisible(false);
            }
            statuelights[static_cast<size_t>(i)] = statue;
        }
    }
    // 6. The persistent circles, the circles and spotlights above them, the wrong-tap marks.
    for (int i = 0; i < pt::kZones; ++i) {
        const auto& p = places[static_cast<size_t>(i)];
        // Within a zone the faint marker goes in first, then the lit circle and the spotlight are
        // raised above it, and the wrong-tap mark comes last, on top.
        auto marker = image(g, "tap_circle");
        if (marker) {
            marker->setPosition(p.cx, p.cy);
            marker->setAlpha(tune.persistentCircleAlpha);
            marker->name = std::string("marker_") + kZoneNames[i];
        }
        persistentcircles[static_cast<size_t>(i)] = marker;
        if (auto c = highlights[static_cast<size_t>(i)]) c->toFront();
        if (auto s = spotlights[static_cast<size_t>(i)]) s->toFront();
        auto wrong = image(g, "tap_incorrect");
        if (wrong) {
            wrong->setPosition(p.cx, p.cy);
            // Hidden by alpha, not by visibility, because showWrongTap shows and fades it through
            // alpha alone.
            wrong->setAlpha(0);
            wrong->name = std::string("wrong_") + kZoneNames[i];
        }
        wrongtaps[static_cast<size_t>(i)] = wrong;
    }

    // 7. The round counter.
    roundCounter = disp::newGroup(g);
    roundCounter->name = "roundCounter";
    if (auto box = image(roundCounter, "bx_round")) {
        const double w = box->contentWidth(), bhx = box->contentHeight();
        // Leaves 20 units free at the left edge of the screen; the top of the box touches the
        // upper edge.
        box->setPosition(as.screen.left + w / 2 + 20, as.screen.top + bhx / 2);
        persistentLevelLabel = label(roundCounter, L("RIREVIDE_LEVEL") + " 1", box->x(), box->y() - 0.2 * bhx, 0.9 * w,
                                     popups::kit::fontBangoPro(), 30, kInk, "persistentLevelLabel");
        persistentRoundLabel = label(roundCounter, L("MG_EGGJAM_ROUND") + " 1", box->x(), box->y() + 0.15 * bhx, 0.9 * w,
                                     popups::kit::fontAndes(), 25, kInk, "persistentRoundLabel");
    }
    // 8. The quit button is the frame's (the same picture, scale and corner).
    // 9. The level card, just outside the left edge.
    roundGroup = disp::newGroup(g);
    roundGroup->name = "roundGroup";
    if (auto card = image(roundGroup, "bx_roundcard")) {
        const double w = card->contentWidth(), hh = card->contentHeight();
        // The card's right edge touches the left edge of the screen, so with the group's x at 0 it
        // is just out of sight. Slides move the group, and setting its x to 0 parks the card
        // again. The lower edge is at 465.
        card->setPosition(as.screen.left - w / 2, 465 - hh / 2);
        // slideLevelCard needs it for the card's width, and without it skips the slide.
        roundBackground = card;
        label(roundGroup, L("RIREVIDE_LEVEL"), card->x(), card->y() - 35, 0.9 * w, popups::kit::fontAndesExtraBold(), 25, kInk, "cardTitle");
        levelLabel = label(roundGroup, "1", card->x(), card->y() + 30, 0.9 * w, popups::kit::fontBangoPro(), 115, kInk, "levelLabel");
    }
    // 10. The anomaly banner.
    eggstreme = disp::newGroup(g);
    eggstreme->name = "eggstreme";
    // The group carries the position and its children sit at 0, 0, so the scaling in
    // showAnomalyBanner grows and shrinks the banner around its own center.
    eggstreme->setPosition(as.content.centerX, as.content.centerY + as.screen.top / 2);
    if (auto box = image(eggstreme, "bx_request_successful")) {
        box->setPosition(0, 0);
        label(eggstreme, L("RIREVIDE_EGGSTREME"), 0, 0, 0.9 * box->contentWidth(), popups::kit::fontBangoPro(), 30, kBannerInk,
              "eggstremeLabel");
    }
    eggstreme->setAlpha(0);
}

// ---- Per frame ----

void svRirevIde::updateStage() {
    if (gamelayer) gamelayer->update();
    auto app = game::context();
    const double t = app ? app->gtime : 0;
    constexpr double kDeg = std::numbers::pi / 180;
    // The alpha swings between 0 and 1, one full cycle for every 720 units of gtime.
    if (dancePlatformGlow) dancePlatformGlow->setAlpha(0.5 + 0.5 * std::cos(0.5 * t * kDeg));
    if (dancePlatformGlitter) {
        // The angle climbs from 0 to 90 degrees over 720 units of gtime, so the glitter grows and
        // then starts again. Above 0.9, reached at about 513, it drops to 0.01 and stays there
        // until the cycle begins anew.
        double k = std::sin(0.125 * std::fmod(t, 720) * kDeg);
        if (k > 0.9) k = 0.01;
        k = std::max(k, 0.01);  // never a degenerate scale
        dancePlatformGlitter->setScale(k, k);
    }
    if (jumping && actor) {
        // Gravity builds up and is itself added to the velocity, which is in units per frame. With
        // the default impulse of -14 and gravity of 60 at a thirtieth of a second, the velocities
        // are -12, -8, -2, 6 and 16, so the egg rises 22 and is back on the floor in the fifth
        // frame.
        jumpGravity += jumpBaseGravity * (app ? app->fdiff : 1.0 / 30);
        jumpVelocity += jumpGravity;
        actor->y += jumpVelocity;
        if (actor->y >= jumpBasePosition) {
            // Set exactly to the floor, because the last step can overshoot it.
            actor->y = jumpBasePosition;
            jumping = false;
        }
        // The scene's game layer draws the actor at its y on its next step.
    }
}

// ---- Lights ----

void svRirevIde::showLights(int zone, bool circle) {
    // Zones outside 1 to 4 are ignored, so the subtraction below cannot give an index outside the
    // arrays.
    if (zone < 1 || zone > pt::kZones) return;
    const size_t i = static_cast<size_t>(zone - 1);
    if (spotlights[i]) spotlights[i]->setVisible(true);
    if (statuelights[i]) statuelights[i]->setVisible(true);
    // The pattern's playback asks for the circle too; the level-complete chase lights only the
    // spotlights and statues.
    if (circle && highlights[i]) highlights[i]->setVisible(true);
}

void svRirevIde::hideLights(int zone, bool circle) {
    if (zone < 1 || zone > pt::kZones) return;
    const size_t i = static_cast<size_t>(zone - 1);
    if (spotlights[i]) spotlights[i]->setVisible(false);
    if (statuelights[i]) statuelights[i]->setVisible(false);
    if (circle && highlights[i]) highlights[i]->setVisible(false);
}

// Leaves the highlight circles alone, which is why pause() and showOutro hide those in loops of
// their own.
void svRirevIde::hideAllLights() {
    for (int z = 1; z <= pt::kZones; ++z) hideLights(z, false);
}

void svRirevIde::showPersistentTapCircles() {
    for (const auto& c : persistentcircles) {
        // An opposite fade still running would work against the new one on the same alpha.
        cancelTweens(c);
        tween(c, {{"alpha", tune.persistentCircleAlpha}}, 100);
    }
}

void svRirevIde::hidePersistentTapCircles() {
    for (const auto& c : persistentcircles) {
        cancelTweens(c);
        tween(c, {{"alpha", 0}}, 100);
    }
}

// Brings a circle back to full size and alpha. tapHighlight leaves it shrunk and fully
// transparent, so without this the next playback would switch on a circle that cannot be seen.
void svRirevIde::resetHighlight(int zone, bool hide) {
    if (zone < 1 || zone > pt::kZones) return;
    auto c = highlights[static_cast<size_t>(zone - 1)];
    if (!c) return;
    cancelTweens(c);
    c->setAlpha(1);
    c->setScale(1, 1);
    if (hide) c->setVisible(false);
}

void svRirevIde::resetHighlights(bool hide) {
    for (int z = 1; z <= pt::kZones; ++z) resetHighlight(z, hide);
}

// Expects a zone from 1 to 4: resetHighlight ignores others, but the index below does not.
void svRirevIde::tapHighlight(int zone) {
    resetHighlight(zone, false);
    auto c = highlights[static_cast<size_t>(zone - 1)];
    if (!c) return;
    c->setVisible(true);
    const double f = roundDurations().feedback;
    // With a feedback of 400 ms the circle swells to 1.3 in 20 ms, then shrinks to 0.9 over the
    // remaining 380 while it fades over the whole time. It ends together with the feedback event
    // that resets it.
    tween(c, {{"xScale", 1.3}, {"yScale", 1.3}}, 0.05 * f);
    tween(c, {{"xScale", 0.9}, {"yScale", 0.9}}, 0.95 * f, 0.05 * f);
    tween(c, {{"alpha", 0}}, f);
}

void svRirevIde::emitBlobs(int zone) {
    auto c = highlights[static_cast<size_t>(zone - 1)];
    if (!gamelayer || !c) return;
    // Drawn from the shared generator and not from rng, so the effect uses up none of the draws
    // that a seeded game repeats.
    const int count = static_cast<int>(util::random(10, 12));
    gamelayer->emit(tbl({{"classes", "parts.parttapblobs"},
                         {"x", c->x()},
                         {"y", c->y()},
                         {"rate", 5},
                         {"count", count},
                         {"offMin", arr({-40, 40, 0})},
                         {"offMax", arr({20, 20, 0})},
                         {"forMin", arr({-150, -350, 0})},
                         {"forMax", arr({150, -150, 0})},
                         {"gMin", arr({0, 500, 0})},
                         {"gMax", arr({0, 500, 0})},
                         {"scale", arr({0.3, 0.5})},
                         {"rot", util::random(-1, -5)}}));
}

void svRirevIde::showWrongTap(int zone) {
    if (zone < 1 || zone > pt::kZones) return;
    auto m = wrongtaps[static_cast<size_t>(zone - 1)];
    if (!m) return;
    cancelTweens(m);
    // The times follow the wait before the ending. With 1500 ms the mark swells for 75, settles
    // over the next 100, begins to fade at 750 and is gone at 1150, before the results open.
    const double w = tune.showEndResults;
    m->setAlpha(1);
    m->setScale(1, 1);
    tween(m, {{"xScale", 1.3}, {"yScale", 1.3}}, 0.05 * w);
    tween(m, {{"xScale", 1}, {"yScale", 1}}, 100, 0.05 * w);
    tween(m, {{"alpha", 0}}, 400, 0.5 * w);
}

void svRirevIde::reactToTap(int zone) {
    if (!actor) return;
    static const char* const moods[pt::kZones] = {"pattyTapUp", "pattyTapLeft", "pattyTapCenter", "pattyTapRight"};
    actor->setMood(moods[zone - 1]);
    eyesFollow(zone);
    if (zone == pt::ZoneUp) {
        // A jump in the air starts again from the floor with the full impulse.
        actor->y = jumpBasePosition;
        // Negative is upward, since y grows toward the floor.
        jumpVelocity = jumpBaseImpulse;
        // Cleared for each jump; gravity left over from the one before would pull the egg down
        // sooner.
        jumpGravity = 0;
        jumping = true;
    } else if (zone == pt::ZoneLeft) {
        // Left and right use the same strength with opposite signs; a tap on the center moves
        // nothing.
        actor->impulse(-tune.leanImpulse);
    } else if (zone == pt::ZoneRight) {
        actor->impulse(tune.leanImpulse);
    }
}

void svRirevIde::eyesFollow(int zone) {
    if (!actor || zone < 1 || zone > pt::kZones) return;
    // The circle serves only as a position, so it does not matter whether it is visible at the
    // time.
    if (auto c = highlights[static_cast<size_t>(zone - 1)]) actor->trackTarget2D(c->x(), c->y());
}

void svRirevIde::eyesStop() {
    // An empty target ends the following begun by eyesFollow.
    if (actor) actor->trackTarget(Value());
}

void svRirevIde::playCanned(const std::string& module) {
    // A missing or refused animation plays nothing; the game goes on by its own timers.
    if (!actor) return;
    // Loaded first as a test, so that only an animation that can be played is queued on the actor.
    if (addons::addonEggExpressions::load(module).isNil()) {
        Log::warn("rirevide: the animation {} cannot be played", module);
        return;
    }
    actor->queueAnimFile(module);
}

// ---- The level card, banner and labels ----

void svRirevIde::cancelSlide() {
    // Stops the card while it moves in or out. The hold between the two moves is a timed event and
    // is not touched here, so a caller that has to stop the whole slide also cancels the timed
    // events.
    if (transEvent) platform::engine().transitions.cancel(transEvent);
    transEvent = nullptr;
    if (roundGroup) {
        cancelTweens(roundGroup);
        roundGroup->setX(0);
    }
}

// Runs in three parts, each started by the one before: the card moves in, holds, moves out, and
// then setupRound begins the round. With the default times that takes 400 + 900 + 400 = 1700 ms.
void svRirevIde::slideLevelCard() {
    // Without a card no tween would finish and call setupRound, and the game would stand still, so
    // the round is set up directly.
    if (!roundGroup || !roundBackground) {
        setupRound();
        return;
    }
    const double w = roundBackground->contentWidth(), W = displayPixelWidth;
    roundGroup->setX(0);
    addons::playSound("swoosh3");
    std::weak_ptr<svRirevIde> weak = self();
    // With a screen 960 wide and a card 300 wide, the group moves to 630, which puts the card's
    // center in the middle. The way out goes to 1260, where its left edge has reached the right
    // edge of the screen.
    transEvent = tween(roundGroup, {{"x", W / 2 + w / 2}}, tune.slideIn, 0, "linear", [weak, w, W] {
        auto s = weak.lock();
        if (!s || s->destroyed()) return;
        s->transEvent = nullptr;
        // Goes through the timed events so that a pause or the end of the game cancels the second
        // half of the slide.
        s->createTimedEvent(s->tune.slideHold, [w, W](svRirevIde& v) {
            addons::playSound("swoosh2");
            std::weak_ptr<svRirevIde> wv = v.self();
            v.transEvent = tween(v.roundGroup, {{"x", W + w}}, v.tune.slideOut, 0, "linear", [wv] {
                auto t = wv.lock();
                if (!t || t->destroyed()) return;
                t->transEvent = nullptr;
                t->setupRound();
            });
        });
    });
}

void svRirevIde::showAnomalyBanner() {
    if (!eggstreme) return;
    cancelTweens(eggstreme);
    eggstreme->setScale(0.5, 0.5);
    eggstreme->setAlpha(0);
    // The four tweens are started together and follow one another by their delays: in until 300,
    // down to 0.7 until 600, back to full size until 900, then shrinking and fading out until
    // 1500.
    tween(eggstreme, {{"alpha", 1}, {"xScale", 1}, {"yScale", 1}}, 300, 0, "outCubic");
    tween(eggstreme, {{"xScale", 0.7}, {"yScale", 0.7}}, 300, 300, "inCubic");
    tween(eggstreme, {{"xScale", 1}, {"yScale", 1}}, 300, 600, "outCubic");
    tween(eggstreme, {{"alpha", 0}, {"xScale", 0.5}, {"yScale", 0.5}}, 600, 900, "inCubic");
}

// A null pulse only changes the text, as replay() does when it puts the label back to level 1.
void svRirevIde::setLevelLabel(const std::string& text, const pt::Tuning::Pulse* pulse) {
    if (!persistentLevelLabel) return;
    persistentLevelLabel->setText(text);
    cancelTweens(persistentLevelLabel);
    // A pulse stopped halfway would leave the label enlarged, so the scale is set back before a
    // new one begins.
    persistentLevelLabel->setScale(1, 1);
    if (pulse)
        util::transitions::pulse(persistentLevelLabel, tbl({{"scale", pulse->scale}, {"time", pulse->time}, {"iterations", pulse->iterations}}));
}

void svRirevIde::setRoundLabel(int round, const pt::Tuning::Pulse* pulse) {
    if (!persistentRoundLabel) return;
    persistentRoundLabel->setText(L("MG_EGGJAM_ROUND") + " " + std::to_string(round));
    cancelTweens(persistentRoundLabel);
    persistentRoundLabel->setScale(1, 1);
    if (pulse)
        util::transitions::pulse(persistentRoundLabel, tbl({{"scale", pulse->scale}, {"time", pulse->time}, {"iterations", pulse->iterations}}));
}

// ---- The level-complete show ----

void svRirevIde::playLevelWinSequence() {
    auto& as = AS();
    hidePersistentTapCircles();
    // The chase: every 200 ms the next zone of left, right, center, up shows its lights alone.
    chaseZone = 0;
    std::weak_ptr<svRirevIde> weak = self();
    // A chase timer from an earlier show is stopped first; overwriting the handle would leave it
    // running with no way to cancel it.
    if (lightTimer) platform::engine().timers.cancel(lightTimer);
    // Repeats until stopLevelWinSequence cancels it. It is not in the list of timed events, so
    // cancelTimedEvents does not stop it.
    lightTimer = platform::engine().timers.performWithDelay(
        200,
        [weak](const Value&) {
            auto s = weak.lock();
            if (!s || s->destroyed()) return;
            static const int order[pt::kZones] = {pt::ZoneLeft, pt::ZoneRight, pt::ZoneCenter, pt::ZoneUp};
            s->hideAllLights();
            // The remainder wraps the count, so after the fourth zone the chase begins again with
            // the left one.
            s->showLights(order[s->chaseZone % pt::kZones], false);
            ++s->chaseZone;
        },
        0);
    if (gamelayer)
        for (int i = 1; i <= 4; ++i) {
            // Each pass emits one picture of the blob sheet, frames 1 to 4; the even ones are
            // drawn about twice as large as the odd ones.
            const bool even = i % 2 == 0;
            gamelayer->emit(tbl({{"classes", "parts.partrisingblob"},
                                 {"x", as.content.centerX},
                                 {"y", as.screen.bottom},
                                 {"rate", 200},
                                 {"count", 5},
                                 {"offMin", arr({-as.screen.width / 2, 0, 0})},
                                 {"offMax", arr({as.screen.width / 2, 0, 0})},
                                 {"forMin", arr({-100, -500, 0})},
                                 {"forMax", arr({100, -250, 0})},
                                 {"scale", even ? arr({0.8, 1}) : arr({0.4, 0.6})},
                                 {"pargs", tbl({{"blendMode", "normal"}, {"frame", i}, {"wrap", false}})}}));
        }
    playCanned("data.animations.happy_jump");
    winSequencePlaying = true;
}

void svRirevIde::stopLevelWinSequence() {
    // Callers may come here with no show running, as roundEnd does after each round. Without this
    // check they would cut off the blobs of a tap and whatever animation the egg is playing.
    if (!winSequencePlaying) return;
    showPersistentTapCircles();
    if (lightTimer) platform::engine().timers.cancel(lightTimer);
    lightTimer = nullptr;
    hideAllLights();
    if (gamelayer) gamelayer->completeAllEmitters();
    if (actor && actor->animRunning()) actor->cancelAnim();
    winSequencePlaying = false;
}

// ---- The countdown ----

void svRirevIde::showGetReady() {
    // Reached from resume() while the state is still Paused, so the game stands still until the
    // countdown's callback lets it go on.
    std::weak_ptr<svRirevIde> weak = self();
    countdown.show(nullptr, [weak] {
        auto s = weak.lock();
        if (!s || s->destroyed()) return;
        s->destroyGetReady();
        s->playState = pt::Presenting;
        s->stepClock.arm(s->roundDurations().stepSeconds, s->nowSeconds());
        // Takes up the same level and round. A pause in round 1 therefore shows the level card
        // again, while later rounds go straight to their pattern.
        s->showSlidePopup(s->currentLevel, s->currentRound);
    });
}

// Drops all pending timed events and not just the countdown, so it has to be called before making
// any event that is meant to survive.
void svRirevIde::destroyGetReady() {
    cancelTimedEvents(false);
    countdown.clear();
}

}  // namespace minigames

/*
 * Writes or clears a line of text behind a moving ball that sheds sparkles, and supplies the edge,
 * emitter, option and polling helpers the effect is built from. For a known type, create measures
 * the text, lays out the ball's path and registers the effect as an updater. start sets tick, and
 * from then on step moves the ball along emitPath and turns its place into filter progress through
 * textEdges. When tick reaches time_, complete drops the filter and stops the emitter, and
 * colortick takes over for the colour phase. A set tick or colortick means that phase is running.
 */
#include "game/comps/effects/SparkleText.h"

#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/ui/particles/qvParticleBase.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "framework/qvl1100/qvApplicationBase.h"
#include "game/comps/effects/EffectTimeline.h"
#include "game/data/tuning/TweakHatchSequence.h"
#include "game/fx/particles.h"
#include "game/widgets/popups/toolkit.h"
#include "game/comps/effects/scriptplayer.h"
#include "platform/core/engine.h"
#include "platform/display/display.h"

namespace comps {

using platform::arr;
using platform::tbl;
using platform::Value;

// The clear rows hold the opposite of the way their front runs: they undo a reveal, so cleartoleft
// keeps filltoright's direction (1, 0) and takes progress from 1 back to 0. swipeEdges swaps their
// edges to match.
std::optional<SwipeDirection> getSwipeDirection(const std::string& type) {
    struct Row {
        const char* name;
        SwipeDirection d;
    };
    static const Row rows[] = {{"filltoright", {1, 0, 0, 1}},   {"filltoleft", {-1, 0, 0, 1}},
                               {"filltobottom", {0, 1, 0, 1}},  {"filltotop", {0, -1, 0, 1}},
                               {"cleartoleft", {1, 0, 1, 0}},   {"cleartoright", {-1, 0, 1, 0}},
                               {"cleartotop", {0, 1, 1, 0}},    {"cleartobottom", {0, -1, 1, 0}}};
    for (const Row& r : rows)
        if (type == r.name) return r.d;
    return std::nullopt;
}

SwipeEdges swipeEdges(const SwipeDirection& d, double cx, double cy, double w, double h) {
    SwipeEdges e;
    // Along the axis the wipe doesn't use, both edges stay at the centre, which keeps the emitter
    // in the middle of the box there.
    auto axis = [](double dir, double c, double half, double& start, double& end) {
        start = end = c;
        if (dir > 0) start = c - half, end = c + half;
        if (dir < 0) start = c + half, end = c - half;
    };
    axis(d.dx, cx, w, e.startX, e.endX);
    axis(d.dy, cy, h, e.startY, e.endY);
    // With cx 0 and w 100, filltoright runs from -100 to 100; cleartoleft has the same dx and
    // becomes 100 to -100 here.
    if (d.clears()) {
        std::swap(e.startX, e.endX);
        std::swap(e.startY, e.endY);
    }
    return e;
}

double swipeShare(const SwipeDirection& d, const SwipeEdges& e, double x, double y) {
    const double s = d.horizontal() ? e.startX : e.startY, t = d.horizontal() ? e.endX : e.endY;
    const double p = d.horizontal() ? x : y;
    // A box with no extent along the axis would divide by zero, so it is either wholly passed or
    // not passed at all.
    if (t == s) return p >= t ? 1 : 0;
    // Edges -100 and 100 with x = -50 give 50 / 200 = 0.25. For a wipe running the other way both
    // differences change sign, so the share still grows from 0 to 1. The clamp covers points
    // outside the box.
    return std::clamp((p - s) / (t - s), 0.0, 1.0);
}

std::shared_ptr<qvl1000::qvParticleEmitterBase> sparkleEmitter(qvl1000::qv2DLayer& layer, const SwipeDirection& d,
                                                                const SparkleEmitterSetup& setup) {
    BlobEmitterSetup b;
    b.rate = setup.rate;
    // omin and omax apply along the wipe; across it the sparkles spread over the whole height or
    // width of the box.
    b.ox0 = d.horizontal() ? setup.omin : -setup.halfW;
    b.ox1 = d.horizontal() ? setup.omax : setup.halfW;
    b.oy0 = d.horizontal() ? -setup.halfH : setup.omin;
    b.oy1 = d.horizontal() ? setup.halfH : setup.omax;
    b.g0 = setup.gmin;
    b.g1 = setup.gmax;
    b.dampMin = setup.dampMin;
    b.dampMax = setup.dampMax;
    b.pargs = setup.pargs;
    return blobEmitter(layer, b);
}

std::shared_ptr<qvl1000::qvParticleEmitterBase> blobEmitter(qvl1000::qv2DLayer& layer, const BlobEmitterSetup& setup) {
    Value o = tbl({{"name", setup.name},
                   {"rate", setup.rate},
                   {"emitDie", false},
                   {"autostart", false},
                   {"count", -1},
                   {"offMin", arr({setup.ox0, setup.oy0, 0})},
                   {"offMax", arr({setup.ox1, setup.oy1, 0})},
                   {"gMin", arr({0, setup.g0, 0})},
                   {"gMax", arr({0, setup.g1, 0})},
                   {"timek", layer.timek},
                   {"pargs", setup.pargs}});
    // Damping is passed on only as a pair; with a single bound given, neither is set.
    if (setup.dampMin && setup.dampMax) {
        o.set("dampenMin", *setup.dampMin);
        o.set("dampenMax", *setup.dampMax);
    }
    auto e = qvl1000::qvParticleEmitterBase::create(o);
    e->classes.push_back(qvl1000::qvParticleEmitterBase::classOf<fx::partblob>());
    layer.emit(e);
    return e;
}

platform::FillEffectPtr sparkleWipeFilter(const SwipeDirection& d, double smoothness, double progress) {
    return platform::makeRevealWipe(d.dx, d.dy, progress, smoothness);
}

// The direction is fixed when the filter is made, so it is ignored here.
void setSparkleWipeProgress(platform::FillEffect& f, const SwipeDirection&, double progress) {
    platform::setRevealWipeProgress(f, progress);
}

// A table with fewer than three entries yields the whole fallback. From three on, a missing alpha
// becomes 1 and not the fallback's: {1, 0.5, 0} over a fallback with alpha 0.3 gives alpha 1.
platform::Color colorOption(const Value& v, const platform::Color& fallback) {
    platform::Color c = fallback;
    if (!v.isTable() || v.length() < 3) return c;
    c.r = v[1].toNumber(c.r);
    c.g = v[2].toNumber(c.g);
    c.b = v[3].toNumber(c.b);
    c.a = v[4].toNumber(1);
    return c;
}

platform::EasingRaw easeOption(const Value& v) {
    if (!v.isString()) return nullptr;
    return platform::easingRawByName(v.str());
}

platform::TimerHandle pollUntilComplete(std::function<bool()> isComplete, std::function<void()> done) {
    // The callback must cancel the very timer that runs it, but that timer's handle exists only
    // once performWithDelay has returned. So the closure captures a shared slot, which the
    // assignment then fills.
    auto handle = std::make_shared<platform::TimerHandle>();
    *handle = platform::engine().timers.performWithDelay(
        100,
        [handle, isComplete = std::move(isComplete), done = std::move(done)](const Value&) {
            if (!isComplete()) return;
            // Cancelled before done runs, so this timer can't call done a second time.
            if (*handle) platform::engine().timers.cancel(*handle);
            handle->reset();  // the timer held itself through its handle
            if (done) done();
        },
        0);
    return *handle;
}

// ---- Sparkle text ----

std::shared_ptr<SparkleText> SparkleText::create(const Value& options) {
    auto s = std::make_shared<SparkleText>();
    s->x = options["x"].toNumber(0);
    s->y = options["y"].toNumber(0);
    s->group = platform::display::newGroup(options["parent"].as<platform::Group>());
    s->group->name = "sparkletext";
    s->group->setPosition(s->x, s->y);
    s->color_ = colorOption(options["color"], {1, 1, 1, 1});
    // Without an unrevealcolor both colours are equal, and the colour phase runs its time with no
    // visible change.
    s->unreveal_ = colorOption(options["unrevealcolor"], s->color_);
    s->time_ = options["time"].toNumber(1000);
    s->colortime_ = options["colortime"].toNumber(1000);
    s->ease_ = easeOption(options["ease"]);
    s->colorease_ = easeOption(options["colorease"]);
    s->smoothness_ = options["smoothness"].toNumber(0.05);
    s->hidewhendone_ = options["hidewhendone"].truthy();
    s->showwhendone_ = options["showwhendone"].truthy();
    if (Value f = options["oncomplete"]; f.isFunction()) s->oncomplete = [f] { f.call({}); };
    s->ball = platform::display::newImage(s->group, kBall);
    s->ball->setVisible(false);
    platform::TextOptions to;
    to.text = options["text"].toString("");
    to.font = options["font"].toString("native.systemFont");
    to.fontSize = options["size"].toNumber(64);
    to.align = "center";
    s->text = platform::display::newText(s->group, to);
    // A line longer than the room it is given (a language's longer words) is drawn smaller.
    if (const double room = options["maxwidth"].toNumber(0); room > 0 && s->text) popups::kit::fitToWidth(*s->text, room);
    s->setTextColor(s->unreveal_);
    s->direction = getSwipeDirection(options["type"].toString(""));
    // Leaves before the layer, filter and updater exist: the text stays in its unrevealed colour,
    // and start and hide do nothing because direction is empty. oncomplete isn't called, since
    // only complete starts its poll.
    if (!s->direction) {
        Log::error("invalid sparkle direction");
        s->transitionDone = true;
        return s;
    }
    const SwipeDirection& d = *s->direction;
    s->startprogress = d.startprogress;
    s->endprogress = d.endprogress;
    s->layer = qvl1000::qv2DLayer::create(
        tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(s->group))}, {"sort", false}, {"timek", 1}}));
    // Measured after any shrinking to maxwidth, so the edges fit the text as it is drawn.
    const double w = s->text->contentWidth() / 2, h = s->text->contentHeight() / 2;
    const double cx = s->text->x(), cy = s->text->y();
    s->textEdges = swipeEdges(d, cx, cy, w, h);
    s->emitPath = s->textEdges;
    // 5. The visible screen, in the group's coordinates; the path runs the type's own way.
    if (options["fullscreenwipe"].truthy()) {
        const auto& sc = AS().screen;
        const auto tl = s->group->contentToLocal(sc.left, sc.top), br = s->group->contentToLocal(sc.right, sc.bottom);
        // Only emitPath is stretched; textEdges stay, so the reveal waits until the ball gets to
        // the text. With a visible x range of -500 to 500, filltoright runs from -750 to 550. For
        // text between -200 and 200 the reveal then lasts from 550 / 1300 = 0.42 of the path to
        // 950 / 1300 = 0.73.
        SwipeEdges& p = s->emitPath;
        if (d.horizontal()) {
            const bool rightwards = p.endX >= p.startX;
            p.startX = rightwards ? tl.x - 250 : br.x + 250;
            p.endX = rightwards ? br.x + 50 : tl.x - 50;
        } else {
            const bool downwards = p.endY >= p.startY;
            p.startY = downwards ? tl.y - 50 : br.y + 50;
            p.endY = downwards ? br.y + 50 : tl.y - 50;
        }
    }
    namespace tw = ::data;
    SparkleEmitterSetup setup;
    setup.rate = options["rate"].toNumber(tw::tweak("SparkleTextPartSpawnRate"));
    setup.gmin = options["mingravity"].toNumber(tw::tweak("SparkleTextPartGravityMin"));
    setup.gmax = options["maxgravity"].toNumber(tw::tweak("SparkleTextPartGravityMax"));
    setup.omin = options["minoffset"].toNumber(-40);
    setup.omax = options["maxoffset"].toNumber(40);
    setup.halfW = w;
    setup.halfH = h;
    setup.dampMin = tw::tweak("SparkleTextPartVelDampMin");
    setup.dampMax = tw::tweak("SparkleTextPartVelDampMax");
    setup.pargs = tbl({{"sources", options["sources"].isNil() ? Value(fx::partblob::kImage) : options["sources"]},
                      {"scaleMin", tw::tweak("SparkleTextPartScaleMin")},
                      {"scaleMax", tw::tweak("SparkleTextPartScaleMax")},
                      {"alphaRate", options["alphaRate"].toNumber(tw::tweak("SparkleTextPartAlphaRate"))},
                      {"scaleRate", 0},
                      {"scaleSlow", 0},
                      {"ignoreall", true}});
    s->emitter = sparkleEmitter(*s->layer, d, setup);
    // The last position starts equal to the current one, so the first velocity covers just the
    // first frame's own movement.
    s->emittargetX = s->lastX_ = s->emitPath.startX;
    s->emittargetY = s->lastY_ = s->emitPath.startY;
    s->emitter->x = s->emittargetX;
    s->emitter->y = s->emittargetY;
    s->wipe_ = sparkleWipeFilter(d, s->smoothness_, s->startprogress);
    s->text->setFillEffect(s->wipe_);
    s->ball->setAlpha(0);
    s->ball->toFront();
    // Stays registered until destroy, since the colour phase and the fading sparkles still need
    // step after the wipe has ended.
    if (auto app = qvl1100::APP()) app->addUpdater(s);
    return s;
}

void SparkleText::setTextColor(const platform::Color& c) {
    if (text) text->setFillColor(c.r, c.g, c.b, 1);
}

void SparkleText::start(const Value& options, const std::weak_ptr<tutorial::scriptplayer>& listener) {
    if (destroyed_ || !direction || started_) return;
    started_ = true;
    const std::string done = options["events"]["done"].toString("");
    // The event is kept only if its player is alive now. The player is held weakly, so the effect
    // doesn't prolong its life.
    if (!done.empty() && listener.lock()) {
        doneEvent_ = done;
        player_ = listener;
    }
    tick = 0;
    ball->setVisible(true);
    ball->setAlpha(1);
    ball->setPosition(emittargetX, emittargetY);
    emitter->start();
}

void SparkleText::hide(const Value& options) {
    if (destroyed_ || !direction) return;
    started_ = true;  // runs once: no start after a hide
    platform::TransitionOptions o;
    o.time = options["time"].toNumber(500);
    platform::engine().transitions.to(group, {{"alpha", 0}}, std::move(o));
    reseteffects();
}

void SparkleText::reseteffects() {
    if (destroyed_) return;
    // After the wipe's end this cancels the wait for oncomplete; before it, clearing tick below
    // keeps complete from running. Either way the callback doesn't come.
    if (poll_) platform::engine().timers.cancel(poll_);
    poll_.reset();
    if (text) text->setFillEffect(platform::FillEffectPtr());
    wipe_.reset();
    tick.reset();
    colortick.reset();
    doneEvent_.clear();
    player_.reset();
    if (ball) platform::engine().transitions.cancel(ball);
    if (layer) {
        layer->destroyAllParticles({}, true, false);
        layer->update();  // the dead ones leave the layer's group now
    }
}

bool SparkleText::isComplete() const {
    if (!transitionDone) return false;
    // Sparkles are children of the layer's group, so an empty group means the last one is gone. A
    // missing layer counts as empty.
    return !layer || !layer->group() || layer->group()->numChildren() == 0;
}

void SparkleText::update() {
    auto app = qvl1100::APP();
    // With no application the frame lasts 0 ms, and both clocks stand still.
    step(app ? app->idiff : 0);
}

void SparkleText::complete() {
    platform::TransitionOptions o;
    o.time = data::tweak("SparkleTextBallFadeOutTime");
    platform::engine().transitions.to(ball, {{"alpha", 0}}, std::move(o));
    // Without the filter the text is drawn whole again, so after a clear type it stays hidden only
    // with hidewhendone. If both flags are set, showwhendone wins because it is applied last.
    text->setFillEffect(platform::FillEffectPtr());
    wipe_.reset();
    if (hidewhendone_) text->setAlpha(0);
    if (showwhendone_) text->setAlpha(1);
    if (emitter) emitter->stop();
    emitter.reset();
    transitionDone = true;
    // The poll gets a weak pointer, so waiting for the last sparkles doesn't keep the effect
    // alive.
    if (oncomplete) poll_ = pollUntilComplete(weak_from_this(), oncomplete);
}

void SparkleText::step(double frameMs) {
    if (destroyed_) return;
    group->setPosition(x, y);
    // Stepped whether or not a wipe is running; otherwise sparkles left over at the end would
    // never fade and isComplete would stay false.
    if (layer) {
        qvl1000::qvParticleBase::FrameScope frame;
        layer->update();
    }
    if (colortick) {
        colortick = std::min(*colortick + frameMs, colortime_);
        const double k = colorease_ ? colorease_(*colortick, colortime_, 0, 1) : timeline::easedProgress(*colortick, colortime_);
        // An unrevealed red of 0.2 and a final red of 1 at k = 0.25 give 0.75 * 0.2 + 0.25 * 1 =
        // 0.4.
        setTextColor({(1 - k) * unreveal_.r + k * color_.r, (1 - k) * unreveal_.g + k * color_.g,
                      (1 - k) * unreveal_.b + k * color_.b, 1});
        if (*colortick >= colortime_) colortick.reset();
    }
    if (!tick || !direction) return;
    // Clamped so that the last frame lands exactly on the end: at 992 of 1000 ms, a 16 ms frame
    // gives 1000, not 1008.
    tick = std::min(*tick + frameMs, time_);
    const double p = timeline::easedProgress(*tick, time_, ease_);
    emittargetX = (1 - p) * emitPath.startX + p * emitPath.endX;
    emittargetY = (1 - p) * emitPath.startY + p * emitPath.endY;
    if (emitter) {
        // Each sparkle takes the ball's velocity with it.
        const double secs = qvl1000::qvParticleBase::frameSeconds();
        // Distance since the last frame over the frame's seconds: 8 units in 0.016 s make 500
        // units a second. A frame of no length gives zero velocity instead of a division by zero.
        const double vx = secs > 0 ? (emittargetX - lastX_) / secs : 0, vy = secs > 0 ? (emittargetY - lastY_) / secs : 0;
        emitter->forMin = emitter->forMax = qvl1000::qvVector3(vx, vy, 0);
        emitter->x = emittargetX;
        emitter->y = emittargetY;
    }
    lastX_ = emittargetX;
    lastY_ = emittargetY;
    const double f = swipeShare(*direction, textEdges, emittargetX, emittargetY);
    // At f = 0.25 a fill type has progress 0.25 and a clear type 0.75.
    if (wipe_) setSparkleWipeProgress(*wipe_, *direction, (1 - f) * startprogress + f * endprogress);
    ball->setPosition(emittargetX, emittargetY);
    if (*tick < time_) return;
    complete();
    // The clocks are settled before the event goes out, so if a listener answers it by calling
    // hide, nothing here turns the colour phase back on. That phase first advances in the next
    // frame, as its block stands earlier in step.
    tick.reset();
    colortick = 0;
    if (auto pl = player_.lock(); pl && !doneEvent_.empty()) pl->raiseEvent(doneEvent_);
    doneEvent_.clear();
    player_.reset();
}

void SparkleText::destroy() {
    if (destroyed_) return;
    dead = true;
    // shared_from_this needs a living shared owner, so destroy must not be called from a
    // destructor.
    if (auto app = qvl1100::APP()) app->removeUpdater(shared_from_this());
    oncomplete = nullptr;
    if (ball) platform::engine().transitions.cancel(ball);
    if (group) platform::engine().transitions.cancel(group);
    // The poll took its own copy of the callback, so clearing oncomplete doesn't reach it.
    if (poll_) platform::engine().timers.cancel(poll_);
    poll_.reset();
    if (text) text->setFillEffect(platform::FillEffectPtr());
    if (layer) {
        layer->completeAllEmitters();
        layer->destroy();
    }
    layer.reset();
    emitter.reset();
    destroyed_ = true;
    if (group) group->removeSelf();
}

}  // namespace comps

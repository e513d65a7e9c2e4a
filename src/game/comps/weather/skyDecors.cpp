// The simple sky decors: flying saucer, rainbow, door in the sky, aurora, sunbeam, and the
// ambient effects of the weather records (a rainbow, drifting clouds, shooting stars, the white
// flash); the registry that the weather layer makes decors from.
#include <cmath>

#include "framework/qvl1000/utils/qvAppSize.h"
#include "framework/qvl1100/qvApplicationBase.h"
#include "game/context.h"
#include "game/addons/addonAudio.h"
#include "game/addons/addonEnvEffects.h"
#include "game/comps/weather/skyDecor.h"
#include "game/comps/weather/skyDecorsShared.h"
#include "game/comps/hud/spinner.h"
#include "game/util/random.h"
#include "game/vfx/whiteflash.h"
#include "platform/core/engine.h"
#include "platform/display/display.h"

namespace comps {

using platform::tbl;
using platform::Value;
namespace display = platform::display;

SkyDecor::~SkyDecor() = default;

double SkyDecor::frameSeconds() {
    auto app = qvl1100::APP();
    // An fdiff of zero or less takes the fallback too, so decors are not handed an empty or
    // backward step.
    return app && app->fdiff > 0 ? app->fdiff : 1.0 / 30;
}

void SkyDecor::destroy() {
    if (destroyed) return;
    // Set before the cancelling and the removal, so that callbacks reached from there find it set.
    // A subclass with clean-up of its own must do it before calling this, while the flag is still
    // false.
    destroyed = true;
    if (delayTimerHandle) platform::engine().timers.cancel(delayTimerHandle);
    delayTimerHandle = nullptr;
    for (auto& t : tweens)
        if (t) platform::engine().transitions.cancel(t);
    tweens.clear();
    if (ui) ui->removeSelf();
    ui = nullptr;
}

void reportTapped(const Value& event) {
    auto app = game::context();
    // Without an application context or its enveffects the tap is dropped silently.
    if (app && app->enveffects) app->enveffects->setEventTapped(event);
}

platform::TransitionHandle tweenTo(SkyDecor& d, const platform::DisplayObjectPtr& obj, platform::TweenProps props, double ms,
                                   std::function<void()> done, const char* easing) {
    // done usually captures a bare this. The wrapper locks the decor for the length of the call
    // and skips done once it is destroyed, so the capture stays valid. The decor must already be
    // held by a shared_ptr; otherwise the weak pointer is empty and done does not run.
    platform::TransitionOptions o;
    o.time = ms;
    o.easing = easing;
    std::weak_ptr<SkyDecor> weak = d.weak_from_this();
    if (done)
        o.onComplete = [weak, done](const platform::TweenablePtr&) {
            if (auto s = weak.lock(); s && !s->destroyed) done();
        };
    auto& tr = platform::engine().transitions;
    auto h = tr.to(obj, std::move(props), o);
    // Ended tweens are let go here: an endless hover would otherwise keep one handle per step.
    std::erase_if(d.tweens, [&tr](const platform::TransitionHandle& t) { return !t || !tr.isActive(t); });
    // Kept so that destroy can cancel a tween that is still running.
    d.tweens.push_back(h);
    return h;
}

// Runs fn after ms unless the decor has been destroyed. There is one handle per decor, and a new
// delay replaces it without cancelling the old timer, so call this when the last delay has fired
// or has been cancelled.
void afterMs(SkyDecor& d, double ms, std::function<void()> fn) {
    std::weak_ptr<SkyDecor> weak = d.weak_from_this();
    d.delayTimerHandle = platform::engine().timers.performWithDelay(ms, [weak, fn](const Value&) {
        auto s = weak.lock();
        if (!s || s->destroyed) return;
        // Cleared before fn runs, because fn may start the next delay and its new handle must not
        // be wiped.
        s->delayTimerHandle = nullptr;
        fn();
    });
}

namespace {

Value obj(const platform::GroupPtr& g) { return Value(std::static_pointer_cast<platform::Object>(g)); }

// ---- Flying saucer ----
class flyingsaucer : public SkyDecor {
public:
    const char* module() const override { return "flyingsaucer"; }
    struct Waypoint {
        double x, y, wait, time;
    };
    std::string flyingAudio;
    std::vector<Waypoint> waypoint;
    // Index of the waypoint the saucer waits at or is flying to. It wraps by the size of the list,
    // which build keeps from being empty.
    size_t currentwaypoint = 0;
    bool isDone = false, tapped = false;
    platform::ImageObjectPtr saucer;

    void build(const Value& options) override {
        flyingAudio = options["audio"].toString("evt_flyingsaucer");
        if (auto a = addons::addonAudio::service()) a->loadSound(flyingAudio);
        // The path is a table that counts from 1. An absent or empty one takes the default route
        // below.
        if (Value p = options["path"]; p.isTable() && p.length() > 0) {
            for (size_t i = 1; i <= p.length(); ++i) {
                Value w = p[static_cast<int>(i)];
                waypoint.push_back({w["x"].toNumber(), w["y"].toNumber(), w["wait"].toNumber(0), w["time"].toNumber(0)});
            }
        } else {
            // time belongs to the leg that leaves a waypoint. With these values the saucer waits 2
            // s where it appears, flies 3 s to (700, 100), waits 2 s, then flies 1 s to (100,
            // 100).
            waypoint = {{100, 100, 2000, 3000}, {700, 100, 2000, 1000}};
        }
        poof::load();
        saucer = display::newImage(ui, "art/neighborhood/goofhead.png");
        if (!saucer) return;
        const auto& as = AS();
        saucer->setPosition(as.content.centerX, as.content.centerY);
        std::weak_ptr<SkyDecor> weak = weak_from_this();
        saucer->addEventListener("touch", [weak](const Value& e) -> Value {
            // Casting an empty pointer gives an empty pointer, so the check below covers a decor
            // that is already gone.
            auto s = std::static_pointer_cast<flyingsaucer>(weak.lock());
            if (!s || s->destroyed) return true;
            if (e["phase"].toString("") == "ended") s->onTap();
            return true;
        });
        onProcessWaypoint();
        addons::playSound(flyingAudio);
    }
    // Down 25 units over 500 ms, up again, and so on until cancelled.
    void hover() {
        if (!saucer || tapped) return;
        // The resting height is read once and handed from step to step, so the bobbing does not
        // drift. From 100 it goes to 125, back to 100, and so on.
        hoverStep(saucer->y(), true);
    }
    void hoverStep(double y0, bool goingDown) {
        if (tapped || destroyed) return;
        tweenTo(*this, saucer, {{"y", goingDown ? y0 + 25 : y0}}, 500, [this, y0, goingDown] { hoverStep(y0, !goingDown); }, "inOutQuad");
    }
    void onProcessWaypoint() {
        if (tapped) return;
        hover();
        // A copy, because the delayed step needs this waypoint's time after currentwaypoint has
        // moved on.
        const Waypoint here = waypoint[currentwaypoint];
        afterMs(*this, here.wait, [this, here] {
            // Ends the hover, whose y tween would otherwise work against the flight. The flight
            // sets y itself, so it does not matter how low the saucer hung at that moment.
            platform::engine().transitions.cancel(saucer);
            currentwaypoint = (currentwaypoint + 1) % waypoint.size();
            const Waypoint& next = waypoint[currentwaypoint];
            tweenTo(*this, saucer, {{"x", next.x}, {"y", next.y}}, here.time, [this] { onProcessWaypoint(); }, "linear");
        });
    }
    void onTap() {
        if (tapped) return;
        // Set first: hoverStep and onProcessWaypoint check it and start nothing more.
        tapped = true;
        reportTapped(myEvent);
        poofAnimation(tbl({{"parent", obj(ui)}, {"x", saucer->x()}, {"y", saucer->y()}, {"xScale", 1}, {"yScale", 1}}));
        saucer->setVisible(false);
        saucer->removeEventListener("touch");
        // The waiting waypoint step does not check tapped, so it has to be cancelled before
        // afterMs below takes over the handle.
        if (delayTimerHandle) platform::engine().timers.cancel(delayTimerHandle);
        platform::engine().transitions.cancel(saucer);
        // The poof is drawn inside ui, which goes when the decor is removed, so completion waits a
        // second for it.
        afterMs(*this, 1000, [this] { isDone = true; });
    }
    bool hasCompletion() const override { return true; }
    bool isComplete() const override { return isDone; }
    void destroy() override {
        // Covers tweens by their target; the base then cancels the handles in the list. It has to
        // come first, since the base sets destroyed.
        if (saucer && !destroyed) platform::engine().transitions.cancel(saucer);
        SkyDecor::destroy();
    }
};

// ---- Rainbow ----
class rainbow : public SkyDecor {
public:
    const char* module() const override { return "rainbow"; }
    platform::ImageObjectPtr rainbow1, rainbow2;
    bool isDone = false, tapped = false;
    // The weather's own rainbow is scenery: no event to report, so no tap.
    bool ambient = false;
    void build(const Value& options) override {
        poof::load();
        const auto& as = AS();
        const double cx = as.content.centerX, cy = as.content.centerY;
        if (options["double"].truthy()) {
            // Made before the main bow, so it lies behind it. It sits 150 higher and fades in to
            // half strength over five seconds.
            rainbow2 = display::newImageRect(ui, "art/vfx/skyevents/rainbow_bow.png", 1140, 720);
            if (rainbow2) {
                rainbow2->setScale(1, 0.8);
                rainbow2->setPosition(cx, cy - 150);
                rainbow2->setAlpha(0);
                rainbow2->setHitTestable(false);
                rainbow2->setFillEffect(platform::makeFillEffect("filter.blurGaussian"));
                tweenTo(*this, rainbow2, {{"alpha", 0.5}}, 5000, nullptr, "inOutQuad");
            }
        }
        rainbow1 = display::newImageRect(ui, "art/vfx/skyevents/rainbow_bow.png", 1140, 720);
        if (!rainbow1) return;
        rainbow1->setScale(1, 0.8);
        rainbow1->setPosition(cx, cy);
        auto wipe = platform::makeFillEffect("filter.radialWipe");
        wipe->params->setVector("center", {0, 1});
        wipe->params->set("smoothness", 0.1);
        wipe->params->set("axisOrientation", 0);
        wipe->params->set("progress", 0.5);
        rainbow1->setFillEffect(wipe);
        platform::TransitionOptions o;
        o.time = 5000;
        o.easing = "inOutQuad";
        // The tween runs on the effect's parameters and not on a display object, so it bypasses
        // tweenTo. Its handle is added by hand to let destroy cancel it.
        tweens.push_back(platform::engine().transitions.to(wipe->params, {{"progress", 0}}, o));
        // Returns before the listener is added. isDone is set just by a tap, so the ambient
        // rainbow stays until the layer clears it.
        if (ambient) {
            rainbow1->setHitTestable(false);
            rainbow1->setAlpha(0.55);
            return;
        }
        std::weak_ptr<SkyDecor> weak = weak_from_this();
        rainbow1->addEventListener("touch", [weak](const Value& e) -> Value {
            auto s = std::static_pointer_cast<rainbow>(weak.lock());
            if (!s || s->destroyed) return true;
            if (e["phase"].toString("") == "ended") s->onTap();
            return true;
        });
    }
    void onTap() {
        if (tapped) return;
        tapped = true;
        reportTapped(myEvent);
        // Placed at the middle of the bow, not where the finger was.
        poofAnimation(tbl({{"parent", obj(ui)}, {"x", rainbow1->x()}, {"y", rainbow1->y()}, {"xScale", 1}, {"yScale", 1}}));
        rainbow1->setVisible(false);
        if (rainbow2) rainbow2->setVisible(false);
        rainbow1->removeEventListener("touch");
        // The bows are hidden at once, but the decor lives on for a second to show the poof.
        afterMs(*this, 1000, [this] { isDone = true; });
    }
    bool hasCompletion() const override { return true; }
    bool isComplete() const override { return isDone; }
};

// ---- Door in the sky ----
class doorinsky : public SkyDecor {
public:
    const char* module() const override { return "doorinsky"; }
    platform::ImageObjectPtr door;
    double tick = 0;
    void build(const Value&) override {
        door = display::newImage(ui, "art/vfx/skyevents/doorinsky.png");
        if (door) {
            door->setPosition(100, 100);
            door->setHitTestable(false);
        }
    }
    void update() override {
        // Ten ticks a second: the sideways sway of 1.5 units repeats about every 1.3 s and the
        // vertical one of 15 units about every 1.6 s. The position is worked out afresh from (100,
        // 100), so errors do not add up.
        tick += frameSeconds() * 10;
        if (door) door->setPosition(100 + 1.5 * std::sin(0.5 * tick), 100 + 15 * std::sin(0.4 * tick));
    }
};

// ---- Aurora ----
class auroraborealis : public SkyDecor {
public:
    const char* module() const override { return "auroraborealis"; }
    platform::ImageObjectPtr visual;
    void build(const Value&) override {
        visual = display::newImage(ui, "art/vfx/skyevents/auroraborealis.png");
        if (!visual) return;
        visual->setScale(2, 2);
        // At double scale the half-size equals the plain size, so this centre puts the top left
        // corner at the origin.
        visual->setPosition(visual->width(), visual->height());
        visual->setHitTestable(false);
    }
};

// ---- Sunbeam ----
class sunbeam : public SkyDecor {
public:
    const char* module() const override { return "sunbeam"; }
    platform::ImageObjectPtr sun;
    void build(const Value&) override {
        const auto& as = AS();
        sun = display::newImageRect(ui, "art/neighborhood/weather/sunny_sky.png", 1140, 720);
        if (!sun) return;
        // Shifts the centre by half of the screen's top edge: with a top of -40 the image moves up
        // 20.
        sun->setPosition(as.content.centerX, as.content.centerY + 0.5 * as.screen.top);
        sun->setHitTestable(false);
        sun->toFront();
        pulse(true);
    }
    void pulse(bool dim) {
        const double ms = dim ? util::random(2000, 3000) : util::random(1000, 2000);
        // The one tween of this decor has just ended, or none has started yet, so the list can be
        // emptied without cancelling.
        tweens.clear();
        // Alternates without end between 0.65 and full alpha, with the dimming slower than the
        // brightening. destroy breaks the chain.
        tweenTo(*this, sun, {{"alpha", dim ? 0.65 : 1.0}}, ms, [this, dim] { pulse(!dim); }, "inOutQuad");
    }
};

// ---- Drifting clouds (ambient) ----
class eventclouds : public SkyDecor {
public:
    const char* module() const override { return "eventclouds"; }
    std::vector<platform::ImageObjectPtr> clouds;
    std::vector<double> speeds;
    void build(const Value&) override {
        const auto& as = AS();
        for (int i = 0; i < 4; ++i) {
            auto c = display::newImage(ui, "art/neighborhood/weather/cloud.png");
            if (!c) continue;
            c->setHitTestable(false);
            const double s = 0.6 + 0.15 * i;
            c->setScale(s, s);
            // One cloud to each quarter of the width: on a screen from 0 to 960 they start at x
            // 72, 312, 552 and 792. The heights go 40, 175, 130 and 85 below the top, so
            // neighbours are not level.
            c->setPosition(as.screen.left + (i + 0.3) * (as.screen.right - as.screen.left) / 4, as.screen.top + 40 + 45 * ((i * 3) % 4));
            c->setAlpha(0.85);
            clouds.push_back(c);
            // Pushed together with its cloud, so the two lists keep matching indexes even when an
            // image fails to load. Larger clouds drift faster, from 6 to 15 units a second.
            speeds.push_back(6 + 3 * i);
        }
    }
    void update() override {
        const auto& as = AS();
        const double dt = frameSeconds();
        for (size_t i = 0; i < clouds.size(); ++i) {
            auto& c = clouds[i];
            c->setX(c->x() + speeds[i] * dt);
            // Wraps once the left edge has passed the right of the screen. The cloud comes back
            // with its right edge on the left border, so it does not pop into view.
            if (c->x() - c->contentWidth() / 2 > as.screen.right) c->setX(as.screen.left - c->contentWidth() / 2);
        }
    }
};

// ---- The white flash (ambient), the small effect wrapped in the contract ----
class whiteflashDecor : public SkyDecor {
public:
    const char* module() const override { return "whiteflash"; }
    std::shared_ptr<vfx::whiteflash> flash;
    void build(const Value&) override { flash = vfx::whiteflash::create(tbl({{"parent", obj(ui)}})); }
    void destroy() override {
        // The flash is ended before the base removes the group it was made in.
        if (flash && !destroyed) flash->destroy();
        flash = nullptr;
        SkyDecor::destroy();
    }
};

}  // namespace

// Declared here so that the registry needs neither class definition. The signatures must match the
// definitions in lightning.cpp and shootingstar.cpp.
std::shared_ptr<SkyDecor> makeLightning();
std::shared_ptr<SkyDecor> makeShootingStar(bool ambient);

const std::vector<std::string>& skyDecorModules() {
    // Kept by hand beside the chain in makeSkyDecor; a new module needs an entry in both.
    static const std::vector<std::string> m = {"flyingsaucer", "rainbow", "doorinsky", "auroraborealis", "sunbeam", "lightning",
                                               "shootingstar", "eventrainbow", "eventclouds", "eventshootingstar", "whiteflash"};
    return m;
}

std::shared_ptr<SkyDecor> makeSkyDecor(const std::string& module, const Value& options, const platform::GroupPtr& parent) {
    std::shared_ptr<SkyDecor> d;
    if (module == "flyingsaucer") d = std::make_shared<flyingsaucer>();
    else if (module == "rainbow") d = std::make_shared<rainbow>();
    else if (module == "eventrainbow") {
        auto r = std::make_shared<rainbow>();
        // build reads the flag, so it has to be set before build is called below.
        r->ambient = true;
        d = r;
    }
    else if (module == "doorinsky") d = std::make_shared<doorinsky>();
    else if (module == "auroraborealis") d = std::make_shared<auroraborealis>();
    else if (module == "sunbeam") d = std::make_shared<sunbeam>();
    else if (module == "eventclouds") d = std::make_shared<eventclouds>();
    else if (module == "whiteflash") d = std::make_shared<whiteflashDecor>();
    else if (module == "lightning") d = makeLightning();
    else if (module == "shootingstar") d = makeShootingStar(false);
    else if (module == "eventshootingstar") d = makeShootingStar(true);
    // An unknown name ends here, before a group is made, so nothing is left behind in the parent.
    if (!d) return nullptr;
    d->ui = display::newGroup(parent);
    d->ui->name = std::string("decor.") + module;
    // build comes last: it draws into ui and takes weak pointers, which needs the shared_ptr to
    // exist. Options that are not a table become an empty one, so lookups fall back to their
    // defaults.
    d->build(options.isTable() ? options : Value(platform::Table::make()));
    return d;
}

}  // namespace comps

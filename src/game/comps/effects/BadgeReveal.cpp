/*
 * Plays the reveal of a grade badge with glow, rays, ring and particles, and makes the badge a
 * button that opens the report card. create builds all parts hidden, writes the timeline and signs
 * the object up as an updater, so that each frame goes through update into step. step moves the
 * particles while updateparticles is set and the timeline while it runs; completedtimeline records
 * that the end was reached, or that show jumped there. The button stays disabled until
 * enableButton, and reseteffects disables it again. After destroy the group and layer are gone,
 * and destroyed_ turns later calls to step, hide and enableButton away.
 */
#include "game/comps/effects/BadgeReveal.h"

#include <cmath>

#include "framework/qvl1100/qvApplicationBase.h"
#include "game/art/sheets.h"
#include "game/data/tuning/TweakHatchSequence.h"
#include "game/fx/particles.h"
#include "game/util/random.h"
#include "game/data/shell.h"
#include "platform/core/engine.h"
#include "platform/display/display.h"

namespace comps {

using platform::Value;
using timeline::Track;
using timeline::TVal;

namespace {
constexpr const char* kGlowSheet = "art/menus/hatch/vfx_badge_glow";
constexpr const char* kMark = "art/menus/adoption/btn_more_info.png";
}  // namespace

// The match is exact and case-sensitive. "D" and "F" share one picture, and an unknown grade, such
// as "a" or an empty text, gets the one for "AA".
std::string gradeBadgeImage(const std::string& grade) {
    static const std::pair<const char*, const char*> table[] = {{"AA", "aa"}, {"A", "a"}, {"B", "b"},
                                                                {"C", "c"},   {"D", "f"}, {"F", "f"}};
    for (const auto& [g, file] : table)
        if (grade == g) return std::string("art/books/scrapbook/mpda_") + file + ".png";
    return "art/books/scrapbook/mpda_aa.png";
}

std::shared_ptr<BadgeReveal> BadgeReveal::create(const Value& options) {
    auto b = std::make_shared<BadgeReveal>();
    b->x = options["x"].toNumber(0);
    b->y = options["y"].toNumber(0);
    b->egg = options["egg"];
    b->group = platform::display::newGroup(options["parent"].as<platform::Group>());
    b->group->name = "badgereveal";
    b->group->setPosition(b->x, b->y);
    b->layer = qvl1000::qv2DLayer::create(platform::tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(b->group))},
                                                         {"sort", false}}));
    b->layer->group()->setVisible(false);
    // The button: the badge and the more-info mark in its lower right corner.
    b->buttonGroup = platform::display::newGroup(b->group);
    b->badge = platform::display::newImage(b->buttonGroup, gradeBadgeImage(options["badge"].toString("AA")));
    b->ellipses = platform::display::newImage(b->buttonGroup, kMark);
    // The object owns the button and the timeline, so their handlers hold it weakly; strong
    // pointers would keep it alive for ever.
    std::weak_ptr<BadgeReveal> weak = b;
    b->button = widgets::MakeButton(b->buttonGroup, platform::tbl({{"onRelease", platform::fn([weak](const platform::Args&) -> Value {
                                                                        auto s = weak.lock();
                                                                        // Without an egg there is no report to open, and the
                                                                        // press is not counted either.
                                                                        if (!s || s->egg.isNil()) return {};
                                                                        ++s->reportCardOpened;
                                                                        util::shell::openDialog("dialogReportCard",
                                                                                                platform::tbl({{"egg", s->egg}}));
                                                                        return {};
                                                                    })}}));
    // Measured while both pictures still lie centred on each other, so this is the size of the
    // badge with the mark inside it. For a width of 200 and a mark 40 wide, the mark's centre goes
    // to 100 - 20 = 80, flush with the edge.
    double gw = b->buttonGroup->contentWidth(), gh = b->buttonGroup->contentHeight();
    b->ellipses->setPosition(gw / 2 - b->ellipses->contentWidth() / 2, gh / 2 - b->ellipses->contentHeight() / 2);
    if (b->button) b->button->disable();
    // Rays, ring and glow from the glow sheet.
    auto sheet = art::newSheet(kGlowSheet);
    auto frame = [&](const platform::GroupPtr& parent, int f) {
        // Without the sheet, each part falls back to the whole picture file, so the pointers used
        // below are still filled.
        return sheet ? platform::display::newImage(parent, sheet, f) : platform::display::newImage(parent, std::string(kGlowSheet) + ".png");
    };
    b->rayGroup = platform::display::newGroup(b->group);
    struct RayRow {
        int frame;
        double rotation, x, y, alpha;
    };
    const RayRow rows[4] = {{2, 0, -125, 50, 1}, {3, 20, 110, 50, 0.3}, {4, 20, -125, -50, 1}, {5, -44, 70, -110, 1}};
    for (int i = 0; i < 4; ++i) {
        b->rays[i] = frame(b->rayGroup, rows[i].frame);
        b->rays[i]->setRotation(rows[i].rotation);
        b->rays[i]->setPosition(rows[i].x, rows[i].y);
        b->rays[i]->setAlpha(rows[i].alpha);
    }
    b->ring = frame(b->group, 6);
    b->glow = frame(b->group, 1);
    // The four rays are hidden through rayGroup, and buttonGroup itself stays visible: the badge
    // and the mark are switched one by one, because the mark appears only with enableButton.
    for (const platform::DisplayObjectPtr& o : {platform::DisplayObjectPtr(b->ring), platform::DisplayObjectPtr(b->glow),
                                                platform::DisplayObjectPtr(b->rayGroup), platform::DisplayObjectPtr(b->badge),
                                                platform::DisplayObjectPtr(b->ellipses)})
        o->setVisible(false);
    b->makeParticles();
    // The timeline.
    auto track = [](const platform::DisplayObjectPtr& o, const char* type, double s, double e, TVal from = {}, TVal to = {},
                    platform::EasingRaw ease = nullptr) {
        Track t;
        t.object = o;
        t.type = type;
        t.starttime = s;
        t.endtime = e;
        t.from = from;
        t.to = to;
        t.ease = ease;
        t.show = true;
        return t;
    };
    namespace ez = platform::easing;
    auto& tl = b->timeline.tracks;
    // Times are in milliseconds. The glow shrinks to 0.7 by 500, then swells from that same 0.7
    // between 700 and 1700, so its size does not jump. The badge appears at 900, just as the glow
    // starts to fade; the glow was added to the group later and lies above it, so the badge
    // emerges from under the light.
    tl.push_back(track(b->glow, "show", 0, 0));
    tl.push_back(track(b->glow, "scale", 0, 500, TVal::of(3, 3), TVal::of(0.7, 0.7), ez::inCubic));
    tl.push_back(track(b->glow, "alpha", 0, 600, TVal::num(0), TVal::num(1), ez::inCubic));
    tl.push_back(track(b->glow, "scale", 700, 1700, TVal::of(0.7, 0.7), TVal::of(3, 3), ez::outExpo));
    tl.push_back(track(b->glow, "alpha", 900, 1700, TVal::num(1), TVal::num(0), ez::outCubic));
    tl.push_back(track(b->rayGroup, "show", 500, 1500));
    tl.push_back(track(b->rayGroup, "alpha", 500, 800, TVal::num(0), TVal::num(1)));
    // This ray starts at 0.3 and rises to full strength while the whole group fades in, so it lags
    // behind the other three.
    tl.push_back(track(b->rays[1], "alpha", 500, 800, TVal::num(0.3), TVal::num(1)));
    tl.push_back(track(b->ring, "show", 800, 1500));
    tl.push_back(track(b->ring, "scale", 700, 1700, TVal::of(0.6, 0.6), TVal::of(2.3, 2.3), ez::outCubic));
    tl.push_back(track(b->ring, "alpha", 1200, 1700, TVal::num(1), TVal::num(0)));
    tl.push_back(track(b->rayGroup, "alpha", 1100, 1500, TVal::num(1), TVal::num(0)));
    tl.push_back(track(b->badge, "show", 900, 900));
    Track fn;
    fn.type = "function";
    // Start and end are equal, making this a single moment: the particles are released as the glow
    // begins to swell again.
    fn.starttime = fn.endtime = 700;
    fn.func = [weak] {
        if (auto s = weak.lock()) s->startparticles();
    };
    tl.push_back(fn);
    // Without an application nothing calls update, and the owner has to drive step itself.
    if (auto app = qvl1100::APP()) app->addUpdater(b);
    return b;
}

void BadgeReveal::makeParticles() {
    const double count = data::tweak("GradeBadgePartCount"), radius = data::tweak("GradeBadgePartSpawnRadius");
    const double speed = data::tweak("GradeBadgePartVelocity");
    // The count is cut to a whole number, so 12.7 makes 12 particles, and zero or less makes none.
    for (int i = 0; i < static_cast<int>(count); ++i) {
        double a = util::random() * 2 * M_PI, r = util::random() * radius;
        // The weight grows with the square of the distance: at half the radius w is 0.25, so that
        // particle starts at a quarter of the speed, while one near the centre hardly moves. The
        // same value serves as its mass.
        double w = (r / radius) * (r / radius);
        double ux = r > 0 ? std::cos(a) : 0, uy = r > 0 ? std::sin(a) : 0;
        auto p = fx::partblob::create(platform::tbl(
            {{"x", r * std::cos(a)},
             {"y", r * std::sin(a)},
             {"vx", ux * speed * w},
             {"vy", uy * speed * w},
             {"mass", w},
             {"gx", 0},
             {"gy", 0},
             {"timek", 1},
             {"pargs", platform::tbl({{"sources", fx::partblob::kImage},
                                      {"scaleMin", data::tweak("GradeBadgePartScaleMin")},
                                      {"scaleMax", data::tweak("GradeBadgePartScaleMax")},
                                      {"alphaRate", data::tweak("GradeBadgePartAlphaRate")},
                                      {"scaleRate", 0},
                                      {"scaleSlow", 0},
                                      {"blendMode", "normal"},
                                      {"ignoreall", true}})}}));
        layer->add(p);
    }
}

// Removes the particles for good rather than pausing them; makeParticles would have to run again
// before startparticles had any to show. Once destroy has dropped the layer, only the flag is
// cleared.
void BadgeReveal::clearParticles() {
    if (layer) {
        layer->destroyAllParticles({}, true);
        layer->update();  // takes the dead ones out now: the layer is not stepped again
        layer->group()->setVisible(false);
    }
    updateparticles = false;
}

void BadgeReveal::startparticles() {
    if (!layer) return;
    layer->group()->setVisible(true);
    updateparticles = true;
}

// Skips the animation: the timeline stops where it is and the badge is shown at once. The button
// is left as it was, so enableButton is still a separate step.
void BadgeReveal::show() {
    timeline.tick.reset();
    clearParticles();
    updateparticles = false;
    completedtimeline = true;
    badge->setVisible(true);
}

// The group fades over the given time, but the button, the particles and the timeline stop
// immediately.
void BadgeReveal::hide(double time) {
    if (destroyed_) return;
    platform::TransitionOptions o;
    o.time = time;
    platform::engine().transitions.to(group, {{"alpha", 0}}, std::move(o));
    reseteffects();
}

void BadgeReveal::reseteffects() {
    if (button) button->disable();
    // A fade still running would go on changing the mark's alpha after the reset. It stops at
    // whatever value it has reached, and enableButton starts again from 0.
    if (markFade_) platform::engine().transitions.cancel(markFade_);
    markFade_ = nullptr;
    timeline.tick.reset();
    clearParticles();
    completedtimeline = false;
}

void BadgeReveal::enableButton() {
    if (destroyed_) return;
    ellipses->setVisible(true);
    // Made visible but fully clear first, so the mark does not flash before its fade. The button
    // already works while the fade runs, and markFade_ is kept so that reseteffects and destroy
    // can cancel it.
    ellipses->setAlpha(0);
    platform::TransitionOptions o;
    o.time = 250;
    markFade_ = platform::engine().transitions.to(ellipses, {{"alpha", 1}}, std::move(o));
    if (button) button->enable();
}

void BadgeReveal::update() {
    auto app = qvl1100::APP();
    // Without an application the step is 0 ms: the position is still applied, but no time passes
    // for the timeline.
    step(app ? app->idiff : 0);
}

void BadgeReveal::step(double frameMs) {
    if (destroyed_) return;
    // Applied every frame, so the badge is moved by writing x and y; a position set directly on
    // the group is overwritten here.
    group->setPosition(x, y);
    // The particles go before the timeline, so those released by its function track make their
    // first move in the next frame.
    if (updateparticles && layer) layer->update();
    if (timeline.running() && timeline.step(frameMs, binding_)) completedtimeline = true;
}

void BadgeReveal::destroy() {
    if (destroyed_) return;
    // Set before the clean-up, so a second call returns at the top.
    destroyed_ = true;
    dead = true;
    // shared_from_this needs a living shared owner, so destroy must be called while one exists and
    // not from a destructor.
    if (auto app = qvl1100::APP()) app->removeUpdater(shared_from_this());
    // The fade is cancelled before the group that holds the mark is removed, so it does not run on
    // for a removed object.
    if (markFade_) platform::engine().transitions.cancel(markFade_);
    if (layer) {
        layer->completeAllEmitters();
        layer->destroy();
    }
    layer = nullptr;
    if (group) group->removeSelf();
    group = nullptr;
    button = nullptr;
}

}  // namespace comps

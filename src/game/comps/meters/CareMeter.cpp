/*
 * Draws one egg stat as a tank whose fill slides behind a mask, green above a red threshold and
 * red at or below it. init builds the parts and registers an egg attribute listener; from then on
 * the listener and update both end in setValue, which places the fill, picks the colour and starts
 * the drip. A change that carries a delta also goes out as an event asking for flying icons, and
 * the callbacks in that event bring each finished icon back to the meter's frame. iconCount ties
 * the two ends together: it rises when icons are requested and falls as each reports done.
 */
#include "game/comps/meters/CareMeter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "framework/Lumarind/lmLog.h"
#include "game/data/models/modelEgg.h"
#include "game/fx/parteggattribute.h"
#include "game/data/models/modelSession.h"
#include "game/util/random.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"
#include "platform/display/display.h"

namespace comps {

using platform::tbl;
using platform::Value;
namespace disp = platform::display;

namespace {

constexpr const char* kMaxSound = "caring_meter_max";
// Distance the drop travels downwards from the frame's lower edge, where dropStartY_ places it.
constexpr double kDropFall = 32;

// Pads a size to the two digits used in the art file names, so 3 becomes "03".
std::string two(int n) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", n);
    return b;
}

// Looks for the stat directly on the body first, then under "stats". When neither holds it,
// callers read their numeric defaults from the result.
Value statFamily(const std::string& stat, const gauges::GaugeEgg& egg) {
    Value body = egg.body();
    Value f = body[stat.c_str()];
    if (!f.isTable()) f = body["stats"][stat.c_str()];
    return f;
}

}  // namespace

// Built once, on the first call, so later changes to the gauge table are not picked up.
const std::array<CareMeter::SizeRecord, 8>& CareMeter::sizes() {
    static const std::array<SizeRecord, 8> s = [] {
        // The table's sizes; a missing or damaged row keeps the size the art was drawn for.
        std::array<SizeRecord, 8> out = builtInSizes();
        Value rows = gauges::gaugeTable()["meterSizes"];
        for (int i = 1; rows.isTable() && i <= static_cast<int>(rows.length()); ++i) {
            Value r = rows[i];
            // The row names its own size, so rows may come in any order, and a later row for the
            // same size replaces an earlier one.
            const int n = static_cast<int>(r["size"].toNumber(0));
            const double w = r["width"].toNumber(0), h = r["height"].toNumber(0), e = r["emptyOffset"].toNumber(-1);
            // Written as negated comparisons so that NaN is rejected too. A missing emptyOffset
            // reads as -1 and fails, while an explicit 0 is accepted.
            if (n < 1 || n > 8 || !(w > 0) || !(h > 0) || !(e >= 0)) {
                Log::error("CareMeter: meter size row {} is damaged", i);
                continue;
            }
            out[static_cast<size_t>(n - 1)] = {w, h, e};
        }
        return out;
    }();
    return s;
}

std::array<CareMeter::SizeRecord, 8> CareMeter::builtInSizes() {
    static const std::array<SizeRecord, 8> s{{{64, 100, 40},
                                               {64, 114, 55},
                                               {64, 127, 69},
                                               {64, 142, 84},
                                               {64, 156, 98},
                                               {64, 170, 112},
                                               {64, 190, 128},
                                               {128, 308, 232}}};
    return s;
}

std::string CareMeter::artName(const std::string& stat) {
    Value art = gauges::gaugeTable()["stats"][stat.c_str()]["art"];
    return art.isString() ? art.str() : stat == "food" ? "hunger" : stat;
}

// An icon named in the gauge table wins; otherwise the path is built from the art name. Without
// table entries, a loss of "food" gives "art/menus/meter/icon_hunger_red.png".
std::string CareMeter::iconFor(const std::string& stat, bool gain) {
    Value icon = gauges::gaugeTable()["stats"][stat.c_str()][gain ? "gain" : "loss"];
    return icon.isString() ? icon.str() : "art/menus/meter/icon_" + artName(stat) + (gain ? "_green.png" : "_red.png");
}

double CareMeter::getMaxValue(const std::string& stat, const gauges::GaugeEgg& egg) {
    const double m = statFamily(stat, egg)["max"].toNumber(0);
    return std::isfinite(m) ? m : 0;
}

// Takes the step after the base step, rounded down: with no baseidx that is steps[2], and a val of
// 12.7 gives 12. A missing step gives 0, which leaves only an empty meter red.
double CareMeter::getRedThreshold(const std::string& stat, const gauges::GaugeEgg& egg) {
    Value f = statFamily(stat, egg);
    const int base = static_cast<int>(f["baseidx"].toNumber(1));
    const double v = f["steps"][base + 1]["val"].toNumber(0);
    return std::isfinite(v) ? std::floor(v) : 0;
}

// A mode from 1 to 8 is used as the size itself. Otherwise the steps are walked from the last down
// to the first one the stat's maximum reaches: with steps 0, 50, 100 and a maximum of 80 the size
// is 2. The result is capped at 7, so size 8 comes only from an explicit mode. An unreadable step
// counts as infinity and is passed over.
int CareMeter::getMeterSize(const std::string& stat, const gauges::GaugeEgg& egg, int mode) {
    if (mode >= 1 && mode <= 8) return mode;
    Value steps = data::models::appSession()["eggMeterSizes"][stat.c_str()]["steps"];
    const double max = getMaxValue(stat, egg);
    for (int i = static_cast<int>(steps.length()); i >= 1; --i)
        if (steps[i].toNumber(INFINITY) <= max) return std::min(i, 7);
    return 1;
}

gauges::GaugeEgg CareMeter::createDummyEgg(const std::string& stat) {
    gauges::GaugeEgg e = gauges::GaugeEgg::sample({});
    const double half = std::floor(getMaxValue(stat, e) / 2);
    // The extra keeps the sample in the upper half: a maximum of 100 gives 50 plus a draw from the
    // range 1 to 50. Below a half of 1 that range would be empty, so no draw is made.
    const double extra = half >= 1 ? static_cast<double>(util::random(1, half)) : 0;
    e.sampleData.set(stat, half + extra);
    return e;
}

// Turns the size of a change, whatever its sign, into a number of icons. With a divisor of 5 and
// limits 1 and 10, a delta of -23 gives floor(4.6) = 4 icons, and a delta of 2 is raised to 1. The
// minimum is itself held to the maximum, so the upper limit wins if the tuning has them crossed.
int CareMeter::iconCountFor(double delta) {
    const double div = gauges::positiveTuning("attrIconsDiv", kIconsDiv);
    const double mx = gauges::positiveTuning("attrIconsMax", kIconsMax);
    const double mn = std::min(gauges::positiveTuning("attrIconsMin", kIconsMin), mx);
    double n = std::floor(std::fabs(delta) / div);
    if (!std::isfinite(n)) n = mx;
    return static_cast<int>(std::max(mn, std::min(mx, n)));
}

void CareMeter::init(const Value& options) {
    if (initd) return;
    qvl1000::qvSpriteBase::init(options);
    stat = options["stat"].toString("mood");
    if (auto model = options["egg"].as<data::models::modelEgg>()) egg = gauges::GaugeEgg::of(model);
    else egg = createDummyEgg(stat);
    mode = static_cast<int>(options["mode"].toNumber(0));
    size = getMeterSize(stat, egg, mode);
    const SizeRecord& sz = sizes()[static_cast<size_t>(size - 1)];
    maxValue = getMaxValue(stat, egg);
    if (!(maxValue > 0)) maxValue = 1;  // a body without the stat: an empty meter, never a division by 0
    redThreshold = getRedThreshold(stat, egg);
    emptyOffset = sz.emptyOffset;
    gauges::loadSound(kMaxSound);
    auto g = group();
    g->name = "CareMeter_" + stat;
    const std::string n = two(size);
    // The size 8 window is twice as wide as the others, and the background and threshold images
    // are shared by all sizes, so they are stretched. Mask and frames have a file per size and
    // need no scaling.
    const double big = size == 8 ? 2 : 1;
    // The masked window: background, green fill, red fill, marker.
    fillMaskGroup = disp::newGroup(g);
    fillMaskGroup->name = "fillMaskGroup";
    fillMaskGroup->setMask(disp::newMask("art/menus/meters/mask_meter_" + n + ".png"));
    back = disp::newImage(fillMaskGroup, "art/menus/meters/meter_back.png");
    back->setScale(big, big);
    // Each fill is a group holding a window-sized rectangle and a 2-unit line flush with its top
    // edge, so setValue can move both by setting the group's y.
    auto makeFill = [&](double r, double gr, double b, double lr, double lg, double lb) {
        auto fg = disp::newGroup(fillMaskGroup);
        auto rect = disp::newRect(fg, 0, 0, sz.width, sz.height);
        rect->setFillColor(r, gr, b);
        auto line = disp::newRect(fg, 0, -sz.height / 2 + 1, sz.width, 2);
        line->setFillColor(lr, lg, lb);
        return fg;
    };
    green.fillGroup = makeFill(0.357, 0.812, 0.251, 0.275, 0.659, 0.184);
    green.fillGroup->name = "greenFill";
    red.fillGroup = makeFill(0.898, 0.255, 0.349, 0.69, 0.129, 0.271);
    red.fillGroup->name = "redFill";
    thresholdLines = disp::newImage(fillMaskGroup, "art/menus/meters/meter_threshold.png");
    thresholdLines->setScale(big, big);
    thresholdLines->name = "threshold";
    // The frames above the window, the drop behind everything.
    const std::string art = "art/menus/meters/meter_" + artName(stat);
    green.meter = disp::newImage(g, art + "_green_" + n + ".png");
    red.meter = disp::newImage(g, art + "_red_" + n + ".png");
    frameHeight = green.meter->height();
    growthDrop = disp::newImage(g, "art/menus/meters/drop_green.png");
    growthDrop->name = "growthDrop";
    g->insert(1, growthDrop);
    growthDrop->setVisible(false);
    // The frame's lower edge is at the given y.
    y = options["y"].toNumber(0) - frameHeight / 2;
    x = options["x"].toNumber(0);
    g->setPosition(x, y);
    // Uses the same mapping as the fill in setValue, shifted to the window's top, so the line sits
    // where the fill's surface is at the threshold. For size 1 (height 100, emptyOffset 40) and a
    // threshold of 25 out of 100: 0.75 * 40 - 50 = -20.
    thresholdLines->setY((1 - redThreshold / maxValue) * emptyOffset - sz.height / 2);
    dropStartY_ = frameHeight / 2;
    growthDrop->setPosition(2, dropStartY_);
    // The listener holds only a weak pointer, so being registered does not keep the meter alive.
    std::weak_ptr<CareMeter> weak = std::static_pointer_cast<CareMeter>(shared_from_this());
    listener_ = platform::runtime().addEventListener("evtEggAttribute", [weak](const Value& e) -> Value {
        if (auto m = weak.lock(); m && !m->destroyed()) m->evtEggAttribute(e);
        return {};
    });
    // Sets the baseline that update compares against; without it the first difference for a
    // sleeping egg would not be a real change.
    eggvalue = egg.stat(stat);
    setValue(eggvalue);
}

void CareMeter::update() {
    if (destroyed()) return;
    qvl1000::qvSpriteBase::update();
    auto g = group();
    // Energy changes during sleep are noticed here by comparison and turned into icons. While the
    // meter is hidden eggvalue stays put, so the change gathered meanwhile goes out as one
    // difference if the meter is shown again during sleep.
    if (egg.status() == "sleeping" && stat == "energy" && g && g->isVisible()) {
        const double now = egg.stat("energy");
        if (now != eggvalue) {
            const double diff = now - eggvalue;
            eggvalue = now;
            sendAttributeIconEmitEvent(diff);
        }
    }
    setValue(egg.stat(stat));
}

void CareMeter::showVisuals(const std::string& c) {
    colour = c;
    const bool isGreen = c == "green";
    green.fillGroup->setVisible(isGreen);
    green.meter->setVisible(isGreen);
    red.fillGroup->setVisible(!isGreen);
    red.meter->setVisible(!isGreen);
    if (isGreen) thresholdLines->setFillColor(1, 1, 1);
    else thresholdLines->setFillColor(0.686, 0.216, 0.271);
}

// Moves the meter to a level. A non-finite level is ignored and leaves everything as it was. value
// keeps the level clamped to 0..maxValue, while currentValue keeps it as given.
void CareMeter::setValue(double v) {
    if (destroyed() || !std::isfinite(v)) return;
    const double clamped = std::clamp(v, 0.0, maxValue);
    value = clamped;
    // A level exactly on the threshold counts as red.
    const std::string c = clamped > redThreshold ? "green" : "red";
    if (c != colour) showVisuals(c);
    // Both signals need a previous level, so the first one set triggers neither. They react to a
    // crossing, not a state: going from 120 to 110 with a maximum of 100 does not repeat the full
    // sound.
    if (currentValue) {
        if (c == "green" && *currentValue <= redThreshold)
            platform::runtime().dispatchEvent(tbl({{"name", "evtMeterTurnedGreen"}, {"meter", stat}}));
        if (*currentValue < maxValue && clamped == maxValue) gauges::playSound(kMaxSound);
    }
    currentValue = v;
    // A full meter gives offset 0 and an empty one emptyOffset; half full at size 1 gives 20. Only
    // the fill being shown is moved, since the hidden one gets its position when its colour
    // returns.
    const double offset = (1 - clamped / maxValue) * emptyOffset;
    (c == "green" ? green : red).fillGroup->setY(offset);
    // With no drop moving and no pause running, this starts the drip cycle, which is also how it
    // resumes after a spell in the red.
    if (!dripTransition && !timerDripDelay) startDripTransition();
}

// Runs one drop and schedules the next, for as long as the level is above the threshold. Size 8
// has no drip.
void CareMeter::startDripTransition() {
    if (destroyed() || size == 8 || dripTransition || !currentValue || *currentValue <= redThreshold) return;
    const double span = maxValue - redThreshold;
    // The pause grows with the level, from 3 seconds just above the threshold to 5 at the maximum.
    // With a threshold of 20, a maximum of 100 and a level of 60, r is 0.5 and the pause 4000 ms.
    const double r = span > 0 ? std::clamp((*currentValue - redThreshold) / span, 0.0, 1.0) : 1;
    const double pause = 3000 + std::floor(2000 * r);
    ++drips;
    growthDrop->setPosition(2, dropStartY_);
    growthDrop->setScale(0.1, 0.1);
    growthDrop->setVisible(true);
    std::weak_ptr<CareMeter> weak = std::static_pointer_cast<CareMeter>(shared_from_this());
    platform::TransitionOptions grow;
    grow.time = 400;
    dripTransition = platform::engine().transitions.to(growthDrop, {{"xScale", 1}, {"yScale", 1}}, grow);
    platform::TransitionOptions fall;
    fall.time = 300;
    // Starts the fall just after the 400 ms growth, so the drop is full size before it moves.
    fall.delay = 401;
    fall.onComplete = [weak, pause](const platform::TweenablePtr&) {
        auto m = weak.lock();
        if (!m || m->destroyed()) return;
        // Must be cleared before the next round, because startDripTransition returns at once while
        // a transition is held.
        m->dripTransition.reset();
        if (gauges::tuningFlag("CARE_METER_PLAY_DRIP_SFX")) gauges::playSound("pop2");
        m->growthDrop->setVisible(false);
        m->timerDripDelay = platform::engine().timers.performWithDelay(pause, [weak](const Value&) {
            auto mm = weak.lock();
            if (!mm || mm->destroyed()) return;
            // Left set, this handle would stop setValue from restarting the drip once the level
            // has been red.
            mm->timerDripDelay.reset();
            mm->startDripTransition();
        });
    };
    dripTransition = platform::engine().transitions.to(growthDrop, {{"y", dropStartY_ + kDropFall}}, fall);
}

void CareMeter::evtEggAttribute(const Value& event) {
    // A change of another egg is none of this meter's business.
    if (auto other = event["egg"].as<data::models::modelEgg>(); other && other != egg.model) return;
    // The egg may also be given as an id string. An event with no egg at all passes both checks
    // and applies to this meter.
    if (event["egg"].isString() && event["egg"].toString() != egg.id()) return;
    const bool hasDelta = !event["delta"].isNil();
    if (hasDelta && event["eggstat"].toString() == stat) sendAttributeIconEmitEvent(event["delta"].toNumber(0));
    // With a delta the level is moved here only if the tuning flag asks for it; otherwise the next
    // update brings it in.
    if (!hasDelta || gauges::tuningFlag("attrIconsImmediateSync")) {
        eggvalue = egg.stat(stat);
        setValue(eggvalue);
    }
}

// Asks for icons through an event, keeping the number in flight within the tuned maximum. A change
// that finds no room gets no icons, but the level is read from the egg and is not affected.
void CareMeter::sendAttributeIconEmitEvent(double delta) {
    if (!std::isfinite(delta)) return;
    const int maxIcons = static_cast<int>(gauges::positiveTuning("attrIconsMax", kIconsMax));
    int n = iconCountFor(delta);
    if (!iconCount) {
        Log::debug("creating self.iconCount");
        iconCount = 0;
    } else if (*iconCount >= maxIcons) {
        Log::debug("too many active attribute icons prevent further creation");
        return;
    }
    if (*iconCount + n > maxIcons) {
        const int first = n;
        n = maxIcons - *iconCount;
        Log::debug("Limiting new icons from: {}to: {}", first, n);
    }
    *iconCount += n;
    // Divided after the trimming, so the icons still add up to the whole change. With a limit of
    // 10 and 8 in flight, a delta of 12 that wanted 4 icons gets 2, worth 6 each.
    const double each = delta / n;
    std::weak_ptr<CareMeter> weak = std::static_pointer_cast<CareMeter>(shared_from_this());
    Value emit = platform::fn([weak](const platform::Args& a) -> Value {
        if (auto m = weak.lock()) m->attributeEmitCB(a.size() > 0 ? a[0] : Value());
        return {};
    });
    Value done = platform::fn([weak](const platform::Args& a) -> Value {
        if (auto m = weak.lock()) m->onIconDone(a.size() > 0 ? a[0] : Value(), a.size() > 1 && a[1].truthy());
        return {};
    });
    platform::runtime().dispatchEvent(tbl({{"name", "evtEggAttributeChange"},
                                           {"emitcb", emit},
                                           {"donecb", done},
                                           {"value", each},
                                           {"rate", kIconRate},
                                           {"icon", iconFor(stat, each > 0)},
                                           {"count", n},
                                           {"attr", stat},
                                           {"eggid", egg.id()}}));
}

// Gives the frame's centre in content coordinates; before the frame exists it falls back to the
// stored x and y.
platform::Point CareMeter::frameCentre() const {
    if (!green.meter) return {x, y};
    return green.meter->localToContent(0, 0);
}

// Releases one place in iconCount, then flies the icon to the frame. The count drops before any
// early return, so an icon whose object is already gone still frees its place.
void CareMeter::onIconDone(const Value& icon, bool touched) {
    if (iconCount) {
        *iconCount -= 1;
        if (*iconCount < 0) Log::debug("destoryed more icons then were created!");
    }
    if (destroyed()) return;
    // The icon is the particle itself, else its record {value, ui, die}.
    auto particle = icon.as<fx::parteggattribute>();
    platform::DisplayObjectPtr obj = particle ? platform::DisplayObjectPtr(particle->group()) : icon["ui"].as<platform::DisplayObject>();
    if (!obj || obj->isRemoved()) return;
    // A touched icon leaves at once; the others wait a random moment, so they do not all set off
    // together.
    const double delay = touched ? 0 : static_cast<double>(util::random(100, 300));
    platform::Point target = frameCentre();
    // The transitions change x and y in the space of the icon's parent, so the content point has
    // to be converted first.
    if (auto parent = obj->parent()) target = parent->contentToLocal(target.x, target.y);
    std::weak_ptr<CareMeter> weak = std::static_pointer_cast<CareMeter>(shared_from_this());
    const double value = particle ? particle->value : icon["value"].toNumber(0);
    // Three transitions make one arc: x and scale run for 500 ms, while y goes to 50 above the
    // target in the first half and down onto it in the second. The end of the last one starts the
    // glow.
    platform::TransitionOptions across;
    across.time = 500;
    across.delay = delay;
    platform::engine().transitions.to(obj, {{"x", target.x}, {"xScale", 0.75}, {"yScale", 0.75}}, across);
    platform::TransitionOptions up;
    up.time = 250;
    up.delay = delay;
    platform::TransitionOptions down;
    down.time = 250;
    down.delay = delay + 250;
    down.onComplete = [weak, value](const platform::TweenablePtr&) {
        if (auto m = weak.lock(); m && !m->destroyed()) m->startGlow(value);
    };
    platform::engine().transitions.to(obj, {{"y", target.y - 50}}, up);
    platform::engine().transitions.to(obj, {{"y", target.y}}, down);
    Value die = icon["die"];
    std::weak_ptr<fx::parteggattribute> held = particle;
    // Removal waits for the landing: a delay of 200 lands at 700 ms and is removed at 800. A live
    // particle ends itself, a record's own die function comes next, and a bare display object is
    // simply removed.
    platform::engine().timers.performWithDelay(500 + 1.5 * delay, [icon, die, obj, held](const Value&) {
        if (auto p = held.lock(); p && !p->destroyed()) p->die();
        else if (die.isFunction()) die.call({icon});
        else if (obj && !obj->isRemoved()) obj->removeSelf();
    });
}

// Stops the drip, its pause and the listener before the base class tears down. The handles are
// cleared as well, so a repeated call finds nothing left to cancel.
void CareMeter::teardown() {
    if (dripTransition) platform::engine().transitions.cancel(dripTransition);
    dripTransition.reset();
    if (timerDripDelay) platform::engine().timers.cancel(timerDripDelay);
    timerDripDelay.reset();
    if (listener_) platform::runtime().removeEventListener(listener_);
    listener_ = 0;
    qvl1000::qvSpriteBase::teardown();
}

}  // namespace comps

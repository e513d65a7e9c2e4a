/*
 * Builds a road scene in false perspective and moves it frame by frame. Setup lays the layers and
 * ground strips, reads the prop tables and seeds hidden props along the road. From then on a frame
 * time becomes one scrollAmount, which recycles and moves the strips, may add a prop, and steps
 * the props through hidden travel, growth in place and passing. Strips and props share that
 * amount, so they stay in pace with each other. Displayed pictures are owned through chunks, props
 * and group, while priority holds raw pointers into props and must be kept in step with it.
 */
#include "game/minigames/eggbalance/scrollingBackground.h"

#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/qvServices.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/art/sheets.h"
#include "game/util/time/clock.h"
#include "platform/display/content.h"
#include "platform/display/display.h"
#include "platform/display/paint.h"

namespace minigames::eggbalance {

using platform::Value;
namespace disp = platform::display;

namespace {
constexpr const char* kBgTable = "art/minigames/eggbalance/eggbalancebg";
constexpr const char* kTerrainTable = "art/minigames/eggbalance/eggbalanceterrain";
constexpr const char* kHaze = "art/minigames/eggbalance/dusty_overlay.png";
constexpr int kExtraChunks = 11;
// The slopes are vertical points per horizontal point: 0.125 spreads a strip's edge 8 points
// sideways for each point down, and 0.5 moves a prop 2 points sideways for each point down.
constexpr double kRecycleMargin = 100, kPropLift = 90, kSlope = 0.125, kPropSlope = 0.5;
constexpr size_t kStampsKept = 30;

// A table that is not a table, a missing key and a value that is not a number all give the
// fallback, so calls can be nested to chain defaults.
double num(const Value& t, const char* key, double fallback) {
    const Value v = t.isTable() ? t[key] : Value();
    return v.isNumber() ? v.toNumber() : fallback;
}
double rnd(double a, double b) { return qvl1000::rng().random(a, b); }
// Draws count from 1 to n, so a caller that wants an index subtracts 1; n must not be 0.
double pick(size_t n) { return qvl1000::rng().random(static_cast<double>(n)); }
}  // namespace

// The steps depend on each other: the measures and yDistortScale shape the strips, the seed must
// precede the random strips and props, and initScroll makes the groups that props are put into.
std::shared_ptr<ScrollingBackground> ScrollingBackground::create(const platform::GroupPtr& parent, const Value& options, bool listen) {
    if (!options["images"].isTable() || options["images"].length() == 0) {
        Log::error("scrollingBackground: options without images");
        return nullptr;
    }
    auto s = std::shared_ptr<ScrollingBackground>(new ScrollingBackground());
    auto& as = AS();
    s->W = as.content.width > 0 ? as.content.width : 960;
    s->H = as.content.height > 0 ? as.content.height : 640;
    const double W = s->W, H = s->H;
    s->G = 0.45 * H - kSlope * ((H - 80) / 2 + 0.25 * H);
    s->T = (H - 80) / 2 + 1.5 * 0.25 * H;
    s->I = 0.75 * H - kPropSlope * ((H - 80) / 2 + 0.25 * H);
    s->S = H / 2 + 0.25 * H;
    s->Q = W / 4;
    // Narrow screens keep 40% of each strip's picture height instead of 15%. Recycling and
    // scrolling read the same value, so it must not change once the strips exist.
    if (platform::display::content().screenPixelWidth() > 0 && platform::display::content().screenPixelWidth() < 500) s->yDistortScale = 0.6;
    s->group = disp::newGroup(parent);
    s->group->name = "scrollingBackground";
    s->group->setPosition(num(options, "x", 0), num(options, "y", 0));
    // The world repeats for a given start time: the generator follows the wall clock.
    qvl1000::rng().randomseed(util::clock::wallSeconds());
    s->initScroll(options);
    s->initPropSystem(options);
    s->populateInitialProps();
    // Seeded props from T downward are visible and go again here; those at alpha 0 stay and come
    // into view later. lastSide and propCount keep the values that seeding left.
    s->removeShowingProps();
    if (listen) {
        // The listener holds a weak pointer, so it does not keep the scene alive; the lock keeps
        // it alive for the length of one frame.
        std::weak_ptr<ScrollingBackground> weak = s;
        s->frameListener_ = platform::runtime().addEventListener("enterFrame", [weak](const Value& e) -> Value {
            if (auto t = weak.lock(); t && !t->destroyed_) t->onFrame(e["time"].toNumber());
            return Value();
        });
    }
    return s;
}

// Only the listener is dropped here; the pictures are removed by destroy(), which also zeroes the
// id so that it is not removed twice.
ScrollingBackground::~ScrollingBackground() {
    if (frameListener_) platform::runtime().removeEventListener(frameListener_);
}

void ScrollingBackground::destroy() {
    if (destroyed_) return;
    destroyed_ = true;
    if (frameListener_) platform::runtime().removeEventListener(frameListener_);
    frameListener_ = 0;
    for (auto& c : chunks)
        if (c) c->removeSelf();
    chunks.clear();
    chunkHeights.clear();
    for (auto& p : props)
        if (p.sprite) p.sprite->removeSelf();
    props.clear();
    // These are raw pointers to the sprites just released, so they must go along with props.
    priority.clear();
    propSets.clear();
    if (group) group->removeSelf();
    group = cheerGroup = underPropGroup = overPropGroup = nullptr;
    backImage = topImage = hazeImage = nullptr;
}

double ScrollingBackground::chunkHeight(const platform::ImageObjectPtr& c) const { return c->height() * std::abs(c->yScale()); }

double ScrollingBackground::chunkHeightAt(size_t i) const { return i < chunkHeights.size() ? chunkHeights[i] : chunkHeight(chunks[i]); }

// The order of creation is the drawing order within group, so moving a block here changes what
// covers what. A second call is refused while strips exist.
void ScrollingBackground::initScroll(const Value& options) {
    if (!chunks.empty()) {
        Log::error("ASSERT: chunk list is NOT nil");
        return;
    }
    scrollSpeed = num(options, "speed", 0);
    const Value bgTable = art::loadTable(kBgTable);
    auto bgSheet = art::newSheet(kBgTable);
    auto bgImage = [&](const char* frame) -> platform::ImageObjectPtr {
        auto f = art::getFrameIndex(bgTable, frame);
        if (!bgSheet || !f) return nullptr;
        auto img = disp::newImage(group, bgSheet, *f);
        img->setPosition(W / 2, (H - 80) / 2);
        img->name = frame;
        return img;
    };
    backImage = bgImage("mg_eb_background_bottom");
    const Value terrain = art::loadTable(kTerrainTable);
    auto terrainSheet = art::newSheet(kTerrainTable);
    const Value images = options["images"];
    std::vector<int> frames;
    for (size_t i = 1; i <= images.length(); ++i)
        if (auto f = art::getFrameIndex(terrain, images[static_cast<int>(i)].toString())) frames.push_back(*f);
    // Each resolved frame appears once in the order of the options, then kExtraChunks random
    // repeats lengthen the ground. Names not found in the sheet are dropped, and with none left
    // there is no ground.
    if (terrainSheet && !frames.empty()) {
        std::vector<int> order = frames;
        for (int i = 0; i < kExtraChunks; ++i) order.push_back(frames[static_cast<size_t>(pick(frames.size())) - 1]);
        double y = 0;
        for (size_t i = 0; i < order.size(); ++i) {
            auto c = disp::newImage(group, terrainSheet, order[i]);
            c->name = "chunk";
            c->setScale(0.5, 0.5);
            c->setX(W / 2);
            // Only the top of the picture stays, as a strip: the lower corners rise.
            auto& path = c->path();
            path->y2 = path->y3 = -yDistortScale * c->height();
            const double h = chunkHeight(c);
            // The first strip starts below the bottom edge and the rest stack upward, overlapping
            // by 1 point to hide the seam. With h = 200 and a distortion of 0.85, a strip shows 30
            // points, so the centres go 810, 781, 752.
            y = i == 0 ? H + h * yDistortScale : y - h * (1 - yDistortScale) + 1;
            c->setY(y);
            chunks.push_back(c);
            chunkHeights.push_back(h);
        }
    }
    topImage = bgImage("mg_eb_background_top");
    cheerGroup = disp::newGroup(group);
    cheerGroup->name = "cheer";
    underPropGroup = disp::newGroup(group);
    underPropGroup->name = "underProps";
    hazeImage = disp::newImage(group, kHaze);
    if (hazeImage) hazeImage->setPosition(W / 2, (H - 80) / 2);
    overPropGroup = disp::newGroup(group);
    overPropGroup->name = "overProps";
}

void ScrollingBackground::initPropSystem(const Value& options) {
    const Value defaults = options["propDefaults"];
    const Value sets = options["propSets"];
    for (size_t i = 1; sets.isTable() && i <= sets.length(); ++i) {
        const Value s = sets[static_cast<int>(i)];
        PropSet set;
        Value table;
        if (s["sheet"].isString()) {
            table = art::loadTable(s["sheet"].toString());
            set.sheet = art::newSheet(s["sheet"].toString());
        } else if (s["imagesheet"].isTable()) {
            set.sheet = disp::newImageSheet(s["imagesheet"]["filename"].toString(), s["imagesheet"]["options"]);
        }
        const Value list = s["props"];
        for (size_t k = 1; list.isTable() && k <= list.length(); ++k) {
            const Value d = list[static_cast<int>(k)];
            PropDef def;
            // The first entry of frames wins over a lookup by name; a prop with neither keeps
            // frame 0 and is skipped.
            if (d["frames"].isTable()) def.frame = static_cast<int>(d["frames"][1].toNumber());
            else if (auto f = art::getFrameIndex(table, d["name"].toString())) def.frame = *f;
            if (def.frame <= 0) continue;
            def.frequency = num(d, "frequency", num(defaults, "frequency", def.frequency));
            def.deadzone = num(d, "deadzone", num(defaults, "deadzone", def.deadzone));
            // -1 marks no minimum, and makeProp then uses half the deadzone.
            def.min = num(d, "min", -1);
            const std::string side = d["side"].toString();
            def.side = side == "left" ? 0 : side == "right" ? 1 : -1;
            set.defs.push_back(def);
        }
        // Sets without a sheet or without usable props are left out, so the random picks can rely
        // on defs not being empty.
        if (set.sheet && !set.defs.empty()) propSets.push_back(std::move(set));
    }
}

// Makes the picture at the back, under the haze, and draws its distance from the road's middle.
// With a deadzone of 150 and Q = 240, d runs from 75 to 240 and offsetX from 215 down to 50; the
// caller negates it for the right side. On failure p is untouched.
bool ScrollingBackground::makeProp(Prop& p, const PropSet& set, const PropDef& def) {
    auto img = disp::newImage(underPropGroup, set.sheet, def.frame);
    if (!img) return false;
    img->name = "prop";
    p.sprite = img;
    p.baseW = img->width();
    p.baseH = img->height();
    p.under = true;
    const double lo = def.min >= 0 ? def.min : def.deadzone * 0.5;
    const double d = rnd(std::floor(lo), Q);
    p.offsetX = Q - d + 50;
    return true;
}

namespace {
// The side rule: the asked side, then never the same side twice in a row.
int sideFor(int drawn, int asked, int last) {
    int side = asked >= 0 ? asked : drawn;
    if (last >= 0) side = 1 - last;
    return side;
}
}  // namespace

// Walks from the bottom edge upward in steps of 5% of H, so pushing to the front leaves the
// farthest prop first, as if it had been created last.
void ScrollingBackground::populateInitialProps() {
    if (propSets.empty()) return;
    for (double L = H; L > 0; L -= 0.05 * H) {
        const PropSet& set = propSets[static_cast<size_t>(pick(propSets.size())) - 1];
        const PropDef& def = set.defs[static_cast<size_t>(pick(set.defs.size())) - 1];
        // The odds are far higher than in createProp: a frequency of 0.04 passes rolls 1 to 39 out
        // of 50.
        if (!(pick(50) < def.frequency * 1000)) continue;
        Prop p;
        if (!makeProp(p, set, def)) continue;
        p.side = sideFor(static_cast<int>(rnd(0, 1)), def.side, lastSide);
        lastSide = p.side;
        if (p.side == 1) p.offsetX = -p.offsetX;
        const double h = p.baseH;
        const double x = p.side == 1 ? W / 2 + p.offsetX + (L - I) / kPropSlope : W / 2 + p.offsetX - (L - I) / kPropSlope;
        p.sprite->setPosition(x, L - h / 2);
        if (L < T) {
            p.sprite->setScale(0.1, 0.1);
            p.sprite->setAlpha(0);
        } else {
            p.begin = true;
        }
        p.count = ++propCount;
        props.push_front(std::move(p));
    }
}

bool ScrollingBackground::framesTooSlow(const std::deque<double>& stamps, double maxMs) {
    if (stamps.empty()) return false;
    // The span is divided by the number of stamps: 30 stamps with a limit of 50 ms count as slow
    // once they span more than 1500 ms. A single stamp gives 0.
    return (stamps.back() - stamps.front()) / static_cast<double>(stamps.size()) > maxMs;
}

void ScrollingBackground::createProp() {
    if (disableObjects || propSets.empty()) return;
    const PropSet& set = propSets[static_cast<size_t>(pick(propSets.size())) - 1];
    const PropDef& def = set.defs[static_cast<size_t>(pick(set.defs.size())) - 1];
    // Rolled before the slowness test, so a slow frame uses up the same random draws as a failed
    // roll. A frequency of 0.04 passes rolls 1 to 3 out of 100 on each frame.
    const double roll = pick(100);
    // Slow devices show fewer props.
    if (framesTooSlow(frameTimes, maxFrameTime)) return;
    if (!(roll < def.frequency * 100)) return;
    Prop p;
    if (!makeProp(p, set, def)) return;
    p.side = sideFor(static_cast<int>(pick(100)) % 2, def.side, lastSide);
    lastSide = p.side;
    if (p.side == 1) p.offsetX = -p.offsetX;
    // A temporary place: updateProps runs right after this in the same frame and works out x from
    // the side and offset. The prop then travels down unseen until its bottom edge passes S.
    p.sprite->setPosition(W / 2, 0);
    p.sprite->setScale(0.1, 0.1);
    p.sprite->setAlpha(0);
    p.count = ++propCount;
    props.push_front(std::move(p));
}

// Skips the roll, disableObjects and the side alternation. It is placed with its bottom edge at
// 560 for H = 640, already past S, so it starts growing at its first step.
void ScrollingBackground::createSpecificProp(const platform::ImageSheetPtr& sheet, int frame) {
    if (destroyed_ || !sheet) return;
    auto g = disp::newGroup(underPropGroup);
    g->name = "centredProp";
    auto a = disp::newImage(g, sheet, frame);
    auto b = disp::newImage(g, sheet, frame);
    if (!a || !b) {
        g->removeSelf();
        return;
    }
    const double w = a->width(), h = a->height();
    // The pair is one symmetric picture centred on the group's origin.
    a->setX(-w / 2);
    b->setX(w / 2);
    b->setScale(-1, 1);
    Prop p;
    p.sprite = g;
    p.center = true;
    p.under = true;
    p.baseW = 2 * w;
    p.baseH = h;
    // Used only during growth, where side -1 takes the left-hand formula; the move step leaves a
    // centred prop's x alone.
    p.offsetX = Q + p.baseW / 3.5;
    g->setScale(0.1, 0.1);
    g->setAlpha(0);
    g->setPosition(W / 2, H / 2 + 1.5 * 0.25 * H - h * 0.1 / 2);
    p.count = ++propCount;
    props.push_front(std::move(p));
}

void ScrollingBackground::onFrame(double timeMs) {
    if (destroyed_) return;
    if (frameTimes.size() >= kStampsKept) frameTimes.pop_front();
    // Stamped before the update, because createProp judges the frame rate from these stamps.
    frameTimes.push_back(timeMs);
    updateScroll(getFrameTime(timeMs));
    lastFrameTime = timeMs;
}

// A negative lastFrameTime means no frame has come yet; a clock that steps back gives 0 and not a
// backward scroll.
double ScrollingBackground::getFrameTime(double timeMs) const { return lastFrameTime < 0 ? 0 : std::max(0.0, timeMs - lastFrameTime); }

// At speed 500 a 16 ms frame gives a scrollAmount of 8: the distance grows by 8 while strips and
// travelling props move 1 point.
void ScrollingBackground::updateScroll(double frameMs) {
    if (destroyed_) return;
    scrollAmount = frameMs * scrollSpeed / 1000;
    distanceTravelled += scrollAmount;
    checkGroundList();
    for (size_t i = 0; i < chunks.size(); ++i) scrollGroundImage(i);
    createProp();
    updateProps();
}

// Moves strips that have left the bottom back above the topmost one. The top is looked up afresh
// for each, so several recycled in one frame stack correctly. With h = 200, distortion 0.85 and H
// = 640, a strip goes once its y exceeds 825.
void ScrollingBackground::checkGroundList() {
    for (size_t i = 0; i < chunks.size(); ++i) {
        auto& c = chunks[i];
        const double h = chunkHeightAt(i);
        if (c->y() - h * yDistortScale / 2 - kRecycleMargin <= H) continue;
        double top = c->y();
        for (auto& o : chunks) top = std::min(top, o->y());
        c->setY(top - h * (1 - yDistortScale) + 1);
    }
}

void ScrollingBackground::scrollGroundImage(size_t i) {
    auto& c = chunks[i];
    const double y = c->y() + scrollAmount / 8;
    c->setY(y);
    const double h = chunkHeightAt(i);
    const double top = y - h / 2, bottom = y + h / 2 - h * yDistortScale;
    auto* path = c->path().get();
    // Both edges follow the same line through G, so one strip's lower corners meet the next
    // strip's upper corners. At y = 333 the offset is (333 - 233) / 0.125 = 800, mirrored on the
    // right.
    path->x1 = (top - G) / kSlope;
    path->x2 = (bottom - G) / kSlope;
    path->x3 = (bottom - G) / -kSlope;
    path->x4 = (top - G) / -kSlope;
    // Strips whose top is still above mid-screen are hidden; they only wait for their turn.
    c->setVisible(top >= H / 2);
}

void ScrollingBackground::updateProps() {
    for (size_t i = 0; i < props.size();) {
        if (stepProp(props[i])) {
            // Removal shifts the next prop into slot i, so the index stays put.
            removeProp(i);
            continue;
        }
        ++i;
    }
}

// A prop's move, then its start, growth or pass, worked out on its numbers and written to its
// picture once: the picture's place and scale are set once a frame.
bool ScrollingBackground::stepProp(Prop& p) {
    auto* s = p.sprite.get();
    double x = s->x(), y = s->y(), k = std::abs(s->yScale());
    // Move (nothing while held).
    if (!p.hold) {
        y += scrollAmount / 8;
        if (!p.center) {
            const double run = (y + kPropLift + p.baseH * k / 2 - I) / kPropSlope;
            x = W / 2 + p.offsetX + (p.side == 1 ? run : -run);
        }
    }
    // Start, growth and pass, once its bottom edge has passed the start line.
    if (p.begin || y + p.baseH * k / 2 > S) {
        if (!p.begin) {
            priority.push_front(s);
            // In each layer the prop that started longest ago is drawn on top.
            for (auto* o : priority) o->toFront();
            p.begin = true;
        }
        if (s->alpha() < 1) {
            if (p.under) s->setAlpha(std::min(0.75, s->alpha() + scrollAmount * 0.0005));
            else s->setAlpha(std::min(1.0, s->alpha() + scrollAmount * 0.001));
        }
        if (k < 1) {
            // While held, the prop skips the move step and its place comes from the scale alone.
            // Growing from 0.1 to 1 takes 1440 units of scrollAmount.
            p.hold = true;
            k = std::min(1.0, k + scrollAmount / 8 * 0.005);
            // The bottom edge sits at T - 90k, rising from 511 to 430 for T = 520. At k = 1 the
            // move formula above gives the same x, so the prop does not jump when released.
            y = T - p.baseH * k / 2 - kPropLift * k;
            const double run = (T - I) / kPropSlope;
            x = W / 2 + p.offsetX + (p.side == 1 ? run : -run);
        } else {
            p.hold = false;
            if (p.under) {
                p.under = false;
                // Inserted at the back of the layer, behind props that passed earlier, which
                // matches the order kept by priority.
                overPropGroup->insert(1, p.sprite);
                s->setAlpha(0.25);  // out of the haze
            }
            const double k1 = std::min(2.5, k + scrollAmount / 8 * 0.001);
            if (k1 != k) {
                // Half of the added height is taken off y, so the bottom edge stays where the
                // scroll put it.
                y -= p.baseH * (k1 - k) / 2;
                if (p.baseH * k1 < 300 && !p.center) {
                    const double dw = p.baseW * (k1 - k);
                    // Shifts the prop toward the middle by 4.25 times its gain in width; x picks
                    // this up at the next frame's move.
                    if (p.side == 1) p.offsetX -= 4.25 * dw;
                    else p.offsetX += 4.25 * dw;
                }
                k = k1;
            }
        }
    }
    s->setPosition(x, y);
    // Keeps the sign of xScale, so a mirrored picture stays mirrored.
    s->setScale(s->xScale() < 0 ? -k : k, k);
    // Below the bottom edge it is done.
    return y > H + p.baseH * k;
}

void ScrollingBackground::removeProp(size_t index) {
    // The local copy keeps the sprite alive until its raw pointer is out of priority; a pointer
    // left there would dangle at the next toFront.
    Prop p = std::move(props[index]);
    props.erase(props.begin() + static_cast<std::ptrdiff_t>(index));
    auto it = std::find(priority.begin(), priority.end(), p.sprite.get());
    if (it != priority.end()) priority.erase(it);
    if (p.sprite) p.sprite->removeSelf();
}

// Splits on alpha: above 0 counts as showing, exactly 0 as hidden, so a prop that has just begun
// to fade in already counts as showing.
void ScrollingBackground::removeWhere(bool showing) {
    for (size_t i = 0; i < props.size();) {
        const double a = props[i].sprite->alpha();
        if (showing ? a > 0 : a == 0) removeProp(i);
        else ++i;
    }
}

void ScrollingBackground::removeShowingProps() { removeWhere(true); }
void ScrollingBackground::removeHiddenProps() { removeWhere(false); }

}  // namespace minigames::eggbalance

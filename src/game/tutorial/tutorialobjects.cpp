/*
 * Builds the tutorial's shared set of display objects and plays the shop-keeper's cloud entrance
 * from keyframe tables. The set is made on the first load() and kept in a global, so later calls,
 * including the one inside animate(), get the same objects back. playIntroSequence walks the
 * entrance tracks and hands each property to animate(), which starts one transition and counts it
 * in animateCount until it ends. riseClearOf tries the same tracks against boxes to avoid and
 * leaves its lifts in `rise`, which the height tracks look up while they play. It also needs
 * introHeight, which playIntroSequence sets.
 */
#include "game/tutorial/tutorialobjects.h"

#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/qvGlobals.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/addons/addonTutorial.h"
#include "game/art/sheets.h"
#include "game/data/models/modelOwner.h"
#include "game/widgets/glowingcircle.h"
#include "game/widgets/infobubble.h"
#include "platform/core/engine.h"

namespace tutorial {

using platform::Value;

namespace {

constexpr const char* kTutorialSheet = "art/global_assets/tutorial/tutorial";
constexpr const char* kTapSheet = "art/global_assets/tutorial/vfx_tap";
constexpr const char* kFinger = "art/global_assets/tutorial/finger_point.png";
constexpr const char* kTickle = "art/global_assets/icon/icon_tickling.png";
constexpr const char* kBurst = "art/menus/preference/bx_request_successful.png";

Value objectValue(const std::shared_ptr<platform::Object>& o) { return o ? Value(o) : Value(); }

// Reads a frame list from tuning, where entries count from 1. A missing, non-table or empty value
// gives `fallback`, so the result is empty only if the fallback is.
std::vector<int> framesOf(const char* key, std::vector<int> fallback) {
    const Value v = data::models::tuningValue(key);
    if (!v.isTable() || v.length() == 0) return fallback;
    std::vector<int> out;
    for (size_t i = 1; i <= v.length(); ++i) out.push_back(static_cast<int>(v[static_cast<int>(i)].toNumber(1)));
    return out;
}

platform::SpriteSequence looping(const std::string& name, std::vector<int> frames, double msPerFrame, platform::ImageSheetPtr sheet) {
    platform::SpriteSequence s;
    s.name = name;
    // One pass lasts frames times msPerFrame, so the four default "rock" frames at 200 ms take 800
    // ms. A single frame gets time 0, whatever the rate. This must stay above the move of `frames`
    // below, which would leave the count unreliable.
    s.time = frames.size() > 1 ? static_cast<double>(frames.size()) * msPerFrame : 0;
    s.frames = std::move(frames);
    s.sheet = std::move(sheet);
    return s;
}

platform::ImageSheetPtr oneFrame(const std::string& file, double w, double h) {
    return platform::display::newImageSheet(file, platform::tbl({{"width", w}, {"height", h}, {"numFrames", 1}}));
}

platform::ImageSheetPtr dataSheet(const std::string& table, const std::string& image) {
    const Value t = art::loadTable(table);
    return t.isTable() ? platform::display::newImageSheet(image, art::sheetOptions(t)) : nullptr;
}

// A name the table lacks falls back to frame 1, so a missing entry shows a wrong picture rather
// than failing.
int frameOf(const Value& table, const char* name) { return art::getFrameIndex(table, name).value_or(1); }

// Puts together the bust and its clouds under set.group. It assigns set.zaru even when art is
// absent, so its group can be used without a check, while _sprite and single clouds may be missing
// and are tested wherever they are used.
void buildZaru(tutorialobjects& set, const platform::ImageSheetPtr& tut, const Value& tutTable) {
    auto z = std::make_shared<Zaru>();
    z->group = platform::display::newGroup(set.group);
    std::vector<platform::SpriteSequence> seqs;
    seqs.push_back(looping("intro", {frameOf(tutTable, "zaru")}, 0, tut));
    for (const char* pose : {"celebrate", "didyouknow", "idle", "negative"}) {
        const std::string file = std::string(pose) == "idle" ? "default" : pose;
        auto sheet = dataSheet("data/zaru_" + file, "art/npc/mrpeeg/zaru_" + file + ".png");
        // A pose whose sheet can't be made is left out of the sequences; the other poses still
        // work.
        if (!sheet) continue;
        platform::SpriteSequence s = looping(pose, {1, 2, 3, 4}, 100, sheet);
        s.bounce = std::string(pose) != "celebrate";
        seqs.push_back(s);
    }
    z->_sprite = platform::SpriteObject::create(tut, seqs);
    if (z->_sprite) {
        z->group->insert(z->_sprite);
        z->_sprite->setSequence("intro");
        // The bust and each cloud start at alpha 0 on their own, apart from the group's
        // visibility. Showing the group therefore reveals nothing until the entrance's alpha
        // tracks run.
        z->_sprite->setAlpha(0);
        z->_sprite->play();
    }
    // Created after the sprite is inserted, so the clouds are drawn in front of the bust and can
    // hide it as it comes up.
    z->_clouds = platform::display::newGroup(z->group);
    const std::pair<const char*, const char*> clouds[] = {{"leftMd", "cloud_med1"},     {"leftSm", "small_cloud"},
                                                          {"rightMd", "cloud_med2"},    {"rightSm", "small_cloud"},
                                                          {"centreBig", "cloud"},       {"partLeftTn", "tiny_cloud"},
                                                          {"partLeftSm", "small_cloud"}, {"partRightSm", "small_cloud"},
                                                          {"partRightTn", "tiny_cloud"}};
    for (const auto& [name, frame] : clouds) {
        auto img = tut ? platform::display::newImage(z->_clouds, tut, frameOf(tutTable, frame)) : nullptr;
        if (!img) continue;
        img->setAlpha(0);
        z->clouds[name] = img;
    }
    set.zaru = z;
}

}  // namespace

// ---- The bust ----

bool Zaru::setSequence(const std::string& name) { return _sprite && _sprite->setSequence(name); }
void Zaru::play() {
    if (_sprite) _sprite->play();
}
void Zaru::pause() {
    if (_sprite) _sprite->pause();
}
std::string Zaru::getSequence() const { return _sprite ? _sprite->sequence() : ""; }
// Without a sprite the getters answer 0 or an empty string and the setters do nothing, so callers
// need no check of their own.
int Zaru::getNumFrames() const { return _sprite ? _sprite->numFrames() : 0; }
int Zaru::getFrame() const { return _sprite ? _sprite->frame() : 0; }
void Zaru::setFrame(int index) {
    if (_sprite) _sprite->setFrame(index);
}

// Fixed names are tried first, then the cloud parts by their key in `clouds`, such as "leftMd". An
// unknown name gives an empty value.
Value Zaru::tutorialField(const std::string& name) const {
    if (name == "ui" || name == "group") return valueOf(group);
    if (name == "_sprite") return valueOf(_sprite);
    if (name == "_clouds") return valueOf(_clouds);
    if (name == "animateCount") return animateCount;
    auto it = clouds.find(name);
    return it == clouds.end() ? Value() : valueOf(it->second);
}

// Straight-line interpolation between neighbouring keys, held flat outside them. With keys {0,
// -2160} and {20, -64}, position 10 gives -2160 + 10 * 2096 / 20 = -1112. No keys at all give 0.
double keyValue(const Keys& keysIn, double p) {
    if (keysIn.empty()) return 0;
    Keys keys = keysIn;
    std::sort(keys.begin(), keys.end());
    if (p >= keys.back().first) return keys.back().second;
    if (p <= keys.front().first) return keys.front().second;
    for (size_t i = 0; i + 1 < keys.size(); ++i) {
        const auto& [ka, wa] = keys[i];
        const auto& [kb, wb] = keys[i + 1];
        // Two keys on the same frame can't satisfy ka <= p < kb, so the division never sees a zero
        // width.
        if (ka <= p && p < kb) return wa + (p - ka) * (wb - wa) / (kb - ka);
    }
    return keys.back().second;
}

// Maps one key table onto one transition. A key's value becomes (value + offset) * multiplier, so
// `offset` is in key units, not points; `extra` is added afterwards, unscaled. When a precondition
// fails nothing starts and runningMax comes back unchanged, which lets a caller chain calls
// without checking each one.
double animate(double runningMax, const platform::DisplayObjectPtr& object, const std::string& property, double delaySeconds,
               double fps, double multiplier, double offset, Keys keys, std::function<double(double)> extra) {
    auto set = tutorialobjects::load();
    auto app = game::context();
    // Written as !(fps > 0) so that a NaN rate is turned away along with zero and negative ones,
    // before it is used as a divisor.
    if (!object || keys.empty() || !(fps > 0) || !set || !set->zaru || !app || !app->tutorial) return runningMax;
    std::sort(keys.begin(), keys.end());
    const double k1 = keys.front().first, w1 = keys.front().second, kN = keys.back().first, wN = keys.back().second;
    // The callbacks hold the bust and the target weakly, so a transition still running does not
    // keep either alive.
    std::weak_ptr<Zaru> zaru = set->zaru;
    std::weak_ptr<platform::DisplayObject> target = object;
    platform::TransitionOptions o;
    // The wait includes the frames before the first key. The bust's scale track has keys 27 to 38,
    // so at 24 frames a second it waits 1125 ms after delaySeconds and then runs for about 458 ms.
    // A table with one key gets time 0.
    o.delay = 1000 * (delaySeconds + k1 / fps);
    o.time = 1000 * (kN - k1) / fps;
    auto more = [extra](double p) { return extra ? extra(p) : 0.0; };
    // Used as a value function rather than as a curve: it ignores the start, change and duration
    // arguments and returns the property's actual value. `t` is in milliseconds since the delay
    // ended, so t = 0 falls on the first key.
    o.easingFn = [keys, k1, fps, multiplier, offset, more](double t, double, double, double) {
        const double p = k1 + t * fps / 1000;
        return (keyValue(keys, p) + offset) * multiplier + more(p);
    };
    o.onStart = [target, property, w1, k1, offset, multiplier, more](const platform::TweenablePtr&) {
        if (auto t = target.lock()) t->tweenSet(property, (w1 + offset) * multiplier + more(k1));
    };
    // Shared by completion and cancelling, so either way the property lands on its last key and
    // the count drops by one. Work that waits for animateCount to reach 0 relies on both paths.
    auto end = [target, zaru, property, wN, kN, offset, multiplier, more](const platform::TweenablePtr&) {
        if (auto t = target.lock()) t->tweenSet(property, (wN + offset) * multiplier + more(kN));
        if (auto z = zaru.lock()) z->animateCount -= 1;
    };
    o.onComplete = end;
    o.onCancel = end;
    // Counted before the transition is created, so an end callback that ran within the call would
    // still find its own count to take off. If no handle comes back, the count is undone below.
    set->zaru->animateCount += 1;
    auto h = app->tutorial->createTransitionTo(object, {{property, (wN + offset) * multiplier}}, o, "animate()");
    if (!h) set->zaru->animateCount -= 1;
    // The length is measured from frame 0, not from the first key, and leaves out delaySeconds.
    return std::max(runningMax, kN / fps);
}

namespace {

// The entrance's tracks: keys by frame at CLOUD_TUTORIAL_ANIM_PLAYBACK_FPS; x and y in units of
// kPos points, scales halved.
constexpr double kPos = 0.3135;
// Keys for one part's position, scale and alpha; `object` is "_sprite" or a key of Zaru::clouds.
struct Track {
    std::string object;
    Keys x, y, xs, ys, a;
};

// The four side clouds rush in and vanish between frames 22 and 23, just as the big centre cloud
// has appeared. The bust shows from frame 27, overshoots upwards at 33 and settles at 36, while
// the small parts drift off and are gone by 54. Scale keys are doubled when played, so 0.5 means
// full size. Moving alpha or height keys also moves the span that riseSpan derives from them.
const std::vector<Track>& entranceTracks() {
    static const std::vector<Track> tracks = {
        {"leftMd", {{0, -2160}, {20, -64}, {25, -199}}, {{0, 42}}, {{0, 1.35}, {20, 0.5}}, {{0, 1.25}, {16, 0.5}, {20, 0.7}, {25, 0.5}},
         {{0, 1}, {22, 1}, {23, 0}}},
        {"leftSm", {{0, -1643}, {16, -185}, {25, -168}}, {{0, 392}, {16, -25}, {25, -17}},
         {{0, -1.56}, {16, -1.28}, {19, -0.88}, {25, -0.97}}, {{0, 1.28}, {16, 1.05}, {19, 1.14}, {25, 0.93}}, {{0, 1}, {22, 1}, {23, 0}}},
        {"rightMd", {{0, 1904}, {20, 55}, {25, 195}}, {{0, 58}, {20, 43}}, {{0, 1.1}, {20, 0.48}, {25, 0.5}},
         {{0, 1.1}, {16, 0.5}, {20, 0.71}, {25, 0.5}}, {{0, 1}, {22, 1}, {23, 0}}},
        {"rightSm", {{0, 1605}, {20, 66}, {23, 166}}, {{0, 682}, {23, 90}, {29, 102}}, {{0, 1.58}, {16, 1.28}, {20, 0.83}, {23, 0.89}},
         {{0, 1.58}, {16, 1.05}, {20, 1.42}, {23, 0.71}}, {{0, 1}, {22, 1}, {23, 0}}},
        {"centreBig", {{0, -3}}, {{0, 63}}, {{0, 0.37}, {22, 0.37}, {25, 0.48}}, {{0, 0.61}, {22, 0.61}, {25, 0.48}}, {{0, 0}, {21, 0}, {22, 1}}},
        {"_sprite", {{0, 2}}, {{0, 580}, {27, 580}, {33, -202}, {36, -80}}, {{27, 0.5}, {33, 0.43}, {36, 0.6}, {38, 0.5}},
         {{27, 0.5}, {33, 0.55}, {36, 0.4}, {38, 0.5}}, {{0, 0}, {26, 0}, {27, 1}}},
        {"partLeftTn", {{0, -176}, {28, -176}, {52, -385}}, {{0, -150}, {28, -150}, {52, -385}}, {{0, 0.48}}, {{0, 0.48}},
         {{0, 0}, {27, 0}, {28, 1}, {47, 1}, {52, 0}}},
        {"partLeftSm", {{0, -91}, {28, -91}, {52, -189}}, {{0, -131}, {28, -131}, {52, -392}}, {{0, 0.63}}, {{0, 0.63}},
         {{0, 0}, {27, 0}, {28, 1}, {47, 1}, {52, 0}}},
        {"partRightSm", {{0, 24}, {28, 24}, {53, 123}}, {{0, -102}, {28, -102}, {53, -265}}, {{0, 0.54}}, {{0, 0.54}},
         {{0, 0}, {27, 0}, {28, 1}, {47, 1}, {53, 0}}},
        {"partRightTn", {{0, 190}, {28, 190}, {54, 329}}, {{0, -184}, {28, -184}, {54, -564}}, {{0, 0.48}}, {{0, 0.48}},
         {{0, 0}, {27, 0}, {28, 1}, {46, 1}, {54, 0}}},
    };
    return tracks;
}

// Where a part's lift acts: held from before it shows, faded out by the frame it has gone again
// (over the last quarter of its way in: the side clouds still meet near his cloud) or, for a part
// that stays, from its first shown key to its next height key (its last scale key), where the
// entrance puts it.
struct RiseSpan {
    // The lift is whole up to `hold` and falls in a straight line to nothing at `to`; `from` is
    // where riseClearOf starts testing. With hold 27 and to 33, position 30 keeps half of the
    // lift.
    double from = 0, hold = 0, to = 0;
    // False for the default span, which a part that is never shown gets; it also keeps at() from
    // dividing by zero.
    bool acts() const { return to > hold; }
    // The share of the lift at key position p.
    double at(double p) const { return p <= hold ? 1 : p >= to ? 0 : (to - p) / (to - hold); }
};
RiseSpan riseSpan(const Track& t) {
    Keys as = t.a;
    std::sort(as.begin(), as.end());
    RiseSpan s;
    size_t first = as.size();
    for (size_t i = 0; i < as.size(); ++i)
        if (as[i].second > 0.01) {
            first = i;
            break;
        }
    if (first == as.size()) return s;
    const double shownAt = as[first].first;
    // Starts at the key before the first visible one, since alpha is already climbing between the
    // two. The bust is first visible at key 27, so its span starts at 26.
    s.from = first > 0 ? as[first - 1].first : shownAt;
    for (size_t i = first + 1; i < as.size(); ++i)
        if (as[i].second <= 0.01) {
            s.to = as[i].first;
            // For a part that disappears again, the lift fades over the last quarter. "leftMd"
            // runs from 0 to 23, so it holds until 17.25 and reaches zero just as the cloud is
            // gone.
            s.hold = s.from + 0.75 * (s.to - s.from);
            return s;
        }
    s.hold = shownAt;
    // Picks the earliest height key after the part shows, whatever the order of the keys. For the
    // bust, shown at 27, that is 33, so the settling from 33 to 36 is never lifted.
    for (const auto& [k, v] : t.y)
        if (k > shownAt && (s.to <= shownAt || k < s.to)) s.to = k;
    // Without a later height key the last scale key decides: "centreBig" shows at 22 and has one
    // height key at 0, so its span ends at 25.
    if (s.to <= shownAt)
        for (const Keys* keys : {&t.xs, &t.ys})
            for (const auto& [k, v] : *keys) s.to = std::max(s.to, k);
    return s;
}

}  // namespace

// Starts five tracks for each part that exists and returns the longest length. With the keys above
// the last part ends at frame 54, which is 2.25 s at 24 frames a second. The bust must be owned by
// a shared_ptr, because shared_from_this is used here.
double Zaru::playIntroSequence(double delaySeconds) {
    auto app = game::context();
    if (!app || !app->tutorial || !app->tutorial->activeHandler()) {
        Log::error(addons::addonTutorial::kNoActiveHandler);
        return 0;
    }
    const double f = data::models::tuning("CLOUD_TUTORIAL_ANIM_PLAYBACK_FPS", 24);
    const double d = delaySeconds;
    double L = 0;
    std::weak_ptr<Zaru> self = std::static_pointer_cast<Zaru>(shared_from_this());
    for (const auto& t : entranceTracks()) {
        platform::DisplayObjectPtr o;
        if (t.object == "_sprite") {
            o = _sprite;
        } else if (auto it = clouds.find(t.object); it != clouds.end()) {
            o = it->second;
        }
        if (!o) continue;
        // Measured before this run's tracks for the bust are started, and kept because riseClearOf
        // has to place the bust with the same height offset.
        if (t.object == "_sprite") introHeight = o->height();
        const double yOffset = t.object == "_sprite" ? -introHeight : 0;
        L = animate(L, o, "x", d, f, kPos, 0, t.x);
        // Looks `rise` up at each evaluation instead of copying it now, so lifts that riseClearOf
        // stores after the tracks have started still take effect. The sign is negative because y
        // grows downwards.
        auto lift = [self, name = t.object, span = riseSpan(t)](double p) {
            auto z = self.lock();
            if (!z || !span.acts()) return 0.0;
            const auto it = z->rise.find(name);
            return it == z->rise.end() ? 0.0 : -it->second * span.at(p);
        };
        // The height track runs until the lift has faded out (a key where its way already ends).
        Keys ys = t.y;
        // "leftMd" has a single height key at 0, which would make a track of no duration and drop
        // the lift at once. Its span ends at 23, so a key {23, 42} is added: the drawn height
        // stays the same, but the track now lasts as long as the lift.
        if (const RiseSpan span = riseSpan(t); span.acts() && !ys.empty())
            if (const auto last = *std::max_element(ys.begin(), ys.end()); last.first < span.to) ys.emplace_back(span.to, last.second);
        L = animate(L, o, "y", d, f, kPos, yOffset, ys, lift);
        L = animate(L, o, "xScale", d, f, 2, 0, t.xs);
        L = animate(L, o, "yScale", d, f, 2, 0, t.ys);
        L = animate(L, o, "alpha", d, f, 1, 0, t.a);
    }
    // A wall-clock time that includes the delay, unlike the returned length.
    animationDoneTime = platform::engine().clock.wallSeconds() + d + L;
    return L;
}

// Replays each part's path in small steps and looks for the smallest lift that keeps it off the
// boxes. It relies on introHeight from playIntroSequence, so that has to run first; before that
// the offset is 0 and the bust is tested at the wrong height. It changes only `rise`, not the
// objects themselves.
void Zaru::riseClearOf(const std::vector<platform::Bounds>& avoid, double x, double y, bool mirrored) {
    // Cleared before the early return, so a call with no boxes also drops the lifts of an earlier
    // placing.
    rise.clear();
    if (avoid.empty()) return;
    auto parent = group ? group->parent() : nullptr;
    // The boxes are in content coordinates, so the standing place is converted first; without a
    // parent, x and y are taken as content coordinates already.
    const platform::Point at = parent ? parent->localToContent(x, y) : platform::Point{x, y};
    const double sx = mirrored ? -1 : 1;
    const double half = (AS().screen.bottom - AS().screen.top) / 2;
    // Steps of the lift and of the way in (the frames at the game's rate fall between the keys'),
    // and a small gap, so edges do not touch.
    constexpr double kStep = 8, kFrameStep = 0.1, kGap = 2;
    for (const auto& t : entranceTracks()) {
        platform::DisplayObjectPtr o;
        if (t.object == "_sprite") o = _sprite;
        else if (auto it = clouds.find(t.object); it != clouds.end()) o = it->second;
        const RiseSpan span = riseSpan(t);
        if (!o || !span.acts()) continue;
        const platform::Bounds local = o->localBox();
        const double yOffset = t.object == "_sprite" ? -introHeight : 0;
        // Its box through the span, with the lift as its track fades it out.
        auto meets = [&](double lift) {
            for (double p = span.from; p <= span.to; p += kFrameStep) {
                // Frames where the part is practically invisible can't cover anything and are not
                // tested.
                if (keyValue(t.a, p) <= 0.01) continue;
                const double px = at.x + sx * keyValue(t.x, p) * kPos;
                // Mirrors what the height track will show: key value plus offset, scaled, less the
                // share of the lift left at this frame. A lift of 80 raises the bust by only 40
                // points at position 30. The unextended keys serve here, since keyValue holds the
                // last value.
                const double py = at.y + (keyValue(t.y, p) + yOffset) * kPos - lift * span.at(p);
                // A mirrored bust or a flipped cloud such as "leftSm" has a negative x scale,
                // which swaps the left and right edges; the min and max below put them back in
                // order.
                const double xs = sx * keyValue(t.xs, p) * 2, ys = keyValue(t.ys, p) * 2;
                const double x1 = px + xs * local.xMin, x2 = px + xs * local.xMax, y1 = py + ys * local.yMin, y2 = py + ys * local.yMax;
                const auto box = platform::Bounds::box(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
                for (const auto& a : avoid)
                    if (std::min(a.xMax + kGap, box.xMax) > std::max(a.xMin - kGap, box.xMin) &&
                        std::min(a.yMax + kGap, box.yMax) > std::max(a.yMin - kGap, box.yMin))
                        return true;
            }
            return false;
        };
        if (!meets(0)) continue;
        // Smallest lift first, so a part moves no further than it must. If no step up to half the
        // screen clears the boxes, nothing is stored and the part starts as drawn.
        for (double lift = kStep; lift <= half; lift += kStep)
            if (!meets(lift)) {
                rise[t.object] = lift;
                break;
            }
    }
}

// ---- The set ----

std::shared_ptr<tutorialobjects> tutorialobjects::load() {
    // The global is what makes the set unique. It is written only at the end of this function, so
    // anything built on the way that called load() would start a second set.
    if (auto existing = qvl1000::global("gTutorialObjects").as<tutorialobjects>()) return existing;
    auto set = std::make_shared<tutorialobjects>();
    const Value tutTable = art::loadTable(kTutorialSheet);
    auto tut = art::newSheet(kTutorialSheet);
    set->group = platform::display::newGroup();

    auto finger = oneFrame(kFinger, 110, 124);
    if (finger) set->pointer = platform::SpriteObject::create(finger, {looping("finger", {1}, 0, finger)});
    if (set->pointer) {
        set->group->insert(set->pointer);
        set->pointer->setRotation(-45);
    }

    auto tap = art::newSheet(kTapSheet);
    auto tickle = oneFrame(kTickle, 128, 106);
    std::vector<platform::SpriteSequence> g;
    if (tut) {
        g.push_back(looping("rock", framesOf("TUTORIAL_OBJECT_VFX_IPHONE_SWING_FRAMES", {11, 12, 11, 13}),
                            data::models::tuning("TUTORIAL_OBJECT_VFX_IPHONE_SWING_MS_PER_FRAME", 200), tut));
    }
    if (tickle) g.push_back(looping("tickle", {1}, 0, tickle));
    if (tut) {
        g.push_back(looping("arrow", {frameOf(tutTable, "arrow")}, 0, tut));
        g.push_back(looping("arrowBidirectional", {frameOf(tutTable, "arrow_bidirectional")}, 0, tut));
        g.push_back(looping("arrowCircular", {frameOf(tutTable, "arrow_circular")}, 0, tut));
        g.push_back(looping("arrowMultiCircular", {frameOf(tutTable, "arrow_multi_circular")}, 0, tut));
        g.push_back(looping("fingerPinchIn", framesOf("TUTORIAL_OBJECT_VFX_PINCH_IN_FRAMES", {14, 15}),
                            data::models::tuning("TUTORIAL_OBJECT_VFX_PINCH_IN_MS_PER_FRAME", 400), tut));
        g.push_back(looping("fingerPinchOut", framesOf("TUTORIAL_OBJECT_VFX_PINCH_OUT_FRAMES", {16, 17}),
                            data::models::tuning("TUTORIAL_OBJECT_VFX_PINCH_OUT_MS_PER_FRAME", 400), tut));
    }
    if (finger) g.push_back(looping("fingerPoint", {1}, 0, finger));
    if (tap) {
        g.push_back(looping("fingerTapDouble", framesOf("TUTORIAL_OBJECT_VFX_TAP_DOUBLE_FRAMES", {1, 2, 1, 2, 2, 2}),
                            data::models::tuning("TUTORIAL_OBJECT_VFX_TAP_DOUBLE_MS_PER_FRAME", 150), tap));
        g.push_back(looping("fingerTapSingle", framesOf("TUTORIAL_OBJECT_VFX_TAP_SINGLE_FRAMES", {1, 2, 2}),
                            data::models::tuning("TUTORIAL_OBJECT_VFX_TAP_SINGLE_MS_PER_FRAME", 250), tap));
    }
    // The first sequence available also supplies the base sheet and the opening pose: "rock" when
    // the tutorial sheet loads, otherwise "tickle" or whatever comes next. With no sheets at all,
    // `gesture` stays null.
    if (!g.empty()) set->gesture = platform::SpriteObject::create(g.front().sheet, g);
    if (set->gesture) {
        set->group->insert(set->gesture);
        set->gesture->setSequence(g.front().name);
    }

    // Has no parent here, unlike the other objects, so hiding or moving set->group does not affect
    // it.
    set->item = platform::display::newGroup();
    // Has to come before the bubbles, which take the bust's group as their target.
    buildZaru(*set, tut, tutTable);

    auto bubble = [&](bool withButton) {
        Value o = platform::tbl({{"parent", valueOf(set->group)}, {"target", valueOf(set->zaru->group)}});
        if (withButton) {
            o.set("keepvisibleontouch", true);
            o.set("contentsPadding", data::models::tuning("INFO_BUBBLEBUTTON_CONTENTS_PADDING", 20));
            o.set("centerOffsetX", data::models::tuning("INFO_BUBBLEBUTTON_CENTER_OFFSETX", 0));
            o.set("centerOffsetY", data::models::tuning("INFO_BUBBLEBUTTON_CENTER_OFFSETY", -8));
        }
        return widgets::InfoBubble::create(o);
    };
    set->infoBubble = bubble(false);
    set->zaruBubble = bubble(false);
    set->zaruBubbleButton = bubble(true);
    set->floatingBurst = platform::display::newImage(set->group, kBurst);
    widgets::GlowingCircleOptions ring;
    ring.parent = set->group;
    set->glowingCircle = widgets::glowingcircle::create(ring);

    // The set's group itself stays visible; each object is hidden separately, so showing one does
    // not bring up the others.
    for (const auto& b : {set->zaruBubbleButton, set->zaruBubble, set->infoBubble})
        if (b && b->ui()) b->ui()->setVisible(false);
    for (const platform::DisplayObjectPtr& o :
         {platform::DisplayObjectPtr(set->pointer), platform::DisplayObjectPtr(set->gesture), platform::DisplayObjectPtr(set->item),
          platform::DisplayObjectPtr(set->zaru->group), platform::DisplayObjectPtr(set->floatingBurst),
          set->glowingCircle ? platform::DisplayObjectPtr(set->glowingCircle->group) : nullptr})
        if (o) o->setVisible(false);
    // Named for the tree dumps.
    set->group->name = "tutorialobjects";
    if (set->pointer) set->pointer->name = "pointer";
    if (set->gesture) set->gesture->name = "gesture";
    set->item->name = "item";
    set->zaru->group->name = "zaru";
    if (set->floatingBurst) set->floatingBurst->name = "floatingBurst";
    if (set->glowingCircle && set->glowingCircle->group) set->glowingCircle->group->name = "glowingCircle";
    const std::pair<std::shared_ptr<widgets::InfoBubble>, const char*> bubbles[] = {
        {set->infoBubble, "infoBubble"}, {set->zaruBubble, "zaruBubble"}, {set->zaruBubbleButton, "zaruBubbleButton"}};
    for (const auto& [b, n] : bubbles)
        if (b && b->ui()) b->ui()->name = n;
    qvl1000::setGlobal("gTutorialObjects", objectValue(set));
    return set;
}

// Objects that could not be built come back as empty values, the same answer an unknown name gets.
Value tutorialobjects::tutorialField(const std::string& name) const {
    if (name == "ui" || name == "group") return valueOf(group);
    if (name == "pointer") return valueOf(pointer);
    if (name == "gesture") return valueOf(gesture);
    if (name == "zaru") return objectValue(zaru);
    if (name == "infoBubble") return objectValue(infoBubble);
    if (name == "zaruBubble") return objectValue(zaruBubble);
    if (name == "zaruBubbleButton") return objectValue(zaruBubbleButton);
    if (name == "floatingBurst") return valueOf(floatingBurst);
    if (name == "glowingCircle") return objectValue(glowingCircle);
    if (name == "item") return valueOf(item);
    return {};
}

}  // namespace tutorial

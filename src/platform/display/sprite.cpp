/*
 * Builds checked frame sequences from data tables and plays them by display time. A sprite's place
 * is one step count, from which its frame, its sheet and so its size are worked out on demand.
 * play anchors that count to a start time and enters the sprite in a shared registry; updateAll
 * then calls update on each entry, which works out the step afresh from the anchor instead of
 * adding up ticks. Whatever moves the step or the sequence compares the size before and after, so
 * that a change of cell size is reported.
 */
#include "platform/display/sprite.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/display/display.h"
#include "platform/display/log.h"

namespace platform {

namespace {

// Weak pointers, so being listed does not keep a sprite alive; updateAll drops the dead entries.
std::vector<std::weak_ptr<SpriteObject>>& registry() {
    static std::vector<std::weak_ptr<SpriteObject>> r;
    return r;
}

// index serves only the error message. On failure out may be partly filled, so callers must
// discard it.
bool sequenceFromValue(const Value& v, size_t index, SpriteSequence& out, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = "sequence " + std::to_string(index) + ": " + why;
        return false;
    };
    if (!v.isTable()) return fail("not a table");
    out = SpriteSequence{};
    out.name = v["name"].toString("default");
    // A frames table wins over start and count when both are given.
    Value frames = v["frames"];
    if (frames.isTable()) {
        size_t n = frames.length();
        for (size_t i = 1; i <= n; ++i) {
            Value f = frames[static_cast<int>(i)];
            if (!f.isInteger() || f.toInt() < 1) return fail("frame " + std::to_string(i) + " is not a frame number");
            out.frames.push_back(static_cast<int>(f.toInt()));
        }
        if (out.frames.empty()) return fail("empty frame list");
    } else if (v["start"].isNumber()) {
        // start 5 with count 3 gives frames 5, 6, 7. The cap on count bounds the list built from
        // one table.
        int64_t start = v["start"].toInt(), count = v["count"].toInt(1);
        if (start < 1 || count < 1 || count > 100000) return fail("bad start or count");
        for (int64_t i = 0; i < count; ++i) out.frames.push_back(static_cast<int>(start + i));
    } else {
        return fail("needs start and count, or frames");
    }
    Value t = v["time"];
    if (!t.isNil()) {
        if (!t.isNumber() || t.toNumber() < 0) return fail("bad time");
        out.time = t.toNumber();
    }
    Value lc = v["loopCount"];
    if (!lc.isNil()) {
        if (!lc.isNumber() || lc.toNumber() < 0) return fail("bad loopCount");
        out.loopCount = static_cast<int>(lc.toInt());
    }
    const std::string dir = v["loopDirection"].toString("forward");
    if (dir == "bounce") out.bounce = true;
    else if (dir != "forward") return fail("loopDirection must be \"forward\" or \"bounce\"");
    if (!v["sheet"].isNil()) {
        out.sheet = v["sheet"].as<ImageSheet>();
        // A null sheet means the sprite's own sheet, so a wrong value has to fail here or it would
        // pass as that.
        if (!out.sheet) return fail("sheet is not an image sheet");
    }
    return true;
}
}  // namespace

bool SpriteSequence::listFromValue(const Value& v, std::vector<SpriteSequence>& out, std::string* error) {
    out.clear();
    if (!v.isTable()) {
        if (error) *error = "sequence data is not a table";
        return false;
    }
    // Any of these keys marks one bare sequence; without them the table is read as a list. After a
    // failure in a list, out still holds the entries before the bad one.
    bool single = v["name"].isString() || !v["start"].isNil() || !v["frames"].isNil();
    if (single) {
        SpriteSequence s;
        if (!sequenceFromValue(v, 1, s, error)) return false;
        out.push_back(std::move(s));
        return true;
    }
    size_t n = v.length();
    for (size_t i = 1; i <= n; ++i) {
        SpriteSequence s;
        if (!sequenceFromValue(v[static_cast<int>(i)], i, s, error)) return false;
        out.push_back(std::move(s));
    }
    if (out.empty()) {
        if (error) *error = "no sequences";
        return false;
    }
    return true;
}

SpriteObject::SpriteObject(ImageSheetPtr sheet, std::vector<SpriteSequence> sequences)
    : sheet_(std::move(sheet)), sequences_(std::move(sequences)) {}

SpriteObjectPtr SpriteObject::create(ImageSheetPtr sheet, std::vector<SpriteSequence> sequences, std::string* error) {
    auto fail = [&](const std::string& why) -> SpriteObjectPtr {
        if (error) *error = why;
        display::warn("newSprite: " + why);
        return nullptr;
    };
    if (sequences.empty()) return fail("no sequences");
    for (size_t i = 0; i < sequences.size(); ++i) {
        const auto& s = sequences[i];
        // Frames are checked against the sheet they will play from: the sequence's own first, then
        // the sprite's.
        const ImageSheetPtr& sh = s.sheet ? s.sheet : sheet;
        if (!sh) return fail("sequence \"" + s.name + "\" has no image sheet");
        for (int f : s.frames)
            if (f < 1 || f > sh->numFrames())
                return fail("sequence \"" + s.name + "\": frame " + std::to_string(f) + " is not in its sheet");
    }
    return detail::makeShared<SpriteObject>(std::move(sheet), std::move(sequences));
}

const ImageSheetPtr& SpriteObject::currentSheet() const { return seq().sheet ? seq().sheet : sheet_; }

int SpriteObject::sheetFrame() const { return seq().frames[static_cast<size_t>(frame() - 1)]; }

const ImageSheet::Frame* SpriteObject::currentFrame() const {
    const auto& sh = currentSheet();
    return sh ? sh->frame(sheetFrame()) : nullptr;
}

double SpriteObject::width() const {
    const auto* f = currentFrame();
    return f ? f->cellWidth() : 0;
}

double SpriteObject::height() const {
    const auto* f = currentFrame();
    return f ? f->cellHeight() : 0;
}

// width() is the unscaled cell, so repeated calls do not compound: a cell 50 wide set to 100 gets
// scale 2 each time. An empty cell is left alone, as there is nothing to divide by.
void SpriteObject::setWidth(double w) {
    double natural = width();
    if (natural > 0 && w >= 0) setXScale(w / natural);
}

void SpriteObject::setHeight(double h) {
    double natural = height();
    if (natural > 0 && h >= 0) setYScale(h / natural);
}

Bounds SpriteObject::drawnBox() const {
    const auto* f = currentFrame();
    return f ? frameDrawnBox(*f, localBox()) : localBox();
}

// A time of 800 over 8 frames gives 100 ms each. update divides by this result.
double SpriteObject::frameTime() const {
    const auto& s = seq();
    double displayFrame = engine().frames.frameMs();
    double t = s.time > 0 ? s.time / static_cast<double>(s.frames.size()) : displayFrame;
    return t > 0 ? t : displayFrame;
}

// Steps in one loop. Four frames take 4 steps forward and 6 in a bounce (positions 0 1 2 3 2 1),
// the end frames not being doubled. A single frame must give 1: the bounce formula would give 0,
// and positionOf takes a remainder by it.
int64_t SpriteObject::cycle() const {
    int64_t n = static_cast<int64_t>(seq().frames.size());
    if (n <= 1) return 1;
    return seq().bounce ? 2 * n - 2 : n;
}

// Four frames with loopCount 2 make 8 steps forward, or 13 in a bounce: the last step, 12, is
// position 0 again.
int64_t SpriteObject::totalSteps() const {
    const auto& s = seq();
    if (s.loopCount <= 0) return -1;
    int64_t n = static_cast<int64_t>(s.frames.size());
    if (s.bounce && n > 1) return s.loopCount * cycle() + 1;  // ends back on the first frame
    return s.loopCount * cycle();
}

int SpriteObject::positionOf(int64_t step) const {
    int64_t n = static_cast<int64_t>(seq().frames.size());
    int64_t c = cycle();
    int64_t p = step % c;
    // Past the last frame a bounce counts back: with 4 frames, step 4 becomes 6 - 4 = 2 and step 5
    // becomes 1.
    if (seq().bounce && p >= n) p = c - p;
    return static_cast<int>(p);
}

int SpriteObject::frame() const { return positionOf(step_) + 1; }

void SpriteObject::send(const char* phase) {
    if (!hasEventListener("sprite")) return;
    dispatchEvent(tbl({{"name", "sprite"}, {"phase", phase}}));
}

bool SpriteObject::setSequence(const std::string& name) {
    for (size_t i = 0; i < sequences_.size(); ++i) {
        if (sequences_[i].name == name) {
            // Read before current_ changes, since both sizes come from the current sequence. Of
            // sequences with the same name, the first is chosen.
            double w = width(), h = height();
            current_ = i;
            step_ = baseStep_ = 0;
            playing_ = false;
            ended_ = false;
            if (w != width() || h != height()) geometryChanged();
            return true;
        }
    }
    display::warn("setSequence: no sequence \"" + name + "\"");
    return false;
}

void SpriteObject::play() {
    if (playing_ || isRemoved()) return;
    if (ended_) {
        step_ = 0;
        ended_ = false;
    }
    // Anchoring at the present step keeps the time spent paused from counting.
    baseStep_ = step_;
    startTime_ = display::now();
    playing_ = true;
    // A sprite paused and played again between two updates is still listed, and the flag prevents
    // a second entry.
    if (!registered_) {
        registered_ = true;
        registry().push_back(std::static_pointer_cast<SpriteObject>(self()));
    }
    send("began");
}

void SpriteObject::pause() {
    if (!playing_) return;
    // Credits the time up to now first, which may send events or even end the sprite. Time spent
    // within the current frame is not kept for the next play.
    update(display::now());
    playing_ = false;
}

void SpriteObject::setFrame(int index) {
    double w = width(), h = height();
    // The step restarts within the first loop, so loops already played no longer count towards
    // loopCount. Clearing ended_ makes a later play go on from this frame instead of the first.
    step_ = std::clamp(index, 1, numFrames()) - 1;
    ended_ = false;
    if (playing_) {
        baseStep_ = step_;
        startTime_ = display::now();
    }
    if (w != width() || h != height()) geometryChanged();
}

void SpriteObject::update(double nowMs) {
    if (!playing_) return;
    double elapsed = std::max(0.0, (nowMs - startTime_) * timeScale);
    // With 100 ms frames, 250 ms after the anchor is 2 steps on. The small addend keeps a whole
    // number of frames from being floored to one less by rounding.
    int64_t newStep = baseStep_ + static_cast<int64_t>(std::floor(elapsed / frameTime() + 1e-9));
    // A step that is not ahead is ignored, so an earlier nowMs or a lowered timeScale holds the
    // frame and does not run it backwards.
    if (newStep <= step_) return;
    double w = width(), h = height();
    int64_t total = totalSteps();
    const char* phase;
    if (total >= 0 && newStep >= total) {
        // However late the update, the sprite rests on its last step, not past it.
        step_ = total - 1;
        playing_ = false;
        ended_ = true;
        phase = "ended";
    } else {
        int64_t c = cycle();
        // Crossing several loops in one late update still sends a single "loop".
        bool looped = newStep / c > step_ / c;
        // With 4 bouncing frames and loopCount 1, step 6 opens a new cycle by division but is only
        // the final return to the first frame, so it goes out as "next".
        if (seq().bounce && total >= 0 && newStep == total - 1) looped = false;  // the way back home
        int oldPos = positionOf(step_);
        step_ = newStep;
        if (looped) phase = "loop";
        else if (positionOf(newStep) != oldPos) phase = "next";
        else phase = nullptr;
    }
    if (w != width() || h != height()) geometryChanged();
    // Sent last, with the state settled, because a listener may call play, pause or setSequence on
    // this sprite.
    if (phase) send(phase);
}

void SpriteObject::onRemoved() { playing_ = false; }

void SpriteObject::updateAll(double nowMs) {
    auto list = registry();  // listeners may start other sprites
    for (auto& w : list)
        if (auto s = w.lock()) s->update(nowMs);
    // Stopped sprites leave only after all updates, so one that a listener restarted stays listed.
    // Clearing registered_ lets a later play enter the sprite again.
    std::erase_if(registry(), [](const std::weak_ptr<SpriteObject>& w) {
        auto s = w.lock();
        if (!s) return true;
        if (s->playing_) return false;
        s->registered_ = false;
        return true;
    });
}

void SpriteObject::clearAll() {
    // The flags must go with the list: a sprite still marked as registered would not be entered
    // again by play.
    for (auto& w : registry())
        if (auto s = w.lock()) s->registered_ = false;
    registry().clear();
}

}  // namespace platform

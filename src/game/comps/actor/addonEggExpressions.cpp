/*
 * Plays queued keyframe records on a host's body, mouth and eyes. The first record queued into an
 * empty queue saves the present pose and attaches a frame listener; each tick turns the elapsed
 * time into a frame number and applies that frame relative to the saved pose. Records follow one
 * another without a restore between them. When the queue runs empty or is cancelled, the pose is
 * put back, the listener removed and the completion callbacks called, in that order.
 */
#include "game/comps/actor/addonEggExpressions.h"

#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "game/comps/actor/zaririactor.h"
#include "game/util/numbers.h"
#include "platform/core/engine.h"
#include "platform/core/modules.h"
#include "platform/core/runtime.h"

namespace addons {

using platform::Value;

namespace {

constexpr const char* kTransform[] = {"x", "y", "xScale", "yScale", "rotate"};
constexpr const char* kLists[] = {"body", "mouth", "lefteye", "righteye"};
constexpr const char* kEyeParts[] = {"shape", "pupil", "highlight"};

using util::finite;
using util::num;

// The state number is demanded only where asked: body entries have none to give, mouth and eye
// parts do.
bool hasNumbers(const Value& entry, bool withState) {
    if (!entry.isTable()) return false;
    for (const char* k : kTransform)
        if (!finite(entry[k])) return false;
    return !withState || finite(entry["state"]);
}

double now() { return platform::engine().clock.platformMs(); }

Value copyFrom(const platform::DisplayObjectPtr& o) {
    // A missing part is saved as nil, which copyTo skips, so hosts without a mouth or eyes need no
    // special case.
    if (!o) return {};
    return platform::tbl({{"x", o->x()}, {"y", o->y()}, {"xScale", o->xScale()}, {"yScale", o->yScale()},
                          {"rotation", o->rotation()}});
}

void copyTo(const Value& saved, const platform::DisplayObjectPtr& o) {
    if (!o || !saved.isTable()) return;
    // A value missing from the record keeps the object's present one.
    o->setPosition(num(saved["x"], o->x()), num(saved["y"], o->y()));
    o->setScale(num(saved["xScale"], o->xScale()), num(saved["yScale"], o->yScale()));
    o->setRotation(num(saved["rotation"], o->rotation()));
}

// The transform of a frame entry onto an object at (bx, by) with the saved scales.
void place(const platform::DisplayObjectPtr& o, const Value& e, double bx, double by, const Value& saved,
           double scaleFallback, double xSign = 1) {
    // Scales multiply the saved scale, not the current one, so frames do not build on each other:
    // saved 0.5 with an entry of 1.2 gives 0.6 on each frame. The rotation is set outright and
    // ignores the saved one.
    if (!o) return;
    o->setPosition(bx + xSign * num(e["x"]), by + num(e["y"]));
    o->setScale(num(saved["xScale"], scaleFallback) * num(e["xScale"], 1), num(saved["yScale"], scaleFallback) * num(e["yScale"], 1));
    o->setRotation(num(e["rotate"]));
}

}  // namespace

addonEggExpressions::~addonEggExpressions() {
    // The listener captures a bare this, so it must not outlive the object.
    if (listener_) platform::runtime().removeEventListener(listener_);
}

bool addonEggExpressions::valid(const Value& file, std::string* why) {
    auto fail = [&](const std::string& w) {
        if (why) *why = w;
        return false;
    };
    if (!file.isTable()) return fail("no record");
    // A missing version reads as 0 and is refused.
    if (num(file["version"], 0) != 1) return fail("version " + file["version"].describe());
    Value a = file["data"];
    if (!a.isTable()) return fail("no data");
    if (!finite(a["frameTime"]) || a["frameTime"].toNumber() <= 0) return fail("frameTime " + a["frameTime"].describe());
    if (!finite(a["duration"]) || a["duration"].toNumber() <= 0) return fail("duration " + a["duration"].describe());
    // The upper bound is checked here, before n is cast to int and used as a loop limit.
    const double n = num(a["frameCount"], 0);
    if (n < 1 || n > kMaxFrames || n != std::floor(n)) return fail("frameCount " + a["frameCount"].describe());
    Value frames = a["frames"];
    if (!frames.isTable()) return fail("no frames");
    for (const char* list : kLists) {
        Value l = frames[list];
        // A list may be longer than frameCount but not shorter. With every entry from 1 to
        // frameCount checked, applyFrame can index them without further tests.
        if (!l.isTable() || l.length() < static_cast<size_t>(n)) return fail(std::string(list) + " shorter than frameCount");
        for (int i = 1; i <= static_cast<int>(n); ++i) {
            Value e = l[i];
            const std::string at = std::string(list) + " frame " + std::to_string(i);
            if (std::string(list) == "body" && !hasNumbers(e, false)) return fail(at);
            if (std::string(list) == "mouth" && !hasNumbers(e, true)) return fail(at);
            if (std::string(list) == "lefteye" || std::string(list) == "righteye")
                for (const char* part : kEyeParts)
                    if (!hasNumbers(e[part], true)) return fail(at + " " + part);
        }
    }
    return true;
}

Value addonEggExpressions::load(const std::string& name) {
    std::string err;
    Value file = platform::modules().require(name, &err);
    // A module that does not load and a refused record both come back as nil; only the refusal is
    // logged here.
    if (file.isNil()) return {};
    std::string why;
    if (!valid(file, &why)) {
        Log::warn("addonEggExpressions: animation \"{}\" refused: {}", name, why);
        return {};
    }
    return file["data"];
}

void addonEggExpressions::queueAnimFile(const std::string& name, const Value& options, std::function<void()> onComplete) {
    Value anim = load(name);
    // Nothing is queued in this case and onComplete is not called.
    if (anim.isNil()) return;
    // The cached record is shared: scale a copy.
    Value record(anim.table()->shallowCopy());
    const double factor = num(options["playbackFactor"], 0);
    // The factor stretches time: 2 turns a frame time of 50 into 100, half the speed. A factor
    // that is missing, 0 or negative leaves the record's own timing.
    if (factor > 0) {
        // The unscaled times are kept in the record for closeAnimation to put back.
        record.set("originalFrameTime", record["frameTime"]);
        record.set("originalDuration", record["duration"]);
        record.set("frameTime", record["frameTime"].toNumber() * factor);
        record.set("duration", record["duration"].toNumber() * factor);
    }
    queueAnim(record, options, std::move(onComplete));
}

void addonEggExpressions::queueAnim(const Value& record, const Value& options, std::function<void()> onComplete) {
    const bool wasEmpty = queue_.empty();
    // Options and callback belong to the whole queue, not to a record. A later call that brings
    // either replaces both; a call with neither leaves the earlier ones in force.
    if (options.isTable() || onComplete) {
        args_ = options;
        onComplete_ = std::move(onComplete);
    }
    queue_.push_back(record);
    // Only the first record starts the playback. Saving the pose again for a later one would
    // record a half-played pose as the one to return to.
    if (!wasEmpty) return;
    Value restore(platform::Table::make());
    saveRestoreInfo(restore);
    if (!host_.cannedAnim.isTable()) host_.cannedAnim = Value(platform::Table::make());
    host_.cannedAnim.set("restore", restore);
    timeStart_ = now();
    lastFrame_ = 0;
    listener_ = platform::runtime().addEventListener("enterFrame", [this](const Value&) {
        enterFrame(now());
        return Value();
    });
}

void addonEggExpressions::enterFrame(double nowMs) {
    if (queue_.empty()) return;
    // At least 1 ms, so a clock that has not moved or has gone back still gives frame 1.
    double elapsed = std::max(nowMs - timeStart_, 1.0);
    Value a = queue_.front();
    // Frames count from 1: with a frame time of 50, 120 ms gives floor(2.4) + 1 = 3.
    int frame = static_cast<int>(std::floor(elapsed / a["frameTime"].toNumber())) + 1;
    // Whichever comes first, the duration or the last frame, ends the record.
    if (elapsed >= a["duration"].toNumber() || frame > a["frameCount"].toNumber()) {
        queue_.erase(queue_.begin());
        closeAnimation(a);
        if (queue_.empty()) {
            cleanup();
            return;
        }
        // What ran over goes to the next record's first frame: 1030 ms of a 1000 ms record leaves
        // 30, which at a frame time of 20 is frame 2.
        elapsed -= a["duration"].toNumber();
        a = queue_.front();
        timeStart_ = now();
        lastFrame_ = 1;
        // The rest is negative when the record ran out of frames before its duration; it then
        // counts as 0.
        frame = static_cast<int>(std::floor(std::max(elapsed, 0.0) / a["frameTime"].toNumber())) + 1;
    }
    // Several ticks can fall within one frame; the parts are touched only when the frame number
    // changes.
    if (elapsed < a["duration"].toNumber() && frame != lastFrame_ && frame <= a["frameCount"].toNumber()) {
        applyFrame(frame);
        lastFrame_ = frame;
    }
}

void addonEggExpressions::applyFrame(int frame) {
    if (queue_.empty()) return;
    Value frames = queue_.front()["frames"];
    Value restore = host_.cannedAnim["restore"];
    if (auto eui = host_.eui) {
        Value e = frames["body"][frame], s = restore["body"];
        // The body moves around its saved position; the present one serves only when none was
        // saved.
        place(eui, e, num(s["x"], eui->x()), num(s["y"], eui->y()), s, 1);
    }
    if (auto* m = host_.mouth.get()) {
        Value e = frames["mouth"][frame];
        const int state = static_cast<int>(num(e["state"]));
        // The state is switched only on a change, before the transform is applied.
        if (state != m->getStateIndex()) m->gotoStateIndex(state);
        place(m->mouth, e, 0, 0, restore["mouth"], 1);
    }
    auto* eyes = host_.eyes.get();
    if (!eyes) return;
    auto eye = [&](bool left) {
        Value e = frames[left ? "lefteye" : "righteye"][frame];
        Value s = restore[left ? "lefteye" : "righteye"];
        const int state = static_cast<int>(num(e["shape"]["state"]));
        // Each eye has its own state index and setter, so the comparison and the switch pick the
        // same side.
        if (left ? state != eyes->getLeftStateIndex() : state != eyes->getRightStateIndex()) {
            if (left) eyes->leftStateIndex(state);
            else eyes->rightStateIndex(state);
        }
        auto& part = left ? eyes->le : eyes->re;
        // The eye parts take their base position from the offsets kept in the part and only their
        // scale from the saved pose.
        place(part.g, e["shape"], part.ox, part.oy, s["shape"], 1);
        const double sign = left ? -1 : 1;  // the left eye is mirrored
        // With state 0 the pupil keeps its last transform. Otherwise an x of 3 puts the left pupil
        // at pox - 3 and the right one at pox + 3.
        if (part.pupil && num(e["pupil"]["state"]) != 0) place(part.pupil, e["pupil"], part.pox, part.poy, s["pupil"], 1, sign);
        if (part.highlight && num(e["highlight"]["state"]) != 0)
            place(part.highlight, e["highlight"], part.hox, part.hoy, s["highlight"], 1, sign);
    };
    eye(true);
    eye(false);
}

void addonEggExpressions::saveRestoreInfo(Value& record) const {
    if (!record.isTable()) record = Value(platform::Table::make());
    record.set("body", copyFrom(host_.eui));
    record.set("mouth", host_.mouth ? copyFrom(host_.mouth->mouth) : Value());
    for (bool left : {true, false}) {
        Value eye(platform::Table::make());
        if (host_.eyes) {
            const auto& p = left ? host_.eyes->le : host_.eyes->re;
            eye.set("shape", copyFrom(p.g));
            eye.set("pupil", copyFrom(p.pupil));
            eye.set("highlight", copyFrom(p.highlight));
        }
        record.set(left ? "lefteye" : "righteye", eye);
    }
}

void addonEggExpressions::applyRestoreInfo(bool doNotRestore) {
    Value restore = host_.cannedAnim["restore"];
    // With doNotRestore the host stays in the last frame's pose.
    if (!doNotRestore && restore.isTable()) {
        copyTo(restore["body"], host_.eui);
        if (host_.mouth) copyTo(restore["mouth"], host_.mouth->mouth);
        if (host_.eyes)
            for (bool left : {true, false}) {
                Value s = restore[left ? "lefteye" : "righteye"];
                const auto& p = left ? host_.eyes->le : host_.eyes->re;
                copyTo(s["shape"], p.g);
                copyTo(s["pupil"], p.pupil);
                copyTo(s["highlight"], p.highlight);
            }
    }
    // Emptied even when nothing was restored, so an old pose is not applied later.
    if (host_.cannedAnim.isTable()) host_.cannedAnim.set("restore", Value(platform::Table::make()));
}

void addonEggExpressions::cleanup() {
    applyRestoreInfo(args_["doNotRestore"].truthy());
    // Both callbacks are taken out and the members cleared before either runs, because a callback
    // may queue a new animation and set these members afresh. For the same reason the listener is
    // removed first: removing it afterwards would detach the new one.
    Value fn = args_["onComplete"];
    auto cb = std::move(onComplete_);
    onComplete_ = nullptr;
    args_ = Value();
    if (listener_) platform::runtime().removeEventListener(listener_);
    listener_ = 0;
    if (fn.isFunction()) fn.call();
    if (cb) cb();
}

void addonEggExpressions::closeAnimation(Value& record) {
    if (!record.isTable()) return;
    // A record played at its own speed has no kept times and passes through unchanged.
    if (!record["originalFrameTime"].isNil()) record.set("frameTime", record["originalFrameTime"]);
    if (!record["originalDuration"].isNil()) record.set("duration", record["originalDuration"]);
    record.set("originalFrameTime", Value());
    record.set("originalDuration", Value());
}

void addonEggExpressions::cancelAnim() {
    if (queue_.empty()) return;
    closeAnimation(queue_.front());
    // Emptied before cleanup: a callback that queues an animation must find the queue empty, or
    // playback would not start. Cancelling thus calls the completion callbacks just as a normal
    // end does.
    queue_.clear();
    cleanup();
}

}  // namespace addons

#pragma once
// Canned face animations of one egg actor (`addonEggExpressions`): data files
// "data/animations/<name>" (the module "data.animations.<name>", found as the overlay loader finds
// data: documents before resources, ".pzd" before ".json") give per frame the transform of the
// body group and the mouth, and the state and transform of each eye's outline, pupil and highlight.
// Queued animations play one after another on the platform's millisecond clock; while any is
// queued the actor's own frame update stands still, and when the last ends the face parts get the
// transforms saved before the first back (unless doNotRestore), then onComplete is called.
//
// A file is refused like a missing one (nothing queued, no callback, a log line) unless it is of
// version 1 with a finite frameTime and duration above 0, a whole frameCount from 1 to kMaxFrames,
// and lists body, mouth, lefteye and righteye of at least frameCount entries each holding every
// number a frame reads.

#include <functional>
#include <string>
#include <vector>

#include "platform/value/value.h"

namespace comps {
class zaririactor;
}

namespace addons {

class addonEggExpressions {
public:
    static constexpr int kMaxFrames = 10000;

    explicit addonEggExpressions(comps::zaririactor& host) : host_(host) {}
    ~addonEggExpressions();
    addonEggExpressions(const addonEggExpressions&) = delete;
    addonEggExpressions& operator=(const addonEggExpressions&) = delete;

    // The checked animation record (the file's `data`) of a module name, or nil.
    static platform::Value load(const std::string& name);
    // Whether a file record {version, data} can be played; why says what is wrong.
    static bool valid(const platform::Value& file, std::string* why = nullptr);

    // Options: onComplete (a function value or a C++ callback below), doNotRestore, playbackFactor.
    void queueAnimFile(const std::string& name, const platform::Value& options = {},
                       std::function<void()> onComplete = nullptr);
    void queueAnim(const platform::Value& record, const platform::Value& options = {},
                   std::function<void()> onComplete = nullptr);
    // One display frame at the platform time nowMs.
    void enterFrame(double nowMs);
    void applyFrame(int frame);
    // The current transforms of the eight face parts into record (by default the actor's
    // cannedAnim.restore).
    void saveRestoreInfo(platform::Value& record) const;
    void applyRestoreInfo(bool doNotRestore);
    void cleanup();
    static void closeAnimation(platform::Value& record);
    void cancelAnim();
    bool animRunning() const { return !queue_.empty(); }
    int lastFrame() const { return lastFrame_; }

private:
    comps::zaririactor& host_;
    std::vector<platform::Value> queue_;
    double timeStart_ = 0;
    int lastFrame_ = -1;
    platform::Value args_;
    std::function<void()> onComplete_;
    uint64_t listener_ = 0;
};

}  // namespace addons

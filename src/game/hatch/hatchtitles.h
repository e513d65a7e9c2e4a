#pragma once
// The hatch scene's titles and reward banner in their first form. A title is a line revealed by a
// left-to-right wipe in its reveal colour, which then turns to its own colour; the wipe's end
// raises the show options' `events.done` on the script player. The banner shows a coin and a
// total that counts up (presentation only) with a pulse and a green flash on hits; it shows with
// a fade or a wipe and fades out. Both check `destroyed` in every completion. The sparkles the
// wipes shed are not drawn yet.

#include <memory>
#include <string>

#include "platform/core/transition.h"
#include "platform/display/group.h"
#include "platform/display/image.h"
#include "platform/display/textobject.h"
#include "platform/value/value.h"

namespace tutorial {
class scriptplayer;
}

namespace hatch {

class HatchTitle : public std::enable_shared_from_this<HatchTitle> {
public:
    // Options: parent, text, x, y, font, size, color, transitionColor, transitionTime, unrevealTime.
    static std::shared_ptr<HatchTitle> create(const platform::Value& options);
    platform::GroupPtr group;
    platform::TextObjectPtr text;
    platform::Value color, transitionColor;
    double transitionTime = 1200, unrevealTime = 600;
    // Starts the wipe; at its end the done event is raised on player (when there still is one).
    void show(const std::string& doneEvent, const std::weak_ptr<tutorial::scriptplayer>& player);
    void fadeOut(double time = 500);
    void destroy();
    bool destroyed() const { return destroyed_; }

private:
    bool destroyed_ = false;
    platform::TransitionHandle wipe_, colour_, fade_;
};

class HatchBanner : public std::enable_shared_from_this<HatchBanner> {
public:
    // Options: parent, x, y, color, transitionColor, hitColor, transitionTime.
    static std::shared_ptr<HatchBanner> create(const platform::Value& options);
    platform::GroupPtr group;
    platform::ImageObjectPtr coin;
    platform::TextObjectPtr totalText;
    platform::Value color, hitColor;
    double transitionTime = 1200;
    double total = 0;  // the target of the counts under way
    double shown = 0;  // what the banner shows now
    void show(bool wipe, double time);
    void fadeOut(double time = 500);
    void setTotal(double value);
    // Counts `more` coins up over time ms (the counts under way keep going towards the sum).
    void animateTotal(double more, bool hit, double time);
    // The frame step of the count (scene clock, ms).
    void step(double nowMs);
    // Where flying coins go: the coin icon's centre in content coordinates.
    platform::Point getTargetPosition() const;
    void destroy();
    bool destroyed() const { return destroyed_; }

private:
    bool destroyed_ = false;
    double countFrom_ = 0, countStart_ = -1, countTime_ = 0;
    platform::TransitionHandle fade_, pulse_;
    void writeTotal();
};

}  // namespace hatch

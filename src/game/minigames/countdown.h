#pragma once
// The get-ready countdown the games show before play: the countdown atlas's 3, 2, 1 and "go" held
// for two frames, once over 3745 ms, at (w50, h30 - 20), with "mg_eb_countdown" on channel 15.
// It ends by a timer of the sequence's length, not by the sprite's "ended" phase: a sprite
// advances only while the display draws. The game owns it as a member; whatever it has started
// stops with `clear` or with it.

#include <functional>
#include <memory>

#include "platform/core/timer.h"
#include "platform/display/display.h"
#include "platform/display/sprite.h"

namespace minigames {

class Countdown {
public:
    static constexpr const char* kAtlas = "art/minigames/countdown";
    static constexpr const char* kSound = "mg_eb_countdown";
    // The pause before it shows, its length, its sound's channel.
    static constexpr double kLead = 1000, kLength = 3745;
    static constexpr int kChannel = 15;

    Countdown() = default;
    Countdown(const Countdown&) = delete;
    Countdown& operator=(const Countdown&) = delete;
    ~Countdown();

    // Shows it after `lead` ms (see show); a start already pending or a countdown showing is kept
    // and this call does nothing.
    void after(double lead, const platform::GroupPtr& parent, std::function<void()> onEnd);
    // Shows it now in parent (the stage when null) with its sound; when its time is over it goes
    // (sprite and sound) and then onEnd runs. Without its picture there is nothing to wait for and
    // onEnd runs a millisecond later. A countdown already under way is kept and this call does
    // nothing.
    void show(const platform::GroupPtr& parent, std::function<void()> onEnd);
    // Ends it wherever it stands: the pending start and the end cancelled, the sprite removed and
    // its sound stopped. Safe at any time.
    void clear();

    bool pending() const { return lead_ != nullptr; }

    platform::SpriteObjectPtr sprite;

private:
    platform::TimerHandle lead_, end_;
    // Held weakly by the timers, so a step that falls due after the owner has gone does nothing.
    std::shared_ptr<Countdown*> self_ = std::make_shared<Countdown*>(this);
};

}  // namespace minigames

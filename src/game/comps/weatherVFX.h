#pragma once
// The game's one weather layer (`vfx` of the environmental effects). It owns a background and a
// foreground group that the outdoor scenes borrow while they are open (the neighbourhood puts the
// background behind its world and the foreground in front of it) and that otherwise sit in the
// layer's hidden home group, so nothing of the layer shows where no scene holds them.
//
// It keeps the weather record of the moment that the service hands it and shows one sky event at
// a time: the event's decor picture ("art/vfx/skyevents/<decor>.png") in the background or the
// foreground group, fading in, staying a few seconds and fading out; a new event replaces the one
// on show. Weather particles, ambient sounds and the sky backgrounds of the records are not drawn
// yet: the scenes draw their own skies.

#include <memory>
#include <string>

#include "platform/core/timer.h"
#include "platform/core/transition.h"
#include "platform/display/group.h"
#include "platform/value/value.h"

namespace comps {

class weatherVFX : public std::enable_shared_from_this<weatherVFX> {
public:
    static constexpr double kEventFadeMs = 500, kEventShowMs = 5000;

    static std::shared_ptr<weatherVFX> create();
    ~weatherVFX();

    // Moves the background group into the parent (at the 1-based index when given, else in front)
    // and returns it; the view names the view kind ("nhood", "byard" ...).
    platform::GroupPtr addBGEffects(const platform::GroupPtr& parent, const std::string& view, int index = 0);
    // Moves the foreground group into the parent, in front.
    platform::GroupPtr addFGEffects(const platform::GroupPtr& parent, const std::string& view);
    // Takes both groups back into the hidden home group; with a scope, only a group that lies
    // inside it (a scene that closes after the next one borrowed them keeps its hands off).
    void releaseEffects(const platform::DisplayObject* scope = nullptr);
    // Whether a scene holds the groups.
    bool borrowed() const;

    void pause();
    void resume(const std::string& view = "");
    bool running() const { return running_; }
    const std::string& lastView() const { return lastView_; }

    // The record on show (a copy is kept) with its weather and season.
    void set(const platform::Value& record, const std::string& weather, const std::string& season);
    bool isSameData(const platform::Value& record) const;
    const std::string& weather() const { return weather_; }
    const std::string& season() const { return season_; }

    // Shows a sky event (a row of the event table) at once, replacing the one on show.
    void showEvent(const platform::Value& event);
    // The name of the event on show, "" when none.
    const std::string& eventShown() const { return eventName_; }
    // Removes the event on show and forgets the weather record.
    void clear();
    void destroy();

    platform::GroupPtr bg, fg, home;

private:
    weatherVFX() = default;
    void removeEvent();

    bool running_ = false;
    std::string lastView_, weather_, season_, eventName_;
    platform::Value current_;
    platform::GroupPtr eventGroup_;
    platform::TransitionHandle fade_;
    platform::TimerHandle hold_;
};

}  // namespace comps

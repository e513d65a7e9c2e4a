#pragma once
// The game's one weather layer (`vfx` of the environmental effects). It owns a background and a
// foreground group that the outdoor scenes borrow while they are open (the neighbourhood puts the
// background behind its world and the foreground in front of it) and that otherwise sit in the
// layer's hidden home group, so nothing of the layer shows where no scene holds them (its sounds
// still play while it runs).
//
// It shows the weather record that the service hands it: outside (every view but "game" and
// "nursery") the sky background cut for the view (the whole picture, or the backyard's top part
// and bottom strip), the particle emitters behind and in front, the ambient sounds and effects;
// inside the house background and the house sounds and effects (those only once the first-run
// tutorial is over), no particles. It shows one sky event at a time through the event's decor.
// While running it is an updater of the application and steps everything once a frame.

#include <memory>
#include <string>
#include <vector>

#include "framework/qvl1000/engines/qvUpdater.h"
#include "platform/core/clock.h"
#include "platform/display/group.h"
#include "platform/display/sprite.h"
#include "platform/value/value.h"
#include "game/addons/addonEnvEffects.h"

namespace qvl1100 {
class qvApplicationBase;
}

namespace comps {

class SkyDecor;
class audioSFX;
class weatherEmitter;

class weatherVFX : public qvl1000::qvUpdater, public addons::WeatherLayer, public std::enable_shared_from_this<weatherVFX> {
public:
    static std::shared_ptr<weatherVFX> create();
    // The environmental effects' add-on makes its layer through here (called at start).
    static void registerMaker();
    ~weatherVFX() override;

    // Lays out the backgrounds for the view, moves the background group into the parent (at the
    // 1-based index when given, else in front) and returns it.
    platform::GroupPtr addBGEffects(const platform::GroupPtr& parent, const std::string& view, int index = 0);
    // Moves the foreground group into the parent, in front.
    platform::GroupPtr addFGEffects(const platform::GroupPtr& parent, const std::string& view);
    // Takes both groups back into the hidden home group; with a scope, only a group that lies
    // inside it (a scene that closes after the next one borrowed them keeps its hands off).
    void releaseEffects(const platform::DisplayObject* scope = nullptr);
    bool borrowed() const;

    // Stops stepping and pauses the ambient sounds / steps again and resumes them.
    void pause(const std::string& view = "") override;
    void resume(const std::string& view = "") override;
    bool running() const override { return running_; }
    bool shouldResumeAfterSuspend() const { return running_; }
    const std::string& lastView() const { return lastView_; }
    bool isInsideView() const { return lastView_ == "game" || lastView_ == "nursery"; }

    // Shows the record (a copy is kept) for the current side; the date decides the ambient
    // effects' filters (now when not given).
    void set(const platform::Value& record, const std::string& weather, const std::string& season,
             const platform::DateRecord* date = nullptr) override;
    bool isSameData(const platform::Value& record) const override;
    const std::string& weather() const { return weather_; }
    const std::string& season() const { return season_; }
    const platform::Value& curWeather() const { return curWeather_; }
    bool curInside() const { return curInside_; }

    // Shows a sky event (a row of the event table), replacing the one on show.
    void showEvent(const platform::Value& event) override;
    // The name of the event on show, "" when none.
    std::string eventShown() const;
    void clearRandomEvents() override;
    // Ends the emitters, ambient sounds and effects and forgets the record; the backgrounds and a
    // sky event on show stay.
    void clear() override;
    void destroy() override;

    void loadBackgrounds(const std::string& path);
    void setupBackgrounds(const std::string& view);
    // The per-frame step with the frame's seconds (the updater's step reads them off the app).
    void step(double dt);
    void update() override;

    platform::GroupPtr bg, fg, home;
    std::vector<platform::SpriteObjectPtr> bgs;
    std::string bgPath;
    std::vector<std::unique_ptr<weatherEmitter>> vfxParticles;
    std::vector<std::shared_ptr<audioSFX>> vfxSounds, vfxEventSounds;
    std::vector<std::shared_ptr<SkyDecor>> vfxWeather, vfxEvents;

private:
    weatherVFX() = default;
    void setUpdating(bool on);

    bool running_ = false, updating_ = false, curInside_ = false;
    std::weak_ptr<qvl1100::qvApplicationBase> app_;
    std::string lastView_, weather_, season_;
    platform::Value curWeather_;
};

}  // namespace comps

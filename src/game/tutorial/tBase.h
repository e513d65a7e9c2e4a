#pragma once
// The base of the per-scene tutorial machines (`tBase`): the binding to the host scene, the start,
// stop and finished protocol with its hooks, the question-mark button that replays the current
// step, the large and the small tutorial popup, and a short shake of a popup's button row.
//
// A scene that runs a tutorial makes the machine with itself as host, starts it with a step id (as
// a rule its session flag's value), lets it run every frame (the machine is an application
// updater), reports finished steps, and destroys it when it closes.
//
// Steps: a machine registers one function per step (`addStep(name, fn)`); fn(true) enters the step,
// fn(false) runs it on a later frame. `update` enters `nextstate` when it is set, else runs
// `state`. `onStart(id)` enters the step named id; an id that names no step logs the machine's
// warning and starts nothing.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "framework/qvl1000/engines/qvUpdater.h"
#include "game/views/sceneTutorial.h"
#include "platform/core/timer.h"
#include "platform/display/display.h"
#include "platform/value/value.h"

namespace qvl1000 {
class qvViewBase;
}
namespace addons {
class addonDisplayEffects;
}
namespace popups {
class Popup;
}

namespace tutorial {

// The application's display effects, where the tutorial's hints run (none before start-up).
std::shared_ptr<addons::addonDisplayEffects> displayEffects();

class tBase : public qvl1000::qvUpdater, public std::enable_shared_from_this<tBase> {
public:
    ~tBase() override;
    std::string name = "tutorial";
    bool destroyed = false, started = false;
    platform::DisplayObjectPtr qmark;
    double qdy = 0;
    std::shared_ptr<popups::Popup> dialog;
    std::string state, nextstate;

    // Binds the host and registers the machine as an application updater.
    void init(const std::shared_ptr<qvl1000::qvViewBase>& host);
    void setHost(const std::shared_ptr<qvl1000::qvViewBase>& host);
    std::shared_ptr<qvl1000::qvViewBase> hostView() const { return host_.lock(); }

    // Only when not started: onStart(id); answers whether it started.
    bool start(const std::string& id = "");
    bool stop();
    // Only while started: onFinished(id).
    bool finished(const std::string& id);

    virtual void onStart(const std::string& id);
    virtual void onStop() {}
    virtual void onFinished(const std::string&) {}
    virtual void onQMark() {}
    // The step driver: nextstate entered, else state run.
    void update() override;

    // The question mark at the top right corner (delay ms, dy points lower); once.
    void addQMark(double delayMs = 0, double dy = 0);
    void removeQMark();
    // Three shakes of the popup's button row, then done.
    void bounceButton(const std::shared_ptr<popups::Popup>& popup, double delayMs = 0, std::function<void()> done = {});
    // {title, body, icon, height, onRelease, onOpened}: template "Ok".
    std::shared_ptr<popups::Popup> openLargePopup(const platform::Value& opts);
    // {title, body, y, nobuttons, onRelease}: template "SmallNext" without the scrim.
    std::shared_ptr<popups::Popup> openSmallPopup(const platform::Value& opts);

    virtual void destroy();

protected:
    // The warning for an id that names no step ("Unable to continue <machine> with id \"{}\"!").
    virtual std::string unknownIdWarning() const { return "Unable to continue " + name + " with id \"{}\"!"; }
    // The step that start() enters without an id.
    virtual std::string defaultStep() const { return "intro"; }
    void addStep(const std::string& stepName, std::function<void(bool entering)> fn) { steps_[stepName] = std::move(fn); }
    bool hasStep(const std::string& stepName) const { return steps_.count(stepName) != 0; }
    // Enters (or runs) a step at once.
    void enter(const std::string& stepName, bool entering = true);
    // Takes over: state = stepName, nextstate cleared.
    void takeOver(const std::string& stepName) {
        state = stepName;
        nextstate.clear();
    }
    platform::GroupPtr hostGroup() const;

private:
    std::weak_ptr<qvl1000::qvViewBase> host_;
    std::map<std::string, std::function<void(bool)>> steps_;
    bool updaterAdded_ = false;
};

// A machine behind a scene's tutorial seam: the seam's calls are the machine's own.
template <class Seam>
class tScene : public tBase, public Seam {
public:
    bool start(const std::string& id = "") override { return tBase::start(id); }
    bool finished(const std::string& id) override { return tBase::finished(id); }
    void destroy() override { tBase::destroy(); }
};

// Sets the backyard's, the neighbourhood's, the nursery's and the intro's tutorial makers.
void installSceneTutorials();

}  // namespace tutorial

/*
 * Plays the intro script inside a view and leaves for the nursery when the script ends. init()
 * pauses egg requests, creates the script in the view's group and loads the sounds. update()
 * drives the script and starts the hand-over behind the loading overlay, with introSkipped keeping
 * that to one time. teardown() destroys the script.
 */
#include "game/views/vTutorialIntro.h"

#include "framework/qvl1000/ClassRegistry.h"
#include "game/Application.h"
#include "game/addons/addonAudio.h"
#include "game/addons/addonEggPrefs.h"
#include "game/data/eggmanager.h"
#include "game/data/models/modelUser.h"
#include "game/tutorial/tutorialintroscript.h"

namespace game::views {

using platform::Value;

// The null entry ends the loading loop in init(), so new sounds go before it.
const char* const vTutorialIntro::kSounds[] = {
    "intro_start_amb",    "intro_eggsplosion", "intro_flyby_whoosh_01",    "intro_flyby_whoosh_02",
    "intro_flyby_whoosh_03", "intro_approach_egg", "intro_bounce",          "intro_hand_appears",
    "intro_pig_appears",  "intro_egg_descend_whoosh", "weather_windy_amb_layer_01", "time_day_amb",
    "season_summer_amb",  "swoosh2",           "growth_button_ready",      "enter_new_house",
    nullptr};

namespace {

// Null when there is no application, manager or session user; callers check for it.
std::shared_ptr<data::models::modelUser> user() {
    auto app = APP();
    return app && app->manager ? app->manager->sessionUser() : nullptr;
}

}  // namespace

void vTutorialIntro::registerView() {
    auto& reg = qvl1000::classes();
    if (!reg.has(kModulePath)) reg.add<vTutorialIntro>(kModulePath);
}

void vTutorialIntro::init(const Value& options) {
    qvl1000::qvViewBase::init(options);
    auto app = APP();
    auto u = user();
    // A user whose "tutIntro" is already "named" makes the script start with skipnaming set.
    const bool skipnaming = u && u->sess("tutIntro") == Value("named");
    // No request is made while the intro and the nursery's first steps run.
    if (app && app->manager && app->manager->eggPrefs) app->manager->eggPrefs->pauseRequests();
    process = tutorial::tutorialintroscript::create(group(), skipnaming);
    if (app && app->audio)
        for (const char* const* s = kSounds; *s; ++s) app->audio->loadSound(*s);
    introSkipped = false;
    if (app) {
        app->AT("tutorialstart");
        app->hideLoad();
    }
}

bool vTutorialIntro::onStart() {
    if (auto app = APP()) {
        app->AT("viewtutorialintro");
        app->hideLoad(nullptr, 100);
    }
    return false;
}

void vTutorialIntro::update() {
    qvl1000::qvViewBase::update();
    if (!process) return;
    process->update();
    // The script goes on being updated while the overlay comes up, so isdone() stays true over
    // several frames; the flag stops a second hand-over.
    if (!process->isdone() || introSkipped) return;
    introSkipped = true;
    auto app = APP();
    if (!app) return;
    // The callback captures nothing and looks the application up again, so it does not depend on
    // this view still existing.
    app->showLoad([] {
        auto a = APP();
        if (!a) return;
        // Without the first-care lessons nothing else marks the intro seen; the title would
        // otherwise send the player through it on every start.
        if (auto u = user()) {
            u->sess("tutIntro", "done");
            u->save(true);
        }
        a->gotoView("views.vNursery");
    });
}

void vTutorialIntro::teardown() {
    if (process) process->destroy();
    // A later update() sees the null and does not touch the destroyed script.
    process = nullptr;
    qvl1000::qvViewBase::teardown();
}

}  // namespace game::views

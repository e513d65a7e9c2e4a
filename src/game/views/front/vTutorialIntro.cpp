/*
 * Runs the tutorial intro: makes sure the house has an egg, hands the drawing to a process object
 * built by a replaceable maker, and moves on to the nursery when that process reports it is done.
 * The egg is settled first in init, because the egg preferences and the choice to skip naming both
 * depend on the result. After that, update drives the process frame by frame until teardown
 * destroys it. The normal end, the skip button and the error popup share the introSkipped flag, so
 * the view is left by one route and only once.
 */
#include "game/views/front/vTutorialIntro.h"

#include <cmath>

#include "framework/qvl1000/ClassRegistry.h"
#include "game/context.h"
#include "game/addons/addonAudio.h"
#include "game/addons/addonEggPrefs.h"
#include "game/data/eggs/eggmanager.h"
#include "game/services/hudCommon.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/util/l10n.h"
#include "game/util/random.h"
#include "game/views/nursery/vNursery.h"
#include "game/widgets/button.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "platform/display/display.h"

namespace game::views {

using platform::Value;

// The closing nullptr must stay last, since the loading loop in init has no count and stops there.
const char* const vTutorialIntro::kSounds[] = {
    "intro_start_amb",    "intro_eggsplosion", "intro_flyby_whoosh_01",    "intro_flyby_whoosh_02",
    "intro_flyby_whoosh_03", "intro_approach_egg", "intro_bounce",          "intro_hand_appears",
    "intro_pig_appears",  "intro_egg_descend_whoosh", "weather_windy_amb_layer_01", "time_day_amb",
    "season_summer_amb",  "swoosh2",           "growth_button_ready",      "enter_new_house",
    nullptr};

namespace {

std::shared_ptr<data::models::modelUser> user() {
    auto app = game::context();
    return app && app->manager ? app->manager->sessionUser() : nullptr;
}

}  // namespace

// Returned by reference so that other code can install the maker. While it is empty, init leaves
// process null and update does nothing beyond the base class.
vTutorialIntro::ScriptMaker& vTutorialIntro::scriptMaker() {
    static ScriptMaker m;
    return m;
}

void vTutorialIntro::registerView() {
    auto& reg = qvl1000::classes();
    // The check makes repeated calls harmless: the path is added once.
    if (!reg.has(kModulePath)) reg.add<vTutorialIntro>(kModulePath);
}

void vTutorialIntro::init(const Value& options) {
    qvl1000::qvViewBase::init(options);
    auto app = game::context();
    auto u = user();
    // Naming is skipped only if the session mark is exactly "named"; with no user it stays false.
    bool skipnaming = u && u->sess("tutIntro") == Value("named");
    const EggResult made = createIntroEgg();
    // An egg made just now has never been named, whatever the flag says.
    if (made == EggResult::Created) skipnaming = false;
    // Read after createIntroEgg, which puts the new or existing egg into the session.
    auto egg = app ? app->session["egg"].as<data::models::modelEgg>() : nullptr;
    if (app && app->manager && app->manager->eggPrefs) {
        if (egg) app->manager->eggPrefs->expirePreference(egg, 0, false);
        // No request is made while the intro and the nursery's first steps run.
        app->manager->eggPrefs->pauseRequests();
    }
    // Without an egg there is nothing to draw: the error popup leads back to the title.
    if (made != EggResult::Failed && scriptMaker()) process = scriptMaker()(group(), skipnaming);
    if (app && app->audio)
        for (const char* const* s = kSounds; *s; ++s) app->audio->loadSound(*s);
    introSkipped = false;
    // The process test is required, as addDeveloperButtons uses process without checking it.
    if (app && process && app->env >= qvl1100::qvApplicationBase::ENV_DEV) addDeveloperButtons();
    if (app) {
        app->AT("tutorialstart");
        app->hideLoad();
    }
}

void vTutorialIntro::addDeveloperButtons() {
    buttonGroup = platform::display::newGroup(group());
    buttonGroup->name = "buttonGroup";
    process->toFront();
    // The handlers hold a weak pointer, so a button owned by the view does not keep the view alive
    // in a cycle.
    std::weak_ptr<vTutorialIntro> weak = std::static_pointer_cast<vTutorialIntro>(shared_from_this());
    auto make = [&](const char* file, double share, std::function<void(vTutorialIntro&)> onRelease) {
        auto b = widgets::Button::create(platform::tbl(
            {{"parent", Value(std::static_pointer_cast<platform::Object>(buttonGroup))},
             {"defaultFile", file},
             {"onRelease", platform::fn([weak, onRelease](const platform::Args&) -> Value {
                  if (auto s = weak.lock(); s && !s->destroyed()) onRelease(*s);
                  return {};
              })}}));
        if (!b) return b;
        const auto& as = AS();
        // With a content width of 400, a share of 0.5 and a button 100 wide, x is 200 + 50 + 30 =
        // 280.
        b->setPosition(as.content.width * share + b->contentWidth() / 2 + 30, as.content.height - b->contentHeight() / 2 - 10);
        return b;
    };
    btnSkipIntro = make("art/tut/btn_skip_animation.png", 0.5, [](vTutorialIntro& v) { v.skipIntro(); });
    if (btnSkipIntro) btnSkipIntro->name = "btnSkipIntro";
    btnSkipToNaming = make("art/tut/btn_skip_tonaming.png", 0.25, [](vTutorialIntro& v) {
        if (v.process) v.process->skip2naming();
    });
    if (btnSkipToNaming) btnSkipToNaming->name = "btnSkipToNaming";
    // Comes after process->toFront() so that the buttons end up above the intro and can be tapped.
    buttonGroup->toFront();
}

void vTutorialIntro::skipIntro() {
    if (introSkipped) return;
    introSkipped = true;
    auto app = game::context();
    if (!app) return;
    // The callback captures nothing and fetches the context and user again, so it does not depend
    // on this view still existing when it runs.
    app->showLoad([] {
        auto a = game::context();
        if (!a) return;
        if (auto u = user()) {
            u->sess("tutIntro", "done");
            u->save(true);
        }
        a->gotoView("views.vNursery");
    });
}

vTutorialIntro::EggResult vTutorialIntro::failed() {
    // Nothing is saved; the popup's OK goes back to the title.
    std::weak_ptr<vTutorialIntro> weak = std::static_pointer_cast<vTutorialIntro>(shared_from_this());
    comps::hud::okPopup(::L("adoptionErrorTitle"), ::L("adoptionErrorBody"), [weak] {
        auto s = weak.lock();
        auto a = game::context();
        // A second OK finds the flag set and does not change the scene again.
        if (!s || !a || s->introSkipped) return;
        s->introSkipped = true;
        a->gotoView("views.vTitle");
    });
    return EggResult::Failed;
}

vTutorialIntro::EggResult vTutorialIntro::createIntroEgg() {
    auto app = game::context();
    auto house = data::models::sessionHouse();
    auto u = user();
    // Fails without the popup, unlike a missing house or user, which goes through failed().
    if (!app || !app->manager) return EggResult::Failed;
    if (!house || !u) return failed();
    auto eggs = house->getEggs();
    if (!eggs.empty()) {
        // Entering the intro again reuses the first egg, so no second one is made or counted.
        app->session.set("egg", Value(eggs.front()));
        return EggResult::Existing;
    }
    Value perst = platform::tbl();
    for (const char* p : {"normal", "cute", "pretty", "nerdy", "dark", "athletic"})
        perst.set(p, std::floor(util::random(100.0, 200.0)));
    const double basket = nursery::tuned("tutBasketIndex", 1);
    u->unlockBasket(basket);
    bool unlocked = false;
    const Value chosen = app->session["basketid"];
    const Value baskets = u->getBaskets();
    // Baskets are indexed from 1. A chosen basket survives only if the user has it: with baskets 1
    // and 3, a choice of 3 is kept, while 5 or a missing choice is replaced by the tutorial
    // basket.
    for (int i = 1; chosen.isNumber() && i <= static_cast<int>(baskets.length()); ++i)
        if (baskets[i].toNumber(-1) == chosen.toNumber()) unlocked = true;
    if (!unlocked) app->session.set("basketid", basket);
    Value options = platform::tbl({{"houseid", house->data["_id"]},
                                   {"userid", house->data["user_id"]},
                                   {"basketid", app->session["basketid"]},
                                   {"eggtype", "normal"},
                                   {"perst", perst},
                                   {"name", "Not Applicable"},
                                   {"perfect", false},
                                   {"basePref", addons::addonEggPrefs::generateRandomPreferences()}});
    std::shared_ptr<data::models::modelEgg> egg;
    Value error;
    // The callback fills locals by reference and they are tested right after the call, so this
    // relies on createEgg answering before it returns.
    app->manager->createEgg(options, [&](const Value&, const std::shared_ptr<data::models::modelBase>& m, const Value& err) {
        egg = std::dynamic_pointer_cast<data::models::modelEgg>(m);
        error = err;
    });
    if (!egg || !error.isNil()) return failed();
    app->session.set("egg", Value(egg));
    const double clean = nursery::tuned("tutEggInitialCleanValue", 46000);
    egg->set("clean", clean, true);
    // A missing total counts as 0, so the first egg gives 1.
    u->data.set("totaleggs", u->data["totaleggs"].toNumber(0) + 1);
    app->AT("adoptegg", platform::tbl({{"eggtype", "normal"},
                                       {"multiplayer", false},
                                       {"numEggsInHouse", static_cast<double>(u->numEggs())},
                                       {"numFriendsRequested", 0}}));
    // Reached only once the egg exists and the total is raised; the failure paths return earlier.
    house->save();
    u->save();
    return EggResult::Created;
}

bool vTutorialIntro::onStart() {
    if (auto app = game::context()) {
        app->AT("viewtutorialintro");
        app->hideLoad(nullptr, 100);
    }
    return false;
}

void vTutorialIntro::update() {
    qvl1000::qvViewBase::update();
    if (!process) return;
    process->update();
    if (!process->isdone() || introSkipped) return;
    // Set before the overlay is requested, because update keeps being called meanwhile and would
    // otherwise ask for the nursery again on each frame.
    introSkipped = true;
    auto app = game::context();
    if (!app) return;
    app->showLoad([] {
        if (auto a = game::context()) a->gotoView("views.vNursery");
    });
}

void vTutorialIntro::teardown() {
    if (process) process->destroy();
    // Clearing the pointer makes a later update return early and keeps a repeated teardown from
    // destroying the process twice.
    process = nullptr;
    qvl1000::qvViewBase::teardown();
}

}  // namespace game::views

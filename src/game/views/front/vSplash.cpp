/*
 * Plays the opening screen, then picks where the player goes next. init installs the shelf rule
 * and either builds the logo animation or takes the timer path with a plain logo picture; a touch,
 * a timer or the animation's end then calls gotoNextView, which lets one call through. After an
 * optional cloud sign-in, chooseNextView opens the title for a returning player, or a waiting load
 * notice and the story for a new one. Closing the story runs firstRunFrom on the application, so
 * that last step does not need the view to be alive.
 */
#include "game/views/front/vSplash.h"

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/qvGlobals.h"
#include "framework/qvl1000/utils/qvAppConsts.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/addons/addonAudio.h"
#include "game/addons/addonCloudsave.h"
#include "game/addons/addonEggPrefs.h"
#include "game/addons/addonL10N.h"
#include "game/comps/shelf/shelfmenu.h"
#include "game/comps/shelf/menus/shelfmenu.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelUser.h"
#include "game/data/stats/stattables.h"
#include "game/popups/storydownload.h"
#include "game/services/frontPopups.h"
#include "game/views/front/languageChooser.h"
#include "game/views/front/loadNotice.h"
#include "game/widgets/button.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"
#include "platform/core/system.h"
#include "platform/display/display.h"

#include <cmath>
#include <cstdlib>

namespace game::views {

using platform::tbl;
using platform::Value;

namespace {

std::shared_ptr<qvl1000::qvAppConsts> consts() { return qvl1000::global("CONST").as<qvl1000::qvAppConsts>(); }

std::shared_ptr<data::models::modelUser> user() {
    auto app = game::context();
    return app && app->manager ? app->manager->sessionUser() : nullptr;
}

// With no application, manager or session user the answer is false, so a missing user counts as a
// tutorial not yet done.
bool tutDone(const char* flag) {
    auto u = user();
    return u && u->sess(flag) == Value("done");
}

void createShelf(game::Context& app) {
    // An existing shelf is kept, so moving between views that use it does not rebuild it.
    if (app.shelf) return;
    app.shelf = comps::ShelfMenu::create(tbl({{"parent", Value(app.shelfGroup)}, {"children", data::shelfmenu::describe()["default"]}}));
    // The application owns the shelf, so a strong pointer in the shelf's callback would keep both
    // alive in a circle.
    std::weak_ptr<game::Context> wa = std::static_pointer_cast<game::Context>(app.shared_from_this());
    app.shelf->onOpened = [wa] {
        if (auto a = wa.lock()) a->AT("viewsettings");
    };
}

void destroyShelf(game::Context& app) {
    if (app.shelf) app.shelf->removeShelf();
    app.shelf = nullptr;
}

}  // namespace

// Needs app.manager to be set, as it is dereferenced at once; showStory checks this before the
// call.
void firstRunFrom(game::Context& app) {
    auto& m = *app.manager;
    m.setLSItem("lastUpdateCheck", std::floor(platform::engine().clock.wallSeconds()));
    m.setLSItem("lastVersion", game::Context::kVersion);
    if (!app.session["eggMeterSizes"].truthy())
        app.session.set("eggMeterSizes", data::stats::stattables::calculateMinMaxRanges());
    if (m.eggPrefs) m.eggPrefs->pauseRequests();
    app.session.set("intutorial", true);
    app.session.set("nestaraVisited", false);
    if (auto u = m.sessionUser()) {
        // The setting marks the mail as generated, so a repeated first run does not add it twice.
        // A missing setting reads as 0; the golden egg mail below works the same way.
        if (m.getLSItem("referralMail", 0).toNumber(0) == 0) {
            u->generateReferralIntroMail();
            m.setLSItem("referralMail", 1);
        }
        if (m.getLSItem("goldenEggReferral", 0).toNumber(0) == 0) {
            u->generateGoldenEggReferralMail();
            m.setLSItem("goldenEggReferral", 1);
        }
    }
    // While cloudsave has loadingTitle set, the tutorial is not opened from here.
    if (!(app.cloudsave && app.cloudsave->loadingTitle)) app.gotoView("views.vTutorialIntro", Value(platform::Table::make()));
}

// The listener's id is static, so a splash that is opened again replaces the old listener and the
// shelf is not handled twice per event.
void vSplash::installShelfRule() {
    static platform::ListenerId id = 0;
    auto& events = platform::runtime();
    if (id) events.removeEventListener(id);
    id = events.addEventListener(INIT_EVENT, [](const Value& e) -> Value {
        auto app = game::context();
        if (!app) return {};
        auto view = e["view"].as<qvl1000::qvViewBase>();
        const std::string n = view ? view->name : "";
        // Tested before the view names, so a visit or an unfinished tutorial removes the shelf
        // even on a view that would otherwise show it.
        if (app->isVisiting() || !tutDone("tutAll")) {
            destroyShelf(*app);
        } else if (n == "vNhood" || n == "vBackyard" || n == "vNursery") {
            createShelf(*app);
            if (app->shelf) app->shelf->setVisible(true);
        } else if (n == "vMailbox") {
            // The mailbox keeps the shelf but hides it; the branch above makes it visible again on
            // return.
            createShelf(*app);
            if (app->shelf) app->shelf->setVisible(false);
        } else {
            destroyShelf(*app);
        }
        return {};
    });
}

void vSplash::init(const Value& options) {
    if (initd) return;
    initd = true;
    qvl1000::qvViewBase::init(options);
    if (data::models::tuningValue("ENABLE_SPLASH_SCREEN").truthy())
        buildLogoAnimation();
    else
        showLogoScreen();
    installShelfRule();
}

void vSplash::showLogoScreen() {
    std::weak_ptr<vSplash> weak = std::static_pointer_cast<vSplash>(shared_from_this());
    // The decision waits for a timer, so gotoNextView is not called from inside init. Both timers
    // hold the view weakly and do nothing once it is destroyed.
    timer_ = platform::engine().timers.performWithDelay(1, [weak](const Value&) {
        auto self = weak.lock();
        if (!self || self->destroyed()) return;
        auto c = consts();
        const bool android = c && c->ANDROID;
        double iosVersion = 0;
        // atof stops at the second dot, so "7.1.2" reads as 7.1, which is enough for the
        // comparison with 8.
        if (c && c->IOS) iosVersion = std::atof(platform::platformVersion().c_str());
        // The picture is for Android and for iOS below 8: iOS 7.1 shows it, while iOS 15 or a
        // platform that is neither moves on at once.
        if (!android && !(c && c->IOS && iosVersion < 8)) {
            self->gotoNextView();
            return;
        }
        auto& as = AS();
        self->logoscreen = platform::display::newImage(self->group(), "art/splash/logoscreen.png");
        self->logoscreen->setPosition(as.content.width / 2, as.content.height / 2 + as.screen.top / 2);
        self->logoscreen->setAlpha(0);
        platform::TransitionOptions fade;
        fade.time = 200;
        platform::engine().transitions.to(self->logoscreen, {{"alpha", 1}}, fade);
        // The 800 ms include the 200 ms fade-in, leaving 600 at full opacity. Stored in timer_
        // again, so teardown cancels whichever of the two timers is pending.
        self->timer_ = platform::engine().timers.performWithDelay(800, [weak](const Value&) {
            if (auto s = weak.lock(); s && !s->destroyed()) s->gotoNextView();
        });
    });
}

void vSplash::buildLogoAnimation() {
    auto app = game::context();
    if (app && app->audio) app->audio->loadSound("company_splash");
    auto g = group();
    auto& as = AS();
    const double cx = as.content.width / 2, cy = as.content.height / 2 + as.screen.top / 2;
    background = platform::display::newImage(g, "art/menus/title/bg_logoscreen.png");
    background->setPosition(cx, cy);
    background->setAlpha(0);
    std::weak_ptr<vSplash> weak = std::static_pointer_cast<vSplash>(shared_from_this());
    background->addEventListener("touch", [weak](const Value& e) -> Value {
        if (e["phase"].toString() != "began") return Value(true);
        if (auto self = weak.lock()) {
            // Stops the remaining animation, so its end does not ask for the next view as well.
            platform::engine().transitions.cancel(std::string(kTag));
            self->gotoNextView();
        }
        return Value(true);
    });

    logoGroup = platform::display::newGroup(g);
    logoGroup->setPosition(as.content.width / 2, as.h40);
    logoGroup->setScale(0.75, 0.75);
    // The mask sits on the group, so it clips the shine to the mask's shape as it sweeps across
    // the logo.
    logoGroup->setMask(platform::display::newMask("art/menus/title/logo_mask.png"));
    logo = platform::display::newImage(logoGroup, "art/menus/title/logo.png");
    logo->setAlpha(0);
    shine = platform::display::newImage(logoGroup, "art/menus/title/shine.png");
    shine->setBlendMode("add");
    shine->setAlpha(0);
    const double sw = shine->width();
    // Starts one full width left of the group's origin and ends one width right of it: a shine 400
    // wide travels from -400 to 400.
    shine->setPosition(-sw, 0);

    maker = platform::display::newImage(g, "art/menus/title/VANTOREL.png");
    maker->setFillColor(0.2, 0.19, 0.2);
    maker->setPosition(as.w50, as.h75);
    maker->setScale(0.75, 0.75);

    auto& tr = platform::engine().transitions;
    auto opts = [](double delay, double time) {
        platform::TransitionOptions o;
        o.delay = delay;
        o.time = time;
        // The shared tag lets a touch or teardown cancel the whole animation with one call.
        o.tag = kTag;
        return o;
    };
    // The timeline in ms: background in from 0 to 70, logo in to 1130, shine across to 1895, a
    // hold, then everything out from 3190 to 3666.
    tr.to(background, {{"alpha", 1}}, opts(0, 70));
    tr.to(logo, {{"alpha", 1}}, opts(70, 1060));
    auto shineMove = opts(1130, 765);
    shineMove.onStart = [weak](const platform::TweenablePtr&) {
        if (auto s = weak.lock(); s && s->shine) s->shine->setAlpha(1);
    };
    shineMove.onComplete = [weak](const platform::TweenablePtr&) {
        if (auto s = weak.lock(); s && s->shine) s->shine->setAlpha(0);
    };
    tr.to(shine, {{"x", sw}}, shineMove);
    // Only the logo's fade-out carries the step to the next view; the maker and background fades
    // have the same delay and time and end with it.
    auto logoOut = opts(3190, 476);
    logoOut.onComplete = [weak](const platform::TweenablePtr&) {
        if (auto s = weak.lock(); s && !s->destroyed()) s->gotoNextView();
    };
    tr.to(logo, {{"alpha", 0}}, logoOut);
    tr.to(maker, {{"alpha", 0}}, opts(3190, 476));
    tr.to(background, {{"alpha", 0}}, opts(3190, 476));
    if (app && app->audio) app->audio->play("company_splash");
    if (app && app->env >= qvl1100::qvApplicationBase::ENV_DEV) addLanguageChooser();
}

void vSplash::addLanguageChooser() {
    addons::addonL10N::applyChosenLanguage();
    std::weak_ptr<vSplash> weak = std::static_pointer_cast<vSplash>(shared_from_this());
    auto chooser = makeLanguageChooser(
        group(), [weak] { return weak.lock() && !weak.lock()->destroyed(); },
        [weak] {
            // Used without a null test because the chooser calls this only after alive() has held.
            auto s = weak.lock();
            if (s->langVisible) return;
            s->langVisible = true;  // the splash waits for a language
            if (s->langGrid) s->langGrid->setVisible(true);
        },
        [](const std::string& code) {
            // The splash starts over in the chosen language.
            if (auto app = game::context(); app && addons::addonL10N::chooseLanguage(code)) app->gotoView("views.vSplash");
        });
    langButton = chooser.button;
    langGrid = chooser.grid;
}

bool vSplash::onStart() {
    if (auto app = game::context()) {
        app->AT("viewvtlogo");
        app->hideLoad(nullptr, 100);
    }
    return false;
}

void vSplash::gotoNextView() {
    // The open language grid holds the splash here, so the animation's end is dropped and choosing
    // a code starts the splash over. advancing lets through only the first of several callers,
    // such as a touch and the animation's end.
    if (langVisible || advancing) return;
    advancing = true;
    auto app = game::context();
    if (!app) return;
    auto c = consts();
    // Sign-in is tried only off iOS, with cloudsave present and "disablesignin" not set; otherwise
    // the next view is chosen straight away.
    const bool signIn = !(app->manager && app->manager->getLSItem("disablesignin", false).truthy()) &&
                        !(c && c->IOS) && app->cloudsave;
    if (!signIn) {
        chooseNextView();
        return;
    }
    std::weak_ptr<vSplash> weak = std::static_pointer_cast<vSplash>(shared_from_this());
    // The answer may come after the splash has gone: the cloud setting is still switched on if
    // there was no error, but the next view is chosen only by a living splash. A failed sign-in
    // moves on too.
    app->cloudsave->signIn([weak](const Value& answer) {
        auto app = game::context();
        if (app && app->cloudsave && answer["errorCode"].isNil()) app->cloudsave->toggleSettings(true, nullptr, true);
        if (auto self = weak.lock()) self->chooseNextView();
    });
}

void vSplash::chooseNextView() {
    auto app = game::context();
    if (!app) return;
    if (tutDone("tutIntro")) {
        app->gotoView("views.vTitle");
        return;
    }
    // A damaged save that started this new game is told first: the new game is the first thing
    // the player would see, and the title, which tells a returning player, is never reached.
    if (loadNotice::pending(*app)) {
        util::frontPopups::Message m;
        m.kind = "Ok";
        m.title = "fileLoadFailedTitle";
        // With both flags set the "failed" text wins, the same order in which loadNotice::keep
        // stores the finding.
        m.body = app->CorruptedFileDetected ? "fileLoadFailedMessage" : "fileLoadRollbackMessage";
        // Captures nothing from the view, so the answer works even if the splash has gone. The
        // finding is cleared before the story opens, so it is not told again.
        m.onOk = [] {
            auto a = game::context();
            if (!a) return;
            loadNotice::told(*a);
            showStory();
        };
        util::frontPopups::open(m);
        return;
    }
    showStory();
}

void vSplash::showStory() {
    // The story screen; with its download skipped it always reports the content up to date. The
    // splash may be gone by then: the first run goes on from the application.
    popups::storydownload::create(platform::tbl({{"skipDownload", true},
                                                 {"onClosed", platform::fn([](const platform::Args& a) -> Value {
                                                      // A close without arguments counts as up to date;
                                                      // one that reports outdated content does not start
                                                      // the first run.
                                                      if (!a.empty() && !a[0]["isContentUpToDate"].truthy()) return {};
                                                      if (auto app = game::context(); app && app->manager) firstRunFrom(*app);
                                                      return {};
                                                  })}}));
}

}  // namespace game::views

namespace game::views {

void vSplash::teardown() {
    // timer_ and the tagged animation would otherwise still fire for a view being taken down, so
    // both are cancelled before the base class tears down.
    if (timer_) platform::engine().timers.cancel(timer_);
    platform::engine().transitions.cancel(std::string(kTag));
    qvl1000::qvViewBase::teardown();
}

}  // namespace game::views

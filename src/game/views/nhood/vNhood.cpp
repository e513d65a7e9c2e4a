/*
 * Builds and runs the neighbourhood scene: sky, drifting clouds, a pinch-zoomed world holding the
 * islands, and the arrival steps that follow. init lays out the groups, effects and listeners
 * once, onStart fills in houses, clouds and islands, and finishOnStart runs shortly afterwards to
 * lift the loading screen and begin the lesson or the house move. update then moves clouds,
 * bobbing pieces and the day and night fades on each frame. A non-empty oldhousetype marks an
 * arrival by house move and changes several of these steps. Delayed callbacks hold the scene
 * weakly and test destroyed_, which teardown sets before it releases anything else.
 */
#include "game/views/nhood/vNhood.h"

#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/comps/shelf/shelfmenu.h"
#include "game/comps/actor/NestaraUserOverlay.h"
#include "game/comps/meters/wifiTicketMeter.h"
#include "game/context.h"
#include "game/addons/addonAudio.h"
#include "game/addons/addonEnvEffects.h"
#include "game/online/addonNestara.h"
#include "game/addons/addonProgression.h"
#include "game/comps/weather/weatherVFX.h"
#include "game/addons/addonReferenceTracker.h"
#include "game/art/sheets.h"
#include "game/comps/shelf/shelfmenu.h"
#include "game/comps/hud/ButtonVideoAd.h"
#include "game/comps/hud/coinDisplay.h"
#include "game/data/items/dbmanager.h"
#include "game/comps/hud/sharesheetbutton.h"
#include "game/comps/shelf/shelfmenu.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/HauntingEvents.h"
#include "game/data/HouseData.h"
#include "game/data/tuning/balancing.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/uiservices/navHelpers.h"
#include "game/uiservices/pinchZoom.h"
#include "game/util/profanityfilter.h"
#include "game/util/random.h"
#include "game/util/require.h"
#include "game/views/nhood/nhoodArt.h"
#include "game/widgets/islands.h"
#include "platform/core/engine.h"
#include "platform/display/image.h"
#include "platform/display/textobject.h"

namespace game::views {

using platform::tbl;
using platform::Value;
namespace display = platform::display;

namespace {

using data::balancing::number;

// Without an audio service the request is dropped, so callers need no check of their own.
void loadSound(const std::string& sound) {
    if (auto& audio = addons::addonAudio::service()) audio->loadSound(sound);
}

double wallNow() { return platform::engine().clock.wallSeconds(); }

// The house type's small island picture in a season, for the dock picture.
platform::DisplayObjectPtr islandArt(const platform::GroupPtr& parent, const std::string& type, const std::string& season) {
    // The season arrives as "fall" but the widget table is keyed "autumn"; other season names are
    // used as they come.
    Value rec = data::HouseData::getType(type)["islandWidgets"][season == "fall" ? "autumn" : season];
    if (!rec.isTable()) return nullptr;
    if (rec["img"].isString()) return display::newImage(parent, rec["img"].str());
    const std::string sheetPath = rec["sheet"].toString();
    // Cuts a four-character extension to get the table name, so "a/b.png" gives "a/b". The length
    // test matters because size() is unsigned: subtracting 4 from a shorter path would wrap to a
    // huge number.
    std::string table = sheetPath.substr(0, sheetPath.size() > 4 ? sheetPath.size() - 4 : 0);
    auto sheet = art::newSheet(table);
    auto index = art::getFrameIndex(art::loadTable(table), rec["frame"].toString());
    // When the sheet or the frame can't be found, the sheet's path is drawn as a plain image
    // instead.
    if (!sheet || !index) return display::newImage(parent, sheetPath);
    return display::newImage(parent, sheet, *index);
}

}  // namespace

// "house" has to stay first, since anchor() falls back to the first entry for a name it does not
// find.
const vNhood::Anchor vNhood::BUILDING_ANCHORS[8] = {
    {"house", 0.5, 0.05, 1},  {"mail", 0.88, 0.4, 1},    {"backyard", 0.15, 0.23, 1}, {"dock", 0.15, 0.7, 1},
    {"store", 0.31, 0.57, 2}, {"nestara", 0.77, 0.03, 2}, {"harvest", 0.84, 0.26, 2},  {"rainbow", 0.98, -0.06, 2},
};

// Compares the names one by one and returns a reference into the static table, so the result stays
// valid for the whole run. An unknown name gives the "house" entry, not an error.
const vNhood::Anchor& vNhood::anchor(const char* n) {
    for (const auto& a : BUILDING_ANCHORS)
        if (std::string(a.name) == n) return a;
    return BUILDING_ANCHORS[0];
}

// A single shared slot, returned by reference so that a maker can be assigned from outside.
// finishOnStart tests it before calling, so an empty slot just means no lesson is made.
vNhood::TutorialMaker& vNhood::tutorialMaker() {
    static TutorialMaker m;
    return m;
}

void vNhood::registerScene() {
    auto& reg = qvl1000::classes();
    const std::string path = std::string(util::kGameNamespace) + ".views.vNhood";
    // The class registry creates the scene by name through this factory, so the path must match
    // the one used to open the scene.
    reg.add(path, [](const Value& options) -> std::shared_ptr<qvl1000::qvClassBase> { return create(options); });
    // Installed only while the hook is empty, so house art set earlier is kept and registering
    // twice changes nothing.
    if (!widgets::islands::houseArt()) widgets::islands::houseArt() = islandArt;
}

// Needs the scene to be owned by a shared_ptr already, because shared_from_this throws otherwise;
// it can't be called from a constructor. Callbacks keep the weak form so that a pending timer or
// listener does not hold the scene in memory.
std::weak_ptr<vNhood> vNhood::weakSelf() { return std::static_pointer_cast<vNhood>(shared_from_this()); }

// Runs fn once after ms milliseconds, provided the scene is still in use. The handle goes into
// timers_, which teardown cancels.
void vNhood::later(double ms, std::function<void(vNhood&)> fn) {
    auto weak = weakSelf();
    timers_.push_back(platform::engine().timers.performWithDelay(ms, [weak, fn](const Value&) {
        auto self = weak.lock();
        // Both tests are needed: someone else may still hold the object after teardown, so a
        // successful lock alone does not mean its pieces exist.
        if (!self || self->destroyed_) return;
        fn(*self);
    }));
}

platform::TransitionHandle vNhood::tween(const platform::DisplayObjectPtr& o, platform::TweenProps props, double ms,
                                         const std::string& easing, double delay, std::function<void()> done) {
    // With no object, or one already removed, nothing starts and done is never called. Don't put
    // work in done that must happen regardless.
    if (!o || o->isRemoved()) return nullptr;
    platform::TransitionOptions t;
    t.time = ms;
    t.delay = delay;
    t.easing = easing;
    if (done) t.onComplete = [done](const platform::TweenablePtr&) { done(); };
    return platform::engine().transitions.to(o, std::move(props), t);
}

platform::ImageObjectPtr vNhood::image(const platform::GroupPtr& g, const std::string& path) {
    return display::newImage(g, path);
}

// Makes an object a button whose release runs action on the live scene. The button is kept in
// buttons_ until teardown, and a null object is ignored.
void vNhood::tappable(const platform::DisplayObjectPtr& o, std::function<void(vNhood&)> action) {
    if (!o) return;
    auto weak = weakSelf();
    auto b = widgets::MakeSimpleButton(o, tbl({{"onRelease", platform::fn([weak, action](const platform::Args&) -> Value {
                                                    auto self = weak.lock();
                                                    if (self && !self->destroyed_) action(*self);
                                                    return {};
                                                })}}));
    if (b) buttons_.push_back(b);
}

// Each call builds a new switch around the current pinch and destroys the previous one. The
// returned pointer is owned here and is good only until the next call on the same thread, so
// callers must not store it.
widgets::PinchSwitch* vNhood::pinchZoom() {
    static thread_local std::unique_ptr<util::pinchZoomSwitch> sw;
    sw = std::make_unique<util::pinchZoomSwitch>(pinch);
    return sw.get();
}

// ---------------------------------------------------------------------------------------------
// Building the scene

void vNhood::init(const Value& options) {
    // A second init returns here; running on would add the groups and register the listeners
    // twice.
    if (built_) return;
    built_ = true;
    name = "vNhood";
    qvl1000::qvViewBase::init(options);
    auto app = game::context();
    Value session = data::models::appSession();
    m_bDebug = app && app->env >= qvl1100::qvApplicationBase::ENV_DEV;
    user = data::models::sessionUser();
    fromView = options["fromView"].toString();
    if (user && options["housetype"].isString()) user->setHouseType(options["housetype"].str());
    if (options["oldhousetype"].isString() && !options["oldhousetype"].str().empty()) {
        oldhousetype = options["oldhousetype"].str();
        // Keeps the pig wizard away during the move. teardown clears the flag again if the move
        // never began or was left halfway.
        session.set("hidePigWizard", true);
        if (user) user->setPigWizardEventState(Value("triggered"));
        for (const char* s : {"moving_drive_in", "moving_crowd", "moving_crash", "moving_house_latch", "moving_house_fall",
                              "moving_drive_reverse", "moving_drive_out"})
            loadSound(s);
    }
    if (app && app->reftracker) app->reftracker->keepCategories(Value(addons::categories::GLOBAL));
    if (user && user->sess("tutAll") == Value("done")) user->sess("tutHood", "done");
    const bool visiting = data::models::isVisiting();
    // The first entry of a session runs the chain locks, then eggs, then sharing and timers, each
    // step waiting for the one before. Later entries only fetch invites. Nothing is requested
    // while an update is in progress.
    if (!visiting && app && app->nestara && !session["MPUpdateInProgress"].truthy()) {
        if (session["firstNetworkUpdate"].truthy()) {
            app->nestara->updateGetMultiplayerInvites(nullptr);
        } else {
            // Set before the request goes out, so entering again while it is still running takes
            // the short branch and does not start a second chain.
            session.set("firstNetworkUpdate", true);
            // The chain holds the online service, not the scene, so it can finish after the player
            // has left the neighbourhood.
            std::weak_ptr<addons::addonNestara> nweak = app->nestara;
            app->nestara->updateAllMultiplayerLocks([nweak](const Value&) {
                auto n = nweak.lock();
                if (!n) return;
                n->updateAllMultiplayerEggs(false, [nweak](const Value&) {
                    auto n = nweak.lock();
                    if (!n) return;
                    data::models::appSession().set("firstShare", true);
                    n->sendSharedData(true);
                    n->createMultiplayerUpdateTimers();
                });
            });
        }
    } else if (visiting) {
        Value o = options;
        if (o.isTable()) o.set("noCollapse", true);
    }
    if (app && app->items) app->items->load(platform::arr({"books", "clothes", "food", "hygene", "medicine"}));
    if (app && app->manager) app->manager->fixEggModels();
    // The sky comes from the "standard" type whatever house the player owns, with the month chosen
    // by the session. Its "clouds" entry decides whether onStart and update make clouds.
    const Value S = data::HouseData::getType("standard");
    const std::string m = session["houseMonth"].toString();
    skydata = data::HouseData::monthEntry(S["normal"]["skies"], m);

    auto g = group();
    auto& as = AS();
    const bool night = getTimeOfDay() == "night";
    // Both skies are stacked with night on top, so the night picture's alpha alone decides what
    // shows. Creation order is drawing order throughout this method.
    skyDay = display::newImage(g, "art/neighborhood/sky_day.png");
    skyNight = display::newImage(g, "art/neighborhood/sky_night.png");
    for (const auto& sky : {skyDay, skyNight})
        if (sky) {
            sky->setPosition(as.content.centerX, as.content.centerY);
            sky->setHitTestable(false);
        }
    // Must start at exactly 0 or 1, because update begins a fade only from those two values.
    if (skyNight) skyNight->setAlpha(night ? 1 : 0);
    auto vfx = app && app->enveffects ? app->enveffects->vfx : nullptr;
    if (vfx) vfx->addBGEffects(g, "nhood");
    bgui = display::newGroup(g);
    cloudui = display::newGroup(g);
    gui = display::newGroup(g);
    // The world's origin sits at the screen centre, so positions inside it are offsets from there.
    gui->setPosition(as.content.centerX, as.content.centerY);
    gui->name = "world";
    bgui->name = "background";
    bgui->setPosition(as.content.centerX, as.content.centerY);
    clouds.clear();
    // While visiting another player: the visit tickets in the top-right corner.
    if (visiting) ticketMeter = comps::wifiTicketMeter::create(tbl({{"parent", Value(g)}, {"align", "right"}}));
    // The visited house's owner: avatar and name, with the add-friend button for a stranger.
    if (visiting && user) {
        const Value un = session["visitUN"];
        // The add-friend button needs a visited name that is a string, is not in the friends list
        // and is not the player's own.
        ownerCard = comps::NestaraUserOverlay::create(tbl({{"parent", Value(g)},
                                                           {"userName", un},
                                                           {"userAvatar", session["visitAI"]},
                                                           {"addFriend", un.isString() && !user->isUserInFriendsList(un.str()) &&
                                                                             un.str() != user->data["nestara"]["userName"].toString("")}}));
    }
    if (app) app->AT("nhood");
    for (const char* s : {"swoosh2", "swoosh3", "enter_new_house"}) loadSound(s);
    gamelayer = display::newGroup(g);

    auto weak = weakSelf();
    util::pinchZoom::Options o;
    o.scrollObject = gui;
    o.host = g;
    o.overscroll = true;
    // The pinch object asks for the bounds through this callback, so they follow the current scale
    // and islands. A scene that is gone answers with an empty range.
    o.getBounds = [weak](util::pinchZoom&) {
        auto self = weak.lock();
        return self ? self->getBounds() : std::pair<double, double>{0, 0};
    };
    o.childObject = bgui;
    // The background moves by a fraction of the world's distance from the centre: with the world
    // 100 to the right, it sits 100 * kParallax to the right. At the centre the two line up.
    o.childPosition = [](double x) {
        const double cx = AS().content.centerX;
        return cx + (x - cx) * kParallax;
    };
    pinch = util::pinchZoom::create(o);
    if (pinch) pinch->enable();
    if (vfx) vfx->addFGEffects(display::newGroup(g), "nhood");
    // The visit's meter and owner card stay readable over falling snow and rain.
    if (ticketMeter && ticketMeter->group) ticketMeter->group->toFront();
    if (ownerCard && ownerCard->group) ownerCard->group->toFront();
    if (app && app->enveffects) app->enveffects->resumeTime();
    addons::addonEnvEffects::resumeWeather();
    if (m_bDebug) InitializeEnvironmentalEffectDebugButton();

    // After a purchase the pending flag is cleared and the share sheet opens with the shelf
    // hidden. The id is kept because teardown has to remove the listener.
    purchasedListener_ = platform::runtime().addEventListener(data::models::modelHouse::kPurchasedEvent, [weak](const Value&) -> Value {
        auto self = weak.lock();
        if (!self || self->destroyed_) return {};
        auto app = game::context();
        if (!app) return {};
        app->newHousePurchased = false;
        if (app->sharesheet) app->sharesheet->show(tbl({{"id", "neighborhood"}, {"hideObjs", platform::arr({Value(app->shelf)})}}));
        return {};
    });
    scrollListener_ = platform::runtime().addEventListener("evtStartScroll", [weak](const Value&) -> Value {
        auto self = weak.lock();
        auto app = game::context();
        if (self && !self->destroyed_ && app && app->sharesheet) app->sharesheet->hide();
        return {};
    });
    // The video offer (switched off: it places nothing).
    if (!visiting && user && user->sess("tutAll") == Value("done")) comps::ButtonVideoAd::create(tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(gui))}}));
    // An absolute x that replaces the centre position set above, so the world opens shifted to the
    // left for these two origins.
    if (fromView == "vNestaraCentral" || fromView == "vMrZaruStore") gui->setX(-380);
    // The store buttons are inhibited only if nobody has done so already, and changedWalletState
    // records it. teardown can then lift this scene's own inhibition without undoing another's.
    if (app && app->coind && !app->coind->areButtonsInhibited()) {
        app->coind->inhibitStoreButtons(true);
        changedWalletState = true;
    }
}

bool vNhood::onStart() {
    auto app = game::context();
    user = data::models::sessionUser();
    houseList.clear();
    if (user && app && app->manager) {
        const auto& models = app->manager->getHouses();
        Value ids = user->data["houses"];
        // Value arrays count from 1. Ids without a loaded model are skipped, so a place in
        // houseList can differ from the place in the user's list.
        for (size_t i = 1; i <= ids.length(); ++i) {
            auto it = models.find(ids[static_cast<int>(i)].toString());
            if (it != models.end() && it->second) houseList.push_back(it->second);
        }
    }
    if (skydata["clouds"].truthy())
        for (int i = 0; i < MAX_CLOUDS; ++i) makeCloud(true);
    // Has to run before the delayed step below, which reads the islands and their position to
    // place the monster.
    setupIslands(houseList);
    // Leaving within these 50 ms cancels the step, and neither the monster nor finishOnStart runs.
    // During a house move the monster is left out.
    later(50, [](vNhood& self) {
        if (self.oldhousetype.empty()) self.showBackyardMonster();
        self.finishOnStart();
    });
    // Raised after the islands exist so that the scrim covers them; the debug bar follows and ends
    // up above both.
    if (pinch && pinch->scrim) pinch->scrim->toFront();
    if (debugBar) debugBar->toFront();
    return false;  // started: the base moves to "ON"
}

void vNhood::finishOnStart() {
    auto app = game::context();
    if (app && app->manager) app->manager->checkForHauntingWindow();
    // A queued popup is held back during a house move, which starts at the end of this method.
    if (oldhousetype.empty() && data::HauntingEvents::showQueuedHauntingPopup) data::HauntingEvents::showQueuedHauntingPopup();
    auto weak = weakSelf();
    if (app)
        app->hideLoad(
            [weak] {
                auto self = weak.lock();
                if (!self || self->destroyed_) return;
                self->benabled = true;
                // The whole tutorial's end closes the neighbourhood's lesson too.
                if (self->user && self->user->sess("tutAll") == Value("done"))
                    self->user->sess(kNhoodTutorialKey, "done");
                // Read after the write above, so a finished main tutorial is seen as "done" here.
                // A missing user counts as done too, and no lesson starts.
                const Value progress = self->user ? self->user->sess(kNhoodTutorialKey) : Value("done");
                if (progress != Value("done")) {
                    if (auto& make = tutorialMaker()) self->tut = make(self);
                    if (self->tut) self->tut->start(progress.isString() ? progress.str() : "");
                }
            },
            number("appMinLoadSpinTime", 300));
    // Started directly, without waiting for the loading screen's callback.
    if (!oldhousetype.empty()) performHouseSwitch();
}

// ---------------------------------------------------------------------------------------------
// Each frame

void vNhood::update() {
    qvl1000::qvViewBase::update();
    // teardown may already have run when a late frame arrives, and the pieces below would then be
    // gone.
    if (destroyed_ || !gui) return;
    if (exhaustlayer) exhaustlayer->update();
    auto app = game::context();
    const double gtime = app ? app->gtime : 0;
    // Swings 6 units either side of the rest height, one cycle taking about 1571 ms (2π * 250).
    // monsterStart is taken when the slide ends, so the sine starts at 0 and the head does not
    // jump.
    if (monster) monster->setY(monsterOy + 6 * std::sin((gtime - monsterStart) / 250));
    if (mailIcon) mailIcon->setY(mailIconOy + 3 * std::sin((gtime - mailIconStart) / 250));
    if (!dockBob.empty()) {
        const double t = platform::engine().clock.platformMs() - dockBobStart;
        const double amp[2] = {5, 7.5}, phase[2] = {0, 0.2};
        // Both pieces share a 5000 ms cycle, the second running a fifth ahead. At t = 1250 the
        // first is at +5 (sine 1) and the second at about +2.3 (7.5 * 0.309). The arrays hold two
        // values, hence the limit of 2.
        for (size_t i = 0; i < dockBob.size() && i < 2; ++i)
            if (dockBob[i].first) dockBob[i].first->setY(dockBob[i].second + amp[i] * std::sin(2 * M_PI * (t / 5000 + phase[i])));
    }
    // Clouds.
    if (skydata["clouds"].truthy() && static_cast<int>(clouds.size()) < MAX_CLOUDS) {
        // One spawn is pending at a time: a frame without a deadline draws one, and the first
        // frame past it makes the cloud and clears it. The next deadline is therefore drawn on a
        // later frame.
        if (!cloudtime) {
            cloudtime = gtime + util::random(CLOUD_SPAWN_MIN * 1000, CLOUD_SPAWN_MAX * 1000);
        } else if (*cloudtime < gtime) {
            cloudtime.reset();
            makeCloud(false);
        }
    }
    for (auto it = clouds.begin(); it != clouds.end();) {
        auto& c = *it;
        c->setX(c->x() - c->userData()["vel"].toNumber());
        // chw is half the cloud's width, so the test is on its right edge. A cloud 100 wide goes
        // once its x falls below -100.
        if (c->x() + c->userData()["chw"].toNumber() < -50) {
            c->removeSelf();
            // erase returns the following element, so the iterator advances only in the other
            // branch; doing both would skip a cloud.
            it = clouds.erase(it);
        } else {
            ++it;
        }
    }
    // The moon follows the time of day.
    if (moon) {
        const double target = getTimeOfDay() == "night" ? 1 : 0;
        const double a = moon->alpha();
        // A fade starts only from a fully shown or fully hidden moon. In between, say at 0.4, a
        // tween is already running, and starting another on each frame would pile them up.
        if (target == 1 && a == 0) tween(moon, {{"alpha", 1}}, 500, "linear");
        else if (target == 0 && a == 1) tween(moon, {{"alpha", 0}}, 500, "linear");
    }
    if (skyNight) {
        const double target = getTimeOfDay() == "night" ? 1 : 0;
        const double a = skyNight->alpha();
        // The same rule as for the moon, with both directions in one test.
        if ((target == 1 && a == 0) || (target == 0 && a == 1)) tween(skyNight, {{"alpha", target}}, 500, "linear");
    }
}

std::string vNhood::getTimeOfDay(std::optional<double> wall) const { return nhoodArt::timeOfDay(wall ? *wall : wallNow()); }

// Works from the world's current scale and the first island's width, which counts as 0 until the
// islands are built.
std::pair<double, double> vNhood::getBounds() const {
    const double C = AS().content.centerX;
    const double s = gui ? gui->xScale() : 1;
    const double W = islands.empty() || !islands[0] ? 0 : islands[0]->contentWidth();
    return nhoodArt::bounds(C, s, W);
}

// Adds one cloud. At the start it is placed anywhere across the screen so the sky is not empty;
// later ones begin beyond the right edge and drift in.
void vNhood::makeCloud(bool initial) {
    auto& as = AS();
    static const char* kSheet = "art/tut/clouds";
    const int k = util::random(1, 3);  // only the first three frames are drawn
    platform::ImageObjectPtr c;
    auto sheet = art::newSheet(kSheet);
    auto index = art::getFrameIndex(art::loadTable(kSheet), "cloud_" + std::to_string(k));
    c = sheet && index ? display::newImage(cloudui, sheet, *index) : display::newImage(cloudui, "art/tut/Clouds1.png");
    if (!c) return;
    const double h = c->contentHeight(), w = c->contentWidth();
    // Half the height is added so that the random part measures the cloud's top edge. The lower
    // limit is a percentage of the screen height: 40 on a height of 500 would be 200.
    c->setY(h / 2 + util::random(static_cast<int>(CLOUD_SPAWN_TOP_THRESHOLD),
                                        static_cast<int>(as.height * CLOUD_SPAWN_BOT_THRESHOLD / 100)));
    // On a screen 320 wide, a cloud 100 wide starts at 470, its left edge at 420 and well out of
    // sight.
    c->setX(initial ? util::random(0, static_cast<int>(as.width)) : as.width + w + 50);
    c->setAlpha(CLOUD_ALPHA);
    // update reads both values back from the cloud: the half width to know when it has left, and
    // vel as its step per frame.
    c->userData().set("chw", w / 2);
    c->userData().set("vel", util::random() * 0.3 + CLOUD_VEL_CONSTANT);
    c->setHitTestable(false);
    clouds.push_back(c);
}

// ---------------------------------------------------------------------------------------------
// Back key and release

std::optional<std::string> vNhood::handleABK() {
    auto app = game::context();
    // An open notification or settings shelf closes first.
    if (comps::shelfmenu::handleBackKey()) return std::nullopt;
    // Visit mode is left before the train appears, so the scenes that open next no longer see a
    // visit.
    if (data::models::isVisiting() && app && app->manager) {
        app->manager->leaveVisitMode();
        // The train rides back to the list of houses (that scene stops it when it starts).
        app->showTrain([] {
            auto a = game::context();
            if (!a) return;
            a->gotoView("views.vNestaraOnline", tbl({{"fromView", "neighborhood"}}));
            // Looked up after gotoView, since changing scene can alter the list. The central scene
            // is inserted beside the neighbourhood only when it is not listed yet, which avoids a
            // duplicate.
            const int at = a->getViewIndexByName(game::Context::viewModule("views.vNhood"));
            if (at >= 0 && a->getViewIndexByName(game::Context::viewModule("views.vNestaraCentral")) < 0)
                a->insertViewAtIndex(game::Context::viewModule("views.vNestaraCentral"), at + 1, tbl({{"fromView", "neighborhood"}}));
        });
        return std::nullopt;
    }
    // Nothing was handled here, so the caller is told to go back; the empty results above mean the
    // key has been used up.
    return std::string("PREV");
}

// Leaving during the move: the shelf menu comes back and the pig wizard may visit again.
void vNhood::restoreAfterMove() {
    // Acts only on a move that began and did not finish. A move that never began is dealt with in
    // teardown, where the shelf needs no change.
    if (oldhousetype.empty() || !moveStarted || moveFinished) return;
    auto app = game::context();
    if (app && app->shelf) app->shelf->setAlpha(1);
    data::models::appSession().set("hidePigWizard", Value());
}

void vNhood::teardown() {
    // The release runs once however often teardown is called, while the base teardown below runs
    // each time.
    if (!destroyed_) {
        restoreAfterMove();
        if (!oldhousetype.empty() && !moveStarted) data::models::appSession().set("hidePigWizard", Value());
        // Set ahead of the cancelling and destroying below, so a callback fired by any of that
        // returns at its destroyed_ test.
        destroyed_ = true;
        auto app = game::context();
        if (changedWalletState && app && app->coind) app->coind->inhibitStoreButtons(false);
        DestroyEnvironmentalEffectDebugButton();
        if (tut) tut->destroy();
        tut = nullptr;
        if (app && app->enveffects && app->enveffects->vfx) app->enveffects->vfx->releaseEffects(group().get());
        if (pinch) pinch->destroy();
        pinch = nullptr;
        for (auto& t : timers_) platform::engine().timers.cancel(t);
        timers_.clear();
        if (refEggTimer) platform::engine().timers.cancel(refEggTimer);
        refEggTimer = nullptr;
        if (monsterSlide) platform::engine().transitions.cancel(monsterSlide);
        monsterSlide = nullptr;
        // An id of 0 means that listener was never registered. The ids are zeroed afterwards so
        // they can't be removed twice.
        for (auto id : {purchasedListener_, scrollListener_, messageListener_})
            if (id) platform::runtime().removeEventListener(id);
        purchasedListener_ = scrollListener_ = messageListener_ = 0;
        for (auto& a : eggActors)
            if (a) a->destroy();
        eggActors.clear();
        harvestObject = nullptr;
        buttons_.clear();
        // Transitions on the pieces go with them.
        if (exhaustlayer) exhaustlayer->destroy();
        for (const auto& o : std::vector<platform::DisplayObjectPtr>{gui, bgui, vanGroup, gamelayer})
            if (o) platform::engine().transitions.cancel(std::static_pointer_cast<platform::Tweenable>(o));
    }
    qvl1000::qvViewBase::teardown();
}

// ---------------------------------------------------------------------------------------------
// Arrival and events

void vNhood::showBackyardMonster() {
    // Searches the player's own backyards for a critter that needs attention and, if there is one,
    // slides a monster's head out beside the backyard building. It needs the islands in place and
    // does nothing on a visit.
    if (data::models::isVisiting() || !user || islands.empty()) return;
    const double now = wallNow();
    Value yards = user->getBackyard();
    bool found = false;
    for (size_t y = 1; y <= yards.length() && !found; ++y) {
        Value crits = yards[static_cast<int>(y)]["critters"];
        for (size_t c = 1; c <= crits.length() && !found; ++c) {
            Value r = crits[static_cast<int>(c)];
            // A critter counts when its task time has passed or a reward is waiting. With now at
            // 1200, a task stamped 1000 counts and one stamped 1300 does not; a task without a
            // stamp reads as 0 and counts.
            if ((r["onTask"].truthy() && r["timestamp"].toNumber(0) <= now) || r["reward"].truthy()) found = true;
        }
    }
    if (!found) return;
    Value rec = data::HouseData::getType(user->getHouseType())["monster"];
    // House types without a monster picture of their own borrow the standard one, offsets
    // included.
    if (!rec["img"].isString()) rec = data::HouseData::getType("standard")["monster"];
    auto img = image(gui, rec["img"].toString());
    if (!img) return;
    img->setAnchor(0.5, 1);
    // The first island's x is its left edge: the head peeks out beside the backyard building.
    const double x = islandX + 136 + rec["offsetX"].toNumber(0);
    const double y = islandY - 140 + rec["offsetY"].toNumber(0);
    // Starts 40 to the right of and 60 below its resting place, at the back of the world, so it
    // appears to rise from behind the scenery.
    img->setPosition(x + 40, y + 60);
    img->toBack();
    monsterOy = y;
    // Kept apart from monster until the slide ends. update bobs monster by writing its y, which
    // would fight the tween if it were set now.
    monsterSliding = img;
    auto weak = weakSelf();
    monsterSlide = tween(img, {{"x", x}, {"y", y}}, 500, "outQuad", 0, [weak] {
        auto self = weak.lock();
        if (!self || self->destroyed_) return;
        self->monster = self->monsterSliding;
        self->monsterSliding = nullptr;
        self->monsterSlide = nullptr;
        if (auto app = game::context()) self->monsterStart = app->gtime;
    });
    // Attached straight away, so the head can be tapped while it is still sliding.
    tappable(img, [](vNhood& self) { self.onBackyardTouch(); });
}

}  // namespace game::views

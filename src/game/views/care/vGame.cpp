/*
 * Runs the care scene round one egg: it chooses the egg, builds layers and controls, opens a room
 * and steps the parts each frame. init() tests the egg first; an unusable one sets leaving, and
 * onStart() then just goes to the nursery. Otherwise onStart() sets the background and
 * startDelayed() opens the first room from a timer. Shelf, meters, tutorial and idle behaviour
 * come through hooks that may be empty. Scene timers and listeners are kept in timers_ and
 * listeners_, so that teardown() can stop them before it destroys what they use. visiting and
 * tutorialActive, fixed in init(), decide which controls appear.
 */
#include "game/views/care/vGame.h"
#include "game/util/time/clock.h"
#include "game/util/later.h"
#include "game/views/care/vGameCare.h"

#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/ui/particles/qvParticleEmitterBase.h"
#include "framework/qvl1000/ui/particles/qvParticleEngine.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/addons/addonAudio.h"
#include "game/addons/addonEggPrefs.h"
#include "game/comps/hud/EggNameBanner.h"
#include "game/comps/actor/NestaraUserOverlay.h"
#include "game/comps/hud/heartButton.h"
#include "game/views/care/vGame_hud.h"
#include "game/comps/hud/spinner.h"
#include "game/comps/hud/superNav.h"
#include "game/comps/meters/meterHatch.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/HauntingEvents.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/data/rooms.h"
#include "game/fx/particles.h"
#include "game/microgames/mgCombos.h"
#include "game/microgames/mgTickle2.h"
#include "game/widgets/popups/base.h"
#include "game/popups/riskyRequest.h"
#include "game/services/behaviors.h"
#include "game/util/l10n.h"
#include "game/util/profanityfilter.h"
#include "game/views/care/svKitchen.h"
#include "game/uiservices/screencapture.h"
#include "platform/core/engine.h"
#include "platform/display/dump.h"

namespace game::views {

using platform::tbl;
using platform::Value;
namespace disp = platform::display;
using data::models::modelEgg;

namespace {

using data::models::tuning;

platform::GroupPtr layer(const platform::GroupPtr& parent, const char* name) {
    auto g = disp::newGroup(parent);
    g->name = name;
    return g;
}

using util::clock::gameMs;

std::string sessFlag(const char* key) {
    auto u = data::models::sessionUser();
    // Without a user the flag reads as empty text, which matches no finished stage, so the
    // tutorials count as not done.
    return u ? u->sess(key).toString() : "";
}

const char* const kSounds[] = {"risky_heartbeat", "risky_success", "risky_failure", "pop1", "pop2", "pop3",
                               "meter_balls", "meter_balls_loss", "spell_sparkle", "spell_pie", "spell_spider",
                               "camera_flash", "lightswitch_on", "lightswitch_off", "thought_bubble_squeeze",
                               "sleep_snore_01", "sleep_snore_02"};

}  // namespace

bool openCareSceneWithFirstEgg(bool makeEgg) {
    auto app = game::context();
    auto house = data::models::sessionHouse();
    if (!app || !house) return false;
    auto egg = house->getEggByIndex(1);
    if (!egg && makeEgg && app->manager) {
        // The answer must come before createEgg() returns: the callback writes the local egg by
        // reference, and the test below reads it straight after.
        app->manager->createEgg(tbl({{"houseid", house->_id}, {"basketid", 1}, {"name", "Pip"}, {"eggtype", "normal"}}),
                                [&](const Value&, const std::shared_ptr<data::models::modelBase>& e, const Value&) {
                                    egg = std::dynamic_pointer_cast<modelEgg>(e);
                                });
    }
    if (!egg) {
        Log::info("vGame: the house has no egg to open");
        return false;
    }
    // Set before the switch, because init() takes its egg from the session.
    app->session.set("egg", Value(egg));
    app->showLoad([] {
        if (auto a = game::context()) a->gotoView("views.vGame");
    });
    return true;
}

// This and the three accessors below each hand out a reference to one function-local static,
// shared by all scenes. Assigning through the reference installs the hook; until then it is empty,
// so each use tests it first.
vGame::ShelfMaker& vGame::shelfMaker() {
    static ShelfMaker m;
    return m;
}
vGame::MeterMaker& vGame::meterMaker() {
    static MeterMaker m;
    return m;
}
vGame::IdleHook& vGame::idleHook() {
    static IdleHook h;
    return h;
}
vGame::TutorialMaker& vGame::tutorialMaker() {
    static TutorialMaker m;
    return m;
}

std::shared_ptr<vGame> vGame::self() { return std::static_pointer_cast<vGame>(shared_from_this()); }

platform::TimerHandle vGame::later(double ms, std::function<void(vGame&)> fn) {
    auto h = util::later(self(), ms, std::move(fn));
    // The handle is kept so that teardown() can cancel the timer. Delayed work for the scene
    // belongs here and not on a bare timer, which would outlive the scene's clean-up.
    timers_.push_back(h);
    return h;
}

Value vGame::defaultViewData() {
    Value badges = tbl({});
    for (const char* id : {"acbunnytail", "aceasterbasket", "htrabbitears", "htfloppyears", "htspringcrown"})
        badges.set(id, true);
    return tbl({{"version", kViewDataVersion}, {"badges", badges}, {"seen", tbl({})}});
}

bool vGame::usableEgg(std::string& why) const {
    // In each refusal the comma expression first stores the reason and then yields false. The
    // order matters: the egg must exist and have a record before its state is asked for.
    if (!egg) return why = "no egg in the session", false;
    if (!egg->data.isTable()) return why = "the egg has no record", false;
    if (egg->isDead()) return why = "the egg " + egg->_id + " died", false;
    const std::string status = egg->getStatus();
    if (status == "hatched" || status == "buried" || status == "dead") return why = "the egg " + egg->_id + " is " + status, false;
    // A visited egg belongs to another house, and the tutorial may run before the egg is settled
    // in one, so neither has to pass the house test below.
    if (visiting || tutorialActive) return true;
    auto house = data::models::sessionHouse();
    if (!house) return why = "no house", false;
    for (const auto& e : house->getEggs())
        if (e == egg) return true;
    return why = "the egg " + egg->_id + " is not in the house", false;
}

void vGame::init(const Value& options) {
    if (initd) return;
    qvl1000::qvViewBase::init(options);
    auto app = game::context();
    firstRoom = options["firstRoom"].toString();
    hauntingAdoption = options["hauntingAdoption"].truthy();
    visiting = app && app->isVisiting();
    // Either flag ends the tutorial: tutAll at "done", or tutNursery at "doneStage2".
    tutorialActive = sessFlag("tutAll") != "done" && sessFlag("tutNursery") != "doneStage2";
    if (app) {
        egg = app->session["egg"].as<modelEgg>();
        // In the tutorial alone, an empty session falls back to the egg at index 1, which is also
        // put in the session for code that looks for it there.
        if (tutorialActive && !egg)
            if (auto house = data::models::sessionHouse(); house && house->getEggByIndex(1)) {
                egg = house->getEggByIndex(1);
                app->session.set("egg", Value(egg));
            }
    }
    std::string why;
    if (!usableEgg(why)) {
        // Nothing is built: the scene only leaves for the nursery when it starts.
        Log::error("vGame: {}; leaving for the nursery", why);
        leaving = true;
        // The layers, actor and HUD stay null as well, which is why update() and handleABK() test
        // leaving before anything else of the scene's.
        egg.reset();
        return;
    }
    buildLayers();
    auto& as = AS();
    // The actor at home: centred, 26 points above the bottom.
    actor = egg->getActor();
    if (actor) {
        // oax and oay keep the home position after the actor has moved; takePicture() hands them
        // to the capture.
        oax = as.content.centerX;
        oay = as.content.height - 26;
        actor->x = oax;
        actor->y = oay;
        actor->update();
    }
    if (options["fromView"].toString() == "vAdoptionPen") {
        fromAdoption = true;
        if (actor) {
            // Complete and default moods are set as a pair. startDelayed() sets the same pair
            // again once the first room has been opened.
            actor->setMood(data::models::tuningValue("ADOPTION_EXPRESSION_COMPLETE").toString("excited"), 0, false, true);
            actor->setMood("default", tuning("ADOPTION_EXPRESSION_COMPLETE_DURATION", 3000));
        }
        if (app && app->audio) {
            app->audio->loadSound("adoption_completed");
            app->audio->play("adoption_completed");
        }
    }
    if (app && app->audio) {
        app->audio->loadStream("rockabye");
        for (const char* s : kSounds) app->audio->loadSound(s);
    }
    std::weak_ptr<vGame> weak = self();
    // Registers a runtime listener whose handler runs only while the scene exists and is not
    // destroyed. The id goes into listeners_ for teardown() to remove.
    auto listen = [&](const char* name, std::function<void(vGame&, const Value&)> fn) {
        listeners_.push_back(platform::runtime().addEventListener(name, [weak, fn](const Value& e) -> Value {
            auto s = weak.lock();
            if (s && !s->destroyed()) fn(*s, e);
            return {};
        }));
    };
    listen("system", [](vGame& s, const Value& e) {
        // A visit ignores the resume: it has no mail to refresh, and the egg shown is not the
        // player's to lose.
        if (e["type"].toString() != "applicationResume" || s.visiting) return;
        if (s.careHud) s.careHud->refreshMail(s.inMinigame());
        // The egg manager's feral check runs on the first frame after the resume.
        s.later(500, [](vGame& v) { v.checkEggLeftWhileAway(); });
    });
    // The game layer: particles at 2.5 times real time; 3D before 2D, the egg before 2D, then y and age.
    gamelayer = qvl1000::qv2DLayer::create(tbl({{"timek", 2.5}, {"parent", Value(std::static_pointer_cast<platform::Object>(mground))}}));
    gamelayer->ysort = [](const qvl1000::qv2DLayer::Child& a, const qvl1000::qv2DLayer::Child& b) {
        auto rank = [](const qvl1000::qvSpriteCommon& c) {
            if (dynamic_cast<const comps::zaririactor*>(&c)) return 1;
            return c.typeName() == std::string("qv3DParticle") ? 0 : 2;
        };
        const int ra = rank(*a), rb = rank(*b);
        // Rank decides before position: a "qv3DParticle" (0) is ordered before the actor (1)
        // whatever their y. Equal ranks fall through to the layer's default order.
        if (ra != rb) return ra < rb;
        return qvl1000::qv2DLayer::defaultOrder(*a, *b);
    };
    if (gamelayer->group()) {
        gamelayer->group()->name = "gamelayer";
        gamelayer->group()->toFront();
    }
    if (actor) gamelayer->add(std::static_pointer_cast<qvl1000::qvSpriteCommon>(actor));
    requestRooms = data::rooms::requestRooms();
    buildHud();
    showHatchMeter();
    createSuperNav();
    if (env() >= qvl1100::qvApplicationBase::ENV_DEV && options["debug"].toBool(true)) buildDeveloperAids();
    createInvPanel();
    makeTouchMicrogames();
    loadViewData();
    listen("orientation", [](vGame& s, const Value& e) { s.orientation(e); });
    listen("evtSupernavButtonPressed", [](vGame& s, const Value& e) { s.evtSupernavButtonPressed(e); });
    listen("evtRoomOpened", [](vGame& s, const Value& e) {
        ++s.roomsOpened;
        // checkEggLeftWhileAway() sets leftWhileAway when a minigame makes it wait. The first
        // ordinary room to open afterwards means the game is over, so the check runs again.
        if (s.leftWhileAway && !vGame::isMinigame(e["room"].toString())) s.checkEggLeftWhileAway();
    });
    care = careEvents::create(*this);
    // Every touch anywhere restarts the idle wait; the scrim never takes the touch.
    inactiveTimer = gameMs();
    activityScrim = disp::newRect(ui, as.content.centerX, as.content.centerY, as.screen.width, as.screen.height);
    activityScrim->name = "activityScrim";
    activityScrim->setVisible(false);
    // An invisible object normally gets no touches; this flag lets the scrim see them without
    // being drawn. roomInputBlocker below needs it for the same reason.
    activityScrim->setHitTestable(true);
    activityScrim->addEventListener("touch", [weak](const Value&) -> Value {
        if (auto s = weak.lock(); s && !s->destroyed()) {
            s->inactiveTimer = gameMs();
            platform::runtime().dispatchEvent(tbl({{"name", "evtActivityReset"}}));
        }
        return Value(false);
    });
    tutorialBurstImage = disp::newImage(ui, "art/menus/preference/bx_request_successful.png");
    tutorialBurstImage->setPosition(as.content.width * 0.5, as.content.height * 0.3);
    tutorialBurstImage->setAlpha(0);
    roomInputBlocker = disp::newRect(ui, as.content.centerX, as.content.centerY, as.screen.width, as.screen.height);
    roomInputBlocker->name = "roomInputBlocker";
    roomInputBlocker->setVisible(false);
    roomInputBlocker->setHitTestable(true);
    roomInputBlocker->addEventListener("touch", [weak](const Value&) -> Value {
        auto s = weak.lock();
        // The answer decides whether the touch stops here, so blocking is switched by the flag
        // alone and the rectangle can stay in place.
        return Value(s && s->roomInputBlockerEnabled);
    });
    disableInputBlock();
}

double vGame::env() const {
    auto app = game::context();
    return app ? app->env : 0;
}

void vGame::buildLayers() {
    // Groups are drawn in the order they join their parent, so this sequence is the stacking:
    // within ui, bground is at the back and oui in front. Swapping two lines with the same parent
    // swaps what covers what.
    ui = group();
    ui->name = "vGame";
    bground = layer(ui, "bground");
    mground = layer(ui, "mground");
    fground = layer(ui, "fground");
    hud = layer(ui, "hud");
    oui = layer(ui, "oui");
    bui = layer(oui, "bui");
    nui = layer(hud, "nui");
    mui = layer(hud, "mui");
    iui = layer(oui, "iui");
    giftui = layer(fground, "giftui");
    fgui = layer(fground, "fgui");
    vfxui = layer(hud, "vfxui");
}

void vGame::buildHud() {
    auto& as = AS();
    std::weak_ptr<vGame> weak = self();
    showMeters();
    if (visiting) {
        hideMeters();
        houseType = data::models::sessionUser() ? data::models::sessionUser()->data["houseType"].toString("standard") : "standard";
        // The first field present wins: slot, then basket_id, then basketid. A record holding just
        // basketid 3 gives slot 3.
        eggSlot = static_cast<int>(egg->data["slot"].toNumber(egg->data["basket_id"].toNumber(egg->data["basketid"].toNumber())));
        // Read under this house type and slot; teardown() stores giftState back under the same
        // pair, so neither may change during the visit.
        giftState = visitTickleGiftStates()[houseType][eggSlot];
    }
    // The heart button and visitor card while visiting, the insta-hatch button at home.
    careHud = buildCareHud(*this);
    if (careHud->heart) heartButton = careHud->heart->button;
    if (careHud->card) visitorCard = careHud->card->group;
    // The name banner slides in from above.
    std::string eggName = egg->getName();
    // Only on a visit is the name censored for display; the egg's own record is left as it is.
    if (visiting) eggName = util::profanityfilter::censorName(eggName);
    Value cameraCB = platform::fn([weak](const platform::Args&) -> Value {
        auto s = weak.lock();
        if (!s || s->destroyed()) return {};
        if (s->nav) s->nav->clear();
        s->takePicture("camera");
        return {};
    });
    banner = comps::EggNameBanner::create(tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(nui))},
                                                {"text", eggName},
                                                {"egg", Value(egg)},
                                                {"renameEnabled", true},
                                                {"inCareRoom", true},
                                                {"hideButton", visiting},
                                                {"isMultiplayer", egg->data["isMultiplayer"].truthy()},
                                                {"cameraCB", cameraCB}}));
    if (banner) {
        banner->ui->setPosition(as.content.centerX, 68 + as.screen.top);
        platform::TransitionOptions o;
        o.time = 250;
        // from() starts at -200 and ends where the banner stands now, so the position has to be
        // set before this call.
        platform::engine().transitions.from(banner->ui, {{"y", -200}}, o);
    }
    dbui = layer(oui, "dbui");
    // Created after bui and iui, so it would cover them if it were not sent to the back of oui.
    dbui->toBack();
    if (visiting) {
        btnBack = platform::widgets::Button::create(tbl({
            {"defaultFile", "art/global_assets/buttons/btn_exit.png"},
            {"parent", Value(std::static_pointer_cast<platform::Object>(mui))},
            {"onRelease", platform::fn([weak](const platform::Args&) -> Value {
                 auto s = weak.lock();
                 if (!s || s->destroyed()) return {};
                 auto app = game::context();
                 if (!app) return {};
                 app->showLoad([] {
                     auto a = game::context();
                     if (!a) return;
                     // startDelayed() reads "room" from the session when a scene opens, so the
                     // visit's room and shelf position are cleared before the switch lest they
                     // carry over to the next egg.
                     for (const char* k : {"room", "inventoryIdx", "inventoryScrollY", "inventoryInfo"}) a->session.set(k, Value());
                     a->gotoView("views.vNursery");
                 });
                 return {};
             })},
        }));
        if (btnBack) {
            btnBack->name = "btnBack";
            const double eb = tuning("edgeBuffer", 8);
            // Buttons are placed by their centre, so half the size is taken off as well. With a
            // right edge at 1000, a buffer of 8 and a width of 100, x is 942.
            btnBack->setPosition(as.screen.right - eb - btnBack->contentWidth() / 2, as.screen.bottom - eb - btnBack->contentHeight() / 2);
        }
    } else {
        navButton = platform::widgets::Button::create(tbl({
            {"defaultFile", "art/global_assets/buttons/btn_supernav.png"},
            {"parent", Value(std::static_pointer_cast<platform::Object>(hud))},
            {"onRelease", platform::fn([weak](const platform::Args&) -> Value {
                 // The bar is opened a tick later, outside the button's own release handling, and
                 // through later(), so that a scene torn down in between does not open it.
                 if (auto s = weak.lock(); s && !s->destroyed())
                     s->later(1, [](vGame& g) {
                         if (g.nav) g.nav->show();
                     });
                 return {};
             })},
        }));
        if (navButton) {
            navButton->name = "navButton";
            const double eb = tuning("edgeBuffer", 8);
            navButton->setPosition(as.screen.right - eb - navButton->contentWidth() / 2, as.screen.top + eb + navButton->contentHeight() / 2);
            if (tutorialActive) {
                // During the tutorial the coin display listeners below are not added either, so
                // they cannot bring the button back.
                mui->setAlpha(0);
                navButton->setVisible(false);
            } else {
                for (const char* ev : {"evtCoinDisplayShow", "evtCoinDisplayHide"}) {
                    // The button does the opposite of the coin display: it hides when the display
                    // shows and returns when the display hides.
                    const bool showIt = std::string(ev) == "evtCoinDisplayHide";
                    listeners_.push_back(platform::runtime().addEventListener(ev, [weak, showIt](const Value&) -> Value {
                        if (auto s = weak.lock(); s && !s->destroyed() && s->navButton) s->navButton->setVisible(showIt);
                        return {};
                    }));
                }
            }
        }
    }
}

void vGame::loadViewData() {
    // Defaults first, so that the badge queries have a table to read even without a user.
    saveData = defaultViewData();
    auto user = data::models::sessionUser();
    if (!user) return;
    Value stored = user->getDataTable(kViewDataName);
    // Stored data of another version, or without one (read as -1), is replaced by the defaults and
    // saved over. Raising kViewDataVersion therefore also forgets which items were seen.
    if (stored.isTable() && stored["version"].toNumber(-1) == kViewDataVersion) saveData = stored;
    else saveViewData();
}

void vGame::saveViewData() {
    auto user = data::models::sessionUser();
    if (!user || !saveData.isTable()) return;
    user->setDataTable(kViewDataName, saveData);
    user->save();
}

bool vGame::needsBadge(const std::string& itemId) const { return saveData["badges"][itemId].truthy(); }
bool vGame::getBeenThere(const std::string& itemId) const { return saveData["seen"][itemId].truthy(); }

void vGame::setBeenThere(const std::string& itemId) {
    if (!saveData.isTable()) return;
    // Stored data may lack the "seen" table; without this step there would be nothing to set the
    // item in.
    if (!saveData["seen"].isTable()) saveData.set("seen", tbl({}));
    saveData["seen"].set(itemId, true);
    saveViewData();
}

// The services answered by the scene's own operations; it lives with the scene.
class vGame::Services : public comps::ItemBadgeRule, public comps::CareSceneRooms {
public:
    explicit Services(vGame& scene) : scene(scene) {}
    bool needsBadge(const std::string& id) override { return scene.needsBadge(id); }
    bool getBeenThere(const std::string& id) override { return scene.getBeenThere(id); }
    void setBeenThere(const std::string& id) override { scene.setBeenThere(id); }
    bool minigameAvailable() override { return scene.minigameAvailable(); }
    void gotoRoom(const std::string& room, bool flag) override { scene.gotoRoom(room, flag); }

private:
    vGame& scene;
};

bool vGame::careBusy() const {
    if (inMinigame() || mg) return true;
    if (auto t = std::dynamic_pointer_cast<microgames::mgTickle2>(ticklemg); t && t->tickling) return true;
    if (pokemg && pokemg->isStarted()) return true;
    // The combos wait for a swipe all the time they are on: only a combo under way holds the scene.
    if (auto c = std::dynamic_pointer_cast<microgames::mgCombos>(combomg); c && c->stage > microgames::mgCombos::Waiting) return true;
    auto k = std::dynamic_pointer_cast<svKitchen>(sv);
    // In the kitchen, the scene counts as busy while something is selected.
    return k && k->selected;
}

void vGame::setFoundSticker(const platform::DisplayObjectPtr& found, const platform::DisplayObjectPtr& floor) {
    sticker = found;
    stickerFromAddonStickerTracker = found;
    groundFromAddonStickerTracker = floor;
}

comps::ItemBadgeRule* vGame::badgeRule() {
    // Made on first use and shared with careRooms(). The scene owns the object, so the raw pointer
    // handed out must not be kept longer than the scene.
    if (!services_) services_ = std::make_shared<Services>(*this);
    return services_.get();
}

comps::CareSceneRooms* vGame::careRooms() {
    if (!services_) services_ = std::make_shared<Services>(*this);
    return services_.get();
}

bool vGame::onStart() {
    auto app = game::context();
    if (leaving) {
        // After this switch has finished.
        later(1, [](vGame&) {
            if (auto a = game::context()) a->gotoView("views.vNursery");
        });
        return false;
    }
    if (app) app->AT("viewgame");
    // The phantom egg was adopted: its haunting ends here (the next one comes after the adopted
    // delay), so the nursery offers no second free egg.
    if (hauntingAdoption && !visiting)
        if (auto house = data::models::sessionHouse(); house && data::HauntingEvents::isHauntingEventActive(house)) {
            data::HauntingEvents::endHauntingEvent(house, true);
            house->persistChange();
        }
    setBG();
    // Runs from a timer kept by the scene, so one torn down at once does not start watching the
    // egg or open a room.
    later(10, [](vGame& s) { s.startDelayed(); });
    return false;
}

void vGame::startDelayed() {
    auto app = game::context();
    timeline.push_back("start");
    if (sessFlag("tutGame") != "done") {
        // The care tutorial drives the shelf; a scene no tutorial leads (the first adoption's,
        // whose bathroom ends the tutorial) keeps it.
        if (tutorialActive || tutorialMaker()) hideInv();
        if (auto& make = tutorialMaker()) {
            tut = make(*this);
            if (tut && tut->start) tut->start(sessFlag("tutGame"));
        }
        // With the care tutorial unfinished, the room last used with this egg is forgotten, so it
        // has no part in the choice below.
        egg->session.set("room", Value());
    } else if (careHud) {
        careHud->fadeTicklePrompt();
    }
    egg->checkTimeline();
    egg->watch();
    bool fromStore = false;
    if (app) {
        fromStore = app->session["returnedfromcurrencystore"].truthy();
        // Read once and cleared, so that a later opening of the scene is not taken for a return
        // from the store.
        app->session.set("returnedfromcurrencystore", Value());
    }
    std::string room;
    // The first match wins. A visit or a sleeping egg means the playroom; a sick egg means the
    // bathroom, unless the player has just come back from the store; then come the firstRoom
    // option, the egg's last room, the session's last room and, failing all, the playroom. A sick
    // egg with firstRoom "kitchen" thus opens in the bathroom.
    if (visiting || egg->isSleeping()) room = "playroom";
    else if (!egg->data["sickness"].toString().empty() && egg->getStatus() == "sick" && !fromStore) room = "bathroom";
    else if (!firstRoom.empty()) room = firstRoom;
    else if (egg->session["room"].isString()) room = egg->session["room"].str();
    else if (app && app->session["room"].isString()) room = app->session["room"].str();
    else room = "playroom";
    gotoRoom(room, true);
    if (egg->getActiveRequest().isTable()) {
        // A request already active when the scene opens would otherwise not be announced to this
        // scene's listeners. It is read again after the delay, because it may have expired in the
        // meantime.
        later(100, [](vGame& s) {
            s.timeline.push_back("requestCheck");
            Value req = s.egg ? s.egg->getActiveRequest() : Value();
            if (!req.isTable()) {
                Log::info("Delayed dispatch of activated egg preference has detected an expired preference");
                return;
            }
            platform::runtime().dispatchEvent(
                tbl({{"name", "evtEggPrefActivated"}, {"egg", Value(s.egg)}, {"eggid", s.egg->_id}, {"request", req}}));
        });
    }
    if (fromAdoption && actor) {
        actor->setMood(data::models::tuningValue("ADOPTION_EXPRESSION_COMPLETE").toString("excited"), 0, false, true);
        actor->setMood("default", tuning("ADOPTION_EXPRESSION_COMPLETE_DURATION", 3000));
    }
    // The first room has usually lifted the overlay already.
    if (app && app->isLoading()) app->hideLoad(nullptr, 0);
}

bool vGame::onStop() {
    // Ends the watch that startDelayed() began. The egg is null when init() refused it.
    if (egg) egg->unwatch();
    return false;
}

void vGame::update() {
    qvl1000::qvViewBase::update();
    if (leaving || destroyed()) return;
    updateStatBar();
    if (hatchMeter) hatchMeter->update();
    updateMicrogames();
    if (careHud) careHud->update(*this);
    if (gamelayer) gamelayer->update();
    if (inv) inv->update();
    if (meters_ && meters_->update) meters_->update();
    // Repeated each frame, so the bar stays above anything added since the last one.
    if (nav) nav->toFront();
    // With no room open, or one that is not a sprite, the cast gives null and the step is skipped.
    if (auto s = std::dynamic_pointer_cast<qvl1000::qvSpriteCommon>(sv)) s->update();
    const double now = gameMs();
    // Zero means that no time is set. It is put back to zero before the action, so each time set
    // fires once; egglooktime works the same way.
    if (cointime != 0 && now >= cointime) {
        cointime = 0;
        hideCoin();
    }
    if (egglooktime != 0 && now >= egglooktime) {
        egglooktime = 0;
        if (actor) actor->poseInv(false);
    }
    stepIdleBehaviour();
    // Idle behaviour: the wait is drawn anew every frame.
    const bool request = egg && egg->getActiveRequest().isTable();
    if (now > inactiveTimer + util::behaviors::idleInterval(request, popups::riskyRequest::current() != nullptr)) {
        // Restarted even if the behaviour is then held back. A minigame, the wardrobe or a busy
        // actor thus costs the egg its turn, and the behaviour does not burst out the moment they
        // end.
        inactiveTimer = now;
        if (!inMinigame() && curroom != "wardrobe" && actor && !actor->busy) {
            ++idleBehaviours;
            // An installed hook replaces the built-in behaviour; it does not run beside it.
            if (auto& hook = idleHook()) hook(*this);
            else playIdleBehaviour();
        }
    }
}

// Away long enough, the egg may leave: the first frame's feral check marks it pre-feral in this
// scene (so that it never runs off under the player's eyes). But the player was not here: a restart
// would open on the nursery, where the egg's runaway note waits in its basket, and the scene shows
// the same by handing the egg to the nursery (without sparing it, as the room bar's nursery button
// does). A minigame on show is played out first.
void vGame::checkEggLeftWhileAway() {
    // Cleared first and set again only if a minigame still holds the scene, so each postponement
    // leads to one new check.
    leftWhileAway = false;
    if (leaving || destroyed() || visiting || tutorialActive || !egg) return;
    const std::string status = egg->getStatus();
    if (status != "preFeral" && status != "feral") return;
    if (inMinigame()) {
        leftWhileAway = true;
        return;
    }
    auto app = game::context();
    if (!app) return;
    Log::info("vGame: {} left while the game was away; to the nursery", egg->_id);
    // Set before the switch is asked for, so that update() and the back key do nothing more while
    // the loading overlay comes up.
    leaving = true;
    egg->session.set("blockFeral", Value());
    if (nav) nav->hide();
    app->showLoad([] {
        auto a = game::context();
        if (!a) return;
        for (const char* k : {"room", "inventoryIdx", "inventoryScrollY", "inventoryInfo"}) a->session.set(k, Value());
        a->gotoView("views.vNursery");
    });
}

std::optional<std::string> vGame::handleABK() {
    if (leaving) return std::nullopt;
    if (visiting) {
        // Plays a press and a release at the button's centre, with the same touch id, so that the
        // key leaves by the exit button's own handler and the clean-up there is not written twice.
        if (btnBack) btnBack->dispatchEvent(tbl({{"name", "touch"}, {"phase", "began"}, {"x", btnBack->x()}, {"y", btnBack->y()}, {"id", -7}}));
        if (btnBack) btnBack->touch(tbl({{"name", "touch"}, {"phase", "ended"}, {"x", btnBack->x()}, {"y", btnBack->y()}, {"id", -7}}));
        return std::nullopt;
    }
    if (inMinigame()) {
        // A minigame gets the key if it handles one. If not, the key is swallowed, so it cannot
        // open the bar over a running game.
        if (auto s = std::dynamic_pointer_cast<careSubView>(sv); s && s->hasHandleABK()) s->handleABK();
        return std::nullopt;
    }
    if (transitioningToSleepMinigame) return std::nullopt;
    if (nav && nav->enabled) {
        // A bar held open by the first care's lesson stays until a room is chosen: closing it here
        // took the lesson's pointer away for good (the step had hidden it when the bar opened).
        if (nav->showing) {
            if (!nav->preventclosing) nav->hide();
        } else if (inv && inv->state() == "opening") {
        } else {
            // Not reached while the shelf is still opening: the key then does nothing. Otherwise
            // the shelf is closed before the bar takes its place.
            if (inv) inv->close();
            nav->show();
        }
    }
    return std::nullopt;
}

void vGame::notifyDialogClosing(const std::shared_ptr<comps::dialogBase>& dialog) {
    // Rooms other than minigames are not told about closing dialogs.
    if (auto s = std::dynamic_pointer_cast<careSubView>(sv); s && inMinigame()) s->notifyDialogClosing(dialog);
}

bool vGame::minigameAvailable() {
    // Without body data there is no energy to judge by, so the game is allowed.
    if (!egg || !egg->hasBody()) return true;
    Value energy = egg->bodydata["stats"]["energy"];
    // The energy table is looked for under "stats" first and then at the top level of the body
    // data.
    if (!energy.isTable()) energy = egg->bodydata["energy"];
    const double lo = energy["min"].toNumber(), hi = energy["max"].toNumber();
    // Equal bounds leave no range to be tired in. This also covers a missing table, if both bounds
    // then read the same.
    if (lo == hi) return true;
    const int base = static_cast<int>(energy["baseidx"].toNumber(1));
    // The egg must reach the step just above its base one. With baseidx 1 that is steps[2]; if its
    // val is 30, an energy of 29 is refused and 30 is allowed.
    Value step = energy["steps"][base + 1];
    if (!step.isTable() || egg->stat("energy").toNumber() >= step["val"].toNumber()) return true;
    Value args = tbl({{"title", tbl({{"text", L("minigameIneligibleTitle")}})},
                      {"body", tbl({{"text", L("minigameIneligibleBody") + L("minigameIneligibleEnergy") + "."}})},
                      {"icon", tbl({{"filename", "art/minigames/statuscheck/energy.png"}})},
                      {"buttons", tbl({{"next", tbl({})}})}});
    // The refusal explains itself, so a caller has nothing more to show on false. It also means
    // that this query should not be made merely to look.
    popups::openTemplate("Next", args);
    return false;
}

void vGame::showMeters() {
    if (visiting || meters_) return;
    if (auto& make = meterMaker()) meters_ = std::make_shared<Meters>(make(*this));
}

void vGame::hideMeters() {
    if (!meters_) return;
    auto m = meters_;
    // The member is cleared before destroy() runs, so anything that asks for the meters during it
    // finds none, and a nested call returns at once.
    meters_.reset();
    if (m->destroy) m->destroy();
}

void vGame::showInv(bool infoDisabled) {
    if (inv) inv->show(infoDisabled);
}

void vGame::hideInv() {
    if (inv) inv->hide();
}

void vGame::createInvPanel() {
    if (inv || !egg) return;
    if (auto& make = shelfMaker()) inv = make(*this);
    wireShelf();
    // Tabs may have been chosen before the shelf existed; setShelfMenu() keeps them in shelfTabs
    // for this moment.
    if (inv && shelfTabs.isTable()) inv->setMenu(shelfTabs);
}

void vGame::destroyInvPanel() {
    if (!inv) return;
    // Unwired while inv still points to the shelf, then the member is cleared, and only then is
    // the shelf destroyed.
    unwireShelf();
    auto s = inv;
    inv.reset();
    s->destroy();
}

void vGame::setShelfMenu(const Value& tabs) {
    shelfTabs = tabs;
    if (inv) inv->setMenu(tabs);
}

void vGame::enableInputBlock() {
    roomInputBlockerEnabled = true;
    // Brought forward each time, since things added to ui after the blocker was made would
    // otherwise lie above it and still get touches.
    if (roomInputBlocker) roomInputBlocker->toFront();
}

void vGame::disableInputBlock() { roomInputBlockerEnabled = false; }

void vGame::hit(const std::string& text, double x, double y) {
    if (!ui) return;
    auto t = disp::newText(ui, text, x, y, "native.systemFont", 18);
    t->setFillColor(0, 0, 0.2);
    platform::TransitionOptions o;
    o.time = 1300;
    // The label belongs to nobody once this function returns, so it removes itself when the fade
    // is over.
    o.onComplete = [](const platform::TweenablePtr& target) {
        if (auto d = std::dynamic_pointer_cast<platform::DisplayObject>(target)) d->removeSelf();
    };
    platform::engine().transitions.to(t, {{"y", y - 30}, {"alpha", 0}}, o);
}

void vGame::hitCoin(double amount, double x, double y, const Value& colour) {
    if (!ui) return;
    auto t = disp::newText(ui, platform::Value(amount).toString(), x, y, "native.systemFontBold", 50);
    // A colour table wins, read at indices 1 to 3. Otherwise a loss is red and anything else
    // green, zero included: -5 is red, 0 and 5 are green.
    if (colour.isTable()) t->setFillColor(colour[1].toNumber(), colour[2].toNumber(), colour[3].toNumber());
    else if (amount < 0) t->setFillColor(0.86, 0.08, 0.08);
    else t->setFillColor(0.08, 0.86, 0.08);
    platform::TransitionOptions o;
    o.time = 800;
    o.onComplete = [](const platform::TweenablePtr& target) {
        if (auto d = std::dynamic_pointer_cast<platform::DisplayObject>(target)) d->removeSelf();
    };
    platform::engine().transitions.to(t, {{"y", y + 100}, {"alpha", 0}}, o);
}

void vGame::vfxPoof(double x, double y) {
    if (!vfxui) return;
    // x and y come in content coordinates, and the poof is placed inside vfxui, so they are
    // converted to that group's own.
    const platform::Point p = vfxui->contentToLocal(x, y);
    comps::poofAnimation(tbl({{"x", p.x}, {"y", p.y}, {"xScale", 1}, {"yScale", 1},
                                    {"parent", Value(std::static_pointer_cast<platform::Object>(vfxui))}}));
}

void vGame::takePicture(const std::string& kind) {
    if (takingPicture || !ui) return;
    // Held until afterPicture(), so a second request cannot record the already hidden controls as
    // the state to go back to.
    takingPicture = true;
    auto app = game::context();
    if (app) app->AT("picturetaken", tbl({{"room", app->session["room"]}}));
    pictureState_ = tbl({});
    pictureState_.set("nav", nav ? nav->enabled : false);
    if (nav) nav->disable();
    std::vector<std::pair<std::string, platform::DisplayObjectPtr>> parts = {
        {"mui", mui}, {"nui", nui}, {"iui", iui}, {"dbui", dbui}, {"hud", hud}, {"btnBack", btnBack},
        {"eggPrefLayer", actor ? actor->eggPrefLayer : nullptr}};
    if (auto s = std::dynamic_pointer_cast<careSubView>(sv)) parts.push_back({"svbui", s->svbui()});
    // Records each part's visibility before hiding it, so one that was hidden already stays hidden
    // afterwards. Missing parts get no entry.
    for (auto& [k, o] : parts)
        if (o) {
            pictureState_.set(k, o->isVisible());
            o->setVisible(false);
        }
    // Must be noted before the shelf is hidden on the next line.
    pictureState_.set("inv", inv && inv->isVisible());
    if (inv) inv->hide();
    std::weak_ptr<vGame> weak = self();
    // Registered before the capture begins, so its notice cannot be missed. The id is kept apart
    // from listeners_ because the listener lasts for one picture.
    capListener_ = platform::runtime().addEventListener("evtScreenCapNotice", [weak](const Value&) -> Value {
        if (auto s = weak.lock(); s && !s->destroyed()) s->afterPicture();
        return {};
    });
    later(300, [kind](vGame& s) {
        s.timeline.push_back("photo");
        s.completeEmitters();
        if (auto sub = std::dynamic_pointer_cast<careSubView>(s.sv)) sub->preScreenCapFunc();
        util::screencapture::CaptureOptions o;
        o.game = std::make_shared<util::screencapture::GameScene>();
        o.game->actor = s.actor ? s.actor->group() : nullptr;
        o.game->body = s.actor ? s.actor->eui : nullptr;
        o.game->bg = s.bg;
        o.game->fg = s.fg;
        o.game->oax = s.oax;
        o.game->oay = s.oay;
        if (kind == "seasonal_camera") o.theme = "seasonal";
        // A capture that does not start is undone right here instead of waiting for a notice.
        if (!util::screencapture::captureScreen(o)) s.afterPicture();
    });
}

void vGame::afterPicture() {
    // Both the notice and a failed start lead here; the first to arrive restores the scene and a
    // second finds nothing to do.
    if (!takingPicture) return;
    takingPicture = false;
    if (capListener_) platform::runtime().removeEventListener(capListener_);
    capListener_ = 0;
    if (auto s = std::dynamic_pointer_cast<careSubView>(sv)) s->postScreenCapFunc();
    // The same keys as in takePicture(): a part added there must be added here too, or it stays
    // hidden. The pointers are gathered afresh, and a part with no recorded state is left alone.
    std::vector<std::pair<std::string, platform::DisplayObjectPtr>> parts = {
        {"mui", mui}, {"nui", nui}, {"iui", iui}, {"dbui", dbui}, {"hud", hud}, {"btnBack", btnBack},
        {"eggPrefLayer", actor ? actor->eggPrefLayer : nullptr}};
    if (auto s = std::dynamic_pointer_cast<careSubView>(sv)) parts.push_back({"svbui", s->svbui()});
    for (auto& [k, o] : parts)
        if (o && pictureState_[k].isBool()) o->setVisible(pictureState_[k].toBool());
    if (inv && pictureState_["inv"].truthy()) inv->show(false);
    // Puts back the earlier setting and does not simply enable the bar, since it may have been
    // disabled before the picture.
    if (nav) nav->enabled = pictureState_["nav"].truthy();
}

void vGame::completeEmitters() {
    // There is no game layer when init() refused the egg.
    if (!gamelayer) return;
    if (gamelayer->PE)
        for (const auto& e : gamelayer->PE->emitters()) e->die();
    // Coins in the air fly to the wallet as if tapped.
    for (const auto& c : gamelayer->children())
        if (auto coin = std::dynamic_pointer_cast<fx::partrewardcoin>(c)) coin->done(true);
    // Those not thrown yet (their emitters ended) are the player's too: all credited now.
    creditCoinsInFlight();
    // Coins and attribute icons in flight end now.
    for (const auto& c : gamelayer->children())
        if (c && c != std::static_pointer_cast<qvl1000::qvSpriteCommon>(actor) &&
            std::string(c->typeName()).find("Particle") != std::string::npos)
            gamelayer->remove(c);
}

void vGame::settleBeforeExit() {
    // Coins are credited before the room settles its own affairs; the scene itself stays up.
    creditCoinsInFlight();
    if (auto room = std::dynamic_pointer_cast<careSubView>(sv)) room->settleBeforeExit();
}

void vGame::teardown() {
    // Done while the game layer still exists, so that coins in the air are not lost with it.
    if (!leaving) creditCoinsInFlight();
    if (hatchMeter) hatchMeter->destroy();
    // Timers and listeners go before the objects, so no callback can run against a half-dismantled
    // scene.
    for (auto& t : timers_)
        if (t) platform::engine().timers.cancel(t);
    timers_.clear();
    for (auto id : listeners_) platform::runtime().removeEventListener(id);
    listeners_.clear();
    if (capListener_) platform::runtime().removeEventListener(capListener_);
    capListener_ = 0;
    if (care) care->destroy();
    care.reset();
    if (!leaving) {
        if (auto app = game::context(); app && visiting) {
            // The tickle gift's state stays with this visit's house type and slot.
            if (Value states = visitTickleGiftStates(); states.isTable()) {
                // The first visit to a house type has no inner table yet, so it is made before the
                // slot is written.
                if (!states[houseType].isTable()) states.set(houseType, tbl({}));
                states[houseType].set(eggSlot, giftState);
            }
        }
        destroyInvPanel();
        if (tut && tut->destroy) tut->destroy();
        tut.reset();
        hideMeters();
        destroyMicrogames();
        destroySubView();
        if (nav) nav->removeSelf();
        nav.reset();
        // Comes after the tutorial, the microgames and the room have been destroyed, since these
        // work with the actor.
        if (actor) actor->destroy();
        actor.reset();
        if (careHud) careHud->destroy();
        careHud.reset();
        if (auto app = game::context()) app->session.set("disabledEgg", Value());
    }
    saveData = Value();
    // Last, because the layers all hang from the view's own group, which belongs to the base
    // class.
    qvl1000::qvViewBase::teardown();
}

}  // namespace game::views

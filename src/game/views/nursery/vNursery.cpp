// The nursery scene: building it, its start and frame step, its stop and teardown.
#include "game/util/later.h"
#include "game/views/nursery/vNursery.h"

#include <cmath>
#include <set>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/comps/weather/BrawlCloud.h"
#include "framework/qvl1100/qvApplicationBase.h"
#include "framework/utils/InputFocusManager.h"
#include "game/context.h"
#include "game/addons/addonAudio.h"
#include "game/addons/addonEggPrefs.h"
#include "game/addons/addonEnvEffects.h"
#include "game/comps/weather/weatherVFX.h"
#include "game/online/addonNestara.h"
#include "game/addons/addonReferenceTracker.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/HauntingEvents.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/online/sharedEggs.h"
#include "game/comps/actor/NestaraUserOverlay.h"
#include "game/comps/hud/coinDisplay.h"
#include "game/data/items/dbmanager.h"
#include "game/comps/hud/housemailicon.h"
#include "game/comps/shelf/shelfmenu.h"
#include "game/services/hudCommon.h"
#include "game/widgets/popups/base.h"
#include "game/views/nursery/nurseryCommon.h"
#include "game/widgets/button.h"
#include "game/util/l10n.h"
#include "game/uiservices/navHelpers.h"
#include "platform/core/engine.h"
#include "platform/display/display.h"
#include "platform/display/touch.h"

namespace game::views {

using platform::tbl;
using platform::Value;
using namespace nurseryCommon;
namespace N = nursery;

namespace {

constexpr const char* kBurst = "art/menus/preference/bx_request_successful.png";
constexpr const char* kExit = "art/global_assets/buttons/btn_exit.png";

}  // namespace

namespace nursery {

// Adds the record unless an entry with the same UN and CEID is there, and tells whether it was
// added. A value that is not a table is replaced by a new one in the caller's own variable, so a
// missing list may be passed in.
bool appendDeleteRequest(Value& list, const Value& record) {
    if (!list.isTable()) list = Value(platform::Table::make());
    for (size_t i = 1; i <= list.length(); ++i) {
        const Value r = list[static_cast<int>(i)];
        if (r["UN"] == record["UN"] && r["CEID"] == record["CEID"]) return false;
    }
    // Tables count from 1, so a list of two takes the new record at index 3.
    list.set(Value(static_cast<double>(list.length() + 1)), record);
    return true;
}

double tuned(const char* key, double projectValue) {
    const Value v = data::models::tuningValue(key);
    if (v.isNumber()) return v.toNumber();
    // Remembers the keys already reported, so each is logged once per run. update asks for
    // sleepZRate every frame, and a missing value would otherwise flood the log.
    static std::set<std::string> told;
    if (told.insert(key).second)
        Log::warn(std::string("nursery: B.") + key + " is " + (v.isNil() ? "missing" : "not a number") +
                  "; using " + Value(projectValue).toString());
    return projectValue;
}

}  // namespace nursery

// Hands out a reference to one shared maker, so a tutorial can be plugged in by assigning to it.
// While it is empty, onStart starts no tutorial.
vNursery::TutorialMaker& vNursery::tutorialMaker() {
    static TutorialMaker m;
    return m;
}

void vNursery::registerView() {
    auto& reg = qvl1000::classes();
    // The check makes a repeated registration harmless.
    if (!reg.has(kModulePath)) reg.add<vNursery>(kModulePath);
}

std::weak_ptr<vNursery> vNursery::weakSelf() { return std::static_pointer_cast<vNursery>(shared_from_this()); }

// Runs fn on this scene after the delay. The handle goes into timers_, so teardown can cancel
// whatever is still pending; keep, when given, receives a copy for the caller.
void vNursery::after(double ms, std::function<void(vNursery&)> fn, platform::TimerHandle* keep) {
    auto h = util::later(std::static_pointer_cast<vNursery>(shared_from_this()), ms, std::move(fn));
    timers_.push_back(h);
    if (keep) *keep = h;
}

void vNursery::subscribe(const char* event, void (vNursery::*fn)(const Value&)) {
    auto weak = weakSelf();
    // The runtime outlives the scene, so the listener holds it weakly and stays silent once it is
    // destroyed. The id is stored with the event's name, which lets exitHouse drop evtHouse alone
    // while teardown drops the rest.
    auto id = platform::runtime().addEventListener(event, [weak, fn](const Value& e) -> Value {
        if (auto s = weak.lock(); s && !s->destroyed()) (s.get()->*fn)(e);
        return Value();
    });
    listeners_.emplace_back(event, id);
}

// ---------------------------------------------------------------------------------------------
// Building

// The visited player's card offers friendship unless this is a friend's visit, the player's friend
// list is full, or the visited player is a friend already.
bool vNursery::offerFriendship(const std::string& visited) const {
    auto a = app();
    if (a && a->session["visitMode"].toString() == "friend") return false;
    Value friends = comps::hud::nestara()["friends"];
    // Reaching the limit already counts as full: with a limit of 100, the hundredth friend ends
    // the offers. If the friends list is not a table, this test is skipped.
    if (friends.isTable() && static_cast<double>(friends.length()) >= data::models::tuning("maxFriendsCount", 100)) return false;
    return !comps::hud::isFriend(visited);
}

void vNursery::init(const Value& options) {
    // A second call must not build the scene or subscribe its listeners again, or events would be
    // handled twice.
    if (initd_) return;
    initd_ = true;
    qvl1000::qvViewBase::init(options);
    auto a = app();
    auto g = group();
    auto& as = AS();
    if (a && a->reftracker) a->reftracker->keepCategories(Value(addons::categories::GLOBAL));
    user = a && a->manager ? a->manager->sessionUser() : nullptr;
    // Read once and kept: the start, the frame step and the clean-up all branch on this field to
    // leave another player's house unchanged.
    visiting = a && a->isVisiting();
    const std::string housetype = user ? user->getHouseType() : std::string("standard");
    brawlCloud = comps::BrawlCloud::create(tbl({{"brawlX", as.w50}, {"brawlY", as.h50}}));

    if (a && a->audio) {
        const std::string music = "bgm_" + housetype;  // bgm_standard, bgm_enchanted, bgm_haunted
        a->audio->loadStream(music);
        a->audio->loadStream("referral_egg_appears");
        a->audio->loadSound("cage_in");
        a->audio->loadSound("cage_out");
        // The session remembers that these sounds were loaded, so later entries skip the work.
        if (!a->session["loadedInGameAudio"].truthy()) {
            loadInGameAudio();
            a->session.set("loadedInGameAudio", true);
        }
    }

    // Two stages of the tutorial. A finished tutAll implies the nursery part, while a truthy
    // tutNursery opens the nursery's own functions but not those that wait for tutAllDone, such as
    // the exit button and the back door.
    tutAllDone = user && user->sess("tutAll") == Value("done");
    isGameStartTutorialDone =
        tutAllDone || (user && user->sess("tutNursery").truthy());
    if (!tutAllDone && user) user->clearInv();

    if (isGameStartTutorialDone && !visiting && a && a->coind) {
        // Marks the wallet as shown in the nursery until teardown clears the entry.
        a->session.set("nurseryWallet", true);
        if (!tutAllDone) {
            a->coind->hideHouse();
            a->coind->hideBank();
            a->coind->enable();
        }
        a->coind->showHouse(true);
        a->coind->showBank(true);
        a->coind->inhibitStoreButtons(false);
    }
    if (!visiting && a && a->manager) a->manager->checkEggSickness();

    // Referral eggs expire by time forward only: a clock set back never deletes a fresh one.
    const double deleteTime = N::tuned("REFERRAL_EGG_DELETE_TIME", 259200);
    // Nothing is deleted here. The loop raises needDelRefEgg, and update then works on it frame by
    // frame through expiryStep.
    if (a && a->manager)
        for (const auto& [id, e] : a->manager->eggs)
            if (e && e->data["isReferral"].truthy() &&
                N::referralExpired(util::clock::wallTime(), e->data["created"].toNumber(), deleteTime))
                needDelRefEgg = true;

    // Accepting an invitation needs the option, a stored invitation code and no request to ignore
    // it.
    acceptReferralEgg = options["acceptReferralEgg"].truthy();
    if (acceptReferralEgg && user && !user->data["referralEggInvitedCode"].toString().empty() &&
        !options["ignoreRefAccept"].truthy()) {
        // Accepting wins over cleaning up: with needDelRefEgg lowered, update runs acceptStep and
        // leaves expiryStep out.
        tryAcceptRefEgg = true;
        needDelRefEgg = false;
    } else if (!visiting && a && a->nestara) {
        // A refresh already under way is not started a second time. expiryStep watches the same
        // session entry and does the clean-up when it clears.
        if (a->session["MPUpdateInProgress"].truthy()) {
            // The running refresh ends the wait: the clean-up starts when it is over.
            cleanupAfterRefresh = true;
        } else {
            auto weak = weakSelf();
            auto cleanup = [weak](const Value&) {
                if (auto s = weak.lock(); s && !s->destroyed()) s->RemoveExpiredReferralEgg();
            };
            auto nestara = a->nestara;
            // Either the shared eggs are refreshed at once, or the invitations are fetched first
            // and the eggs after them. Both ways end in the same clean-up, which does nothing if
            // the scene has gone by then.
            if (a->waitForMPEggUpdate) {
                nestara->updateAllMultiplayerEggs(false, cleanup);
            } else {
                nestara->updateGetMultiplayerInvites([nestara, cleanup](const Value&) {
                    nestara->updateAllMultiplayerEggs(false, cleanup);
                });
            }
        }
    }

    requestRooms = N::table()["requestRooms"];
    house = data::models::sessionHouse();
    housedata = house ? house->data : Value();
    endHaunting = options["endHaunting"].truthy();
    // The options are kept because the shared notices and the basket offer run from timers, long
    // after init has returned.
    sharedOptions = options;
    offerBasketOnStart = options["buyBasket"].truthy();
    buyBasketOption = options["postBuyArgs"];

    Value typeDef, stateDef;
    if (house) {
        auto [def, state] = data::models::modelHouse::getHouseData(*house);
        typeDef = def;
        stateDef = def[state];
    }
    nurseryArt = typeDef["nursery"];
    // Looks each piece up on its own: the house's current state may supply it, and the house
    // type's nursery table fills in the rest. A state that defines just a door keeps the usual
    // background.
    auto art = [&](const char* key) { return stateDef[key].isTable() ? stateDef[key] : nurseryArt[key]; };

    const Value bg = art("nurseryBG");
    background = image(g, bg["img"].toString());
    background->setPosition(as.content.width / 2, (as.content.height - 80) / 2);
    const Value door = art("backDoor");
    backDoor = image(g, door["img"].toString());
    // The table's offsets are added to a share of the content area: 1000 wide with an offsetX of
    // 10 gives 195 + 10 = 205.
    backDoor->setPosition(as.content.width * 0.195 + door["offsetX"].toNumber(),
                          as.content.height * 0.46 + door["offsetY"].toNumber());
    backDoor->name = "backDoor";
    {
        auto weak = weakSelf();
        // The door answers after the whole tutorial and once startupJobs has set senabled. Before
        // that it returns false, so the touch is left for others.
        backDoor->addEventListener("touch", [weak](const Value& e) -> Value {
            auto s = weak.lock();
            if (!s || s->destroyed() || !s->senabled || !s->tutAllDone) return Value(false);
            const auto target = e["target"].as<platform::DisplayObject>();
            const std::string phase = e["phase"].toString();
            // While one finger holds another object, a touch with a different id is refused, so
            // two fingers cannot both act.
            if (s->tid && e["id"].toInt() != *s->tid && s->ct && s->ct != target) return Value(false);
            if (phase == "began") {
                s->ct = target;
                s->tid = e["id"].toInt();
            } else if (phase == "cancelled") {
                s->ct = nullptr;
                s->tid.reset();
            } else if (phase == "ended") {
                // A release counts as a tap just when the press began on the door. The stored
                // touch is cleared before onBackDoor runs, so nothing stays held if that leaves
                // the scene.
                const bool mine = s->ct && s->ct == target;
                s->ct = nullptr;
                s->tid.reset();
                if (!mine) return Value(true);
                s->onBackDoor();
            }
            return Value(true);
        });
    }
    // The order matters: each call moves its object to the very back, so the background, sent
    // last, ends up behind the door.
    backDoor->toBack();
    background->toBack();

    const Value susan = nurseryArt["lazySusan"];
    lazySusan = image(g, susan["img"].toString());
    lazySusan->setPosition(as.content.centerX + susan["offsetX"].toNumber(),
                           as.content.height * 0.78 + susan["offsetY"].toNumber());

    if (housetype == "standard") {
        // An invisible area in front of the ring. At alpha 0 it would take no touches, so it is
        // made hit-testable. It consumes the end of a touch and lets the other phases through.
        auto p = platform::display::newPolygon(g, 0, 0, {-20, 0, 300, 0, 300, -60, 190, -55, 150, -50, 90, -40, 40, -25});
        p->setPosition(lazySusan->x() - 270, lazySusan->y() - 73);
        p->setAlpha(0);
        p->setHitTestable(true);
        p->addEventListener("touch", [](const Value& e) -> Value { return Value(e["phase"].toString() == "ended"); });
        polygon = p;
    }

    online::createMultiplayerUpdateTimers();
    subscribe("evtEggGrowthStageCompleted", &vNursery::evtEggGrowthStageCompleted);
    subscribe("evtReferralEggStarted", &vNursery::evtReferralEggStarted);
    subscribe("evtReferralEggEnded", &vNursery::evtReferralEggEnded);
    data.clear();
    {
        auto weak = weakSelf();
        // Touches that nothing in front has consumed arrive here and go to onTouch; after
        // destruction they are reported as unhandled.
        g->addEventListener("touch", [weak](const Value& e) -> Value {
            auto s = weak.lock();
            return Value(s && !s->destroyed() && s->onTouch(e));
        });
        // A drag begun on a basket, an egg or a button of the ring turns the ring once it leaves
        // the ring's dead zone; a shorter touch stays the basket's tap.
        platform::display::input().setDragTaker(g, true, std::sqrt(N::kDeadZone));
    }

    // A visitor subscribes to none of these events, so tantrums, timeouts and hauntings are
    // followed in the player's own house alone.
    if (!visiting) {
        if (housetype == "haunted" && house && data::HauntingEvents::canSetupHauntingEvent()) {
            data::HauntingEvents::setupHauntingTimer(house, true);
            subscribe("evtHauntingStarted", &vNursery::evtHauntingStarted);
            subscribe("evtHauntingEnded", &vNursery::evtHauntingEnded);
        }
        subscribe("evtEggTantrumActivated", &vNursery::evtEggTantrumActivated);
        subscribe("evtEggTantrumExpired", &vNursery::evtEggTantrumExpired);
        subscribe("evtEggTimeoutActivated", &vNursery::evtEggTimeoutActivated);
        subscribe("evtEggTimeoutExpired", &vNursery::evtEggTimeoutExpired);
        subscribe("evtBrawlOver", &vNursery::evtBrawlOver);
        subscribe("evtShelfOpened", &vNursery::hideWallet);
        subscribe("evtDialogOpened", &vNursery::hideWallet);
        subscribe("evtPopupOpened", &vNursery::evtPopupOpened);
    }

    // During the first tutorial the ring starts at the tutorial's basket, whatever basket was last
    // in front. Afterwards the remembered one is used, or slot 1 if there is none.
    if (house && (!isGameStartTutorialDone)) house->lastbasket = Value(N::tuned("tutBasketIndex", 1));
    rotateToBasket(house && house->lastbasket.isNumber() ? static_cast<int>(house->lastbasket.toNumber()) : 1);

    // Until the whole tutorial is done the scene offers no exit button.
    if (tutAllDone) {
        auto exit = image(g, kExit);
        const double edge = data::models::tuning("edgeBuffer", 8);
        exit->setAnchor(1, 1);
        exit->setPosition(as.screen.right - edge, as.content.bottom - edge);
        exit->name = "btn_exit";
        auto weak = weakSelf();
        exit->addEventListener("touch", [weak](const Value& e) -> Value {
            auto s = weak.lock();
            if (!s || s->destroyed()) return Value(false);
            if (e["phase"].toString() == "ended")
                util::navHelpers::displayReplayConfirmationAndGotoView(util::navHelpers::kNhood, {}, [] {
                    if (auto a = app(); a && a->audio) a->audio->fadeOut(Value(kMusicChannel));
                });
            return Value(true);
        });
        btnBack = exit;
    }
    if (visiting) {
        // Whom the player visits, for good.
        const std::string visited = a ? a->session["visitUN"].toString("") : "";
        visitorCard = comps::NestaraUserOverlay::create(tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(g))},
                                                             {"userAvatar", a ? a->session["visitAI"] : Value()},
                                                             {"userName", visited},
                                                             {"addFriend", offerFriendship(visited)}}));
    } else if (tutAllDone) {
        // Names the event that hides the icon and the one that brings it back, so it gives way to
        // the open shelf and to a referral egg's entrance.
        auto pair = [](const char* h, const char* w) { return tbl({{"hide", h}, {"show", w}}); };
        mailIcon = comps::housemailicon::create(tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(g))},
                                                     {"events", platform::arr({pair("evtShelfOpened", "evtShelfClosed"),
                                                                               pair("evtReferralEggStarted", "evtReferralEggEnded")})}}));
        comps::housemailicon::setMailPresent(user && user->hasUnreadMessage());
        if (mailIcon && comps::housemailicon::mailPresent()) mailIcon->show();
    }

    if (a && a->items) a->items->load(std::vector<std::string>{"books", "clothes", "food", "hygene", "medicine"});
    // The pause carries the name nursery, by which teardown recognises it as its own.
    addons::addonEnvEffects::pauseWeather("nursery");
    // The nursery shows no outside weather; the enchanted house's room has an open window pane
    // with the layer's (house) sky behind it.
    if (a && a->enveffects && a->enveffects->vfx) {
        a->enveffects->vfx->clear();
        if (housetype == "enchanted" && !visiting) {
            a->enveffects->vfx->addBGEffects(g, "nursery", 1);
            a->enveffects->resumeWeather("nursery");
        }
    }

    tutorialBurstImage = image(g, kBurst);
    tutorialBurstImage->setPosition(as.w50, as.h30);
    tutorialBurstImage->setAlpha(0);

    // Development builds: a button that asks for the referral egg's entrance on the next entry.
    if (a && a->env >= qvl1100::qvApplicationBase::ENV_DEV) {
        auto weak = weakSelf();
        refEggButton = widgets::Button::create(tbl({
            {"defaultFile", "art/menus/quickbtnbg.png"},
            // Clear of the shelf menu and the bottom buttons.
            {"x", as.w50 - 250},
            {"y", as.screen.bottom - 24},
            {"width", 90},
            {"height", 30},
            {"label", "REFEGG"},
            {"fontSize", 14},
            {"parent", Value(std::static_pointer_cast<platform::Object>(g))},
            {"onRelease", platform::fn([weak](const platform::Args&) -> Value {
                 auto s = weak.lock();
                 auto a = app();
                 if (!s || s->destroyed() || !a || !s->user) return {};
                 if (!s->user->data["referralEggEntranceShown"].truthy()) {
                     // Kept in the session, because the scene that reads it is a new one and this
                     // one is about to be replaced.
                     a->session.set("debug_forceRefEgg", true);
                     a->gotoView("views.vNursery");
                 }
                 return {};
             })},
        }));
    }

}

void vNursery::loadInGameAudio() {
    auto a = app();
    if (!a || !a->audio) return;
    const Value list = N::table()["inGameSounds"];
    for (size_t i = 1; i <= list.length(); ++i) a->audio->loadSound(list[static_cast<int>(i)].toString());
}

// ---------------------------------------------------------------------------------------------
// Start, frames, stop

bool vNursery::onStart() {
    auto a = app();
    // The baskets are filled and placed before anything else: the loop below compares their eggs
    // with the manager's, and the event handlers work on them.
    onNurseryData();
    layout();
    if (a) a->AT("viewnursery", tbl({{"housetype", user ? user->getHouseType() : std::string("standard")}}));
    if (!visiting && a && a->manager) {
        const std::string me = meName(user);
        for (const auto& [id, e] : a->manager->eggs) {
            if (!e || !e->data.isTable()) continue;
            Value t = e->getActiveTantrum();
            if (e->isThrowingTantrum()) {
                // init has subscribed this scene already, so the event reaches its own handler for
                // a tantrum that began before the player came in.
                platform::runtime().dispatchEvent(
                    tbl({{"name", "evtEggTantrumActivated"}, {"eggid", e->_id}, {"tantrum", t}}));
                // Marked after the event has gone out. tantrumSeen then keeps startupJobs from
                // playing the siblings' reaction.
                if (t.isTable()) t.set("ready", true);
                tantrumSeen = true;
            } else if (e->isInTimeout() &&
                       (!isShared(e->data) || e->data["currentOwner"].toString() == me)) {
                // A shared egg's timeout is announced if this player is its current owner. When
                // the partner has it, the egg falls through to the calm branch below.
                platform::runtime().dispatchEvent(
                    tbl({{"name", "evtEggTimeoutActivated"}, {"eggid", e->_id}, {"timeout", e->data["timeout"]}}));
            } else {
                // Notes the slots of eggs with neither a tantrum nor a timeout to show.
                for (int i = 1; i <= N::kSlots; ++i)
                    if (auto* b = basketAt(i); b && b->data == e) calmBaskets.push_back(i);
                if (e->getActiveRequest().isTable()) {
                    std::weak_ptr<data::models::modelEgg> we = e;
                    // The egg is held weakly and its request read again when the timer fires,
                    // since either may have ended within those 100 ms.
                    after(100, [we](vNursery&) {
                        auto e = we.lock();
                        if (!e) return;
                        const Value r = e->getActiveRequest();
                        if (r.isTable())
                            platform::runtime().dispatchEvent(tbl({{"name", "evtEggPrefActivated"},
                                                                    {"egg", Value(e)},
                                                                    {"eggid", e->_id},
                                                                    {"request", r}}));
                    });
                }
            }
        }
    }
    if (!visiting && isGameStartTutorialDone && endHaunting && house && user &&
        user->getHouseType() == "haunted" && data::HauntingEvents::isHauntingEventActive(house))
        data::HauntingEvents::endHauntingEvent(house, false);
    if (!visiting) subscribe("system", &vNursery::onSystem);
    // Has to follow onNurseryData, because it goes over the eggs lying in the baskets.
    enterHouse();
    // The tutorial works on the baskets, so it starts once they are there.
    if (!isGameStartTutorialDone) {
        // The maker may be unset and may return nothing, hence both tests. The tutorial receives
        // the saved step, or empty text for a fresh start.
        if (auto& make = tutorialMaker()) tut = make(std::static_pointer_cast<vNursery>(shared_from_this()));
        if (tut) tut->start(user ? user->sess("tutNursery").toString() : std::string());
    }
    after(10, [](vNursery& s) { s.startupJobs(); });
    if (a && a->audio && user) {
        const std::string music = "bgm_" + user->getHouseType();
        a->audio->play(music, tbl({{"channel", kMusicChannel}, {"fadein", 500}, {"loops", -1}}));
    }
    after(1, [](vNursery& s) {
        s.enableTutorialEvents = true;
        s.basketidx = 0;
    });
    return false;
}

// Runs shortly after the start. With the nursery tutorial done it enables input, repairs a missing
// first basket and makes the entry offers; in either case it ends by lifting the loading cover.
void vNursery::startupJobs() {
    auto a = app();
    if (isGameStartTutorialDone) {
        if (auto r = requests()) r->resumeRequests();
        const int tutBasket = static_cast<int>(N::tuned("tutBasketIndex", 1));
        if (user && !user->getBaskets().isTable()) Log::warn("nursery: the user has no basket list");
        benabled = true;
        emptyclick = true;
        bool ownsTutBasket = false;
        // An entry that is not a number reads as 0 and does not match the tutorial's basket, which
        // has index 1 by default.
        if (Value owned = user ? user->getBaskets() : Value(); owned.isTable())
            for (size_t i = 1; i <= owned.length(); ++i) ownsTutBasket = ownsTutBasket || owned[static_cast<int>(i)].toNumber(0) == tutBasket;
        if (user && !ownsTutBasket) {
            // Taps are shut off until the missing basket is in place, so nothing can be done to
            // the ring while it is being added.
            benabled = false;
            emptyclick = false;
            after(200, [tutBasket](vNursery& s) {
                s.addNewBasket(0, tutBasket);
                s.benabled = true;
                s.emptyclick = true;
            });
        }
        // Offers the first slot that has no owned basket. At 300 ms it comes after the 200 ms
        // addition above, so the basket given there is in before the search.
        if (offerBasketOnStart)
            after(300, [](vNursery& s) {
                for (int i = 1; i <= N::kSlots; ++i)
                    if (auto* b = s.basketAt(i); b && !b->owns) {
                        s.buyBasket(i, s.buyBasketOption);
                        break;
                    }
            });
        if (!visiting) {
            freeCoinsCheck();
            // The reaction is skipped if onStart found an egg in a tantrum.
            if (!tantrumSeen) siblingReaction();
            happyBounce();
        }
        // Opens the back door to taps; until here its listener refuses them.
        senabled = true;
    }
    if (!visiting) sharedNotices(sharedOptions);
    if (a) {
        auto weak = weakSelf();
        // The check waits for the loading cover to be gone, and is dropped if the scene went with
        // it.
        a->hideLoad([weak] {
            if (auto s = weak.lock(); s && !s->destroyed()) s->valentineCheck();
        });
    }
}

// Called on each frame while an expired referral egg waits for removal. It either starts the
// removal after a finished refresh or puts up the connecting cover while the network is busy.
void vNursery::expiryStep() {
    auto a = app();
    if (!a) return;
    if (cleanupAfterRefresh && !a->session["MPUpdateInProgress"].truthy()) {
        RemoveExpiredReferralEgg();
        return;
    }
    if (!visiting && !a->isLoading()) {
        // The state is tested again inside the timer: the removal may be over by then, or a timer
        // from an earlier frame may have raised the cover already.
        after(1, [](vNursery& s) {
            if (!s.needDelRefEgg) return;
            if (auto a = app(); a && !a->isLoading()) a->showLoad(L("CIC_REDEEM_CONNECTING"), false);
            online::cancelMultiplayerUpdateTimers();
        });
    }
}

// One frame in a fixed order: pending referral work, the panels, the ring's motion, the actors,
// then the layout and the timeout texts that sit on it.
void vNursery::update() {
    qvl1000::qvViewBase::update();
    // The base update may end the scene, and nothing below may run on a destroyed one.
    if (destroyed()) return;
    if (tryAcceptRefEgg) acceptStep();
    // The wait for a refresh matters just as long as an egg is to be deleted. With none expired,
    // or once the removal has lowered needDelRefEgg, the flag is dropped here.
    if (needDelRefEgg) expiryStep();
    else if (cleanupAfterRefresh) cleanupAfterRefresh = false;
    inviteFanfare();
    updateEggPanel();
    // Frame time turned into seconds, so the ring's speed does not depend on the frame rate: 16 ms
    // becomes 0.016.
    carouselStep(platform::engine().frames.frameMs() / 1000.0);
    const double gtime = platform::engine().clock.platformMs();
    const std::string me = meName(user);
    const double zRate = N::tuned("sleepZRate", 2500);
    for (int i = 1; i <= N::kSlots; ++i) {
        auto* b = basketAt(i);
        if (!b || !b->actor) continue;
        auto& act = *b->actor;
        if (b->data) {
            if (!act.isCutOut) act.update();
            else if (b->referralEgg) act.updateShineOnly();  // shown without its full update: the shine still moves
            const bool partnerHolds = isShared(b->data->data) && b->data->data["currentOwner"].toString() != me;
            // Applies to the player's own eggs and to shared ones the partner has. A shared egg
            // that this player holds gets neither the sleep effect nor the wake-up here.
            if (b->wasAsleep && (!isShared(b->data->data) || partnerHolds)) {
                if (b->ztimer < gtime) {
                    hitz(b->actor);
                    // Sets the next moment for the effect: at 10000 with a rate of 2500 it comes
                    // again after 12500.
                    b->ztimer = gtime + zRate;
                }
                // An egg that is awake but still locked keeps its sleeping look until the lock is
                // gone.
                if (!b->data->isSleeping() && !b->data->isLocked()) {
                    b->wasAsleep = false;
                    act.busy = false;
                    act.setMood("default");
                }
            }
            // The change is consumed here and recorded on the user. During a visit the mark is
            // left alone, because the house belongs to someone else.
            if (!visiting && act.modified) {
                act.modified = false;
                if (user) user->setShareRequired(true);
            }
        }
    }
    // Placed again after the actors' updates, so the timeout texts below use this frame's
    // positions.
    layout();
    for (int i = 1; i <= N::kSlots; ++i)
        if (auto* b = basketAt(i)) updateTimeoutString(*b);
}

// Moves the ring in one of three ways: held by a finger it follows the touch, with speed left it
// coasts and slows down, and at rest it is nudged until a basket settles in front.
void vNursery::carouselStep(double seconds) {
    if (hasfocus) {
        layout();
        // Samples the rotation on each held frame.
        N::pushSample(lastx, rot);
        return;
    }
    // Speeds from -1 to 1 count as rest. Above that the ring moves by speed times time, so 100
    // over 0.02 seconds adds 2 to rot, and the speed is damped afterwards.
    const bool moving = std::fabs(vx) > 1;
    if (moving) {
        rot += vx * seconds;
        vx *= N::dampOver(seconds);
        layout();
    } else {
        const N::Rows settle = N::rowsFrom(N::table()["settleTable"]);
        bool nudged = false;
        for (int i = 1; i <= N::kSlots; ++i) {
            auto* b = basketAt(i);
            if (!b || !b->g->isVisible()) continue;
            // The lowest slot for which the table gives a speed decides, and the loop stops there,
            // so two baskets cannot pull against each other. A speed of 30 becomes -30 where at.sx
            // is negative.
            if (auto speed = N::settleSpeed(settle, b->at.sy)) {
                vx = *speed * (b->at.sx < 0 ? -1 : 1);
                rot += vx * seconds;
                vx *= N::dampOver(seconds);
                layout();
                nudged = true;
                break;
            }
        }
        // Tried when no shown basket was near enough for a nudge.
        if (!nudged) turnToAShownBasket();
        // Hand-overs are checked on frames that did not begin with the ring coasting, so a basket
        // merely passing the front triggers none.
        for (int i = 1; i <= N::kSlots; ++i)
            if (auto* b = basketAt(i)) handOverCheck(*b);
    }
    layout();
}

// A flick can leave the ring at rest with a hidden basket (one for sale beyond the first) in front
// and the shown ones too far off for the settling nudge: the front stood empty. The ring then
// turns, as a tap on it would, to the shown basket nearest the front.
void vNursery::turnToAShownBasket() {
    Basket* nearest = nullptr;
    for (int i = 1; i <= N::kSlots; ++i) {
        auto* b = basketAt(i);
        if (!b || !b->g->isVisible()) continue;
        if (N::isFront(b->at.sx, b->at.sy)) return;
        // The largest at.sy counts as nearest: of 0.2, 0.9 and 0.5 the second is taken. On a tie
        // the lower slot stays.
        if (!nearest || b->at.sy > nearest->at.sy) nearest = b;
    }
    if (!nearest) return;
    const N::Rows back = N::rowsFrom(N::table()["turnTableBack"]);
    const N::Rows front = N::rowsFrom(N::table()["turnTableFront"]);
    // Just sets the speed; the next carouselStep does the turning. If the tables give no value,
    // the ring stays where it is.
    if (auto v = N::turnVelocity(back, front, nearest->at.sx, nearest->at.sy, true)) vx = *v;
}

// Undoes what enterHouse did and no more; timers, actors and the other listeners wait for
// teardown.
bool vNursery::onStop() {
    exitHouse();
    return false;
}

// Starts following the house and the eggs in it. The subscription and each watch are undone by
// exitHouse, so an addition here needs its counterpart there.
void vNursery::enterHouse() {
    subscribe("evtHouse", &vNursery::evtHouse);
    for (int i = 1; i <= N::kSlots; ++i) {
        auto* b = basketAt(i);
        if (!b || !b->data) continue;
        // An egg that had just hatched becomes an ordinary idle one on entry, and is marked dirty
        // because its status changed.
        if (b->data->getStatus() == "hatched") {
            b->data->setStatus("idle");
            b->data->dirty = true;
        }
        b->data->checkTimeline();
        b->data->watch();
    }
}

void vNursery::exitHouse() {
    // erase returns the following entry, so the iterator is advanced by hand just when nothing was
    // removed.
    for (auto it = listeners_.begin(); it != listeners_.end();)
        if (it->first == "evtHouse") {
            platform::runtime().removeEventListener(it->second);
            it = listeners_.erase(it);
        } else {
            ++it;
        }
    for (int i = 1; i <= N::kSlots; ++i)
        if (auto* b = basketAt(i); b && b->data) b->data->unwatch();
}

bool vNursery::isHouseEmpty() const {
    // Slots count from 1. An owned basket without an egg is still empty, so a house full of bare
    // baskets counts as empty.
    for (int i = 1; i <= N::kSlots; ++i)
        if (baskets[i] && baskets[i]->data) return false;
    return true;
}

// No value means a menu has used up the key press; otherwise the result names the view to go to.
std::optional<std::string> vNursery::handleABK() {
    // An open notification shelf closes first, then the shelf menu; only then the key goes back.
    if (comps::shelfmenu::handleBackKey()) return std::nullopt;
    return std::string("PREV");
}

void vNursery::teardown() {
    // Unlike a flag around part of the work, this return also keeps the base teardown from running
    // twice.
    if (destroyedOnce_) return;
    destroyedOnce_ = true;
    auto a = app();
    if (auto p = std::dynamic_pointer_cast<popups::Popup>(basketPopup); p && p->close) p->close(Value());
    basketPopup.reset();
    // The tutorial works on the baskets, so it goes before their actors do.
    if (tut) tut->destroy();
    tut = nullptr;
    if (visitorCard) visitorCard->destroy();
    visitorCard = nullptr;
    if (mailIcon) mailIcon->remove();
    mailIcon = nullptr;
    // Cancelled before the actors are destroyed, so no delayed step runs on a scene half taken
    // apart.
    for (auto& t : timers_) platform::engine().timers.cancel(t);
    for (auto& t : eggPoofInTimers) platform::engine().timers.cancel(t);
    timers_.clear();
    eggPoofInTimers.clear();
    if (a) {
        // Both session entries describe this visit to the nursery and must not be found by the
        // next scene.
        a->session.set("nurseryWallet", Value());
        a->session.set("refEggDescentAnim", Value());
        if (a->coind) {
            a->coind->hideHouse();
            a->coind->hideBank();
            // Panels already hidden still rest at the nursery's peek place: lay them out again.
            a->coind->layout();
        }
    }
    for (auto& [name, id] : listeners_) platform::runtime().removeEventListener(id);
    listeners_.clear();
    // A ring still held by a finger owns the input focus, which would otherwise stay with a scene
    // that no longer exists.
    if (hasfocus) utils::InputFocusManager::clearFocus(Value(), "vNursery");
    // The effects were drawn into this scene's group, so they are released while that group still
    // exists, ahead of the base teardown.
    if (auto app = game::context(); app && app->enveffects && app->enveffects->vfx) app->enveffects->vfx->releaseEffects(group().get());
    // Only its own pause: the next scene may have paused the weather already.
    if (addons::addonEnvEffects::weatherPausedBy() == "nursery") addons::addonEnvEffects::resumeWeather();
    for (int i = 1; i <= N::kSlots; ++i) {
        if (!baskets[i]) continue;
        // The phantom egg's actor may also sit in a basket. It is passed over here and destroyed
        // once below, not twice.
        if (baskets[i]->actor && baskets[i]->actor != phantomEggActor) baskets[i]->actor->destroy();
        baskets[i]->actor = nullptr;
    }
    if (phantomEggActor) phantomEggActor->destroy();
    phantomEggActor = nullptr;
    if (brawlCloud) brawlCloud->destroy();
    brawlCloud = nullptr;
    teardownSharedEggs();
    qvl1000::qvViewBase::teardown();
}

}  // namespace game::views

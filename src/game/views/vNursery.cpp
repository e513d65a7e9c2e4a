/*
 * Runs the house scene, where baskets with eggs ride on a turning carousel. init builds the
 * scenery and subscribes to events, onStart seats the eggs and replays their tantrums and
 * timeouts, and startupJobs then opens the scene to touch. A single angle, rot, drives the
 * picture: touches and update change it, and layout turns it into basket places, drawing order and
 * the basket at the front. Baskets are looked up again by slot or egg id whenever delayed work
 * comes back, since they can be rebuilt meanwhile. Timers and listeners are collected through
 * after and subscribe so that teardown can end them together.
 */
#include "game/views/vNursery.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "framework/qvl1100/qvApplicationBase.h"
#include "framework/utils/InputFocusManager.h"
#include "game/Application.h"
#include "game/addons/addonAudio.h"
#include "game/addons/addonDialog.h"
#include "game/addons/addonEggPrefs.h"
#include "game/addons/addonEnvEffects.h"
#include "game/addons/addonNestara.h"
#include "game/addons/addonReferenceTracker.h"
#include "game/comps/coinDisplay.h"
#include "game/comps/dbmanager.h"
#include "game/comps/dialogEggActivityFeed.h"
#include "game/comps/propitem.h"
#include "game/comps/spinner.h"
#include "game/comps/zaririactor.h"
#include "game/art/sheets.h"
#include "game/data/HauntingEvents.h"
#include "game/data/eggmanager.h"
#include "game/data/icons.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/online/sharedEggs.h"
#include "game/comps/NestaraUserOverlay.h"
#include "game/comps/housemailicon.h"
#include "game/comps/hudCommon.h"
#include "game/util/profanityfilter.h"
#include "game/tutorial/tNursery.h"
#include "game/popups/base.h"
#include "game/util/frontPopups.h"
#include "game/util/textHelpers.h"
#include "game/widgets/button.h"
#include "game/widgets/infobubble.h"
#include "game/util/l10n.h"
#include "game/util/navHelpers.h"
#include "game/util/shell.h"
#include "game/util/random.h"
#include "platform/core/engine.h"
#include "platform/display/display.h"
#include "platform/value/format.h"

namespace game::views {

using platform::tbl;
using platform::Value;
namespace N = nursery;

namespace {

constexpr const char* kCutout = "art/menus/multiplayer/cutout_standin.png";
constexpr const char* kEnvelope = "art/menus/multiplayer/envelope_pending_invite.png";
constexpr const char* kFeralNote = "art/microgames/feral/note_feral_small.png";
constexpr const char* kGhost = "art/menus/death/ghosty.png";
constexpr const char* kSleepZ = "art/microgames/sleep_z.png";
constexpr const char* kCageBack = "art/microgames/sibling_rivalry/timeout_cageback.png";
constexpr const char* kCageFront = "art/microgames/sibling_rivalry/timeout_cagefront.png";
constexpr const char* kCageMask = "art/microgames/sibling_rivalry/timeout_mask.png";
constexpr const char* kBurst = "art/menus/preference/bx_request_successful.png";
constexpr const char* kExit = "art/global_assets/buttons/btn_exit.png";
constexpr const char* kSingle = "art/global_assets/buttons/btn_single_player.png";
constexpr const char* kMulti = "art/global_assets/buttons/btn_multi_player.png";
constexpr int kMusicChannel = 1;

std::shared_ptr<Application> app() { return APP(); }

// The art tool writes PNG: pictures the house table names as JPEG are its PNGs.
std::string picture(std::string path) {
    // The size test leaves a bare ".jpg" alone, and the match is case-sensitive: "a/b.jpg" becomes
    // "a/b.png", while "a/b.JPG" passes unchanged.
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".jpg") == 0) path.replace(path.size() - 4, 4, ".png");
    return path;
}

platform::ImageObjectPtr image(const platform::GroupPtr& parent, const std::string& path) {
    return platform::display::newImage(parent, picture(path));
}

// Wall-clock seconds, for comparing with moments stored in egg records such as a timeout's expiry.
// Animation pacing in update uses platformMs instead; the two must not be mixed.
double nowSeconds() { return platform::engine().clock.wallSeconds(); }

std::string onlineName(const std::shared_ptr<data::models::modelUser>& u) {
    // Without a user the name is empty, so a shared egg whose record names a holder then counts as
    // held by the partner.
    return u && u->data.isTable() ? u->data["nestara"]["userName"].toString() : std::string();
}

bool isShared(const Value& rec) { return rec["isMultiplayer"].truthy(); }

std::string fontBold() {
    return "native.systemFontBold";
}

std::shared_ptr<addons::addonEggPrefs> requests() {
    auto a = app();
    // Null while there is no application or manager, so callers test the result before use.
    return a && a->manager ? a->manager->eggPrefs : nullptr;
}

}  // namespace

namespace nursery {

// Adds a request unless one with the same UN and CEID is waiting already. The list is taken by
// reference because a value that is no table is replaced with a new one; the caller has to store
// it back into the record. The result tells whether anything changed, which sendHatchedDelete uses
// to mark the user dirty.
bool appendDeleteRequest(Value& list, const Value& record) {
    if (!list.isTable()) list = Value(platform::Table::make());
    for (size_t i = 1; i <= list.length(); ++i) {
        const Value r = list[static_cast<int>(i)];
        if (r["UN"] == record["UN"] && r["CEID"] == record["CEID"]) return false;
    }
    // Tables count from 1, so the new entry goes to length + 1: the third request lands at index 3
    // behind two others.
    list.set(Value(static_cast<double>(list.length() + 1)), record);
    return true;
}

// Reads a tuning number and falls back to the caller's value when it is missing or of another
// type, so a gap in the tuning data doesn't stop the scene.
double tuned(const char* key, double projectValue) {
    const Value v = data::models::tuningValue(key);
    if (v.isNumber()) return v.toNumber();
    // Remembers the keys already reported for the life of the process. update asks for some of
    // them each frame, and without this the log would fill with the same warning.
    static std::set<std::string> told;
    if (told.insert(key).second)
        Log::warn(std::string("nursery: B.") + key + " is " + (v.isNil() ? "missing" : "not a number") +
                  "; using " + Value(projectValue).toString());
    return projectValue;
}

}  // namespace nursery

void vNursery::registerView() {
    auto& reg = qvl1000::classes();
    if (!reg.has(kModulePath)) reg.add<vNursery>(kModulePath);
}

// Needs the view to be owned by a shared_ptr already, so it can't be used from the constructor.
std::weak_ptr<vNursery> vNursery::weakSelf() { return std::static_pointer_cast<vNursery>(shared_from_this()); }

// Runs fn on this view after ms milliseconds, provided the view still exists and hasn't been
// destroyed. Both tests are needed: a destroyed view can be kept alive by someone else's pointer.
// The handle goes into timers_, which teardown cancels; keep receives a copy for callers that want
// to ask about or cancel this one timer.
void vNursery::after(double ms, std::function<void(vNursery&)> fn, platform::TimerHandle* keep) {
    auto weak = weakSelf();
    auto h = platform::engine().timers.performWithDelay(ms, [weak, fn](const Value&) {
        if (auto s = weak.lock(); s && !s->destroyed()) fn(*s);
    });
    timers_.push_back(h);
    if (keep) *keep = h;
}

// Listens on the runtime for the life of the view, with the same two tests as after. The event
// name is stored beside the id so that exitHouse can drop one kind of listener and leave the
// others for teardown.
void vNursery::subscribe(const char* event, void (vNursery::*fn)(const Value&)) {
    auto weak = weakSelf();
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
    // A friends value that is no table counts as not full, so a player without a list can still be
    // offered friendship.
    if (friends.isTable() && static_cast<double>(friends.length()) >= data::models::tuning("maxFriendsCount", 100)) return false;
    return !comps::hud::isFriend(visited);
}

void vNursery::init(const Value& options) {
    // A second call would subscribe the listeners twice and build a second set of pictures, so it
    // returns at once.
    if (initd_) return;
    initd_ = true;
    qvl1000::qvViewBase::init(options);
    auto a = app();
    auto g = group();
    auto& as = AS();
    if (a && a->reftracker) a->reftracker->keepCategories(Value(addons::categories::GLOBAL));
    user = a && a->manager ? a->manager->sessionUser() : nullptr;
    visiting = a && a->isVisiting();
    const std::string housetype = user ? user->getHouseType() : std::string("standard");

    if (a && a->audio) {
        const std::string music = "bgm_" + housetype;  // bgm_standard, bgm_enchanted, bgm_haunted
        a->audio->loadStream(music);
        a->audio->loadStream("referral_egg_appears");
        a->audio->loadSound("cage_in");
        a->audio->loadSound("cage_out");
        // The flag lives in the session, so the sound table is gone through on the first entry and
        // skipped when the player comes back to the nursery.
        if (!a->session["loadedInGameAudio"].truthy()) {
            loadInGameAudio();
            a->session.set("loadedInGameAudio", true);
        }
    }

    tutAllDone = user && user->sess("tutAll") == Value("done");
    // True when the whole tutorial is done, when this scene's part is done, or when the scene has
    // no lessons. So tutAllDone implies this flag, but not the other way round; features are gated
    // on one or the other below.
    isGameStartTutorialDone =
        tutAllDone || (user && user->sess("tutNursery").truthy()) || !tutorial::tNursery::hasLessons();
    if (!tutAllDone && user) user->clearInv();

    if (isGameStartTutorialDone && !visiting && a && a->coind) {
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
    // This loop just raises a flag; the removal happens later, through expiryStep or the clean-up
    // callback. Creation time and limit are both in seconds, so the fallback of 259200 stands for
    // 3 days.
    if (a && a->manager)
        for (const auto& [id, e] : a->manager->eggs)
            if (e && e->data["isReferral"].truthy() &&
                N::referralExpired(nowSeconds(), e->data["created"].toNumber(), deleteTime))
                needDelRefEgg = true;

    acceptReferralEgg = options["acceptReferralEgg"].truthy();
    if (acceptReferralEgg && user && !user->data["referralEggInvitedCode"].toString().empty() &&
        !options["ignoreRefAccept"].truthy()) {
        tryAcceptRefEgg = true;
        // Accepting the invitation takes precedence over the expiry found above. With both flags
        // set, update would run the accept and the removal steps in the same frame.
        needDelRefEgg = false;
    } else if (!visiting && a && a->nestara) {
        if (a->session["MPUpdateInProgress"].truthy()) {
            // The running refresh ends the wait: the clean-up starts when it is over.
            cleanupAfterRefresh = true;
        } else {
            // The clean-up arrives from a network callback, perhaps after the player has left,
            // hence the weak pointer and the destroyed test.
            auto weak = weakSelf();
            auto cleanup = [weak](const Value&) {
                if (auto s = weak.lock(); s && !s->destroyed()) s->RemoveExpiredReferralEgg();
            };
            auto nestara = a->nestara;
            // If an egg update is already being waited for, the eggs are refreshed directly.
            // Otherwise the invitations are fetched first and the refresh starts from their
            // callback, so that the clean-up comes last in either case.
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
    // Kept for sharedNotices, which startupJobs calls after init has returned and its options
    // argument is gone.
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
    // Art for the house's current state wins if it has a table for the key; otherwise the house
    // type's normal nursery art is used. A state can therefore replace the background alone and
    // inherit the door.
    auto art = [&](const char* key) { return stateDef[key].isTable() ? stateDef[key] : nurseryArt[key]; };

    const Value bg = art("nurseryBG");
    background = image(g, bg["img"].toString());
    background->setPosition(as.content.width / 2, (as.content.height - 80) / 2);
    const Value door = art("backDoor");
    backDoor = image(g, door["img"].toString());
    backDoor->setPosition(as.content.width * 0.195 + door["offsetX"].toNumber(),
                          as.content.height * 0.46 + door["offsetY"].toNumber());
    backDoor->name = "backDoor";
    {
        auto weak = weakSelf();
        backDoor->addEventListener("touch", [weak](const Value& e) -> Value {
            auto s = weak.lock();
            // The door also stays shut until the whole tutorial is done, even when the carousel
            // itself accepts touches.
            if (!s || s->destroyed() || !s->senabled || !s->tutAllDone) return Value(false);
            const auto target = e["target"].as<platform::DisplayObject>();
            const std::string phase = e["phase"].toString();
            // ct and tid are shared with the baskets: they hold the pressed object and the finger
            // that pressed it. A second finger can't act on the door while the first still holds
            // something else.
            if (s->tid && e["id"].toInt() != *s->tid && s->ct && s->ct != target) return Value(false);
            if (phase == "began") {
                s->ct = target;
                s->tid = e["id"].toInt();
            } else if (phase == "cancelled") {
                s->ct = nullptr;
                s->tid.reset();
            } else if (phase == "ended") {
                // A release counts if the press began on the door. Sliding onto it from a basket
                // is answered but opens nothing.
                const bool mine = s->ct && s->ct == target;
                s->ct = nullptr;
                s->tid.reset();
                if (!mine) return Value(true);
                s->onBackDoor();
            }
            return Value(true);
        });
    }
    // The order matters: the door goes to the back first and the background after it, which leaves
    // the background behind the door and both behind what was added before.
    backDoor->toBack();
    background->toBack();

    const Value susan = nurseryArt["lazySusan"];
    lazySusan = image(g, susan["img"].toString());
    lazySusan->setPosition(as.content.centerX + susan["offsetX"].toNumber(),
                           as.content.height * 0.78 + susan["offsetY"].toNumber());

    if (housetype == "standard") {
        // An unseen shape placed relative to the lazy Susan. It is drawn with alpha 0 and made
        // hit-testable explicitly, and its listener answers true to a release and false to the
        // other phases, so a press or a drag there is not claimed by it.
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
        // The scene's group is the carousel's touch surface; baskets, door and buttons have
        // listeners of their own.
        g->addEventListener("touch", [weak](const Value& e) -> Value {
            auto s = weak.lock();
            return Value(s && !s->destroyed() && s->onTouch(e));
        });
    }

    // During a visit none of these listeners is added: tantrums, timeouts, haunting and the wallet
    // concern the player's own house.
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

    // While the opening tutorial runs, the carousel must start at the tutorial's basket, so this
    // overrides the remembered one before the next line reads it. Without a remembered number
    // basket 1 is used.
    if (house && (!isGameStartTutorialDone)) house->lastbasket = Value(N::tuned("tutBasketIndex", 1));
    rotateToBasket(house && house->lastbasket.isNumber() ? static_cast<int>(house->lastbasket.toNumber()) : 1);

    if (tutAllDone) {
        auto exit = image(g, kExit);
        const double edge = data::models::tuning("edgeBuffer", 8);
        // Anchored at its lower right corner, so the edge distance holds whatever the picture's
        // size.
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
        // The name is censored for display, while the friendship test gets the uncensored one,
        // because it has to match the name in the friend list.
        visitorCard = comps::NestaraUserOverlay::create(tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(g))},
                                                             {"userAvatar", a ? a->session["visitAI"] : Value()},
                                                             {"userName", util::profanityfilter::censorName(visited)},
                                                             {"addFriend", offerFriendship(visited)}}));
    } else if (tutAllDone) {
        // Couples the event that hides the mail icon with the one that brings it back, so shelf
        // and referral egg each have their own pair.
        auto pair = [](const char* h, const char* w) { return tbl({{"hide", h}, {"show", w}}); };
        mailIcon = comps::housemailicon::create(tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(g))},
                                                     {"events", platform::arr({pair("evtShelfOpened", "evtShelfClosed"),
                                                                               pair("evtReferralEggStarted", "evtReferralEggEnded")})}}));
        // The shared mail state is set before the test below reads it; in the other order the icon
        // would follow the state of an earlier visit.
        comps::housemailicon::setMailPresent(user && user->hasUnreadMessage());
        if (mailIcon && comps::housemailicon::mailPresent()) mailIcon->show();
    }

    if (a && a->items) a->items->load(std::vector<std::string>{"books", "clothes", "food", "hygene", "medicine"});
    addons::addonEnvEffects::pauseWeather("nursery");

    tutorialBurstImage = image(g, kBurst);
    tutorialBurstImage->setPosition(as.w50, as.h30);
    // Created unseen and kept for the whole scene; evtHouse fades it in for a message and returns
    // it to this height afterwards.
    tutorialBurstImage->setAlpha(0);

    // Development builds: a button that asks for the referral egg's entrance on the next entry.
    if (a && a->env >= qvl1100::qvApplicationBase::ENV_DEV) {
        auto weak = weakSelf();
        refEggButton = widgets::Button::create(tbl({
            {"defaultFile", "art/menus/quickbtnbg.png"},
            {"x", 40},
            {"y", 50},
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
    // Must come before the events below: their handlers find an egg through basketOf, which needs
    // the basket to have both its data and its actor.
    onNurseryData();
    layout();
    if (a) a->AT("viewnursery", tbl({{"housetype", user ? user->getHouseType() : std::string("standard")}}));
    if (!visiting && a && a->manager) {
        const std::string me = onlineName(user);
        for (const auto& [id, e] : a->manager->eggs) {
            if (!e || !e->data.isTable()) continue;
            // Fetched before the dispatch so that the event and the mark below refer to the same
            // tantrum.
            Value t = e->getActiveTantrum();
            if (e->isThrowingTantrum()) {
                platform::runtime().dispatchEvent(
                    tbl({{"name", "evtEggTantrumActivated"}, {"eggid", e->_id}, {"tantrum", t}}));
                // Marked after the event has gone out. The brawl branch of evtEggTantrumActivated
                // runs while ready is unset, so the brawl plays out once and isn't staged again
                // for the same tantrum.
                if (t.isTable()) t.set("ready", true);
                tantrumSeen = true;
            } else if (e->isInTimeout() &&
                       (!isShared(e->data) || e->data["currentOwner"].toString() == me)) {
                // A shared egg's timeout is shown while the player holds it; with the partner it
                // falls through to the last branch instead.
                platform::runtime().dispatchEvent(
                    tbl({{"name", "evtEggTimeoutActivated"}, {"eggid", e->_id}, {"timeout", e->data["timeout"]}}));
            } else {
                // Notes the baskets left over from the tantrum and timeout cases; happyBounce
                // later picks from this list.
                for (int i = 1; i <= N::kSlots; ++i)
                    if (auto* b = basketAt(i); b && b->data == e) calmBaskets.push_back(i);
                if (e->getActiveRequest().isTable()) {
                    std::weak_ptr<data::models::modelEgg> we = e;
                    // Waits 100 ms and then asks for the request again, since it may have ended in
                    // the meantime. The egg is held weakly so the timer doesn't prolong its life.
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
    if (!isGameStartTutorialDone) {
        // The tutorial gets a weak pointer because the view owns it; a strong one would keep both
        // alive for good. It resumes at the step stored in the user's session.
        tut = std::make_shared<tutorial::tNursery>(weakSelf());
        tut->start(user ? user->sess("tutNursery").toString() : std::string());
    }
    if (!visiting) subscribe("system", &vNursery::onSystem);
    // Subscribes to evtHouse and starts watching the eggs, so it needs the baskets filled above.
    // onStop undoes it through exitHouse.
    enterHouse();
    after(10, [](vNursery& s) { s.startupJobs(); });
    if (a && a->audio && user) {
        const std::string music = "bgm_" + user->getHouseType();
        a->audio->play(music, tbl({{"channel", kMusicChannel}, {"fadein", 500}, {"loops", -1}}));
    }
    // The layouts so far ran with tutorial events switched off. Resetting basketidx makes the next
    // layout treat the front basket as newly arrived, so its event is sent once the tutorial can
    // hear it.
    after(1, [](vNursery& s) {
        s.enableTutorialEvents = true;
        s.basketidx = 0;
    });
    return false;
}

void vNursery::startupJobs() {
    auto a = app();
    // With the opening tutorial unfinished this whole block is skipped, so touch isn't enabled
    // here.
    if (isGameStartTutorialDone) {
        if (auto r = requests()) r->resumeRequests();
        const int tutBasket = static_cast<int>(N::tuned("tutBasketIndex", 1));
        if (user && !user->getBaskets().isTable()) Log::warn("nursery: the user has no basket list");
        benabled = true;
        emptyclick = true;
        // Stays false when the basket list is missing as well, so such a user is also given the
        // tutorial basket below.
        bool ownsTutBasket = false;
        if (Value owned = user ? user->getBaskets() : Value(); owned.isTable())
            for (size_t i = 1; i <= owned.length(); ++i) ownsTutBasket = ownsTutBasket || owned[static_cast<int>(i)].toNumber(0) == tutBasket;
        if (user && !ownsTutBasket) {
            // Basket taps are held off for the 200 ms until the basket has been added, so the
            // player can't buy or open a place that is about to change.
            benabled = false;
            emptyclick = false;
            after(200, [tutBasket](vNursery& s) {
                s.addNewBasket(0, tutBasket);
                s.benabled = true;
                s.emptyclick = true;
            });
        }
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
            // Skipped if an egg was throwing a tantrum on arrival. It has to run before
            // happyBounce, which leaves out the baskets that reacted here.
            if (!tantrumSeen) siblingReaction();
            happyBounce();
        }
        // Opens the carousel, the baskets and the back door, whose handlers check this flag first.
        senabled = true;
    }
    if (!visiting) sharedNotices(sharedOptions);
    if (a) {
        auto weak = weakSelf();
        a->hideLoad([weak] {
            // Runs from the loading screen's callback, so the gift popup isn't opened underneath
            // it.
            if (auto s = weak.lock(); s && !s->destroyed()) s->valentineCheck();
        });
    }
}

// Called in each frame while needDelRefEgg is set. It starts the clean-up as soon as a running
// refresh has ended; until then it puts up the connecting screen, provided no other loading screen
// is showing.
void vNursery::expiryStep() {
    auto a = app();
    if (!a) return;
    if (cleanupAfterRefresh && !a->session["MPUpdateInProgress"].truthy()) {
        RemoveExpiredReferralEgg();
        return;
    }
    if (!visiting && !a->isLoading()) {
        after(1, [](vNursery& s) {
            // Several of these timers can be queued before the first one fires, so the flag is
            // tested again: once it has been cleared, the rest do nothing.
            if (!s.needDelRefEgg) return;
            if (auto a = app(); a && !a->isLoading()) a->showLoad(L("CIC_REDEEM_CONNECTING"), false);
            // The periodic updates are stopped so that no further one starts during the removal.
            online::cancelMultiplayerUpdateTimers();
        });
    }
}

void vNursery::update() {
    qvl1000::qvViewBase::update();
    // Tested after the base update, before anything here touches the baskets.
    if (destroyed()) return;
    if (tryAcceptRefEgg) acceptStep();
    if (needDelRefEgg) expiryStep();
    else if (cleanupAfterRefresh) cleanupAfterRefresh = false;
    inviteFanfare();
    updateEggPanel();
    // Frame time comes in milliseconds and speeds are per second, hence the division: a frame of
    // 20 ms passes 0.02.
    carouselStep(platform::engine().frames.frameMs() / 1000.0);
    const double gtime = platform::engine().clock.platformMs();
    const std::string me = onlineName(user);
    const double zRate = N::tuned("sleepZRate", 2500);
    for (int i = 1; i <= N::kSlots; ++i) {
        auto* b = basketAt(i);
        if (!b || !b->actor) continue;
        auto& act = *b->actor;
        if (b->data) {
            if (!act.isCutOut) act.update();
            else if (b->referralEgg) act.updateShineOnly();  // shown without its full update: the shine still moves
            // Decided anew in each frame, since a shared egg can change hands while the scene is
            // open.
            const bool partnerHolds = isShared(b->data->data) && b->data->data["currentOwner"].toString() != me;
            if (b->wasAsleep && (!isShared(b->data->data) || partnerHolds)) {
                // The first letter appears in the first frame after ztimer, the next ones zRate ms
                // apart. With the fallback, one drawn at 10000 ms sets the next for 12500 ms.
                if (b->ztimer < gtime) {
                    hitz(b->actor);
                    b->ztimer = gtime + zRate;
                }
                // Locked eggs were put to sleep by placeEgg too, so both states must be over
                // before the egg wakes and gets its normal mood back.
                if (!b->data->isSleeping() && !b->data->isLocked()) {
                    b->wasAsleep = false;
                    act.busy = false;
                    act.setMood("default");
                }
            }
            if (!visiting && act.modified) {
                // Cleared when seen, so one change of the actor asks once for a new share.
                act.modified = false;
                if (user) user->setShareRequired(true);
            }
        }
    }
    layout();
    for (int i = 1; i <= N::kSlots; ++i)
        if (auto* b = basketAt(i)) updateTimeoutString(*b);
}

void vNursery::carouselStep(double seconds) {
    // With a finger on the carousel, onTouch sets rot. Here its value is sampled once a frame,
    // also while the finger rests, and flickVelocity works out the release speed from these
    // samples.
    if (hasfocus) {
        layout();
        N::pushSample(lastx, rot);
        return;
    }
    // Below one unit a second the carousel counts as stopped, and the settling below takes over.
    const bool moving = std::fabs(vx) > 1;
    if (moving) {
        // Movement and damping both use the elapsed time, so a slow frame moves further and loses
        // more speed.
        rot += vx * seconds;
        vx *= N::dampOver(seconds);
        layout();
    } else {
        const N::Rows settle = N::rowsFrom(N::table()["settleTable"]);
        for (int i = 1; i <= N::kSlots; ++i) {
            auto* b = basketAt(i);
            if (!b || !b->g->isVisible()) continue;
            // The first visible basket whose height on the ring matches a row of the settle table
            // gives the speed, and its side gives the direction: at sx = -0.2 the speed is
            // negated. The loop ends there, because a second basket could pull the other way.
            if (auto speed = N::settleSpeed(settle, b->at.sy)) {
                vx = *speed * (b->at.sx < 0 ? -1 : 1);
                rot += vx * seconds;
                vx *= N::dampOver(seconds);
                layout();
                break;
            }
        }
        // Looked for in this branch alone, so no exchange with the partner begins during a drag or
        // a fast spin.
        for (int i = 1; i <= N::kSlots; ++i)
            if (auto* b = basketAt(i)) handOverCheck(*b);
    }
    layout();
}

bool vNursery::onStop() {
    exitHouse();
    return false;
}

void vNursery::enterHouse() {
    subscribe("evtHouse", &vNursery::evtHouse);
    for (int i = 1; i <= N::kSlots; ++i) {
        auto* b = basketAt(i);
        if (!b || !b->data) continue;
        // A hatched status is returned to idle on entry and marked dirty before the timeline
        // check, so the check works on the new status.
        if (b->data->getStatus() == "hatched") {
            b->data->setStatus("idle");
            b->data->dirty = true;
        }
        b->data->checkTimeline();
        // Paired with unwatch in exitHouse.
        b->data->watch();
    }
}

void vNursery::exitHouse() {
    for (auto it = listeners_.begin(); it != listeners_.end();)
        if (it->first == "evtHouse") {
            platform::runtime().removeEventListener(it->second);
            // erase returns the next valid position, so the iterator is advanced by hand just in
            // the other branch; doing both would skip a listener.
            it = listeners_.erase(it);
        } else {
            ++it;
        }
    for (int i = 1; i <= N::kSlots; ++i)
        if (auto* b = basketAt(i); b && b->data) b->data->unwatch();
}

bool vNursery::isHouseEmpty() const {
    for (int i = 1; i <= N::kSlots; ++i)
        if (baskets[i] && baskets[i]->data) return false;
    return true;
}

std::optional<std::string> vNursery::handleABK() {
    return std::string("PREV");
}

void vNursery::teardown() {
    // Teardown may be asked for more than once, and the steps below are meant to run a single
    // time.
    if (destroyedOnce_) return;
    destroyedOnce_ = true;
    auto a = app();
    if (auto p = std::dynamic_pointer_cast<popups::Popup>(basketPopup); p && p->close) p->close(Value());
    basketPopup.reset();
    if (tut) tut->destroy();
    tut = nullptr;
    if (visitorCard) visitorCard->destroy();
    visitorCard = nullptr;
    if (mailIcon) mailIcon->remove();
    mailIcon = nullptr;
    // Poof timers are in both lists, as poofIn goes through after, so both loops reach them; the
    // lists are emptied afterwards.
    for (auto& t : timers_) platform::engine().timers.cancel(t);
    for (auto& t : eggPoofInTimers) platform::engine().timers.cancel(t);
    timers_.clear();
    eggPoofInTimers.clear();
    if (a) {
        // Both marks describe this scene being open. They are cleared before the wallet is laid
        // out again below, so that the layout no longer sees them.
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
    // The focus is shared by the whole application, so it is released just when this view holds
    // it.
    if (hasfocus) utils::InputFocusManager::clearFocus(Value(), "vNursery");
    // Only its own pause: the next scene may have paused the weather already.
    if (addons::addonEnvEffects::weatherPausedBy() == "nursery") addons::addonEnvEffects::resumeWeather();
    for (int i = 1; i <= N::kSlots; ++i) {
        if (!baskets[i]) continue;
        // The phantom is owned by phantomEggActor and merely shown by its basket, so the loop
        // passes over it and it is destroyed once, below.
        if (baskets[i]->actor && baskets[i]->actor != phantomEggActor) baskets[i]->actor->destroy();
        baskets[i]->actor = nullptr;
    }
    if (phantomEggActor) phantomEggActor->destroy();
    phantomEggActor = nullptr;
    teardownSharedEggs();
    // The base class comes last, when this class has let go of its own timers, listeners and
    // actors.
    qvl1000::qvViewBase::teardown();
}

// ---------------------------------------------------------------------------------------------
// Carousel

void vNursery::setLastBasket(int i) {
    // Remembered on the house, where init reads it to turn the carousel to the same basket on the
    // next entry.
    if (house) house->lastbasket = Value(i);
}

// Builds the basket for slot i and replaces the one there. The returned reference points into
// baskets and becomes stale when the same slot is built again, so callers that wait should keep
// the index. Passing both owned and rented as false makes a basket for sale.
vNursery::Basket& vNursery::createBasket(int i, bool owned, bool fade, bool rented) {
    auto g = group();
    if (baskets[i]) {
        // The group is kept in a pointer of its own: with a fade it has to outlive the reset of
        // its slot until the 400 ms are over.
        auto old = baskets[i]->g;
        if (baskets[i]->actor) baskets[i]->actor->destroy();
        baskets[i].reset();
        if (fade && old) {
            platform::TransitionOptions o;
            o.time = 400;
            auto weak = weakSelf();
            o.onComplete = [old, weak](const platform::TweenablePtr&) {
                if (auto s = weak.lock(); s && !s->destroyed()) old->removeSelf();
            };
            platform::engine().transitions.to(old, {{"alpha", 0}}, o);
        } else if (old) {
            old->removeSelf();
        }
    }
    Basket b;
    b.index = i;
    b.rented = rented;
    // Renting counts as owning for seating and touch; rented is kept apart for the picture.
    b.owns = owned || rented;
    b.g = platform::display::newGroup(g);
    b.g->name = "a basket: " + std::to_string(i);
    // The first match decides: not owned or rented gives the for-sale picture, then gilding wins
    // over renting, so a rented basket that is gilded looks golden.
    const char* key = !owned && !rented ? "basketForSale"
                      : (user && user->isBasketGilded(i)) ? "goldenBasket"
                      : rented ? "basketRent"
                               : "basketOwned";
    const Value pic = nurseryArt[key];
    b.img = image(b.g, pic["img"].toString());
    b.img->setPosition(pic["offsetX"].toNumber(), pic["offsetY"].toNumber());
    b.img->name = key;
    const double cageY = N::tuned("TIMEOUT_CAGE_OFFSET_Y", 55);
    // Both cage halves and the countdown are made hidden along with the basket, so a timeout just
    // has to switch them on. The back half goes behind the basket and the front half stays over
    // it, which leaves room for the egg between.
    b.cageBack = image(b.g, kCageBack);
    b.cageBack->setPosition(-3, -90 + cageY);
    b.cageBack->setVisible(false);
    b.cageBack->toBack();
    b.cageFront = image(b.g, kCageFront);
    b.cageFront->setPosition(-3, -90 + cageY);
    b.cageFront->setVisible(false);
    b.timeoutText = platform::display::newText(b.g, "", -32, 6 + cageY, fontBold(), 30);
    b.timeoutText->setFillColor(0, 0, 0);
    b.timeoutText->setAnchor(0, 1);
    b.timeoutText->setVisible(false);
    // Stored before layout runs, because layout finds baskets through basketAt and would otherwise
    // leave the new one unplaced.
    baskets[i] = std::move(b);
    layout();
    if (fade) {
        baskets[i]->g->setAlpha(0);
        platform::TransitionOptions o;
        o.time = 400;
        platform::engine().transitions.to(baskets[i]->g, {{"alpha", 1}}, o);
    }
    return *baskets[i];
}

// Derives the whole carousel from rot: places and scales, which unbought basket shows, the drawing
// order, and arrivals at and departures from the front. Calling it again with the same rot changes
// little, so it may be called after any change to a basket or the angle.
void vNursery::layout() {
    auto& as = AS();
    const std::string type = user ? user->getHouseType() : std::string("standard");
    const auto geo = N::geometryFor(type, as.w50, as.h50);
    // A house type without measurements can't be drawn at all, so this stops with a message that
    // names the type.
    if (!geo) {
        platform::engine().fail("Please add table dimensions for " + type);
        return;
    }
    double a = rot;
    int firstUnbought = 0;
    int front = 0;
    std::vector<std::pair<int, double>> ys;
    for (int i = 1; i <= N::kSlots; ++i) {
        auto* b = basketAt(i);
        if (!b) continue;
        // During the tutorial an empty basket the player doesn't own is left out before the angle
        // advances, so it leaves no gap in the ring.
        if (!tutAllDone && !b->actor && !b->owns) continue;
        if (!b->actor && !b->owns && !firstUnbought) firstUnbought = i;
        b->at = N::place(*geo, a);
        b->g->setPosition(b->at.x, b->at.y);
        b->g->setScale(b->at.scale, b->at.scale);
        // Baskets follow one another at a fixed angle in index order, so turning rot moves them
        // together and their spacing holds.
        a += N::kSlotAngle;
        if (N::isFront(b->at.sx, b->at.sy)) front = i;
        ys.emplace_back(i, b->at.y);
    }
    for (int i = 1; i <= N::kSlots; ++i) {
        auto* b = basketAt(i);
        if (!b || b->owns || b->actor) continue;
        // Of the baskets for sale, just the first is offered; with 1 and 2 owned and the others
        // unbought and empty, basket 3 shows and later ones stay hidden. Visitors see none.
        b->g->setVisible(i == firstUnbought && !visiting);
    }
    std::vector<int> order = N::drawOrder(ys);
    // The groups are restacked when the order differs from the last one, not in each frame.
    if (order != oldorder) {
        for (int i : order) basketAt(i)->g->toFront();
        oldorder = order;
    }
    // Reacts to a change of the front basket and not to its staying there. basketidx is 0 while no
    // basket is at the front. If 2 gives way to 3 with no gap between, the old dialog is closed
    // here; if there is a gap, the branch below has done it already.
    if (front && front != basketidx) {
        if (basketidx) hideDialog();
        basketidx = front;
        auto* b = basketAt(front);
        if (b->data) showEggData(b->data, front);
        if (b->actor) {
            // An actor without data that is a referral egg. The event is sent 50 ms later, outside
            // the layout that noticed it.
            if (!b->data && b->referralEgg && enableTutorialEvents)
                after(50, [](vNursery&) {
                    platform::runtime().dispatchEvent(tbl({{"name", "evtPreInviteReferralEggRotatedToFront"}}));
                });
        } else {
            showAdoptButtons(front);
            if (enableTutorialEvents) {
                // The two-player button exists just on an owned empty basket, so it marks the
                // empty bed; a visible basket not owned is the one for sale. An owned basket with
                // the single button sends nothing.
                const char* evt = b->multiplayer ? "evtEmptyBedRotatedToFront"
                                  : (!b->owns && b->g->isVisible()) ? "evtUnpurchasedBedRotatedToFront"
                                                                    : nullptr;
                if (evt)
                    after(50, [evt](vNursery&) { platform::runtime().dispatchEvent(tbl({{"name", evt}})); });
            }
        }
    } else if (!front && basketidx) {
        auto* b = basketAt(basketidx);
        if (b) {
            // Leaving is reported by what the basket holds now, and at once, unlike the arrival
            // events with their 50 ms delay.
            if (b->data) platform::runtime().dispatchEvent(tbl({{"name", "evtEggRotatedAway"}, {"egg", Value(b->data)}}));
            else if (!b->owns && b->g->isVisible())
                platform::runtime().dispatchEvent(tbl({{"name", "evtUnpurchasedBedRotatedAway"}}));
            else if (b->multiplayer) platform::runtime().dispatchEvent(tbl({{"name", "evtEmptyBedRotatedAway"}}));
        }
        hideAdoptButtons(basketidx);
        hideDialog();
        basketidx = 0;
    }
    // Restacking the baskets can put them over the exit button and the visitor's card, so both are
    // raised again.
    if (btnBack) btnBack->toFront();
    if (visitorCard && visitorCard->group) visitorCard->group->toFront();
    // The angle is written back to the house when it really changed, so a carousel at rest doesn't
    // touch the house in each frame.
    if (house && std::fabs(house->data["rot"].toNumber() - rot) > 1e-9) house->setRot(rot);
}

bool vNursery::onTouch(const Value& e) {
    if (!senabled) return false;
    const auto target = e["target"].as<platform::DisplayObject>();
    // The adopt buttons' listeners forward their release to this method; the flags in the
    // picture's user data tell which button it was and for which basket.
    if (target && target->userData()["isSinglePlayerAdopt"].truthy()) {
        if (e["phase"].toString() == "ended") onSinglePlayerAdopt(static_cast<int>(target->userData()["basket"].toNumber()));
        return true;
    }
    if (target && target->userData()["isMultiplayerAdopt"].truthy()) {
        if (e["phase"].toString() == "ended") onMultiPlayerAdopt(static_cast<int>(target->userData()["basket"].toNumber()));
        return true;
    }
    const std::string phase = e["phase"].toString();
    const double x = e["x"].toNumber();
    if (phase == "began") {
        // Records where the finger and the carousel were, so that the drag is worked out from its
        // start and rounding doesn't build up from move to move. Setting vx to 0 stops a spinning
        // carousel under the finger.
        anchorX = e["xStart"].isNumber() ? e["xStart"].toNumber() : x;
        sr = rot;
        lastx = {rot};
        vx = 0;
        return true;
    }
    if (phase == "moved") {
        if (!passedmindist) {
            // Small movements within the dead zone aren't a drag yet, so a slightly shaky tap
            // still reaches its basket.
            if (!N::leftDeadZone(x - e["xStart"].toNumber(x), e["y"].toNumber() - e["yStart"].toNumber(e["y"].toNumber())))
                return false;
            passedmindist = true;
            // Anchors the drag again where it left the dead zone. With a press at x = 100 that
            // gets free at 115, movement counts from 115, and the carousel doesn't jump by those
            // 15.
            if (anchorX) {
                anchorX = x;
                sr = rot;
            }
        }
        // lastx is filled by the press and emptied by the release, so a move whose press never
        // came here can't take the focus.
        if (!lastx.empty() && !hasfocus) {
            utils::InputFocusManager::setFocus(group(), std::nullopt, Value(shared_from_this()), "vNursery");
            hasfocus = true;
        }
        if (!anchorX) return true;
        rot = N::dragRotation(sr, *anchorX, x);
        layout();
        return true;
    }
    if ((phase == "ended" || phase == "cancelled") && hasfocus) {
        // A cancelled drag gets no flick: vx keeps the 0 from the press, and the carousel goes
        // straight on to settle.
        if (phase == "ended") vx = N::flickVelocity(rot, lastx);
        utils::InputFocusManager::clearFocus(Value(shared_from_this()), "vNursery");
        hasfocus = false;
        anchorX.reset();
        lastx.clear();
        passedmindist = false;
        return true;
    }
    // A press that never became a drag: the marks are cleared, and false is returned because the
    // carousel did nothing with it.
    if (phase == "ended" || phase == "cancelled") {
        anchorX.reset();
        lastx.clear();
        passedmindist = false;
    }
    return false;
}

// Lets one letter Z rise from a sleeping egg. Distances are multiplied by the actor's scale, so
// that they fit its size.
void vNursery::hitz(const ActorPtr& actor) {
    if (!actor || !actor->ui) return;
    auto g = group();
    const double s = actor->ui->xScale();
    const double r1 = util::random(150, 250), r2 = util::random(100, 160);
    auto base = actor->eui ? std::static_pointer_cast<platform::DisplayObject>(actor->eui) : actor->ui;
    // The point is found in the actor's coordinates and carried over to the scene's group, where
    // the letter lives. It therefore drifts on freely and doesn't turn with the basket.
    const auto p = base->localToContent(r1 * s, r2 * s);
    const auto local = g->contentToLocal(p.x, p.y);
    auto z = image(g, kSleepZ);
    z->setPosition(local.x, local.y);
    z->setScale(0.3 * s, 0.3 * s);
    platform::TransitionOptions grow;
    grow.time = 1500;
    auto weak = weakSelf();
    // The fade takes 1200 ms and the growth 1500 ms, so the letter is already invisible when this
    // removes it.
    grow.onComplete = [z, weak](const platform::TweenablePtr&) {
        if (auto s = weak.lock(); s && !s->destroyed()) z->removeSelf();
    };
    const double drift = util::random(100, 200);
    // At an actor scale of 0.5 the letter grows from 0.15 to 0.5, rises by 75 and drifts 50 to 100
    // to the side.
    platform::engine().transitions.to(
        z, platform::TweenProps{{"xScale", s}, {"yScale", s}, {"y", local.y - 150 * s}, {"x", local.x + drift * s}}, grow);
    platform::TransitionOptions fade;
    fade.time = 1200;
    platform::engine().transitions.to(z, {{"alpha", 0}}, fade);
}

// ---------------------------------------------------------------------------------------------
// Eggs in the baskets

void vNursery::onNurseryData() {
    // Fills the carousel from the house and the user: first the baskets for each slot, then the
    // eggs in their seats, then buttons and listeners for the places still empty. Without a house
    // or a user there are no baskets at all, which is why basketAt results are tested elsewhere.
    auto a = app();
    if (!house || !user) return;
    housedata = house->data;
    const Value owned = user->getBaskets();
    const Value rented = user->data["rentedBaskets"];
    auto holds = [](const Value& list, int n) {
        for (size_t k = 1; k <= list.length(); ++k)
            if (list[static_cast<int>(k)].toNumber() == n) return true;
        return false;
    };
    std::vector<bool> ownedFlags;
    for (int i = 1; i <= N::kSlots; ++i) {
        const bool own = holds(owned, i), rent = holds(rented, i);
        // One flag for each slot in order, owned or rented alike; seatEggs uses them to know where
        // an egg may sit.
        ownedFlags.push_back(own || rent);
        if (own) createBasket(i, true, false, false);
        if (rent) createBasket(i, false, false, true);
        if (!own && !rent) {
            auto& b = createBasket(i, false, false, false);
            if (visiting) b.g->setVisible(false);
        }
    }
    layout();

    data = house->getEggs();
    std::vector<Value> slots;
    // Slots are gathered in the order of data, so seat[k] belongs to data[k].
    for (const auto& e : data) slots.push_back(e->data["slot"]);
    const std::vector<int> seat = N::seatEggs(slots, ownedFlags);
    for (size_t k = 0; k < data.size(); ++k) {
        // Seat 0 means that no basket was left. The egg stays in data and is logged, but has no
        // basket to be shown in.
        if (!seat[k]) {
            Log::warn("nursery: egg " + data[k]->_id + " has no free basket (slot " + slots[k].describe() +
                      "); it stays out of the carousel");
            continue;
        }
        // The difference is logged and the egg is shown in the seat it was given; its stored slot
        // isn't rewritten here.
        if (N::storedSlot(slots[k]) != seat[k])
            Log::warn("nursery: egg " + data[k]->_id + " stored in basket " + slots[k].describe() + " sits in basket " +
                      std::to_string(seat[k]));
        placeEgg(data[k], seat[k]);
    }

    for (int i = 1; i <= N::kSlots; ++i) {
        auto* b = basketAt(i);
        // Baskets with an actor got their listener in placeEgg. Adding another here would handle
        // each tap twice.
        if (!b || b->actor) continue;
        if (b->owns) addAdoptButtons(*b);
        auto weak = weakSelf();
        b->g->addEventListener("touch", [weak, i](const Value& e) -> Value {
            auto s = weak.lock();
            return Value(s && !s->destroyed() && s->onBasketTouch(i, e));
        });
    }
    if (!visiting && tutAllDone) {
        // Comes after the buttons were added, since a phantom egg takes an empty owned basket and
        // removes the buttons it finds there.
        populateBasketsSpecial();
        checkReferralEggsStatus();
    }
    (void)a;
}

// Puts an egg into the basket at slot, which must exist. It settles a pending feral state, fetches
// the actor, and picks the look: the egg itself, a cut-out, an envelope, a feral note or a ghost.
// The actor is inserted late, so pictures that must lie over it are raised afterwards.
void vNursery::placeEgg(const EggPtr& e, int slot) {
    Basket& b = *basketAt(slot);
    const Value rec = e->data;
    const std::string me = onlineName(user);
    const bool shared = isShared(rec);
    const bool partnerHolds = shared && rec["currentOwner"].toString() != me;
    std::string status = e->getStatus();
    // Decides a pending feral state on arrival. blockFeral spares the egg once and is used up; no
    // red stat, or a running tantrum, returns it to idle; otherwise it goes feral now. The status
    // is read again below because each of these may have changed it.
    if (status == "preFeral" && !rec["isReferral"].truthy()) {
        if (e->session["blockFeral"].truthy()) {
            e->session.set("blockFeral", Value());
        } else if (!e->isAnyStatRed() || e->isThrowingTantrum()) {
            e->setStatus("idle");
        } else {
            e->goFeral();
        }
        status = e->getStatus();
    }
    if (status == "feral") e->setSeenFeral();
    auto actor = e->getActor(true);
    // Without an actor the basket keeps neither data nor actor, so the rest of the scene treats it
    // as empty.
    if (!actor) return;
    actor->setInBasket(true);
    actor->ui->setScale(0.5, 0.5);
    actor->setMood("default");
    if (status == "sleeping" || e->isLocked()) {
        actor->setMood("sleep");
        b.wasAsleep = true;
        // Set to the present, so the first letter rises in one of the next frames and not after a
        // full interval.
        b.ztimer = platform::engine().clock.platformMs();
        actor->busy = true;
    }
    b.data = e;
    b.actor = actor;
    // An egg that was buried or hatched no longer gets the cut-out of an egg away with the
    // partner.
    const bool gone = status == "buried" || status == "hatched";
    // The order of these cases matters. A fresh hand-over in either direction gets its poof; an
    // egg that has been with the partner for longer is a cut-out at once; invitations and referral
    // eggs come last, as envelopes. The third case leaves those two out so that they get there.
    if (rec["wasTaken"].truthy()) {
        if (partnerHolds && !gone && !rec["inLimbo"].truthy()) takenPoof(b);
    } else if (rec["firstTimeBack"].truthy()) {
        // The cut-out stands in for the egg until the poof, as if the egg were still away;
        // backPoof then takes it off.
        b.cutout = image(b.g, kCutout);
        b.cutout->setScale(0.7, 0.7);
        b.cutout->setY(-45);
        backPoof(b);
    } else if (partnerHolds && !gone && !rec["inLimbo"].truthy() && !rec["isReferral"].truthy()) {
        cutOut(b);
    } else if (rec["inLimbo"].truthy() || rec["isReferral"].truthy()) {
        actor->prepForCutOut();
        b.mpInvite = platform::display::newGroup(b.g);
        b.envelope = image(b.mpInvite, kEnvelope);
        const Value icon = data::icons::getEggIcon(rec["eggtype"].toString("normal"));
        const auto frame = art::getFrameIndex(art::eggIconTable(), icon["img"].toString());
        // The envelope is shown without the small egg if either the sheet or the frame can't be
        // found.
        if (auto sheet = art::newSheet("art/iap/iapeggs"); sheet && frame) {
            auto pic = platform::display::newImage(b.mpInvite, sheet, *frame);
            pic->setScale(0.28, 0.28);
        }
        b.referralEgg = rec["isReferral"].truthy();
    }
    // While a poof is pending, its callback decides between feral, ghost and egg. Showing the note
    // or ghost now would spoil the change.
    if (!b.poofTransition) {
        if (status == "feral") setBasketFeral(b, actor);
        else if (status == "dead" || (shared && status == "buried")) showGhost(b);
    }
    if (e->session["extraCute"].truthy()) {
        e->session.set("extraCute", Value());
        // The earlier busy value is kept and restored, because a sleeping egg was marked busy
        // above and must stay so after the special mood.
        const bool wasBusy = actor->busy;
        actor->busy = true;
        actor->setMood("feralreturn", 0, true);
        std::weak_ptr<comps::zaririactor> wa = actor;
        after(5000, [wa, wasBusy](vNursery&) {
            if (auto a = wa.lock()) {
                a->busy = wasBusy;
                a->setMood("default");
            }
        });
    } else if (e->session["revived"].truthy()) {
        e->session.set("revived", Value());
        const bool wasBusy = actor->busy;
        actor->busy = true;
        actor->setMood("scared");
        std::weak_ptr<comps::zaririactor> wa = actor;
        // The mood runs in steps counted from arrival: scared for the first second, excited until
        // 3000 ms, then the default with busy restored.
        after(1000, [wa](vNursery&) {
            if (auto a = wa.lock()) a->setMood("excited");
        });
        after(3000, [wa, wasBusy](vNursery&) {
            if (auto a = wa.lock()) {
                a->busy = wasBusy;
                a->setMood("default");
            }
        });
    }
    // Inserting puts the actor over what the group holds so far, so the cut-out is raised again
    // below, and the feral note once more after the clutter.
    b.g->insert(actor->ui);
    actor->ui->setPosition(0, 40);
    actor->x = 0;
    actor->y = 40;
    if (b.cutout) b.cutout->toFront();
    if (isGameStartTutorialDone && !rec["inLimbo"].truthy()) addClutter(b, e);
    if (b.feralNote) b.feralNote->toFront();
    auto weak = weakSelf();
    b.g->addEventListener("touch", [weak, slot](const Value& ev) -> Value {
        auto s = weak.lock();
        return Value(s && !s->destroyed() && s->onBasketTouch(slot, ev));
    });
    // Covers an egg that hatched while the partner held it and one already marked as hatched.
    // sendHatchedDelete sets that mark, so the request is made again on later entries as long as
    // the egg is still listed.
    if (shared && ((partnerHolds && status == "hatched") || rec["MultiplayerHatch"].truthy())) sendHatchedDelete(e);
    actor->update();
}

// Plays a puff of smoke on the basket after a delay and then runs then, which swaps the picture.
// Callers set poofTransition beforehand, and then has to clear it.
void vNursery::poofIn(Basket& b, std::function<void(vNursery&)> then) {
    const int slot = b.index;
    platform::TimerHandle h;
    after(N::tuned("Nursery_Poof_delay", 1500), [slot, then](vNursery& s) {
        // Looked up by slot once the delay is over: a reference to the basket from before wouldn't
        // survive a rebuild. If the slot is empty by then, neither the poof nor then runs.
        auto* bb = s.basketAt(slot);
        if (!bb) return;
        comps::poofAnimation(tbl({{"x", 0}, {"y", 0}, {"xScale", 1.5}, {"yScale", 1.5}, {"parent", Value(bb->g)}}));
        then(s);
    }, &h);
    eggPoofInTimers.push_back(h);
}

void vNursery::handOverCheck(Basket& b) {
    // The record's flags stay set until the poof ends, so without the poofTransition test each
    // frame of the delay would start another one.
    if (!b.data || !b.actor || b.poofTransition || !isShared(b.data->data)) return;
    const Value rec = b.data->data;
    const std::string me = onlineName(user);
    const std::string st = b.data->getStatus();
    const bool partnerHolds = rec["currentOwner"].toString() != me;
    if (rec["wasTaken"].truthy()) {
        if (partnerHolds && st != "buried" && st != "hatched" && !rec["inLimbo"].truthy()) takenPoof(b);
    } else if (rec["firstTimeBack"].truthy() && !partnerHolds) {
        backPoof(b);
    }
}

// Taken by the partner: a feral egg shows its note until the poof, then the cardboard cut-out.
void vNursery::takenPoof(Basket& b) {
    const int slot = b.index;
    std::weak_ptr<data::models::modelEgg> we = b.data;
    b.poofTransition = true;
    if (b.data->getStatus() == "feral") {
        // The actor is hidden so that the note alone stands in the basket during the delay.
        b.actor->ui->setVisible(false);
        b.feralNote = image(b.g, kFeralNote);
        b.feralNote->setPosition(10, -20);
    }
    poofIn(b, [we, slot](vNursery& s) {
        auto* bb = s.basketAt(slot);
        auto e = we.lock();
        if (!bb || !e) return;
        // The note goes before cutOut puts up its picture, so the two are never seen together.
        if (bb->feralNote) bb->feralNote->removeSelf();
        bb->feralNote = nullptr;
        s.cutOut(*bb);
        // Cleared once the poof has played. If the scene closes earlier, the timer is cancelled
        // and the flags stay, so the change is shown on the next entry.
        e->data.set("wasTaken", Value());
        e->data.set("wasSent", Value());
        bb->poofTransition = false;
    });
}

// Back with the player for the first time: after the poof feral, a ghost, or the egg again.
void vNursery::backPoof(Basket& b) {
    const int slot = b.index;
    std::weak_ptr<data::models::modelEgg> we = b.data;
    b.actor->ui->setVisible(false);
    b.poofTransition = true;
    poofIn(b, [we, slot](vNursery& s) {
        auto* bb = s.basketAt(slot);
        auto e = we.lock();
        if (!bb || !e || !bb->actor) return;
        if (bb->cutout) bb->cutout->removeSelf();
        bb->cutout = nullptr;
        // Read when the delay is over and not before, since the egg may have turned feral or died
        // in between.
        const std::string st = e->getStatus();
        if (st == "feral") {
            s.setBasketFeral(*bb);
        } else if (st == "dead") {
            s.showGhost(*bb);
        } else {
            // Ends the cut-out state, after which update gives the actor its full frame update
            // again.
            bb->actor->isCutOut = false;
            bb->actor->ui->setVisible(true);
            // The same resting height that placeEgg uses, stored on the actor as well so that
            // picture and actor agree.
            bb->actor->ui->setY(40);
            bb->actor->y = 40;
        }
        e->data.set("firstTimeBack", Value());
        bb->poofTransition = false;
    });
}

// Also serves as the handler for shelves and dialogs, which is why it takes an event it doesn't
// read.
void vNursery::hideWallet(const Value&) {
    if (auto a = app(); a && a->coind) {
        a->coind->hideHouse();
        a->coind->hideBank();
    }
}

// Titles arrive translated, so the comparison is with the translated text and not the key. An
// event without a text title leaves the wallet as it is.
void vNursery::evtPopupOpened(const Value& e) {
    // The basket purchase keeps the wallet in view.
    if (e["title"].isString() && e["title"].str() != L("buyBasketTitle")) hideWallet(e);
}

void vNursery::onSystem(const Value& e) {
    if (e["type"].toString() != "applicationResume" || visiting) return;
    // Eggs can turn feral while the application is in the background. 100 ms after the return,
    // feral eggs that don't yet show as cut out get their note.
    after(100, [](vNursery& s) {
        for (int i = 1; i <= N::kSlots; ++i)
            if (auto* b = s.basketAt(i); b && b->data && b->actor && !b->actor->isCutOut && b->data->getStatus() == "feral")
                s.setBasketFeral(*b);
    });
}

void vNursery::evtHauntingStarted(const Value&) {
    if (!visiting && user && user->getHouseType() == "haunted") populateBasketsSpecial();
}

void vNursery::evtHauntingEnded(const Value&) {
    if (visiting || !user || user->getHouseType() != "haunted") return;
    for (int i = 1; i <= N::kSlots; ++i) {
        auto* b = basketAt(i);
        if (!b || !b->phantom) continue;
        // The basket lets go of the shared actor first; it is destroyed once after the loop, and
        // no basket is left pointing at it.
        if (b->actor == phantomEggActor) b->actor = nullptr;
        b->phantom = false;
    }
    if (phantomEggActor) phantomEggActor->destroy();
    phantomEggActor = nullptr;
}

void vNursery::cutOut(Basket& b) {
    if (!b.actor) return;
    // Removes an earlier cut-out, for instance the one placeEgg put up, so that repeated calls
    // leave a single picture.
    if (b.cutout) b.cutout->removeSelf();
    b.actor->prepForCutOut();
    b.cutout = image(b.g, kCutout);
    b.cutout->setScale(0.7, 0.7);
    b.cutout->setY(-45);
    b.cutout->name = "cutout";
}

void vNursery::showGhost(Basket& b) {
    if (b.actor) b.actor->prepForCutOut();
    // Eight frames in 640 ms, so each shows for 80 ms; a loop count of 0 keeps the ghost floating.
    const Value frames = tbl({{"width", 128}, {"height", 128}, {"numFrames", 8}});
    auto sheet = platform::display::newImageSheet(kGhost, frames);
    if (sheet) {
        auto sprite = platform::display::newSprite(
            b.g, sheet, tbl({{"name", "float"}, {"start", 1}, {"count", 8}, {"time", 640}, {"loopCount", 0}}));
        if (sprite) {
            sprite->setScale(0.5, 0.5);
            sprite->setPosition(10, -30);
            sprite->play();
            sprite->name = "ghost";
            b.ghostSprite = sprite;
        }
    }
    // Set even if the sprite couldn't be made, because tapping the basket relies on this flag to
    // open the dead egg's view.
    b.ghost = true;
}

// Lays one piece on each side of the egg, from the set for sickness or for the egg's strongest
// trait.
void vNursery::addClutter(Basket& b, const EggPtr& e) {
    std::string set = "normal";
    if (e->getStatus() == "sick") {
        set = "sickness";
    } else {
        double best = -1;
        const Value person = e->data["person"];
        for (const char* p : {"normal", "cute", "dark", "nerdy", "pretty", "athletic"}) {
            const double v = person[p].toNumber(-1);
            // The comparison is strict, so of equal traits the earlier in the list wins: cute 3
            // and dark 3 give cute. Missing traits read as -1 and can't beat the start value, so
            // an egg without any keeps the normal set.
            if (v > best) {
                best = v;
                set = p;
            }
        }
    }
    const Value files = N::table()["clutter"][set];
    if (files.length() == 0) return;
    for (int side = 0; side < 2; ++side) {
        // random(n) yields 1 to n, which suits the table's counting from 1. The sides are drawn
        // separately, so both can show the same picture.
        const int pick = static_cast<int>(util::random(static_cast<double>(files.length())));
        auto c = image(b.g, files[pick].toString());
        c->setPosition(side == 0 ? -62 : 62, 18);
        // The right piece is mirrored, so the two face each other's way around the egg.
        if (side == 1) c->setXScale(-1);
        c->name = "clutter";
        b.clutter.push_back(c);
    }
}

// Marks the egg as hatched, moves it to its last growth stage and asks the server to delete the
// shared copy. If the server doesn't confirm, the request is stored with the user.
void vNursery::sendHatchedDelete(const EggPtr& e) {
    const Value rec = e->data;
    rec.set("MultiplayerHatch", true);
    const Value stages = e->bodydata["stages"];
    if (stages.length() > 0) {
        // The number of stages is also the number of the last one: with four, growthStage becomes
        // 4 and growthLevel the growth of stage 4.
        rec.set("growthStage", static_cast<double>(stages.length()));
        rec.set("growthLevel", stages[static_cast<int>(stages.length())]["growth"]);
    }
    const Value request = tbl({{"UN", rec["MultiplayerCreator"]},
                               {"CEID", rec["MultiplayerId"]},
                               {"localUser", onlineName(user)}});
    // The reply can come long after the view has closed, so the callback holds the user weakly and
    // doesn't refer to the view.
    std::weak_ptr<data::models::modelUser> wu = user;
    online::socialActionDeleteMultiplayerEgg(request, [wu, request](const Value& result) {
        // Takes resultcode, then errorCode, and -1 if neither is a number; -1 leads to the request
        // being stored.
        const double code = result["resultcode"].toNumber(result["errorCode"].toNumber(-1));
        // Both answers settle the request as far as this player goes: the egg is deleted, or
        // others are still in its list.
        if (code == online::NR::kResultMultiplayerEggDeleted || code == online::NR::kResultUsersStillInList) return;
        auto u = wu.lock();
        if (!u || !u->data.isTable()) return;
        Value list = u->data["MultiEggDeleteList"];
        if (N::appendDeleteRequest(list, request)) {
            u->data.set("MultiEggDeleteList", list);
            u->dirty = true;
        }
    });
}

// Shows an egg that has run off: the actor is prepared as a cut-out, and a note and a hidden text
// bubble take its place. Without an actor argument the basket's own is used. Earlier notes and
// bubbles are removed first, so it may be called again after a resume.
void vNursery::setBasketFeral(Basket& b, const ActorPtr& actor, bool afterTantrum) {
    ActorPtr a = actor ? actor : b.actor;
    if (a) a->prepForCutOut();
    // For an egg the partner holds, the actor is prepared but the player gets no note, since the
    // egg isn't theirs to look for at the moment.
    if (b.data && isShared(b.data->data) && b.data->data["currentOwner"].toString() != onlineName(user)) return;
    if (b.feralNote) b.feralNote->removeSelf();
    b.feralNote = image(b.g, kFeralNote);
    b.feralNote->setPosition(10, -20);
    b.feralNote->name = "feralNote";
    if (b.feralBubble) b.feralBubble->removeSelf();
    auto bubble = widgets::InfoBubble::create(tbl({{"parent", Value(b.g)},
                                                   {"x", 10},
                                                   {"y", -150},
                                                   {"hidden", true},
                                                   {"target", Value(b.feralNote)},
                                                   {"width", 320},
                                                   {"tooltip", true}}));
    // The bubble stays hidden until the basket is tapped; launchEgg fades it in.
    if (bubble) {
        bubble->setText(L(afterTantrum ? "nrEggFeralTantrumBody" : "nrEggFeralBody"));
        b.feralBubble = bubble;
    }
}

void vNursery::addAdoptButtons(Basket& b) {
    // Adopting together needs at least two eggs so far and the opening tutorial behind the player;
    // otherwise just the single button is made.
    const bool two = user && user->data["totaleggs"].toNumber() >= 2 && isGameStartTutorialDone;
    auto make = [&](const char* file, const char* flag) {
        auto btn = image(b.g, file);
        // Starts out invisible; layout fades the buttons in when the basket comes to the front and
        // out when it leaves.
        btn->setAlpha(0);
        btn->userData().set(flag, true);
        btn->userData().set("basket", b.index);
        btn->name = flag;
        auto weak = weakSelf();
        btn->addEventListener("touch", [weak](const Value& e) -> Value {
            auto s = weak.lock();
            if (!s || s->destroyed()) return Value(false);
            // Answers the press without acting on it, so touching a button doesn't begin a basket
            // tap or a drag.
            if (e["phase"].toString() != "ended") return Value(true);
            return Value(s->onTouch(e));
        });
        return btn;
    };
    b.singlePlayer = make(kSingle, "isSinglePlayerAdopt");
    if (two) b.multiplayer = make(kMulti, "isMultiplayerAdopt");
    // A front basket with buttons ignores taps on the basket itself, while a tap on it further
    // back still turns the carousel.
    b.respondToBackTapOnly = true;
}

// ---------------------------------------------------------------------------------------------
// Touch and launch

bool vNursery::onBasketTouch(int index, const Value& e) {
    if (!senabled || !benabled) return false;
    auto* b = basketAt(index);
    if (!b) return false;
    const auto target = e["target"].as<platform::DisplayObject>();
    const std::string phase = e["phase"].toString();
    // The same finger can't act on this basket while it holds another object; a press on the back
    // door is recorded in the same two fields.
    if (tid && e["id"].toInt() == *tid && ct && ct != b->g) return false;
    if (phase == "began") {
        ct = b->g;
        tid = e["id"].toInt();
        // The press is noted but not claimed, so the scene's own listener can still turn it into a
        // drag.
        return false;
    }
    if (phase == "cancelled") {
        ct = nullptr;
        tid.reset();
        return false;
    }
    if (phase != "ended") return false;
    // Pressed elsewhere and released here: the touch is used up without opening anything.
    if (ct != b->g) {
        ct = nullptr;
        tid.reset();
        return true;
    }
    ct = nullptr;
    tid.reset();
    (void)target;
    setLastBasket(index);
    const N::Rows back = N::rowsFrom(N::table()["turnTableBack"]);
    const N::Rows front = N::rowsFrom(N::table()["turnTableFront"]);
    // A tap on a basket away from the front turns the carousel by giving it a speed and ends
    // there. No value means the basket already stands at the front, and the tap goes on to open
    // it. The last argument tells the lookup that the basket is owned but empty.
    if (auto v = N::turnVelocity(back, front, b->at.sx, b->at.sy, b->owns && !b->actor)) {
        vx = *v;
        return true;
    }
    if (b->respondToBackTapOnly) return true;
    auto a = app();
    if (!b->owns) {
        // emptyclick is off while the tutorial basket is being added, so its place can't be bought
        // in that moment.
        if (!emptyclick || visiting) return false;
        if (a && a->audio) a->audio->play("uibeep");
        buyBasket(index);
        return true;
    }
    if (!b->data) {
        if (visiting || !a) return true;
        // A phantom's basket leads to the adoption view too, but asks for the shadow egg.
        Value opts = b->phantom ? tbl({{"eggToBuy", "shadow"}}) : tbl();
        a->session.set("basketid", index);
        if (a->audio) a->audio->play("uibeep");
        a->showLoad([opts] {
            if (auto a = app()) a->gotoView("views.vAdoption", opts);
        });
        return true;
    }
    // Shared baskets get the first say; what follows runs when that call returns false.
    if (sharedBasketTap(*b)) return true;
    const Value rec = b->data->data;
    const bool mine = !isShared(rec) || rec["currentOwner"].toString() == onlineName(user);
    if (mine) {
        if (!isShared(rec)) {
            // The place of the touch is passed along so that launchEgg can tell a tap on the
            // request bubble from one on the egg.
            launchEgg(*b, std::make_pair(e["x"].toNumber(), e["y"].toNumber()));
        } else {
            openSharedEgg(index);
        }
    } else if (b->ghost) {
        launchEgg(*b);
    } else if (rec["MultiplayerHatch"].truthy() && !rec["playerNotSeenFeed"].truthy()) {
        // Hatched with the other player, its report seen already: the hatch itself.
        addons::addonDialog::openDialog(Value("dialogHatch"), tbl({{"egg", Value(b->data)}, {"fromHouse", true}}));
    } else {
        // Another player holds it: its report (which opens the hatch dialog once it closes when the
        // egg hatched there).
        comps::dialogEggActivityFeed::open(b->data);
    }
    return true;
}

// The player's shared egg: the online world's version, then the connection, then the refresh state.
void vNursery::openSharedEgg(int index) {
    auto a = app();
    if (!a) return;
    auto okPopup = [](const char* title, const char* body) {
        util::frontPopups::Message m;
        m.kind = "Ok";
        m.title = title;
        m.body = body;
        util::frontPopups::open(m);
    };
    // A missing server version reads as 0, so a player without one isn't stopped by this test.
    const double server = user ? user->data["nestara"]["serverVersion"].toNumber(0) : 0;
    if (kNestaraClientVersion < server) {
        okPopup("nestaraIncompatibleVersionDialogTitle", "nestaraIncompatibleVersionDialogBody");
        return;
    }
    a->showLoad(L("CIC_REDEEM_CONNECTING"), false);
    auto weak = weakSelf();
    auto answer = [weak, index, okPopup](bool connected) {
        auto s = weak.lock();
        auto a = app();
        if (!s || s->destroyed() || !a) return;
        // Found again by index, as up to five seconds may have passed and the basket may have been
        // rebuilt or emptied.
        auto* b = s->basketAt(index);
        if (!b || !b->data) {
            a->hideLoad();
            return;
        }
        const Value rec = b->data->data;
        a->hideLoad();
        // The order decides which message the player gets: no connection, a running update, an
        // invitation not yet accepted, an egg that changed hands during the wait, the unread
        // report, and then the egg itself.
        if (!connected) {
            okPopup("MP_EGG_CONNECTION_ERROR", "MP_EGG_CONNECTION_ERROR_BODY");
        } else if (a->waitForMPEggUpdate) {
            okPopup("MP_EGG_UPDATING", "MP_EGG_UPDATING_BODY");
        } else if (rec["inLimbo"].truthy()) {
            s->showCancelInvitePopup(b->data);
        } else if (rec["currentOwner"].toString() != onlineName(s->user)) {
            okPopup("MP_EGG_UPDATING", "MP_EGG_UPDATING_BODY");
        } else if (rec["playerNotSeenFeed"].truthy()) {
            // Back with the player: what happened while it was away comes first.
            comps::dialogEggActivityFeed::open(b->data);
        } else {
            // The egg is with the player, so marks from an earlier hand-over are dropped before it
            // opens.
            if (rec["wasTaken"].truthy()) {
                rec.set("wasTaken", Value());
                rec.set("wasSent", Value());
            }
            s->launchEgg(*b);
        }
    };
    checkConnection(answer);
}

void vNursery::checkConnection(std::function<void(bool)> answer) {
    // The probe has 5 s here: a later answer counts for nothing.
    auto done = std::make_shared<bool>(false);
    // The timer and the probe both end here and the first one wins. The flag is shared through a
    // pointer because this function is copied into both.
    auto once = [done, answer](bool connected) {
        if (*done) return;
        *done = true;
        answer(connected);
    };
    after(5000, [once](vNursery&) { once(false); });
    auto a = app();
    // A probe that has been set takes the place of the real connection check. With neither
    // available the answer is no, given at once and not after five seconds.
    if (auto& probe = connectionProbe()) probe(once);
    else if (a && a->nestara) a->nestara->checkInternetConnection(once);
    else once(false);
}

vNursery::ProbeFn& vNursery::connectionProbe() {
    // One slot for the whole process, empty until someone fills it through the returned reference.
    static ProbeFn fn;
    return fn;
}

void vNursery::goToBackyard(const Value& options) {
    auto a = app();
    if (!a) return;
    a->showLoad(true, [options] {
        auto a = app();
        if (!a) return;
        // The room and inventory positions are cleared just before the change of view, so the
        // backyard doesn't start from leftovers of another scene.
        for (const char* k : {"room", "inventoryIdx", "inventoryScrollY", "inventoryInfo"}) a->session.set(k, Value());
        if (a->audio) a->audio->fadeOut(Value(kMusicChannel));
        a->gotoView("views.vBackyard", options);
    });
}

void vNursery::onBackDoor() {
    auto a = app();
    if (!a) return;
    // The connection matters just when a shared egg has gone feral; otherwise the door opens
    // without asking.
    if (!(a->manager && a->manager->hasFeralMultiplayerEggs())) {
        goToBackyard();
        return;
    }
    if (a->session["MPUpdateInProgress"].truthy()) {
        util::frontPopups::Message m;
        m.kind = "Ok";
        m.title = "MP_EGG_UPDATING";
        m.body = "MP_EGG_UPDATING_BODY";
        util::frontPopups::open(m);
        return;
    }
    a->showLoad(L("CIC_REDEEM_CONNECTING"), false);
    checkConnection([](bool connected) {
        auto a = app();
        if (!a) return;
        a->hideLoad();
        // Asks the application for the current view and doesn't hold on to this one. If the player
        // has gone elsewhere by now, the loading screen is closed and nothing else happens.
        if (auto v = std::dynamic_pointer_cast<vNursery>(a->currentView)) v->goToBackyard(tbl({{"hasConnection", connected}}));
    });
}

// Opens what a tap on this egg leads to. A dead egg goes to its own view, a tantrum is answered
// with a timeout, a feral egg shows its text, an egg in timeout ignores the tap, and the remaining
// ones go to the care view. touch is passed when the tap itself should count, for the request
// bubble.
void vNursery::launchEgg(Basket& b, std::optional<std::pair<double, double>> touch) {
    setLastBasket(b.index);
    auto a = app();
    if (!a || !b.data) return;
    auto e = b.data;
    if (!visiting && (b.ghost || e->isDead())) {
        egg = e;
        const Value req = e->getActiveRequest();
        // Names the request that was open when the egg died; without one, feral is given.
        const Value opts = tbl({{"egg", Value(e)}, {"eggRequest", req.isTable() ? req["name"] : Value("feral")}});
        a->showLoad([opts] {
            if (auto a = app()) a->gotoView("views.vDeadEgg", opts);
        });
        return;
    }
    egg = e;
    a->session.set("egg", Value(e));
    const Value tantrum = e->getActiveTantrum();
    const std::string tname = tantrum["name"].toString();
    auto r = requests();
    // For these three, the tap ends the tantrum and puts the egg in timeout. The tantrum is ended
    // first, so the egg isn't in both states, and the care view isn't opened.
    if (tname == "clothes" || tname == "clutter" || tname == "brawl") {
        if (!e->isInTimeout() && r) {
            r->expireTantrum(e);
            r->activateTimeout(e);
        }
        return;
    }
    if (tname == "feral") {
        if (b.feralBubble) b.feralBubble->fadeIn();
        if (!e->isInTimeout() && r) {
            r->expireTantrum(e);
            r->activateTimeout(e);
        }
        return;
    }
    if (e->getStatus() == "feral") {
        if (!visiting && b.feralBubble) b.feralBubble->fadeIn();
        return;
    }
    if (e->isInTimeout()) return;
    // Blocks further basket taps while the care view loads, which would otherwise start a second
    // change of view.
    benabled = false;
    std::string room;
    const Value req = e->getActiveRequest();
    // A tap on the visible request bubble goes straight to the room that can fulfil the request.
    // The bounds include their edges. Anywhere else on the egg room stays empty, and the care view
    // gets no first room.
    if (touch && b.actor && req.isTable() && b.actor->bubbleSprite && b.actor->bubbleSprite->isVisible()) {
        const auto bounds = b.actor->bubbleSprite->contentBounds();
        if (touch->first >= bounds.xMin && touch->first <= bounds.xMax && touch->second >= bounds.yMin &&
            touch->second <= bounds.yMax) {
            // Rooms are listed by the request's kind and then its name, with the kind's default
            // for names that have no entry.
            const Value entry = requestRooms[req["kind"].toString()];
            room = entry[req["name"].toString()].isString() ? entry[req["name"].toString()].toString()
                                                              : entry["default"].toString();
        }
    }
    const Value opts = room.empty() ? tbl() : tbl({{"firstRoom", room}});
    a->showLoad([opts] {
        if (auto a = app()) a->gotoView("views.vGame", opts);
    });
}

void vNursery::showAdoptButtons(int n) {
    auto* b = basketAt(n);
    if (!b || visiting) return;
    platform::TransitionOptions o;
    o.time = 250;
    if (b->singlePlayer) {
        platform::engine().transitions.cancel(platform::TweenablePtr(b->singlePlayer));
        // Two buttons stand side by side and meet in the middle: with widths of 120 they sit at
        // -60 and 60. A button alone is centred.
        b->singlePlayer->setX(b->multiplayer ? -b->singlePlayer->width() / 2 : 0);
        platform::engine().transitions.to(b->singlePlayer, {{"alpha", 1}}, o);
    }
    if (b->multiplayer) {
        // A fade-out may still be running from the basket's last turn away; left alone, it would
        // work against this fade-in.
        platform::engine().transitions.cancel(platform::TweenablePtr(b->multiplayer));
        b->multiplayer->setX(b->multiplayer->width() / 2);
        platform::engine().transitions.to(b->multiplayer, {{"alpha", 1}}, o);
    }
}

void vNursery::hideAdoptButtons(int n) {
    auto* b = basketAt(n);
    if (!b || visiting) return;
    platform::TransitionOptions o;
    o.time = 250;
    for (auto& btn : {b->singlePlayer, b->multiplayer}) {
        if (!btn) continue;
        platform::engine().transitions.cancel(platform::TweenablePtr(btn));
        platform::engine().transitions.to(btn, {{"alpha", 0}}, o);
    }
}

bool vNursery::onSinglePlayerAdopt(int basket) {
    if (visiting) return false;
    auto a = app();
    if (!a) return true;
    // The adoption view gets its basket through the session, so this must be set before the change
    // of view.
    a->session.set("basketid", basket);
    setLastBasket(basket);
    a->showLoad([] {
        if (auto a = app()) a->gotoView("views.vAdoption");
    });
    return true;
}

vNursery::Basket* vNursery::basketOf(const std::string& eggid) {
    for (int i = 1; i <= N::kSlots; ++i)
        if (auto* b = basketAt(i); b && b->actor && b->data && b->data->_id == eggid) return b;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Egg events

std::string vNursery::timeoutText(double remaining) {
    // Whole seconds as minutes and two-digit seconds: 125.7 becomes 125 and then "2:05". Below
    // zero the minutes turn negative and both parts are set to 0, so an overdue timeout reads
    // "0:00".
    const double r = std::floor(remaining);
    double minutes = std::floor(r / 60), seconds = r - 60 * minutes;
    if (minutes < 0) minutes = seconds = 0;
    return platform::formatv("%.1d:%.2d", minutes, seconds);
}

void vNursery::updateTimeoutString(Basket& b) {
    if (!b.actor || !b.data) return;
    const double expiry = b.data->data["timeout"]["expiry"].toNumber();
    // No expiry means no timeout, so the text is left alone.
    if (expiry == 0) return;
    const double remaining = std::floor(expiry - nowSeconds());
    b.timeoutRemaining = remaining;
    b.timeoutText->setText(timeoutText(remaining));
}

// Stages a tantrum in the baskets: clutter moves from victim to thief, clothes are shown on the
// thief, a brawl hides the eggs for a while, and a feral tantrum makes the egg run off. Either egg
// may be without a basket, so the theft cases need both to be found.
void vNursery::evtEggTantrumActivated(const Value& e) {
    const std::string id = e["eggid"].toString();
    auto* thief = basketOf(id);
    const Value t = e["tantrum"];
    const std::string name = t["name"].toString();
    auto* victim = basketOf(t["victim"].toString());
    if (name == "clutter" && thief && victim && !victim->clutter.empty()) {
        // random gives 1 to n, so 1 is taken off for the vector's index.
        const size_t k = static_cast<size_t>(util::random(static_cast<double>(victim->clutter.size()))) - 1;
        auto piece = victim->clutter[k];
        // The piece carries its old place and its index, counted from 1, so evtEggTantrumExpired
        // can put it back; the mark also tells the stolen piece from the thief's own.
        piece->userData().set("originX", piece->x());
        piece->userData().set("originY", piece->y());
        piece->userData().set("originIndex", static_cast<double>(k + 1));
        victim->clutter.erase(victim->clutter.begin() + static_cast<long>(k));
        thief->clutter.push_back(piece);
        thief->g->insert(piece);
        piece->setPosition(0, 45);
        if (thief->actor) thief->actor->setMood("jealous", 100);
    } else if (name == "clothes" && thief && victim) {
        std::vector<Value> worn;
        const Value vis = victim->data->data["visuals"];
        for (size_t k = 1; k <= vis.length(); ++k) {
            const Value r = vis[static_cast<int>(k)];
            // Records with a truthy sixth field are left out of the choice.
            if (r.isTable() && !r[6].truthy()) worn.push_back(r);
        }
        if (!worn.empty())
            transferStolenItem(*thief, *victim, worn[static_cast<size_t>(util::random(static_cast<double>(worn.size()))) - 1]);
        if (thief->actor) thief->actor->setMood("jealous", 100);
        if (victim->actor) victim->actor->setMood("bullied", 100);
    } else if (name == "brawl" && !t["ready"].truthy()) {
        for (int i = 1; i <= N::kSlots; ++i)
            if (auto* b = basketAt(i); b && b->actor && b->data) b->actor->ui->setVisible(false);
        // Basket taps stay off until evtBrawlOver, sent after 5 s, shows the eggs again and turns
        // them back on.
        benabled = false;
        if (auto a = app(); a && a->audio) a->audio->play("tantrum");
        after(5000, [](vNursery&) { platform::runtime().dispatchEvent(tbl({{"name", "evtBrawlOver"}})); });
    } else if (name == "feral") {
        auto a = app();
        if (!a || !a->manager) return;
        // Looked up with the manager and not in the baskets, so an egg that found no seat goes
        // feral as well.
        auto it = a->manager->eggs.find(id);
        if (it == a->manager->eggs.end() || !it->second) return;
        auto eggp = it->second;
        if (eggp->data["isReferral"].truthy() || eggp->getStatus() == "feral") return;
        eggp->goFeral();
        if (auto* b = basketOf(id)) {
            // Marked as seen just when it sits in a basket, where the player can in fact see it.
            eggp->setSeenFeral();
            setBasketFeral(*b, nullptr, true);
        }
        std::weak_ptr<data::models::modelEgg> we = eggp;
        // The tantrum has done its work once the egg is feral. It is ended 10 ms later, so it
        // doesn't expire in the middle of its own activation event.
        after(10, [we](vNursery&) {
            if (auto e = we.lock(); e)
                if (auto r = requests()) r->expireTantrum(e, false);
        });
    }
}

void vNursery::evtEggTantrumExpired(const Value& e) {
    auto* thief = basketOf(e["eggid"].toString());
    if (!thief || !thief->data) return;
    const Value t = thief->data->getActiveTantrum();
    auto* victim = basketOf(t["victim"].toString());
    if (t["name"].toString() == "clothes") {
        returnStolenItem(*thief, victim);
        return;
    }
    if (t["name"].toString() != "clutter") return;
    for (auto it = thief->clutter.begin(); it != thief->clutter.end(); ++it) {
        auto piece = *it;
        // Skips the thief's own pieces; the stolen one is the piece that carries an origin.
        if (!piece->userData()["originIndex"].isNumber()) continue;
        thief->clutter.erase(it);
        piece->setPosition(piece->userData()["originX"].toNumber(), piece->userData()["originY"].toNumber());
        if (victim) {
            // The victim may have fewer pieces than before, so the index is capped: originIndex 3
            // with one piece left gives min(1, 2) = 1, the end of the list.
            const size_t at = std::min(victim->clutter.size(),
                                       static_cast<size_t>(piece->userData()["originIndex"].toNumber()) - 1);
            victim->clutter.insert(victim->clutter.begin() + static_cast<long>(at), piece);
            victim->g->insert(piece);
        }
        // Without its marks the piece counts as ordinary clutter again and won't be taken for
        // stolen next time. The break is needed because the erase above made the iterator invalid.
        for (const char* k : {"originX", "originY", "originIndex"}) piece->userData().set(k, Value());
        break;
    }
}

void vNursery::transferStolenItem(Basket& thief, Basket& victim, const Value& record) {
    auto a = app();
    if (!a || !a->items || !thief.actor || !thief.actor->clothui) return;
    // The clothes are loaded for this one lookup if need be and unloaded at the end just in that
    // case, so others who use them keep theirs.
    const bool wasLoaded = a->items->isLoaded("clothes");
    a->items->load(std::vector<std::string>{"clothes"});
    auto item = a->items->getById(record[1].toString(), "clothes");
    if (item) {
        // A preview on the thief at the victim's placement: never worn or saved.
        returnStolenItem(thief, nullptr);
        auto shown = thief.actor->addProp(item, tbl({{"preview", true}, {"restoring", true}, {"x", record[2]},
                                                     {"y", record[3]}, {"rot", record[4]}, {"scale", record[5]}}));
        if (shown && shown->prop) {
            auto& p = shown->prop;
            // Takes the first picture the item has, trying img, then imgf, then imgb.
            thief.stolenItem = p->img ? p->img : p->imgf ? p->imgf : p->imgb;
            thief.stolenRecord = record;
            // The victim's own picture of it goes while the thief shows it.
            if (victim.actor)
                for (const auto& vis : victim.actor->getBodyVisuals())
                    if (vis->isVisible() && vis->userData()["pdat"]["id"] == record[1]) {
                        vis->setVisible(false);
                        break;
                    }
        }
    }
    if (!wasLoaded) a->items->unload("clothes");
}

void vNursery::returnStolenItem(Basket& thief, Basket* victim) {
    // The thief lets go even when the victim has left the nursery.
    const Value id = thief.stolenRecord.isTable() ? thief.stolenRecord[1] : Value();
    if (thief.actor && thief.stolenItem) thief.actor->clearPreview();
    thief.stolenItem = nullptr;
    thief.stolenRecord = Value();
    if (!victim || !victim->actor || id.isNil()) return;
    for (const auto& vis : victim->actor->getBodyVisuals())
        if (!vis->isVisible() && vis->userData()["pdat"]["id"] == id) {
            vis->setVisible(true);
            break;
        }
}

void vNursery::evtEggTimeoutActivated(const Value& e) {
    auto* b = basketOf(e["eggid"].toString());
    if (!b) return;
    b->img->setVisible(false);
    for (auto& c : b->clutter) c->setVisible(false);
    b->cageBack->setVisible(true);
    // Stacks the cage around the egg: back half behind, front half over it, and the countdown over
    // both. The basket and its clutter are hidden meanwhile.
    b->cageBack->toBack();
    b->cageFront->setVisible(true);
    b->cageFront->toFront();
    b->timeoutText->setVisible(true);
    b->timeoutText->toFront();
    b->caged = true;
    updateTimeoutString(*b);
    if (b->actor && b->actor->ui) {
        // The egg is cut to the cage, the mask sized for the basket whatever the actor's scale.
        auto& ui = *b->actor->ui;
        // The mask is scaled along with the actor, so the inverse cancels that out: at 0.5 the
        // mask gets 2 and ends up at its own size. A scale of 0 would divide by zero and uses 1.
        const double inv = ui.xScale() != 0 ? 1 / ui.xScale() : 1;
        ui.setMask(platform::display::newMask(kCageMask));
        ui.tweenSet("maskX", -4);
        ui.tweenSet("maskY", N::tuned("TIMEOUT_CAGE_MASK_OFFSET_Y", -150));
        ui.tweenSet("maskScaleX", inv);
        ui.tweenSet("maskScaleY", inv);
        b->actor->setMood("timeout", 100);
    }
    // Off during the first moments of the scene, so timeouts replayed by onStart show their cage
    // without smoke and sound.
    if (enableTutorialEvents) {
        comps::poofAnimation(tbl({{"x", b->cageFront->x()}, {"y", b->cageFront->y() * 2}, {"xScale", 1.5},
                                  {"yScale", 1.5}, {"parent", Value(b->g)}}));
        if (auto a = app(); a && a->audio) a->audio->play("cage_in");
    }
    benabled = true;
}

void vNursery::evtEggTimeoutExpired(const Value& e) {
    auto* b = basketOf(e["eggid"].toString());
    if (!b) return;
    b->img->setVisible(true);
    for (auto& c : b->clutter) c->setVisible(true);
    b->cageBack->setVisible(false);
    b->cageFront->setVisible(false);
    b->timeoutText->setVisible(false);
    b->caged = false;
    // Without this the egg would stay cut to the shape of the cage after the cage is gone.
    if (b->actor && b->actor->ui) b->actor->ui->setMask(nullptr);
    if (auto a = app(); a && a->audio) a->audio->play("cage_out");
    comps::poofAnimation(tbl({{"x", b->cageFront->x()}, {"y", b->cageFront->y() * 2}, {"xScale", 1.5},
                              {"yScale", 1.5}, {"parent", Value(b->g)}}));
    benabled = true;
}

void vNursery::evtBrawlOver(const Value&) {
    for (int i = 1; i <= N::kSlots; ++i) {
        auto* b = basketAt(i);
        if (!b || !b->actor || !b->data) continue;
        const std::string st = b->data->getStatus();
        // Feral and dead eggs are represented by a note or a ghost, so their actors stay hidden.
        if (st == "feral" || st == "dead") continue;
        b->actor->ui->setVisible(true);
        b->actor->ui->setAlpha(0);
        platform::TransitionOptions o;
        o.time = 500;
        platform::engine().transitions.to(b->actor->ui, {{"alpha", 1}}, o);
    }
    benabled = true;
}

void vNursery::populateBasketsSpecial() {
    // One phantom: a second haunting event while it shows places no other.
    if (phantomEggActor || !house || !data::HauntingEvents::isHauntingEventActive(house)) return;
    for (int i = 1; i <= N::kSlots; ++i) {
        auto* b = basketAt(i);
        // The phantom needs a basket the player owns or rents that is empty in every respect.
        if (!b || b->data || b->actor || !b->owns || b->ghost || b->referralEgg) continue;
        auto actor = comps::zaririactor::create(tbl({{"eggtype", "shadow"}}));
        if (!actor) return;
        phantomEggActor = actor;
        b->phantom = true;
        // With the buttons gone a tap on the basket has to work again; onBasketTouch then offers
        // the shadow egg.
        b->respondToBackTapOnly = false;
        for (auto* btn : {&b->singlePlayer, &b->multiplayer})
            if (*btn) {
                (*btn)->removeSelf();
                *btn = nullptr;
            }
        actor->ui->setScale(0.5, 0.5);
        actor->setMood("default");
        b->g->insert(actor->ui);
        actor->ui->setPosition(0, 40);
        // Updated once by hand, because the frame loop updates actors of baskets with data and a
        // phantom has none.
        actor->update();
        b->actor = actor;
        setupNextPhantomEggFade(actor);
        return;
    }
}

// Fades the phantom out and in again, one second each way, by starting itself anew when a fade
// ends. The chain breaks when the view or the actor is gone. Full alpha leads to 0, and other
// values lead back to 1.
void vNursery::setupNextPhantomEggFade(const ActorPtr& actor) {
    if (destroyed() || !actor || !actor->ui) return;
    platform::TransitionOptions o;
    o.time = 1000;
    auto weak = weakSelf();
    std::weak_ptr<comps::zaririactor> wa = actor;
    o.onComplete = [weak, wa](const platform::TweenablePtr&) {
        auto s = weak.lock();
        auto a = wa.lock();
        if (s && a && !s->destroyed()) s->setupNextPhantomEggFade(a);
    };
    platform::engine().transitions.to(actor->ui, {{"alpha", actor->ui->alpha() == 1 ? 0.0 : 1.0}}, o);
}

// ---------------------------------------------------------------------------------------------
// Arrival extras

void vNursery::freeCoinsCheck() {
    auto a = app();
    if (!a || !house || !user || hasEggs()) return;
    const double cheapest = 1;  // the store's cheapest egg
    const double sum = house->getCoins() + user->getCoins();
    const Value yard = house->getBackyard();
    const double critters = static_cast<double>(yard["critters"].length());
    // Help is offered to a player without eggs whose coins, house and own together, don't reach
    // the cheapest egg and who has too few backyard critters to fall back on.
    if (sum >= cheapest || critters >= data::models::tuning("maxCreaturesForFreeMoney", 6)) return;
    util::frontPopups::Message m;
    m.kind = "Ok";
    m.title = "houseFreeMoney";
    m.body = "houseFreeMoneyDesc";
    auto weak = weakSelf();
    m.onOk = [weak, cheapest] {
        platform::engine().timers.performWithDelay(200, [weak, cheapest](const Value&) {
            auto s = weak.lock();
            auto h = s ? s->house : data::models::sessionHouse();
            auto u = s ? s->user : nullptr;
            if (!h || !u) return;
            // Worked out when the coins are paid, not when the popup opens: with 0 coins the gift
            // is 1, and if money came in meanwhile it shrinks to 0 and not below.
            const double missing = std::max(0.0, cheapest - (h->getCoins() + u->getCoins()));
            h->adjustCoins(tbl({{"coins", missing}}));
        });
    };
    util::frontPopups::open(m);
}

void vNursery::siblingReaction() {
    if (!user) return;
    const Value ev = user->sess("siblingEvent");
    if (!ev["reaction"].truthy() || !ev["eggid"].truthy()) return;
    for (int i = 1; i <= N::kSlots; ++i) {
        auto* b = basketAt(i);
        // The egg that caused the event doesn't react to itself, and sleeping eggs aren't woken.
        if (!b || !b->data || !b->actor || b->data->_id == ev["eggid"].toString() || b->data->isSleeping()) continue;
        // Without a second jealousy step the threshold is so high that the egg celebrates.
        const double step2 = b->data->bodydata["jealousy"]["steps"][2]["val"].toNumber(1e9);
        const bool grumpy = b->data->data["jealousy"].toNumber() >= step2;
        b->actor->setMood(grumpy ? "disgruntled" : "celebrate", 250, true);
        reactedBaskets.push_back(i);
    }
    // Emptied after use, so the same event isn't acted out again on the next entry.
    user->sess("siblingEvent", tbl());
}

void vNursery::happyBounce() {
    // Delays are drawn without being put back, so no two eggs start together. With six delays, at
    // most six eggs bounce.
    std::vector<double> pool = {100, 200, 300, 400, 500, 600};
    for (int i : calmBaskets) {
        auto* b = basketAt(i);
        if (!b || !b->actor || !b->data || b->data->isSleeping() || pool.empty()) continue;
        // The bounce's face animation ends by restoring the face, which would wipe the reaction.
        if (std::find(reactedBaskets.begin(), reactedBaskets.end(), i) != reactedBaskets.end()) continue;
        const size_t k = static_cast<size_t>(util::random(static_cast<double>(pool.size()))) - 1;
        const double delay = pool[k];
        pool.erase(pool.begin() + static_cast<long>(k));
        std::weak_ptr<comps::zaririactor> wa = b->actor;
        after(delay, [wa](vNursery&) {
            if (auto a = wa.lock()) a->queueAnimFile("data.animations.happy_bounce");
        });
    }
}

void vNursery::valentineCheck() {
    auto a = app();
    if (!a || !a->manager) return;
    const auto date = platform::engine().clock.localDate();
    if (date.month != 2 || date.day != 14) return;
    auto oldest = a->manager->getLongestServingEgg();
    if (!oldest) return;
    // A missing entry counts as last year's gift, so a new player isn't turned away. The check is
    // repeated when the popup is answered.
    if (a->manager->getLSItem("valentine", date.year - 1).toNumber() >= date.year) return;
    const int year = date.year;
    const double coins = N::tuned("VALENTINE_GIFT_COINS", 250);
    auto give = platform::NativeFunction([year, coins](const platform::Args&) -> Value {
        auto a = app();
        if (!a || !a->manager) return {};
        // Stored first: the gift is given once a year however often the popup is answered.
        if (a->manager->getLSItem("valentine", year - 1).toNumber() >= year) return {};
        a->manager->setLSItem("valentine", year);
        // A plain engine timer and not after: the coins still arrive if the player leaves the
        // nursery within the 300 ms. Application and user are fetched again for the same reason.
        platform::engine().timers.performWithDelay(300, [coins](const Value&) {
            auto a = app();
            if (!a || !a->manager) return;
            if (a->audio) a->audio->play("coinpickup");
            if (auto u = a->manager->sessionUser()) u->adjustCoins(tbl({{"coins", coins}}));
        });
        return {};
    });
    auto text = [](const std::string& t) { return tbl({{"text", t}}); };
    const Value args = tbl(
        {{"title", text(platform::format(L("VALENTINE_GIFT_TITLE"), {oldest->data["name"]}))},
         {"body1", text(L("VALENTINE_GIFT_BODY_01"))},
         {"body2", text(L("VALENTINE_GIFT_BODY_02"))},
         {"body3", text(L("VALENTINE_GIFT_BODY_03"))},
         {"body4", text(platform::format(L("VALENTINE_GIFT_BODY_04"), {Value(util::textHelpers::comma_value(Value(coins)))}))},
         {"icon", tbl({{"filename", "art/menus/valentine_hearts.png"}})},
         {"buttons", tbl({{"ok", tbl({{"onRelease", Value(give)}})}})}});
    if (!popups::openTemplate("Valentine", args)) Log::error("nursery: the Valentine popup could not open");
}

void vNursery::inviteFanfare() {
    auto a = app();
    // While an earlier fanfare is still waiting, the mark is left in the session for a later
    // frame, so two of them don't overlap.
    if (!a || !a->session["inviteSentAlert"].truthy() || (inviteFanfareTimer && !inviteFanfareTimer->cancelled() &&
                                                          inviteFanfareTimer->running()))
        return;
    // Cleared before the timer starts, or the mark would set off the fanfare again later.
    a->session.set("inviteSentAlert", Value());
    after(500, [](vNursery& s) {
        (void)s;
        platform::runtime().dispatchEvent(
            tbl({{"name", "evtHouse"}, {"etype", "inviteSent"}, {"msgID", "ADOPTION_MULTIPLAYER_INVITATIONS"}}));
    }, &inviteFanfareTimer);
}

void vNursery::evtHouse(const Value& e) {
    // Other kinds of house event pass by here; the burst handles invitations alone.
    if (e["etype"].toString() != "inviteSent" || !tutorialBurstImage) return;
    auto& as = AS();
    auto g = group();
    auto& tr = platform::engine().transitions;
    // Stops what is left of an earlier message. Its fade and rise would otherwise go on and pull
    // the burst away from its new start.
    tr.cancel(platform::TweenablePtr(tutorialBurstImage));
    tutorialBurstImage->setY(as.h40);
    platform::TransitionOptions in;
    in.time = 100;
    tr.to(tutorialBurstImage, {{"alpha", 0.9}}, in);
    auto text = platform::display::newText(g, L(e["msgID"].toString()), as.w50 - 3, as.h40 - 3, fontBold(), 50);
    text->name = "houseBurst";
    auto weak = weakSelf();
    for (platform::DisplayObjectPtr o : {platform::DisplayObjectPtr(tutorialBurstImage), platform::DisplayObjectPtr(text)}) {
        // Burst and text move together: both rise by 100 between 200 and 2000 ms and fade between
        // 900 and 1800 ms, so they are invisible before the rise ends and its callback tidies up.
        platform::TransitionOptions rise;
        rise.delay = 200;
        rise.time = 1800;
        // At the end the text goes and the burst waits at its place for the next message.
        const bool isText = o == text;
        rise.onComplete = [weak, o, isText](const platform::TweenablePtr&) {
            auto s = weak.lock();
            if (!s || s->destroyed()) return;
            if (isText) o->removeSelf();
            else o->setY(AS().h30);
        };
        tr.to(o, {{"y", o->y() - 100}}, rise);
        platform::TransitionOptions out;
        out.delay = 900;
        out.time = 900;
        tr.to(o, {{"alpha", 0}}, out);
    }
}

}  // namespace game::views

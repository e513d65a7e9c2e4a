/*
 * Opens, feeds and ends the playing of one egg's hatch. createBody finds the egg, house and
 * creature; init then does the bookkeeping in a fixed order (badge listener, count, baskets,
 * shared egg, scores) and starts the scene and its script with the results. update drives the
 * scene frame by frame until finishHatch closes the dialog, settles coins and charms and changes
 * the view. teardown undoes what init and createBody put into shared places: the session keys, the
 * listener, the share button and the multiplayer timers. The egg's own record carries the marks
 * that keep a replay from counting or paying twice.
 */
#include "game/hatch/dialogHatch.h"

#include <algorithm>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "framework/qvl1100/qvApplicationBase.h"
#include "game/context.h"
#include "game/addons/addonAudio.h"
#include "game/addons/addonDialog.h"
#include "game/addons/addonEggPrefs.h"
#include "game/addons/addonTutorial.h"
#include "game/data/items/dbmanager.h"
#include "game/comps/hud/sharesheetbutton.h"
#include "game/data/icons.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/data/nestara.h"
#include "game/online/sharedEggs.h"
#include "game/widgets/popups/base.h"
#include "game/data/shell.h"
#include "game/data/icons.h"
#include "game/data/critters/critterData.h"
#include "game/comps/actor/critter.h"
#include "platform/core/modules.h"
#include "platform/core/runtime.h"

namespace comps {

using platform::tbl;
using platform::Value;

namespace {

constexpr const char* kContinue = "art/global_assets/buttons/btn_continue.png";

// Null without an owner, so callers test the result before pausing or resuming.
std::shared_ptr<addons::addonEggPrefs> requests() {
    auto o = data::models::owner();
    return o ? o->eggPrefs : nullptr;
}

// Removes the first entry equal to v (from the end when last); true when one was removed.
bool removeValue(const Value& list, const Value& v, bool last = false, size_t within = 0) {
    if (!list.isTable()) return false;
    // Positions are 1-based, and within 0 means the whole list. With {3, 5, 3} and v 3, the first
    // match is at 1; with last the loop runs on and at ends as 3. A window of 6 on a list of 4 is
    // cut to 4.
    size_t n = list.length(), limit = within ? std::min(n, within) : n;
    int at = 0;
    for (size_t i = 1; i <= limit; ++i)
        if (list[static_cast<int>(i)] == v) {
            at = static_cast<int>(i);
            if (!last) break;
        }
    if (!at) return false;
    list.table()->remove(at);
    return true;
}

// Uses the same window as removeValue, so a test here and a removal there with equal arguments
// look at the same entries.
bool contains(const Value& list, const Value& v, size_t within = 0) {
    if (!list.isTable()) return false;
    size_t n = list.length(), limit = within ? std::min(n, within) : n;
    for (size_t i = 1; i <= limit; ++i)
        if (list[static_cast<int>(i)] == v) return true;
    return false;
}

// Puts an empty list under the key when there is none, or when something other than a table is
// there, and hands back the stored list, so an append through the result lands in the record.
Value listOf(const Value& record, const char* key) {
    if (!record[key].isTable()) record.set(key, platform::arr({}));
    return record[key];
}

// Empty without a user or a name; recordSharedEgg reads an empty name as "not the owner".
std::string userName(const std::shared_ptr<data::models::modelUser>& user) {
    return user ? user->data.path("nestara.userName").toString("") : "";
}

}  // namespace

// Options win over the session for both egg and house. Returns false before anything is added to
// gui when there is no egg or no creature for it; init depends on egg and critter being set once
// built is true.
bool dialogHatch::createBody(const Value& options) {
    bg->setAlpha(0);  // invisible, still catching every touch
    egg = options["egg"].as<data::models::modelEgg>();
    if (!egg) egg = data::models::appSession()["egg"].as<data::models::modelEgg>();
    house = options["house"].as<data::models::modelHouse>();
    if (!house) house = data::models::sessionHouse();
    instahatch = options["instahatch"].truthy();
    critter = egg ? data::critters::getCritterFromEgg(egg.get(), true) : nullptr;
    if (!critter) {
        Log::error("Cannot find critter!");
        return false;
    }
    gui->insert(critter->ui);
    critter->ui->setVisible(false);
    // Stored as a platform::Object so that as<comps::critter>() can get it back; teardown compares
    // that with its own creature before clearing the key.
    data::models::appSession().set("critter", Value(std::static_pointer_cast<platform::Object>(critter)));
    // The creature becomes the avatar during the tutorial and at the first hatch.
    becomeAvatar();
    egg->unwatch();
    // An invisible "ok" button is the single entry of buttons. If it can't be made, buttons stays
    // as it was and the body still counts as built.
    auto hidden = popups::kit::GameButton::create(tbl({{"defaultFile", kContinue}, {"overFile", kContinue}}));
    if (hidden) {
        hidden->key = "ok";
        hidden->setVisible(false);
        gui->insert(hidden);
        buttons = {hidden};
    }
    return true;
}

// The order of the steps matters: the listener must exist before HATCHED_EVENT is sent, the count
// must be finished before the unlocks are handed to the scene, and the scores are read before the
// scene and script that use them are made.
void dialogHatch::init(const Value& options) {
    name = "dhatch";
    dialogBase::init(options);
    // Everything below uses egg without a null test, so a dialog whose body was refused has to
    // stop here.
    if (!built) return;
    data::models::appSession().set("room", Value());
    // The egg whose hatch plays (the exerciser's report names it: a paid hatch under way).
    data::models::appSession().set(kHatchingKey, Value(egg->_id));
    if (auto& audio = addons::addonAudio::service()) {
        audio->loadStream("bgm_minigame_fast");
        for (const char* s : {"hatchrewards_start_amb", "hatchrewards_explosion", "hatchrewards_congrats_text",
                              "hatchrewards_sub_text", "hatchrewards_hatchreward_text", "hatchrewards_grade_badge",
                              "hatchrewards_coin_reward", "hatchprogression_explosion", "hatchrewards_egg_shake"})
            audio->loadSound(s);
        // Channel 1 is faded here and stopped for good in finishHatch.
        audio->fadeOut(tbl({{"channel", 1}, {"time", data::models::tuning("AUDIO_FADE_TIME", 1000)}}));
    }
    // Items unlocked by the badges this hatch completes.
    std::weak_ptr<dialogHatch> weak = std::static_pointer_cast<dialogHatch>(shared_from_this());
    // Holds the dialog weakly, as the runtime keeps the listener and would otherwise keep the
    // dialog alive; teardown removes it by its id.
    badgeListener_ = platform::runtime().addEventListener("evtAchBadgeComplete", [weak](const Value& e) -> Value {
        auto d = weak.lock();
        Value badges = platform::modules().loaded("AchievementData")["badges"];
        Value def = badges.isTable() ? badges[e["badge"]] : Value();
        // Takes only badges of type "unlock" that list HATCHED_EVENT among their callbacks. Other
        // badges completed while the dialog is up add nothing to the unlocks.
        if (!d || !def.isTable() || def["type"] != Value("unlock") || !def["eventCallbacks"][HATCHED_EVENT].truthy())
            return {};
        Value rewards = def["rewards"];
        for (size_t i = 1; rewards.isTable() && i <= rewards.length(); ++i) {
            std::string item = rewards[static_cast<int>(i)]["item"].toString("");
            d->unlockedHatchItems.insert(item);
            Log::info("dialogHatch:init() - UNLOCKED: {}", item);
        }
        return {};
    });
    // Counted once an egg: a hatch played again after a kill (its egg still in the house) tallies
    // nothing and tells the badges nothing a second time. The mark reaches the file in this
    // frame's write, with what the count changed (badge progress, their charms).
    const bool counted = egg->data[kCountedMark].truthy();
    // What the count unlocked is kept with the mark, so a hatch played again shows the same unlocks.
    if (!counted) {
        // The badge listener fills unlockedHatchItems while HATCHED_EVENT is being dispatched,
        // which is why the set can be copied into the record right after it.
        egg->tallyGrades(true);
        platform::runtime().dispatchEvent(tbl({{"name", HATCHED_EVENT}, {"egg", Value(egg)}}));
        egg->data.set(kCountedMark, true);
        Value kept = platform::arr({});
        // The set drops duplicates and is walked in sorted order; a replay reads the list back
        // into a set, so the order in the record carries no meaning.
        for (const auto& item : unlockedHatchItems) kept.table()->append(Value(item));
        egg->data.set(kUnlocksKey, kept);
        egg->persistChange();
    } else {
        Log::info("dialogHatch: the hatch of {} was counted before; it plays without counting", egg->_id);
        // Entries that are not strings are skipped, and a record without the list simply leaves
        // the unlocks empty.
        Value kept = egg->data[kUnlocksKey];
        for (size_t i = 1; kept.isTable() && i <= kept.length(); ++i)
            if (Value item = kept[static_cast<int>(i)]; item.isString()) unlockedHatchItems.insert(item.str());
    }
    auto user = data::models::sessionUser();
    Value slot = egg->data["slot"];
    // The referral list is tested before it is changed. The slot leaves the other two lists at its
    // first match but the referral list at its last: slot 4 in {4, 2, 4} leaves {4, 2}.
    if (user && contains(user->data["referralBaskets"], slot)) {
        removeValue(user->data["baskets"], slot);
        removeValue(user->data["goldenBaskets"], slot);
        removeValue(user->data["referralBaskets"], slot, true);
        user->dirty = true;
    }
    if (egg->data["isMultiplayer"].truthy()) recordSharedEgg();
    if (user) {
        // The feed entry depends on counted like the grades do, so a replayed hatch is not
        // announced again.
        Value nestara = user->data["nestara"];
        if (nestara.isTable() && !counted)
            listOf(nestara, "myFeed").table()->append(tbl({{"TS", data::models::modelEgg::now()}, {"ACT", "hatched"}}));
        user->dirty = true;
    }
    // Runs before getFinalScores below, so the tutorial's marks are in place when the scores are
    // read.
    if (!data::models::tutorialDone()) egg->setMaxScores();
    // Looks at the first six entries of both lists only. A slot that stands at position 7 of
    // rentedBaskets fails the test, and neither list changes.
    if (user && contains(user->data["rentedBaskets"], slot, 6)) {
        removeValue(user->data["rentedBaskets"], slot, false, 6);
        removeValue(user->data["baskets"], slot, false, 6);
        user->dirty = true;
    }
    Value scores = egg->getFinalScores();
    // Kept from opening to finishHatch, so the sum paid out is the one the scene was given to
    // show.
    rewardTable = scores["reward"];
    scriptargs = Value(platform::Table::make());
    // The scene gets this as a plain host pointer without ownership; teardown destroys the scene,
    // which drops the pointer, before the dialog goes.
    scene = hatch::hatchscene::create(tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(gui))},
                                           {"egg", Value(egg)},
                                           {"badge", scores["entry"]},
                                           {"rewards", scores["reward"]},
                                           {"critter", Value(std::static_pointer_cast<platform::Object>(critter))},
                                           {"unlocks", unlocksSet()}}),
                                      this);
    // The scene must be in scriptargs before the player is created with that table. teardown later
    // sets "cancel" in it as well.
    scriptargs.set("scene", Value(std::static_pointer_cast<platform::Object>(scene)));
    process = tutorial::scriptplayer::create({hatch::hatchScript}, tbl({{"scriptargs", scriptargs}}));
    // finishHatch resumes the requests after it has changed the view.
    if (auto r = requests()) r->pauseRequests();
    moveShareButton(true);
}

// Gives up once the tutorial is done and hatchedeggs has an entry. With the tutorial done and
// hatchedeggs empty the avatar is set; with one egg in it the player's avatar stays. It is called
// from createBody, ahead of the count in init.
void dialogHatch::becomeAvatar() {
    auto user = data::models::sessionUser();
    if (!user || !critter || !user->data.isTable()) return;
    Value hatched = user->data.path("encyc.hatchedeggs");
    bool none = true;
    // Walks the table rather than asking for its length, so an entry under any key counts.
    if (hatched.isTable()) hatched.table()->forEach([&](const Value&, const Value&) { none = false; });
    if (data::models::tutorialDone() && !none) return;
    const int avatar = data::icons::avatarForCreature(critter->def["id"].toString(""));
    if (avatar == 0) return;  // no icon of this creature: the avatar stays
    if (!user->data["nestara"].isTable()) user->data.set("nestara", tbl({}));
    user->data["nestara"].set("avatarIcon", static_cast<double>(avatar));
    user->dirty = true;
}

// Inserting the group into another layer takes it out of the one it was in, so position runs after
// the insert in both directions. If the target layer is missing, the group stays where it is.
void dialogHatch::moveShareButton(bool intoPopups) {
    auto app = game::context();
    if (!app || !app->sharesheet || !app->sharesheet->group) return;
    auto& share = *app->sharesheet;
    if (intoPopups) {
        if (auto layer = popups::activeLayer()) layer->insert(share.group);
        share.position();
        return;
    }
    share.hide();
    if (app->tutorial && app->tutorial->layer) app->tutorial->layer->insert(share.group);
    share.position();
}

// Gives a table such as {hat = true}, of which the scene uses the keys. Nil when nothing was
// unlocked, which the scene takes as no unlocks at all.
Value dialogHatch::unlocksSet() const {
    if (unlockedHatchItems.empty()) return {};
    Value set = Value(platform::Table::make());
    for (const auto& item : unlockedHatchItems) set.set(item, true);
    return set;
}

// The current owner sends the egg's last state and, once that is answered, the delete; any other
// player sends just the delete. The callbacks hold the user weakly and not the dialog, so an
// answer may arrive after the dialog has closed.
void dialogHatch::recordSharedEgg() {
    // teardown starts these timers again.
    online::cancelMultiplayerUpdateTimers();
    egg->addToActivityFeed(data::models::tuning("MP_ACTIVITY_HATCHED", 19));
    auto user = data::models::sessionUser();
    std::string me = userName(user);
    std::weak_ptr<data::models::modelUser> weakUser = user;
    Value del = tbl({{"UN", egg->data["MultiplayerCreator"]}, {"CEID", egg->data["MultiplayerId"]}, {"localUser", me}});
    // A delete that is not known done goes to the retry list, never lost.
    auto sendDelete = [weakUser, del] {
        online::socialActionDeleteMultiplayerEgg(del, [weakUser, del](const Value& r) {
            // An answer without a result code is read as kResultInvalidInitialization, so the
            // delete is kept for a later try.
            int code = static_cast<int>(r["resultcode"].toNumber(data::nestara::kResultInvalidInitialization));
            if (code == data::nestara::kResultUsersStillInList || code == data::nestara::kResultMultiplayerEggDeleted) return;
            if (auto u = weakUser.lock()) {
                listOf(u->data, "MultiEggDeleteList").table()->append(del);
                u->dirty = true;
            }
        });
    };
    // The empty test is needed: without a user me is "", which would equal the "" of an egg that
    // has no currentOwner.
    if (!me.empty() && egg->data["currentOwner"].toString("") == me) {
        // The status is set before the deep copy so that the update carries "hatched". The copy
        // also keeps later changes to the egg out of an update waiting in the retry list.
        egg->setStatus("hatched");
        Value update = tbl({{"CEID", egg->data["MultiplayerId"]},
                            {"UN", egg->data["MultiplayerCreator"]},
                            {"MultiEggData", Value(egg->data.table()->deepCopy())},
                            {"MultiEggFeed", egg->data["MultiEggFeed"]}});
        online::socialActionUpdateMultiplayerEgg(update, [weakUser, update, sendDelete](const Value& r) {
            // A missing code counts as a failure and queues the update. The delete follows either
            // way, so a failed update doesn't hold it back.
            if (r["resultcode"].toNumber(-1) != data::nestara::kResultSuccess) {
                if (auto u = weakUser.lock()) {
                    listOf(u->data, "MultiEggUpdateList").table()->append(update);
                    u->dirty = true;
                }
            }
            sendDelete();
        });
    } else {
        sendDelete();
    }
    // Zero means no block was recorded. A block at 1000000 brings the reminder from 1086401 on; at
    // 1086400 the difference is exactly 86400 and nothing is sent.
    double blocked = user ? user->data.path("nestara.eventFilters.mpInvitesBlockAllTimeStamp").toNumber(0) : 0;
    if (blocked != 0 && data::models::modelEgg::now() - blocked > 86400)
        platform::runtime().dispatchEvent(tbl({{"name", "evtUnblockMultiplayerReminder"}}));
}

// Called by finishHatch after closing, so it works on the egg it is given and not on the dialog's
// members.
void dialogHatch::completeInstaHatch(const std::shared_ptr<data::models::modelEgg>& theEgg) {
    Value product;
    if (auto app = game::context(); app && app->items) {
        if (!app->items->isLoaded("store")) app->items->load(std::vector<std::string>{"store"});
        product = app->items->getRecord(INSTAHATCH_PRODUCT, "store");
    }
    if (!product.isTable()) Log::error("dialogHatch: the store has no \"{}\"", INSTAHATCH_PRODUCT);
    // A price in charms goes before one in coins: charms 5 takes 5 charms even when cost is set
    // too. Without a store record the price is 0 and the hatch still goes through.
    bool inCharms = product["charms"].isNumber();
    double price = inCharms ? product["charms"].toNumber() : product["cost"].toNumber(0);
    theEgg->applyItem(tbl({{"id", "instahatch"}}));
    auto user = data::models::sessionUser();
    // The insta-hatch button takes the price at its confirmation and marks the egg.
    const bool paid = theEgg->data["instaHatchPaid"].truthy();
    // Clearing the mark uses up the earlier payment, and the charge below is skipped for this
    // hatch.
    if (paid) {
        theEgg->data.set("instaHatchPaid", Value());
        theEgg->dirty = true;
    }
    if (user && !paid) {
        if (inCharms) user->adjustCharms(tbl({{"charms", -price}}));
        else user->adjustCoins(tbl({{"coins", -price}}));
    }
    auto house = data::models::sessionHouse();
    // Sent after the charge, so the coins and charms reported are the balances left over. The cost
    // is the store price even if it was taken earlier.
    data::models::analytics("purchase", tbl({{"item", INSTAHATCH_PRODUCT},
                                             {"cost", price},
                                             {"quantity", 1},
                                             {"coins", user ? user->getCoins() : 0},
                                             {"charms", user ? user->getCharms() : 0},
                                             {"housecoins", house ? house->getCoins() : 0}}));
    platform::runtime().dispatchEvent(tbl({{"name", "evtCharmPurchaseComplete"}}));
}

// The destroyed test makes a second call do nothing, so a repeated continue can't charge or pay
// again.
void dialogHatch::finishHatch() {
    if (destroyed()) return;
    // Closing destroys the dialog: everything the finish needs is taken first.
    auto self = std::static_pointer_cast<dialogHatch>(shared_from_this());
    auto theEgg = egg;
    auto theHouse = house;
    bool insta = instahatch;
    Value rewards = rewardTable;
    addons::addonDialog::closeDialog(Value(id));
    if (insta) completeInstaHatch(theEgg);
    data::models::appSession().set("egg", Value(theEgg));
    auto user = data::models::sessionUser();
    if (user && theHouse) user->setHouse(theHouse);
    // During the tutorial nothing is paid and the mark stays unset.
    if (data::models::tutorialDone() && !theEgg->data["hatchRewardsGiven"].truthy()) {
        double total = 0;
        Log::debug("Hatch rewards:");
        for (const char* k : {"hatch", "care", "teamwork", "golden", "enchanted"}) {
            // A reward missing from the table counts as 0: hatch 100 and care 50 with nothing else
            // pays 150 in one adjustment.
            double a = rewards[k]["amount"].toNumber(0);
            Log::debug("{}: {}", k, a);
            total += a;
        }
        Log::debug("total: {}", total);
        user->adjustCoins(tbl({{"coins", total}}));
        theEgg->data.set("hatchRewardsGiven", true);
        theEgg->dirty = true;
    }
    if (auto& audio = addons::addonAudio::service()) audio->stop(Value(1));
    util::shell::gotoView("views.vBackyard", tbl({{"egg", Value(theEgg)}}));
    if (auto r = requests()) r->resumeRequests();
}

void dialogHatch::update() {
    dialogBase::update();
    // Null until init has made it and again after teardown.
    if (scene) scene->update();
}

// Tests each part before use, since a refused dialog has neither scene nor script. The cancel flag
// goes up first so that the script can see it before the player and then the scene are destroyed.
void dialogHatch::teardown() {
    if (scriptargs.isTable()) scriptargs.set("cancel", true);
    if (badgeListener_) platform::runtime().removeEventListener(badgeListener_);
    badgeListener_ = 0;
    // init moves the button only when built, so it is moved back under the same condition.
    if (built) moveShareButton(false);
    if (process) process->destroy();
    if (scene) scene->destroy();
    process = nullptr;
    scene = nullptr;
    // The hatch's own creature goes with it (the backyard draws its own of the egg), also when
    // the hatch is left midway or the game quits.
    if (egg && data::models::appSession()[kHatchingKey] == Value(egg->_id)) data::models::appSession().set(kHatchingKey, Value());
    if (critter) {
        Value session = data::models::appSession();
        // Leaves the key alone if another creature has been put there in the meantime.
        if (session["critter"].as<comps::critter>() == critter) session.set("critter", Value());
        critter->destroy();
    }
    critter = nullptr;
    // Runs for every hatch dialog, whether or not recordSharedEgg stopped the timers.
    online::createMultiplayerUpdateTimers();
    dialogBase::teardown();
}

void registerHatchDialog() {
    auto& reg = qvl1000::classes();
    // The test lets this be called more than once without adding the class again.
    if (!reg.has(dialogHatch::kModulePath)) reg.add<dialogHatch>(dialogHatch::kModulePath);
}

namespace {
const DialogKind kKind(registerHatchDialog);
}  // namespace

}  // namespace comps

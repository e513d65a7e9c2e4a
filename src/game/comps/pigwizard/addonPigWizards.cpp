/*
 * Runs the wizard's visits, from the event that earns one to his flight away. The user's data
 * stores one active visit and a queue; listeners added by setUp fill them, and a tutorial rule
 * calls present when the house scene opens or a move ends. present takes the visit from
 * chooseVisit, has initWizard build its pages and sprite, and flies him in or just shows him. A
 * tap on him starts nextPage and openPage, which walk the pages by the members eventDef,
 * pagenumber, choice and popup. After the last page onPopupClose settles the record, brings up the
 * next queued visit and sends him off.
 */
#include "game/comps/pigwizard/addonPigWizards.h"

#include <algorithm>
#include <ctime>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/nhoodScene.h"
#include "game/addons/addonAchievementTracker.h"
#include "game/addons/addonAudio.h"
#include "game/addons/addonTutorial.h"
#include "game/comps/pigwizard/pigWizardActions.h"
#include "game/comps/hud/sharesheetbutton.h"
#include "game/comps/pigwizard/pigWizardObjects.h"
#include "game/data/tuning/balancing.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/comps/shelf/menus/shelfmenu.h"
#include "game/widgets/popups/base.h"
#include "game/util/l10n.h"
#include "game/util/random.h"
#include "game/widgets/button.h"
#include "platform/core/engine.h"
#include "platform/core/modules.h"
#include "platform/core/seams.h"
#include "platform/display/sprite.h"

namespace addons {

using platform::arr;
using platform::tbl;
using platform::Value;
namespace actions = comps::pigWizardActions;

namespace {

std::shared_ptr<data::eggmanager> manager() {
    auto app = game::context();
    return app ? app->manager : nullptr;
}
// Without a manager the fallback is returned, and setLs drops its write, so a flag set at such a
// time reads as unset later.
Value ls(const std::string& key, const Value& fallback = {}) {
    auto m = manager();
    return m ? m->getLSItem(key, fallback) : fallback;
}
void setLs(const std::string& key, const Value& v) {
    if (auto m = manager()) m->setLSItem(key, v);
}
void analytics(const std::string& event, const Value& data) {
    if (auto app = game::context()) app->AT(event, data);
}
double B(const char* key, double fallback) { return data::balancing::number(key, fallback); }
Value Bvalue(const char* key) { return data::models::tuningValue(key); }
void play(const char* name) {
    if (auto& audio = addonAudio::service()) audio->play(name);
}
void saveUser() {
    if (auto u = data::models::sessionUser()) u->save(true);
}
// The visit under way has paid (or answered what it asks): the mark goes to the file with the
// payout, so a visit cut by a kill is not played again promising what it no longer pays.
constexpr const char* kPaidMark = "paid";
// Only a named active visit takes the mark. It has to be set before saveUser so that one save
// holds both the payout and the mark; setUp reads it at the next start.
void markVisitPaid() {
    Value r = addonPigWizards::record();
    if (r.isTable() && r["activeEvent"]["name"].isString()) r["activeEvent"].set(kPaidMark, true);
}
// The giveaway's keys: the eligibility flag and the collected mark.
std::string giveawayId() {
    const Value id = Bvalue("GIVEAWAY_ID");
    // A number 7 gives "7", so the keys become "flag7" and "giveaway7". Any other type than number
    // or string gives an empty id, which chooseVisit takes as no giveaway.
    if (id.isNumber()) return std::to_string(static_cast<long long>(id.toNumber()));
    return id.isString() ? id.str() : "";
}

// mktime carries a day the month does not have into the next one: 29 February in a common year
// becomes 1 March. The -1 lets it work out daylight saving for that date itself.
double localMidnight(int year, int month, int day) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_isdst = -1;
    return static_cast<double>(std::mktime(&t));
}

// The speech page's box ends this far above the screen's bottom edge.
constexpr double kPageBottom = 70;

}  // namespace

bool addonPigWizards::heldBack() { return data::models::appSession()["hidePigWizard"].truthy(); }

// ---- The stored visit ----

std::string addonPigWizards::next(const std::string& state, Change change) {
    // A visit normally goes from "" to "triggered", to "seen" once he has flown in, and back to
    // "triggered" when a house move or another visit's end means he must fly in again.
    struct Row { const char* from; Change change; const char* to; };
    // "*": any state. The table is the whole life of the stored visit.
    static const Row rows[] = {
        {"", Change::Triggered, "triggered"},       {"triggered", Change::FlewIn, "seen"},
        {"seen", Change::FlewIn, "seen"},           {"seen", Change::HouseMoved, "triggered"},
        {"seen", Change::OtherVisitEnded, "triggered"}, {"*", Change::OwnVisitEnded, ""},
        {"*", Change::Invalid, ""},
    };
    for (const Row& r : rows)
        if (r.change == change && (std::string(r.from) == "*" || state == r.from)) return r.to;
    // A change without a row leaves the state alone: a house move while still "triggered" changes
    // nothing, as he has yet to fly in.
    return state;
}

// Nil without a session user, so callers test isTable first. Otherwise missing parts are created
// and put into the user's data, and callers can index activeEvent and queue without further
// checks. It does not mark the user dirty; whoever changes the record does that or saves.
Value addonPigWizards::record() {
    auto user = data::models::sessionUser();
    if (!user || !user->data.isTable()) return {};
    Value r = user->data["pigWizardEvents"];
    if (!r.isTable()) {
        r = tbl();
        user->data.set("pigWizardEvents", r);
    }
    if (!r["activeEvent"].isTable()) r.set("activeEvent", tbl());
    if (!r["queue"].isTable()) r.set("queue", arr());
    return r;
}

// Appends without looking for the same name; a caller that wants a visit only once has to check
// the active visit and the queue itself, as the badge listener in setUp does.
void addonPigWizards::pushQueue(const std::string& name) {
    Value r = record();
    if (!r.isTable()) return;
    r["queue"].table()->append(Value(name));
    if (auto u = data::models::sessionUser()) u->dirty = true;
}

// Overwrites whatever visit is active, so callers finish or clear that one first. Indices start at
// 1: a queue of a, b, c makes a the active visit in state "triggered" and leaves b, c. An empty
// queue changes nothing, which is why callers clear activeEvent themselves.
void addonPigWizards::popQueue() {
    Value r = record();
    if (!r.isTable() || r["queue"].length() == 0) return;
    const Value first = r["queue"][1];
    std::vector<Value> rest;
    for (size_t i = 2; i <= r["queue"].length(); ++i) rest.push_back(r["queue"][static_cast<int>(i)]);
    Value q = arr();
    for (auto& v : rest) q.table()->append(v);
    r.set("queue", q);
    r.set("activeEvent", tbl({{"name", first}, {"state", next("", Change::Triggered)}}));
    if (auto u = data::models::sessionUser()) u->dirty = true;
}

void addonPigWizards::trigger(const std::string& name) {
    Value r = record();
    if (!r.isTable()) return;
    // A missing name means no visit is active and the new one takes the place at once; otherwise
    // it waits its turn in the queue.
    if (r["activeEvent"]["name"].isNil()) r.set("activeEvent", tbl({{"name", name}, {"state", next("", Change::Triggered)}}));
    else pushQueue(name);
    if (auto u = data::models::sessionUser()) u->dirty = true;
}

std::vector<std::string> addonPigWizards::getBadgesForEvent() {
    std::vector<std::pair<double, std::string>> found;
    auto user = data::models::sessionUser();
    const Value a = user ? user->data["achievements"] : Value();
    if (a.isTable())
        a.table()->forEach([&](const Value& id, const Value& rec) {
            if (rec.isTable() && rec["state"] == Value("completed")) found.emplace_back(rec["completionDate"].toNumber(0), id.toString());
        });
    // Oldest completion first, which becomes the order of the ceremony's pages. Badges without a
    // date count as 0 and come first; equal dates keep the order in which the table gave them.
    std::stable_sort(found.begin(), found.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<std::string> out;
    for (auto& [t, id] : found) out.push_back(id);
    return out;
}

const Value& addonPigWizards::dataVisits() {
    // Loaded on the first call and kept. A failed load leaves an empty list rather than nil, so it
    // is logged once and not tried again.
    static Value table;
    if (table.isNil()) {
        std::string err;
        table = platform::modules().require("data.pigWizardEvents", &err);
        if (table["data"].isTable()) table = table["data"];
        if (!table.isTable()) {
            Log::error("pigwizards: no visits \"data.pigWizardEvents\": {}", err);
            table = arr();
        }
#if HW_SEAM_CHECKS
        // A visit names the event that brings it and its own fields: a name no declaration has
        // refuses the visit.
        Value kept = arr();
        for (size_t i = 1; i <= table.length(); ++i) {
            const Value v = table[static_cast<int>(i)];
            if (!v.isTable()) continue;
            const std::string who = "pig wizard visit \"" + v["name"].toString() + "\" (data.pigWizardEvents)";
            bool ok = platform::seams::eventNamed(v["event"].toString(), who);
            v.table()->forEach([&](const Value& k, const Value&) {
                // The check stands before "&& ok" so that it runs for each named field even after
                // one has failed; the other way round, the first bad name would hide the rest.
                if (k.isString()) ok = platform::seams::optionOf("pigwizard.visit", k.str(), who) && ok;
            });
            if (ok) kept.table()->append(v);
        }
        table = kept;
#endif
    }
    return table;
}

// ---- Birthdays ----

bool addonPigWizards::usableBirthDate(const Value& month, const Value& day) {
    // No date at all is an ordinary case and passes silently, while a half-filled or senseless one
    // is logged below. Day 31 is accepted for every month, since localMidnight carries the surplus
    // over.
    if (month.isNil() && day.isNil()) return false;
    const double m = month.toNumber(0), d = day.toNumber(0);
    if (!month.isNumber() || !day.isNumber() || m != static_cast<int>(m) || d != static_cast<int>(d) || m < 1 || m > 12 || d < 1 || d > 31) {
        Log::warn("pigwizards: the birth date {}/{} of the online record is no date; no birthday visit", month.toString(), day.toString());
        return false;
    }
    return true;
}

// The window ends at New Year at the latest, because chooseVisit looks up the gift under the
// current year. For 31 December and 172800 seconds, the plain end would be 2 January 00:00; it is
// cut to 1 January 00:00.
std::pair<double, double> addonPigWizards::birthdayWindow(int year, int month, int day, double duration) {
    const double start = localMidnight(year, month, day);
    const double yearEnd = localMidnight(year + 1, 1, 1);
    return {start, std::min(start + duration, yearEnd)};
}

Value addonPigWizards::birthdayGift(size_t collectedYears, const Value& gifts) {
    const size_t m = gifts.isTable() ? gifts.length() : 0;
    if (m == 0) return {};
    // The gifts go round in a circle: with 3 gifts and 4 years collected, 4 % 3 + 1 = 2 picks the
    // second. The return above also keeps an empty list from dividing by zero.
    return gifts[static_cast<int>(collectedYears % m + 1)];
}

// ---- Set-up ----

void addonPigWizards::setUp() {
    // Needs a controller already owned by a shared pointer, so this cannot run from its
    // constructor.
    std::weak_ptr<addonPigWizards> weak = std::static_pointer_cast<addonPigWizards>(shared_from_this());
    auto& rt = platform::runtime();
    const Value visits = dataVisits();
    for (size_t i = 1; i <= visits.length(); ++i) {
        const Value v = visits[static_cast<int>(i)];
        const std::string name = v["name"].toString();
        // The stored flag makes each of these visits come once: the listener sets it after
        // triggering, and from then on no listener is added for that name.
        if (ls(name, 0).toNumber(0) >= 1) continue;
        const platform::ListenerId id = rt.addEventListener(v["event"].toString(), [weak, name](const Value&) -> Value {
            auto s = weak.lock();
            if (!s) return {};
            trigger(name);
            setLs(name, 1);
            for (auto it = s->dataListeners_.begin(); it != s->dataListeners_.end(); ++it)
                if (it->first == name) {
                    // Removed after this dispatch: the runtime is walking its listeners now.
                    const platform::ListenerId lid = it->second;
                    platform::engine().timers.performWithDelay(1, [lid](const Value&) { platform::runtime().removeEventListener(lid); });
                    // erase invalidates the iterator, so the loop must be left straight after it.
                    s->dataListeners_.erase(it);
                    Log::info("Removed event handler for {}", name);
                    break;
                }
            return {};
        });
        dataListeners_.emplace_back(name, id);
    }
    listeners_.push_back(rt.addEventListener("evtAchBadgeComplete", [](const Value& e) -> Value {
        const Value def = addonAchievementTracker::badges()[Value(e["badge"].toString())];
        if (!def.isTable() || def["type"].toString("badge") != "badge") return {};
        Value r = record();
        if (!r.isTable()) return {};
        // One ceremony shows all the badges completed by the time it is built, so a second one,
        // active or queued, would have nothing of its own to present.
        if (r["activeEvent"]["name"] == Value(kCeremony)) return {};
        for (size_t i = 1; i <= r["queue"].length(); ++i)
            if (r["queue"][static_cast<int>(i)] == Value(kCeremony)) return {};
        trigger(kCeremony);
        return {};
    }));
    // A house move sends the waiting wizard off: he flies in again once the move has ended.
    listeners_.push_back(rt.addEventListener("evtMovingAnimationCompleted", [](const Value&) -> Value {
        Value r = record();
        if (r.isTable() && r["activeEvent"]["state"].isString())
            r["activeEvent"].set("state", next(r["activeEvent"]["state"].str(), Change::HouseMoved));
        return {};
    }));

    if (auto app = game::context(); app && app->tutorial) {
        Value rule = tbl({{"name", kRule}, {"event", arr({"evtViewOpened", "evtMovingAnimationCompleted"})}, {"view", "vNhood"}, {"nestara", false}});
        rule.set("action", platform::fn([weak](const platform::Args& a) -> Value {
                     auto s = weak.lock();
                     // The scene comes as the first argument or, failing that, from the current
                     // view; if neither is a house scene, nothing is presented.
                     auto scene = a.empty() ? nullptr : std::dynamic_pointer_cast<game::NhoodScene>(a[0].object());
                     if (!scene)
                         if (auto app2 = game::context()) scene = std::dynamic_pointer_cast<game::NhoodScene>(app2->currentView);
                     if (s && scene) s->present(scene);
                     return {};
                 }));
        app->tutorial->registerHandlers(arr({rule}));
    }

    // The stored visit as it was left: a ceremony with nothing to present, or a name no visit has,
    // is cleared and the queue goes on.
    Value r = record();
    if (!r.isTable()) return;
    const Value active = r["activeEvent"]["name"];
    bool known = false;
    // Birthday and giveaway are missing from this test because chooseVisit returns them without
    // storing them as the active visit.
    for (size_t i = 1; i <= visits.length(); ++i) known = known || visits[static_cast<int>(i)]["name"] == active;
    const bool emptyCeremony = active == Value(kCeremony) && getBadgesForEvent().empty();
    // A visit that paid before the game was left is over: it would only promise again.
    const bool paid = r["activeEvent"][kPaidMark].truthy();
    if (paid) Log::info("pigwizards: the visit {} paid before the game was left; it is over", active.toString(""));
    if (paid || emptyCeremony || (active.isString() && active != Value(kCeremony) && !known)) {
        // Cleared first, because popQueue leaves the record as it is when nothing is queued and
        // the stale visit would then stay.
        r.set("activeEvent", tbl());
        popQueue();
    }
}

// The listeners hold the controller weakly and do nothing once it is gone; they are not removed
// here, since the controller may outlive the event runtime at the program's exit.
addonPigWizards::~addonPigWizards() = default;

// ---- The rule ----

std::pair<std::string, std::string> addonPigWizards::chooseVisit() {
    // The order decides who comes: birthday, then giveaway, then the stored visit, which stays in
    // the record untouched and waits. This is more than a query: a birthday raises the seen count
    // and sets birthdayYear_, so call it once for each showing.
    auto user = data::models::sessionUser();
    if (!user) return {};
    const Value nestara = user->data["nestara"];
    const Value month = nestara["birthMonth"], day = nestara["birthDay"];
    const double now = platform::engine().clock.wallSeconds();
    const int year = platform::localDate(now).year;
    Value years = user->data["collectedGiftYears"];
    bool collected = false;
    // A year already in the list rules out the birthday for the rest of that year, even while its
    // window is still open.
    for (size_t i = 1; years.isTable() && i <= years.length(); ++i) collected = collected || years[static_cast<int>(i)].toNumber() == year;
    if (usableBirthDate(month, day) && !collected) {
        const auto [start, end] = birthdayWindow(year, static_cast<int>(month.toNumber()), static_cast<int>(day.toNumber()),
                                                 B("BIRTHDAY_ZARU_DURATION", 172800));
        user->dirty = true;
        if (start <= now && now <= end) {
            user->data.set("birthdayWizardSeenCount", user->data["birthdayWizardSeenCount"].toNumber(0) + 1);
            birthdayYear_ = year;
            return {kBirthday, "triggered"};
        }
        // The window has passed with the wizard seen but the gift not taken. Setting the count to
        // nil after the report keeps later calls from sending it again.
        if (now > end && !user->data["birthdayWizardSeenCount"].isNil()) {
            analytics("birthdaygift", tbl({{"collectedGift", false}, {"wizardSeenCount", user->data["birthdayWizardSeenCount"]}}));
            user->data.set("birthdayWizardSeenCount", Value());
        }
    }
    const std::string id = giveawayId();
    // Needs the eligibility flag to be the number 1 and the collected mark still at 0; the mark is
    // set when the award page shows.
    if (!id.empty() && ls("flag" + id, 0) == Value(1) && ls("giveaway" + id, 0).toNumber(0) == 0) {
        user->dirty = true;
        return {kGiveaway, "triggered"};
    }
    const Value r = record();
    const Value a = r["activeEvent"];
    if (a["name"].isString() && a["state"].isString()) return {a["name"].str(), a["state"].str()};
    return {};
}

void addonPigWizards::present(const std::shared_ptr<game::NhoodScene>& scene) {
    if (heldBack() || !scene) return;
    const auto [name, state] = chooseVisit();
    if (name.empty() || state.empty()) return;
    Log::info("Initializing pig wizard for {} with state {}", name, state);
    initWizard(scene, name, state);
    if (!pigwizard) return;
    if (state == "triggered") {
        flyIn();
        Value r = record();
        // The change goes to the stored visit, even when the one flying in is a birthday or
        // giveaway. A stored visit marked "seen" that way is put back to "triggered" by
        // onPopupClose, so he still flies in for it.
        if (r.isTable() && r["activeEvent"]["state"].isString())
            r["activeEvent"].set("state", next(r["activeEvent"]["state"].str(), Change::FlewIn));
    } else {
        // A visit already seen has no flight: he stands at the landing point and fades in within
        // 100 ms.
        pigwizard->setPosition(landX, landY);
        pigwizard->setVisible(true);
        pigwizard->setAlpha(0);
        platform::TransitionOptions o;
        o.time = 100;
        platform::engine().transitions.to(pigwizard, {{"alpha", 1}}, o);
        pigwizard->setSequence("idle");
        pigwizard->play();
    }
}

// Needs landX and landY from initWizard. Two transitions run side by side, the fade for 300 ms and
// the move for the whole flight; the change from "fly" to "land" comes from the sprite listener,
// not from here.
void addonPigWizards::flyIn() {
    auto app = game::context();
    if (app && app->tutorial) app->tutorial->lockControls();
    const double T = B("PIG_WIZARD_FLY_IN_TIME", 2000);
    pigwizard->setPosition(-500, -500);
    pigwizard->setVisible(true);
    pigwizard->setAlpha(0);
    auto& tr = platform::engine().transitions;
    platform::TransitionOptions fade;
    fade.time = 300;
    tr.to(pigwizard, {{"alpha", 1}}, fade);
    pigwizard->setSequence("fly");
    pigwizard->play();
    platform::TransitionOptions move;
    move.time = T;
    tr.to(pigwizard, {{"x", landX}, {"y", landY}}, move);
    play("pig_wizard_fly_in");
    // The controls come back whatever happens to the scene meanwhile.
    platform::engine().timers.performWithDelay(T, [](const Value&) {
        if (auto a = game::context(); a && a->tutorial) a->tutorial->unlockControls();
    });
}

// ---- Preparing a visit ----

addonPigWizards::Page addonPigWizards::pageFrom(const Value& entry) {
    // An entry with accept or decline is a choice: it has no text of its own and only carries the
    // pages for either answer, each built by this same function. nextPage picks between them.
    Page p;
    if (entry["accept"].isTable() || entry["decline"].isTable()) {
        if (entry["accept"].isTable()) p.accept = std::make_shared<Page>(pageFrom(entry["accept"]));
        if (entry["decline"].isTable()) p.decline = std::make_shared<Page>(pageFrom(entry["decline"]));
        return p;
    }
    p.templ = entry["template"].toString("Ok");
    p.title = entry["title"].isString() ? L(entry["title"].str()) : "";
    p.body = entry["body"].isString() ? L(entry["body"].str()) : "";
    p.icon = entry["icon"].toString("default");
    auto rating = [](bool like, bool googlePlay) {
        return [like, googlePlay] {
            auto& s = data::shelfmenu::services();
            if (like) {
                if (s.openURL) s.openURL(Bvalue("likeUsURL").toString());
            } else if (s.openURL && s.rateUsURL) {
                s.openURL(s.rateUsURL());
            }
            // Paid with the flag, once: an answer given before (here or on the shelf) pays nothing.
            const char* flag = like ? "liked" : "reviewed";
            // Read before it is set, or the answer would always look like a repeated one.
            const bool already = ls(flag, false).truthy();
            setLs(flag, true);
            if (!already && !googlePlay)
                if (auto u = data::models::sessionUser()) u->adjustCharms(tbl({{"charms", B(like ? "likeUsEventReward" : "rateUsEventReward", 25)}}));
            markVisitPaid();
            saveUser();
            analytics(like ? "fb_incent" : "review_incent", tbl({{"accepted", true}}));
        };
    };
    const std::string ok = entry["ok"].toString(""), cancel = entry["cancel"].toString("");
    if (ok == "rateUsAccepted") p.ok = rating(false, false);
    if (ok == "rateUsGoogleAccepted") p.ok = rating(false, true);
    if (ok == "likeUsAccepted") p.ok = rating(true, false);
    // Declining is only reported: no flag is set and the visit is not marked as paid, so the offer
    // can still be taken up later.
    if (cancel == "rateUsDeclined") p.cancel = [] { analytics("review_incent", tbl({{"accepted", false}})); };
    if (cancel == "likeUsDeclined") p.cancel = [] { analytics("fb_incent", tbl({{"accepted", false}})); };
    if (ok == "transfer")
        p.ok = [] {
            // The stored mark allows one transfer; a second press or a later visit returns before
            // anything is added. Without stored amounts it gives 10 coins and 1 charm.
            if (ls("PigWizardTransferGiven", 0).toNumber(0) >= 1) return;
            const double coins = ls("zaririTransferCoins", 10).toNumber(10), charms = ls("zaririTransferCharms", 1).toNumber(1);
            setLs("PigWizardTransferGiven", 1);
            if (auto u = data::models::sessionUser()) {
                u->adjustCoins(tbl({{"coins", coins}}));
                u->adjustCharms(tbl({{"charms", charms}}));
            }
            markVisitPaid();
            saveUser();
            analytics("pz_transfer", tbl({{"coins", coins}, {"charms", charms}}));
        };
    return p;
}

// Only builds the pages; sounds, rewards and backgrounds that belong to a page sit in its
// functions and run when it is shown or its button pressed. A name that matches nothing comes back
// without pages, and the first tap then ends the visit.
addonPigWizards::Visit addonPigWizards::buildVisit(const std::string& name) {
    Visit v;
    v.name = name;
    auto digit = [] { return std::to_string(static_cast<int>(util::random(3))); };
    auto page = [](const char* templ, const std::string& body, const char* icon) {
        Page p;
        p.templ = templ;
        p.body = body;
        p.icon = icon;
        return p;
    };
    if (name == kCeremony) {
        v.wizard = "rezidida";
        if (auto& audio = addonAudio::service()) {
            audio->loadSound("achievement_sparkle_wipe");
            audio->loadSound("achievement_sparkle_wipe_out");
            audio->loadSound("achievement_granted");
        }
        Page intro = page("PigWizardNext", L("ACHIEVEMENT_EVENT_INTRO_0" + digit()), "default");
        // Makes the button handler in openPage run next without turning the page, so the next page
        // does not open over a background that is still coming in.
        intro.waitForCallback = true;
        intro.next = [] { actions::showBackground(tbl({{"waitForCallback", true}})); };
        v.pageinfo.push_back(intro);
        const auto badges = getBadgesForEvent();
        // One page for each badge: 3 badges give 5 pages with intro and outro. The spinner comes
        // with the first and goes with the last; a single badge is both.
        for (size_t i = 0; i < badges.size(); ++i) {
            const std::string id = badges[i];
            const Value def = addonAchievementTracker::badges()[Value(id)];
            Page p = page("PigWizardNext", def["eventText"].toString(), "default");
            const bool first = i == 0, last = i + 1 == badges.size();
            // Captures by value, since the loop's variables are gone when the page is shown. The
            // reward is paid on showing the page, not on its button.
            p.onShow = [id, def, first] {
                actions::showRewards(tbl({{"icon", def["icon"]}, {"rewards", def["rewards"]}, {"spinner", first}}));
                // Collected once: a badge no longer "completed" gives nothing again.
                if (auto app = game::context(); app && app->achievements && app->achievements->getBadgeState(id) == "completed") {
                    app->achievements->collectBadgeRewards(id);
                    setLs("badgesAttIcon", 3);
                    platform::runtime().dispatchEvent(tbl({{"name", "evtPigWizardBadgeCollected"}}));
                }
            };
            if (last) {
                p.waitForCallback = true;
                p.next = [] {
                    actions::hideRewards(tbl({{"hideSpinner", true}}));
                    actions::hideBackground(tbl({{"waitForCallback", true}}));
                };
            } else {
                p.next = [] { actions::hideRewards(tbl()); };
            }
            v.pageinfo.push_back(p);
        }
        v.pageinfo.push_back(page("PigWizardOk", L("ACHIEVEMENT_EVENT_OUTRO_0" + digit()), "default"));
        return v;
    }
    if (name == kBirthday || name == kGiveaway) {
        const bool birthday = name == kBirthday;
        v.wizard = birthday ? "birthday" : "zaru";
        Page intro = page("PigWizardNext", L(birthday ? "BIRTHDAY_EVENT_INTRO" : "FIRST_WEEK_EVENT_INTRO"), "default");
        intro.waitForCallback = true;
        intro.next = [birthday] {
            if (birthday) actions::showBirthdayBackground(tbl({{"waitForCallback", true}}));
            else actions::showGiveawayBackground(tbl({{"waitForCallback", true}}));
        };
        Page award = page("PigWizardNext", L(birthday ? "BIRTHDAY_EVENT_AWARD_ITEMS" : "FIRST_WEEK_EVENT_AWARD_ITEMS"), "celebrate");
        award.waitForCallback = true;
        // The year is fixed when the visit is built, so the gift is booked under the year whose
        // window was open, even if the page is reached after New Year.
        const int year = birthdayYear_;
        award.onShow = [birthday, year] {
            auto user = data::models::sessionUser();
            if (!user) return;
            if (birthday) {
                Value years = user->data["collectedGiftYears"];
                if (!years.isTable()) {
                    years = arr();
                    user->data.set("collectedGiftYears", years);
                }
                for (size_t i = 1; i <= years.length(); ++i)
                    if (years[static_cast<int>(i)].toNumber() == year) return;  // given already
                // Has to come before the append below, since the number of years already collected
                // picks the gift: the first birthday has 0 and gets gift 1.
                const Value gift = birthdayGift(years.length(), Bvalue("BIRTHDAY_GIFTS"));
                actions::showRewards(tbl({{"rewards", gift}, {"spinner", true}}));
                years.table()->append(Value(year));
                analytics("birthdaygift", tbl({{"collectedGift", true}, {"wizardSeenCount", user->data["birthdayWizardSeenCount"]}}));
                user->data.set("birthdayWizardSeenCount", Value());
                actions::giveItem(gift);
            } else {
                const std::string id = giveawayId();
                if (ls("giveaway" + id, 0).toNumber(0) >= 1) return;
                const Value gifts = Bvalue("GIVEAWAY_GIFTS");
                actions::showRewards(tbl({{"rewards", gifts}, {"spinner", true}}));
                // The mark is set before the gift is given, and the test above reads it, so
                // showing the page again gives nothing.
                setLs("giveaway" + id, 1);
                analytics("giveawaygift", tbl({{"giveawayID", id}}));
                actions::giveItem(gifts);
            }
        };
        award.next = [] {
            actions::hideRewards(tbl({{"hideSpinner", true}}));
            actions::hideBackground(tbl({{"waitForCallback", true}}));
        };
        v.pageinfo = {intro, award, page("PigWizardOk", L(birthday ? "BIRTHDAY_EVENT_OUTRO" : "FIRST_WEEK_EVENT_OUTRO"), "default")};
        return v;
    }
    const Value visits = dataVisits();
    for (size_t i = 1; i <= visits.length(); ++i) {
        const Value d = visits[static_cast<int>(i)];
        if (d["name"] != Value(name)) continue;
        v.wizard = d["wizard"].toString("zaru");
        // A visit that does not say otherwise blocks the house.
        v.blocking = d["blocking"].toBool(true);
        for (size_t k = 1; k <= d["pageinfo"].length(); ++k) v.pageinfo.push_back(pageFrom(d["pageinfo"][static_cast<int>(k)]));
    }
    return v;
}

void addonPigWizards::initWizard(const std::shared_ptr<game::NhoodScene>& scene, const std::string& name, const std::string& state) {
    (void)state;
    // Starts the visit from a clean state; pages, popup and choice left from an earlier one must
    // not leak into nextPage.
    eventDef = buildVisit(name);
    if (eventDef.name.empty()) eventDef.name = name;
    popup = nullptr;
    pagenumber = 0;
    choice = nullptr;
    view = scene;
    auto world = scene->nhoodWorld();
    pigwizard = world ? comps::pigWizardObjects::newSprite(world, eventDef.wizard) : nullptr;
    // Leaves before the house is blocked: without a sprite there is nothing to tap and so no way
    // to reach onPopupClose, which lifts the block.
    if (!pigwizard) return;
    if (eventDef.blocking) scene->blockHouse(true);
    // The landing point: the first island and the house type's offset.
    double ix = AS().content.centerX, iy = AS().content.centerY;
    if (auto island = scene->nhoodFirstIsland()) {
        ix = island->x();
        iy = island->y();
    }
    Value offsets;
    if (auto house = scene->nhoodHouse()) offsets = data::models::modelHouse::getHouseData(*house).first["pigwizard"];
    // The offsets depend on whether the visit blocks the house; a house type without them lands
    // him on the island's own point, or on the screen's centre if there is no island.
    const Value off = offsets[eventDef.blocking ? "blocking" : "notblocking"];
    landX = ix + off["offsetX"].toNumber(0);
    landY = iy + off["offsetY"].toNumber(0);
    auto houseObj = scene->nhoodHouseObject();
    const double houseY = houseObj ? houseObj->y() : landY;
    // The height at which flying turns into landing. With the house at y 600, a blocking visit
    // switches at 520 and another at 500; he comes from above, so y grows on the way.
    const double landAt = houseY - (eventDef.blocking ? 80 : 100);
    // Weak, because the sprite owns the listeners that use it and a shared pointer in them would
    // keep it alive for good.
    std::weak_ptr<platform::SpriteObject> ws = pigwizard;
    pigwizard->addEventListener("sprite", [ws, landAt](const Value& e) -> Value {
        auto s = ws.lock();
        if (!s) return {};
        if (s->sequence() == "fly" && s->y() >= landAt) {
            s->setSequence("land");
            s->play();
        } else if (s->sequence() == "land" && e["phase"].toString() == "ended") {
            s->setSequence("idle");
            s->play();
        }
        return {};
    });
    std::weak_ptr<addonPigWizards> weak = std::static_pointer_cast<addonPigWizards>(shared_from_this());
    // Leaving the scene takes the wizard and his open page along; the stored visit stays.
    pigwizard->addEventListener("finalize", [weak, ws](const Value&) -> Value {
        auto s = weak.lock();
        // Only the sprite still held as the current one resets the visit. onPopupClose lets go of
        // it before he flies off, so his removal at the end of that flight does not disturb a
        // visit begun meanwhile.
        if (!s || s->pigwizard != ws.lock()) return {};
        if (s->popup && s->popup->close) s->popup->close(tbl({{"force", true}}));
        s->popup = nullptr;
        s->pagenumber = 0;
        s->choice = nullptr;
        s->pigwizard = nullptr;
        return {};
    });
    widgets::MakeSimpleButton(pigwizard, tbl({{"onRelease", platform::fn([weak](const platform::Args&) -> Value {
                                                   auto s = weak.lock();
                                                   // A tap while a page is open is swallowed; otherwise
                                                   // it would turn the page as if a button had been
                                                   // pressed.
                                                   if (!s || s->popup) return true;
                                                   if (auto app = game::context(); app && app->sharesheet) app->sharesheet->hide(0);
                                                   s->nextPage("");
                                                   return true;
                                               })}}));
}

// ---- Pages ----

void addonPigWizards::openPage(const Page& page, bool first) {
    std::string templ = page.templ;
    // Short names from the visit data are completed, "Ok" to "PigWizardOk"; names that already
    // start that way stay.
    if (templ.rfind("PigWizard", 0) != 0) templ = "PigWizard" + templ;
    auto& as = AS();
    const std::string still = comps::pigWizardObjects::still(eventDef.wizard, page.icon);
    Value args = tbl({{"title", tbl({{"text", page.title}})}, {"body", tbl({{"text", page.body}})}, {"closeOnOutsideTap", false}, {"nobg", true},
                      {"x", as.content.centerX}, {"y", as.screen.bottom - 126 - B("edgeBuffer", 8)}});
    if (!still.empty()) args.set("icon", tbl({{"filename", still}}));
    std::weak_ptr<addonPigWizards> weak = std::static_pointer_cast<addonPigWizards>(shared_from_this());
    Value buttons = tbl();
    // All three buttons get a handler, whichever of them the template shows. The handler looks the
    // page up at the press, by choice and pagenumber.
    for (const char* b : {"ok", "cancel", "next"}) {
        const std::string button = b;
        buttons.set(button, tbl({{"onRelease", platform::fn([weak, button](const platform::Args&) -> Value {
                                      auto s = weak.lock();
                                      if (!s || s->pagenumber < 1) return false;
                                      // The page's own function, then the turn unless it waits.
                                      const Page* p = nullptr;
                                      // An open choice goes first: pagenumber then points at the
                                      // choice's entry, which has no functions of its own.
                                      if (s->choice) p = s->choice.get();
                                      else if (s->pagenumber <= static_cast<int>(s->eventDef.pageinfo.size()))
                                          p = &s->eventDef.pageinfo[static_cast<size_t>(s->pagenumber - 1)];
                                      if (!p) return false;
                                      // A copy, because the page's function or nextPage may
                                      // replace choice or clear pageinfo, and with them the very
                                      // function being run.
                                      const Page page = *p;
                                      const std::function<void()>& fn = button == "ok" ? page.ok : button == "cancel" ? page.cancel : page.next;
                                      if (fn) fn();
                                      if (!page.waitForCallback) s->nextPage(button);
                                      return false;
                                  })}}));
    }
    args.set("buttons", buttons);
    if (popup && popup->close) popup->close(tbl({{"force", true}}));
    popup = popups::openTemplate(templ, args);
    // The bust stands in front of the box's left end, wholly on the screen and clear of the words:
    // behind the box, where the template puts him, only his hat showed; a quarter off the screen's
    // edge, he was cut off. He shrinks where the room left of the words is narrower than he is.
    if (popup) {
        platform::DisplayObjectPtr bust, words, box;
        for (const auto& c : popup->children()) {
            if (c->name == "icon") bust = c;
            if (c->name == "body") words = c;
            if (c->name == "background") box = c;
        }
        auto holder = bust ? bust->parent() : nullptr;
        if (bust && box && holder) {
            // Measured in the page's own space against its box: the page is still coming in, and
            // it stands centred once it has.
            const double margin = B("edgeBuffer", 8);
            auto localX = [&](double x) { return holder->contentToLocal(x, 0).x; };
            // Functions rather than values: the bust is measured afresh after scaling, when both
            // its left side and its width have changed.
            auto left = [&] { return localX(bust->contentBounds().xMin); };
            auto width = [&] { return localX(bust->contentBounds().xMax) - left(); };
            const double boxLeft = localX(box->contentBounds().xMin), boxWidth = localX(box->contentBounds().xMax) - boxLeft;
            // The local x of the screen's left edge plus the margin. With the centre at 160, the
            // screen from 0 and a box 300 wide starting at -150, the finished page leaves 160 -
            // 150 = 10 beside the box, so -150 - 10 + 8 = -152.
            const double edge = boxLeft - (as.content.centerX - boxWidth / 2 - as.screen.left) + margin;
            const double room = (words ? localX(words->contentBounds().xMin) - margin : left() + width()) - edge;
            if (width() > room && room > 0) {
                // With the words starting at -60, a margin of 8 and the edge at -152, the room is
                // -68 + 152 = 84; a bust 120 wide is scaled by 84 / 120 = 0.7.
                const double k = room / width();
                bust->scale(k, k);
            }
            // Must follow the scaling, which moves the bust's left side; the shift then brings
            // that side exactly to the edge.
            bust->translate(edge - left(), 0);
            bust->toFront();
        }
    }
    // The page's box stands on the screen's bottom edge, the same on every page.
    if (popup)
        for (const auto& c : popup->children())
            if (c->name == "background") {
                const auto b = c->contentBounds();
                // With the screen's bottom at 480 and the box ending at 450, the shift is 480 - 70
                // - 450 = -40, so the page moves up by 40.
                popup->translate(0, as.screen.bottom - kPageBottom - b.yMax);
                break;
            }
    // While he speaks his bust stands for him: the figure at the house would raise its hat over the page.
    if (first && popup && pigwizard) {
        platform::TransitionOptions o;
        o.time = 150;
        platform::engine().transitions.to(pigwizard, {{"alpha", 0}}, o);
    }
    // Comes last, when the page stands open; this is where the award pages pay out.
    if (page.onShow) page.onShow();
}

void addonPigWizards::nextPage(const std::string& button) {
    if (!popup) {
        pagenumber = 0;
        choice = nullptr;
    }
    // A choice's page is the last word of its entry: the entry after the choice comes next.
    const Page* entry = nullptr;
    // pagenumber counts from 1 and names the entry on show, so used as an index from 0 it is
    // already the following entry: after page 2, index 2 is the third.
    size_t index = static_cast<size_t>(pagenumber);
    if (choice) choice = nullptr;
    while (index < eventDef.pageinfo.size()) {
        const Page& candidate = eventDef.pageinfo[index];
        if (candidate.accept || candidate.decline) {
            // Only "cancel" leads to decline; any other button counts as accepting. Take a
            // question, a choice with only an accept page, and a farewell: "ok" opens the accept
            // page and then the farewell, while "cancel" finds no page and goes straight to the
            // farewell.
            auto picked = button == "cancel" ? candidate.decline : candidate.accept;
            if (picked) {
                choice = picked;
                pagenumber = static_cast<int>(index) + 1;
                openPage(*choice, false);
                return;
            }
            ++index;
            continue;
        }
        entry = &candidate;
        break;
    }
    if (!entry) {
        onPopupClose();
        return;
    }
    // Taken before openPage sets popup; it tells openPage to fade out the figure at the house
    // once, on the first page.
    const bool first = !popup;
    pagenumber = static_cast<int>(index) + 1;
    openPage(*entry, first);
}

void addonPigWizards::onPopupClose() {
    if (popup && popup->close) popup->close(tbl({{"force", true}}));
    popup = nullptr;
    pagenumber = 0;
    choice = nullptr;
    // Copied for the record check and the final event. The pages are cleared here while a button
    // handler may still be running, which is why that handler works on its own copy.
    const std::string ended = eventDef.name;
    eventDef.pageinfo.clear();
    auto scene = view.lock();
    if (scene) scene->blockHouse(false);
    Value r = record();
    if (r.isTable()) {
        // If the visit that ended is the stored one, it is cleared and the queue moves up.
        // Otherwise a birthday or giveaway has ended, and the stored visit goes from "seen" back
        // to "triggered". Either way the next visit is only recorded here; it shows when present
        // runs again.
        if (r["activeEvent"]["name"] == Value(ended)) {
            r.set("activeEvent", tbl());
            popQueue();
        } else if (r["activeEvent"]["state"].isString()) {
            r["activeEvent"].set("state", next(r["activeEvent"]["state"].str(), Change::OtherVisitEnded));
        }
        if (auto u = data::models::sessionUser()) u->save(true);
    }
    auto app = game::context();
    if (pigwizard && !pigwizard->isRemoved()) {
        if (app && app->tutorial) app->tutorial->lockControls();
        auto w = pigwizard;
        w->removeEventListener("touch");
        // The arrival listener would turn "land" into "idle" when it ends. The one added below
        // goes on to "fly" instead, so the landing serves as his take-off; without the touch
        // listener he can no longer be tapped.
        w->removeEventListener("sprite");
        std::weak_ptr<platform::SpriteObject> ws = w;
        w->addEventListener("sprite", [ws](const Value& e) -> Value {
            auto s = ws.lock();
            if (s && s->sequence() == "land" && e["phase"].toString() == "ended") {
                s->setSequence("fly");
                s->play();
            }
            return {};
        });
        // Stops transitions still running, such as the fade to 0 from the first page, which would
        // otherwise work against the full alpha set next.
        platform::engine().transitions.cancel(w);
        w->setAlpha(1);
        w->setXScale(-1);
        w->setSequence("land");
        w->play();
        play("pig_wizard_fly_out");
        const auto& as = AS();
        auto parent = w->parent();
        // The transition works in the parent's coordinates, so the screen's top left corner is
        // converted; without a parent the screen values are used as they are.
        const auto corner = parent ? parent->contentToLocal(as.screen.left, as.screen.top) : platform::Point{as.screen.left, as.screen.top};
        platform::TransitionOptions o;
        o.time = B("PIG_WIZARD_FLY_IN_TIME", 2000);
        o.onComplete = [ws](const platform::TweenablePtr&) {
            if (auto s = ws.lock()) s->removeSelf();
        };
        platform::engine().transitions.to(w, {{"x", corner.x - w->contentWidth() / 2}, {"y", corner.y - w->contentHeight() / 2}}, o);
        // Tied to the time and not to the sprite, so the controls are unlocked even if the scene
        // and the wizard go away during the flight.
        platform::engine().timers.performWithDelay(o.time, [](const Value&) {
            if (auto a = game::context(); a && a->tutorial) a->tutorial->unlockControls();
        });
    }
    pigwizard = nullptr;
    // Sent last, when the record is settled and no wizard is held any more, so a listener sees the
    // state after the visit.
    platform::runtime().dispatchEvent(tbl({{"name", "evtPigWizardFinished"}, {"eventName", ended}}));
}

}  // namespace addons

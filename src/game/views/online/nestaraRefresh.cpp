/*
 * Refreshes the hub's online record through a chain of single requests. checkForOnlineUpdates asks
 * dueStep for the first thing that is due and sends that one request; on success the callback
 * stores the answer in the user's record, marks the user dirty and calls checkForOnlineUpdates
 * again. A step that has been stored stops being due, because its time is stamped or, for the own
 * feed, its list is emptied, so the next one gets its turn. The chain rests when nothing is due,
 * when a guard in checkForOnlineUpdates returns early, or when a request fails.
 */
#include "game/views/online/nestaraRefresh.h"

#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "game/context.h"
#include "game/data/items/dbmanager.h"
#include "game/services/hudCommon.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/data/nestara.h"
#include "game/online/client.h"
#include "game/online/requests.h"
#include "game/views/online/nestaraBrowser.h"
#include "game/views/online/nestaraHub.h"

namespace game::views::nestaraHub {

using platform::tbl;
using platform::Value;
namespace nr = data::nestara;

namespace {

bool cancelFlag = false;

double tuningOf(const char* key, double fallback) { return data::models::tuning(key, fallback); }

bool wholeNumber(const Value& v, double lo, double hi) { return comps::hud::wholeNumber(v, lo, hi).has_value(); }

// The bound counts bytes, not letters: a name of 20 letters that take two bytes each is 40 bytes
// and fails kMaxNameBytes (32).
bool boundedText(const Value& v, size_t maxBytes) { return v.isString() && !v.str().empty() && v.str().size() <= maxBytes; }

// An id or other text passed on: a text within the bound, or a whole number.
Value passOn(const Value& v) {
    // The value keeps its type, so a numeric id stays a number. Nil tells the caller that the
    // field is unusable.
    if (boundedText(v, kMaxTextBytes)) return v;
    if (wholeNumber(v, -1e12, 1e12)) return v;
    return Value();
}

// A player entry of the top lists, or nil when its name is not the online world's.
Value playerEntry(const Value& a, const std::string& k) {
    Value r = tbl({});
    // The flat key is family, number and field: with k "TU3" and f "UN" this reads "TU3UN". A
    // field the answer lacks is passed on as nil for checkedPlayer to judge.
    for (const char* f : {"UN", "AI", "H", "HT", "N"}) r.set(f, a[(k + f).c_str()]);
    return nestaraBrowser::checkedPlayer(r);
}

// The worn clothes of a top egg: pairs whose first element names a clothes record, which takes
// its place; others are left out.
Value wornClothes(const Value& list) {
    Value out = platform::arr({});
    if (!list.isTable()) return out;
    auto db = comps::dbmanager::instance();
    // The clothes table is loaded here only if it was not loaded already, and unloaded below under
    // the same condition, so a table in use elsewhere stays loaded.
    const bool loadedHere = db && !db->isLoaded("clothes");
    if (loadedHere) db->load(std::vector<std::string>{"clothes"});
    // Without a database the iterator is just a default value; the `db &&` test below keeps it
    // from being compared.
    auto t = db ? db->tables.find("clothes") : decltype(db->tables.end()){};
    // At most 16 pairs are read. A bad pair is skipped and the loop goes on, unlike the top lists,
    // where a refused entry ends the list.
    for (size_t i = 1; i <= list.length() && i <= 16; ++i) {
        const Value pair = list[static_cast<int>(i)];
        if (!pair.isTable() || !boundedText(pair[1], kMaxTextBytes)) continue;
        Value def = db && t != db->tables.end() ? t->second->get(pair[1].str()) : Value();
        if (!def.isTable()) {
            Log::warn("Nestara: a top egg's unknown clothes left out");
            continue;
        }
        // The clothes record replaces the id: {"x", 10, 20} is stored as {record of x, 10, 20}.
        // Elements after the fourth are not read.
        Value p = platform::arr({def});
        for (size_t j = 2; j <= pair.length() && j <= 4; ++j)
            if (wholeNumber(pair[static_cast<int>(j)], -1e6, 1e6)) p.table()->append(pair[static_cast<int>(j)]);
        out.table()->append(p);
    }
    if (loadedHere) db->unload("clothes");
    return out;
}

Value eggEntry(const Value& a, const std::string& k) {
    const Value un = a[(k + "UN").c_str()];
    if (!boundedText(un, kMaxNameBytes)) return Value();
    const Value eid = passOn(a[(k + "EID").c_str()]);
    if (eid.isNil()) return Value();
    Value en = a[(k + "EN").c_str()];
    Value h = a[(k + "H").c_str()];
    Value e = tbl({{"UN", un},
                   {"EN", boundedText(en, kMaxTextBytes) ? en : Value("???")},
                   {"EID", eid},
                   {"H", wholeNumber(h, 0, 1e12) ? h : Value(0)},
                   {"EWR", wornClothes(a[(k + "EWR").c_str()])}});
    if (Value ei = passOn(a[(k + "EI").c_str()]); !ei.isNil()) e.set("EI", ei);
    return e;
}

// The takers change this value in place and nothing writes it back, so the refresh relies on a
// table Value sharing its contents with the user's data.
Value online() {
    auto u = data::models::sessionUser();
    return u ? u->data["nestara"] : Value();
}

void changed() {
    if (auto u = data::models::sessionUser()) u->dirty = true;
}

bool onHub() {
    auto a = game::context();
    return a && a->getCurrentViewName().value_or("") == "vNestaraCentral";
}

// The failed refresh leads back from the hub; a dialog answered once the player has left it (the
// answer came late) leads nowhere: a load raised there had no way to end.
void backToPrevious() {
    auto a = game::context();
    if (!a || !onHub()) return;
    a->showLoad();
    a->gotoView("PREV");
}

// An answer that came on the hub is the hub's: the back key pressed before its dialog opened left
// with the hub, so it is not shown over the next scene. One that came after the player had left
// is told wherever the player is.
std::function<bool()> shownWhereAnswered() {
    // Where the player is gets looked at twice: here when the answer arrives, and again through
    // the returned onHub when the dialog is about to open. A null function sets no condition.
    if (!onHub()) return nullptr;
    return onHub;
}

void topListsCallback(const Value& r) {
    // An answer without a result code counts as unreachable, so it takes the failure path.
    const int code = static_cast<int>(r["resultcode"].toNumber(nr::kResultUnavailableUnreachable));
    if (code == nr::kResultSuccess) {
        takeTopLists(online(), r["resultdata"], std::floor(data::models::modelBase::now()), game::Context::kVersion);
        changed();
        checkForOnlineUpdates();
        return;
    }
    // For an incompatible version the dialog's own answer is ignored: closing it leads back from
    // the hub, since asking again could not succeed with the same client.
    if (code == nr::kResultIncompatibleVersion) {
        online::openNestaraResultDialog(code, [](const Value&) { backToPrevious(); }, shownWhereAnswered());
        return;
    }
    online::openNestaraResultDialog(
        code,
        [](const Value& d) {
            if (d["isContentUpToDate"].truthy()) checkForOnlineUpdates();
            else backToPrevious();
        },
        shownWhereAnswered());
}

// A success stores the answer and runs the next step; a failure ends the chain quietly.
online::ResultFn quietly(std::function<void(Value online, const Value& data, double now)> take) {
    // `take` is copied into the callback because the answer arrives after this function has
    // returned.
    return [take](const Value& r) {
        if (r["resultcode"].toNumber(-1) != nr::kResultSuccess) return;
        // The record is looked up when the answer arrives, not when the request was sent. Without
        // a record the answer is dropped.
        Value n = online();
        if (!n.isTable()) return;
        take(n, r["resultdata"], std::floor(data::models::modelBase::now()));
        changed();
        checkForOnlineUpdates();
    };
}

}  // namespace

void setCancelBackgroundRequests(bool on) { cancelFlag = on; }
bool cancelBackgroundRequests() { return cancelFlag; }

// The first match wins, so the order of the tests is the order of the requests. The function
// changes nothing and takes the time and version as arguments.
Due dueStep(const Value& n, double now, const std::string& version) {
    if (!n.isTable()) return Due::Nothing;
    if (n["serverVersion"].toNumber(0) > nr::kNestaraClientVersion) return Due::Nothing;
    // With a delay of 300 and lastRefresh 800, the lists are not due at 1000 and are due from 1100
    // on. A missing lastRefresh counts as 0.
    const double refreshAt = n["lastRefresh"].toNumber(0) + tuningOf("nestaraRefreshDelay", 300);
    if (refreshAt <= now || n["lastVersion"].toString("") != version) return Due::TopLists;
    Log::debug("Top users list next refresh in {} seconds.", refreshAt - now);
    const bool named = !n["userName"].toString("").empty();
    // The own feed has no delay: it is due as long as it holds entries, and a successful push
    // empties it.
    if (named && n["myFeed"].isTable() && n["myFeed"].length() > 0) return Due::PushFeed;
    if (named && n["friends"].isTable() && n["friends"].length() > 0 &&
        n["friendsFeed"]["lastUpdate"].toNumber(0) + tuningOf("NESTARA_FRIENDS_FEED_RETRIEVE_DELAY", 600) <= now)
        return Due::Feed;
    if (n["phils"]["lastUpdate"].toNumber(0) + tuningOf("NESTARA_PHILANTHROPISTS_RETRIEVE_DELAY", 3600) <= now)
        return Due::Philanthropists;
    if (n["vantorelNews"]["lastUpdate"].toNumber(0) + tuningOf("NESTARA_NEWS_RETRIEVE_DELAY", 3600) <= now) return Due::News;
    return Due::Nothing;
}

void checkForOnlineUpdates() {
    auto app = game::context();
    if (!app) return;
    if (app->getTopViewInStack(0, true).value_or("") != "vNestaraCentral") return;
    // The flag stops one step. It is used up only with the hub on top, because a step on another
    // scene returns above and leaves it set.
    if (cancelFlag) {
        cancelFlag = false;
        return;
    }
    if (online::socialActionIsPending()) return;
    Value n = online();
    switch (dueStep(n, std::floor(data::models::modelBase::now()), game::Context::kVersion)) {
        case Due::Nothing: return;
        case Due::TopLists: online::socialActionGetTopLists(topListsCallback); return;
        // myFeed is emptied in the success callback, so a failed push keeps its entries for a
        // later try.
        case Due::PushFeed:
            online::socialActionPushFeed(tbl({{"UN", n["userName"]}, {"AL", n["myFeed"]}}),
                                         quietly([](Value o, const Value&, double) { o.set("myFeed", platform::arr({})); }));
            return;
        case Due::Feed: {
            Value names = platform::arr({});
            const Value friends = n["friends"];
            // Friends without a text name are left out of the request.
            for (size_t i = 1; i <= friends.length(); ++i)
                if (friends[static_cast<int>(i)]["UN"].isString()) names.table()->append(friends[static_cast<int>(i)]["UN"]);
            online::socialActionGetFeed(tbl({{"UN", n["userName"]}, {"UL", names}}), quietly(takeFriendsFeed));
            return;
        }
        case Due::Philanthropists: online::socialActionGetPhils(tbl({}), quietly(takePhilanthropists)); return;
        case Due::News: online::socialActionGetNews(tbl({}), quietly(takeNews)); return;
    }
}

Value readTopLists(const Value& answer) {
    struct Family {
        const char* prefix;
        const char* list;
        bool eggs;
        bool open = true;  // no gap met yet
        Value entries = platform::arr({});
    } families[] = {{"TU", "topUsers", false}, {"RU", "randomUsers", false}, {"TE", "topEggs", true}};
    // Suppose the answer has TU1, TU2 and TU4 but no TU3, while RU3 exists. The loop goes on to 4
    // because of RU3, yet topUsers closed at 3 and keeps two entries; TU4 is not taken.
    for (int n = 1; answer.isTable() && n <= static_cast<int>(kMaxListEntries); ++n) {
        bool any = false;
        for (Family& f : families) {
            const std::string k = f.prefix + std::to_string(n);
            if (answer[(k + "UN").c_str()].isNil()) continue;
            // Set before the `open` test, so a closed list whose names continue still keeps the
            // loop going for the others.
            any = true;
            if (!f.open) continue;
            const Value e = f.eggs ? eggEntry(answer, k) : playerEntry(answer, k);
            if (e.isNil()) {
                Log::warn("Nestara: top list entry {} refused; the list ends before it", k);
                f.open = false;
                continue;
            }
            f.entries.table()->append(e);
        }
        // A family missing here ends its list (readers stop at the first gap anyway).
        for (Family& f : families)
            if (answer[(f.prefix + std::to_string(n) + "UN").c_str()].isNil()) f.open = false;
        if (!any) break;
    }
    Value out = tbl({});
    // The three lists are set even when empty, so readers find a table under each name.
    for (Family& f : families) out.set(f.list, f.entries);
    return out;
}

void takeTopLists(Value n, const Value& answer, double now, const std::string& version) {
    if (!n.isTable()) return;
    // The old lists are replaced whole, not merged. The two stamps below are what dueStep compares
    // next time.
    n.set("toplists", readTopLists(answer));
    n.set("lastRefresh", now);
    n.set("lastVersion", version);
}

}  // namespace game::views::nestaraHub

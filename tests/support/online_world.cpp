/*
 * Plays the online service for the tests: a loopback HTTP server that parses each POST as JSON and
 * passes it to answer(), which logs the request and lets handle() pick the reply by the request's
 * name. Everything the world knows sits in one JSON object, state_, filled from a seeds file at
 * construction and changed by later requests. Handlers run on the server's threads, so mutex_
 * guards the state, the clock and the silence switch. Silence parks handlers on a condition
 * variable, and stop() has to lift it before the server can finish.
 */
#include "support/online_world.h"

#include "platform/net/loopback_http.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>

#include "game/data/nestara.h"

#ifndef HW_SOURCE_DIR
// Without a build definition the default seeds file is looked up relative to the working
// directory.
#define HW_SOURCE_DIR "."
#endif

namespace testonline {

namespace {

namespace nr = data::nestara;
constexpr int kSuccess = nr::kResultSuccess;
constexpr int kMaintenance = nr::kResultUnavailableMaintenance;
constexpr int kInvalidParameter = nr::kResultInvalidParameter;
constexpr int kClientVersion = nr::kNestaraClientVersion;
// A lock not refreshed for this long may be taken by the other owner (the game's 60 s times 3).
constexpr double kStaleLock = 180;

// A null argument leaves resultdata out altogether, while an empty object or array is still sent.
json ok(json data = nullptr) {
    json a = {{"resultcode", kSuccess}};
    if (!data.is_null()) a["resultdata"] = std::move(data);
    return a;
}
json fail(int code) { return {{"resultcode", code}}; }

// Lets ids and names be compared whichever JSON type carried them: 7 and "7" both give "7".
// Non-integer numbers get a stream's default six significant digits. Booleans, null, arrays and
// objects give an empty string, so an absent field and a null one look alike.
std::string text(const json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number_integer()) return std::to_string(v.get<long long>());
    if (v.is_number()) {
        std::ostringstream s;
        s << v.get<double>();
        return s.str();
    }
    return "";
}

std::string lower(std::string s) {
    // The cast matters because tolower is undefined for negative values, which a plain char can
    // hold for non-ASCII bytes.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A flag as the game's requests carry it: true, 1 or the text "true".
bool truthy(const json& v) { return (v.is_boolean() && v.get<bool>()) || (v.is_number() && v.get<double>() != 0) || text(v) == "true"; }

// The key an egg is stored under: maker "ann" with egg id 4 gives "ann#4", whether the id came as
// a number or as text.
std::string eggKey(const json& un, const json& ceid) { return text(un) + "#" + text(ceid); }

bool contains(const json& list, const std::string& name) {
    if (!list.is_array()) return false;
    for (const auto& e : list)
        if (text(e) == name) return true;
    return false;
}

// Copies only the public fields, so the e-mail address and the saved house stay out of search
// results and top lists. UN must be present; the others have defaults.
json playerRow(const json& p) {
    return {{"UN", p["UN"]}, {"AI", p.value("AI", 1)}, {"H", p.value("H", 0)}, {"HT", p.value("HT", 1)}, {"N", p.value("N", "")}};
}

}  // namespace

std::string defaultSeeds() { return std::string(HW_SOURCE_DIR) + "/tools/online/world.json"; }

struct World::Server : nettest::LoopbackHttp {};

World::World(const std::string& seeds) {
    std::ifstream in(seeds.empty() ? defaultSeeds() : seeds);
    // Parsing with exceptions off turns a missing or malformed file into a discarded value, which
    // is no object. seeded_ then stays false and answer() replies with maintenance to each
    // request.
    json w = json::parse(in, nullptr, false);
    seeded_ = w.is_object() && w["players"].is_array() && w["house"].is_object();
    if (!seeded_) return;
    const double t = now();
    state_ = {{"seeds", w}, {"players", json::array()}, {"eggs", json::object()}, {"events", json::array()},
              {"feeds", json::array()}, {"visits", json::array()}, {"requests", json::array()}, {"redeemed", json::array()},
              {"invited", json::array()}, {"scan", json::array()}};
    for (const auto& p : w["players"]) state_["players"].push_back(p);
    // Seed times are relative: seconds before the server's start.
    for (auto f : w.value("feeds", json::array())) {
        // TS is added, so a seed in the past is negative: with t at 1000, a TS of -60 becomes 940.
        // The invitations below subtract their ages instead, so there 60 gives 940.
        f["TS"] = t + f.value("TS", 0.0);
        state_["feeds"].push_back(f);
    }
    state_["phils"] = json::array();
    for (auto f : w.value("phils", json::array())) {
        f["TS"] = t + f.value("TS", 0.0);
        state_["phils"].push_back(f);
    }
    for (const auto& inv : w.value("invitations", json::array())) {
        // The maker counts as having accepted from the start, so a second name in accepted means
        // that somebody joined. An invitee of "*", the default, offers the egg to everyone else.
        json egg = {{"UN", inv["UN"]}, {"CEID", inv["CEID"]}, {"owners", inv.value("owners", json::array({inv["UN"]}))},
                    {"accepted", json::array({inv["UN"]})}, {"invitee", inv.value("to", "*")},
                    {"currentuser", inv.value("currentuser", text(inv["UN"]))}, {"lasttransfertime", t - inv.value("ageSeconds", 0.0)},
                    {"created", t - inv.value("ageSeconds", 0.0)}, {"MultiEggData", inv["MultiEggData"]}, {"MultiEggFeed", json::array()}};
        // A referral egg: asked for by its maker's name (the friend code), never a plain invitation.
        if (inv.value("referral", false)) {
            // An empty invitee matches neither "*" nor a player's name, which keeps the egg out of
            // invitationsFor().
            egg["isReferral"] = true;
            egg["invitee"] = "";
        }
        for (auto f : inv.value("MultiEggFeed", json::array())) {
            f["timestamp"] = t - f.value("age", 0.0);
            f.erase("age");
            egg["MultiEggFeed"].push_back(f);
        }
        state_["eggs"][eggKey(inv["UN"], inv["CEID"])] = egg;
    }
}

// The handlers capture this, so the server has to end before the members they use are destroyed.
World::~World() { stop(); }

bool World::start(int port) {
    // A running server is kept as it is, and the port passed in is then ignored.
    if (server_) return true;
    server_ = std::make_unique<Server>();
    server_->server.Post(".*", [this](const httplib::Request& req, httplib::Response& res) {
        json body = json::parse(req.body, nullptr, false);
        // A body that is no JSON object is logged as "?" during silence. A request that was held
        // returns without a reply body and never reaches answer(), so apart from the log it
        // changes nothing.
        if (heldSilently(body.is_object() ? body.value("request", std::string("?")) : std::string("?"))) return;
        const json a = body.is_object() ? answer(body) : fail(kInvalidParameter);
        res.set_content(a.dump(), "application/json");
    });
    // The game's connection probe is a plain GET of the address: answered, and kept in the
    // requests as "probe", so a test sees where the probes fall among the requests.
    server_->server.Get(".*", [this](const httplib::Request&, httplib::Response& res) {
        if (heldSilently("probe")) return;
        {
            // heldSilently() has released the mutex by now; taking it while still held would
            // deadlock, as it is not recursive.
            std::lock_guard<std::mutex> lock(mutex_);
            state_["requests"].push_back("probe");
        }
        res.set_content("ok", "text/plain");
    });
    // One request a connection: stopping never waits for an idle keep-alive.
    server_->server.set_keep_alive_max_count(1);
    const bool up = server_->start(port);
    if (!up) {
        // Cleared so that a later start() tries again instead of taking the failed server for a
        // running one.
        server_.reset();
        return false;
    }
    port_ = server_->port;
    return true;
}

// Held handlers wait for silent_ alone to turn false, so calling this with on still true and
// probesToo changed does not let a waiting probe go.
void World::setSilent(bool on, bool probesToo) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        silent_ = on;
        silentProbes_ = probesToo;
    }
    silentCv_.notify_all();
}

bool World::heldSilently(const std::string& request) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!silent_ || (request == "probe" && !silentProbes_)) return false;
    // Logged before the wait, so a test can see that the request arrived while it is still
    // unanswered.
    state_["requests"].push_back(request);
    // Waiting releases the mutex, so state(), the clock setters and setSilent() keep working while
    // requests are held. The predicate guards against spurious wakeups.
    silentCv_.wait(lock, [this] { return !silent_; });
    return true;
}

void World::stop() {
    // A second call does nothing, so the destructor can follow an explicit stop().
    if (!server_) return;
    setSilent(false);  // the held handlers go, so the server can stop
    server_->stop();
    server_.reset();
}

// Takes no lock itself, because answer(), state() and setClock() call it with mutex_ already held.
// A held clock wins over the running one; both give whole seconds.
double World::now() const {
    using namespace std::chrono;
    if (heldClock_) return *heldClock_;
    // real time: the world is a server with a clock of its own; tests that compare hold it (setClock)
    const double wall = static_cast<double>(duration_cast<seconds>(system_clock::now().time_since_epoch()).count());
    return std::floor(wall + clockOffset_);
}

void World::setClock(double seconds) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The held clock and the old offset are cleared first, so that now() returns plain wall time
    // for the subtraction. At wall time 1000, setClock(5000) stores 4000, and ten seconds later
    // now() gives 5010: the clock runs on from the value set.
    heldClock_.reset();
    clockOffset_ = 0;
    clockOffset_ = seconds - now();
}

void World::holdClock(double seconds) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Time stands still from here until setClock() releases it.
    heldClock_ = std::floor(seconds);
}

json World::state() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // A copy taken under the lock, so later requests do not alter what the test looks at.
    // serverTime is added to the copy alone.
    json s = state_;
    s["serverTime"] = now();
    return s;
}

json World::answer(const json& body) {
    // Held until handle() returns, so each request is applied as one step and the helpers below
    // can use state_ without locking.
    std::lock_guard<std::mutex> lock(mutex_);
    // An unseeded world refuses before anything is logged, so its requests list stays missing.
    if (!seeded_) return fail(kMaintenance);
    const std::string request = body.value("request", "");
    // A list request ("removeevents") sends its list as the fields: kept under "events".
    json fields = json::object();
    if (body.contains("fields") && body["fields"].is_object()) fields = body["fields"];
    else if (body.contains("fields") && body["fields"].is_array()) fields = {{"events", body["fields"]}};
    const json client = body.contains("client") ? body["client"] : json::object();
    state_["requests"].push_back(request);
    // Keeps the newest fields for each request name; the order of the calls is in requests.
    state_["last"][request] = fields;
    return handle(request, fields, client);
}

// Names match exactly, case included, unlike e-mail addresses. The pointer goes into the players
// array, so adding a player can invalidate it.
json* World::player(const std::string& name) {
    for (auto& p : state_["players"])
        if (text(p["UN"]) == name) return &p;
    return nullptr;
}

json World::house(const json& p) const {
    // A player who has shared a house is shown with that one. Anyone else gets the house from the
    // seeds, with activeHouse set from the player's own HT so that the visit fits the player's
    // row.
    json snap = p.contains("house") && p["house"].is_object() ? p["house"] : state_["seeds"]["house"];
    if (!p.contains("house")) snap["activeHouse"] = p.value("HT", 1);
    json a = {{"CV", kClientVersion}, {"UN", p["UN"]}, {"AI", p.value("AI", 1)}, {"H", p.value("H", 0)}, {"B2H", 100}};
    const json eggs = snap.value("eggs", json::array());
    // The first egg with an _id supplies B2EN and B2EID; without one, both are left out.
    for (const auto& e : eggs)
        if (e.is_object() && e.contains("_id")) {
            a["B2EN"] = e.value("name", "");
            a["B2EID"] = e["_id"];
            break;
        }
    a["sharedData"] = snap;
    return a;
}

json World::topLists() const {
    json t = {{"CV", kClientVersion}};
    std::vector<json> top, random;
    for (const auto& p : state_["players"]) {
        if (p.contains("top")) top.push_back(p);
        if (p.contains("random")) random.push_back(p);
    }
    // Players enter a list by carrying a top or random field in the seeds, and its value sets the
    // rank, lowest first. A player may have both.
    std::sort(top.begin(), top.end(), [](const json& a, const json& b) { return a["top"] < b["top"]; });
    std::sort(random.begin(), random.end(), [](const json& a, const json& b) { return a["random"] < b["random"]; });
    auto family = [&t](const char* prefix, const std::vector<json>& list) {
        for (size_t i = 0; i < list.size(); ++i) {
            // The lists are flattened into numbered keys counted from 1: the second top player's
            // name is under TU2UN, and an N field of the first top egg under TE1N.
            const std::string k = prefix + std::to_string(i + 1);
            const json row = playerRow(list[i]);
            for (const char* f : {"UN", "AI", "H", "HT", "N"}) t[k + f] = row[f];
        }
    };
    family("TU", top);
    family("RU", random);
    const json eggs = state_["seeds"].value("topEggs", json::array());
    for (size_t i = 0; i < eggs.size(); ++i) {
        const std::string k = "TE" + std::to_string(i + 1);
        for (auto it = eggs[i].begin(); it != eggs[i].end(); ++it) t[k + it.key()] = it.value();
    }
    return t;
}

// The shared eggs inviting `name` that it has not accepted, then the time record.
json World::invitationsFor(const std::string& name) const {
    json list = json::array();
    for (const auto& [key, egg] : state_["eggs"].items()) {
        // Skips deleted eggs, those the player has already accepted and those the player made.
        if (egg.value("deleted", false) || contains(egg["accepted"], name) || text(egg["UN"]) == name) continue;
        const std::string to = text(egg["invitee"]);
        if (to != "*" && to != name) continue;
        json data = egg["MultiEggData"];
        json owners = egg["owners"];
        // The asking player is added to the owners in the reply only; the stored egg gains the
        // name when the invitation is accepted.
        if (!contains(owners, name)) owners.push_back(name);
        data["owners"] = owners;
        list.push_back({{"UN", egg["UN"]}, {"CEID", egg["CEID"]}, {"currentuser", egg["currentuser"]},
                        {"lasttransfertime", egg["lasttransfertime"]}, {"eggCreatedTime", egg["created"]},
                        {"MultiEggData", data}, {"MultiEggFeed", egg["MultiEggFeed"]}});
    }
    // Added even when nothing is pending, so the client always receives the server's time as the
    // last element.
    list.push_back({{"currServerTime", now()}});
    return list;
}

// Branches are tried in order by request name, and each match returns. The caller must hold
// mutex_. The clock is read once at the top, so stamps written by one request agree with those in
// its reply.
json World::handle(const std::string& request, const json& f, const json& client) {
    const double t = now();
    const std::string un = text(f.value("UN", json()));
    auto lockRecord = [&](const json& egg) {
        json r = {{"UN", egg["UN"]}, {"CEID", egg["CEID"]}, {"currServerTime", t}};
        // Without a lock both fields are absent, which is how the client sees that nobody holds
        // the egg.
        if (egg.contains("lock")) {
            r["eggLock"] = egg["lock"]["eggLock"];
            r["locktimestamp"] = egg["lock"]["locktimestamp"];
        }
        if (egg.value("deleted", false)) r["wasDeleted"] = 1;
        if (egg["accepted"].size() > 1) r["inviteAccepted"] = "inviteAccepted";
        return r;
    };
    auto eggOf = [&]() -> json* {
        const std::string key = eggKey(f.value("UN", json()), f.value("CEID", json()));
        // Tested with contains() first, since indexing an unknown key would create an empty egg.
        // Deleted eggs are found too, so callers that care check the flag.
        return state_["eggs"].contains(key) ? &state_["eggs"][key] : nullptr;
    };

    if (request == "getcontentversion") {
        const json v = state_["seeds"].value("contentVersion", json());
        // When the seeds name no version, the client's own is echoed back, so it sees no
        // difference.
        return ok({{"CONTENT", v.is_string() ? v : client.value("CONTENT", json(""))}});
    }
    if (request == "register") {
        if (un.empty() || text(f.value("E", json())).empty()) return fail(kInvalidParameter);
        if (player(un)) return fail(nr::kResultProfileAlreadyInUse);
        // Addresses are compared in lower case: registering with Ann@x fails if ann@x is taken.
        for (const auto& p : state_["players"])
            if (lower(text(p.value("E", json()))) == lower(text(f["E"]))) return fail(nr::kResultEmailAlreadyInUse);
        json p = {{"UN", un}, {"E", f["E"]}, {"AI", f.value("AI", 1)}, {"HT", f.value("HT", 1)}, {"H", 0},
                  {"N", "N-" + lower(un)}, {"registered", t}, {"BDM", f.value("BDM", json())}, {"BDD", f.value("BDD", json())}};
        // Only the user part of sharedData is kept; without it the player has no house entry and
        // house() falls back to the seeds.
        if (f.contains("sharedData") && f["sharedData"].is_object() && f["sharedData"].contains("user")) p["house"] = f["sharedData"]["user"];
        state_["players"].push_back(p);
        return ok(json::object());
    }
    if (request == "configure") {
        json* p = player(un);
        if (!p) return fail(nr::kResultProfileNotFound);
        for (const char* k : {"AI", "P", "E"})
            if (f.contains(k)) (*p)[k] = f[k];
        return ok(json::object());
    }
    if (request == "share") {
        json* p = player(un);
        if (!p) return fail(nr::kResultProfileNotFound);
        // A null here leaves the stored value alone, whereas configure above stores whatever it is
        // sent.
        for (const char* k : {"AI", "HT", "FL"})
            if (f.contains(k) && !f[k].is_null()) (*p)[k] = f[k];
        if (f.contains("sharedData") && f["sharedData"].is_object() && f["sharedData"].contains("user")) (*p)["house"] = f["sharedData"]["user"];
        (*p)["shares"] = p->value("shares", 0) + 1;
        return ok({{"H", p->value("H", 0)}, {"TT", p->value("TT", 0)}});
    }
    if (request == "changepublicsettings") {
        json* p = player(un);
        if (!p) return fail(nr::kResultProfileNotFound);
        (*p)["SEF"] = f.value("SEF", json());
        (*p)["MIF"] = f.value("MIF", json());
        return ok(json::object());
    }
    if (request == "visit" || request == "topuser" || request == "topegg" || request == "randomegg") {
        const json* p = nullptr;
        if (request == "randomegg") {
            const auto& ps = state_["players"];
            // The sign is dropped and the number wrapped to the list: RID -7 with 3 players gives
            // 7 % 3 = 1, the second player. The same RID thus finds the same player while the list
            // is unchanged.
            const auto rid = static_cast<size_t>(std::fabs(f.value("RID", json(1)).is_number() ? f["RID"].get<double>() : 1));
            if (!ps.empty()) p = &ps[rid % ps.size()];
        } else {
            p = player(un);
        }
        if (!p) return fail(nr::kResultProfileNotFound);
        json a = house(*p);
        if (request == "topegg") a["EID"] = f.value("EID", json());
        if (request == "randomegg") a["RID"] = f.value("RID", json());
        state_["visits"].push_back({{"request", request}, {"UN", (*p)["UN"]}, {"at", t}});
        return ok(a);
    }
    if (request == "finduser") {
        // Raised to at least 1, because a page of 0 would return nothing and report more to come
        // for ever.
        const size_t page = static_cast<size_t>(std::max(1, state_["seeds"].value("searchPageSize", 3)));
        // A fresh search collects all hits in state_["scan"]; continuing takes the next page from
        // it. There is one scan for the whole world, so a new search by any client drops what was
        // left of the last one.
        if (f.value("continueScan", 0) != 1) {
            state_["scan"] = json::array();
            const std::string e = lower(text(f.value("E", json())));
            const std::string n = lower(text(f.value("UN", json())));
            for (const auto& p : state_["players"]) {
                // An e-mail address takes precedence and must match whole, while a name may match
                // any part. With both empty nothing is found.
                const bool hit = !e.empty() ? lower(text(p.value("E", json()))) == e
                                            : !n.empty() && lower(text(p["UN"])).find(n) != std::string::npos;
                if (hit) {
                    json row = playerRow(p);
                    row["D"] = t - 14400;
                    state_["scan"].push_back(row);
                }
            }
        }
        json list = json::array();
        json& scan = state_["scan"];
        // Rows leave the scan as they are sent: 7 hits with a page size of 3 come as 3, 3 and 1.
        while (!scan.empty() && list.size() < page) {
            list.push_back(scan[0]);
            scan.erase(scan.begin());
        }
        json a = ok(list);
        // Sits beside resultcode, not inside resultdata. In the 7-hit case it reads 1, 1, then 0.
        a["cancontinue"] = scan.empty() ? 0 : 1;
        return a;
    }
    if (request == "toplists") return ok(topLists());
    if (request == "heartegg") {
        json* p = player(un);
        if (!p) return fail(nr::kResultProfileNotFound);
        (*p)["H"] = p->value("H", 0) + 1;
        return ok(json::object());
    }
    if (request == "trickortreat") {
        json* p = player(un);
        if (!p) return fail(nr::kResultProfileNotFound);
        (*p)["TT"] = p->value("TT", 0) + 1;
        return ok(json::object());
    }
    if (request == "getfeed") {
        json feed = json::array();
        for (const auto& e : state_["feeds"])
            if (contains(f.value("UL", json::array()), text(e["UN"]))) feed.push_back(e);
        return ok({{"FEED", feed}});
    }
    if (request == "pushfeed") {
        // Entries that are no objects are skipped, and one without a TS gets the server's time.
        for (const auto& e : f.value("AL", json::array()))
            if (e.is_object()) state_["feeds"].push_back({{"UN", un}, {"TS", e.value("TS", t)}, {"ACT", e.value("ACT", "")}});
        return ok(json::object());
    }
    if (request == "getphils") return ok({{"PHILS", state_["phils"]}});
    if (request == "getnews") return ok(state_["seeds"].value("news", json::object()));
    if (request == "checkgiveaway") return ok(state_["seeds"].value("giveaway", json::object()));
    if (request == "getnestarapermissions") return ok({{"permission", "ACCEPTED"}});
    if (request == "getmultiplayerpermissions") return ok({{"inviteAllowed", 1}});
    if (request == "getpandemicinfo") return ok(json::object());
    if (request == "syncreferralcode")
        return ok({{"UN", f.value("UN", json())}, {"UID", f.value("UID", json())}, {"RC", f.value("RC", json())}, {"RUC", 0}});
    if (request == "usereferralcode") return ok(json::object());
    if (request == "redeemcode") {
        const std::string code = text(f.value("CIC", json()));
        const json words = state_["seeds"].value("redeem", json::object());
        if (!words.contains(code)) return fail(nr::kResultCICInvalid);
        // Redeemed codes are kept for the whole world, so a code used by one player is refused to
        // the others too. An unknown code is reported as invalid before this check.
        if (contains(state_["redeemed"], code)) return fail(nr::kResultCICRedeemed);
        state_["redeemed"].push_back(code);
        json data = {{"CIC", code}, {"active", 1}};
        for (auto it = words[code].value("add", json::object()).begin(); it != words[code].value("add", json::object()).end(); ++it)
            data[it.key()] = it.value();
        return ok(data);
    }
    if (request == "sendevent") {
        json e = f;
        // Stamped when missing, because removeevents uses TS to tell events apart.
        if (!e.contains("TS")) e["TS"] = t;
        state_["events"].push_back(e);
        return ok(json::object());
    }
    if (request == "queryevents" || request == "countevents") {
        json list = json::array();
        // Events are chosen by recipient field RU; EID narrows the choice only when the request
        // carries it.
        for (const auto& e : state_["events"])
            if (text(e.value("RU", json())) == text(f.value("RU", json())) &&
                (!f.contains("EID") || text(e.value("EID", json())) == text(f["EID"])))
                list.push_back(e);
        if (request == "countevents") return ok({{"count", list.size()}});
        return ok(list);
    }
    if (request == "removeevents") {
        // answer() has already wrapped a bare list into an object, so the entries are found under
        // events.
        const json gone = f.is_array() ? f : f.value("events", json::array());
        json kept = json::array();
        for (const auto& e : state_["events"]) {
            bool drop = false;
            // An event goes when RU, SU, EID and TS all match one entry. They are compared through
            // text(), so a field absent from both sides counts as equal.
            for (const auto& g : gone)
                drop = drop || (text(g.value("RU", json())) == text(e.value("RU", json())) && text(g.value("SU", json())) == text(e.value("SU", json())) &&
                                text(g.value("EID", json())) == text(e.value("EID", json())) && text(g.value("TS", json())) == text(e.value("TS", json())));
            if (!drop) kept.push_back(e);
        }
        state_["events"] = kept;
        return ok(json::object());
    }
    if (request == "invite" || request == "updateguests") {
        json list = json::array();
        for (const auto& address : f.value("INVITED", json::array())) {
            state_["invited"].push_back({{"by", un}, {"E", address}, {"at", t}});
            const json* found = nullptr;
            for (const auto& p : state_["players"])
                if (lower(text(p.value("E", json()))) == lower(text(address))) found = &p;
            // A known address returns that player's name and AI in one-element arrays. An unknown
            // one returns the sender with AI 0: as plain values for invite, in arrays for
            // updateguests.
            if (found)
                list.push_back({{"E", address}, {"UN", json::array({(*found)["UN"]})}, {"AI", json::array({found->value("AI", 1)})}, {"D", 0}});
            else if (request == "invite")
                list.push_back({{"E", address}, {"UN", un}, {"AI", 0}, {"D", f.value("D", json(t))}});
            else
                list.push_back({{"E", address}, {"UN", json::array({un})}, {"AI", json::array({0})}, {"D", t}});
        }
        return ok(list);
    }
    if (request == "createmultiplayeregg") {
        // A deleted egg still occupies its key, so the same maker and id cannot be used again.
        if (eggOf()) return fail(nr::kResultMultiplayerEggExists);
        json egg = {{"UN", f.value("UN", json())}, {"CEID", f.value("CEID", json())}, {"owners", f.value("eggUserList", json::array())},
                    {"accepted", f.value("eggUserAcceptList", json::array())}, {"invitee", f.value("INVITEE", json(""))},
                    {"INVID", f.value("INVID", json())}, {"currentuser", f.value("currentuser", json())},
                    {"lasttransfertime", t}, {"created", t}, {"MultiEggData", f.value("MultiEggData", json::object())},
                    {"MultiEggFeed", f.value("MultiEggFeed", json::array())}, {"isReferral", f.value("isReferral", false)}};
        state_["eggs"][eggKey(egg["UN"], egg["CEID"])] = egg;
        return ok({{"UN", egg["UN"]}, {"CEID", egg["CEID"]}});
    }
    if (request == "getmultiplayerinvites") {
        // Plain invitations are looked up by who is invited, referral eggs by who owns them.
        if (!truthy(f.value("isReferral", json()))) return ok(invitationsFor(un));
        // The referral egg its maker (UN: the code the player typed) offers.
        json list = json::array();
        for (const auto& [key, egg] : state_["eggs"].items()) {
            if (!egg.value("isReferral", false) || egg.value("deleted", false) || !contains(egg["owners"], un)) continue;
            json data = egg["MultiEggData"];
            // Owners go out as stored; unlike in invitationsFor(), the asking player is not added.
            data["owners"] = egg["owners"];
            list.push_back({{"UN", egg["UN"]}, {"CEID", egg["CEID"]}, {"currentuser", egg["currentuser"]}, {"isReferral", true},
                            {"lasttransfertime", egg["lasttransfertime"]}, {"eggCreatedTime", egg["created"]},
                            {"MultiEggData", data}, {"MultiEggFeed", egg["MultiEggFeed"]}});
        }
        list.push_back({{"currServerTime", t}});
        return ok(list);
    }
    // The invitee's pending invitations (the inviter asks about the player it names).
    if (request == "checknuminvites") return ok({{"numInvites", invitationsFor(text(f.value("username", json(un)))).size()}});
    if (request == "getmultiplayeregglist") {
        // The game names the eggs it holds (UN_1, CEID_1, ...); a list by owner takes UN.
        std::vector<std::string> asked;
        // Counting stops at the first gap: with UN_1, UN_2 and UN_4 sent, the last is never read.
        for (int i = 1; f.contains("UN_" + std::to_string(i)); ++i)
            asked.push_back(eggKey(f["UN_" + std::to_string(i)], f.value("CEID_" + std::to_string(i), json())));
        json list = json::array();
        for (const auto& [key, egg] : state_["eggs"].items()) {
            // With no eggs named, the list holds those the player has accepted, which includes
            // seeded ones the player made.
            const bool wanted = asked.empty() ? contains(egg["accepted"], un)
                                              : std::find(asked.begin(), asked.end(), key) != asked.end();
            if (egg.value("deleted", false) || !wanted) continue;
            json data = egg["MultiEggData"];
            data["owners"] = egg["owners"];
            list.push_back({{"UN", egg["UN"]}, {"CEID", egg["CEID"]}, {"currentuser", egg["currentuser"]},
                            {"lasttransfertime", egg["lasttransfertime"]}, {"eggCreatedTime", egg["created"]},
                            {"MultiEggData", data}, {"MultiEggFeed", egg["MultiEggFeed"]}, {"isReferral", egg.value("isReferral", false)}});
        }
        list.push_back({{"currServerTime", t}});
        return ok(list);
    }
    // May be null from here on, and each branch below checks it before use.
    json* egg = eggOf();
    // A referral's accept names the code (its maker), not the egg's keys.
    if (!egg && request == "acceptmultiplayerinvite" && truthy(f.value("isReferral", json())))
        for (auto& [key, e] : state_["eggs"].items())
            if (e.value("isReferral", false) && !e.value("deleted", false) && contains(e["owners"], text(f.value("code", json())))) egg = &e;
    if (request == "acceptmultiplayerinvite") {
        if (!egg || egg->value("deleted", false)) return fail(nr::kResultMultiplayerEggNotExists);
        const std::string who = text(f.value("localUser", json()));
        if (who.empty()) return fail(kInvalidParameter);
        if (contains((*egg)["accepted"], who)) return fail(nr::kResultUserAlreadyAccepted);
        // A missing accept field counts as yes; when present, only the text "true" accepts.
        // Anything else is noted under declined and leaves accepted and the owners unchanged.
        if (text(f.value("accept", json("true"))) == "true") {
            (*egg)["accepted"].push_back(who);
            // A referral egg keeps its code among the owners: the taker's game puts its name there.
            if (!contains((*egg)["owners"], who) && !egg->value("isReferral", false)) (*egg)["owners"].push_back(who);
        } else {
            (*egg)["declined"].push_back(who);
        }
        return ok({{"UN", (*egg)["UN"]}, {"CEID", (*egg)["CEID"]}});
    }
    if (request == "updatemultiplayeregg") {
        if (!egg || egg->value("deleted", false)) return fail(nr::kResultMultiplayerEggNotExists);
        // Data and feed replace the stored ones whole, with no merging, so the sender has to
        // include earlier feed entries it wants kept.
        if (f.contains("MultiEggData")) (*egg)["MultiEggData"] = f["MultiEggData"];
        if (f.contains("MultiEggFeed")) (*egg)["MultiEggFeed"] = f["MultiEggFeed"];
        (*egg)["updates"] = egg->value("updates", 0) + 1;
        return ok({{"UN", (*egg)["UN"]}, {"CEID", (*egg)["CEID"]}});
    }
    if (request == "transfereggcontrol") {
        if (!egg || egg->value("deleted", false)) return fail(nr::kResultMultiplayerEggNotExists);
        std::string to = text(f.value("giveToUser", json()));
        // With nobody named, control goes to the last accepted player who does not have it:
        // accepted ann and bob with ann in control gives bob. If there is no other player, control
        // stays put, though the transfer time is still renewed.
        if (to.empty())
            for (const auto& o : (*egg)["accepted"])
                if (text(o) != text((*egg)["currentuser"])) to = text(o);
        if (!to.empty()) (*egg)["currentuser"] = to;
        (*egg)["lasttransfertime"] = t;
        return ok({{"UN", (*egg)["UN"]}, {"CEID", (*egg)["CEID"]}, {"currentuser", (*egg)["currentuser"]}, {"lasttransfertime", t}});
    }
    // The egg is marked, not erased, so lock requests can still answer with wasDeleted.
    if (request == "deletemultiplayeregg") {
        if (!egg) return fail(nr::kResultMultiplayerEggNotExists);
        (*egg)["deleted"] = true;
        return ok({{"UN", (*egg)["UN"]}, {"CEID", (*egg)["CEID"]}});
    }
    if (request == "requestmultiplayerlock" || request == "checkmultiplayerlock" || request == "releasemultiplayerlock" ||
        request == "updatelocktimestamp") {
        if (!egg) return fail(nr::kResultMultiplayerEggNotExists);
        const std::string who = text(f.value("localUser", json()));
        const json held = egg->value("lock", json::object());
        const std::string holder = text(held.value("eggLock", json()));
        // Free means unheld, already held by the asker, or stale: a lock stamped at 1000 can be
        // taken by another player from 1180 on, but not at 1179.
        const bool free = holder.empty() || holder == who || t - held.value("locktimestamp", 0.0) >= kStaleLock;
        if (request == "requestmultiplayerlock" && free && !who.empty() && !egg->value("deleted", false))
            (*egg)["lock"] = {{"eggLock", who}, {"locktimestamp", t}};
        // A refresh also takes a lock that is free, so it works without an earlier request.
        if (request == "updatelocktimestamp" && free && !who.empty())
            (*egg)["lock"] = {{"eggLock", who}, {"locktimestamp", t}};
        // A release by anyone but the holder changes nothing and is no error.
        if (request == "releasemultiplayerlock" && holder == who) egg->erase("lock");
        // All four lock requests reply with success and the current lock, so a refused client
        // finds out by seeing another name in eggLock.
        return ok(lockRecord(*egg));
    }
    // Reached only by request names that no branch above knows.
    return fail(kInvalidParameter);
}

}  // namespace testonline

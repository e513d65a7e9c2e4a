#pragma once
// A test online world on 127.0.0.1 that speaks the game's wire form (docs/online.md "Wire form"):
// one POST of {request, client, fields}, one answer {resultcode, resultdata[, cancontinue]}.
// Seeded from tools/online/world.json (players with houses, top eggs, feeds, philanthropists,
// news, a pending shared-egg invitation) and keeping what a run changes: players signed up, their
// avatars, settings and shared houses, friends' hearts, visits made (one ticket each on the
// device), events sent (gifts), pushed feeds, shared eggs with their owners, acceptances, locks
// and its own server clock. The game reaches it through HW_ONLINE_ADDRESS = address().
//
// Tests start one in the process (start(), then setenv); tools/online/serve runs one alone.

#include <nlohmann/json.hpp>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace testonline {

using json = nlohmann::json;

class World {
public:
    // seeds: a world.json path; empty takes the repository's tools/online/world.json.
    explicit World(const std::string& seeds = "");
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Listens on 127.0.0.1 (port 0: any free port); false when it cannot.
    bool start(int port = 0);
    void stop();
    int port() const { return port_; }
    std::string address() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

    // One request as the wire carries it (the body's record); the answer record. Thread-safe.
    json answer(const json& body);
    // A copy of the whole state: {players, eggs, invitations, events, visits, requests, ...};
    // requests names each request in the order it came, a connection probe (a GET) as "probe".
    json state() const;
    // The server clock in whole seconds: the wall clock plus an offset (setClock moves it).
    double now() const;
    void setClock(double seconds);
    // Stops the clock at these seconds until the next setClock or holdClock, so a test's
    // timings do not drift on a busy machine.
    void holdClock(double seconds);
    // A world that takes every connection and never answers (a request, and a probe unless
    // `probesToo` is false: its address answers, its requests do not) until it is set back or
    // stopped; what comes meanwhile is kept in the requests as ever.
    void setSilent(bool on, bool probesToo = true);
    // Whether the seeds loaded (false: a missing or broken world.json; every answer is -1).
    bool seeded() const { return seeded_; }

private:
    json handle(const std::string& request, const json& fields, const json& client);
    json house(const json& player) const;
    json* player(const std::string& name);
    json topLists() const;
    json invitationsFor(const std::string& name) const;

    // True when the request was held by a silent world (the handler then answers nothing).
    bool heldSilently(const std::string& request);
    mutable std::mutex mutex_;
    std::condition_variable silentCv_;
    bool silent_ = false;
    bool silentProbes_ = true;
    json state_;
    bool seeded_ = false;
    double clockOffset_ = 0;
    std::optional<double> heldClock_;
    int port_ = 0;
    struct Server;
    std::unique_ptr<Server> server_;
};

// The repository's seed file.
std::string defaultSeeds();

}  // namespace testonline

#pragma once
// lmClient: the earlier form of the remote log (lmLumarind is the one to use).
//
// The same init, connect, disconnect and destroy, with three differences: it has no "server
// ready" gate, so every un-keyed log line that passes the logger's gate is queued from init on
// (while connecting they wait, so they reach the server before the init message; while off they
// are dropped); the init message {cname = "init", app, mods} is queued on each connection; and in
// place of send it has sendData, which queues a fixed test line. Nothing in the game starts it.

#include <memory>
#include <string>

#include "framework/Lumarind/lmTCPClient.h"
#include "platform/core/runtime.h"
#include "platform/value/value.h"

namespace Lumarind {

class lmClient : public std::enable_shared_from_this<lmClient> {
public:
    static constexpr const char* kModulePath = "com.qorvath.Lumarind.lmClient";
    static constexpr const char* TEST_MESSAGE = "BLAHBL AHBL AHB LAHL BHA";

    // Made destroyed and uninitialised.
    static std::shared_ptr<lmClient> create();
    ~lmClient();
    lmClient(const lmClient&) = delete;
    lmClient& operator=(const lmClient&) = delete;

    // settings: a record {app = record, mods = record} or the path of a module that gives one.
    // False, logged, when refused (as lmLumarind::init).
    bool init(const platform::Value& settings);
    bool isInitialized() const { return initialized_; }
    // False, logged, while connected (until disconnect) or when the connection cannot start.
    bool connect(const std::string& address, int port);
    void disconnect();
    bool isConnected() const { return connected_; }
    void destroy();
    // Queues the test line {cname = "log", message = TEST_MESSAGE, level = 0..3 at random}; the
    // argument is not used.
    void sendData(const platform::Value& ignored = {});

    bool destroyed() const { return destroyed_; }
    const std::string& address() const { return address_; }
    int port() const { return port_; }
    const std::shared_ptr<lmTCPClient>& client() const { return client_; }

    struct Private {};
    explicit lmClient(Private) {}

private:
    void onLogEvent(const platform::Value& event);
    void onState(int newState);

    std::shared_ptr<lmTCPClient> client_;
    platform::Value settings_;
    bool connected_ = false;
    std::string address_;
    int port_ = 0;
    bool initialized_ = false;
    bool destroyed_ = true;
    platform::ListenerId logListener_ = 0;
};

}  // namespace Lumarind

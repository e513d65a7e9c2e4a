#pragma once
// The remote log: mirrors the application's log to a developer's log server over TCP.
//
// After init(settings) and connect(address, port), each time the connection is established the
// client sends an init message {cname = "init", app, mods}, then one log message
// {cname = "log", message, level} for every un-keyed log line that passes the logger's gate, and
// the records handed to send(). Each message is one line of JSON ending in CR LF (invalid UTF-8 in
// it becomes U+FFFD, so the server always reads JSON). Lines from the server are logged locally
// with infok("read", "Data: {}"), control characters escaped; being keyed, they are not sent back.
//
// A developer tool: the game never starts it. startFromEnvironment() starts it only in the
// development environment with HW_REMOTE_LOG=host:port set (see lmDevTools.h).

#include <cstddef>
#include <memory>
#include <string>

#include "framework/Lumarind/lmDevTools.h"
#include "framework/Lumarind/lmTCPClient.h"
#include "platform/core/runtime.h"
#include "platform/value/value.h"

namespace Lumarind {

class lmLumarind : public std::enable_shared_from_this<lmLumarind> {
public:
    // Made destroyed and uninitialised.
    static std::shared_ptr<lmLumarind> create();
    ~lmLumarind();
    lmLumarind(const lmLumarind&) = delete;
    lmLumarind& operator=(const lmLumarind&) = delete;

    // settings: a record {app = record, mods = record} or the path of a module that gives one.
    // Optional further fields tune the connection: `timeout` (ms, default 7000) and
    // `maxLineBytes` (default 65536). False, logged, when refused.
    bool init(const platform::Value& settings);
    bool isInitialized() const { return initialized_; }

    // False, logged, while connected (until disconnect) or when the connection cannot start.
    bool connect(const std::string& address, int port);
    // Queues the record's JSON once the init message has gone on the current connection.
    void send(const platform::Value& record);
    void disconnect();
    bool isConnected() const { return connected_; }
    void destroy();

    bool serverReady() const { return serverReady_; }
    bool destroyed() const { return destroyed_; }
    const std::string& address() const { return address_; }
    int port() const { return port_; }
    // The TCP client (null before init and after destroy).
    const std::shared_ptr<lmTCPClient>& client() const { return client_; }

    // One message line as it goes on the wire, without CR LF.
    static std::string encode(const platform::Value& record);

    // Initialised and connecting when env is the development environment and HW_REMOTE_LOG names
    // host:port; null otherwise (a malformed value is logged). Without settings the application
    // is described as {name = "hatchwell"} with no modules.
    static std::shared_ptr<lmLumarind> startFromEnvironment(double env, const platform::Value& settings = {},
                                                           const lmDevTools::EnvLookup& lookup = {});

    struct Private {};
    explicit lmLumarind(Private) {}

private:
    void onLogEvent(const platform::Value& event);
    void onState(int newState);
    void onRead(const std::string& line);

    std::shared_ptr<lmTCPClient> client_;
    platform::Value settings_;
    bool connected_ = false;
    std::string address_;
    int port_ = 0;
    bool serverReady_ = false;
    bool initialized_ = false;
    bool destroyed_ = true;
    platform::ListenerId logListener_ = 0;
};

}  // namespace Lumarind

#pragma once
// A small line server for developer tools on the same machine: listens on a loopback port
// (127.0.0.1:8997 by default), takes one tool at a time and hands each line it sends to onRead, so
// input such as accelerometer readings can be fed where the device has no sensor. The lines are
// not interpreted here.
//
// Each frame the step accepts at most one new tool (a newer one replaces and closes the older)
// and reads at most one line; nothing waits. onRead gets whole, non-empty lines as text (invalid
// UTF-8 bytes become U+FFFD); lines longer than maxLineBytes, and a last line cut off by the tool
// going away, are dropped. Failures are written to the console; none stops the game.
//
// Only loopback addresses are served: the listener takes input from whoever connects, so it never
// opens to other machines. A developer tool: the game never starts it. startFromEnvironment()
// starts it only in the development environment with HW_REMOTE_ACCEL set (see lmDevTools.h).

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "framework/Lumarind/lmDevTools.h"
#include "framework/Lumarind/lmUtil.h"
#include "framework/qvl1000/qvClassBase.h"

namespace platform::net {
class TcpServer;
class TcpSocket;
struct TcpEvent;
}  // namespace platform::net

namespace qvl1100 {

class qvRemoteAccel : public qvl1000::qvClassBase {
public:
    static constexpr int OFF = 1;
    static constexpr int CONNECTING = 2;  // listening, no tool yet
    static constexpr int CONNECTED = 3;   // a tool has been accepted
    static constexpr int DEFAULT_PORT = 8997;
    static constexpr const char* DEFAULT_ADDRESS = "127.0.0.1";
    static constexpr size_t DEFAULT_MAX_LINE_BYTES = 4096;

    using ReadFn = std::function<void(const std::string& line)>;

    const char* typeName() const override { return "qvRemoteAccel"; }

    // Options: `port` (default 8997), `onRead` (a function called with the line; default
    // defaultOnRead), `maxLineBytes` (default 4096). Made OFF; it does not listen yet.
    static std::shared_ptr<qvRemoteAccel> create(const platform::Value& options = {}) {
        return make<qvRemoteAccel>(options);
    }
    void init(const platform::Value& options) override;
    ~qvRemoteAccel() override;

    // Writes "UNCAUGHT DATA: " and the line to the console.
    static void defaultOnRead(const std::string& line);

    // Listens on address (default "127.0.0.1") and port (default `port`; 0 lets the system
    // choose). False, written to the console, when the address is not loopback or bind or
    // listen fails; the listener then stays OFF and may be started again.
    bool start(const std::optional<std::string>& address = std::nullopt, std::optional<int> port = std::nullopt);
    // Closes and forgets the current tool's connection; the listening goes on.
    void closeclient();
    // Stops listening and closes the tool's connection; OFF.
    void close();

    int state() const { return state_; }
    int port() const { return port_; }
    const std::string& ip() const { return ip_; }            // bound address ("" before start)
    const std::string& address() const { return address_; }  // asked address
    const std::string& remoteaddress() const { return remoteaddress_; }
    int remoteport() const { return remoteport_; }
    bool connected() const { return connected_; }
    bool hasClient() const { return client_ != nullptr; }

    ReadFn onRead;

    // Started when env is the development environment and HW_REMOTE_ACCEL is "on" (the default
    // address and port), "port" or "host:port"; null otherwise (a malformed value is logged).
    static std::shared_ptr<qvRemoteAccel> startFromEnvironment(double env, ReadFn onRead = {},
                                                              const Lumarind::lmDevTools::EnvLookup& lookup = {});

protected:
    void teardown() override;

private:
    void step();
    void onClient(const platform::net::TcpEvent& ev);

    int state_ = OFF;
    int port_ = DEFAULT_PORT;
    std::string ip_;
    std::string address_;
    std::string remoteaddress_;
    int remoteport_ = 0;
    bool connected_ = false;
    size_t maxLineBytes_ = DEFAULT_MAX_LINE_BYTES;
    std::shared_ptr<platform::net::TcpServer> server_;
    std::shared_ptr<platform::net::TcpSocket> client_;
    std::shared_ptr<platform::net::TcpSocket> accepted_;  // handed over by the server's step
    std::string acceptError_;                              // the last accept failure written
    bool longLineWritten_ = false;
    Lumarind::lmUtil::Updating updating_;
};

}  // namespace qvl1100

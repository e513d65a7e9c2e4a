#pragma once
// A small TCP client of the log package, stepped by the frame event.
//
// Nothing here waits: the platform socket connects without blocking (timing out after `timeout`
// ms of the engine clock), takes what the kernel accepts and keeps the rest for later frames, and
// cuts what arrives into lines. Messages queued by send() wait in the pending text; each frame in
// which the previous chunk has gone out, the whole pending text becomes the next chunk, so many
// lines queued in one frame leave together, in order.
//
// Lines from the server reach readCallback whole, one per frame, as text (invalid UTF-8 bytes become U+FFFD). A
// line longer than maxLineBytes, or one cut off by the server going away, is dropped; the first
// dropped long line of a connection is logged. The server going away, refusing or never answering
// ends in STATE_OFF with lasterror set and one INFO line; the game goes on.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "framework/Lumarind/lmUtil.h"

namespace platform::net {
class TcpSocket;
struct TcpEvent;
}  // namespace platform::net

namespace Lumarind {

class lmTCPClient : public std::enable_shared_from_this<lmTCPClient> {
public:
    static constexpr int STATE_OFF = 1;
    static constexpr int STATE_CONNECTING = 2;
    static constexpr int STATE_CONNECTED = 3;
    // "off", "connecting", "connected" ("" for anything else).
    static const char* stateLookup(int state);

    using StateFn = std::function<void(lmTCPClient& client, int newState, int oldState)>;
    using ReadFn = std::function<void(lmTCPClient& client, const std::string& line)>;

    struct Options {
        // Seconds. Kept for the log line and the callers that set it: the frame step never
        // waits, so no frame is held up by the network.
        double IOtimeout = 0.15;
        double timeout = 7000;  // ms a connection attempt may take
        StateFn stateCallback;
        ReadFn readCallback;
        size_t maxLineBytes = 64 * 1024;    // longer lines from the server are dropped
        size_t maxPendingBytes = 1 << 20;   // messages beyond it are dropped while the server lags
    };

    static std::shared_ptr<lmTCPClient> create();
    static std::shared_ptr<lmTCPClient> create(Options options);
    ~lmTCPClient();
    lmTCPClient(const lmTCPClient&) = delete;
    lmTCPClient& operator=(const lmTCPClient&) = delete;

    // Starts connecting. False with reason "already connected" when not off and not forced, or
    // with the socket's reason when the address is bad or the connection is refused at once.
    bool connect(const std::string& address, int port, bool force = false, std::string* reason = nullptr);
    // Ends the connection, dropping what was not sent. True (and nothing) when already off.
    bool close();
    // Queues text and CR LF; ignored when off or when the text is empty.
    void send(std::string_view text);

    int getState() const { return state_; }
    std::string getState(bool asText) const;

    double IOtimeout() const { return options_.IOtimeout; }
    double timeout() const { return options_.timeout; }
    const std::string& connectaddress() const { return connectaddress_; }
    int connectport() const { return connectport_; }
    const std::string& remoteaddress() const { return remoteaddress_; }
    int remoteport() const { return remoteport_; }
    const std::string& lasterror() const { return lasterror_; }
    bool updating() const { return updating_._updating; }
    size_t pendingBytes() const { return pending_.size(); }

    StateFn stCallback;
    ReadFn readCallback;

    struct Private {};
    lmTCPClient(Private, Options options);

private:
    void setState(int state);
    void step();
    void onSocket(const platform::net::TcpEvent& ev);

    Options options_;
    int state_ = STATE_OFF;
    std::shared_ptr<platform::net::TcpSocket> socket_;
    std::string connectaddress_;
    int connectport_ = 0;
    std::string remoteaddress_;
    int remoteport_ = 0;
    std::string lasterror_;
    std::string pending_;
    bool pendingFullLogged_ = false;
    bool longLineLogged_ = false;
    lmUtil::Updating updating_;
};

}  // namespace Lumarind

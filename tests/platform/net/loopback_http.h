#pragma once
// A plain HTTP server on 127.0.0.1 for the tests that fetch over the network: the test adds its
// routes to `server`, then starts it; stop() (or the destructor) closes it.

// Debian builds cpp-httplib as a shared library with these features; the header must match it.
#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_OPENSSL_SUPPORT
#endif
#ifndef CPPHTTPLIB_ZLIB_SUPPORT
#define CPPHTTPLIB_ZLIB_SUPPORT
#endif
#ifndef CPPHTTPLIB_BROTLI_SUPPORT
#define CPPHTTPLIB_BROTLI_SUPPORT
#endif
#include <httplib.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "platform/net/net_test_util.h"

namespace nettest {

struct LoopbackHttp {
    httplib::Server server;
    std::thread thread;
    int port = 0;

    // False when the server could not listen (on fixedPort when given, else on any free port).
    bool start(int fixedPort = 0) {
        // Loopback traffic must never go to a proxy.
        for (const char* v : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            unsetenv(v);
        setenv("no_proxy", "*", 1);
        port = fixedPort <= 0                                  ? server.bind_to_any_port("127.0.0.1")
               : server.bind_to_port("127.0.0.1", fixedPort) ? fixedPort
                                                               : -1;
        if (port <= 0) return false;
        thread = std::thread([this] { server.listen_after_bind(); });
        return stepUntil([] {}, [this] { return server.is_running(); });
    }
    void stop() {
        server.stop();
        if (thread.joinable()) thread.join();
    }
    ~LoopbackHttp() { stop(); }
    std::string url(const std::string& path = "/") const { return "http://127.0.0.1:" + std::to_string(port) + path; }
};

}  // namespace nettest

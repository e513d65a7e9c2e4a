// Runs the test online world alone, for headless runs by hand:
//   build/debug/hw_online_world [--port N] [--seeds tools/online/world.json] [--clock SECONDS]
//   HW_ONLINE_ADDRESS=http://127.0.0.1:N/ build/debug/hatchwell --headless ...
// It prints its address, then serves until killed; each request is logged on one line.
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>

#include "support/online_world.h"

namespace {
volatile std::sig_atomic_t stopping = 0;
void onSignal(int) { stopping = 1; }
}  // namespace

int main(int argc, char** argv) {
    int port = 0;
    std::string seeds;
    double clock = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--port")) port = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--seeds")) seeds = argv[i + 1];
        else if (!std::strcmp(argv[i], "--clock")) clock = std::atof(argv[i + 1]);
    }
    testonline::World world(seeds);
    if (!world.seeded()) {
        std::cerr << "online world: no seeds\n";
        return 1;
    }
    if (clock > 0) world.setClock(clock);
    if (!world.start(port)) {
        std::cerr << "online world: cannot listen\n";
        return 1;
    }
    std::cout << world.address() << std::endl;
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    size_t seen = 0;
    while (!stopping) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const auto requests = world.state()["requests"];
        for (; seen < requests.size(); ++seen) std::cout << requests[seen].get<std::string>() << std::endl;
    }
    world.stop();
    return 0;
}

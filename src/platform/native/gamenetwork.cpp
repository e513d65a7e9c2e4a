/*
 * Holds one shared pointer in a function-local static, null until setGameNetwork() fills it.
 */
#include "platform/native/gamenetwork.h"

namespace platform::native {

namespace {
std::shared_ptr<GameNetwork>& slot() {
    static std::shared_ptr<GameNetwork> n;
    return n;
}
}  // namespace

std::shared_ptr<GameNetwork> gameNetwork() { return slot(); }
void setGameNetwork(std::shared_ptr<GameNetwork> network) { slot() = std::move(network); }

}  // namespace platform::native

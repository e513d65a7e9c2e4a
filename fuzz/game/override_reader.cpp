// The encrypted (".pzd") and JSON override readers on any bytes, and the deep merge of what they
// give into a loaded table.
#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/Lumarind/lmLog.h"
#include "platform/crypto/crypto.h"
#include "platform/value/json.h"
#include "game/util/random.h"
#include "game/util/require.h"

namespace {

void setUp() {
    static bool done = [] {
        Log::setConsole([](const std::string&) {});
        Log::debugLevel = Log::LEVEL_ERROR;
        platform::crypto::loadProviders();
        util::installRandom();
        if (!util::keygen()) __builtin_trap();
        return true;
    }();
    (void)done;
}

void mergeInto(const platform::Value& v) {
    platform::Value target = platform::tbl({{"version", 1}, {"a", 1}, {"sub", platform::tbl({{"x", 1}})}});
    util::_applyData(target, v);
    // The merge adds and replaces but never removes.
    if (v["a"].isNil() && target["a"].toNumber() != 1) __builtin_trap();
    if (target["sub"].isNil()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    setUp();
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (auto v = util::readEncryptedOverride(bytes, "com.vantorel.zariri.data.balancing")) {
        if (!v->isTable()) __builtin_trap();
        mergeInto(*v);
    }
    if (auto v = util::readJsonOverride(bytes)) {
        if (!v->isTable()) __builtin_trap();
        mergeInto(*v);
        // What the reader took must write and read back.
        platform::Value again;
        if (!platform::jsonDecode(platform::jsonEncode(*v), again)) __builtin_trap();
    }
    return 0;
}

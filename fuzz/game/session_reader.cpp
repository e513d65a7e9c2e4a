// The session file reader on any bytes: format detection and each format's reader (F1 to F4), with
// the shipped key set of the session file, then the record reader on whatever they give.
#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/Lumarind/lmLog.h"
#include "platform/crypto/crypto.h"
#include "platform/value/json.h"
#include "framework/qvl1100/qvSessionManager.h"
#include "game/util/random.h"
#include "game/util/require.h"

namespace {

std::shared_ptr<qvl1100::qvSessionManager> reader() {
    static std::shared_ptr<qvl1100::qvSessionManager> m = [] {
        Log::setConsole([](const std::string&) {});
        Log::debugLevel = Log::LEVEL_ERROR;
        platform::crypto::loadProviders();
        util::installRandom();
        auto ks = util::overeasy("session.dat", platform::tbl({{"modelname", "session"}}));
        if (!ks) __builtin_trap();  // the shipped key settings must load
        return qvl1100::qvSessionManager::create(
            platform::tbl({{"enckey", ks->toValue()}, {"key", ks->key}, {"noload", true}}));
    }();
    return m;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto m = reader();
    std::string text(reinterpret_cast<const char*>(data), size);
    m->clearError();
    auto [format, plain] = m->d0(text);
    if (format < 0 || format > 4) __builtin_trap();
    if ((format == 1 || format == 2) != plain.has_value()) __builtin_trap();
    m->d1(text);
    m->d2(text);
    m->d3(text);
    m->d4(text);
    if (auto p = m->decrypt(text, false)) {
        platform::Value rec = m->postread(*p);
        if (!rec.isNil() && !rec.isTable()) __builtin_trap();
    }
    return 0;
}

// The encrypted (".pzd") and JSON override readers on any bytes, the deep merge of what they give
// into a loaded table, and the item tables' check of a downloaded table (what passes it is sound).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "framework/Lumarind/lmLog.h"
#include "platform/crypto/crypto.h"
#include "platform/value/json.h"
#include "game/data/db/DBTypes.h"
#include "game/data/db/dbTable.h"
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

bool amountOrNil(const platform::Value& v) {
    return v.isNil() || (v.isNumber() && std::isfinite(v.toNumber()) && v.toNumber() >= 0);
}

// What the item table check lets through holds only records that are maps, with a usable type and
// amounts of 0 or more, and a cost table of amounts and known currencies.
void checkItemTable(const platform::Value& v) {
    using platform::Value;
    const Value shipped = platform::tbl({{"fdgrapes", platform::tbl({{"id", "fdgrapes"}, {"type", 1}, {"cost", 5}})}});
    Value clean = data::db::dbTable::checkOverride(v, shipped, "food");
    if (clean.isNil()) return;
    if (!clean.isTable()) __builtin_trap();
    Value records = clean["data"];
    if (!records.isNil()) {
        if (!records.isTable()) __builtin_trap();
        records.table()->forEach([&](const Value& id, const Value& rec) {
            if (!id.isString() || !rec.isTable()) __builtin_trap();
            if (!rec["type"].isNil() && !data::db::DBTypes::validType(rec["type"])) __builtin_trap();
            if (shipped.get(id).isNil() && !data::db::DBTypes::validType(rec["type"])) __builtin_trap();
            for (const char* f : {"cost", "charms", "salePrice", "stock", "restock", "uses", "durability", "coins"})
                if (!amountOrNil(rec[f])) __builtin_trap();
        });
    }
    Value cost = clean["cost"];
    if (!cost.isNil()) {
        if (!cost.isTable()) __builtin_trap();
        cost.table()->forEach([&](const Value& k, const Value& c) {
            const bool currency = k.toString().rfind("priceTypeBasket", 0) == 0;
            if (currency ? !(c == Value("coins") || c == Value("charms")) : !amountOrNil(c) || c.isNil()) __builtin_trap();
        });
    }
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
        checkItemTable(*v);
        // What the reader took must write and read back.
        platform::Value again;
        if (!platform::jsonDecode(platform::jsonEncode(*v), again)) __builtin_trap();
    }
    return 0;
}

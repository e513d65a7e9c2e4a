/*
 * Looks up notification texts by key and fills in their arguments. The text table is loaded on
 * first use into one static slot, which getText reads through table() and reset empties.
 */
#include "game/data/l10n/pushNotifications.h"

#include "framework/Lumarind/lmLog.h"
#include "game/util/datatable.h"
#include "game/util/l10n.h"

namespace data::l10n::pushNotifications {

using platform::Table;
using platform::Value;

namespace {

Value& slot() {
    static Value t;
    return t;
}

}  // namespace

// Nil means not loaded yet. A failed load stores an empty table, so the error is logged once and
// not retried until reset.
Value table() {
    Value& t = slot();
    if (t.isNil()) {
        util::DataTableResult r = util::loadDataTable(kModuleName);
        if (r.data.isNil()) Log::error("{}: {}", kModuleName, r.error);
        t = r.data.isTable() ? r.data : Value(Table::make());
    }
    return t;
}

void reset() { slot() = Value(); }

Value getText(const Value& keyOrList) {
    const bool list = keyOrList.isTable();
    Value key = list ? keyOrList[1] : keyOrList;
    Value texts = key.isString() ? table()[key.str()] : Value();
    platform::Args args;
    if (list) {
        // The key was read above, so this shifts the arguments to start at 1: {"k", 5, "Bo"}
        // becomes {5, "Bo"}. It happens even when the key turns out to be unknown.
        keyOrList.table()->remove(1);
        for (size_t i = 1; i <= keyOrList.length(); ++i) args.push_back(keyOrList[static_cast<int>(i)]);
    }
    if (!texts.isTable()) return platform::tbl({{"en", key.isNil() ? Value("") : Value(key.toString())}});
    if (!list) return texts;
    // Formatting into a new map keeps the placeholders in the shared table for the next call.
    Value copy(Table::make());
    texts.table()->forEach([&](const Value& code, const Value& text) {
        copy.set(code, text.isString() ? Value(util::format(text.str(), args)) : text);
    });
    return copy;
}

}  // namespace data::l10n::pushNotifications

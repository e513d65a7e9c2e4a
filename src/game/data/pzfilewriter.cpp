/*
 * Lets a session start only with a non-empty string as filename, and otherwise records a usage
 * error.
 */
#include "game/data/pzfilewriter.h"

#include "framework/Lumarind/lmLog.h"

using platform::Value;

Value pzfilewriter::classDefault() const { return Value(platform::Table::make()); }

void pzfilewriter::init(const Value& options) {
    Value name = options.get("filename");
    if (!name.isString() || name.str().empty()) {
        initd = true;
        setError(ERR_USAGE, TEXT_NO_FILENAME);
        Log::error("{}", TEXT_NO_FILENAME);
        return;
    }
    // Set before the base init, which then runs with the name in place.
    filename = name.str();
    qvSessionManager::init(options);
}

#include "game/util/l10n.h"

#include <fstream>
#include <map>
#include <sstream>

#include "framework/Lumarind/lmLog.h"
#include "platform/core/files.h"
#include "platform/value/json.h"

namespace util::l10n {

namespace {

struct State {
    std::map<std::string, platform::Value> tables;
    std::string language = "en";
    bool initialized = false;
};

State& state() {
    static State s;
    return s;
}

}  // namespace

void setTable(const std::string& lang, const platform::Value& table) {
    State& s = state();
    s.tables[lang] = table.isTable() ? table : platform::Value(platform::Table::make());
    s.initialized = true;
}

bool loadFile(const std::string& lang, const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::error("L10N: cannot open the text table \"{}\"", path);
        return false;
    }
    std::stringstream buf;
    buf << in.rdbuf();
    platform::Value table;
    platform::JsonError err;
    if (!platform::jsonDecode(buf.str(), table, &err) || !table.isTable()) {
        Log::error("L10N: the text table \"{}\" is not a JSON map (at byte {}: {})", path, err.position, err.message);
        return false;
    }
    // The shared text files are {"version": 1, "data": {"data": {KEY: text}}}; a bare map works too.
    if (table.get("version").isNumber() && table.get("data").isTable()) {
        table = table.get("data");
        if (table.get("data").isTable()) table = table.get("data");
    }
    setTable(lang, table);
    return true;
}

bool load(const std::string& lang) {
    // The language comes from the device: pathFor refuses a name that would leave the resources.
    std::string path = platform::pathFor("data/l10n/" + lang + ".json", platform::Folder::Resources);
    if (path.empty()) {
        Log::error("L10N: no text table path for the language \"{}\"", lang);
        return false;
    }
    return loadFile(lang, path);
}

void setLanguage(const std::string& lang) { state().language = lang; }
const std::string& language() { return state().language; }
bool initialized() { return state().initialized; }

void reset() {
    State& s = state();
    s.tables.clear();
    s.language = "en";
    s.initialized = false;
}

}  // namespace util::l10n

std::string L(std::string_view key) {
    using util::l10n::state;
    const auto& s = state();
    if (!s.initialized) {
        Log::error("L10N: Cannot access l10n until it is initialized!");
        return std::string(key);
    }
    auto it = s.tables.find(s.language);
    platform::Value text = it == s.tables.end() ? platform::Value() : it->second.get(platform::Value(key));
    if (text.isString()) return text.str();
    if (text.isNumber()) return text.toString();
    Log::console("WARN: L10N: cannot find token \"" + std::string(key) + "\" [" + s.language + "]");
    return std::string(key);
}

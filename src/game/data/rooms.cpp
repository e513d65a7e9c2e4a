/*
 * Answers questions about rooms from one data module, which data() loads and checks on first use.
 * The accessors go through data(), so none depends on another having run first; reset() drops the
 * tables and the next call loads them again.
 */
#include "game/data/rooms.h"

#include "framework/Lumarind/lmLog.h"
#include "platform/core/modules.h"

namespace data::rooms {

using platform::Value;

namespace {

struct Tables {
    bool loaded = false;
    Value data;
    std::vector<std::string> keys;
};

Tables& tables() {
    static Tables t;
    return t;
}

const Value& data() {
    Tables& t = tables();
    if (!t.loaded) {
        // Set first, so a failed load leaves an empty table in place and is not repeated.
        t.loaded = true;
        std::string err;
        t.data = platform::modules().require(kModule, &err);
        if (t.data["data"].isTable()) t.data = t.data["data"];  // the mirror form {version, data}
        if (!t.data["rooms"].isTable()) {
            Log::error("rooms: no room table in \"{}\": {}", kModule, err);
            t.data = Value(platform::Table::make());
        }
        Value order = t.data["roomOrder"];
        // Only ordered keys that have a room entry are listed. A room absent from roomOrder still
        // counts for isRoom() but doesn't appear in keys().
        for (int i = 1; order.isTable() && i <= static_cast<int>(order.length()); ++i)
            if (t.data["rooms"][order[i].toString()].isTable()) t.keys.push_back(order[i].str());
    }
    return t.data;
}

}  // namespace

const std::vector<std::string>& keys() {
    // Called for its side effect: it fills the key list on first use.
    data();
    return tables().keys;
}

std::string moduleOf(const std::string& key) { return data()["rooms"][key]["module"].toString(); }
bool isRoom(const std::string& key) { return data()["rooms"][key].isTable(); }
bool isMinigame(const std::string& key) { return data()["rooms"][key]["kind"].toString() == "minigame"; }

std::string direction(const std::string& from, const std::string& to) {
    Value d = data()["directions"][from][to];
    return d.isString() ? d.str() : "";
}

Value requestRooms() {
    // The deep copy lets a caller change its table without altering the cached one.
    Value r = data()["requestRooms"];
    return r.isTable() ? Value(r.table()->deepCopy()) : Value(platform::Table::make());
}
Value navRooms() { return data()["navRooms"]; }
Value shelfTabs(const std::string& key) { return data()["shelfTabs"][key]; }
Value minigameBackground(const std::string& key) { return data()["minigameBackgrounds"][key]; }
void reset() { tables() = Tables(); }

}  // namespace data::rooms

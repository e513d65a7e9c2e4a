// Feeds arbitrary JSON records (as a session file holds them) to the user and store models: load,
// read and write session flags, save, change stock, run and expire restock periods, destroy.
// Beyond crashes and sanitizer reports it checks that the loaded records keep the shape the models'
// operations rely on.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "data/models/modelStore.h"
#include "data/models/modelUser.h"
#include "platform/core/engine.h"
#include "platform/value/json.h"
#include "Lumarind/lmLog.h"

using namespace platform;

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

void user(const Value& rec) {
    auto u = data::models::modelUser::create(tbl({{"_id", "F1"}}));
    u->loadFromTable(tbl({{"data", rec}}));
    check(u->data["coins"].isNumber() && u->data["coins"].toNumber() >= 0);
    check(u->data["nestara"].isTable() && u->data.path("nestara.eventFilters").isTable());
    u->sess("tutAll");
    u->sess("tutAll", "done");
    u->clearSess("tutIntro");
    u->save(true);
    u->destroy();
}

void store(const Value& rec) {
    auto s = data::models::modelStore::create(tbl({{"_id", "F2"}}));
    s->loadFromTable(tbl({{"data", rec}}));
    check(s->data["inv"].isTable() && s->data["restockItems"].isTable());
    s->processRestockTimers();
    Value inv = s->data["inv"];
    for (size_t i = 1; i <= inv.length() && i <= 8; ++i) {
        Value id = inv[static_cast<int>(i)][1];
        if (!id.isString()) continue;
        s->adjustItem(tbl({{"id", id}, {"stock", -1}, {"maxstock", 3}, {"restockDuration", 60}}));
        s->getRestockTime(id.str());
        s->getItem(id.str());
    }
    engine().clock.advance(61 * 1000.0);
    engine().stepFrame();
    s->cancelRestockTimers();
    s->save(true);
    s->destroy();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        Log::setConsole([](const std::string&) {});
        return true;
    }();
    (void)quiet;
    engine().reset();
    engine().clock.setWallSeconds(1700000000);
    Value rec = jsonDecode(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!rec.isTable()) return 0;
    user(rec);
    store(jsonDecode(std::string_view(reinterpret_cast<const char*>(data), size)));
    engine().reset();
    return 0;
}

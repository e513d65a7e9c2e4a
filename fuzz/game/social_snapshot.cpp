// Feeds arbitrary JSON (as the online world hands it over) to the visit-result check and the
// house-snapshot loader. Beyond crashes and sanitizer reports it checks that what comes out keeps
// its limits: at most six eggs in baskets 1 to 6, unsaved models, typed visit fields.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "framework/Lumarind/lmLog.h"
#include "game/data/socialData.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "platform/core/engine.h"
#include "platform/value/json.h"

using namespace platform;

namespace {

void check(bool ok) {
    if (!ok) std::abort();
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
    Value in = jsonDecode(std::string_view(reinterpret_cast<const char*>(data), size));

    Value r = data::socialData::checkVisitResult(in);
    if (r.isTable()) {
        check(r["sharedData"].isTable() && r["CV"].isNumber() && r["UN"].isString());
        double active = r.path("sharedData.activeHouse").toNumber();
        check(active >= 1 && active <= 3);
    }
    Value snap = in.isTable() && in["sharedData"].isTable() ? in["sharedData"] : in;
    auto m = data::socialData::loadFromSnapshot(snap, in["CV"].toNumber(5));
    check(m.eggModels.size() <= data::socialData::kMaxEggs);
    check(m.houseModels.size() <= data::socialData::kMaxHouses);
    for (const auto& [id, egg] : m.eggModels) {
        double slot = egg->data["slot"].toNumber();
        check(egg->noSave && slot >= 1 && slot <= 6 && egg->data["status"] == Value("idle"));
    }
    for (const auto& [id, house] : m.houseModels) check(house->noSave && house->data["state"] == Value("normal"));
    check(m.backyard.isTable() && m.backyard.length() <= data::socialData::kMaxYards);
    engine().reset();
    return 0;
}

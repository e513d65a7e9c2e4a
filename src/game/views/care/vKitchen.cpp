/*
 * Ages out the egg's food records and hands shared eggs to an uploader; both work on the egg
 * passed in and keep no state.
 */
#include "game/views/care/vKitchen.h"

#include "framework/Lumarind/lmLog.h"
#include "game/data/models/modelEgg.h"

namespace views::vKitchen {

using platform::Value;

int clearFoodTracker(data::models::modelEgg& egg) {
    Value tracker = egg.data["foodTracker"];
    if (!tracker.isTable()) return 0;
    const double now = data::models::modelBase::now();
    int forgotten = 0;
    for (const auto& [id, entry] : tracker.table()->entries()) {
        double count = entry["count"].toNumber(0), last = entry["timestamp"].toNumber(0);
        // Eaten last 50000 s ago, a food with count 3 is forgotten and one with count 12 stays.
        double keep = count >= 10 ? 86400 : 43200;
        // An entry without a usable count is damage: it goes too.
        if (!entry.isTable() || count < 1 || now - last > keep) {
            tracker.set(id, Value());
            ++forgotten;
        }
    }
    // Marked only on a real change, so a pass that forgets nothing leaves the egg as it was.
    if (forgotten > 0) egg.dirty = true;
    return forgotten;
}

}  // namespace views::vKitchen

namespace views::careScene {

using platform::Value;

bool uploadSharedEgg(data::models::modelEgg& egg, const std::function<bool(data::models::modelEgg&)>& upload) {
    if (!egg.multiplayerSave || egg.data["isMultiplayer"] != Value(true)) return false;
    if (!upload) {
        Log::info("careScene: shared egg waits for the online services to upload it");
        return false;
    }
    if (!upload(egg)) return false;
    // Cleared only after success, so a failed upload is tried again on the next call.
    egg.multiplayerSave = false;
    return true;
}

}  // namespace views::careScene

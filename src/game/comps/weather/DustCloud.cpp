/*
 * Plays sprite animations from frame sheets, both described by the table that sequence builds. The
 * dust keeps its sheet in one shared slot between load and unload, while the countdown makes a new
 * sheet for each play. Either play returns null when its sheet or sprite can't be made.
 */
#include "game/comps/weather/DustCloud.h"

#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/art/sheets.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/display/display.h"

namespace comps {

using platform::Value;

namespace {

// Returns a reference to the one static slot, so load and unload assign through it and the other
// functions see the change.
platform::ImageSheetPtr& dustSheet() {
    static platform::ImageSheetPtr sheet;
    return sheet;
}

Value sequence(const char* name, const std::vector<int>& frames, double time, int loops) {
    Value f = platform::arr();
    // Keys count from 1, so length plus one appends: the first frame goes to key 1, the second to
    // key 2. The order of the vector is the order of play.
    for (int i : frames) f.table()->set(static_cast<int64_t>(f.length() + 1), Value(i));
    return platform::tbl({{"name", Value(name)}, {"frames", f}, {"time", Value(time)}, {"loopCount", Value(loops)}});
}

}  // namespace

namespace DustCloud {

void load() { dustSheet() = art::newSheet(kSheet); }
bool loaded() { return dustSheet() != nullptr; }
void unload() { dustSheet() = nullptr; }

platform::SpriteObjectPtr play(const Value& options) {
    if (!dustSheet()) load();
    // The load just above can fail, so the slot is checked a second time.
    if (!dustSheet()) return nullptr;
    // The dust frames are found by name ("dust_00" to "dust_13"; 11 to 24 of the sheet).
    Value table = art::loadTable(kSheet);
    std::vector<int> frames;
    for (int i = 0; i < 14; ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "dust_%02d", i);
        auto idx = art::getFrameIndex(table, name);
        if (!idx) {
            platform::logOnce("no dust frames", platform::LOG_WARN, std::string("dust cloud: the sheet has no frame ") + name);
            // One missing frame gives up the whole effect rather than playing it with a gap.
            return nullptr;
        }
        frames.push_back(*idx);
    }
    auto sprite = platform::display::newSprite(options["parent"].as<platform::Group>(), dustSheet(),
                                               sequence("dust", frames, 1200, 0));
    if (!sprite) return nullptr;
    sprite->setPosition(options["x"].toNumber(0), options["y"].toNumber(0));
    sprite->setScale(options["xScale"].toNumber(1), options["yScale"].toNumber(1));
    sprite->setAlpha(0.8);
    sprite->play();
    return sprite;
}

}  // namespace DustCloud

namespace countdownAnimation {

platform::SpriteObjectPtr play(const platform::GroupPtr& parent, std::function<void()> onFinish) {
    auto sheet = art::newSheet(kSheet);
    if (!sheet) return nullptr;
    auto sprite = platform::display::newSprite(parent, sheet, sequence("count", {3, 2, 1, 4, 4}, 5 * kFrameMs, 1));
    if (!sprite) return nullptr;
    auto& as = AS();
    sprite->setPosition(as.w50, as.h30 - 20);
    sprite->setAlpha(0);
    platform::engine().transitions.to(sprite, {{"alpha", 1}});
    std::weak_ptr<platform::SpriteObject> weak = sprite;
    // Shared, so that copies of the listener see the same callback, and emptying it once empties
    // it for them all.
    auto finish = std::make_shared<std::function<void()>>(std::move(onFinish));
    sprite->addEventListener("sprite", [weak, finish](const Value& e) -> Value {
        if (e["phase"].str() != "ended" || !*finish) return {};
        // Moved out before the call, so a second "ended" event, even one raised during fn, finds
        // nothing to call. An empty onFinish returns above and leaves the sprite in place, hence
        // the need to pass one.
        auto fn = std::move(*finish);
        *finish = nullptr;
        fn();
        // The callback runs first and may already have let go of the sprite, so the weak pointer
        // is locked only now. A strong one in the sprite's own listener would keep the sprite
        // alive.
        if (auto s = weak.lock()) s->removeSelf();
        return {};
    });
    sprite->play();
    return sprite;
}

}  // namespace countdownAnimation

}  // namespace comps

/*
 * Draws one house picture in its own group and shows or hides that group on the events sent to it,
 * with loadState dropping repeats.
 */
#include "game/comps/shelf/houseSelectionObject.h"

namespace comps {

using platform::Value;
namespace disp = platform::display;

void houseSelectionObject::init(const Value& o) {
    qvl1000::qvSpriteBase::init(o);
    gui = disp::newGroup(group());
    gui->name = "gui";
    Value info = o["imageinfo"];
    if (o["img"].isString()) {
        house = disp::newImage(gui, o["img"].str());
    } else if (info.isTable()) {
        platform::ImageSheetPtr sheet = info["sheet"].as<platform::ImageSheet>();
        if (!sheet && info["imagesheet"]["filename"].isString())
            sheet = disp::newImageSheet(info["imagesheet"]["filename"].str(), info["imagesheet"]["options"]);
        // The first listed frame, or frame 1 when none is given as a number.
        const int frame = static_cast<int>(info["frames"][1].toNumber(1));
        if (sheet) house = disp::newImage(gui, sheet, frame);
    }
    // Without a picture, an empty rectangle stands in, so house is never null after init.
    if (!house) house = disp::newRect(gui, 0, 0, 0, 0);
    house->name = "house";
    std::weak_ptr<houseSelectionObject> weak = std::static_pointer_cast<houseSelectionObject>(shared_from_this());
    auto g = group();
    g->addEventListener("showItem", [weak](const Value&) -> Value {
        if (auto s = weak.lock()) s->showItem();
        return {};
    });
    g->addEventListener("hideItem", [weak](const Value&) -> Value {
        if (auto s = weak.lock()) s->hideItem();
        return {};
    });
}

void houseSelectionObject::showItem() {
    // loadState starts at -1, matching neither test, so the first event of either kind is acted on
    // and counted; a second "showItem" in a row changes nothing.
    if (loadState == LOADING) return;
    loadState = LOADING;
    ++shows;
    if (auto g = group()) g->setVisible(true);
}

void houseSelectionObject::hideItem() {
    if (loadState == UNLOADING) return;
    if (auto g = group()) g->setVisible(false);
    loadState = UNLOADING;
    ++hides;
}

}  // namespace comps

/*
 * Describes the creature task menu as a table of buttons and attaches actions to the built ones.
 * The two halves meet in a button's user data: setCallBack stores a function there under
 * `callBack`, and the handler from taskButton looks it up at each press. The description itself
 * holds no owner's action, so menus can share it.
 */
#include "game/comps/hud/radialmenu.h"

#include "game/art/sheets.h"
#include "game/widgets/radialmenu.h"
#include "platform/display/object.h"

namespace data::radialmenu {

using platform::arr;
using platform::tbl;
using platform::Value;

namespace {

Value taskButton(const char* id, const char* frameName) {
    Value table = art::loadTable(kBackyardCommon);
    // A frame name the sheet lacks falls back to frame 1. Both entries of `frames` get the same
    // index, so the picture does not change between them.
    int f = art::getFrameIndex(table, frameName).value_or(1);
    return tbl({{"id", id},
                {"type", "button"},
                {"imagesheet", tbl({{"filename", art::imagePath(kBackyardCommon)}, {"options", art::sheetOptions(table)}})},
                {"frames", arr({f, f})},
                {"onActivate", platform::fn([](const platform::Args& a) -> Value {
                     if (a.empty()) return {};
                     auto target = a[0]["target"].as<platform::DisplayObject>();
                     if (!target) return {};
                     Value cb = target->userData()["callBack"];
                     if (cb.isFunction()) cb.call({});
                     return {};
                 })}});
}

}  // namespace

// Built on the first call, so the sheet is not read earlier. Later calls hand out the same table,
// and an edit by one caller would reach the others.
Value describe() {
    static Value d;
    if (!d.isTable())
        d = tbl({{"creatureTasks", tbl({{"startAngle", -45},
                                        {"endAngle", 45},
                                        // 185 (the design: 150): at 150 the buttons' corners lay on
                                        // the creature's own touch box.
                                        {"radius", 185},
                                        {"tag", "creatureTaskMenu"},
                                        {"children", arr({taskButton("creatureInfo", "btn_task_moreinfo"),
                                                          taskButton("creatureGift", "btn_task_gift"),
                                                          taskButton("creatureHomeland", "btn_task_homeland")})}})}});
    return d;
}

bool setCallBack(widgets::radialmenu& menu, const std::string& id, std::function<void()> action) {
    // The menu must be built first: an id without a display object gives false and stores nothing.
    // A new action replaces the old one; clearing it also returns true.
    auto* it = menu.item(id);
    if (!it || !it->object) return false;
    if (action)
        it->object->userData().set("callBack", platform::fn([action](const platform::Args&) -> Value {
                                       action();
                                       return {};
                                   }));
    else
        it->object->userData().set("callBack", Value());
    return true;
}

}  // namespace data::radialmenu

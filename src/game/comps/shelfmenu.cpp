#include "game/comps/shelfmenu.h"

namespace comps::shelfmenu {

platform::GroupPtr create(const platform::Value& options) {
    auto g = platform::display::newGroup(options["parent"].as<platform::Group>());
    g->userData().set("onOpened", options["onOpened"]);
    return g;
}

}  // namespace comps::shelfmenu

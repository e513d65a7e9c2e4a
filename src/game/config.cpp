/*
 * Fills a new content-area record on each content() call; apply() hands that record to the
 * display, replacing nothing else here.
 */
#include "game/config.h"

namespace game::config {

platform::display::ContentConfig content() {
    platform::display::ContentConfig c;
    c.width = 640;
    c.height = 960;
    c.scale = "letterbox";
    c.xAlign = "right";
    c.yAlign = "center";
    c.imageSuffixScale = 1.6;
    c.imageSuffix = "@2x";
    c.orientation = "landscapeRight";
    return c;
}

void apply() { platform::display::content().configure(content()); }

}  // namespace game::config

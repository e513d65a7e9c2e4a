/*
 * Builds a title ribbon from an options table: refresh() creates the image, lays the text over it,
 * fits the text through updateText() and then places the whole banner. Without a text it stops
 * before creating anything.
 */
#include "game/widgets/Banner.h"

#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/widgets/popups/toolkit.h"

namespace comps {

using platform::Value;

void Banner::init(const Value& options) {
    qvl1100::qvSpriteBase::init(options);
    refresh(options);
}

void Banner::refresh(const Value& options) {
    std::string value = options["text"].toString("");
    if (value.empty()) return;
    auto g = group();
    std::string file = options["filename"].isString() && !options["filename"].str().empty()
                           ? options["filename"].str()
                           : std::string(DEFAULT_FILE);
    ribbon = platform::display::newImage(g, file);
    ribbon->setPosition(0, 0);
    std::string font = options["font"].isString() ? options["font"].str() : popups::kit::fontBangoPro();
    Value size = options["fontsize"].isNumber() ? options["fontsize"] : options["fontSize"];
    platform::TextOptions to;
    to.font = font;
    to.fontSize = size.toNumber(DEFAULT_FONT_SIZE);
    to.x = 0;
    to.y = 10;
    text = platform::display::newText(g, to);
    platform::Color c{DEFAULT_FONT_COLOR[0], DEFAULT_FONT_COLOR[1], DEFAULT_FONT_COLOR[2], 1};
    Value color = options["fontcolor"].isTable() ? options["fontcolor"] : options["fontColor"];
    popups::kit::colorFrom(color, c);
    text->setFillColor(c);
    // Fitting comes after the ribbon is in the group, since the room for the text is taken from
    // the group's width.
    updateText(value);
    text->setPosition(options["textOffsetX"].toNumber(0), ribbon->y() - 8 + options["textOffsetY"].toNumber(0));
    auto& as = AS();
    x = options["x"].isNumber() ? options["x"].toNumber() : as.w50 + DEFAULT_X;
    // The default y uses the finished group's height: 100 high with an edgeBuffer of 10 gives -11
    // + 50 + 10 = 49.
    y = options["y"].isNumber() ? options["y"].toNumber()
                                : DEFAULT_Y + g->height() / 2 + popups::kit::tuning("edgeBuffer");
    update();
}

void Banner::updateText(const std::string& value) {
    // An empty title leaves no text object to change.
    if (!text) return;
    text->setText(value);
    // The padding is negative, so it narrows the room: a group 600 wide leaves 400, and a text 500
    // wide is scaled by 0.8. Both axes get the same factor, which keeps the letters' proportions.
    double room = group()->width() + 2 * TEXTBOX_PADDING;
    double w = text->width();
    if (w > room && w > 0 && room > 0) text->setScale(room / w, room / w);
}

}  // namespace comps

/*
 * Builds a rectangle with a text object over it, both anchored at their top-left corners, and
 * later changes only the text.
 */
#include "framework/qvl1000/ui/debug/qvDebugTextBar.h"

#include "platform/display/display.h"
#include "framework/qvl1000/qvOptions.h"

namespace qvl1000 {

using platform::Value;

void qvDebugTextBar::init(const Value& options) {
    qvl1100::qvSpriteBase::init(options);
    opt::number(options, "width", width);
    opt::number(options, "height", height);
    opt::number(options, "fontsize", fontsize);
    opt::string(options, "text", text);
    auto g = group();
    background = platform::display::newRect(g, 0, 0, width, height);
    background->setAnchor(0, 0);
    background->setFillColor(0, 0, 0, 1);
    label = platform::display::newText(g, text, 5, 5, "native.systemFont", fontsize);
    label->setAnchor(0, 0);
    label->setFillColor(1, 1, 1, 1);
}

void qvDebugTextBar::setText(const std::string& t) {
    text = t;
    // Before init there is no label, and the text is just stored. Anchor and position are set
    // again with each text so that strings of different lengths start at the same corner.
    if (label) {
        label->setText(t);
        label->setAnchor(0, 0);
        label->setPosition(5, 5);
    }
    // Raises the bar above siblings added to its parent since the last text.
    if (ui) ui->toFront();
}

}  // namespace qvl1000

/*
 * Replaces the base's touch handling with a toggle that shows one of two pictures. A touch goes
 * through toggle to select or deselect, which swap the visibility and then announce the change.
 * Because onClick is overridden without tracking, the base's endclick, repeat and pressed look
 * play no part, and no clickend is sent.
 */
#include "framework/qvl1000/ui/buttons/qvTwoImageButton.h"

#include "platform/display/display.h"
#include "framework/qvl1000/qvOptions.h"

namespace qvl1000 {

using platform::DisplayObjectPtr;
using platform::tbl;
using platform::Value;

namespace {

// A picture from a path, or the display object given; null for anything else.
DisplayObjectPtr picture(const Value& v, const platform::GroupPtr& into) {
    if (v.isString()) return platform::display::newImage(into, v.str());
    auto obj = v.as<platform::DisplayObject>();
    if (obj && into) into->insert(obj);
    return obj;
}

}  // namespace

void qvTwoImageButton::init(const Value& options) {
    qvButtonBase::init(options);
    Value off = options.get("imgoff"), on = options.get("imgon");
    if (off.isNil()) {
        fatal("No off image passed to qvTwoImageButton!");
        return;
    }
    if (on.isNil()) {
        fatal("No on image passed to qvTwoImageButton!");
        return;
    }
    ioff = picture(off, group());
    ion = picture(on, group());
    // Set directly rather than through select, so the starting state sends no click.
    if (opt::isTrue(options, "selected")) selected = true;
    if (options.get("touchDeselect").isBool()) canTouchDeselect = options.get("touchDeselect").toBool();
    if (ioff) ioff->setVisible(!selected);
    if (ion) ion->setVisible(selected);
}

void qvTwoImageButton::select(const Value& options) {
    // Selecting again does nothing and sends no event.
    if (selected) return;
    selected = true;
    if (ioff) ioff->setVisible(false);
    if (ion) ion->setVisible(true);
    // Sent last, so listeners see the new state and the swapped pictures.
    announce(options);
}

void qvTwoImageButton::deselect(const Value& options) {
    if (!selected) return;
    selected = false;
    if (ioff) ioff->setVisible(true);
    if (ion) ion->setVisible(false);
    announce(options);
}

void qvTwoImageButton::toggle(const Value& options) {
    if (selected) deselect(options);
    else select(options);
}

void qvTwoImageButton::announce(const Value& options) {
    if (opt::isTrue(options, "disableEvent") || !ui) return;
    ui->dispatchEvent(tbl({{"name", "click"}, {"target", selfValue()}, {"selected", selected}}));
}

bool qvTwoImageButton::onClick(const Value& event) {
    if (event.get("phase").str() != "began") return false;
    // With canTouchDeselect false, a touch on a selected button is consumed but changes and
    // announces nothing.
    if (!selected || canTouchDeselect) toggle();
    return true;
}

}  // namespace qvl1000

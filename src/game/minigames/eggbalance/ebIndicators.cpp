/*
 * Draws two indicators on the same pattern: the constructor builds a group, the setters store a
 * state, and refresh turns that state into positions. SpeedIndicator keeps its two pictures and
 * moves only the marker, whereas DirIndicator throws its four shapes away and draws them again.
 * Both create functions read a table of options and use the stage when no parent is given. The
 * destructors call destroy, which can run more than once because it leaves null handles or a flag
 * behind.
 */
#include "game/minigames/eggbalance/ebIndicators.h"

#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "platform/display/display.h"

namespace minigames::eggbalance {

namespace disp = platform::display;
using platform::Value;

namespace {

// A picture given as a path, or as {sheet | imagesheet {filename, options}, frames} (the first
// frame shown).
platform::ImageObjectPtr imageOf(const platform::GroupPtr& g, const Value& form) {
    if (form.isString()) return disp::newImage(g, form.str());
    if (!form.isTable()) return nullptr;
    auto sheet = form["sheet"].as<platform::ImageSheet>();
    if (!sheet && form["imagesheet"].isTable() && form["imagesheet"]["filename"].isString())
        sheet = disp::newImageSheet(form["imagesheet"]["filename"].str(), form["imagesheet"]["options"]);
    if (!sheet) return nullptr;
    const int frame = form["frames"].isTable() ? static_cast<int>(form["frames"][1].toInt(1)) : 1;
    return disp::newImage(g, sheet, frame);
}

// Wraps one frame in the table form imageOf reads, so the sheet constructor can hand over to the
// other one.
Value frameOf(const platform::ImageSheetPtr& sheet, int frame) {
    return platform::tbl({{"sheet", Value(std::static_pointer_cast<platform::Object>(sheet))}, {"frames", platform::arr({frame})}});
}

}  // namespace

// A null sheet becomes an empty value, for which imageOf returns null; the gauge then has a group
// but no pictures, and refresh does nothing.
SpeedIndicator::SpeedIndicator(const platform::GroupPtr& parent, double px, double py, const platform::ImageSheetPtr& sheet,
                               int barFrame, int markerFrame, double t, double b, double v)
    : SpeedIndicator(parent, px, py, sheet ? frameOf(sheet, barFrame) : Value(), sheet ? frameOf(sheet, markerFrame) : Value(), t, b, v) {}

SpeedIndicator::SpeedIndicator(const platform::GroupPtr& parent, double px, double py, const Value& bar, const Value& marker, double t,
                               double b, double v)
    : top(t), bottom(b), value(v), x(px), y(py) {
    group = disp::newGroup(parent);
    group->name = "progressMeter";
    bg = imageOf(group, bar);
    fg = imageOf(group, marker);
    if (bg) bg->setPosition(x, y);
    if (fg && bg) {
        // This x, a quarter of the marker's width left of the bar's, stays as set here; refresh
        // changes only the y.
        fg->setX(x - fg->width() / 4);
        fg->setY(bg->y() + bg->height() / 2 - bottom - fg->height() / 2);
    }
    refresh();
}

std::unique_ptr<SpeedIndicator> SpeedIndicator::create(const Value& o) {
    auto parent = o["parent"].as<platform::Group>();
    return std::make_unique<SpeedIndicator>(parent ? parent : disp::stage(), o["x"].toNumber(0), o["y"].toNumber(0), o["bg"], o["fg"],
                                            o["top"].toNumber(0), o["bottom"].toNumber(0), o["value"].toNumber(0));
}

SpeedIndicator::~SpeedIndicator() { destroy(); }

// The marker starts b points above the bar's bottom and climbs by travel times v. With the bar at
// 100, heights of 200 and 20, both margins 10 and v 0.5, travel is 180 and the result is 100 + 100
// - 10 - 10 - 90 = 90.
double SpeedIndicator::markerY(double barY, double barH, double markerH, double t, double b, double v) {
    const double travel = std::max(10.0, barH - b - t);
    return barY + barH / 2 - b - markerH / 2 - travel * v;
}

bool SpeedIndicator::setValue(double v) {
    // Written as a negated range so that NaN, which fails both comparisons, is refused as well;
    // the old value then stays.
    if (!(v >= 0 && v <= 1)) {
        Log::error("mgebSpeedIndicator: value {} outside 0..1", v);
        return false;
    }
    value = v;
    refresh();
    return true;
}

void SpeedIndicator::refresh() {
    if (!bg || !fg) return;
    fg->setY(markerY(bg->y(), bg->height(), fg->height(), top, bottom, value));
}

void SpeedIndicator::destroy() {
    if (bg) bg->removeSelf();
    if (fg) fg->removeSelf();
    if (group) group->removeSelf();
    bg = fg = nullptr;
    group = nullptr;
}

DirIndicator::DirIndicator(const platform::GroupPtr& parent, double px, double py, double radius, const std::string& text, double fontSize)
    : x(px), y(py), size(radius) {
    group = disp::newGroup(parent);
    group->name = "dirIndicator";
    if (!text.empty()) {
        caption = disp::newText(group, text, 0, 0, "", fontSize);
        caption->setFillColor(0.125, 0.125, 0.125);
        caption->setPosition(x, y + radius + caption->contentHeight() / 2);
    }
    refresh();
}

std::unique_ptr<DirIndicator> DirIndicator::create(const Value& o) {
    auto parent = o["parent"].as<platform::Group>();
    auto d = std::make_unique<DirIndicator>(parent ? parent : disp::stage(), o["x"].toNumber(0), o["y"].toNumber(0), o["radius"].toNumber(0),
                                            o["text"].isString() ? o["text"].str() : "", o["fontsize"].toNumber(18));
    // An angle wins over forces when both are given. With neither, both forces stay 0 and the line
    // has no length.
    if (o["angle"].isNumber()) d->setAngleAndForce(o["angle"].toNumber(), 1);
    else if (o["xForce"].isNumber() && o["yForce"].isNumber()) d->setForces(o["xForce"].toNumber(), o["yForce"].toNumber());
    return d;
}

DirIndicator::~DirIndicator() { destroy(); }

void DirIndicator::setAngleAndForce(double angle, double strength) {
    // Adding 270 makes 0 point up where y grows downward: angle 0 becomes 270 degrees with forces
    // (0, -1), and angle 90 wraps to 0 with (1, 0).
    const double a = std::fmod(angle + 270, 360.0) * 3.14159265358979323846 / 180;
    xForce = std::cos(a) * strength;
    yForce = std::sin(a) * strength;
    refresh();
}

void DirIndicator::setForces(double fx, double fy) {
    xForce = fx;
    yForce = fy;
    refresh();
}

void DirIndicator::clear() {
    for (auto* o : {&bgCircle, &borderCircle, &lineGravity, &tipGravity}) {
        if (*o) (*o)->removeSelf();
        *o = nullptr;
    }
}

void DirIndicator::refresh() {
    // Without this test a setter called after destroy would put new shapes on the stage, and a
    // second destroy would return before removing them.
    if (destroyed) return;
    clear();
    auto stage = disp::stage();
    // The line ends at force times radius, so a strength of 1 reaches the rim and a larger one
    // goes past it.
    const double tx = x + xForce * size, ty = y + yForce * size;
    auto disc = disp::newCircle(stage, x, y, size);
    disc->setFillColor(0.78, 0.78, 0.78);
    auto ring = disp::newCircle(stage, x, y, size);
    ring->setFillColor(1, 1, 1);
    ring->setStrokeWidth(5);
    ring->setStrokeColor(0.5, 0, 0);
    auto line = disp::newLine(stage, x, y, tx, ty);
    line->setStrokeColor(0.5, 0, 0, 0.78);
    line->setStrokeWidth(4);
    line->toFront();
    auto tip = disp::newCircle(stage, tx, ty, 6);
    tip->setFillColor(0.5, 0.5, 0, 0.78);
    tip->toFront();
    bgCircle = disc, borderCircle = ring, lineGravity = line, tipGravity = tip;
    for (auto* o : {&bgCircle, &borderCircle, &lineGravity, &tipGravity}) (*o)->name = "dbgDir";
}

void DirIndicator::destroy() {
    if (destroyed) return;
    destroyed = true;
    clear();
    if (caption) caption->removeSelf();
    caption = nullptr;
    if (group) group->removeSelf();
    group = nullptr;
}

}  // namespace minigames::eggbalance

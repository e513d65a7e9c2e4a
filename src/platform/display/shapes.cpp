/*
 * Builds rectangle, circle, line and polygon objects and supplies geometry that a width and height
 * alone cannot give. Circles keep their diameter as both sizes, while lines and polygons hold
 * points relative to their own origin and reach a requested size by scaling. Changes to a circle's
 * radius or a line's points call geometryChanged so that cached boxes are remade. Each type's own
 * tween name is tried before the base class's.
 */
#include "platform/display/shapes.h"

#include <algorithm>
#include <cmath>

#include "platform/display/defaults.h"

namespace platform {

RectObjectPtr RectObject::create(double width, double height) {
    // With 0.0 as the first argument, std::max turns NaN into 0 as well as negative sizes, because
    // a failed comparison returns the first.
    return detail::makeShared<RectObject>(std::max(0.0, width), std::max(0.0, height));
}

// ---- Rounded rectangle ----

RoundedRectObjectPtr RoundedRectObject::create(double width, double height, double cornerRadius) {
    return detail::makeShared<RoundedRectObject>(std::max(0.0, width), std::max(0.0, height),
                                                 std::max(0.0, cornerRadius));
}

void RoundedRectObject::setCornerRadius(double r) {
    if (std::isfinite(r)) cornerRadius_ = std::max(0.0, r);
}

bool RoundedRectObject::tweenGet(std::string_view prop, double& out) const {
    if (prop == "cornerRadius") {
        out = cornerRadius_;
        return true;
    }
    return DisplayObject::tweenGet(prop, out);
}

bool RoundedRectObject::tweenSet(std::string_view prop, double value) {
    if (prop == "cornerRadius") {
        setCornerRadius(value);
        return true;
    }
    return DisplayObject::tweenSet(prop, value);
}

// ---- Circle ----

CircleObjectPtr CircleObject::create(double radius) { return detail::makeShared<CircleObject>(std::max(0.0, radius)); }

void CircleObject::setRadius(double r) {
    if (!std::isfinite(r)) return;
    r = std::max(0.0, r);
    width_ = height_ = 2 * r;
    geometryChanged();
}

bool CircleObject::hitLocal(double lx, double ly) const {
    double r = radius();
    // The centre moves with the anchor: for width 20, anchor 0 puts it at 10 and anchor 0.5 at 0.
    double cx = (0.5 - anchorX()) * width_, cy = (0.5 - anchorY()) * height_;
    double dx = lx - cx, dy = ly - cy;
    return dx * dx + dy * dy <= r * r;
}

bool CircleObject::tweenGet(std::string_view prop, double& out) const {
    if (prop == "radius") {
        out = radius();
        return true;
    }
    return DisplayObject::tweenGet(prop, out);
}

bool CircleObject::tweenSet(std::string_view prop, double value) {
    if (prop == "radius") {
        setRadius(value);
        return true;
    }
    return DisplayObject::tweenSet(prop, value);
}

// ---- Line ----

LineObject::LineObject(double x1, double y1, double x2, double y2) : originX_(x1), originY_(y1) {
    // Points are relative to the first one, where create then places the object: (100, 50) to
    // (160, 90) is stored as (0, 0), (60, 40).
    points_ = {{0, 0}, {x2 - x1, y2 - y1}};
    setFill(Paint::none());
    setStrokeColor(display::defaults().lineColor);
    setStrokeWidth(1);
}

LineObjectPtr LineObject::create(double x1, double y1, double x2, double y2) {
    auto l = detail::makeShared<LineObject>(x1, y1, x2, y2);
    l->setPosition(x1, y1);
    return l;
}

void LineObject::append(double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    // The origin is the one given at construction, not the current x and y, so moving the line
    // does not change what these coordinates mean.
    points_.push_back({x - originX_, y - originY_});
    geometryChanged();
}

Bounds LineObject::pointBox() const {
    Bounds b;
    for (const auto& p : points_) b.add(p.x, p.y);
    return b;
}

Bounds LineObject::computeLocalBox() const {
    Bounds b = pointBox();
    // Half the stroke lies on either side of the points: (0, 0) to (60, 40) with stroke 4 gives
    // (-2, -2) to (62, 42).
    double h = strokeWidth() / 2;
    return Bounds::box(b.xMin - h, b.yMin - h, b.xMax + h, b.yMax + h);
}

void LineObject::setWidth(double w) {
    double natural = width();
    // The scale is replaced, not multiplied: natural 60 and w 30 give 0.5. A natural width of 0 is
    // left alone, as no scale could reach w.
    if (natural > 0 && w >= 0) setXScale(w / natural);
}

void LineObject::setHeight(double h) {
    double natural = height();
    if (natural > 0 && h >= 0) setYScale(h / natural);
}

// ---- Polygon ----

PolygonObject::PolygonObject(std::vector<Point> centred, double w, double h)
    : DisplayObject(w, h), vertices_(std::move(centred)) {}

PolygonObjectPtr PolygonObject::create(const std::vector<double>& vertices) {
    if (vertices.size() < 6 || vertices.size() % 2) return nullptr;
    Bounds b;
    for (size_t i = 0; i < vertices.size(); i += 2) {
        if (!std::isfinite(vertices[i]) || !std::isfinite(vertices[i + 1])) return nullptr;
        b.add(vertices[i], vertices[i + 1]);
    }
    // Centres on the middle of the box, not the mean of the points: (0, 0), (40, 0), (0, 20)
    // becomes (-20, -10), (20, -10), (-20, 10).
    double cx = (b.xMin + b.xMax) / 2, cy = (b.yMin + b.yMax) / 2;
    std::vector<Point> pts;
    for (size_t i = 0; i < vertices.size(); i += 2) pts.push_back({vertices[i] - cx, vertices[i + 1] - cy});
    return detail::makeShared<PolygonObject>(std::move(pts), b.width(), b.height());
}

std::vector<Point> PolygonObject::localVertices() const {
    double ox = (0.5 - anchorX()) * width_, oy = (0.5 - anchorY()) * height_;
    std::vector<Point> out;
    out.reserve(vertices_.size());
    for (const auto& p : vertices_) out.push_back({p.x + ox, p.y + oy});
    return out;
}

void PolygonObject::setWidth(double w) {
    if (width_ > 0 && w >= 0) setXScale(w / width_);
}

void PolygonObject::setHeight(double h) {
    if (height_ > 0 && h >= 0) setYScale(h / height_);
}

bool PolygonObject::hitLocal(double lx, double ly) const {
    double ox = (0.5 - anchorX()) * width_, oy = (0.5 - anchorY()) * height_;
    double px = lx - ox, py = ly - oy;
    bool inside = false;
    size_t n = vertices_.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const Point& a = vertices_[i];
        const Point& b = vertices_[j];
        // Counts the edges to the right of the point; an odd count means inside. Comparing both
        // ends the same way counts a shared vertex once where the outline passes through it, and
        // skips level edges, so b.y - a.y is not 0 below.
        if ((a.y > py) != (b.y > py)) {
            double xCross = (b.x - a.x) * (py - a.y) / (b.y - a.y) + a.x;
            if (px < xCross) inside = !inside;
        }
    }
    return inside;
}

}  // namespace platform

#pragma once
// Vector shapes: rectangle, rounded rectangle, circle, line, polygon. New shapes are filled white
// (the default fill colour) with no stroke; lines are stroked white, 1 wide.

#include <memory>
#include <vector>

#include "platform/display/object.h"

namespace platform {

class RectObject;
class RoundedRectObject;
class CircleObject;
class LineObject;
class PolygonObject;
using RectObjectPtr = std::shared_ptr<RectObject>;
using RoundedRectObjectPtr = std::shared_ptr<RoundedRectObject>;
using CircleObjectPtr = std::shared_ptr<CircleObject>;
using LineObjectPtr = std::shared_ptr<LineObject>;
using PolygonObjectPtr = std::shared_ptr<PolygonObject>;

class RectObject : public DisplayObject {
public:
    static RectObjectPtr create(double width, double height);
    DisplayType type() const override { return DisplayType::Rect; }
    bool supportsPathOffsets() const override { return true; }

protected:
    RectObject(double w, double h) : DisplayObject(w, h) {}
};

class RoundedRectObject : public DisplayObject {
public:
    static RoundedRectObjectPtr create(double width, double height, double cornerRadius);
    DisplayType type() const override { return DisplayType::RoundedRect; }
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double r);
    bool tweenGet(std::string_view prop, double& out) const override;
    bool tweenSet(std::string_view prop, double value) override;

protected:
    RoundedRectObject(double w, double h, double r) : DisplayObject(w, h), cornerRadius_(r) {}
    double cornerRadius_;
};

// Width and height are the diameter; setting either sets the radius.
class CircleObject : public DisplayObject {
public:
    static CircleObjectPtr create(double radius);
    DisplayType type() const override { return DisplayType::Circle; }
    double radius() const { return width_ / 2; }
    void setRadius(double r);
    void setWidth(double w) override { setRadius(w / 2); }
    void setHeight(double h) override { setRadius(h / 2); }
    // The exact disc.
    bool hitLocal(double lx, double ly) const override;
    bool tweenGet(std::string_view prop, double& out) const override;
    bool tweenSet(std::string_view prop, double value) override;

protected:
    explicit CircleObject(double r) : DisplayObject(2 * r, 2 * r) {}
};

// A polyline from its first point, which is the object's (x, y); anchors do not apply to lines.
class LineObject : public DisplayObject {
public:
    static LineObjectPtr create(double x1, double y1, double x2, double y2);
    DisplayType type() const override { return DisplayType::Line; }
    // A further point, in the coordinates the line was made with (its parent's).
    void append(double x, double y);
    // Points relative to the first one, which is (0, 0).
    const std::vector<Point>& points() const { return points_; }
    double width() const override { return pointBox().width(); }
    double height() const override { return pointBox().height(); }
    void setWidth(double w) override;
    void setHeight(double h) override;
    // The points' box, widened by half the stroke.
    Bounds computeLocalBox() const override;

protected:
    LineObject(double x1, double y1, double x2, double y2);
    Bounds pointBox() const;
    std::vector<Point> points_;
    double originX_, originY_;
};

// A closed polygon centred on its (x, y); hit tests use the exact outline (even-odd rule).
class PolygonObject : public DisplayObject {
public:
    // Null for fewer than three points or an odd count of numbers.
    static PolygonObjectPtr create(const std::vector<double>& vertices);
    DisplayType type() const override { return DisplayType::Polygon; }
    // Vertices in the object's own frame (centred, anchor applied).
    std::vector<Point> localVertices() const;
    void setWidth(double w) override;
    void setHeight(double h) override;
    bool hitLocal(double lx, double ly) const override;

protected:
    explicit PolygonObject(std::vector<Point> centred, double w, double h);
    std::vector<Point> vertices_;  // centred on the middle of their box
};

}  // namespace platform

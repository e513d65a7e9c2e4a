#pragma once
// Small 2D geometry for the display tree: points, axis-aligned bounds, affine transforms.

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {

struct Point {
    double x = 0, y = 0;
};

// Axis-aligned bounds in content (or local) coordinates. An empty box has xMin > xMax.
struct Bounds {
    double xMin = std::numeric_limits<double>::infinity();
    double yMin = std::numeric_limits<double>::infinity();
    double xMax = -std::numeric_limits<double>::infinity();
    double yMax = -std::numeric_limits<double>::infinity();

    static Bounds box(double x0, double y0, double x1, double y1) { return {x0, y0, x1, y1}; }
    bool empty() const { return xMin > xMax || yMin > yMax; }
    double width() const { return empty() ? 0 : xMax - xMin; }
    double height() const { return empty() ? 0 : yMax - yMin; }
    void add(double x, double y) {
        xMin = std::min(xMin, x);
        yMin = std::min(yMin, y);
        xMax = std::max(xMax, x);
        yMax = std::max(yMax, y);
    }
    void add(const Bounds& b) {
        if (b.empty()) return;
        add(b.xMin, b.yMin);
        add(b.xMax, b.yMax);
    }
    bool contains(double x, double y) const { return x >= xMin && x <= xMax && y >= yMin && y <= yMax; }
};

// x' = a*x + c*y + tx ; y' = b*x + d*y + ty
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static Affine translate(double x, double y) { return {1, 0, 0, 1, x, y}; }
    // Translation, then rotation (degrees, clockwise on a y-down screen), then scale: the transform
    // of an object placed at (x, y) in its parent.
    static Affine trs(double x, double y, double rotationDeg, double sx, double sy) {
        if (rotationDeg == 0) return {sx, 0, 0, sy, x, y};
        double cs, sn;
        rotationCosSin(rotationDeg, cs, sn);
        return trs(x, y, cs, sn, sx, sy);
    }
    // The same from the rotation's cosine and sine.
    static Affine trs(double x, double y, double cs, double sn, double sx, double sy) {
        return {cs * sx, sn * sx, -sn * sy, cs * sy, x, y};
    }
    static void rotationCosSin(double rotationDeg, double& cs, double& sn) {
        double r = rotationDeg * (3.14159265358979323846 / 180.0);
        cs = std::cos(r);
        sn = std::sin(r);
    }
    Point apply(double x, double y) const { return {a * x + c * y + tx, b * x + d * y + ty}; }
    // this * o: apply o first, then this.
    Affine operator*(const Affine& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
                a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    double det() const { return a * d - b * c; }
    // False (and identity) for a singular transform, e.g. a zero scale.
    bool inverse(Affine& out) const {
        double dt = det();
        if (dt == 0 || !std::isfinite(dt)) {
            out = Affine{};
            return false;
        }
        double id = 1.0 / dt;
        out = {d * id, -b * id, -c * id, a * id, (c * ty - d * tx) * id, (b * tx - a * ty) * id};
        return true;
    }
    // Bounds of a local box after this transform.
    Bounds mapBox(const Bounds& box) const {
        Bounds out;
        if (box.empty()) return out;
        if (b == 0 && c == 0) {  // no rotation: two corners are enough
            double x0 = a * box.xMin + tx, x1 = a * box.xMax + tx;
            double y0 = d * box.yMin + ty, y1 = d * box.yMax + ty;
            return {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
        }
        Point p1 = apply(box.xMin, box.yMin), p2 = apply(box.xMax, box.yMin);
        Point p3 = apply(box.xMax, box.yMax), p4 = apply(box.xMin, box.yMax);
        out.add(p1.x, p1.y);
        out.add(p2.x, p2.y);
        out.add(p3.x, p3.y);
        out.add(p4.x, p4.y);
        return out;
    }
};

}  // namespace platform

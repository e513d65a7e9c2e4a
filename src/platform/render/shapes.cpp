/*
 * Turns outlines into triangle meshes in a draw item. The path functions build point lists in
 * local units; triangulate covers an outline's inside by cutting off ears, while strokePath builds
 * a band along it from quads and joins. The fill and stroke functions at the end chain these steps
 * and finish in makeMesh, which applies the transform, texture coordinates and colours. No state
 * is kept between calls, and input that yields no triangles ends as an item without geometry
 * rather than an error.
 */
#include "platform/render/shapes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace platform::render {
namespace {

// Twice the signed area of triangle o, a, b, positive when the turn is clockwise on a y-down
// screen. Coordinates are widened to double before subtracting, so sign tests lose less to
// rounding.
double cross(const Vec2& o, const Vec2& a, const Vec2& b) {
    return (static_cast<double>(a.x) - o.x) * (static_cast<double>(b.y) - o.y) -
           (static_cast<double>(a.y) - o.y) * (static_cast<double>(b.x) - o.x);
}

// Inside or on the edge of triangle abc (either winding).
bool inTriangle(const Vec2& p, const Vec2& a, const Vec2& b, const Vec2& c) {
    // A point outside sees edges with both signs. A zero counts as neither, which is what makes
    // points on an edge count as inside.
    const double d1 = cross(a, b, p), d2 = cross(b, c, p), d3 = cross(c, a, p);
    const bool neg = d1 < 0 || d2 < 0 || d3 < 0;
    const bool pos = d1 > 0 || d2 > 0 || d3 > 0;
    return !(neg && pos);
}

// Aims at one segment per 3 units of arc, within 32 to 258 for a full circle and 8 to 66 for a
// quarter. A quarter of radius 10 asks for 6 and gets 8; a circle of radius 100 gets 210.
int arcSegments(double radius, double turn) {  // turn: fraction of a full circle
    const int n = static_cast<int>(std::ceil(2 * M_PI * std::abs(radius) * turn / 3.0));
    return std::clamp(n, std::max(2, static_cast<int>(32 * turn)), static_cast<int>(256 * turn) + 2);
}

Color mix(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace

// A null or unrecognised direction falls back to down. The vector points from the first colour
// towards the second, with y growing downwards.
Paint Paint::linear(const Color& from, const Color& to, const char* direction) {
    Paint p;
    p.color = from;
    p.color2 = to;
    p.gradient = true;
    const char* d = direction ? direction : "down";
    if (std::strcmp(d, "up") == 0) p.direction = {0, -1};
    else if (std::strcmp(d, "left") == 0) p.direction = {-1, 0};
    else if (std::strcmp(d, "right") == 0) p.direction = {1, 0};
    else p.direction = {0, 1};
    return p;
}

// The corner order, top-left, top-right, bottom-right, bottom-left, is what the fixed indices in
// fillRect rely on.
std::vector<Vec2> rectPath(double x, double y, double w, double h) {
    const auto f = [](double v) { return static_cast<float>(v); };
    return {{f(x), f(y)}, {f(x + w), f(y)}, {f(x + w), f(y + h)}, {f(x), f(y + h)}};
}

std::vector<Vec2> roundedRectPath(double x, double y, double w, double h, double radius) {
    // A radius above half the shorter side would make corners overlap: a 100 by 40 box asked for
    // 30 gets 20.
    radius = std::clamp(radius, 0.0, std::min(std::abs(w), std::abs(h)) / 2);
    if (radius <= 0) return rectPath(x, y, w, h);
    const int seg = arcSegments(radius, 0.25);
    std::vector<Vec2> out;
    out.reserve(static_cast<size_t>(seg + 1) * 4);
    // Corner centres clockwise from the top-left, each swept through its quarter.
    const double cx[4] = {x + radius, x + w - radius, x + w - radius, x + radius};
    const double cy[4] = {y + radius, y + radius, y + h - radius, y + h - radius};
    for (int c = 0; c < 4; ++c) {
        const double start = M_PI + c * M_PI / 2;
        // Both ends of the quarter are included, because the straight sides are simply the gaps
        // between one corner's last point and the next one's first.
        for (int i = 0; i <= seg; ++i) {
            const double a = start + (M_PI / 2) * i / seg;
            out.push_back({static_cast<float>(cx[c] + radius * std::cos(a)), static_cast<float>(cy[c] + radius * std::sin(a))});
        }
    }
    return out;
}

// The first point is not repeated at the end, so users must close the ring themselves, as
// fillCircle does with its modulo.
std::vector<Vec2> circlePath(double cx, double cy, double radius) {
    const int seg = arcSegments(radius, 1.0);
    std::vector<Vec2> out;
    out.reserve(static_cast<size_t>(seg));
    for (int i = 0; i < seg; ++i) {
        const double a = 2 * M_PI * i / seg;
        out.push_back({static_cast<float>(cx + radius * std::cos(a)), static_cast<float>(cy + radius * std::sin(a))});
    }
    return out;
}

// Indices refer to the caller's points, skipped duplicates included in the numbering. On false the
// index list is empty: too many points for 16 bits, a non-finite coordinate, fewer than three
// distinct corners or no net area.
bool triangulate(const std::vector<Vec2>& points, std::vector<uint16_t>& indices) {
    indices.clear();
    if (points.size() > std::numeric_limits<uint16_t>::max()) return false;
    std::vector<uint16_t> v;
    v.reserve(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y)) return false;
        if (!v.empty() && points[v.back()].x == points[i].x && points[v.back()].y == points[i].y) continue;
        v.push_back(static_cast<uint16_t>(i));
    }
    while (v.size() > 1 && points[v.front()].x == points[v.back()].x && points[v.front()].y == points[v.back()].y)
        v.pop_back();
    if (v.size() < 3) return false;

    double area = 0;
    // Summing the crosses from the origin gives twice the signed area. Its sign lets the ear test
    // below treat both windings alike.
    for (size_t i = 0; i < v.size(); ++i) area += cross({0, 0}, points[v[i]], points[v[(i + 1) % v.size()]]);
    if (std::abs(area) < 1e-12) return false;
    const double sign = area > 0 ? 1 : -1;

    size_t guard = 0;
    size_t i = 0;
    while (v.size() > 3) {
        const size_t n = v.size();
        // The modulo on i matters: dropping a collinear last vertex leaves i equal to the new
        // size. For the square (0,0), (10,0), (10,10), (0,10) the first ear is 3, 0, 1 and the
        // remainder 1, 2, 3.
        const uint16_t ip = v[(i + n - 1) % n], ic = v[i % n], in = v[(i + 1) % n];
        const Vec2 &a = points[ip], &b = points[ic], &c = points[in];
        const double turn = cross(a, b, c) * sign;
        bool ear = false;
        if (turn == 0) {
            v.erase(v.begin() + static_cast<ptrdiff_t>(i % n));  // collinear: drop without a triangle
            guard = 0;
            continue;
        }
        if (turn > 0) {
            ear = true;
            for (uint16_t k : v) {
                if (k == ip || k == ic || k == in) continue;
                const Vec2& p = points[k];
                // An outline may visit one position twice, for instance along a cut leading to a
                // hole. Such a twin of a corner would count as inside and block valid ears.
                if ((p.x == a.x && p.y == a.y) || (p.x == b.x && p.y == b.y) || (p.x == c.x && p.y == c.y)) continue;
                if (inTriangle(p, a, b, c)) {
                    ear = false;
                    break;
                }
            }
        }
        if (ear) {
            indices.insert(indices.end(), {ip, ic, in});
            v.erase(v.begin() + static_cast<ptrdiff_t>(i % n));
            guard = 0;
            if (i >= v.size()) i = 0;
            continue;
        }
        i = (i + 1) % n;
        // Counts vertices tried since the last removal. Each pass either removes a vertex or
        // raises this count, so the loop must end.
        if (++guard > n) {
            // Not a simple polygon (or rounding left no clean ear): fan the rest rather than fail.
            for (size_t k = 1; k + 1 < v.size(); ++k) indices.insert(indices.end(), {v[0], v[k], v[k + 1]});
            return true;
        }
    }
    indices.insert(indices.end(), {v[0], v[1], v[2]});
    return true;
}

// Appends to points and indices without clearing them. The band reaches half the width to each
// side, and open ends are cut flat at the end points. The negated test also turns away a NaN
// width.
void strokePath(const std::vector<Vec2>& path, bool closed, double width, std::vector<Vec2>& points,
                std::vector<uint16_t>& indices) {
    if (!(width > 0) || path.size() < 2) return;
    std::vector<Vec2> p;
    for (const Vec2& q : path)
        if (p.empty() || p.back().x != q.x || p.back().y != q.y) p.push_back(q);
    // A repeated closing point would make a segment of length zero, and the normal below divides
    // by that length.
    if (closed && p.size() > 2 && p.front().x == p.back().x && p.front().y == p.back().y) p.pop_back();
    if (p.size() < 2) return;
    const double hw = width / 2;
    const size_t segs = closed ? p.size() : p.size() - 1;
    struct Seg {
        Vec2 a, b;
        double nx, ny;  // unit normal
    };
    std::vector<Seg> s;
    for (size_t i = 0; i < segs; ++i) {
        const Vec2 a = p[i], b = p[(i + 1) % p.size()];
        const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
        s.push_back({a, b, -dy / len, dx / len});
    }
    const auto push = [&](double x, double y) {
        points.push_back({static_cast<float>(x), static_cast<float>(y)});
        // The index is absolute within points, so geometry already there stays valid. It wraps
        // beyond 65536 points, but makeMesh refuses a mesh that large.
        return static_cast<uint16_t>(points.size() - 1);
    };
    for (const Seg& g : s) {
        // From (0,0) to (10,0) at width 4 the normal is (0,1), giving corners (0,2), (10,2),
        // (10,-2) and (0,-2).
        const uint16_t i0 = push(g.a.x + g.nx * hw, g.a.y + g.ny * hw);
        const uint16_t i1 = push(g.b.x + g.nx * hw, g.b.y + g.ny * hw);
        const uint16_t i2 = push(g.b.x - g.nx * hw, g.b.y - g.ny * hw);
        const uint16_t i3 = push(g.a.x - g.nx * hw, g.a.y - g.ny * hw);
        indices.insert(indices.end(), {i0, i1, i2, i0, i2, i3});
    }
    // Joins: fill the wedge on the outer side of each corner, mitred or bevelled.
    const size_t joins = closed ? s.size() : s.size() - 1;
    for (size_t j = 0; j < joins; ++j) {
        const Seg& g0 = s[j];
        const Seg& g1 = s[(j + 1) % s.size()];
        const Vec2 c = g0.b;
        const double turn = (g0.b.x - g0.a.x) * (g1.b.y - g1.a.y) - (g0.b.y - g0.a.y) * (g1.b.x - g1.a.x);
        // Segments running straight on leave no wedge to fill; an exact reversal also gets no
        // join.
        if (std::abs(turn) < 1e-12) continue;
        const double side = turn > 0 ? -1 : 1;  // outer side's normal sign
        const double o0x = c.x + side * g0.nx * hw, o0y = c.y + side * g0.ny * hw;
        const double o1x = c.x + side * g1.nx * hw, o1y = c.y + side * g1.ny * hw;
        // The sum of both unit normals points along the corner's bisector. It almost vanishes near
        // a reversal, where the length check below leads to the bevel.
        double mx = g0.nx + g1.nx, my = g0.ny + g1.ny;
        const double ml = std::hypot(mx, my);
        const uint16_t ic = push(c.x, c.y);
        const uint16_t i0 = push(o0x, o0y);
        const uint16_t i1 = push(o1x, o1y);
        if (ml > 1e-9) {
            mx /= ml, my /= ml;
            const double cosHalf = mx * g0.nx + my * g0.ny;
            // The mitre length is hw / cosHalf, which grows without bound as the corner sharpens;
            // below roughly 29 degrees between the segments the bevel takes over. For (0,0),
            // (10,0), (10,10) at width 4 the tip lands at (12,-2).
            if (cosHalf > 0.25) {  // miter up to 4 half-widths long
                const double len = hw / cosHalf;
                const uint16_t im = push(c.x + side * mx * len, c.y + side * my * len);
                indices.insert(indices.end(), {ic, i0, im, ic, im, i1});
                continue;
            }
        }
        indices.insert(indices.end(), {ic, i0, i1});
    }
}

// Bounds, texture coordinates and gradient are computed from the untransformed points, so picture
// and gradient turn and scale with the shape. Refused input returns an item carrying only the
// texture.
DrawItem makeMesh(const std::vector<Vec2>& points, const std::vector<uint16_t>& indices, const Affine& m,
                  const Paint& paint, TextureId texture) {
    DrawItem item;
    item.texture = texture;
    if (points.empty() || indices.empty() || points.size() > std::numeric_limits<uint16_t>::max()) return item;
    float x0 = points[0].x, y0 = points[0].y, x1 = x0, y1 = y0;
    for (const Vec2& p : points) {
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    }
    // A flat mesh has no extent on one axis; dividing by 1 instead gives coordinate 0 there.
    const float w = x1 - x0 > 0 ? x1 - x0 : 1, h = y1 - y0 > 0 ? y1 - y0 : 1;
    double tmin = 0, tmax = 1;
    double dx = paint.direction.x, dy = paint.direction.y;
    if (paint.gradient) {
        // Projecting the box corners onto the direction finds where the gradient starts and ends.
        // For up on a box with y from 0 to 40, t runs from -40 at the bottom, the first colour, to
        // 0 at the top.
        const double corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        tmin = std::numeric_limits<double>::max(), tmax = -tmin;
        for (const auto& c : corners) {
            const double t = c[0] * dx + c[1] * dy;
            tmin = std::min(tmin, t), tmax = std::max(tmax, t);
        }
        // With no extent along the direction, every vertex takes the first colour instead of
        // dividing by zero.
        if (tmax - tmin < 1e-12) tmax = tmin + 1;
    }
    item.vertices.reserve(points.size());
    for (const Vec2& p : points) {
        Vertex v;
        const Vec2 q = m.apply(p.x, p.y);
        v.x = q.x, v.y = q.y;
        v.u = (p.x - x0) / w, v.v = (p.y - y0) / h;
        v.color = paint.gradient
                      ? mix(paint.color, paint.color2, static_cast<float>((p.x * dx + p.y * dy - tmin) / (tmax - tmin)))
                      : paint.color;
        item.vertices.push_back(v);
    }
    item.indices = indices;
    return item;
}

DrawItem fillRect(const Affine& m, double x, double y, double w, double h, const Paint& paint) {
    return makeMesh(rectPath(x, y, w, h), {0, 1, 2, 0, 2, 3}, m, paint);
}

DrawItem fillRoundedRect(const Affine& m, double x, double y, double w, double h, double radius, const Paint& paint) {
    return fillPolygon(m, roundedRectPath(x, y, w, h, radius), paint);
}

DrawItem fillCircle(const Affine& m, double cx, double cy, double radius, const Paint& paint) {
    // A fan around the centre: every triangle touches it, so no slivers along the rim.
    std::vector<Vec2> pts = circlePath(cx, cy, radius);
    // Taken before the centre is appended, so n is both the rim count and the centre's index. With
    // 32 rim points the last triangle is 32, 31, 0.
    const uint16_t n = static_cast<uint16_t>(pts.size());
    pts.push_back({static_cast<float>(cx), static_cast<float>(cy)});
    std::vector<uint16_t> idx;
    idx.reserve(static_cast<size_t>(n) * 3);
    for (uint16_t i = 0; i < n; ++i) idx.insert(idx.end(), {n, i, static_cast<uint16_t>((i + 1) % n)});
    return makeMesh(pts, idx, m, paint);
}

DrawItem fillPolygon(const Affine& m, const std::vector<Vec2>& outline, const Paint& paint) {
    std::vector<uint16_t> idx;
    if (!triangulate(outline, idx)) return DrawItem{};
    // The full outline must be passed on, duplicates too, since the indices count positions in it.
    return makeMesh(outline, idx, m, paint);
}

// Texture and gradient span the stroke's own box, mitre tips included, which is wider than the
// fill's: a 10 unit square stroked at width 4 spans -2 to 12.
DrawItem strokeOutline(const Affine& m, const std::vector<Vec2>& outline, bool closed, double width, const Paint& paint) {
    std::vector<Vec2> pts;
    std::vector<uint16_t> idx;
    strokePath(outline, closed, width, pts, idx);
    return makeMesh(pts, idx, m, paint);
}

}  // namespace platform::render

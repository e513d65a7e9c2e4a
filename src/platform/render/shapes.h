#pragma once
// Shape geometry for the draw list: outlines of rectangles, rounded rectangles and circles,
// polygon triangulation (ear clipping), stroked lines, and fills with a colour or a two-colour
// gradient. Pure CPU work, usable without a GPU.

#include <vector>

#include "platform/render/draw_list.h"

namespace platform::render {

// A fill: one colour, or a linear gradient from color to color2 along direction (local units,
// need not be normalised; (0, 1) runs top to bottom across the shape's bounds).
struct Paint {
    Color color;
    bool gradient = false;
    Color color2;
    Vec2 direction{0, 1};

    static Paint solid(const Color& c) {
        Paint p;
        p.color = c;
        return p;
    }
    // direction "down" (default), "up", "left" or "right", as the game names gradients.
    static Paint linear(const Color& from, const Color& to, const char* direction = "down");
};

// Outlines, counter-clockwise on screen is not assumed: every function below accepts either winding.
std::vector<Vec2> rectPath(double x, double y, double w, double h);
std::vector<Vec2> roundedRectPath(double x, double y, double w, double h, double radius);
std::vector<Vec2> circlePath(double cx, double cy, double radius);

// Ear clipping of a simple polygon (no self-intersections; collinear and duplicate points are
// fine). Indices into points, three per triangle. False when fewer than three usable points.
bool triangulate(const std::vector<Vec2>& points, std::vector<uint16_t>& indices);

// A stroke of width along a polyline (closed joins the last point to the first), mitred joins
// that fall back to bevels at sharp corners. Appends triangles as points and indices.
void strokePath(const std::vector<Vec2>& path, bool closed, double width, std::vector<Vec2>& points,
                std::vector<uint16_t>& indices);

// Mesh items: local points through m, coloured by paint over the points' bounds; texture
// coordinates run 0..1 across those bounds (so fill effects see the shape as an image).
DrawItem makeMesh(const std::vector<Vec2>& points, const std::vector<uint16_t>& indices, const Affine& m,
                  const Paint& paint, TextureId texture = 0);

DrawItem fillRect(const Affine& m, double x, double y, double w, double h, const Paint& paint);
DrawItem fillRoundedRect(const Affine& m, double x, double y, double w, double h, double radius, const Paint& paint);
DrawItem fillCircle(const Affine& m, double cx, double cy, double radius, const Paint& paint);
// A filled polygon from its outline; an empty item (no vertices) when it cannot be triangulated.
DrawItem fillPolygon(const Affine& m, const std::vector<Vec2>& outline, const Paint& paint);
// The stroke of an outline or a line.
DrawItem strokeOutline(const Affine& m, const std::vector<Vec2>& outline, bool closed, double width, const Paint& paint);

}  // namespace platform::render

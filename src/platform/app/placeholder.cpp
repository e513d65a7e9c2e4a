/*
 * Builds a simple picture out of display objects, with the sky fitted to the actual screen and the
 * rest placed around the content centre. Everything hangs under one group, added back to front,
 * and a transition on the nested egg group gives the picture its movement. The conditional entry
 * point looks at the stage first and then uses the same builder.
 */
#include "platform/app/placeholder.h"

#include <cmath>
#include <vector>

#include "platform/core/engine.h"
#include "platform/display/content.h"
#include "platform/display/display.h"

namespace platform::app {

namespace {

// An egg's outline around (0, 0): rounder at the bottom than at the top.
std::vector<double> eggOutline(double w, double h) {
    // A flat list x0, y0, x1, y1 and so on, walked once round from the top point (0, -h/2). The
    // first point is not repeated at the end, so 48 points give 96 numbers. With h = 230, i = 0
    // gives y = -115 and i = 24 gives y = 115.
    std::vector<double> v;
    const int n = 48;
    for (int i = 0; i < n; ++i) {
        const double t = 2 * M_PI * i / n;
        const double y = -std::cos(t);
        const double x = std::sin(t) * (1 - 0.18 * y) * 0.5 * w;
        v.push_back(x);
        v.push_back(y * 0.5 * h);
    }
    return v;
}

}  // namespace

GroupPtr showPlaceholderScreen() {
    const display::Content& c = display::content();
    GroupPtr g = display::newGroup();
    g->name = "placeholder";
    // The sky is placed by its centre, hence origin plus half the size: left -40 and width 1040
    // put it at x = 480.
    const double left = c.screenOriginX(), top = c.screenOriginY();
    const double width = c.actualContentWidth(), height = c.actualContentHeight();
    const double cx = c.contentCenterX(), cy = c.contentCenterY();

    // Sky over the whole screen, margins included.
    auto sky = display::newRect(g, left + width / 2, top + height / 2, width, height);
    Gradient skyColors;
    skyColors.color1 = {0.45, 0.72, 0.95, 1};
    skyColors.color2 = {0.98, 0.92, 0.75, 1};
    sky->setFillGradient(skyColors);

    auto glow = display::newCircle(g, cx + 320, cy - 200, 105);
    glow->setFillColor(0.5, 0.35, 0.1, 0.5);
    glow->setBlendMode(BlendMode::Add);
    auto sun = display::newCircle(g, cx + 320, cy - 200, 66);
    sun->setFillColor(1, 0.82, 0.3);

    // The crest lies at cy + 900 - 760 = cy + 140, so the egg's foot at cy + 235 is on the hill,
    // below its edge.
    auto hill = display::newCircle(g, cx, cy + 900, 760);
    hill->setFillColor(0.42, 0.73, 0.35);
    hill->setStrokeColor(0.3, 0.55, 0.25);
    hill->setStrokeWidth(6);

    // The egg rocks on the hill, about the point it stands on.
    auto shadow = display::newCircle(g, cx, cy + 238, 60);
    shadow->setFillColor(0, 0, 0, 0.18);
    shadow->setYScale(0.22);
    GroupPtr egg = display::newGroup(g);
    egg->name = "egg";
    // The group's origin is the egg's foot. The shell's centre sits 115 above it, half the height
    // of 230, so rotating the group pivots on the foot; the spots take the same -115 to stay on
    // the shell.
    egg->setPosition(cx, cy + 235);
    auto shell = display::newPolygon(egg, 0, -115, eggOutline(170, 230));
    shell->setFillColor(0.99, 0.96, 0.88);
    shell->setStrokeColor(0.55, 0.42, 0.3);
    shell->setStrokeWidth(5);
    const double spots[][3] = {{-38, -40, 16}, {30, -10, 22}, {-20, 45, 13}, {42, 60, 11}, {5, -80, 10}};
    for (const auto& s : spots) {
        auto spot = display::newCircle(egg, s[0], s[1] - 115, s[2]);
        spot->setFillColor(0.55, 0.78, 0.92);
    }
    // Set before the transition starts, so that it runs from -8 to 8, an equal lean to both sides.
    egg->setRotation(-8);
    TransitionOptions rock;
    rock.time = 1600;
    rock.easing = "continuousLoop";
    rock.iterations = 0;
    engine().transitions.to(egg, {{"rotation", 8}}, rock);

    TextOptions title;
    title.text = "Hatchwell";
    title.x = cx;
    title.y = cy - 200;
    title.font = "BangoPro";
    title.fontSize = 96;
    auto name = display::newEmbossedText(g, title);
    name->setFillColor(0.36, 0.22, 0.45);
    name->highlight = {1, 1, 1, 0.9};
    name->shadow = {0.2, 0.1, 0.25, 0.6};

    TextOptions line;
    line.text = "An egg is on its way";
    line.x = cx;
    line.y = cy - 120;
    line.font = "Andes";
    line.fontSize = 32;
    auto sub = display::newText(g, line);
    sub->setFillColor(0.3, 0.25, 0.35);
    return g;
}

GroupPtr showPlaceholderIfEmpty() {
    // An earlier placeholder counts as a child too, so a second call returns null instead of
    // stacking another picture.
    if (display::stage()->numChildren() > 0) return nullptr;
    return showPlaceholderScreen();
}

}  // namespace platform::app

#pragma once
// The checks of one screen of the tour, over its tree dump and its screenshot: touchable objects
// that overlap, texts cut by their box or the screen, visible objects wholly off the screen, texts
// that do not stand out from what lies behind them, and pictures drawn as stand-ins.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/render/image_io.h"
#include "platform/value/value.h"

namespace hwtour {

constexpr double kScreenW = 960, kScreenH = 640;
constexpr double kMinContrast = 3.0;

struct Box {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    double w() const { return x1 - x0; }
    double h() const { return y1 - y0; }
    double area() const { return std::max(0.0, w()) * std::max(0.0, h()); }
    bool contains(const Box& o, double slack = 0) const {
        return o.x0 >= x0 - slack && o.y0 >= y0 - slack && o.x1 <= x1 + slack && o.y1 <= y1 + slack;
    }
    Box meet(const Box& o) const { return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)}; }
};

// One object of the dump as the checks see it.
struct Node {
    std::string label;  // name, else text, else image, else type
    std::string name, text, image, type;
    Box box;
    Box ink;          // where a text's lines are drawn (its box when the dump gives no more)
    double fontSize = 0;
    bool hasBox = false, touchable = false, cut = false, missing = false;
    bool modal = false;        // takes every touch and tap over it (a popup's scrim)
    double alpha = 1;  // with every ancestor's
    bool hasColor = false;
    double r = 0, g = 0, b = 0;
    int order = 0;             // paint order
    int parent = -1;           // index of the parent node
    bool scrolled = false;     // inside a scroll view's content, judged by the view, not the screen
    int view = -1;             // and that view (the scroll content's parent), which clips it
    bool underCover = false;   // drawn below a later touch-swallowing cover
    bool underDim = false;     // and that cover dims what it covers
    bool hiddenHit = false;    // holds a hidden part that takes touches (a button's hit area)
};

struct Fault {
    // "overlap", "text-cut", "text-covered", "text-under-control", "text-twice", "text-past-rim",
    // "off-screen", "contrast", "stand-in", "dead-control"
    std::string kind;
    std::string what;  // labels of the objects
    std::string detail;
};

// A name or text as faults show it: at most 40 bytes, cut between whole UTF-8 characters.
inline std::string shortLabel(const std::string& s) {
    if (s.size() <= 40) return s;
    size_t cut = 40;
    while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
    return s.substr(0, cut) + "...";
}

inline std::string labelOf(const platform::Value& n) {
    for (const char* k : {"name", "text", "image"})
        if (std::string s = n[k].toString(""); !s.empty()) return shortLabel(s);
    return n["type"].toString("?");
}

inline void flatten(const platform::Value& n, int parent, double alpha, std::vector<Node>& out) {
    // What takes touches unseen (hidden but hit-testable, or shown see-through) is a touch area of
    // its parent.
    const bool shown = n.isTable() && n["isVisible"].toBool(true);
    if (n.isTable() && parent >= 0 && (shown ? alpha * n["alpha"].toNumber(1) <= 0.01 : n["hitTestable"].toBool(false)))
        out[parent].hiddenHit = true;
    if (!shown) return;
    alpha *= n["alpha"].toNumber(1);
    if (alpha <= 0.01) return;
    Node d;
    d.label = labelOf(n);
    d.name = n["name"].toString("");
    d.text = n["text"].toString("");
    d.image = n["image"].toString("");
    d.type = n["type"].toString("");
    d.alpha = alpha;
    d.parent = parent;
    d.order = static_cast<int>(out.size());
    // The name banner is read and tapped as a piece of the HUD even where it takes no touch.
    d.touchable = n["touchable"].toBool(false) || d.name == "banner";
    d.modal = n["modal"].toBool(false);
    d.cut = n["cut"].toBool(false);
    d.missing = n["missing"].toBool(false);
    d.scrolled = d.name == "scrollContent" || (parent >= 0 && out[parent].scrolled);
    if (d.scrolled) d.view = d.name == "scrollContent" ? parent : out[parent].view;
    if (platform::Value b = n["bounds"]; b.isTable() && b.length() == 4) {
        d.box = {b[1].toNumber(), b[2].toNumber(), b[3].toNumber(), b[4].toNumber()};
        d.hasBox = d.box.w() > 0.5 && d.box.h() > 0.5;
    }
    d.ink = d.box;
    if (platform::Value b = n["ink"]; b.isTable() && b.length() == 4) d.ink = {b[1].toNumber(), b[2].toNumber(), b[3].toNumber(), b[4].toNumber()};
    d.fontSize = n["fontSize"].toNumber(0);
    // A trimmed frame that takes touches where it is drawn is seen and touched only there.
    if (platform::Value b = n["drawnBounds"]; b.isTable() && b.length() == 4) {
        d.box = {b[1].toNumber(), b[2].toNumber(), b[3].toNumber(), b[4].toNumber()};
        d.hasBox = d.box.w() > 0.5 && d.box.h() > 0.5;
    }
    // Only as much of an object as its wipe has shown is in sight: a text half revealed is not
    // judged yet, a text not revealed at all is not there.
    d.alpha *= n["shown"].toNumber(1);
    if (d.alpha <= 0.01) return;
    // A shape painted with a see-through colour covers only that much.
    if (platform::Value f = n["fill"]; f.isTable() && f.length() >= 4) d.alpha *= f[4].toNumber(1);
    if (platform::Value c = n["color"]; c.isTable() && c.length() >= 3) {
        d.hasColor = true;
        d.r = c[1].toNumber(), d.g = c[2].toNumber(), d.b = c[3].toNumber();
        if (c.length() >= 4) d.alpha *= c[4].toNumber(1);
    }
    const int me = static_cast<int>(out.size());
    out.push_back(d);
    platform::Value kids = n["children"];
    for (size_t i = 1; kids.isTable() && i <= kids.length(); ++i) flatten(kids[static_cast<int>(i)], me, alpha, out);
}

// A group covers what its visible parts cover, not the parked or hidden ones.
inline void visibleBoxes(std::vector<Node>& nodes) {
    std::vector<Box> seen(nodes.size());
    std::vector<bool> any(nodes.size(), false);
    for (int i = static_cast<int>(nodes.size()) - 1; i >= 0; --i) {
        Node& n = nodes[i];
        // A scroll view shows no picture of its own beyond its content.
        if (n.type == "group" || n.type == "container") {
            n.hasBox = any[i] && seen[i].w() > 0.5 && seen[i].h() > 0.5;
            if (any[i]) n.box = seen[i];
        }
        if (!n.hasBox || n.parent < 0) continue;
        const int p = n.parent;
        seen[p] = any[p] ? Box{std::min(seen[p].x0, n.box.x0), std::min(seen[p].y0, n.box.y0), std::max(seen[p].x1, n.box.x1),
                               std::max(seen[p].y1, n.box.y1)}
                         : n.box;
        any[p] = true;
    }
}

// A name the game gives its buttons' pictures ("btn_page_turn", "okButton").
inline bool looksLikeButton(const std::string& name) {
    std::string n;
    for (char c : name) n += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto ends = [&](const char* e) { return n.size() >= std::strlen(e) && n.compare(n.size() - std::strlen(e), std::string::npos, e) == 0; };
    return n.rfind("btn", 0) == 0 || ends("button") || ends("btn");
}

inline bool isAncestor(const std::vector<Node>& nodes, int a, int b) {
    for (int p = nodes[b].parent; p >= 0; p = nodes[p].parent)
        if (p == a) return true;
    return false;
}

inline double channel(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
inline double luminance(double r, double g, double b) {
    return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
}
inline double contrast(double l1, double l2) { return (std::max(l1, l2) + 0.05) / (std::min(l1, l2) + 0.05); }

// The luminance most of a box's pixels share: behind a line of text, the ground it stands on.
inline bool groundLuminance(const platform::render::Pixels& shot, const Box& b, const Node& text, double& out) {
    const int x0 = std::max(0, static_cast<int>(std::floor(b.x0))), y0 = std::max(0, static_cast<int>(std::floor(b.y0)));
    const int x1 = std::min(shot.width, static_cast<int>(std::ceil(b.x1))), y1 = std::min(shot.height, static_cast<int>(std::ceil(b.y1)));
    if (x1 - x0 < 2 || y1 - y0 < 2) return false;
    constexpr int kBuckets = 48;
    std::vector<int> count(kBuckets, 0);
    std::vector<double> sum(kBuckets, 0);
    int like = 0, all = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++all) {
            const uint8_t* p = shot.at(x, y);
            // The glyphs' own pixels are not what they stand on, unless nearly all are like them:
            // then the ground is the text's own colour.
            if (std::abs(p[0] / 255.0 - text.r) < 0.1 && std::abs(p[1] / 255.0 - text.g) < 0.1 && std::abs(p[2] / 255.0 - text.b) < 0.1) {
                ++like;
                continue;
            }
            const double l = luminance(p[0] / 255.0, p[1] / 255.0, p[2] / 255.0);
            const int k = std::min(kBuckets - 1, static_cast<int>(std::sqrt(l) * kBuckets));
            ++count[k];
            sum[k] += l;
        }
    const int best = static_cast<int>(std::max_element(count.begin(), count.end()) - count.begin());
    if (like > 0.8 * all) {
        out = luminance(text.r, text.g, text.b);
        return true;
    }
    if (count[best] == 0) return false;
    out = sum[best] / count[best];
    return true;
}

inline std::string boxText(const Box& b) {
    char s[96];
    std::snprintf(s, sizeof s, "(%.0f,%.0f)-(%.0f,%.0f)", b.x0, b.y0, b.x1, b.y1);
    return s;
}

// The controls a player can reach on a screen: visible touchable objects on the screen, not below
// a later touch-swallowing cover, smaller than such a cover (a full-screen catcher is no control
// one can see). Empty when the screen offers no way on.
inline std::vector<std::string> waysOn(const platform::Value& tree) {
    std::vector<Node> nodes;
    flatten(tree, -1, 1, nodes);
    visibleBoxes(nodes);
    const Box screen{0, 0, kScreenW, kScreenH};
    int lastCover = -1;
    for (const auto& n : nodes) {
        const bool big = n.hasBox && n.box.meet(screen).area() >= 0.6 * screen.area();
        if (n.touchable && big) lastCover = n.order;
        if (n.name == "gActivePopups" && n.order + 1 < static_cast<int>(nodes.size()) && nodes[n.order + 1].parent == n.order)
            lastCover = n.order;
    }
    std::vector<std::string> out;
    for (const auto& n : nodes) {
        if (!n.touchable || !n.hasBox || n.order < lastCover || n.alpha < 0.05) continue;
        const double on = n.box.meet(screen).area();
        if (on > 0 && on < 0.6 * screen.area()) out.push_back(n.label);
    }
    return out;
}

// Whether the screen the back key left is a dead end: none of its dumps, taken in turn from a
// second after the key to past the end of the sequence it may be playing (the hatch's takes no key
// and offers its continue button when it ends), offers a way on.
inline bool deadEnd(const std::vector<platform::Value>& dumps) {
    return std::all_of(dumps.begin(), dumps.end(), [](const platform::Value& d) { return waysOn(d).empty(); });
}

inline bool isPicture(const Node& n) { return n.type == "image" || n.type == "rect" || n.type == "roundedRect" || n.type == "sprite"; }

// The touchable object n is a part of (itself, or its nearest touchable ancestor), or -1.
inline int controlOf(const std::vector<Node>& nodes, int n) {
    for (int p = n; p >= 0; p = nodes[p].parent)
        if (nodes[p].touchable) return p;
    return -1;
}

// Faults of how texts lie among what is drawn with them:
// - text-under-control: a control drawn after a text lies over part of its lines (the room button
//   over the meters' tooltip); a quarter or more under a picture is text-covered already;
// - text-twice: the same words drawn again a few points off in the same colour (a label made
//   twice), where an outline or a shadow is drawn in another colour under the one on top;
// - text-past-rim: a text that stands mostly on the frame drawn for it (a pill, a panel, a button)
//   and runs over its rim.
inline void textLayoutFaults(const std::vector<Node>& nodes, const Box& screen, std::vector<Fault>& faults) {
    constexpr double kSlack = 2;
    const double big = 0.6 * screen.area();
    for (const auto& t : nodes) {
        if (t.text.empty() || !t.hasBox || t.underCover || t.underDim || t.scrolled || t.alpha < 0.9) continue;
        if (t.ink.meet(screen).area() <= 0) continue;
        const int own = controlOf(nodes, t.order);
        for (size_t k = t.order + 1; k < nodes.size(); ++k) {
            const Node& o = nodes[k];
            if (!isPicture(o) || !o.hasBox || o.alpha < 0.9 || isAncestor(nodes, static_cast<int>(k), t.order)) continue;
            const int c = controlOf(nodes, static_cast<int>(k));
            if (c < 0 || c == own || isAncestor(nodes, c, t.order) || nodes[c].modal || nodes[c].box.meet(screen).area() >= big) continue;
            const Box m = t.ink.meet(o.box);
            if (m.w() <= kSlack || m.h() <= kSlack) continue;
            if (m.area() >= 0.25 * t.box.area() && o.box.meet(screen).area() < big) continue;  // text-covered
            faults.push_back({"text-under-control", t.label + " / " + nodes[c].label, boxText(t.ink) + " under " + boxText(o.box)});
            break;
        }
    }
    for (const auto& t : nodes) {
        if (t.text.empty() || !t.hasBox || t.underCover || t.alpha < 0.9) continue;
        // t is the copy on top: the last of the words drawn within a few points of it.
        bool onTop = true;
        for (size_t k = t.order + 1; k < nodes.size() && onTop; ++k)
            onTop = !(nodes[k].text == t.text && nodes[k].alpha >= 0.9 && std::abs(nodes[k].box.x0 - t.box.x0) <= 12 &&
                      std::abs(nodes[k].box.y0 - t.box.y0) <= 12);
        if (!onTop) continue;
        for (int k = t.order - 1; k >= 0; --k) {
            const Node& o = nodes[k];
            const double dx = std::abs(o.box.x0 - t.box.x0), dy = std::abs(o.box.y0 - t.box.y0);
            if (o.text != t.text || o.alpha < 0.9 || !o.hasBox || dx > 12 || dy > 12 || (dx <= 0.5 && dy <= 0.5)) continue;
            if (o.fontSize != t.fontSize || o.hasColor != t.hasColor) continue;
            if (o.hasColor && (std::abs(o.r - t.r) > 0.02 || std::abs(o.g - t.g) > 0.02 || std::abs(o.b - t.b) > 0.02)) continue;
            char d[48];
            std::snprintf(d, sizeof d, "again %.0f, %.0f points off", o.box.x0 - t.box.x0, o.box.y0 - t.box.y0);
            faults.push_back({"text-twice", t.label, d});
            break;
        }
    }
    for (const auto& t : nodes) {
        if (t.text.empty() || !t.hasBox || t.underCover || t.underDim || t.scrolled || t.alpha < 0.9) continue;
        // The frame: the smallest picture drawn before it, beside it or beside one of its groups,
        // that holds most of its lines.
        int frame = -1;
        for (int k = t.order - 1; k >= 0; --k) {
            const Node& f = nodes[k];
            if (!isPicture(f) || !f.hasBox || f.alpha < 0.9 || f.parent < 0 || !isAncestor(nodes, f.parent, t.order)) continue;
            if (f.box.meet(screen).area() >= 0.95 * screen.area()) continue;
            if (f.box.meet(t.ink).area() < 0.6 * t.ink.area()) continue;
            if (frame < 0 || f.box.area() < nodes[frame].box.area()) frame = k;
        }
        // A line's height holds room above and below its letters: only a fifth of it past the
        // frame's top or bottom edge is the letters'.
        if (frame < 0) continue;
        const Box& f = nodes[frame].box;
        const double v = std::max(kSlack, 0.2 * t.ink.h());
        if (t.ink.x0 >= f.x0 - kSlack && t.ink.x1 <= f.x1 + kSlack && t.ink.y0 >= f.y0 - v && t.ink.y1 <= f.y1 + v) continue;
        faults.push_back({"text-past-rim", t.label + " / " + nodes[frame].label, boxText(t.ink) + " past " + boxText(nodes[frame].box)});
    }
}

// Every fault of one screen. shot may be empty (no contrast check then).
inline std::vector<Fault> checkScreen(const platform::Value& tree, const platform::render::Pixels& shot) {
    std::vector<Node> nodes;
    flatten(tree, -1, 1, nodes);
    // A scroll view shows its content only within its own box: what lies outside is out of sight
    // and out of reach until scrolled to.
    std::vector<Box> clip(nodes.size());
    for (const auto& n : nodes)
        if (n.view >= 0) clip[n.view] = nodes[n.view].box;
    visibleBoxes(nodes);
    for (auto& n : nodes) {
        if (n.view < 0 || !n.hasBox) continue;
        n.box = n.box.meet(clip[n.view]);
        n.hasBox = n.box.w() > 0.5 && n.box.h() > 0.5;
    }
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].type == "container" && nodes[i].hasBox && clip[i].area() > 0) {
            nodes[i].box = nodes[i].box.meet(clip[i]);
            nodes[i].hasBox = nodes[i].box.w() > 0.5 && nodes[i].box.h() > 0.5;
        }
    const Box screen{0, 0, kScreenW, kScreenH};
    // A touchable object over most of the screen (a dialog's scrim, a popup's outside-tap catcher)
    // takes what is painted before it out of reach.
    int lastCover = -1, lastDim = -1;
    // So does an open popup: the popup engine closes it on a tap outside it. Only one that dims
    // the screen (a visible scrim) hides what lies below it from sight.
    for (const auto& n : nodes) {
        const bool big = n.hasBox && n.box.meet(screen).area() >= 0.6 * screen.area();
        if (n.touchable && big) lastCover = n.order;
        if (big && n.alpha < 0.95 && n.alpha > 0.05 && (n.type == "rect" || n.type == "image")) lastDim = n.order;
        if (n.name == "gActivePopups" && n.order + 1 < static_cast<int>(nodes.size()) && nodes[n.order + 1].parent == n.order)
            lastCover = n.order;
    }
    for (auto& n : nodes) n.underCover = n.order < lastCover, n.underDim = n.order < lastDim;

    std::vector<Fault> faults;
    std::vector<int> touch;
    for (const auto& n : nodes)
        if (n.touchable && n.hasBox && !n.underCover && n.box.meet(screen).area() > 0 &&
            n.box.meet(screen).area() < 0.6 * screen.area())
            touch.push_back(n.order);
    for (size_t i = 0; i < touch.size(); ++i)
        for (size_t j = i + 1; j < touch.size(); ++j) {
            const Node &a = nodes[touch[i]], &b = nodes[touch[j]];
            if (isAncestor(nodes, a.order, b.order) || isAncestor(nodes, b.order, a.order)) continue;
            // Parts of one touchable object (the egg's eyes on its body) are that object.
            bool oneObject = false;
            for (int p = a.parent; p >= 0 && !oneObject; p = nodes[p].parent)
                oneObject = nodes[p].touchable && nodes[p].box.meet(screen).area() < 0.6 * screen.area() &&
                            isAncestor(nodes, p, b.order);
            if (oneObject) continue;
            // So do the buttons on such a drawer.
            bool onDrawer = false;
            for (int p = b.parent; p >= 0 && !onDrawer; p = nodes[p].parent)
                onDrawer = nodes[p].touchable && nodes[p].hasBox && nodes[p].box.area() >= 4 * a.box.area() &&
                           nodes[p].box.meet(a.box).area() > 0 && !isAncestor(nodes, p, a.order);
            if (onDrawer) continue;
            const Box m = a.box.meet(b.box);
            // Edges that touch (a tab fixed to its shelf's rim) are not an overlap.
            if (m.w() <= 6 || m.h() <= 6) continue;
            // Where a later picture lies over the spot, the earlier object is out of sight there.
            bool hidden = false;
            for (size_t k = b.order + 1; k < nodes.size() && !hidden; ++k) {
                const Node& o = nodes[k];
                hidden = (o.type == "image" || o.type == "rect" || o.type == "roundedRect") && o.hasBox && o.alpha >= 0.9 &&
                         o.box.contains(m, 1) && !isAncestor(nodes, static_cast<int>(k), a.order) && o.order > a.order &&
                         !isAncestor(nodes, b.order, static_cast<int>(k));
            }
            for (size_t k = a.order + 1; k < static_cast<size_t>(b.order) && !hidden; ++k) {
                const Node& o = nodes[k];
                hidden = (o.type == "image" || o.type == "rect" || o.type == "roundedRect") && o.hasBox && o.alpha >= 0.9 &&
                         o.box.contains(m, 1) && !isAncestor(nodes, a.order, static_cast<int>(k)) &&
                         !isAncestor(nodes, static_cast<int>(k), a.order) && !isAncestor(nodes, b.order, static_cast<int>(k));
            }
            if (hidden) continue;
            // A button standing on a panel that swallows touches is on it, not over another button.
            if (a.box.contains(b.box, 1) && a.box.area() >= 4 * b.box.area()) continue;
            // A drawer or panel at least four times the size slid over the scene hides what it
            // covers; it does not compete with it.
            if (b.box.area() >= 4 * a.box.area()) continue;
            faults.push_back({"overlap", a.label + " / " + b.label, boxText(a.box) + " meets " + boxText(b.box)});
        }
    for (const auto& n : nodes) {
        if (!n.hasBox || n.underCover) continue;
        const bool isText = !n.text.empty();
        if (n.box.meet(screen).area() <= 0 && !n.scrolled) {
            // Named once, at the outermost object that is wholly off the screen.
            const Node* p = n.parent >= 0 ? &nodes[n.parent] : nullptr;
            while (p && !p->hasBox && p->parent >= 0) p = &nodes[p->parent];
            // Content of a row wider than the screen (a scroller) waits to be scrolled to.
            if (!p || !p->hasBox || (p->box.meet(screen).area() > 0 && screen.contains(p->box, 2)))
                faults.push_back({"off-screen", n.label, boxText(n.box)});
            continue;
        }
        if (isText && n.cut) faults.push_back({"text-cut", n.label, "lines left out of its box"});
        if (n.box.meet(screen).area() <= 0) continue;
        if (isText && !n.scrolled && !screen.contains(n.box, 1))
            faults.push_back({"text-cut", n.label, boxText(n.box) + " runs off the screen"});
        // A shadow or outline copy is judged with the text it carries.
        bool copy = false;
        for (size_t k = n.order + 1; k < nodes.size() && k <= static_cast<size_t>(n.order) + 12 && !copy; ++k)
            copy = nodes[k].text == n.text && std::abs(nodes[k].box.x0 - n.box.x0) <= 6 && std::abs(nodes[k].box.y0 - n.box.y0) <= 6;
        if (isText && !copy && n.hasColor && n.alpha >= 0.9 && !shot.empty()) {
            double ground = 0;
            if (groundLuminance(shot, n.box.meet(screen), n, ground)) {
                double c = contrast(luminance(n.r, n.g, n.b), ground);
                // An outline (copies of the text drawn just before it, a few points around) carries
                // the letters when it stands out from them.
                for (int k = n.order - 1; k >= 0 && k >= n.order - 12; --k) {
                    const Node& o = nodes[k];
                    if (o.text != n.text || !o.hasColor || std::abs(o.box.x0 - n.box.x0) > 6 || std::abs(o.box.y0 - n.box.y0) > 6)
                        continue;
                    c = std::max(c, contrast(luminance(n.r, n.g, n.b), luminance(o.r, o.g, o.b)));
                }
                if (c < kMinContrast) {
                    char s[64];
                    std::snprintf(s, sizeof s, "contrast %.2f:1", c);
                    faults.push_back({"contrast", n.label, s});
                }
            }
        }
        if (n.missing) faults.push_back({"stand-in", n.image, "missing picture"});
    }
    // A text a later picture covers in good part cannot be read.
    for (const auto& t : nodes) {
        if (t.text.empty() || !t.hasBox || t.underDim || t.alpha < 0.9 || t.box.meet(screen).area() <= 0) continue;
        for (size_t k = t.order + 1; k < nodes.size(); ++k) {
            const Node& o = nodes[k];
            // A backdrop over most of the screen is another scene on top, not a picture over the text.
            const bool opaque = (o.type == "image" || o.type == "rect" || o.type == "roundedRect") &&
                                o.box.meet(screen).area() < 0.6 * screen.area();
            if (!opaque || !o.hasBox || o.alpha < 0.9 || isAncestor(nodes, static_cast<int>(k), t.order)) continue;
            // A fade along a scroll view's top or bottom edge, drawn over it, lies over the lines
            // scrolling past that edge on purpose.
            if (t.view >= 0 && !o.scrolled && o.parent == nodes[t.view].parent) {
                const Box& v = clip[t.view];
                const bool edge = std::abs(o.box.y1 - v.y1) <= 2 || std::abs(o.box.y0 - v.y0) <= 2;
                if (edge && o.box.h() <= 0.35 * v.h() && o.box.meet(v).w() >= 0.6 * v.w()) continue;
            }
            if (o.box.meet(t.box).area() >= 0.25 * t.box.area()) {
                faults.push_back({"text-covered", t.label + " / " + o.label, boxText(t.box) + " under " + boxText(o.box)});
                break;
            }
        }
    }
    textLayoutFaults(nodes, screen, faults);
    // A picture drawn and named as a button that nothing answers at its middle: a tap there does
    // nothing (an arrow left a plain image).
    for (const auto& n : nodes) {
        if (!looksLikeButton(n.name) || n.touchable || n.hiddenHit || !n.hasBox || n.underCover || n.alpha < 0.5) continue;
        const Box mid{(n.box.x0 + n.box.x1) / 2, (n.box.y0 + n.box.y1) / 2, (n.box.x0 + n.box.x1) / 2, (n.box.y0 + n.box.y1) / 2};
        if (!screen.contains(mid)) continue;
        bool answered = false;
        for (int p = n.parent; p >= 0 && !answered; p = nodes[p].parent) answered = nodes[p].touchable || nodes[p].hiddenHit;
        for (size_t k = 0; k < nodes.size() && !answered; ++k) {
            const Node& o = nodes[k];
            answered = (o.touchable || o.hiddenHit) && o.hasBox && o.box.contains(mid) && o.box.meet(screen).area() < 0.6 * screen.area();
        }
        if (!answered) faults.push_back({"dead-control", n.label, boxText(n.box) + ": nothing answers a tap at its middle"});
    }
    return faults;
}

}  // namespace hwtour

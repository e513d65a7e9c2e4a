#pragma once
// The tour's input checks over one screen's tree dump: every visible control is the frontmost hit
// at its centre (nothing unrelated that takes touches, and no modal layer, lies over that point),
// and what a tap on an open popup's body, away from its controls, must leave as it was behind it,
// in the scene and in the saved game.

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "game/run/screen_check.h"
#include "platform/value/json.h"

namespace hwtour {

struct Point2 {
    double x = 0, y = 0;
};

// The nodes as the screen checks see them, scrolled content cut to its view.
inline std::vector<Node> frontNodes(const platform::Value& tree) {
    std::vector<Node> nodes;
    flatten(tree, -1, 1, nodes);
    std::vector<Box> views(nodes.size());
    for (const auto& n : nodes)
        if (n.view >= 0) views[n.view] = nodes[n.view].box;
    visibleBoxes(nodes);
    for (auto& n : nodes)
        if (n.view >= 0 && n.hasBox) n.box = n.box.meet(views[n.view]), n.hasBox = n.box.w() > 0.5 && n.box.h() > 0.5;
    return nodes;
}

inline bool related(const std::vector<Node>& nodes, int a, int b) { return a == b || isAncestor(nodes, a, b) || isAncestor(nodes, b, a); }

// Whether a touch at `at` hits the object as the hit test has it: a group only where one of its
// shown parts lies (not anywhere in the box around them all), or one holding a hidden touch area.
inline bool hitAt(const std::vector<Node>& nodes, int o, const Box& at) {
    const Node& n = nodes[o];
    if (!n.hasBox || !n.box.contains(at)) return false;
    bool parts = false;
    for (size_t k = o + 1; k < nodes.size() && isAncestor(nodes, o, static_cast<int>(k)); ++k) {
        if (nodes[k].parent != o || !nodes[k].hasBox) continue;
        parts = true;
        if (hitAt(nodes, static_cast<int>(k), at)) return true;
    }
    return !parts || n.hiddenHit;
}

// Controls whose centre a later, unrelated touchable object or modal layer covers: a tap on the
// control's middle would go to that object (a group only where one of its shown parts lies). A panel four times the control's size painted over it
// hides it (the control is not in sight there), and parts of one touchable object are one control.
inline std::vector<Fault> frontFaults(const platform::Value& tree) {
    std::vector<Node> nodes = frontNodes(tree);
    const Box screen{0, 0, kScreenW, kScreenH};
    auto big = [&](const Node& n) { return n.hasBox && n.box.meet(screen).area() >= 0.6 * screen.area(); };
    // What a full-screen catcher or an open popup covers is out of reach by design.
    int lastCover = -1;
    for (const auto& n : nodes) {
        if ((n.touchable && big(n)) || n.modal) lastCover = n.order;
        if (n.name == "gActivePopups" && n.order + 1 < static_cast<int>(nodes.size()) && nodes[n.order + 1].parent == n.order)
            lastCover = n.order;
    }
    std::vector<Fault> out;
    for (const auto& c : nodes) {
        if (!c.touchable || !c.hasBox || big(c) || c.order < lastCover || c.alpha < 0.05) continue;
        const double x = (c.box.x0 + c.box.x1) / 2, y = (c.box.y0 + c.box.y1) / 2;
        if (x < 0 || y < 0 || x > kScreenW || y > kScreenH) continue;
        const Box at{x - 0.5, y - 0.5, x + 0.5, y + 0.5};
        for (size_t k = c.order + 1; k < nodes.size(); ++k) {
            const Node& o = nodes[k];
            if (!(o.touchable || o.modal) || !o.hasBox || big(o) || !o.box.contains(at) || related(nodes, c.order, o.order)) continue;
            if (!o.modal && !hitAt(nodes, o.order, at)) continue;
            if (o.box.area() >= 4 * c.box.area() && o.alpha >= 0.9 && !o.modal) break;  // a panel over it: out of sight
            bool oneObject = false;
            for (int p = c.parent; p >= 0 && !oneObject; p = nodes[p].parent)
                oneObject = nodes[p].touchable && !big(nodes[p]) && isAncestor(nodes, p, o.order);
            if (oneObject) continue;
            out.push_back({"front", c.label + " / " + o.label, "the centre of " + boxText(c.box) + " lies under " + boxText(o.box)});
            break;
        }
    }
    return out;
}

// The boxes of the touchable objects painted before the popup layer, hidden ones that take touches
// while hidden too (a tree's touch areas): where a tap let through the popup would act.
inline void sceneTargets(const platform::Value& n, bool shown, std::vector<Box>& out, bool& done) {
    if (done || !n.isTable()) return;
    if (n["name"].toString("") == "gActivePopups") {
        done = true;
        return;
    }
    shown = shown && n["isVisible"].toBool(true);
    const platform::Value b = n["bounds"];
    if (n["touchable"].toBool(false) && (shown || n["hitTestable"].toBool(false)) && b.isTable() && b.length() == 4)
        out.push_back({b[1].toNumber(), b[2].toNumber(), b[3].toNumber(), b[4].toNumber()});
    const platform::Value kids = n["children"];
    for (size_t i = 1; kids.isTable() && i <= kids.length(); ++i) sceneTargets(kids[static_cast<int>(i)], shown, out, done);
}

// Points on the open popup's body away from its controls (the front popup's "background", else its
// first picture): those over a control of the scene behind (where a tap let through would act),
// at most `most`, else the first free one. None when no popup is open or its body is all controls.
inline std::vector<Point2> popupBodyPoints(const platform::Value& tree, size_t most = 6) {
    std::vector<Point2> over, free;
    std::vector<Node> nodes = frontNodes(tree);
    int layer = -1;
    for (const auto& n : nodes)
        if (n.name == "gActivePopups") layer = n.order;
    if (layer < 0) return over;
    int popup = -1, body = -1;
    for (const auto& n : nodes)
        if (n.parent == layer && popup < 0) popup = n.order;
    if (popup < 0) return over;
    for (const auto& n : nodes)
        if (isAncestor(nodes, popup, n.order) && n.hasBox && (n.name == "background" || (body < 0 && n.type == "image")))
            if (body < 0 || n.name == "background") body = n.order;
    if (body < 0) return over;
    const Box& b = nodes[body].box;
    const Box screen{0, 0, kScreenW, kScreenH};
    std::vector<Box> behind;
    bool done = false;
    sceneTargets(tree, true, behind, done);
    // A grid over the body; a point no control of the popup covers (with a margin).
    for (int j = 1; j < 8; ++j)
        for (int i = 1; i < 8; ++i) {
            const double px = b.x0 + b.w() * i / 8, py = b.y0 + b.h() * j / 8;
            bool onControl = px < 0 || py < 0 || px > kScreenW || py > kScreenH, overScene = false;
            for (const auto& n : nodes)
                if (n.touchable && n.hasBox && n.order > body && isAncestor(nodes, popup, n.order) && px > n.box.x0 - 8 &&
                    px < n.box.x1 + 8 && py > n.box.y0 - 8 && py < n.box.y1 + 8)
                    onControl = true;
            for (const auto& t : behind)
                if (t.meet(screen).area() < 0.6 * screen.area() && px > t.x0 && px < t.x1 && py > t.y0 && py < t.y1) overScene = true;
            if (onControl) continue;
            (overScene ? over : free).push_back({px, py});
        }
    if (over.size() > most) over.resize(most);
    if (over.empty() && !free.empty()) over.push_back(free.front());
    return over;
}

inline bool popupBodyPoint(const platform::Value& tree, double& x, double& y) {
    const auto points = popupBodyPoints(tree, 1);
    if (points.empty()) return false;
    x = points[0].x, y = points[0].y;
    return true;
}

// What lies behind the popups, as a tap on a popup must leave it: the scene and its parts shown
// (the named groups a few levels under the application's scene layer, a room among them) and the
// wallet's numbers.
inline std::string behindPopups(const platform::Value& tree) {
    std::string out;
    std::vector<Node> nodes = frontNodes(tree);
    std::vector<int> depth(nodes.size(), -1);
    int wallet = -1;
    for (const auto& n : nodes) {
        if (n.name == "coinDisplay") wallet = n.order;
        if (n.name == "uui") depth[n.order] = 0;
        else if (n.parent >= 0 && depth[n.parent] >= 0) depth[n.order] = depth[n.parent] + 1;
        if (depth[n.order] > 0 && depth[n.order] <= 3 && n.type == "group" && !n.name.empty())
            out += "scene " + std::string(depth[n.order], ' ') + n.name + "\n";
        if (wallet >= 0 && isAncestor(nodes, wallet, n.order) && !n.text.empty()) out += "wallet " + n.text + "\n";
    }
    return out;
}

// A value as text with its members in name order, so two records holding the same read the same
// whatever order their members were written in.
inline std::string canonical(const platform::Value& v) {
    if (!v.isTable()) return platform::jsonEncode(v);
    std::vector<std::pair<std::string, std::string>> members;
    v.table()->forEach([&](const platform::Value& k, const platform::Value& x) {
        members.emplace_back(k.toString(k.describe()), canonical(x));
        return true;
    });
    std::sort(members.begin(), members.end());
    std::string out = "{";
    for (const auto& [k, x] : members) out += (out.size() > 1 ? "," : "") + k + ":" + x;
    return out + "}";
}

// What the player owns in a saved game (the session record read back), field by field: money, the
// items and their wear, what is unlocked, the stickers and badges, the houses, baskets and yards
// (their trees and creatures), the purchases and codes, and each egg's place, growth, clothes and
// hatch; a hatched or dead egg by its id. Not what moves with time alone: the needs that decay,
// the time stamps, the requests, the mail and visits that come by themselves.
inline std::vector<std::pair<std::string, std::string>> ownedIn(const platform::Value& record) {
    std::vector<std::pair<std::string, std::string>> out;
    const platform::Value user = record["user"];
    for (const char* f : {"coins", "charms", "lifePotions", "inv", "unlocked", "stickers", "achievements", "houses", "houseType",
                          "baskets", "goldenBaskets", "rentedBaskets", "backyard", "purchases", "redeemedCodes", "encyc",
                          "eggsAdopted"})
        out.emplace_back(std::string("user ") + f, canonical(user[f]));
    for (const char* list : {"eggs", "hatched", "died"}) {
        const platform::Value eggs = record[list];
        if (!eggs.isTable()) continue;
        eggs.table()->forEach([&](const platform::Value& id, const platform::Value& e) {
            std::string owned;
            if (std::string(list) == "eggs")
                for (const char* f : {"status", "house_id", "basketid", "growthStage", "growthLevel", "visuals", "hatchCounted",
                                      "instaHatchPaid"})
                    owned += std::string(owned.empty() ? "" : " ") + f + " " + canonical(e[f]);
            out.emplace_back(std::string(list) + " " + id.toString(id.describe()), owned);
            return true;
        });
    }
    std::sort(out.begin(), out.end());
    return out;
}

// How what the player owns differs from one saved game to the next ("user coins 1004 became
// 1029; ..."); empty when the same.
inline std::string ownedChanges(const platform::Value& before, const platform::Value& after) {
    const auto was = ownedIn(before), is = ownedIn(after);
    auto text = [](const std::vector<std::pair<std::string, std::string>>& fields, const std::string& name) {
        for (const auto& [k, v] : fields)
            if (k == name) return v.size() > 160 ? v.substr(0, 160) + "..." : v;
        return std::string("(none)");
    };
    std::vector<std::string> names;
    for (const auto* fields : {&was, &is})
        for (const auto& [k, v] : *fields) names.push_back(k);
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    std::string out;
    for (const auto& n : names) {
        const auto a = std::find_if(was.begin(), was.end(), [&](const auto& f) { return f.first == n; });
        const auto b = std::find_if(is.begin(), is.end(), [&](const auto& f) { return f.first == n; });
        if (a != was.end() && b != is.end() && a->second == b->second) continue;
        out += (out.empty() ? "" : "; ") + n + " " + text(was, n) + " became " + text(is, n);
    }
    return out;
}

}  // namespace hwtour

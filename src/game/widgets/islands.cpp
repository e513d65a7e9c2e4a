/*
 * Builds a new group of up to three island pictures, nearest first, with an optional cloud on top.
 * The place helper scales, offsets, tags and sometimes blurs each picture from a slot table.
 * Islands are then sent to the back one by one, so earlier ones overlap later ones. Centring runs
 * after the islands and before the cloud, so the cloud's offset counts from the middle of the
 * islands. House pictures come from the hook behind houseArt, or from a bundled image when it
 * gives none.
 */
#include "game/widgets/islands.h"

#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "game/context.h"
#include "game/addons/addonProgression.h"
#include "platform/display/image.h"

namespace widgets::islands {

using platform::Value;

namespace {

// The offsets are in the group's coordinates; a blur of 0 adds no filter at all.
struct Slot {
    double x, y, scale, blur;
};
constexpr Slot kHouseSlots[] = {{-20, -20, 0.7, 0}, {100, -30, 0.5, 2}, {40, 70, 0.25, 6}};
constexpr Slot kEmptySlots[] = {{-45, -20, 0.7, 0}, {105, -20, 0.5, 2}, {40, 70, 0.4, 6}};
constexpr Slot kCloudSlot = {0, 50, 0.7, 0};
const char* const kEmptyImages[] = {"art/tut/island_flat.png", "art/tut/island_flat2.png", "art/tut/island_tree2.png"};
const char* const kCloudImages[] = {"art/tut/Clouds1.png", "art/tut/Clouds2.png"};

// Whether the depth blur can be drawn (the renderer's answer, known once it started).
bool blurs() { return platform::display::gpuCaps().highPrecisionFragment; }

// The slot is added to the position the object already has, so house art that comes back placed
// off the origin keeps that offset.
void place(const platform::DisplayObjectPtr& obj, const Slot& slot, double scale, const char* type) {
    obj->setScale(scale, scale);
    obj->setPosition(obj->x() + slot.x, obj->y() + slot.y);
    obj->userData().set("type", type);
    if (slot.blur > 0 && blurs())
        if (auto fx = obj->setFillEffect("filter.blurGaussian")) {
            fx->params->set("horizontal.blurSize", slot.blur);
            fx->params->set("vertical.blurSize", slot.blur);
        }
}

// Asks enveffects first and the context second; with no context it is "summer".
std::string season() {
    auto app = game::context();
    if (app && app->enveffects) return app->enveffects->getSeason();
    return app ? app->getSeason() : "summer";
}

}  // namespace

// Returned by reference, so assigning to the result installs the hook.
HouseArtFn& houseArt() {
    static HouseArtFn fn;
    return fn;
}

platform::GroupPtr create(const Value& options) {
    Value houses = options["houses"].isTable() ? options["houses"] : Value(platform::Table::make());
    const size_t numHouses = houses.table()->length();
    const double wanted = options["numIslands"].isNumber() ? options["numIslands"].toNumber() : double(numHouses);
    // A fraction is cut off, so 2.7 shows 2. The limit of 3 matches the length of the slot and
    // image tables, which the loops below index without a check.
    const size_t count = static_cast<size_t>(std::clamp(wanted, 0.0, 3.0));
    if (count < 1) {
        Log::error("Must be at least one island to display!");
        return nullptr;
    }
    auto parent = options["parent"].as<platform::Group>();
    auto g = platform::display::newGroup(parent);
    g->setPosition(options["x"].toNumber(0), options["y"].toNumber(0));
    if (options["callback"].isFunction()) {
        Value cb = options["callback"];
        g->addEventListener("touch", [cb](const Value& e) -> Value { return cb.call({e}); });
    }
    const std::string now = season();
    const size_t shownHouses = std::min(count, numHouses);
    for (size_t i = 0; i < shownHouses; ++i) {
        const std::string key = houses[static_cast<double>(i + 1)].toString();
        auto& art = houseArt();
        // The hook may be unset or return null for this house type; both lead to the image named
        // after the key.
        platform::DisplayObjectPtr obj = art ? art(g, key, now) : nullptr;
        if (!obj) obj = platform::display::newImage(g, "art/tut/island_house_" + key + ".png");
        Value scales = options["houseScales"];
        const double scale = scales.isTable() && scales[static_cast<double>(i + 1)].isNumber()
                                 ? scales[static_cast<double>(i + 1)].toNumber()
                                 : kHouseSlots[i].scale;
        place(obj, kHouseSlots[i], scale, key.c_str());
        obj->toBack();
    }
    for (size_t i = 0; i + shownHouses < count; ++i) {
        // The slot counts on from the houses while the image starts over: with one house and
        // numIslands 3, the empty islands take slots 1 and 2 but images 0 and 1.
        const Slot& slot = kEmptySlots[i + shownHouses];
        auto obj = platform::display::newImage(g, kEmptyImages[i]);
        place(obj, slot, slot.scale, "empty");
        obj->toBack();
    }
    // Centre the islands on (x, y).
    platform::Bounds b;
    for (const auto& c : g->children()) {
        // Takes each child's x, y as its middle. A lone empty island at (-45, -20) gives that same
        // centre, so it is moved to (0, 0).
        const double hw = c->width() * std::abs(c->xScale()) / 2, hh = c->height() * std::abs(c->yScale()) / 2;
        b.add(c->x() - hw, c->y() - hh);
        b.add(c->x() + hw, c->y() + hh);
    }
    const double cx = (b.xMin + b.xMax) / 2, cy = (b.yMin + b.yMax) / 2;
    if (!b.empty() && (cx != 0 || cy != 0))
        for (const auto& c : g->children()) c->setPosition(c->x() - cx, c->y() - cy);
    const size_t clouds = static_cast<size_t>(std::clamp(options["numClouds"].toNumber(0), 0.0, 1.0));
    for (size_t i = 0; i < clouds; ++i) {
        auto obj = platform::display::newImage(g, kCloudImages[i]);
        place(obj, kCloudSlot, kCloudSlot.scale, "cloud");
        obj->toFront();
    }
    return g;
}

}  // namespace widgets::islands

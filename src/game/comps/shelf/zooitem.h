#pragma once
// One row of the homeland panel's list (`zooitem`, class name "EncyclopediaItem"): a creature
// living in its homeland, with its picture, name, title and hatch date on the row's background.
// Its display group's `ownerView` points back at the entry.
//
// Options: item (a creature record: id, egg_id, name, timestamp), parent, x, y.

#include <memory>
#include <string>

#include "framework/qvl1000/ui/qvSpriteBase.h"
#include "platform/display/display.h"

namespace comps {

class zooitem : public qvl1000::qvSpriteBase {
public:
    static constexpr const char* kModulePath = "com.vantorel.zariri.comps.zooitem";
    static constexpr const char* kBackground = "art/menus/creatures/homelands/homelands_item.png";
    static std::shared_ptr<zooitem> create(const platform::Value& options) { return make<zooitem>(options); }
    const char* typeName() const override { return "EncyclopediaItem"; }

    platform::Value item;
    platform::ImageObjectPtr bg;
    double dw = 0, dh = 0;
    platform::DisplayObjectPtr icon;
    int critIndex = 0;
    platform::DisplayObjectPtr selectionRect;
    int selectionIndex = 0;  // the pick slot it fills, or 0

    void init(const platform::Value& options) override;
    // The creature's picture in a group of its own; null for an item of another source.
    platform::GroupPtr getIcon() const;
    void useNormal();
    void removeIcon(platform::DisplayObjectPtr& obj);
    double top(double offset = 0) const;
    double bottom(double offset = 0) const;
    std::shared_ptr<zooitem> clone(double x, double y) const;
    // 90061 -> "1d1h1m1s", 3600 -> "1h", 0 -> "".
    static std::string durationToString(double seconds);
    // A local date as year - 2000, month and day without leading zeros: "16/1/1".
    static std::string dateText(double seconds);
    // The entry a display group belongs to (its `ownerView`), or null.
    static std::shared_ptr<zooitem> ownerOf(platform::DisplayObject& group);
    // "art/critters/" + the creature's art name + ".png"; "" without a row.
    static std::string imagePath(const platform::Value& record);

protected:
    void teardown() override;

private:
    bool gone_ = false;
};

}  // namespace comps

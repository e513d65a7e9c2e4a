#pragma once
// One row of the encyclopaedia list (`encitem`, class name "EncyclopediaItem"): an egg type with
// its hatch time, a creature by number (or as an undiscovered silhouette), or a hatch record with
// its date and the egg's name, on the encyclopaedia's bar. Durations and dates read as the
// homeland rows' do (zooitem).
//
// Options: item (the record), category ("egg", "critter" or "hatch"), eggType, hasHatched,
// parent, x, y, large, nohide.

#include <memory>
#include <string>

#include "framework/qvl1000/ui/qvSpriteBase.h"
#include "platform/display/display.h"
#include "game/util/textBox.h"

namespace comps {

class encitem : public qvl1000::qvSpriteBase {
public:
    static constexpr const char* kModulePath = "com.vantorel.zariri.comps.encitem";
    static constexpr const char* kBar = "art/menus/Encyclopedia/bar.png";
    static constexpr const char* kUndiscovered = "art/eggmain/body/bodyUndiscovered.png";
    static std::shared_ptr<encitem> create(const platform::Value& options) { return make<encitem>(options); }
    const char* typeName() const override { return "EncyclopediaItem"; }

    std::string name = "EncyclopediaItem";
    double amount = 1, dw = 100, dh = 100, tagfontsize = 24;
    bool owned = false, hidden = false, nohide = false, hasHatched = false, large = false;
    platform::Value item;
    std::string category, eggType;
    platform::ImageObjectPtr bg;
    util::textBox::TextWithShadow txtNumber, txtName;
    platform::DisplayObjectPtr icon, overicon, hg, removeButton;

    void init(const platform::Value& options) override;
    // The texts the row shows for its record: {number, name}.
    std::pair<std::string, std::string> texts() const;
    // The picture of the record, or null (only local records have one).
    platform::DisplayObjectPtr getIcon() const;
    void useNormal(platform::DisplayObjectPtr given = nullptr);
    void showNonOwned(bool force = false);
    void removeIcon(platform::DisplayObjectPtr& obj);
    void hide(bool force = false);
    void show(bool force = false);
    void select();
    void deselect();
    void showRemove();
    void click();
    void onThumbClick(const platform::Value& event);
    double top(double offset = 0) const;
    double bottom(double offset = 0) const;
    std::shared_ptr<encitem> clone(double x, double y) const;

protected:
    void teardown() override;

private:
    bool gone_ = false;
};

}  // namespace comps

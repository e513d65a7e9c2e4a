#pragma once
// The item object: one item definition joined with the player's inventory entry and the store's
// stock entry for it. The entries are the models' own lists, so every change made here is a change
// of the saved game (written with the next save of the session).
//
// Inventory entry (the user's `inv`): {id, src, count, uses, extra, durability}.
// Stock entry (the store's `inv`): {id, src, stock, extra}; no entry means full stock.
//
// Counts go through the session house (APP:sessionHouse(), which hands them to the user model) and
// stock through the session store (APP.session.store); counts, durability and stock never go below 0.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/display/group.h"
#include "platform/display/image.h"
#include "platform/value/value.h"
#include "framework/qvl1000/qvClassBase.h"
#include "framework/qvl1100/ui/qvSpriteBase.h"

namespace data::models {
class modelStore;
}

namespace comps {

class ItemBase : public qvl1000::qvClassBase {
public:
    // options: def (the definition), data (an inventory entry), store (a stock entry), id and src
    // (the short name of its item table) when the definition does not carry them.
    static std::shared_ptr<ItemBase> create(const platform::Value& options = {}) {
        return make<ItemBase>(options);
    }
    const char* typeName() const override { return "ItemBase"; }

    std::string id;
    std::string src;
    platform::Value def;        // the definition (shared with its item table)
    platform::Value data;       // the inventory entry joined by setData, or nil
    platform::Value storeData;  // the stock entry joined by setStoreData, or nil

    void init(const platform::Value& options) override;

    uint32_t type() const;
    bool isType(uint32_t bits) const;
    bool isNew() const { return false; }

    // Whether the inventory entry exists with a count above 0.
    bool owns() const;

    // Joins the inventory entry and normalises its uses in place: an item with several uses rolls
    // surplus uses into the count; an item with one use or none gets the definition's uses or 1.
    void setData(const platform::Value& entry);
    void setStoreData(const platform::Value& entry);

    // From the inventory entry; 0 without one.
    double getCount() const;
    double getUse() const;
    double getDurability() const;
    // The definition's durability; none when it has none.
    std::optional<double> getMaxDurability() const;
    // The stock entry's stock, else the definition's `stock`, else -1 (unlimited).
    double getStock() const;
    // The definition's `stock`, 0 when it has none.
    double getMaxStock() const;

    // Stock: limited when the definition has a positive `stock`.
    bool limitedStock() const;
    // Units left as a number to compare: infinity when unlimited.
    double stock() const;

    // Count changes through the session house; the house type "standard" counts as none.
    void incCount(const std::string& houseType = "");
    void decCount();
    // Adds delta to the count (a new entry for a positive delta when none is bound; uses: the given
    // ones, else the definition's, else 1); a count reaching 0 removes the entry and unbinds it.
    void adjustCount(double delta, std::optional<double> uses = std::nullopt, const std::string& houseType = "");
    // One use of the current unit; the last one takes a unit off the count.
    void decUse();
    // One use more; uses beyond the item's own roll into the count.
    void incUse();
    // Wear of the current unit (negative delta); a worn-out unit is taken off the count and the next
    // starts at the definition's durability.
    void adjustDurability(double delta);

    // Stock changes through the session store (or the given one; results as the store's
    // adjustItem / updateItem).
    void incStock() { adjustStock(1); }
    void decStock() { adjustStock(-1); }
    void adjustStock(double delta);
    std::pair<platform::Value, bool> adjustStock(data::models::modelStore& store, double delta);

    // The item's picture, put into backGroup (definitions with imgb), frontGroup (with imgf) or
    // parent; null without a definition.
    platform::DisplayObjectPtr getIcon(const platform::GroupPtr& parent, bool large = false,
                                       const platform::GroupPtr& backGroup = nullptr,
                                       const platform::GroupPtr& frontGroup = nullptr) const;

private:
    platform::Value defSrc() const;
    platform::Value stockOptions(double stock) const;
};

using ItemPtr = std::shared_ptr<ItemBase>;

// The id of an item as events carry it: an item object, its definition or entry table, or the id
// itself; "" for anything else.
std::string itemIdOf(const platform::Value& item);

// The hold ring of the item shelves: up to eight segments around its centre.
class itemtimer : public qvl1100::qvSpriteBase {
public:
    static constexpr const char* kSegment = "art/menus/holdind.png";
    static constexpr int kSegments = 8;

    static std::shared_ptr<itemtimer> create(const platform::Value& options = {}) {
        return make<itemtimer>(options);
    }
    const char* typeName() const override { return "itemtimer"; }

    std::string name = "itemtimer";
    std::vector<platform::GroupPtr> imgs;

    // True when the ring is full (nothing added); else one more segment and false.
    bool add();
    void clear();

protected:
    void teardown() override;
};

}  // namespace comps

#pragma once
// The item object: one item definition joined with the player's inventory entry and the store's
// stock entry for it.
//
// Inventory entry (the user's `inv`): {id, src, count, uses, extra, durability}.
// Stock entry (the store's `inv`): {id, src, stock, extra}; no entry means full stock.

#include <memory>
#include <string>
#include <utility>

#include "platform/value/value.h"
#include "framework/qvl1000/qvClassBase.h"

namespace data::models {
class modelStore;
}

namespace comps {

class ItemBase : public qvl1000::qvClassBase {
public:
    // options: id, def (the definition), src (the short name of its item table).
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

    // Whether the inventory entry exists with a count above 0.
    bool owns() const;

    // Joins the inventory entry and normalises its uses in place: an item with several uses rolls
    // surplus uses into the count; an item with one use or none gets the definition's uses or 1.
    void setData(const platform::Value& entry);
    void setStoreData(const platform::Value& entry);

    // Stock: limited when the definition has a positive `stock`.
    bool limitedStock() const;
    // Units left: the stock entry's, else the full stock; infinity when unlimited.
    double stock() const;
    // Takes units out (negative change) or puts them back through the store model; re-joins the
    // store's entry afterwards. Results as the store's adjustItem / updateItem.
    std::pair<platform::Value, bool> adjustStock(data::models::modelStore& store, double change);
    std::pair<platform::Value, bool> updateStock(data::models::modelStore& store, double level);

private:
    platform::Value stockOptions(double stock) const;
};

using ItemPtr = std::shared_ptr<ItemBase>;

}  // namespace comps

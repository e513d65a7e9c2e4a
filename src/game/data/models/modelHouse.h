#pragma once
// The saved record of one of the player's houses (one per house type) and the object through which
// scenes reach "the house": its eggs, backyard and creatures, coins and items. Most of these live
// on the current user; the house reads and changes them there (modelOwner: the user's lists, the
// manager's egg map, the user's wallet and inventory), adding its own rules: house ids and types,
// the coin multiplier, the gift of goods that comes with a house type, ownership.
//
// House ids: the house type followed by five random characters ("enchanted" + "aB3x_"); the first
// house of a new user has a plain five-character id and is a standard house.
//
// A stored record is repaired as it loads (a field of the wrong kind takes its default, a
// multiplier that is no positive number takes the shipped one, with a log line naming the field);
// a house type the type table does not know keeps its record and reads as the standard type.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/data/items/ItemBase.h"
#include "game/data/models/modelBase.h"

namespace data::models {

class modelEgg;
class modelStore;

class modelHouse : public modelBase {
public:
    static constexpr const char* kModulePath = "com.vantorel.zariri.data.models.modelHouse";
    static constexpr int64_t kVersion = 1004;
    static constexpr int critMax = 6;  // creature slots per backyard yard
    static constexpr const char* kPurchasedEvent = "evtHousePurchased";

    static std::shared_ptr<modelHouse> create(const platform::Value& options = {}) {
        return make<modelHouse>(options);
    }
    const char* typeName() const override { return "modelHouse"; }

    // The default record (a new one each call; `B.startHouseCoinMultiplier` is read then).
    static platform::Value classDefault();

    // The type followed by a 5-character random id.
    static std::string generateHouseID(const std::string& type);
    // {random id (the last 5 characters), house type}: the type is what stands before them, after a
    // leading "house" (of house file names); "standard" for 5 characters or fewer, or when nothing
    // stands before them.
    static std::pair<std::string, std::string> decomposeHouseNameOrID(std::string_view text);
    // A creature record from options {id, yard, slot, egg_id, name, basketId, x, y, shiny}.
    static platform::Value makeCritterData(const platform::Value& options = {});
    // {type definition (the standard one for a type the table lacks), state ("new" when missing)},
    // the type taken from the house's id.
    static std::pair<platform::Value, std::string> getHouseData(const modelHouse& house);

    // Set by the nursery, never saved: the basket opened last.
    platform::Value lastbasket;

    modelHouse();

    // options: new, ornew, _id, user_id, housetype, noSave, sources.
    void init(const platform::Value& options) override;

    // Grants the house type's gift once (while the record still holds giftInventory).
    void checkGiftInventoryItems();
    // gift list: table name -> {count, items = [{id}], excluded = {id = any}}; everything goes to
    // the user's inventory.
    void giftInventoryItems(const platform::Value& gifts);
    // table name -> {item id = count}: {dbs = tables loaded for it, invaliditems = {table = [ids]}}.
    // Counts that are not positive numbers are refused (listed in invaliditems).
    platform::Value addCustomerRewardItems(const platform::Value& rewards);

    void onDataLoaded(const platform::Value& record) override;
    void onSave() override;

    double getRot();
    void setRot(double angle);
    int getNumYards() const;
    // Without a yard number the user's yard list; a yard from 1 to the count; nil otherwise.
    // Without a record (or user) a placeholder list of one empty yard.
    platform::Value getBackyard(std::optional<int> yard = std::nullopt) const;
    void removeCritterByEggId(const std::string& eggId);

    double getCoins() const { return 0; }
    // {coins, basketId, noevent, eventArgs}: a gain gets the house's multiplier bonus and the gilded
    // basket's bonus (both on the amount given); the result goes to the user's wallet and is returned.
    double adjustCoins(const platform::Value& options);
    void showCoins(double delayMs);

    void clearInv();
    std::pair<platform::Value, bool> adjustItem(const platform::Value& options);
    std::pair<platform::Value, bool> updateItem(const platform::Value& options);
    bool hasItem(const std::string& id) const;
    // The first `inv` entry of the id (raw), else the item database's item in the entry's table.
    platform::Value getItem(const std::string& id, bool raw = false) const;
    std::vector<comps::ItemPtr> getInv(const platform::Value& typeNames, bool flag = false,
                                       const std::shared_ptr<modelStore>& store = nullptr) const;
    void unlockItem(const std::string& id);
    platform::Value isItemUnlocked(const std::string& id) const;

    // The egg models of the user's egg list, in order (ids without a model skipped).
    std::vector<std::shared_ptr<modelEgg>> getEggs() const;
    // The egg at a position (from 1) of the user's egg list; null beyond it.
    std::shared_ptr<modelEgg> getEggByIndex(int index = 1) const;
    // {id, nodelete, reason}: false when the user's egg list lacks the id.
    bool removeEggById(const platform::Value& options);

    bool isAccessible() const { return true; }
    // The house becomes the player's ("evtHousePurchased", state "normal", saved at once).
    void setOwned(const std::string& productId);
};

}  // namespace data::models

#pragma once
// The saved stock levels of the in-game stores and their running restock periods.
//
// Stock entry (`inv`): {id, src, stock, extra}; an item has an entry only while its stock is below
// its maximum (no entry: full stock). src is false when the item came without a table name, so the
// entry stays a list when written as JSON.
// Restock record (`restockItems`): {item_id, date, duration, item_maxstock}; a record is over
// unless date <= now < date + duration (so one dated in the future, after the clock was set back,
// counts as over).
// While the game runs each period has a one-shot timer; when it ends the global event
// "evtRestockTimerExpired" {item_id, item_maxstock} is raised and the store restocks the item.
// Timers are cancelled on suspend and rebuilt from the records on load and resume.

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/data/items/ItemBase.h"
#include "game/data/models/modelBase.h"
#include "platform/core/runtime.h"
#include "platform/core/timer.h"

namespace comps {
class dbmanager;
}

namespace data::models {

class modelStore : public modelBase {
public:
    static constexpr const char* kModulePath = "com.vantorel.zariri.data.models.modelStore";
    static constexpr int64_t kVersion = 1000;
    static constexpr const char* kRestockEvent = "evtRestockTimerExpired";

    static std::shared_ptr<modelStore> create(const platform::Value& options = {}) {
        return make<modelStore>(options);
    }
    const char* typeName() const override { return "modelStore"; }

    static platform::Value classDefault();

    // Item id -> running restock timer.
    std::map<std::string, platform::TimerHandle> timers;
    // The item database to look definitions up in; the process-wide one when not set.
    std::shared_ptr<comps::dbmanager> items;

    modelStore();

    // The base's init, the options' _id into the record, and listening to the restock event.
    void init(const platform::Value& options) override;

    void onDataLoaded(const platform::Value& record) override;
    void onSave() override;

    void clearInv();
    bool hasItem(const std::string& id) const;
    // With raw the entry itself, else the item database's item of the id in the entry's table
    // (an ItemBase object); nil when the store has no entry.
    platform::Value getItem(const std::string& id, bool raw = false) const;
    // The item database's items of those types joined with the stock entries.
    std::vector<comps::ItemPtr> getInv(const platform::Value& typeNames) const;

    // {id, src, stock (change), maxstock, restockDuration, extra}: adds the change to the entry's
    // stock, or to the definition's full stock when there is no entry. Results as updateItem.
    std::pair<platform::Value, bool> adjustItem(const platform::Value& options);
    // {id, src, stock (new level), maxstock, restockDuration, extra, adjustInitialStock}: the entry
    // (or nil) and whether the item had no entry before.
    std::pair<platform::Value, bool> updateItem(const platform::Value& options);

    // Back to full stock now (the player paid, or the period ended); the item's period ends with it.
    void restockItem(const std::string& id, const platform::Value& maxstock);
    // Starts a period of `duration` seconds from now; an existing record of the item is replaced
    // only with replaceExisting. The item's timer is (re)armed for the stored record.
    void createRestockTimer(const std::string& id, const platform::Value& maxstock, double duration,
                            bool replaceExisting = false);
    bool isRestockTimerFinished(const std::string& id) const;
    // Seconds until the item's period ends (negative once overdue); 0 without a record.
    double getRestockTime(const std::string& id) const;
    void removeRestockTimer(const std::string& id);
    // Cancels the timers, then for each record (last first): an item without an entry drops it; a
    // running period gets its timer again; an ended one is applied and dropped.
    void processRestockTimers();
    void cancelRestockTimers();

protected:
    void teardown() override;

private:
    std::shared_ptr<comps::dbmanager> itemDb() const;
    platform::Value list(const char* key);
    platform::Value findEntry(const std::string& id) const;
    platform::Value findRecord(const std::string& id) const;
    bool recordDone(const platform::Value& record) const;
    void addRestockTimer(const platform::Value& record);
    // Drops that record (and its timer when it is still the item's period); a newer period stays.
    void endPeriod(const std::string& id, const platform::Value& record);
    void startPeriod(const std::string& id, const platform::Value& maxstock, const platform::Value& duration);
    platform::ListenerId listener_ = 0;
};

}  // namespace data::models

#pragma once
// The base of every saved model (user, house, egg, store): one record `data` (a Value map that can
// be written as JSON), its id, a default record, a dirty flag, hooks through which a subclass stamps
// and upgrades its record, data tables other parts keep in the record (`_tables`), and an ordered
// list of storage sources.
//
// The record is shared, never copied, when it comes from outside: loadFromTable keeps the caller's
// map, so a model whose record sits inside the session record writes into that record.
//
// Names the game uses that are C++ keywords carry a trailing underscore: `default_`, `delete_`.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/value/value.h"
#include "framework/qvl1000/qvClassBase.h"

namespace data::models {

class modelBase;
using ModelPtr = std::shared_ptr<modelBase>;
// (model, error, record): error is always nil from loadFromTable; record is nil when none came.
using LoadCallback = std::function<void(const ModelPtr& model, const platform::Value& error,
                                        const platform::Value& record)>;

class modelBase : public qvl1000::qvClassBase {
public:
    static constexpr const char* kModulePath = "com.vantorel.zariri.data.models.modelBase";

    static std::shared_ptr<modelBase> create(const platform::Value& options = {}) {
        return make<modelBase>(options);
    }
    const char* typeName() const override { return "modelBase"; }

    // Class values; each subclass sets its own in its constructor.
    std::string name = "Model Base";
    std::string modelname = "default";  // "user", "house", "egg", "store": names files and key tables
    std::optional<int64_t> version;     // record version of the class
    platform::Value default_;           // the default record (a map; empty here)

    platform::Value data;  // the record; nil once destroyed
    std::string _id;
    bool ornew = false;   // a load without a record takes a copy of the default
    bool reset = false;   // set by the file source on a corrupt file; cleared by the owner
    bool noSave = false;  // saving is disabled
    bool dirty = false;
    bool loaded = false;
    bool deleted = false;
    std::vector<platform::Value> source;  // source objects or descriptors {source = module path}
    std::string filename;                 // set by the file source on its first save

    modelBase();

    // options: new (start from a copy of the default), ornew, _id, noSave, sources (a list).
    void init(const platform::Value& options) override;

    // A deep copy of the data table kept under the name; nil when there is none.
    platform::Value getDataTable(std::string_view name) const;
    // Keeps a deep copy of the table under the name and marks the model dirty; false without a record.
    bool setDataTable(std::string_view name, const platform::Value& table);

    // A source object (initd) or a descriptor map with a `source` module path; anything else is
    // refused (false, logged).
    bool addSource(const platform::Value& entry);
    // Removes the first entry that is that very object or map.
    bool removeSource(const platform::Value& entry);

    // true: the record was handed to the sources (done runs once every source answered; never with
    // no sources); false: nothing to save, or saving disabled; nullopt: the model was deleted.
    // A source that answers with an error marks the model dirty again, so the record is not taken
    // for saved.
    std::optional<bool> save(bool force = false, std::function<void()> done = {});

    // args.data is the stored record, taken as it is (shared, not copied). Without it a model with
    // ornew or reset takes a fresh default record; otherwise a warning and the callback with no
    // record. Returns whether a record is in place.
    bool loadFromTable(const platform::Value& args = {}, const LoadCallback& callback = {});
    // Retired: logs "Model load function is no longer supported" and does nothing else.
    bool load(const platform::Value& args = {}, const LoadCallback& callback = {});

    // Marks the model deleted for good, runs onDelete and asks every source to delete it.
    void delete_();

    // destroy() (inherited, runs once): onDestroy, then a save whose completion drops the record and
    // the sources. A deleted model, one with saving disabled, a dirty one without sources and one
    // whose save a source could not write keep their record and are not released. destroyed()
    // tells whether the record was released.
    bool destroyed() const { return released_; }

    // The record as JSON text.
    std::string serialize() const;

    // Whole wall-clock seconds now (the engine's injectable wall clock).
    static double now();

    // Hooks, called on the model; they do nothing here. onSave runs before each save, onLoad at the
    // start of loadFromTable, onDataLoaded once a record is in place, onDelete from delete_,
    // onDestroy from destroy.
    virtual void onSave() {}
    virtual void onLoad() {}
    virtual void onDataLoaded(const platform::Value& record) {}
    virtual void onDelete() {}
    virtual void onDestroy() {}

    // A change the player must not lose (money, items, an egg's status or growth): marks the model
    // dirty and asks for the session file to be written at the end of the frame.
    void persistChange();

protected:
    void teardown() override;

    // A deep copy of default_ stamped as new: created = updated = now, version, _id.
    platform::Value freshRecord() const;
    ModelPtr selfModel();

private:
    bool released_ = false;
};

}  // namespace data::models

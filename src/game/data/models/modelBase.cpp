/*
 * Holds one model's record and moves it between memory and its storage sources. Init or
 * loadFromTable puts a record in place, changes mark it dirty, and save hands it to every source
 * and waits for their answers. Sources may answer at once or later, so completion is tracked in
 * state shared by the callbacks. The deleted, noSave and dirty flags decide whether a save does
 * anything, and teardown relies on that same path before it drops the record.
 */
#include "game/data/models/modelBase.h"

#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "game/data/models/modelOwner.h"
#include "game/data/sources/sourceBase.h"
#include "platform/core/engine.h"
#include "platform/value/json.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/utils/qvMath.h"
#include "framework/qvl1100/utils/qvUTable.h"

namespace data::models {

using data::sources::SourcePtr;
using data::sources::sourceBase;
using platform::Table;
using platform::Value;

namespace {

// A source list entry as a source object: the object itself, or a new object of a descriptor's
// class. nullptr (logged) for a descriptor whose class is not registered.
SourcePtr resolve(const Value& entry) {
    // An object source is used only once it is initd. A descriptor gives a new source object at
    // each resolve, so nothing kept in that object carries over to the next save.
    if (entry.isObject()) {
        auto s = entry.as<sourceBase>();
        return s && s->initd ? s : nullptr;
    }
    if (!entry.isTable()) return nullptr;
    Value path = entry["source"];
    if (!path.isString()) return nullptr;
    // Source classes are registered only when a descriptor names a class the registry doesn't know
    // yet.
    if (!qvl1000::classes().has(path.str())) data::sources::registerSources();
    return qvl1000::classes().createAs<sourceBase>(path.str(), entry);
}

}  // namespace

modelBase::modelBase() { default_ = Value(Table::make()); }

double modelBase::now() { return std::floor(platform::engine().clock.wallSeconds()); }

// Needs the model to be owned by a shared_ptr already, so it can't be called from a constructor.
ModelPtr modelBase::selfModel() { return std::static_pointer_cast<modelBase>(shared_from_this()); }

// Copies the default so that changes to one model's record never reach default_. Both times come
// from one reading of the clock, so created equals updated in a new record. The id is set by the
// callers.
Value modelBase::freshRecord() const {
    Value rec = default_.isTable() ? Value(qvl1100::qvUTable::merge_tables({default_})) : Value(Table::make());
    if (!rec.isTable()) rec = Value(Table::make());
    double t = now();
    rec.set("updated", t);
    rec.set("created", t);
    rec.set("version", version ? Value(*version) : Value());
    return rec;
}

void modelBase::init(const Value& options) {
    qvClassBase::init(options);
    if (options["new"].toBool()) {
        data = freshRecord();
        loaded = true;
    } else {
        data = Value(Table::make());
    }
    ornew = options["ornew"].toBool();
    Value id = options["_id"];
    // A numeric id is kept as text, so 42 becomes "42". With no usable id a random one is made.
    if (id.isString() || id.isNumber()) _id = id.toString();
    else _id = qvl1000::qvMath::makeRID(5);
    data.set("_id", _id);
    noSave = options["noSave"].truthy();
    // A model starts out dirty, so its first save writes the record even if nothing has changed
    // since.
    dirty = true;
    source.clear();
    Value sources = options["sources"];
    if (sources.isTable()) {
        size_t n = sources.length();
        for (size_t i = 1; i <= n; ++i) addSource(sources[static_cast<int>(i)]);
    }
}

// Changing the returned copy has no effect on the record; it has to go back through setDataTable,
// which also marks the model dirty.
Value modelBase::getDataTable(std::string_view name) const {
    Value v = data["_tables"].get(Value(name));
    return v.isNil() ? Value() : qvl1100::qvUTable::deepcopy(v);
}

bool modelBase::setDataTable(std::string_view name, const Value& table) {
    if (!data.isTable()) {
        Log::error("{}: no record to keep the data table \"{}\" in", this->name, std::string(name));
        return false;
    }
    if (!data["_tables"].isTable()) data.set("_tables", Value(Table::make()));
    data["_tables"].set(Value(name), qvl1100::qvUTable::deepcopy(table));
    dirty = true;
    return true;
}

bool modelBase::addSource(const Value& entry) {
    bool ok = (entry.isObject() && entry.as<sourceBase>() && entry.as<sourceBase>()->initd) ||
              (entry.isTable() && entry["source"].isString());
    if (!ok) {
        Log::error("{}: not a storage source: {}", name, entry.describe());
        return false;
    }
    // The entry is stored unresolved. A descriptor with an unknown module path is accepted here
    // and is only reported when save or delete_ resolves it.
    source.push_back(entry);
    return true;
}

bool modelBase::removeSource(const Value& entry) {
    auto it = std::find(source.begin(), source.end(), entry);
    if (it == source.end()) return false;
    source.erase(it);
    return true;
}

// The checks run in order: deleted, saving disabled, record released, nothing changed. Force skips
// only the last one. An unchanged record counts as saved, so done runs at once.
std::optional<bool> modelBase::save(bool force, std::function<void()> done) {
    if (deleted) return std::nullopt;
    if (noSave) {
        dirty = false;
        return false;
    }
    if (!data.isTable()) return false;  // released: nothing left to save
    if (!force && !dirty) {
        if (done) done();
        return false;
    }
    // Runs before dirty is cleared, so whatever the hook stamps into the record is part of this
    // save and doesn't leave the model dirty.
    onSave();
    dirty = false;
    // The record lives in the session record: a save reaches the disk with the session file's
    // next write, asked for here (one a frame however many models save in it).
    if (auto o = owner()) o->requestSessionWrite();

    struct Pending {
        std::vector<SourcePtr> waiting;
        std::function<void()> done;
    };
    // Shared by all the callbacks, so it lives on after save returns, until the last source has
    // let go of its callback.
    auto state = std::make_shared<Pending>();
    state->done = std::move(done);
    for (const Value& entry : source)
        if (SourcePtr s = resolve(entry)) state->waiting.push_back(std::move(s));
    // A source may answer inside its save (the file source does while the game exits); every source
    // is pending before the first is asked.
    auto asked = state->waiting;
    ModelPtr self = selfModel();
    // The callbacks hold the model weakly, so a source that answers late doesn't keep it alive.
    std::weak_ptr<modelBase> weak = self;
    for (const SourcePtr& s : asked) {
        s->save(self, [state, weak](const SourcePtr& from, const Value& error, const Value&) {
            // Each answer takes one entry off the list, and an answer from a source no longer on
            // it is ignored. With two sources, the first answer leaves one waiting and the second
            // runs done.
            auto it = std::find(state->waiting.begin(), state->waiting.end(), from);
            if (it == state->waiting.end()) return;
            state->waiting.erase(it);
            // A source that could not write leaves the record unsaved: the next save tries again.
            if (!error.isNil())
                if (auto m = weak.lock()) {
                    Log::warn("{}: {} could not save {}: {}", m->name, from->name, m->_id, error);
                    if (m->data.isTable()) m->dirty = true;
                }
            if (state->waiting.empty() && state->done) {
                // Moved out and cleared before the call, so done can't run a second time.
                auto finish = std::move(state->done);
                state->done = nullptr;
                finish();
            }
        });
    }
    return true;
}

void modelBase::persistChange() {
    dirty = true;
    if (noSave || deleted) return;
    if (auto o = owner()) o->requestSessionWrite();
}

bool modelBase::loadFromTable(const Value& args, const LoadCallback& callback) {
    Value a = args.isTable() ? args : Value(Table::make());
    onLoad();
    // An empty map still counts as a stored record; only nil or a value that isn't a table leads
    // to the default or to the failure branch.
    Value stored = a["data"];
    if (!stored.isNil() && !stored.isTable()) {
        Log::warn("{}: stored record is a {}, not a map; ignored", name, stored.typeName());
        stored = Value();
    }
    if (stored.isTable()) {
        data = stored;
    } else if (ornew || reset) {
        data = freshRecord();
        // Only a fresh record is given the model's id; a stored one is taken without changes.
        data.set("_id", _id);
    } else {
        Log::warn("There was an error loading model! \"{}\" {}", name, _id);
        // The callback gets a nil record, while data stays as it was before the call and loaded
        // isn't set.
        if (callback) callback(selfModel(), Value(), Value());
        return false;
    }
    loaded = true;
    onDataLoaded(data);
    if (callback) callback(selfModel(), Value(), data);
    return true;
}

bool modelBase::load(const Value&, const LoadCallback&) {
    Log::error("Model load function is no longer supported");
    return false;
}

void modelBase::delete_() {
    // Set before the hook, so a save or persistChange called from onDelete writes nothing.
    deleted = true;
    onDelete();
    ModelPtr self = selfModel();
    // Loops over a copy, so the source list may change while the sources are being asked.
    auto entries = source;
    for (const Value& entry : entries)
        if (SourcePtr s = resolve(entry)) s->delete_(self, Value(Table::make()));
}

void modelBase::teardown() {
    // The hook runs while the record is still in place, so its last changes can go into the save
    // below.
    onDestroy();
    std::weak_ptr<modelBase> weak = selfModel();
    // A clean record is released at once, because save then calls this directly. A dirty one is
    // released when the last source has answered without an error, which may be after teardown has
    // returned.
    save(false, [weak] {
        auto m = weak.lock();
        // A record a source could not write is kept.
        if (!m || m->dirty) return;
        m->data = Value();
        m->source.clear();
        m->released_ = true;
    });
}

std::string modelBase::serialize() const { return platform::jsonEncode(data); }

}  // namespace data::models

/*
 * Holds the one set of links through which the saved models reach each other, and answers lookups
 * on it. A lookup checks the map and the kind of the entry, so a missing part gives nullptr, zero
 * or false.
 */
#include "data/models/modelLinks.h"

#include "data/models/modelStore.h"
#include "data/models/modelUser.h"

namespace data::models {

using platform::Value;

namespace {

modelLinks fresh() {
    // AT stays empty here, so analytics calls do nothing until one is set.
    modelLinks l;
    l.houses = platform::tbl();
    l.eggs = platform::tbl();
    l.session = platform::tbl();
    return l;
}

std::shared_ptr<modelBase> modelIn(const Value& map, const std::string& id) {
    if (!map.isTable() || id.empty()) return nullptr;
    return map[Value(id)].as<modelBase>();
}

}  // namespace

modelLinks& links() {
    static modelLinks l = fresh();
    return l;
}

// Assigns into the same static object: references from links() stay valid, but their maps and AT
// are replaced.
void resetLinks() { links() = fresh(); }

std::shared_ptr<modelUser> modelLinks::user() const { return session["user"].as<modelUser>(); }

std::shared_ptr<modelStore> modelLinks::store() const { return session["store"].as<modelStore>(); }

bool modelLinks::isVisiting() const { return session["visiting"].truthy(); }

std::shared_ptr<modelBase> modelLinks::house(const std::string& id) const { return modelIn(houses, id); }

std::shared_ptr<modelBase> modelLinks::egg(const std::string& id) const { return modelIn(eggs, id); }

size_t modelLinks::eggCount() const {
    if (!eggs.isTable()) return 0;
    size_t n = 0;
    // Entries that are no model are left out of the count.
    eggs.table()->forEach([&](const Value&, const Value& v) {
        if (v.as<modelBase>()) ++n;
    });
    return n;
}

void modelLinks::analytics(const std::string& event, const Value& fields) const {
    if (AT) AT(event, fields.isTable() ? fields : platform::tbl());
}

}  // namespace data::models

#include "game/data/critters/critterData.h"

#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "platform/core/modules.h"

namespace data::critters {

using platform::Table;
using platform::Value;

namespace {

constexpr size_t kMaxLists = 100;   // reward lists of one personality
constexpr size_t kMaxRewards = 50;  // rewards of one list

Value& slot() {
    static Value v;
    return v;
}

bool goodReward(const Value& r) {
    if (!r.isTable() || !r["item"].isString() || r["item"].str().empty()) return false;
    Value q = r["quantity"];
    if (!q.isNil() && !(q.isNumber() && std::isfinite(q.toNumber()) && q.toNumber() > 0 && q.toNumber() <= 1e6))
        return false;
    return r["src"].isNil() || r["src"].isString();
}

// The usable reward lists of one personality.
Value cleanLists(const std::string& personality, const Value& lists) {
    Value out(Table::make());
    if (!lists.isTable()) {
        Log::warn("critterData: the mail rewards of \"{}\" are no list; left out", personality);
        return out;
    }
    size_t n = 0;
    lists.table()->forEach([&](const Value&, const Value& list) {
        if (++n > kMaxLists) return false;
        bool ok = list.isTable() && list.length() <= kMaxRewards && list.table()->size() == list.length();
        if (ok)
            list.table()->forEach([&](const Value&, const Value& r) {
                ok = goodReward(r);
                return ok;
            });
        if (ok) out.table()->append(list);
        else Log::warn("critterData: a damaged mail reward list of \"{}\" left out", personality);
        return true;
    });
    return out;
}

}  // namespace

const Value& HOMELAND_MAIL_ITEMS() {
    Value& v = slot();
    if (v.isTable()) return v;
    v = Value(Table::make());
    std::string err;
    Value module = platform::modules().require(kModule, &err);
    Value raw = module["HOMELAND_MAIL_ITEMS"];
    if (!raw.isTable()) {
        Log::error("critterData: no HOMELAND_MAIL_ITEMS in \"{}\": {}", kModule, err.empty() ? "missing" : err);
        return v;
    }
    raw.table()->forEach([&](const Value& k, const Value& lists) {
        if (!k.isString() || k.str().empty()) return true;
        v.set(k, cleanLists(k.str(), lists));
        return true;
    });
    return v;
}

Value mailItems(std::string_view personality) {
    Value lists = HOMELAND_MAIL_ITEMS()[Value(personality)];
    return lists.isTable() ? lists : Value(Table::make());
}

bool isCritter(const Value& object) {
    return object.isTable() && object["critter"] == Value(true) && object["data"].isTable();
}

Value critterRecord(const Value& object) { return isCritter(object) ? object["data"] : Value(); }

Value makeCritter(const Value& record) { return platform::tbl({{"critter", true}, {"data", record}}); }

void reset() { slot() = Value(); }

}  // namespace data::critters

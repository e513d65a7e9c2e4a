/*
 * Supplies creature rows, mail rewards and animation tables after checking their shape, and builds
 * creatures from eggs or records. Rows and mail lists are loaded together on first use into one
 * static Loaded, which CDAT() and HOMELAND_MAIL_ITEMS() expose by reference; animation tables
 * bypass that cache. For a creature, an egg first becomes a record, makerOptions joins the record
 * with its row, and a maker from actorMakers receives the result. A missing egg, record, row or
 * maker ends that path with a null pointer.
 */
#include "game/data/critters/critterData.h"

#include <cctype>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "game/data/actorMakers.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/util/datatable.h"
#include "game/util/numbers.h"

namespace data::critters {

using platform::Table;
using platform::Value;

namespace {

constexpr size_t kMaxLists = 100;   // reward lists of one personality
constexpr size_t kMaxRewards = 50;  // rewards of one list

// The done flag is separate from the tables so that a load that yielded nothing still counts as
// finished.
struct Loaded {
    bool done = false;
    Value cdat, mail;
};

Loaded& slot() {
    static Loaded l;
    return l;
}

// The quantity may be absent; if given, it must be above 0 and at most 1,000,000. It need not be
// whole, so 0.5 passes here, unlike in goodGift.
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
        // The counter includes damaged lists, so the limit bounds the lists examined and not the
        // lists kept.
        if (++n > kMaxLists) return false;
        // Comparing size() with length() refuses a table that has other keys beside its numbered
        // entries, which a walk by index would miss.
        bool ok = list.isTable() && list.length() <= kMaxRewards && list.table()->size() == list.length();
        if (ok)
            list.table()->forEach([&](const Value&, const Value& r) {
                // The walk's result stays in ok, so one bad reward drops its whole list while the
                // personality's other lists remain.
                ok = goodReward(r);
                return ok;
            });
        if (ok) out.table()->append(list);
        else Log::warn("critterData: a damaged mail reward list of \"{}\" left out", personality);
        return true;
    });
    return out;
}


using util::finite;
// Checks finiteness first, since an infinity equals its own floor and would look whole.
bool whole(const Value& v) { return finite(v) && v.toNumber() == std::floor(v.toNumber()); }

bool fail(std::string* why, const std::string& what) {
    if (why) *why = what;
    return false;
}

// A gift needs a whole quantity of 1 or more and a chance from 0 to 1 inclusive: 0.25 passes, 25
// does not.
bool goodGift(const Value& g) {
    if (!g.isTable() || !g["item"].isString() || g["item"].str().empty()) return false;
    if (!whole(g["quantity"]) || g["quantity"].toNumber() < 1) return false;
    return finite(g["chance"]) && g["chance"].toNumber() >= 0 && g["chance"].toNumber() <= 1;
}

// Tests only that the named fields are finite numbers. Limits on sign or size are left to the
// caller, as goodRow does for the hit box.
bool numbers(const Value& rec, std::initializer_list<const char*> keys) {
    if (!rec.isTable()) return false;
    for (const char* k : keys)
        if (!finite(rec[k])) return false;
    return true;
}

const Loaded& loaded() {
    Loaded& l = slot();
    if (l.done) return l;
    // Set before reading, so the early returns below also count as loaded and the error isn't
    // logged on every lookup. Both tables are created next, which gives the accessors an empty
    // table after a failure.
    l.done = true;
    l.cdat = Value(Table::make());
    l.mail = Value(Table::make());
    util::DataTableResult r = util::loadDataTable(kModule);
    if (!r.data.isTable()) {
        Log::error("critterData: \"{}\" cannot be read: {}", kModule, r.error);
        return l;
    }
    Value rows = r.data["CDAT"];
    Value shippedRows = r.shipped.isTable() ? r.shipped["CDAT"] : rows;
    if (rows.isTable()) {
        rows.table()->forEach([&](const Value& k, const Value& row) {
            std::string why;
            if (goodRow(k, row, &why)) {
                l.cdat.set(k, row);
                return true;
            }
            // The fallback works row by row: one bad row is replaced by the shipped row of the
            // same key, and good rows around it are kept.
            Value before = shippedRows.isTable() ? shippedRows.get(k) : Value();
            // The shipped row must pass the same check. It is tested without a reason string, so
            // why still describes the refused row in the log.
            if (r.shipped.isTable() && before.isTable() && goodRow(k, before)) {
                Log::error("critterData: the downloaded row {} is not usable ({}); the shipped row stays", k, why);
                l.cdat.set(k, before);
            } else {
                Log::error("critterData: row {} left out: {}", k, why);
            }
            return true;
        });
    } else {
        Log::error("critterData: no CDAT in \"{}\"", kModule);
    }
    // Reached even when CDAT is missing, so the mail rewards don't depend on the creature rows.
    Value raw = r.data["HOMELAND_MAIL_ITEMS"];
    if (!raw.isTable()) {
        Log::error("critterData: no HOMELAND_MAIL_ITEMS in \"{}\"", kModule);
        return l;
    }
    raw.table()->forEach([&](const Value& k, const Value& lists) {
        if (!k.isString() || k.str().empty()) return true;
        // A personality whose value is no list is still stored, with an empty list in its place.
        l.mail.set(k, cleanLists(k.str(), lists));
        return true;
    });
    return l;
}

// The name and loop count are fixed by the caller, since goodAnimationTable expects "idle1" with 0
// and "idle2" with 1, in that order.
bool goodSequence(const Value& s, const char* name, int loopCount, std::string* why) {
    if (!s.isTable() || s["name"] != Value(name)) return fail(why, std::string("no sequence ") + name);
    if (!whole(s["time"]) || s["time"].toNumber() <= 0) return fail(why, std::string(name) + ": time is not above 0");
    if (s["loopCount"] != Value(loopCount)) return fail(why, std::string(name) + ": wrong loop count");
    Value d = s["loopDirection"];
    if (d != Value("forward") && d != Value("bounce")) return fail(why, std::string(name) + ": no loop direction");
    Value f = s["frames"];
    if (!f.isTable() || f.length() == 0 || f.table()->size() != f.length())
        return fail(why, std::string(name) + ": no frame list");
    for (size_t i = 1; i <= f.length(); ++i) {
        Value n = f[static_cast<int>(i)];
        // Frame numbers index the eight rectangles of framedata, so 0 or 9 would point at no
        // frame.
        if (!whole(n) || n.toNumber() < 1 || n.toNumber() > 8) return fail(why, std::string(name) + ": a frame outside 1-8");
    }
    return true;
}

}  // namespace

std::string critterId(std::string_view eggtype, std::string_view personality) {
    auto lower = [](std::string_view s) {
        std::string o(s);
        // The cast to unsigned char is needed because tolower is undefined for negative values,
        // which a plain char can hold for non-ASCII bytes.
        for (char& c : o) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return o;
    };
    std::string t = lower(eggtype);
    // Compared after lower-casing, so "Tutorial" with any personality gives "tutorial", while
    // "Normal" with "Cute" gives "normalcute".
    if (t == "tutorial") return t;
    return t + lower(personality);
}

bool goodRow(const Value& key, const Value& row, std::string* why) {
    if (!key.isString() || !row.isTable()) return fail(why, "not a record");
    // The id inside the row must repeat its key, so a lookup by either one leads to the same row.
    if (row["id"] != key) return fail(why, "its id is not its key");
    Value img = row["img"];
    // The art name is also appended to kAnimationPrefix to name a data table, so a dot or slash in
    // it would change which table is meant. animationTable refuses those characters as well.
    if (!img.isString() || img.str().find('_') == std::string::npos || img.str().find('/') != std::string::npos ||
        img.str().find('.') != std::string::npos)
        return fail(why, "no art name of the form type_personality");
    if (!row["egg"].isString() || row["egg"].str().empty()) return fail(why, "no egg type");
    for (const char* k : {"coins", "shinycoins"})
        if (!whole(row[k]) || row[k].toNumber() < 0) return fail(why, std::string(k) + " is not a whole number of 0 or more");
    if (!goodGift(row["item"]) || !goodGift(row["shinyitem"])) return fail(why, "an item gift of the wrong shape");
    // The time may be 0 or a fraction; only negative or non-finite values are refused.
    if (!finite(row["update"]) || row["update"].toNumber() < 0) return fail(why, "a negative or missing task time");
    // The position may be negative, but width and height must be above 0 for the box to have an
    // area.
    if (!numbers(row["hitbox"], {"x", "y", "w", "h"}) || row["hitbox"]["w"].toNumber() <= 0 ||
        row["hitbox"]["h"].toNumber() <= 0)
        return fail(why, "no hit box");
    if (!numbers(row["spotoffset"], {"x1", "y1", "x2", "y2"})) return fail(why, "no hiding-spot offsets");
    if (!finite(row["shinyhue"])) return fail(why, "no shiny hue");
    return true;
}

bool goodAnimationTable(const Value& t, std::string* why) {
    if (!t.isTable()) return fail(why, "not a record");
    Value seqs = t["sequencedata"];
    if (!seqs.isTable() || seqs.length() != 2 || seqs.table()->size() != 2) return fail(why, "not two sequences");
    if (!goodSequence(seqs[1], "idle1", 0, why) || !goodSequence(seqs[2], "idle2", 1, why)) return false;
    Value fr = t["framedata"];
    if (!fr.isTable() || fr.length() != 8 || fr.table()->size() != 8) return fail(why, "not eight frames");
    for (int i = 1; i <= 8; ++i) {
        Value r = fr[i];
        if (!r.isTable()) return fail(why, "a frame is no rectangle");
        for (const char* k : {"x", "y", "width", "height"})
            if (!whole(r[k]) || r[k].toNumber() < 0) return fail(why, "a frame is no rectangle");
        // Each frame is compared with the first, which gives all eight one size. If the first is
        // 64 by 64, a third of 64 by 60 refuses the table.
        if (r["width"].toNumber() <= 0 || r["width"] != fr[1]["width"] || r["height"] != fr[1]["height"])
            return fail(why, "frames of different sizes");
    }
    return true;
}

const Value& CDAT() { return loaded().cdat; }

Value getData(std::string_view id) {
    // An empty id is answered before CDAT() is called, so it doesn't trigger the load.
    if (id.empty()) return {};
    Value row = CDAT().get(Value(id));
    return row.isTable() ? row : Value();
}

const Value& HOMELAND_MAIL_ITEMS() { return loaded().mail; }

Value mailItems(std::string_view personality) {
    Value lists = HOMELAND_MAIL_ITEMS()[Value(personality)];
    return lists.isTable() ? lists : Value(Table::make());
}

Value animationTable(const std::string& img) {
    if (img.empty() || img.find_first_of("./\\") != std::string::npos) return {};
    const std::string name = kAnimationPrefix + img;
    util::DataTableResult r = util::loadDataTable(name);
    std::string why;
    if (goodAnimationTable(r.data, &why)) return r.data;
    // Here the fallback replaces the whole table, since its sequences and frames only make sense
    // together.
    if (r.shipped.isTable() && goodAnimationTable(r.shipped)) {
        Log::error("critterData: the downloaded table {} is not usable ({}); the shipped table stays", name, why);
        return r.shipped;
    }
    // When no data came back, the loader's error says more than the shape check, which would only
    // report "not a record".
    Log::error("critterData: no usable animation table {} ({})", name, r.data.isNil() ? r.error : why);
    return {};
}

bool isCritter(const Value& object) {
    return object.isTable() && object["critter"] == Value(true) && object["data"].isTable();
}

Value critterRecord(const Value& object) { return isCritter(object) ? object["data"] : Value(); }

Value makeCritter(const Value& record) { return platform::tbl({{"critter", true}, {"data", record}}); }

namespace {

// The record of an egg's creature; nil without an egg.
Value hatchedRecord(const data::models::modelEgg* egg) {
    // The nil returned here passes through makerOptions, so callers can hand over a null egg
    // without testing it first.
    if (!egg || !egg->data.isTable()) return {};
    std::string id = critterId(egg->getEggtype(), egg->getPersonality().first);
    Log::info("Getting critter {}", id);
    return data::models::modelHouse::makeCritterData(platform::tbl({{"id", id},
                                                                     {"egg_id", egg->data["_id"]},
                                                                     {"name", egg->getName()},
                                                                     {"basketId", egg->data["slot"]},
                                                                     {"shiny", egg->isShiny()}}));
}

// The makers' options for a record; nil without a record or a row for its id.
Value makerOptions(const Value& record, bool hires, const Value& options) {
    if (!record.isTable()) return {};
    Value row = getData(record["id"].toString());
    if (row.isNil()) return {};
    // Works on a deep copy so that the sets below don't change the caller's options. They come
    // after the copy, so they also replace any "data", "def" or "hires" the caller supplied.
    Value o = options.isTable() ? Value(options.table()->deepCopy()) : Value(Table::make());
    o.set("data", record);
    o.set("def", row);
    o.set("hires", hires);
    return o;
}

}  // namespace

std::shared_ptr<comps::critter> getCritterFromEgg(const data::models::modelEgg* egg, bool hires) {
    return getCritter(hatchedRecord(egg), hires);
}

std::shared_ptr<comps::critter> getCritter(const Value& record, bool hires, const Value& options) {
    Value o = makerOptions(record, hires, options);
    auto& make = data::critterMaker();
    // The maker is tested as well as the options, because calling an empty std::function throws.
    return !o.isNil() && make ? make(o) : nullptr;
}

std::shared_ptr<data::CritterPortrait> getCritterPortraitFromEgg(const data::models::modelEgg* egg, bool hires) {
    // Uses the same record and options as getCritterFromEgg; only the maker differs, so a change
    // to either helper affects both results.
    Value o = makerOptions(hatchedRecord(egg), hires, {});
    auto& make = data::critterPortraitMaker();
    return !o.isNil() && make ? make(o) : nullptr;
}

// Clears the done flag along with both tables, so the next access loads again. References from
// CDAT() or HOMELAND_MAIL_ITEMS() still point into the slot and read as nil until then.
void reset() { slot() = Loaded(); }

}  // namespace data::critters

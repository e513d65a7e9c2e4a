// When an egg asks for something, and which option of a weight table it takes.
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "game/addons/addonEggPrefs.h"
#include "game/addons/addonEggPrefs_shared.h"
#include "game/data/items/dbmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelUser.h"
#include "game/util/random.h"
#include "game/util/weighted.h"

namespace addons {

using data::models::modelEgg;
using platform::Table;
using platform::tbl;
using platform::Value;
using namespace eggprefs;

// Weights given as key names stay names here; getEggRequest turns them into numbers at each pick,
// so a change in tuning takes effect without rebuilding the tables. The member pointers let one
// table row name both the weight and the method that finds the concrete item.
void addonEggPrefs::buildTables() {
    auto item = &addonEggPrefs::getAnyItemForMeters;
    auto owned = &addonEggPrefs::getOwnedItemForMeters;
    auto mg = &addonEggPrefs::getMinigameOption;
    auto book = &addonEggPrefs::getBook;
    auto clothes = &addonEggPrefs::getClothing;
    auto w = [](const char* key) { return Value(key); };
    // The option names matter beyond logging: getEggRequest tests for "books" and "clothes" to
    // drop used-up options, and compares every name with EGGPREF_REQUEST_KIND_FORCE. Red and
    // yellow low meters go to the owned-item chooser, the green one to the any-item chooser. The
    // trigger tables hold a single option each, so a triggered kind cannot turn into another.
    eggPrefWeightTables = {
        {"redMeters", {{"low meter", Value(100), owned}}},
        {"yellowMeters",
         {{"low meter", w("EGGPREF_YELLOW_LOW_METER_WEIGHT"), owned},
          {"other meter", w("EGGPREF_YELLOW_OTHER_METER_WEIGHT"), item},
          {"minigame", w("EGGPREF_YELLOW_MINIGAME_WEIGHT"), mg},
          {"books", w("EGGPREF_YELLOW_BOOK_WEIGHT"), book},
          {"clothes", w("EGGPREF_YELLOW_CLOTHING_WEIGHT"), clothes}}},
        {"greenMeters",
         {{"low meter", w("EGGPREF_GREEN_LOW_METER_WEIGHT"), item},
          {"minigame", w("EGGPREF_GREEN_MINIGAME_WEIGHT"), mg},
          {"books", w("EGGPREF_GREEN_BOOK_WEIGHT"), book},
          {"clothes", w("EGGPREF_GREEN_CLOTHING_WEIGHT"), clothes}}},
        {"jealousMeters", {{"jealousy", Value(100), &addonEggPrefs::getJealousRequest}}},
        {"triggerItemMeters", {{"low meter", w("EGGPREF_GREEN_LOW_METER_WEIGHT"), item}}},
        {"triggerMinigameMeters", {{"minigame", w("EGGPREF_GREEN_MINIGAME_WEIGHT"), mg}}},
        {"triggerClothesMeters", {{"clothes", w("EGGPREF_GREEN_CLOTHING_WEIGHT"), clothes}}},
        {"triggerBooksMeters", {{"books", w("EGGPREF_GREEN_BOOK_WEIGHT"), book}}},
    };
    tantrumWeightTables = {
        {"clothes", "EGGPREF_TANTRUM_STEAL_CLOTHES_WEIGHT", &addonEggPrefs::validateStealClothes,
         &addonEggPrefs::setupStealClothesTantrum},
        {"clutter", "EGGPREF_TANTRUM_STEAL_CLUTTER_WEIGHT", &addonEggPrefs::validateStealClutter,
         &addonEggPrefs::setupStealClutterTantrum},
        {"brawl", "EGGPREF_TANTRUM_BRAWL_WEIGHT", &addonEggPrefs::validateBrawl, &addonEggPrefs::setupBrawlTantrum},
        {"feral", "EGGPREF_TANTRUM_FERAL_WEIGHT", &addonEggPrefs::validateFeral, &addonEggPrefs::setupFeralTantrum},
    };
}

// ---- The per-update check ----

namespace {

// Builds a list in the shape prefSortStats returns, with one empty meter, so the item choosers can
// serve a triggered kind whatever the egg's real meters are.
Value oneMeter(const std::string& stat) {
    Value list(Table::make());
    list.table()->append(tbl({{"stat", stat}, {"value", 0}, {"percent", 0}, {"sweet", false}}));
    return list;
}

}  // namespace

// Walks the eggs and tries the sources in a fixed order: triggered, chained, jealous, sick, then
// meters. Only the meter branch waits for the shared pacing; the others have waits of their own or
// none.
void addonEggPrefs::updateCheckRequests() {
    auto m = manager();
    if (!m || paused || m->isVisiting()) return;
    const double now = modelEgg::now();
    const double BASE = eggprefNumber("EGGPREF_BASE_REQUEST_TIME");
    Value stacks = userRequests();
    const double dismissStack = stacks["dismissStack"].toNumber(0);
    const double A = getNumActiveEggs();
    // The gap grows with the dismissals and the number of active eggs, each part rounded down.
    // With a base of 100, a dismissStack of 2 at 0.25 and 3 eggs at 0.5, it is 100 + 50 + 150 =
    // 300 seconds.
    const double pacing = BASE + std::floor(dismissStack * eggprefNumber("EGGPREF_DELAY_PERCENT") * BASE) +
                          std::floor(A * eggprefNumber("EGGPREF_EGG_COUNT_TIMING_SCALE") * BASE);
    bool metersDue = !lastRequestTime;
    if (lastRequestTime && now - *lastRequestTime >= pacing) {
        metersDue = true;
        // Clearing the stamp keeps the meters due in later checks too, until a new activation is
        // recorded. Otherwise a rise in the pacing could close the gate again before an egg has
        // asked.
        lastRequestTime.reset();
    }
    const std::string force = text(eggprefValue("EGGPREF_REQUEST_KIND_FORCE"));
    // Iterates over a copy, which also keeps the eggs alive, so activation or expiry may change
    // the manager's own map during the loop.
    auto eggs = m->eggs;
    for (auto& [id, egg] : eggs) {
        if (!egg || !egg->data.isTable() || !egg->hasBody()) continue;
        setupTrackingTable(egg);
        const double adopt = egg->data["adoptIndex"].toNumber(0);
        // Stretches or shortens the sick and meter waits for adoptIndex 2 and 3. Triggered and
        // chained requests ignore it.
        const double s = adopt == 2   ? eggprefNumber("EGGPREF_FIRST_EGG_TIME_SCALE")
                         : adopt == 3 ? eggprefNumber("EGGPREF_SECOND_EGG_TIME_SCALE")
                                      : 1;
        Value request = egg->data["request"];
        const double w = now - request["lastTime"].toNumber(0);
        if (!egg->canMakeRequests()) continue;

        Value triggered = checkForTriggeredRequest(egg);
        Value chained;
        // A chain belongs to the egg that made the last request, and a triggered entry takes
        // precedence over it. The chance is rolled again in each check that gets here while
        // lastRequest stands.
        if (triggered.isNil() && lastRequest.isTable() && lastRequest["eggid"] == Value(egg->_id)) {
            Value entry = eggprefValue("ChainedRequests").get(lastRequest["name"]);
            if (entry.isTable() && util::random() <= entry["chance"].toNumber(0))
                chained = tbl({{"category", entry["category"]}, {"item", entry["item"]}});
        }

        Value choice;
        if (triggered.isTable()) {
            // A triggered entry that is not due yet skips the egg altogether, so jealousy,
            // sickness and meters are held back as well. With lastTime 1000 and time 60, the egg
            // stays silent until 1060.
            if (request["lastTime"].toNumber(0) + triggered["time"].toNumber(0) > now) continue;
            const std::string kind = text(triggered["kind"]);
            // A named entry is taken as it stands, without weights or choosers. Without a name,
            // the kind selects a one-option table; clothes and books are chosen as if for an empty
            // mood meter.
            if (triggered["name"].isString() && !triggered["name"].str().empty()) {
                choice = tbl({{"category", kind}, {"item", triggered["name"]}});
            } else if (kind == "food" || kind == "mood" || kind == "clean") {
                choice = getEggRequest(egg, oneMeter(kind), "triggerItemMeters");
            } else if (kind == "clothes") {
                choice = getEggRequest(egg, oneMeter("mood"), "triggerClothesMeters");
            } else if (kind == "books") {
                choice = getEggRequest(egg, oneMeter("mood"), "triggerBooksMeters");
            } else if (kind == "minigame") {
                choice = getEggRequest(egg, Value(Table::make()), "triggerMinigameMeters");
            } else {
                Log::warn("EGGPREFS: triggered request {} of egg {} has kind {} and no name", triggered["index"], id, kind);
            }
            if (!choice.isTable()) continue;
        } else if (chained.isTable()) {
            // More than 3 seconds must have passed since the last request; until then a successful
            // roll also keeps the egg from its other sources in this check.
            if (!(lastRequest["timestamp"].toNumber(0) + 3 < now)) continue;
            // Cleared before activation so that the same request cannot start a second chain.
            lastRequest = Value();
            choice = chained;
        } else if (egg->data["jealousRequestItem"].isTable()) {
            // No meters are needed, as the jealous chooser takes its item from the egg record and
            // removes it there.
            choice = getEggRequest(egg, Value(), "jealousMeters");
        } else if (egg->getStatus() == "sick") {
            // A sick egg asks only for its cure in this branch. While the wait runs it does not
            // fall through to the meters, however low they are.
            if (w >= BASE * eggprefNumber("EGGPREF_SICK_REQUEST_SCALE") * s) {
                Value cure = egg->getSicknessCure();
                if (cure.isString()) choice = tbl({{"category", "medicine"}, {"item", cure}});
            }
        } else if (metersDue) {
            const double expiry = request["expiry"].toNumber(0);
            // An expiry of 0 means no request is standing. One in the past is expired here and the
            // egg asks for nothing new in this check; one in the future is left alone.
            if (expiry == 0) {
                auto meters = prefSortStats(egg);
                std::string table;
                // A forced kind uses greenMeters whatever the real meters say, so only the option
                // names of that table can be forced on this path.
                if (!force.empty()) {
                    if (w >= BASE * eggprefNumber("EGGPREF_METER_DANGER_SCALE") * s) table = "greenMeters";
                } else if (meters.anyRed) {
                    if (w >= BASE * eggprefNumber("EGGPREF_METER_DANGER_SCALE") * s) table = "redMeters";
                } else if (meters.anyNotSweet) {
                    if (w >= BASE * eggprefNumber("EGGPREF_METER_LOW_SCALE") * s) table = "yellowMeters";
                } else if (w >= BASE * eggprefNumber("EGGPREF_METER_GOOD_SCALE") * s) {
                    table = "greenMeters";
                }
                if (!table.empty()) choice = getEggRequest(egg, meters.list, table);
            } else if (expiry < now) {
                expirePreference(egg, now, false);
            }
        }
        if (choice.isTable()) {
            // The first egg with a choice ends the check, so eggs earlier in the map go first. A
            // chooser that finds nothing leaves the turn to the next egg.
            activatePreference(egg, choice, now);
            return;
        }
    }
}

// ---- Choosing an option ----

Value addonEggPrefs::getEggRequest(const EggPtr& egg, const Value& meters, const std::string& table) {
    // Drops the used-up options, picks one of the rest by weight and hands over to its chooser.
    // The result may still be nil when the chooser finds nothing; no second option is tried.
    auto it = eggPrefWeightTables.find(table);
    if (!egg || it == eggPrefWeightTables.end()) return {};
    setupTrackingTable(egg);
    const Tracking& tracked = requests[egg->_id];
    auto db = comps::dbmanager::instance();
    std::vector<const WeightOption*> kept;
    std::vector<double> weights;
    for (const auto& opt : it->second) {
        if (opt.name == "books") {
            double books = 0;
            if (db->isLoaded("books") && db->tables["books"] && db->tables["books"]->data.isTable())
                books = static_cast<double>(db->tables["books"]->data.table()->size());
            // Books that are not loaded count as 0, which excludes the option too, since 0 < 0
            // fails. With 12 books, the option goes once 12 different ones are tracked.
            if (!(static_cast<double>(tracked.books.size()) < books)) {
                Log::debug("Excluding books because the egg has selected all the books already");
                continue;
            }
        }
        if (opt.name == "clothes" && (tracked.clothing & allClothingCategories()) == allClothingCategories()) {
            Log::debug("Excluding clothes because the egg has selected all the clothing categories already");
            continue;
        }
        kept.push_back(&opt);
        weights.push_back(opt.weight.isString() ? eggprefNumber(opt.weight.str()) : opt.weight.toNumber(0));
    }
    if (kept.empty()) return {};
    double total = util::weightTotal(weights);
    // A total below 1 picks nothing. The roll uses the whole part, so a total of 100.7 rolls with
    // 100.
    double r = total >= 1 ? util::random(std::floor(total)) : 0;
    const WeightOption* taken = nullptr;
    const std::string force = text(eggprefValue("EGGPREF_REQUEST_KIND_FORCE"));
    if (!force.empty()) {
        // Forcing ignores the weights, so an option of weight 0 can be taken, but an option
        // excluded above cannot. Without a match the egg asks for nothing.
        for (const auto* o : kept)
            if (o->name == force) taken = o;
    } else if (total >= 1) {
        if (auto at = util::weightedPick(weights, r)) taken = kept[*at];
    }
    if (!taken) return {};
    // Built only after an option is taken, so a pick that comes to nothing skips this work.
    Value adjust = buildDynamicWeights(egg);
    return (this->*(taken->chooser))(egg, adjust, meters);
}

// ---- The meter list ----

void addonEggPrefs::prefInsertStatSorted(const Value& list, const std::string& stat, double value, double percent,
                                         bool sweet) {
    if (!list.isTable()) return;
    Value entry = tbl({{"stat", stat}, {"value", value}, {"percent", percent}, {"sweet", sweet}});
    size_t n = list.length();
    // The strict comparison puts equal percentages in order of insertion: adding 20 to 20, 50
    // places it second. Positions count from 1.
    for (size_t i = 1; i <= n; ++i)
        if (list[static_cast<int>(i)]["percent"].toNumber(0) > percent) {
            list.table()->insert(i, entry);
            return;
        }
    list.table()->append(entry);
}

addonEggPrefs::MeterList addonEggPrefs::prefSortStats(const EggPtr& egg) const {
    MeterList out;
    out.list = Value(Table::make());
    if (!egg || !egg->data.isTable()) return out;
    Value rec = egg->data, body = egg->bodydata;
    // Rounds down to two decimals: 1 of 3 gives 33.33. A missing or zero maximum gives 0, which
    // later counts as red.
    auto percent = [](double v, double max) { return max != 0 ? std::floor(v / max * 10000) / 100 : 0.0; };
    // Cleanliness is the mean of four zones, a missing one counting as 0: 100, 50, 50 and 0 give
    // 50.
    double clean = 0;
    for (const char* z : {"clean1", "clean2", "clean3", "clean4"}) clean += rec[z].toNumber(0);
    clean /= 4;
    bool dirty = false;
    Value dirts = rec["dirts"];
    if (dirts.isTable())
        dirts.table()->forEach([&](const Value&, const Value& d) {
            // Only an entry with "dirt" at index 6 puts cleanliness on the list. Without one, a
            // low clean value neither triggers the red or yellow table nor gets a request.
            if (d.isTable() && data::models::listAt(d, 6) == Value("dirt")) dirty = true;
        });
    auto add = [&](const char* stat, double v) {
        Value b = body[stat];
        // The percentage is measured against max but sweetness against base. With max 200 and base
        // 120, a value of 100 is 50 percent and not sweet, which makes the egg yellow rather than
        // red.
        prefInsertStatSorted(out.list, stat, v, percent(v, b["max"].toNumber(0)), v >= b["base"].toNumber(0));
    };
    if (dirty) add("clean", clean);
    Value energy = body["energy"];
    const int eidx = static_cast<int>(energy["baseidx"].toNumber(0));
    // Energy is listed only while it is below the value of the step after the base step, so a
    // rested egg does not ask for it.
    if (rec["energy"].toNumber(0) < energy["steps"][eidx + 1]["val"].toNumber(0)) add("energy", rec["energy"].toNumber(0));
    add("food", rec["food"].toNumber(0));
    add("mood", rec["mood"].toNumber(0));
    for (size_t i = 1; i <= out.list.length(); ++i) {
        Value e = out.list[static_cast<int>(i)];
        // Exactly 25 is not red; 24.99 is.
        if (e["percent"].toNumber(0) < 25) out.anyRed = true;
        if (!e["sweet"].truthy()) out.anyNotSweet = true;
    }
    return out;
}

// ---- Jealous, triggered and active-egg lookups ----

Value addonEggPrefs::getJealousRequest(const EggPtr& egg, const Value&, const Value&) {
    if (!egg || !egg->data.isTable()) return {};
    Value item = egg->data["jealousRequestItem"];
    if (!item.isTable()) return {};
    // The stored item is used up by reading it, so one bout of jealousy gives one request. It is
    // fetched into a local first, and the record is marked dirty because it has changed.
    egg->data.set("jealousRequestItem", Value());
    egg->dirty = true;
    return tbl({{"category", item["kind"]}, {"item", item["name"]}, {"trigger", "jealousy"}});
}

Value addonEggPrefs::checkForTriggeredRequest(const EggPtr& egg) {
    // Only reports the entry that comes next; the caller compares its time with the clock. An egg
    // with an active request gets none.
    if (!egg || !egg->data.isTable() || egg->getActiveRequest().isTable()) return {};
    Value lists = eggprefValue("TriggeredRequests");
    const double adopt = egg->data["adoptIndex"].toNumber(0);
    Value request = egg->data["request"];
    // adoptIndex selects the egg's own list, counting from 1, so an egg beyond the last list has
    // no triggered requests.
    if (!lists.isTable() || adopt < 1 || adopt > static_cast<double>(lists.length()) || request["noTriggers"].truthy())
        return {};
    Value list = lists[static_cast<int>(adopt)];
    // Entries are matched by request number, not by position: after a count of 2, the entry with
    // index 3 is next. The first match decides.
    const double next = request["count"].toNumber(0) + 1;
    for (size_t i = 1; list.isTable() && i <= list.length(); ++i) {
        Value e = list[static_cast<int>(i)];
        if (e["index"].toNumber(-1) != next) continue;
        Value kinds = e["kind"];
        if (kinds.isString()) return tbl({{"index", e["index"]}, {"time", e["time"]}, {"kind", kinds}, {"name", e["name"]}});
        size_t n = kinds.length();
        if (n == 0) return {};
        if (n > 1) {
            // One of several kinds is drawn anew in each check, so the kind is settled only when
            // the time is due. The name is left out, which sends the caller to a chooser; the
            // lower bound of 1 keeps the index inside the list.
            auto at = static_cast<int>(util::random(static_cast<double>(n)));
            return tbl({{"index", e["index"]}, {"time", e["time"]}, {"kind", kinds[std::max(at, 1)]}});
        }
        return tbl({{"index", e["index"]}, {"time", e["time"]}, {"kind", kinds[1]}, {"name", e["name"]}});
    }
    return {};
}

// Feeds the pacing in updateCheckRequests: the more eggs count as active, the longer the gap
// between requests.
int addonEggPrefs::getNumActiveEggs() const {
    auto m = manager();
    if (!m) return 0;
    const std::string me = data::models::currentUserName();
    int n = 0;
    for (const auto& [id, egg] : m->eggs) {
        if (!egg || !egg->data.isTable()) continue;
        std::string st = egg->getStatus();
        if (st == "feral" || st == "preFeral") continue;
        // A multiplayer egg held by someone else does not count. Without a current user name this
        // test is skipped and such eggs do count.
        if (!me.empty() && egg->data["isMultiplayer"].truthy() && egg->data["currentOwner"].toString("") != me) continue;
        ++n;
    }
    return n;
}

// ---- Tracking ----

void addonEggPrefs::setupTrackingTable(const EggPtr& egg) {
    // An existing entry is left untouched, so callers can run this before each use without losing
    // what was tracked.
    if (!egg || requests.count(egg->_id)) return;
    using T = data::db::DBTypes;
    Tracking t;
    // Eyes, mouth and sticker start as already asked for, so getEggRequest can see the clothing
    // mask as full without a request for them.
    t.clothing = T::EYES | T::MOUTH | T::STICKER;
    requests[egg->_id] = t;
}

void addonEggPrefs::trackRequest(const EggPtr& egg) {
    if (!egg || !egg->data.isTable()) return;
    // Reads the request from the egg record, so it has to be stored there before this call.
    Value r = egg->data["request"];
    const std::string kind = text(r["kind"]), name = text(r["name"]);
    if (kind != "clothes" && kind != "books") return;
    setupTrackingTable(egg);
    Tracking& t = requests[egg->_id];
    if (kind == "books") {
        t.books.insert(name);
        return;
    }
    auto item = comps::dbmanager::instance()->loadDatabaseForId(name, "clothes");
    // Undoes only the load this lookup reports; the definition is still read from the returned
    // item below.
    if (!item.loaded.empty()) comps::dbmanager::instance()->unload(item.loaded);
    const auto type = static_cast<uint32_t>(item.def["type"].toNumber(0));
    for (const auto& c : clothingCategories())
        if (type == c.mask) {
            t.clothing |= c.bit;
            return;
        }
    Log::debug("Failed to find bit mask for item {}", name);
}

}  // namespace addons

// Jealousy between eggs, tantrums and time-outs.
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "game/addons/addonEggPrefs.h"
#include "game/addons/addonEggPrefs_shared.h"
#include "game/data/items/dbmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelOwner.h"
#include "game/data/stats/statengine.h"
#include "game/util/random.h"
#include "game/util/weighted.h"
#include "platform/core/engine.h"

namespace addons {

using data::models::modelEgg;
using platform::Table;
using platform::tbl;
using platform::Value;
using namespace eggprefs;

namespace {

// A referral egg or one in limbo gains no jealousy, is not counted as a sibling for tantrums and
// cannot be picked to go feral.
bool spared(const EggPtr& egg) { return egg->data["isReferral"].truthy() || egg->data["inLimbo"].truthy(); }

}  // namespace

// ---- Jealousy ----

void addonEggPrefs::updateEggJealousy(const EggPtr& served, const std::string& itemId, const std::string& itemKind) {
    auto m = manager();
    if (!m || !served || !served->data.isTable()) return;
    // An empty itemId selects request mode, where the item comes from the served egg's pending
    // request instead of the arguments.
    const bool requestMode = itemId.empty();
    Value pending = served->data["request"];
    const std::string pendingKind = text(pending["kind"]), pendingName = text(pending["name"]);
    const std::string item = requestMode ? pendingName : itemId;
    // In request mode only food keeps its kind; other requests get an empty one and go to the
    // lookup by id below.
    const std::string kind = requestMode ? (pendingKind == "food" ? "food" : "") : itemKind;
    if (item.empty()) return;
    auto db = comps::dbmanager::instance();
    Value def;
    std::string foundIn = kind;
    if (kind.empty()) {
        // Any other request (a microgame's "tickle", a minigame): whatever the loaded tables hold;
        // its name is seldom an item and no table is loaded for it.
        if (auto found = db->getById(item)) {
            def = found->def;
            foundIn = found->src;
        }
    } else {
        // The tutorial's food request names an item of the tutorial's own table.
        const std::string table = requestMode && text(pending["trigger"]) == "tutorial" ? "tutorial" : kind;
        auto lookup = db->loadDatabaseForId(item, table);
        // Tables loaded just for this lookup are released at once, while def keeps the one
        // definition needed further on.
        if (!lookup.loaded.empty()) db->unload(lookup.loaded);
        def = lookup.def;
        foundIn = lookup.table;
    }
    const double v = eggprefNumber(requestMode ? "EGGPREF_ITEM_REQUEST_JEALOUSY_VALUE" : "EGGPREF_ITEM_BASE_JEALOUSY_VALUE");
    auto engine = data::stats::eggtimer();
    // The loop walks its own copy of the map, so a listener or request that changes the owner's
    // eggs cannot invalidate the iteration.
    auto eggs = m->eggs;
    for (auto& [id, sib] : eggs) {
        if (!sib || sib == served || id == served->_id || !sib->data.isTable() || spared(sib)) continue;
        double c = 0, bonus = 0;
        // The gain is the base value plus a taste part and a weight part, each rounded up. With v
        // = 5, a like factor of 0.5, an item weight of 4 and a food factor of 0.5, a sibling that
        // likes the food gains 5 + 3 + 2 = 10. Without a definition only v counts.
        if (def.isTable()) {
            double f = 1;
            if (foundIn == "food" || kind == "food") {
                Value cats = def["categories"];
                Value prefs = sib->data["basePref"];
                if (!cats.isTable()) {
                    Log::debug("EGGPREFS: food {} has no categories", item);
                } else {
                    bool liked = false, indifferent = false;
                    for (const auto& cat : setNames(prefs["like"])) liked |= setHas(cats, cat);
                    for (const auto& cat : setNames(prefs["indifferent"])) indifferent |= setHas(cats, cat);
                    // A liked category wins over an indifferent one, and c stays 0 when neither
                    // matches.
                    if (liked) c = std::ceil(v * eggprefNumber("EGGPREF_JEALOUSY_LIKE_CATEGORY_ADJ"));
                    else if (indifferent) c = std::ceil(v * eggprefNumber("EGGPREF_JEALOUSY_INDIFFERENT_CATEGORY_ADJ"));
                }
                f = eggprefNumber("EGGPREF_JEALOUSY_FOOD_ADJ");
            } else {
                f = pendingKind == "hygene"    ? eggprefNumber("EGGPREF_JEALOUSY_CLEANING_ADJ")
                    : pendingKind == "books"   ? eggprefNumber("EGGPREF_JEALOUSY_BOOKS_ADJ")
                    : pendingKind == "clothes" ? eggprefNumber("EGGPREF_JEALOUSY_CLOTHES_ADJ")
                                               : 1;
            }
            bonus = std::ceil(def["weight"].toNumber(0) * f);
        }
        const double gain = v + c + bonus;
        Log::debug("EGGPREFS: egg {} gains {} jealousy because egg {} got {}", id, gain, served->_id, item);
        Value jb = sib->bodydata["jealousy"];
        const double l3 = jb["steps"][2]["val"].toNumber(0);
        // Read before the sibling is brought up to date, so jealousy that built up over the
        // elapsed time also counts towards crossing the mark.
        const double before = sib->data["jealousy"].toNumber(0);
        // Bring the sibling to the present first; an egg a scene already watches is current and
        // stays under watch.
        if (!(engine && engine->has(*sib))) {
            sib->watch();
            sib->unwatch();
        }
        sib->adjustUnwatched("jealousy", gain);
        const double after = sib->data["jealousy"].toNumber(0);
        // Only the step across the mark sends the event: with l3 = 60, going from 55 to 65 does,
        // and going from 60 to 70 does not.
        if (before < l3 && after >= l3)
            platform::runtime().dispatchEvent(tbl({{"name", "evtEggJealousyL3"}, {"egg", Value(sib)}}));
        // A jealous request follows only if the item is the one named in the served egg's pending
        // request.
        if (!pendingKind.empty() && pendingName == item)
            sib->makeJealousRequest(gain, Value(served), Value(pendingName), Value(pendingKind));
    }
}

// ---- Tantrums ----

std::vector<EggPtr> addonEggPrefs::eligibleSiblings(const EggPtr& egg) const {
    // The tantrum checks and the setups that pick a victim both use this list, so a check that
    // passes and the setup after it follow the same rules on who can be a victim.
    std::vector<EggPtr> out;
    auto m = manager();
    if (!m || !egg) return out;
    for (const auto& [id, sib] : m->eggs) {
        if (!sib || !sib->data.isTable() || id == egg->_id) continue;
        std::string st = sib->getStatus();
        if (st == "feral" || st == "dead" || spared(sib)) continue;
        out.push_back(sib);
    }
    return out;
}

namespace {

// The visuals a tantrum may steal: entries without the stay mark.
size_t removableVisuals(const EggPtr& egg) {
    Value vis = egg->data["visuals"];
    size_t n = 0;
    for (size_t i = 1; vis.isTable() && i <= vis.length(); ++i) {
        Value mark = data::models::listAt(vis[static_cast<int>(i)], 6);
        if (!mark.truthy()) ++n;
    }
    return n;
}

EggPtr drawUniform(const std::vector<EggPtr>& list) {
    if (list.empty()) return nullptr;
    // The drawn number is treated as 1 to n and then shifted to an index from 0. The clamp keeps a
    // result of 0 or one above n inside the list.
    auto at = static_cast<size_t>(util::random(static_cast<double>(list.size())));
    return list[std::min(std::max<size_t>(at, 1), list.size()) - 1];
}

}  // namespace

// Asks for more than the clutter and brawl checks do: some sibling must also have a visual that
// can be taken, or the pool in setupStealClothesTantrum would be empty.
bool addonEggPrefs::validateStealClothes(const EggPtr& egg) {
    for (const auto& s : eligibleSiblings(egg))
        if (removableVisuals(s) > 0) return true;
    return false;
}

bool addonEggPrefs::validateStealClutter(const EggPtr& egg) { return !eligibleSiblings(egg).empty(); }
bool addonEggPrefs::validateBrawl(const EggPtr& egg) { return !eligibleSiblings(egg).empty(); }
// Going feral involves no sibling, so only the egg itself is checked.
bool addonEggPrefs::validateFeral(const EggPtr& egg) { return egg && !spared(egg); }

Value addonEggPrefs::setupStealClothesTantrum(const EggPtr& egg) {
    // A sibling enters the pool once per removable visual, so of two siblings with 3 and 1 of them
    // the first is drawn 3 times out of 4.
    std::vector<EggPtr> pool;
    for (const auto& s : eligibleSiblings(egg))
        for (size_t i = removableVisuals(s); i > 0; --i) pool.push_back(s);
    auto victim = drawUniform(pool);
    return tbl({{"name", "clothes"}, {"victim", victim ? Value(victim->_id) : Value()}});
}

// Here each eligible sibling has a single entry and so the same chance, whatever it wears.
Value addonEggPrefs::setupStealClutterTantrum(const EggPtr& egg) {
    auto victim = drawUniform(eligibleSiblings(egg));
    return tbl({{"name", "clutter"}, {"victim", victim ? Value(victim->_id) : Value()}});
}

// These two setups name no victim, so selectTantrum overwrites one left from an earlier tantrum
// with nil.
Value addonEggPrefs::setupBrawlTantrum(const EggPtr&) { return tbl({{"name", "brawl"}}); }
Value addonEggPrefs::setupFeralTantrum(const EggPtr&) { return tbl({{"name", "feral"}}); }

// Draws by weight among the tantrums whose check passes and starts the one taken. It returns true
// only if a tantrum was started, and an active request rules one out.
bool addonEggPrefs::selectTantrum(const EggPtr& egg) {
    if (!egg || !egg->data.isTable()) return false;
    if (egg->getActiveRequest().isTable()) {
        Log::warn("EGGPREFS: egg {} still has a request; no tantrum", egg->_id);
        return false;
    }
    cancelTimer(egg->_id);
    // The two lists are filled together, so the index drawn from weights also picks the option in
    // valid.
    std::vector<const TantrumOption*> valid;
    std::vector<double> weights;
    for (const auto& opt : tantrumWeightTables)
        if ((this->*(opt.valid))(egg)) {
            valid.push_back(&opt);
            weights.push_back(eggprefNumber(opt.weightKey));
        }
    auto at = util::weightedDraw(weights);
    if (!at) return false;
    Value setup = (this->*(valid[*at]->setup))(egg);
    if (!egg->data["tantrum"].isTable()) egg->data.set("tantrum", tbl({{"expiry", 0}}));
    Value t = egg->data["tantrum"];
    // Name and victim must be in place before activateTantrum, which sends this table out with its
    // event and logs the name.
    t.set("name", setup["name"]);
    t.set("victim", setup["victim"]);
    t.set("ready", false);
    activateTantrum(egg);
    return true;
}

void addonEggPrefs::activateTantrum(const EggPtr& egg) {
    auto m = manager();
    if (!m || !egg || !egg->data.isTable()) return;
    // An egg has one timer slot, shared by tantrums and time-outs. A timer still in it is reported
    // and then cancelled before the new one starts.
    if (timers.count(egg->_id)) debugTimerDiagnostics(egg, "tantrum");
    cancelTimer(egg->_id);
    if (egg->data["isMultiplayer"].truthy()) egg->addToActivityFeed(eggprefNumber("MP_ACTIVITY_TANTRUM"));
    if (!egg->data["tantrum"].isTable()) egg->data.set("tantrum", tbl({{"expiry", 0}}));
    Value t = egg->data["tantrum"];
    const double duration = eggprefNumber("EGGPREF_TANTRUM_DURATION");
    t.set("ready", false);
    // The expiry is a point in time, while startTimer below takes the duration itself.
    t.set("expiry", modelEgg::now() + duration);
    egg->dirty = true;
    platform::runtime().dispatchEvent(tbl({{"name", "evtEggTantrumActivated"}, {"eggid", egg->_id}, {"tantrum", t}}));
    egg->incrementCount("tantrum");
    const double reduction = eggprefNumber("EGGPREF_TANTRUM_MOOD_REDUCTION");
    auto eggs = m->eggs;
    for (auto& [id, other] : eggs) {
        if (!other || other == egg || !other->data.isTable()) continue;
        // The loss is a share of the maximum mood, not of the current one. With a reduction of
        // 0.2, a maximum of 100 and a mood of 15, the result of -5 is stored as 0.
        double mood = other->stat("mood").toNumber(0) - reduction * other->bodydata["mood"]["max"].toNumber(0);
        // The direct write skips the engine's clamp: a mood below the meter's floor would never
        // commit back up, so it stops at 0.
        other->set("mood", std::max(0.0, mood), true);
    }
    Log::debug("EGGPREFS: egg {} throws a {} tantrum until {}", egg->_id, t["name"], dateText(t["expiry"].toNumber(0)));
    startTimer(egg, duration, [](addonEggPrefs& self, const EggPtr& e) { self.expireTantrum(e, false); });
}

void addonEggPrefs::expireTantrum(const EggPtr& egg, bool inTimeout) {
    if (!egg || !egg->data.isTable()) return;
    // When the tantrum is ended before its time, this keeps the timer from firing later, which
    // would send the event and raise the count a second time.
    cancelTimer(egg->_id);
    // Sent before the fields are cleared, so a listener can still read the tantrum's name and
    // victim from the egg.
    platform::runtime().dispatchEvent(tbl({{"name", "evtEggTantrumExpired"}, {"eggid", egg->_id}, {"inTimeout", inTimeout}}));
    if (!egg->data["tantrum"].isTable()) egg->data.set("tantrum", tbl());
    Value t = egg->data["tantrum"];
    Log::debug("EGGPREFS: the {} tantrum of egg {} ends", t["name"], egg->_id);
    t.set("name", Value());
    t.set("victim", Value());
    t.set("expiry", 0);
    t.set("ready", false);
    // Counts the tantrums that have ended, with a missing count taken as 0.
    t.set("count", t["count"].toNumber(0) + 1);
    egg->dirty = true;
}

// ---- Time-outs ----

void addonEggPrefs::activateTimeout(const EggPtr& egg) {
    if (!egg || !egg->data.isTable()) return;
    if (timers.count(egg->_id)) debugTimerDiagnostics(egg, "timeout");
    cancelTimer(egg->_id);
    if (egg->data["isMultiplayer"].truthy()) egg->addToActivityFeed(eggprefNumber("MP_ACTIVITY_TIME_OUT"));
    if (!egg->data["timeout"].isTable()) egg->data.set("timeout", tbl());
    Value t = egg->data["timeout"];
    const double duration = eggprefNumber("EGGPREF_TIMEOUT_DURATION");
    t.set("expiry", modelEgg::now() + duration);
    egg->dirty = true;
    // The expiry is already set at this point, so listeners get the new end time in the table they
    // receive.
    platform::runtime().dispatchEvent(tbl({{"name", "evtEggTimeoutActivated"}, {"eggid", egg->_id}, {"timeout", t}}));
    Log::debug("EGGPREFS: egg {} sits in a time-out until {}", egg->_id, dateText(t["expiry"].toNumber(0)));
    startTimer(egg, duration, [](addonEggPrefs& self, const EggPtr& e) { self.expireTimeout(e); });
}

void addonEggPrefs::expireTimeout(const EggPtr& egg) {
    if (!egg || !egg->data.isTable()) return;
    cancelTimer(egg->_id);
    // As with tantrums, the event goes out first, and a listener that reads the expiry still finds
    // the old time.
    platform::runtime().dispatchEvent(tbl({{"name", "evtEggTimeoutExpired"}, {"eggid", egg->_id}}));
    Log::debug("EGGPREFS: the time-out of egg {} ends", egg->_id);
    if (!egg->data["timeout"].isTable()) egg->data.set("timeout", tbl());
    egg->data["timeout"].set("expiry", 0);
    egg->dirty = true;
}

}  // namespace addons

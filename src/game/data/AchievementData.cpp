/*
 * Turns the badge rows of a data module into definitions whose event callbacks record progress and
 * whose status callbacks report it. load() asks ruleOf for each row's handlers, and these reach
 * progress through the store given to setProgressStore; without a store, progress reads as none
 * and updates are dropped. An event must carry badgename, because progress and update use it as
 * the key, while a status callback uses the id it captured.
 */
#include "game/data/AchievementData.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/ui/qvViewBase.h"
#include "game/data/db/DBTypes.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/util/l10n.h"
#include "game/util/textHelpers.h"
#include "platform/core/engine.h"
#include "platform/core/modules.h"
#include "platform/core/seams.h"

namespace data::AchievementData {

using platform::Value;
using EggPtr = std::shared_ptr<models::modelEgg>;

namespace {

// A function-local static is built at the first call, so the store can be used whatever the order
// of static initialisation.
ProgressStore& store() {
    static ProgressStore s;
    return s;
}

Value stored(const std::string& badge) { return store().get ? store().get(badge) : Value(); }

using util::textHelpers::upper;

// Rules of several events look for an egg wherever one is carried.
EggPtr eggOf(const Value& event) { return platform::seams::probe(event, "egg").as<models::modelEgg>(); }

double num(const Value& v) { return v.toNumber(0); }

// The per-egg flag is set only by true; a shared egg's 0 counts as unset.
bool flagSet(const EggPtr& egg, const std::string& flag) { return egg && egg->data["achievements"][flag.c_str()] == Value(true); }

// Replaces a missing or non-table achievements value first, as the flag needs a table to sit in.
// It stores a real true because flagSet accepts nothing else.
void setFlag(const EggPtr& egg, const std::string& flag) {
    if (!egg) return;
    if (!egg->data["achievements"].isTable()) egg->data.set("achievements", platform::tbl());
    egg->data["achievements"].set(flag, true);
    egg->dirty = true;
}

using Handler = std::function<void(const Value& event)>;

// Wraps a C++ handler as a script function. A call without arguments passes a nil event, and the
// result is nil.
Value handler(Handler h) {
    return platform::fn([h](const platform::Args& a) -> Value {
        h(a.empty() ? Value() : a[0]);
        return {};
    });
}

void plusOne(const Value& e) { update(e, progress(e).toNumber(0) + 1); }
// Keeps progress from falling: with 5 stored, a new count of 3 leaves 5. The store is written even
// when the number stays the same.
void keepLarger(const Value& e, double n) { update(e, std::max(progress(e).toNumber(0), n)); }

// The rule of a kind: its event callbacks and how its current value is read.
struct Rule {
    Value callbacks;
    bool table = false;  // progress is a table: current = count field or number of entries
};

// Handlers run long after the row was read, so they capture what they need by value. An unknown
// kind is logged and gets an empty callback table: its badge still loads but never makes progress.
// A new kind needs a branch here and, if it reads event fields, an entry in kReads.
Rule ruleOf(const std::string& id, const Value& def) {
    const std::string kind = def["rule"].toString("");
    const std::string event = def["event"].toString("");
    Rule r;
    r.callbacks = platform::tbl();
    if (kind == "plusOne") {
        r.callbacks.set(event, handler(plusOne));
    } else if (kind == "riskSurvived") {
        r.callbacks.set(event, handler([](const Value& e) {
                            if (e["requeststate"] == Value("success")) plusOne(e);
                        }));
    } else if (kind == "stickersPlaced") {
        r.callbacks.set(event, handler([](const Value& e) {
                            if (num(e["state"]) != 3) return;
                            auto user = models::sessionUser();
                            const Value stickers = user ? user->data["stickers"] : Value();
                            const std::string type = e["eggtype"].toString("");
                            // stickers[egg type][personality] = state; 3 is placed in the book.
                            const Value byType = stickers.isTable() && !type.empty() ? stickers[type.c_str()] : Value();
                            // Counts within the event's egg type alone, so states 3, 1 and 3 give
                            // 2. With keepLarger the badge then follows the best single type, not
                            // a sum over types: four placed for one type and two for another give
                            // 4.
                            double n = 0;
                            if (byType.isTable())
                                byType.table()->forEach([&](const Value&, const Value& v) {
                                    if (num(v) == 3) ++n;
                                    return true;
                                });
                            keepLarger(e, n);
                        }));
    } else if (kind == "rainbowDays") {
        const std::string view = def["view"].toString("");
        r.table = true;
        r.callbacks.set(event, handler([view](const Value& e) {
                            auto v = e["view"];
                            // The event may carry a view object or a plain table with a name;
                            // anything else leaves name empty.
                            std::string name;
                            if (auto vb = v.as<qvl1000::qvViewBase>()) name = vb->name;
                            else if (v.isTable()) name = v["name"].toString("");
                            if (name != view) return;
                            Value t = progressTable(e);
                            const double today = dayNumber(platform::engine().clock.wallSeconds());
                            if (t["visited"].isNil() || today != num(t["visited"]) + 1) t.set("count", 0);
                            t.set("visited", today);
                            t.set("count", num(t["count"]) + 1);
                            update(e, t);
                        }));
    } else if (kind == "gradeAA") {
        r.callbacks.set(event, handler([](const Value& e) {
                            auto egg = eggOf(e);
                            // Grades reached before the tutorial is done do not count, even an AA.
                            if (models::tutorialDone() && egg && egg->getNewOverallGrade() == "AA") plusOne(e);
                        }));
    } else if (kind == "critterGift") {
        r.callbacks.set(event, handler([](const Value& e) {
                            const Value reward = e["reward"];
                            // A reward holding both a sticker and a critter does not count.
                            if (reward.isTable() && reward["sticker"].isNil() && !reward["critter"].isNil()) plusOne(e);
                        }));
    } else if (kind == "heartsReceived") {
        r.callbacks.set(event, handler([id](const Value& e) {
                            // The empty-name test matters: with no current user, an event without
                            // a username would otherwise match, as both read as empty text.
                            if (e["username"].toString("") != models::currentUserName() || models::currentUserName().empty()) return;
                            // Only a whole number of hearts, one or more, counts: the online world sends what it likes.
                            const Value n = e["numHearts"];
                            // Written as !(n >= 1) so that NaN fails too, since every comparison
                            // with NaN is false. Infinity equals its own floor and needs the
                            // separate finite test. So 3 is accepted, while 0, 2.5 and the text
                            // "3" are refused.
                            if (!n.isNumber() || !(n.toNumber() >= 1) || n.toNumber() != std::floor(n.toNumber()) ||
                                !std::isfinite(n.toNumber())) {
                                Log::warn("ACHIEVEMENTS: {} ignores numHearts {}", id, n.describe());
                                return;
                            }
                            update(e, progress(e).toNumber(0) + n.toNumber());
                        }));
    } else if (kind == "sharedHatch") {
        r.callbacks.set(event, handler([](const Value& e) {
                            auto egg = eggOf(e);
                            // An egg with no transfer time reads as 0 and is not counted.
                            if (egg && num(egg->data["lastMultiplayerTransfer"]) > 0) plusOne(e);
                        }));
    } else if (kind == "creaturesInYards") {
        r.callbacks.set(event, handler([](const Value& e) {
                            auto user = models::sessionUser();
                            const Value yards = user ? user->data["backyard"] : Value();
                            double n = 0;
                            // Adds up all yards, numbered from 1: yards with 2 and 3 critters give
                            // 5. Without a yard table the loop never runs and n stays 0.
                            for (size_t i = 1; yards.isTable() && i <= yards.length(); ++i)
                                n += static_cast<double>(yards[static_cast<int>(i)]["critters"].length());
                            keepLarger(e, n);
                        }));
    } else if (kind == "clothesWorn") {
        r.callbacks.set(event, handler([](const Value& e) {
                            // The egg model sends the definition it applied; a table item carries its own.
                            const Value item = e["item"];
                            // Takes the first definition found: the event's def, then the item's
                            // def, then the item itself.
                            const Value d = e["def"].isTable() ? e["def"] : item["def"].isTable() ? item["def"] : item;
                            if (!d.isTable() || !d["type"].isNumber()) return;
                            // The type is a bit mask, so an item counts when it shares at least
                            // one bit with CLOTHES, whatever other bits it has.
                            if (!(static_cast<uint32_t>(d["type"].toNumber()) & db::DBTypes::CLOTHES)) return;
                            auto egg = eggOf(e);
                            if (!egg) return;
                            // Five visuals give 3. With fewer than two the result is negative, but
                            // progress starts at 0 and keepLarger keeps the larger number.
                            keepLarger(e, static_cast<double>(egg->data["visuals"].length()) - 2);
                        }));
    } else if (kind == "cleanHatch") {
        const std::string flag = def["flag"].toString("");
        const std::string flagEvent = def["flagEvent"].toString("");
        // Works as a pair with the handler below: this one marks the egg, and the other counts
        // only eggs without the mark. The two events must have different names, or the second set
        // would replace this callback.
        r.callbacks.set(flagEvent, handler([flag](const Value& e) {
                            EggPtr egg = eggOf(e);
                            const Value eggid = platform::seams::probe(e, "eggid");
                            // Some events bring only the egg's id, so the egg is then looked up
                            // among the owner's eggs. If that fails too, egg stays null and
                            // setFlag does nothing.
                            if (!egg && !eggid.isNil())
                                if (auto o = models::owner()) {
                                    auto it = o->eggs.find(eggid.toString());
                                    if (it != o->eggs.end()) egg = it->second;
                                }
                            setFlag(egg, flag);
                        }));
        r.callbacks.set(event, handler([flag](const Value& e) {
                            auto egg = eggOf(e);
                            // The egg is tested by itself because flagSet also answers false for a
                            // missing egg, which would then be counted.
                            if (egg && !flagSet(egg, flag)) plusOne(e);
                        }));
    } else if (kind == "dreamscapes") {
        r.table = true;
        r.callbacks.set(event, handler([](const Value& e) {
                            if (!e["dreamscape"].isString()) return;
                            Value t = progressTable(e);
                            // The name is the key, so a repeat adds nothing: a, b and a again
                            // leave two entries, and the entry count is the progress.
                            t.set(e["dreamscape"].str(), true);
                            update(e, t);
                        }));
    } else {
        Log::error("ACHIEVEMENTS: the badge {} has no rule kind \"{}\"", id, kind);
    }
    return r;
}

#if HW_SEAM_CHECKS
// The event fields each rule kind reads: a badge whose event does not declare them is refused at load.
bool fitsDeclarations(const std::string& id, const Value& row) {
    namespace seams = platform::seams;
    // Kinds whose handlers read no event field of their own, plusOne and creaturesInYards, are
    // left out. Keep the lists in step with ruleOf when a handler starts to read another field.
    static const std::pair<const char*, std::vector<const char*>> kReads[] = {
        {"riskSurvived", {"requeststate"}}, {"stickersPlaced", {"state", "eggtype"}},  {"rainbowDays", {"view"}},
        {"gradeAA", {"egg"}},               {"critterGift", {"reward"}},               {"heartsReceived", {"username", "numHearts"}},
        {"sharedHatch", {"egg"}},           {"clothesWorn", {"item", "egg"}},          {"cleanHatch", {"egg"}},
        {"dreamscapes", {"dreamscape"}}};
    const std::string who = "badge \"" + id + "\" (" + kModule + ")";
    bool ok = true;
    row.table()->forEach([&](const Value& k, const Value&) {
        // The check stands to the left of && ok, so it still runs after an earlier failure and one
        // load covers every option of the row. The checks below keep the same order.
        if (k.isString()) ok = seams::optionOf("badge", k.str(), who) && ok;
    });
    const std::string event = row["event"].toString();
    ok = seams::eventNamed(event, who) && ok;
    if (row["flagEvent"].isString()) ok = seams::eventNamed(row["flagEvent"].str(), who) && ok;
    for (const auto& [kind, fields] : kReads)
        if (row["rule"] == Value(kind))
            for (const char* f : fields) ok = seams::fieldOf(event, f, who + " rule " + kind) && ok;
    return ok;
}
#endif

}  // namespace

// Days change at multiples of 86400 seconds: 86399 gives 0 and 86400 gives 1. No time zone is
// applied here.
double dayNumber(double wallSeconds) { return std::floor(wallSeconds / 86400); }

// Handlers and status callbacks look the store up at each call, so a new store also serves badges
// that are already loaded.
void setProgressStore(ProgressStore s) { store() = std::move(s); }

Value progress(const Value& event) {
    const Value p = stored(event["badgename"].toString());
    return p.isNil() ? Value(0) : p;
}

// With no table stored this returns a new one that the store does not know, so a caller that
// changes it must pass it to update.
Value progressTable(const Value& event) {
    const Value p = stored(event["badgename"].toString());
    return p.isTable() ? p : platform::tbl();
}

// A badge without progress counts 0, since progressTable falls back to an empty table.
double progressTableCount(const Value& event) {
    const Value t = progressTable(event);
    return static_cast<double>(t.table()->size());
}

void update(const Value& event, const Value& value) {
    if (store().set) store().set(event["badgename"].toString(), value);
}

Value load() {
    std::string err;
    const Value m = platform::modules().require(kModule, &err);
    const Value rows = m["data"];
    Value badges = platform::tbl();
    // Missing rows do not stop the load: an empty badge table is still registered and returned.
    if (!rows.isTable()) Log::error("AchievementData: no data in \"{}\": {}", kModule, err);
    if (rows.isTable())
        rows.table()->forEach([&](const Value& k, const Value& row) {
            // Returning true moves on to the next row, so one malformed row costs only its own
            // badge.
            if (!k.isString() || !row.isTable()) return true;
            const std::string id = k.str();
#if HW_SEAM_CHECKS
            if (!fitsDeclarations(id, row)) return true;
#endif
            // An id "abc" gives the text keys BADGE_ABC_TITLE, BADGE_ABC_COMPLETE and so on.
            const std::string key = "BADGE_" + upper(id);
            Rule rule = ruleOf(id, row);
            const double total = num(row["total"]);
            const bool table = rule.table;
            const bool countField = row["rule"] == Value("rainbowDays");
            // Reads the store at each call, so the pair is current. The first number is not
            // capped: 12 of 10 is reported as {12, 10}.
            Value status = platform::fn([id, total, table, countField](const platform::Args&) -> Value {
                const Value p = stored(id);
                double current = 0;
                if (!table) current = p.toNumber(0);
                else if (countField) current = p.isTable() ? num(p["count"]) : 0;
                else current = p.isTable() ? static_cast<double>(p.table()->size()) : 0;
                return platform::arr({current, total});
            });
            Value def = platform::tbl({{"type", "badge"},
                                       {"title", L(key + "_TITLE")},
                                       {"incomplete", L(key + "_INCOMPLETE")},
                                       {"complete", L(key + "_COMPLETE")},
                                       {"eventText", L(key + "_EVENT_TEXT")},
                                       {"icon", std::string(kIconDir) + row["icon"].toString("")},
                                       {"platformId", row["platformId"]},
                                       {"order", row["order"]},
                                       {"boxOffset", row["boxOffset"]},
                                       {"rewards", row["rewards"]},
                                       {"eventCallbacks", rule.callbacks},
                                       {"statusCallback", status}});
            // The key is set only for a real true; other badges have no tutorial key at all.
            if (row["tutorial"] == Value(true)) def.set("tutorial", true);
            badges.set(id, def);
            return true;
        });
    // The registered module wraps the badges in a table under "badges", while the caller gets the
    // inner table; both refer to the same definitions.
    platform::modules().setLoaded("AchievementData", platform::tbl({{"badges", badges}}));
    return badges;
}

}  // namespace data::AchievementData

// The egg actor's cleanliness zones: dirt spots in five tiers, the sparkle of a fresh wash and the
// rash of an over-scrubbed zone, each written into the egg's saved `dirts` record as it changes.
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "game/comps/actor/zaririactor.h"
#include "game/comps/actor/sickLooks.h"
#include "game/data/tuning/balancing.h"
#include "game/data/dirtspots.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelSession.h"
#include "game/util/numbers.h"
#include "game/util/random.h"
#include "platform/core/runtime.h"
#include "platform/display/display.h"

namespace comps {

using platform::Value;

namespace {

// Zone spots in the body layers' frame (origin the body's top centre), as `dim` sizes.
const char* const kSpots[4][2] = {{"0", "h20"}, {"w-30", "h60"}, {"w30", "h60"}, {"0", "h85"}};
// A record holds, by index: 1 frame, 2 x, 3 y, 4 rotation, 5 scale, 6 type name, 7 tier. The add
// methods below write in this order and `checkedZoneRecord` reads it back, so they must change
// together.
constexpr size_t kRecordLength = 7;

// The fraction is cut off, so 5.9 gives 5; a missing, non-numeric or infinite value gives the
// fallback.
int tuningInt(const char* key, int fallback) {
    Value v = data::balancing::B()[key];
    return v.isNumber() && std::isfinite(v.toNumber()) ? static_cast<int>(v.toNumber()) : fallback;
}
// At least 1, so the tier worked out in `updateDirt` can't drop to 0.
int numDirtTiers() { return std::max(1, tuningInt("NUM_DIRT_TIERS", 5)); }
int rashTier() { return tuningInt("RASH_TIER", 7); }
int sparkleTier() { return tuningInt("SPARKLE_TIER", 6); }

using util::finite;
double rnd(int a, int b) { return std::floor(util::random(a, b)); }
std::string key(int zone) { return "zone" + std::to_string(zone); }

// A zone the player sees change (a wash, a meal's splat) reaches the saved game with its frame;
// one drawn again from the record changes nothing there.
void markZones(data::models::modelEgg& egg, bool restoring) {
    if (restoring) egg.dirty = true;
    else egg.persistChange();
}

}  // namespace

// Returns a checked copy, or nil when the record is no table or its seven entries are all empty. A
// bad entry becomes nil rather than failing the whole record, and the add methods then fall back
// to their own default for it.
Value zaririactor::checkedZoneRecord(const Value& record, int zone) {
    if (!record.isTable()) return {};
    Value out(platform::Table::make());
    // Snapshots leave holes (indexes 5 and 6), so each index is read on its own.
    const size_t n = record.length();
    // Entry 8 is probed as well because a table with holes may report a length shorter than its
    // last index.
    if (n > kRecordLength || !record[kRecordLength + 1].isNil())
        Log::warn("zaririactor: zone {} record has {} entries; the first {} are read", zone, std::max(n, kRecordLength + 1),
                  kRecordLength);
    bool any = false;
    for (size_t i = 1; i <= kRecordLength; ++i) {
        out.set(static_cast<int64_t>(i), record[i]);
        any = any || !record[i].isNil();
    }
    if (!any) return {};
    // An entry that is already nil passes without a warning, so the checks below can treat missing
    // and malformed alike.
    auto drop = [&](int i, const char* what) {
        if (out[i].isNil()) return;
        Log::warn("zaririactor: zone {} record: {} {} ignored", zone, what, out[i].describe());
        out.set(static_cast<int64_t>(i), Value());
    };
    const std::string type = out[6].isString() ? out[6].str() : "";
    if (!out[6].isNil() && type != "dirt" && type != "sprk" && type != "rash") drop(6, "type");
    for (int i : {2, 3, 4})
        if (!finite(out[i])) drop(i, "number");
    if (!finite(out[5]) || out[5].toNumber() <= 0) drop(5, "scale");
    if (!finite(out[7])) drop(7, "tier");
    // The position needs both numbers.
    if (out[2].isNil() || out[3].isNil()) out.set(2, Value()), out.set(3, Value());
    // A missing frame becomes -1, which fails the range checks below; `drop` then finds nil and
    // stays quiet.
    const double f = finite(out[1]) ? out[1].toNumber() : -1;
    const bool whole = f == std::floor(f);
    const std::string kind = out[6].isString() ? out[6].str() : "";
    const int tier = finite(out[7]) ? static_cast<int>(out[7].toNumber()) : 0;
    // The type name decides first and the tier only when there is none: with the fallback tunings,
    // an untyped record of tier 7 is a rash and one of tier 6 a sparkle.
    const bool rash = kind == "rash" || (kind.empty() && tier == rashTier());
    const bool sparkle = kind == "sprk" || (kind.empty() && tier == sparkleTier());
    // Sparkles are saved with frame 0, so they skip both range checks. Whatever is neither rash
    // nor sparkle is held to the dirt variants, even with type and tier both missing.
    if (rash) {
        if (!whole || f < 1 || f > data::dirtspots::kRashFrames) drop(1, "rash frame");
    } else if (!sparkle) {
        if (!whole || f < 1 || f > data::dirtspots::kVariants) drop(1, "dirt variant");
    }
    return out;
}

// Expects a zone from 1 to 4, which the add methods check before calling. The jitter is drawn anew
// on each call, so callers save the position they got.
Value zaririactor::zoneSpot(int zone, bool jitterX, bool jitterY) const {
    const double x = dim(Value(kSpots[zone - 1][0]), 0) + (jitterX ? rnd(-20, 20) : 0);
    const double y = dim(Value(kSpots[zone - 1][1]), 0) + (jitterY ? rnd(-20, 20) : 0);
    return platform::arr({x, y});
}

// The pointer leads into the zone's slot and is stale once `clearZone` empties it; copy what is
// needed first. Null means a zone out of range or with nothing drawn.
zaririactor::Zone* zaririactor::getDirt(int zone) {
    if (zone < 1 || zone > 4 || !dirts[static_cast<size_t>(zone - 1)]) return nullptr;
    return &*dirts[static_cast<size_t>(zone - 1)];
}

// Takes the zone off the screen but leaves its saved record alone; `removeDirt` drops both.
void zaririactor::clearZone(int zone) {
    auto& z = dirts[static_cast<size_t>(zone - 1)];
    if (!z) return;
    if (z->spark) z->spark->removeSelf();
    if (z->obj) z->obj->removeSelf();
    z.reset();
}

void zaririactor::saveZone(int zone, const Value& record) {
    auto egg = model();
    if (egg && stats.isTable()) {
        Value d = stats["dirts"];
        if (!d.isTable()) {
            d = platform::tbl({{"d", true}});
            stats.set("dirts", d);
        }
        d.set(key(zone), record);
        markZones(*egg, restoringVisuals);
    }
    // `modified` stays untouched while visuals are restored, since redrawing a saved zone is no
    // new change.
    if (!restoringVisuals) modified = true;
}

// Draws dirt of the given tier in place of whatever the zone shows. Each property comes from the
// record first, then from the object being replaced, then from chance, so a spot that only changes
// tier keeps its place, angle and variant.
platform::ImageObjectPtr zaririactor::addDirt(int zone, int tier, const Value& recordIn) {
    if (zone < 1 || zone > 4 || !bodyui) return nullptr;
    Value record = recordIn.isTable() ? recordIn : Value(platform::Table::make());
    std::optional<Zone> old;
    if (Zone* z = getDirt(zone)) {
        if (z->type == "dirt" && z->life == tier) return nullptr;
        // Copied before `clearZone` resets the slot, because the old frame, position and rotation
        // are read further down.
        old = *z;
        clearZone(zone);
    }
    const int given = finite(record[1]) ? static_cast<int>(record[1].toNumber()) : 0;
    // Only an earlier dirt spot passes on its frame, as rash frames are numbered separately. The
    // frame returned as `used` is the one saved.
    const int variant = given ? given : (old && old->type == "dirt" ? old->frame : 0);
    auto [img, used] = data::dirtspots::getDirt(bodyui, tier, variant);
    if (!img) return nullptr;
    img->name = "dirt";
    img->setBlendMode("multiply");
    double rot = finite(record[4]) ? record[4].toNumber() : (old ? old->obj->rotation() : rnd(0, 360));
    double x, y;
    if (!record[2].isNil()) x = record[2].toNumber(), y = record[3].toNumber();
    else if (old) x = old->obj->x(), y = old->obj->y();
    else {
        Value p = zoneSpot(zone, true, true);
        x = p[1].toNumber(), y = p[2].toNumber();
    }
    img->setRotation(rot);
    img->setPosition(x, y);
    Zone z;
    z.obj = img, z.zone = zone, z.type = "dirt";
    // `life` is the tier drawn, which the early return above compares; `tier` is what gets saved,
    // and a record's own value wins there.
    z.life = tier ? tier : 1;
    z.tier = finite(record[7]) ? static_cast<int>(record[7].toNumber()) : z.life;
    z.frame = used;
    dirts[static_cast<size_t>(zone - 1)] = z;
    saveZone(zone, platform::arr({used, x, y, rot, img->xScale(), "dirt", z.tier}));
    return img;
}

// Returns null and changes nothing when the zone already sparkles. From the record only the
// position is used; scale starts at 1.
std::shared_ptr<data::sparkles::Spark> zaririactor::addSparkle(int zone, const Value& recordIn, bool wave, bool loading) {
    if (zone < 1 || zone > 4 || !partui) return nullptr;
    Value record = recordIn.isTable() ? recordIn : Value(platform::Table::make());
    if (Zone* z = getDirt(zone)) {
        if (z->type == "sprk" && z->life > 0) return nullptr;
        clearZone(zone);
    }
    auto spark = data::sparkles::getSpark(wave, loading);
    partui->insert(spark->ui);
    spark->ui->setScale(1, 1);
    double x, y;
    if (!record[2].isNil()) x = record[2].toNumber(), y = record[3].toNumber();
    else {
        Value p = zoneSpot(zone, false, false);
        x = p[1].toNumber(), y = p[2].toNumber();
    }
    spark->ui->setPosition(x, y);
    // The origin is the position at a tenth of its size, moved up by 20: a spark at (30, 60) gets
    // (3, -14).
    spark->setOrigin(x / 10, -20 + y / 10);
    Zone z;
    z.obj = spark->ui, z.spark = spark, z.zone = zone, z.type = "sprk", z.life = 1, z.tier = sparkleTier();
    dirts[static_cast<size_t>(zone - 1)] = z;
    saveZone(zone, platform::arr({0, x, y, spark->ui->rotation(), spark->ui->xScale(), "sprk", z.tier}));
    return spark;
}

// The tutorial check comes before the zone is cleared, so a refused rash leaves what is drawn in
// place.
platform::ImageObjectPtr zaririactor::addRash(int zone, const Value& recordIn) {
    if (zone < 1 || zone > 4 || !bodyui) return nullptr;
    if (data::models::appSession()["intutorial"].truthy()) return nullptr;
    Value record = recordIn.isTable() ? recordIn : Value(platform::Table::make());
    std::optional<std::pair<double, double>> at;
    if (Zone* z = getDirt(zone)) {
        if (z->type == "rash") return nullptr;
        // Read before clearing, so the rash appears where the old object was. `updateDirt` empties
        // the zone first, so its rashes start from the zone's spot with sideways jitter.
        at = std::make_pair(z->obj->x(), z->obj->y());
        clearZone(zone);
    }
    const int given = finite(record[1]) ? static_cast<int>(record[1].toNumber()) : 0;
    auto [img, frame] = data::dirtspots::getRash(nullptr, given);
    if (!img) return nullptr;
    // Goes in just above the body's first child and below the rest; an empty body gives index 1,
    // since 2 would lie past the end.
    bodyui->insert(std::min(2, bodyui->numChildren() + 1), img);
    img->name = "rash";
    const double scale = finite(record[5]) && record[5].toNumber() > 0 ? record[5].toNumber() : 1;
    img->setScale(scale, scale);
    const double rot = finite(record[4]) ? record[4].toNumber() : rnd(0, 360);
    img->setRotation(rot);
    double x, y;
    if (!record[2].isNil()) x = record[2].toNumber(), y = record[3].toNumber();
    else if (at) x = at->first, y = at->second;
    else {
        Value p = zoneSpot(zone, true, false);
        x = p[1].toNumber(), y = p[2].toNumber();
    }
    img->setPosition(x, y);
    Zone z;
    z.obj = img, z.zone = zone, z.type = "rash", z.tier = rashTier(), z.frame = frame;
    dirts[static_cast<size_t>(zone - 1)] = z;
    saveZone(zone, platform::arr({frame, x, y, rot, scale, "rash", z.tier}));
    // Sent once the rash is placed and saved, for a rash redrawn from its record too.
    platform::runtime().dispatchEvent(platform::tbl({{"name", "evtEggOverclean"}, {"egg", Value(shared_from_this())}}));
    return img;
}

void zaririactor::removeDirt(int zone) {
    // A zone with nothing drawn returns here, so a saved record it may have is kept.
    if (!getDirt(zone)) return;
    clearZone(zone);
    auto egg = model();
    if (egg && stats["dirts"].isTable()) {
        stats["dirts"].set(key(zone), Value());
        markZones(*egg, restoringVisuals);
    }
    if (!restoringVisuals) modified = true;
}

// Brings one zone in line with its cleanliness `v`: dirt below `vdown`, bare up to and including
// `sweetbase`, sparkle up to and including `vup`, rash above. `previous` only decides whether a
// new sparkle comes with a wave.
void zaririactor::updateDirt(int zone, double v, double previous) {
    const CleanThresholds& t = cleant;
    const bool crossing = t.sweetbase < v && previous <= t.sweetbase;
    // With equal limits the zone gets a sparkle whatever `v` is.
    const bool fixed = t.maxvalue == t.minvalue;
    enum { Dirty, LowSweet, HighSweet, Over } band;
    if (v < t.vdown) band = Dirty;
    else if (v <= t.sweetbase) band = LowSweet;
    else if (v <= t.vup) band = HighSweet;
    else band = Over;
    const double f = t.vdown > 0 ? std::clamp((t.vdown - v) / t.vdown, 0.0, 1.0) : 0;
    // With five tiers and `vdown` 40, a value of 10 gives f = 0.75, floor(3.75) + 1 = tier 4. A
    // value of 0 would give 6, hence the cap at 5.
    const int tier = std::min(static_cast<int>(std::floor(f * numDirtTiers())) + 1, numDirtTiers());
    auto rash = [&] {
        addRash(zone);
        platform::runtime().dispatchEvent(platform::tbl({{"name", "evtEggRashAdded"}, {"egg", Value(model())}}));
    };
    Zone* z = getDirt(zone);
    // Copied out because `removeDirt` empties the slot `z` points to.
    const std::string type = z ? z->type : "";
    // A replaced object goes with its saved record, so nothing stale stays saved when the new
    // one is not drawn (a rash in the tutorial).
    if (fixed || band == HighSweet) {
        if (type != "sprk") {
            if (z) removeDirt(zone);
            addSparkle(zone, {}, crossing, false);
        }
    } else if (band == Dirty) {
        // Existing dirt is left for `addDirt` to replace, so the new tier takes over its look and
        // position.
        if (z && type != "dirt") removeDirt(zone);
        addDirt(zone, tier);
    } else if (band == LowSweet) {
        if (z) removeDirt(zone);
    } else if (type != "rash") {
        if (z) removeDirt(zone);
        rash();
    }
}

void zaririactor::updateDirts(bool force) {
    if (!stats.isTable() || !cleant.valid) return;
    for (int zone = 1; zone <= 4; ++zone) {
        Value cv = stats[("clean" + std::to_string(zone)).c_str()];
        // A missing value counts as unchanged, so the zone is redrawn only when forced.
        const double v = finite(cv) ? cv.toNumber() : cleant.last[static_cast<size_t>(zone - 1)];
        double& last = cleant.last[static_cast<size_t>(zone - 1)];
        if (v != last || force) {
            const double previous = last;
            // Stored before the redraw, with the old value handed on for the `sweetbase` crossing
            // test.
            last = v;
            updateDirt(zone, v, previous);
        }
    }
    // Sparks are stepped on every call, not just when a value changed.
    for (auto& z : dirts)
        if (z && z->spark) z->spark->update();
    if (sickLooks) sickLooks->fleaStinkStep();
}

void zaririactor::restoreDirtVisuals() {
    auto egg = model();
    if (!egg || !stats.isTable() || egg->getStatus() == "hatched") return;
    // While set, `saveZone` and `removeDirt` mark the egg dirty instead of persisting and leave
    // `modified` alone. Every way out from here on must reset it.
    restoringVisuals = true;
    if (egg->getStatus() == "feral" && !blockFeralVisuals) {
        // A feral egg gets tier 5 dirt in all four zones whatever its record says, and
        // `updateDirts` is not run here.
        for (int zone = 1; zone <= 4; ++zone) addDirt(zone, 5);
        restoringVisuals = false;
        return;
    }
    Value saved = stats["dirts"];
    for (int zone = 1; zone <= 4 && saved.isTable(); ++zone) {
        Value rec = checkedZoneRecord(saved[key(zone).c_str()], zone);
        if (!rec.isTable()) continue;
        const std::string type = rec[6].isString() ? rec[6].str() : "";
        const int tier = finite(rec[7]) ? static_cast<int>(rec[7].toNumber()) : 0;
        if (type == "dirt" && (tier < 1 || tier > numDirtTiers())) {
            Log::warn("zaririactor: zone {} dirt of unknown tier {} drawn as tier 1", zone, tier);
            // `addDirt` prefers the record's tier when saving, so it is corrected here too, or the
            // unknown tier would be written back.
            rec.set(7, 1);
            addDirt(zone, 1, rec);
        } else if (type == "dirt") addDirt(zone, tier, rec);
        else if (type == "sprk") addSparkle(zone, rec, false, true);
        else if (type == "rash") addRash(zone, rec);
        else if (tier == rashTier()) addRash(zone, rec);
        else if (tier == sparkleTier()) addSparkle(zone, rec, false, true);
        else if (tier >= 1 && tier <= numDirtTiers()) addDirt(zone, tier, rec);
        else if (tier != 0) Log::warn("zaririactor: zone {} record of unknown tier {} skipped", zone, tier);
    }
    // Runs with the flag still set, so zones whose cleanliness no longer fits the saved look are
    // put right as part of the restore.
    updateDirts();
    restoringVisuals = false;
}

}  // namespace comps

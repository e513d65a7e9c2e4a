#pragma once
// The creature table (`critterdata`): the creature definitions `CDAT` keyed by creature id (egg type
// and dominant personality, lower case, run together: "normalcute"; "tutorial" for the tutorial
// egg's creature), the homeland mail lists `HOMELAND_MAIL_ITEMS`, and the creature animation tables.
//
// The two tables live in the data table "data.critters" (assets/data/critters.json, {version,
// data = {CDAT, HOMELAND_MAIL_ITEMS}}), so a downloaded data/critters.json is laid over them key by
// key. Every row is checked once laid over: a downloaded row of the wrong shape is dropped with a
// log line and the shipped row kept; a shipped row of the wrong shape is left out.
//
// An animation table is the data table "data.critters.<art name>" (assets/data/critters/<art
// name>.json): {sequencedata = [idle1, idle2], frame1, framedata = 8 rectangles}. A table that
// does not meet the rules (below) is refused the same way: a bad download gives the shipped table,
// a bad shipped table gives none, and the creature then shows its still picture.
//
// Creature objects (handed to the user model's addCritter) are maps with `critter` true and the
// creature's record under `data`.

#include <memory>
#include <string>
#include <string_view>

#include "platform/value/value.h"

namespace comps {
class critter;
}
namespace data::models {
class modelEgg;
}
namespace data {
class CritterPortrait;
}

namespace data::critters {

constexpr const char* kModule = "data.critters";
constexpr const char* kAnimationPrefix = "data.critters.";

// Rows by creature id (shared; never changed at run time). Empty when the table is missing.
const platform::Value& CDAT();
// The row of an id; nil for none.
platform::Value getData(std::string_view id);
// The id of an egg type and personality: both lower-cased and run together; "tutorial" for the
// tutorial egg whatever the personality.
std::string critterId(std::string_view eggtype, std::string_view personality);
// Whether a row has the shape the game relies on (why not, in *why).
bool goodRow(const platform::Value& key, const platform::Value& row, std::string* why = nullptr);

// personality -> list of reward lists ({item, quantity, src}). Shared; only read.
const platform::Value& HOMELAND_MAIL_ITEMS();
// The reward lists of a personality; an empty list for one the table lacks.
platform::Value mailItems(std::string_view personality);

// The animation table of an art name, read afresh on every call (so a new download is seen the
// next time a picture is built); nil when none can be read.
platform::Value animationTable(const std::string& img);
// Whether an animation table meets the rules: two sequences "idle1" (loopCount 0) then "idle2"
// (loopCount 1), each with a time above 0, a loop direction "forward" or "bounce" and a non-empty
// frame list of numbers 1..8; eight frames of one size with whole, non-negative coordinates.
bool goodAnimationTable(const platform::Value& table, std::string* why = nullptr);

// A creature object: a map with `critter` true and a record under `data`.
bool isCritter(const platform::Value& object);
// The creature record of a creature object; nil for anything else.
platform::Value critterRecord(const platform::Value& object);
// A creature object around a record.
platform::Value makeCritter(const platform::Value& record);

// The creature of a hatched egg: a fresh record (yard and slot 0) from the egg's id, name,
// basket slot and shiny flag, drawn by getCritter. Null without an egg or a row for its id.
std::shared_ptr<comps::critter> getCritterFromEgg(const data::models::modelEgg* egg, bool hires);
// The same creature as a share picture stands it.
std::shared_ptr<data::CritterPortrait> getCritterPortraitFromEgg(const data::models::modelEgg* egg, bool hires);
// A creature object of a record (shared, not copied); null without a record or a row for its id.
std::shared_ptr<comps::critter> getCritter(const platform::Value& record, bool hires,
                                           const platform::Value& options = {});

// Forgets the loaded tables.
void reset();

}  // namespace data::critters

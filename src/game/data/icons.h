#pragma once
// The icon tables (`data.icons`, assets/data/icons.json, downloadable override "data.icons"): the
// avatar icons players choose for their plaque (one per creature; ids from 500 are the trophy form
// of the avatar at id - 500) and the egg-type icons, frames of the egg-icon sheet art/iap/iapeggs
// (whose frames come with the overrides "data.iapeggs" and "data.iapeggs_lookup", art::eggIconTable).
// Also the month maps BACKGROUNDS, SIGNS, AVATAR_OVERLAYS, SIGN_BUTTONS and FONT_COLOR ("m01".."m12").
//
// Avatar ids arrive from other players: anything but a whole number of 1 or more gives an empty
// record.

#include <string>

#include "platform/value/value.h"

namespace data::icons {

inline constexpr const char* kModule = "data.icons";
inline constexpr double kTrophyBase = 500;

// The whole record, loaded (with its override) once per run; an empty record when missing.
const platform::Value& record();
// The lists themselves: read them, never change them.
platform::Value getAvatarIconDefs();
platform::Value getEggIconDefs();
// {def, trophy}; empty for an absent or malformed id; def absent for an id beyond the list.
platform::Value getAvatarInfo(const platform::Value& id);
// The avatar id (a position from 1) of the first avatar whose key names the creature id, 0 when
// none does. Creature ids and the hatched list write type and personality together
// ("galaxynormal"), the avatar keys with a "_" between them ("galaxy_normal"): both match.
int avatarForCreature(const std::string& creatureId);
// {def, trophy = false}; empty for an absent argument.
platform::Value getEggIconInfo(const platform::Value& position);
// The first egg icon definition of the type, or nil (logged at debug level).
platform::Value getEggIcon(const std::string& eggtype);
// Forgets the loaded record (tests, a new download).
void reset();

}  // namespace data::icons

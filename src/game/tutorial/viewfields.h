#pragma once
// The parts of the game's scenes that tutorial rules point at by name, for the object paths
// (tutorial/objectpaths): the care scene's `careFunnel` (its `careGrowth` with `meterBack` and
// `instahatch`), `inv` (its `tabs` by number), `sv` (the playroom's `lamp`), `banner` (its
// `personalityEmblem`), `growButton`, `mg` (the sleep microgame's `btnSleepMinigame`); the
// nursery's `baskets` (by number, each with `singlePlayer` and `multiplayer`), `basket` (the front
// one), `btn_back` and `BackDoor`; the neighbourhood's `nestaraObj`, `houseObj` and `mailtruck`;
// the backyard's `fountain`; the shelf menu's `button` group with its `hamburger`. Fields a scene
// stores on its display group need nothing here.

#include <string>

#include "platform/value/value.h"

namespace tutorial {

// Nil when the thing is none of the kinds above or lacks that part.
platform::Value gameField(const platform::Value& from, const std::string& name);

}  // namespace tutorial

#pragma once
// Sprite-sheet tables: the frame rectangles of an atlas image, found by path, with their accessors.
//
// A table is a data file beside its image (art/...) or under data/ (prop and animation tables):
// "art/iap/iapeggs" is assets/art/iap/iapeggs.json and is drawn from "art/iap/iapeggs.png". The art
// tool writes the art tables together with their images. Loading gives one of four shapes:
//  - atlas table: {sheet = frame list, frameIndex = {name = number}};
//  - sized atlas table: {sheet = {frames, sheetContentWidth, sheetContentHeight}, frameIndex};
//    (one table, the thought bubble, has a `sheet` with `frames` alone);
//  - named prop list: the frame list itself with a field nameToIndex (stored as {frames, nameToIndex});
//  - bare frame list: the frame list itself.
// Frame numbers count from 1. The first load of a path makes the table; every later load in the
// run gives the same object. A missing name gives nothing, never an error.

#include <optional>
#include <string>

#include "platform/display/display.h"
#include "platform/display/image.h"
#include "platform/value/value.h"

namespace art {

// The table at a path ("art/backyard/backyard", "data/props/food01"), or nil when there is none.
platform::Value loadTable(const std::string& path);
// Tests: forgets every loaded table (and the egg-icon table's once-per-run override).
void forgetTables();

// The table's `sheet`: the frame list of an atlas table, the record of a sized one.
platform::Value getSheet(const platform::Value& table);
// frameIndex at the name; nothing when the table has no such name or no name map.
std::optional<int> getFrameIndex(const platform::Value& table, const std::string& name);
// nameToIndex of a named prop list at the name.
std::optional<int> getIndex(const platform::Value& propList, const std::string& name);

// The option record the image service takes for a table of any shape: a sized table's `sheet`
// unchanged, otherwise a record whose `frames` is the frame list. A list of frame lists gives the
// record of its first list. Nil for something that is no table.
platform::Value sheetOptions(const platform::Value& table);

// The image of an art table: its path with ".png" (the egg-balance terrain is a JPEG).
std::string imagePath(const std::string& tablePath);

// An image sheet of an art table and its image beside it; null when the table is missing.
platform::ImageSheetPtr newSheet(const std::string& tablePath);

// The named frame of an art table's sheet as an image in parent; null when the table or the name
// is missing.
platform::ImageObjectPtr newFrame(const platform::GroupPtr& parent, const std::string& tablePath, const std::string& name);

// The egg-icon table art/iap/iapeggs, passed once per run through the downloadable overrides
// "data.iapeggs" (its frame list) and "data.iapeggs_lookup" (its frameIndex).
platform::Value eggIconTable();

}  // namespace art

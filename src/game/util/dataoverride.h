#pragma once
// The data-table overlay's override step for tables the game builds itself (prop sheets, the
// egg-icon table): downloaded data under a name is merged into a table in place.
//
// An override is a data table of the overlay: a file named by the override name with its dots as
// folders ("data.props.food01" -> data/props/food01.pzd, then .json; each in the documents folder
// first, then in the resources, as the overlay loader looks), holding {version, data}. A file that
// is not of that form (a frame table that happens to lie at the same path) is no override. Files are looked up on every call, so a
// newer download is seen the next time a table is built.

#include <optional>
#include <string>

#include "platform/value/value.h"

namespace util {

// The override of a name: its `data`, or nothing when there is none.
std::optional<platform::Value> findDataOverride(const std::string& name);

// With a table as source: the override's `data` merged into it key by key (records field by
// field, nothing removed; a list position past the end adds an entry) and the source given back,
// unchanged when there is no override. Without a source: the override's `data`, or nil.
platform::Value applyDataOverride(const platform::Value& source, const std::string& name);

}  // namespace util

#pragma once
// Copying, merging, comparing, counting and shuffling records.
//
// The copy rules the models and popup templates rely on: deepcopy and copytable copy every nested
// record anew (a record reached twice is copied twice); copy keeps one visited map per call, so
// shared records and cycles reappear in the copy as shared records and cycles.

#include <unordered_map>
#include <vector>

#include "platform/value/value.h"

namespace qvl1100::qvUTable {

using Visited = std::unordered_map<const platform::Table*, platform::TablePtr>;

// Every nested record copied; keys and lookup records shared. A plain value is returned itself.
// Input must not hold itself: a cycle is logged as an error and closed on the copy made so far.
platform::Value deepcopy(const platform::Value& v);

// As deepcopy, but keys also go through deepcopy and each record's lookup record is deepcopy of
// the source's (copying an object copies its class).
platform::Value copytable(const platform::Value& v);

// Fills dest (a new record when null) from source and returns it; source never changes.
// A record value merges into a record already at its key whatever `overwrite` says; otherwise a
// field that holds something is replaced only when `overwrite` is on. Records seen before in this
// call are linked, not copied again. dest ends with source's lookup record (or none).
platform::TablePtr copy(const platform::TablePtr& source, platform::TablePtr dest = nullptr,
                        bool overwrite = false, Visited* visited = nullptr);

// A new record merged from the records in order, later ones winning, sharing no record with them.
// Arguments end at the first nil; one that is not a record is an error (logged, nullptr).
platform::TablePtr merge_tables(const std::vector<platform::Value>& records);

// A new flat record of all the fields and inherited fields, earlier ones winning (the class
// helper's flatten applied to any records).
platform::TablePtr join_tables(const std::vector<platform::Value>& records);

// Equal in depth: b's fields are read through its lookup record; lookup records are not compared.
bool compare_table(const platform::Value& a, const platform::Value& b);

// Entries of every kind of key.
size_t size(const platform::Value& record);

// Reseeds the shared generator (whole wall-clock seconds plus processor milliseconds), then puts
// the list in random order in place. Without a list it logs an error after reseeding.
void shuffle(const platform::Value& list);

}  // namespace qvl1100::qvUTable

#pragma once
// JSON <-> Value.
//
// Encoding rule (one rule for every caller):
//  - a table whose entries are exactly its array part 1..n (n >= 1, no holes) is a JSON array;
//  - a table with holes in its array part is a JSON array with null in the holes when it has no
//    keyed entries;
//  - any other non-empty table is a JSON object; number keys become their decimal text ("3");
//  - an empty table is "[]";
//  - nil, functions and objects are null; NaN and infinities are null;
//  - whole numbers print without a fraction ("3", not "3.0"); others with the shortest form that
//    reads back to the same double;
//  - bytes of a string that are not well-formed UTF-8 are written as U+FFFD, so the output always
//    reads back.
// Decoding: objects and arrays become tables (object keys stay strings); null becomes nil, so it
// leaves a hole in the array part of an array ("[1,null,3]" reads back as it was written; trailing
// nulls vanish) and no entry in an object. Nesting deeper than 512 levels is an error.

#include <string>
#include <string_view>

#include "platform/value/value.h"

namespace platform {

struct JsonError {
    size_t position = 0;  // byte offset of the fault in the input
    std::string message;
};

// Returns false and fills err on bad input; out is nil then.
bool jsonDecode(std::string_view text, Value& out, JsonError* err = nullptr);
// Convenience: nil on failure.
Value jsonDecode(std::string_view text);
// The reference reader, slower, with the same rules: jsonDecode falls back to it for whatever its
// own pass does not take, so faults are judged and placed by one reader. For tests and fuzzing.
bool jsonDecodeReference(std::string_view text, Value& out, JsonError* err = nullptr);

// Compact one-line output, or indented (two spaces a level) when indent is true.
std::string jsonEncode(const Value& v, bool indent = false);

}  // namespace platform

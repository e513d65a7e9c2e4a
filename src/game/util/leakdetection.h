#pragma once
// Memory statistics and object counts for development builds. Every operation does nothing (and
// answers empty) unless the published application runs in the development environment.
//
// The object walk runs over the program's own bookkeeping: the table of globals, depth first
// (records entered, native objects counted and not entered), then the display tree from the
// stage. An object's type name is its class's own name; a record's is "table".

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/value/value.h"

namespace util::leakdetection {

// Development environment or above (tests may force it).
bool enabled();
void forceEnabled(bool on);

// The report lines for the label (also printed): memory in use and texture memory in KiB with
// their change since the last report under the same label.
std::vector<std::string> printMemStats(const std::string& label);
// Forgets the labels' last readings (tests).
void resetMemStats();
// Where the readings come from, in KiB (tests replace them; empty restores the platform's).
void setMemorySources(std::function<double()> memKb, std::function<double()> textureBytes);

using Visitor = std::function<void(const platform::Value& object, const platform::Value& name, int depth)>;
void countObjects(const Visitor& visitor);
std::string getTypeName(const platform::Value& object);

struct TypeCount {
    int count = 0;
    std::set<std::string> refs;
};
using ObjectCount = std::map<std::string, TypeCount>;
struct CountOptions {
    bool findRefs = false;
    bool print = false;
    const ObjectCount* delta = nullptr;
};
ObjectCount countTypes(const CountOptions& opts = {});
// Paths of every object of the type name.
std::vector<std::string> findTypeReferences(const std::string& typeName, bool print = false);

// 1234567 as "1,234,567".
std::string groupThousands(long long n);

}  // namespace util::leakdetection

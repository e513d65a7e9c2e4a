/*
 * Recognises vector records and logs operations whose operands do not fit, naming the kind of each
 * operand.
 */
#include "framework/qvl1000/utils/qvVectorCommon.h"

#include <string>

#include "framework/Lumarind/lmLog.h"

namespace qvl1000 {

bool isVector(const platform::Value& v) {
    // The table test comes first, as the lookup needs a table.
    return v.isTable() && v.table()->lookup(platform::Value("vector")).truthy();
}

namespace vecdetail {

void unsupported(const char* type, const char* op, const platform::Args& args) {
    std::string kinds;
    for (const auto& a : args) {
        if (!kinds.empty()) kinds += ", ";
        kinds += isVector(a) ? "vector" : a.typeName();
    }
    Log::error("{}: {} does not take ({})", type, op, kinds);
}

}  // namespace vecdetail
}  // namespace qvl1000

/*
 * Names live in one table made on first use; resetGlobals swaps in a new one, so a TablePtr copied
 * earlier keeps the old names.
 */
#include "framework/qvl1000/qvGlobals.h"

namespace qvl1000 {

using platform::Table;
using platform::TablePtr;
using platform::Value;

namespace {
TablePtr& slot() {
    static TablePtr t = Table::make();
    return t;
}
}  // namespace

Value global(std::string_view name) { return slot()->get(name); }

void setGlobal(std::string_view name, Value value) { slot()->set(name, std::move(value)); }

const TablePtr& globals() { return slot(); }

void resetGlobals() { slot() = Table::make(); }

}  // namespace qvl1000

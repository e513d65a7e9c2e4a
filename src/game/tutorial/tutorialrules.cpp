#include "game/tutorial/tutorialrules.h"

#include <map>

#include "framework/Lumarind/lmLog.h"
#include "game/tutorial/tutorialnatives.h"
#include "game/util/datatable.h"

namespace tutorial::tutorialrules {

using platform::Value;

namespace {

std::map<std::string, NativeStep>& registry() {
    static std::map<std::string, NativeStep> steps;
    static bool installed = false;
    if (!installed) {
        installed = true;
        tutorialnatives::install();
    }
    return steps;
}

}  // namespace

Value rules() {
    util::DataTableResult r = util::loadDataTable(kModule);
    const Value list = r.data.isTable() ? r.data["rules"] : Value();
    if (!list.isTable()) {
        Log::error("tutorial rules: no rules in \"{}\" ({})", kModule, r.error);
        return platform::arr({});
    }
    return Value(list.table()->deepCopy());
}

void registerNativeStep(const std::string& name, NativeStep step) { registry()[name] = std::move(step); }

const NativeStep* nativeStep(const std::string& name) {
    auto& r = registry();
    auto it = r.find(name);
    return it == r.end() ? nullptr : &it->second;
}

std::vector<std::string> nativeStepNames() {
    std::vector<std::string> names;
    for (const auto& [name, step] : registry()) names.push_back(name);
    return names;
}

}  // namespace tutorial::tutorialrules

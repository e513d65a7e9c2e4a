/*
 * Loads the tutorial's rule table and keeps the registry of native steps that rules can call by
 * name. rules() hands out a deep copy of the list; in builds with HW_SEAM_CHECKS it first leaves
 * out rules that name undeclared events, fields or options. The registry fills itself on first use
 * through tutorialnatives::install(), so lookups need no separate setup call.
 */
#include "game/tutorial/tutorialrules.h"

#include <algorithm>
#include <map>
#include <set>

#include "framework/Lumarind/lmLog.h"
#include "game/tutorial/tutorialconditions.h"
#include "game/tutorial/tutorialnatives.h"
#include "game/util/datatable.h"
#include "platform/core/seams.h"

namespace tutorial::tutorialrules {

using platform::Value;

namespace {

std::map<std::string, NativeStep>& registry() {
    static std::map<std::string, NativeStep> steps;
    static bool installed = false;
    if (!installed) {
        // Set before install() runs, because its registerNativeStep calls come back into
        // registry(). The other way round, each of those calls would start the installation again
        // without end.
        installed = true;
        tutorialnatives::install();
    }
    return steps;
}

#if HW_SEAM_CHECKS
// Accepts one name or a list of names; entries that are not strings are skipped.
std::vector<std::string> namesOf(const Value& v) {
    std::vector<std::string> out;
    if (v.isString()) out.push_back(v.str());
    for (size_t i = 1; v.isTable() && i <= v.length(); ++i)
        if (v[static_cast<int>(i)].isString()) out.push_back(v[static_cast<int>(i)].str());
    return out;
}

// A rule names events, the fields its conditions read on them, and steps with their options: a
// name no declaration has refuses the rule.
bool fitsDeclarations(const Value& rule, const std::set<std::string>& ruleNames) {
    namespace seams = platform::seams;
    const std::string who = "tutorial rule \"" + rule["name"].toString() + "\" (" + kModule + ")";
    bool ok = true;
    std::vector<std::string> events;
    for (const char* k : {"event", "cancelEvent"})
        for (const auto& e : namesOf(rule[k]))
            if (!ruleNames.count(e)) {  // a rule's own name is raised when its run ends
                // The check stands to the left of `&& ok`, so it still runs after an earlier
                // failure and each bad name gets checked, not just the first.
                ok = seams::eventNamed(e, who) && ok;
                // Only triggering events are kept for the field checks below; cancel events have
                // just their names checked.
                if (k == std::string("event")) events.push_back(e);
            }
    rule.table()->forEach([&](const Value& k, const Value&) {
        if (!k.isString()) return;
        for (const auto& c : conditions())
            if (k.str() == c.field) {
                const std::string fields = c.eventFields ? c.eventFields : "";
                for (const auto& e : events)
                    for (size_t b = 0, x = 0; b < fields.size(); b = x + 1) {
                        // Walks a space-separated list. For "a bc", x is 1 and then 4, giving "a"
                        // and "bc"; the min turns "not found" into the end of the string.
                        x = std::min(fields.find(' ', b), fields.size());
                        ok = seams::fieldOf(e, fields.substr(b, x - b), who + " condition " + c.field) && ok;
                    }
                // Leaves the lambda for this key only, so a condition's field is not also checked
                // as a plain rule option.
                return;
            }
        ok = seams::optionOf("tutorial.rule", k.str(), who) && ok;
    });
    const Value steps = rule["action"];
    for (size_t i = 1; steps.isTable() && i <= steps.length(); ++i) {
        const Value step = steps[static_cast<int>(i)];
        if (!step.isTable()) continue;
        const std::string set = step["native"].isString() ? "tutorial.native" : "verb." + step["verb"].toString();
        step.table()->forEach([&](const Value& k, const Value&) {
            if (k.isString()) ok = seams::optionOf(set, k.str(), who + " step " + std::to_string(i)) && ok;
        });
    }
    return ok;
}
#endif

}  // namespace

Value rules() {
    util::DataTableResult r = util::loadDataTable(kModule);
    const Value list = r.data.isTable() ? r.data["rules"] : Value();
    if (!list.isTable()) {
        Log::error("tutorial rules: no rules in \"{}\" ({})", kModule, r.error);
        // Callers get an empty list, not an empty value, so they can loop over the result without
        // a check.
        return platform::arr({});
    }
#if HW_SEAM_CHECKS
    // Collected before any rule is checked, since a rule may wait for the end of one that stands
    // later in the list.
    std::set<std::string> names;
    for (size_t i = 1; i <= list.length(); ++i) names.insert(list[static_cast<int>(i)]["name"].toString());
    Value out = platform::arr({});
    for (size_t i = 1; i <= list.length(); ++i) {
        const Value rule = list[static_cast<int>(i)];
        // Entries that are not tables pass through unchecked. Copying keeps a caller's changes out
        // of the loaded table.
        if (!rule.isTable() || fitsDeclarations(rule, names)) out.table()->append(rule.isTable() ? Value(rule.table()->deepCopy()) : rule);
    }
    return out;
#else
    return Value(list.table()->deepCopy());
#endif
}

// Registering a name again replaces its step.
void registerNativeStep(const std::string& name, NativeStep step) { registry()[name] = std::move(step); }

// Gives null for an unknown name. The pointer stays valid as more steps are added, since map nodes
// do not move, but registering the same name again changes the step behind it.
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

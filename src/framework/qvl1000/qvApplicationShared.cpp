/*
 * Turns start-up options into effects on the globals table, the addons and the caller's transition
 * settings, and fills the class registry that later creation by path relies on. Nothing here keeps
 * state of its own. Option values of the wrong kind are passed over without an error, so start-up
 * goes on with what is usable.
 */
#include "framework/qvl1000/ui/buttons/qvButtonBase.h"
#include "framework/qvl1000/ui/controls/qvControls.h"
#include "framework/qvl1100/unit/qvUnitTests.h"
#include "framework/qvl1000/qvApplicationShared.h"

#include <unistd.h>

#include <cstdio>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/addons/qvAddons.h"
#include "framework/qvl1000/ai/qvAIEventDispatcher.h"
#include "framework/qvl1000/addons/qvFrameworkAddons.h"
#include "framework/qvl1000/engines/qvUpdaterEngine.h"
#include "framework/qvl1000/mixins/qvMIXPauseUnpause.h"
#include "framework/qvl1000/qvApplicationBase.h"
#include "framework/qvl1000/qvGlobals.h"
#include "framework/qvl1000/transitions/qvTransitionBase.h"
#include "framework/qvl1000/ui/debug/qvDebugTextBar.h"
#include "framework/qvl1000/ui/qv2DLayer.h"
#include "framework/qvl1000/ui/qvSpriteBase.h"
#include "framework/qvl1000/ui/qvViewBase.h"
#include "framework/qvl1100/qvApplicationBase.h"
#include "framework/qvl1100/ui/qvSpriteBase.h"

namespace qvl1000::appshared {

using platform::Table;
using platform::Value;

void publishGlobals(const Value& globals) {
    if (!globals.isTable()) return;
    globals.table()->forEach([](const Value& k, const Value& v) {
        // Keys that are not text, such as list positions, are skipped; a name already published is
        // overwritten.
        if (k.isString()) setGlobal(k.str(), v);
    });
}

void applyAddonList(const Value& list, const std::shared_ptr<qvClassBase>& app, bool logEach) {
    if (!list.isTable()) return;
    // The length is read once, so entries an addon appends to the list are not visited.
    size_t n = list.length();
    for (size_t i = 1; i <= n; ++i) {
        Value item = list.get(static_cast<int>(i));
        if (!item.isString()) continue;
        // For {"a", {x=1}, "b"}, a gets {x=1}, the record itself is then skipped as an item, and b
        // gets nil because nothing follows it.
        Value next = list.get(static_cast<int>(i + 1));
        Value options = next.isTable() ? next : Value();
        if (logEach) Log::debug("Applying addon: \"{}\"", item);
        applyAddon(item.str(), app, options);
    }
}

// path keeps the caller's value unless the option supplies a text path; a table without one has
// its arguments ignored too. On return args is a table in every case, so gotoView can write to it.
void chooseDefaultTransition(const Value& option, const platform::GroupPtr& uui, std::string& path, Value& args) {
    args = Value();
    if (option.isString()) {
        path = option.str();
    } else if (option.isTable() && option.get(1).isString()) {
        path = option.get(1).str();
        if (option.get(2).isTable()) args = option.get(2);
    }
    if (!args.isTable()) args = Value(Table::make());
    // Written into the options' own arguments record when one was given, replacing any parent it
    // had.
    args.set("parent", uui ? Value(uui) : Value());
}

double memoryInUseKb() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    long size = 0, resident = 0;
    int got = std::fscanf(f, "%ld %ld", &size, &resident);
    std::fclose(f);
    if (got != 2) return 0;
    // statm counts in pages, and its second field is the resident set: 2560 pages of 4096 bytes
    // give 10240 KB.
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1024.0;
}

namespace {
template <class T> void addOnce(const char* path) {
    // An existing registration under the path is kept, so a second application's init can run this
    // again.
    if (!classes().has(path)) classes().add<T>(path);
}
}  // namespace

// Application init calls this first, since gotoView makes even the default transition by its
// module path.
void registerFrameworkClasses() {
    addOnce<qvMIXEnableDisable>(qvMIXEnableDisable::kModulePath);
    addOnce<qvMIXPauseUnpause>(qvMIXPauseUnpause::kModulePath);
    addOnce<qvAIEventDispatcher>(qvAIEventDispatcher::kModulePath);
    addOnce<qvSpriteBase>(qvSpriteBase::kModulePath);
    addOnce<qvl1100::qvSpriteBase>(qvl1100::qvSpriteBase::kModulePath);
    addOnce<qvViewBase>(qvViewBase::kModulePath);
    addOnce<qvTransitionBase>(qvTransitionBase::kModulePath);
    addOnce<qvBreakTransition>(qvBreakTransition::kModulePath);
    addOnce<qvUpdaterEngine>(qvUpdaterEngine::kModulePath);
    addOnce<qvDebugTextBar>(qvDebugTextBar::kModulePath);
    addOnce<qvApplicationBase>(qvApplicationBase::kModulePath);
    addOnce<qvl1100::qvApplicationBase>(qvl1100::qvApplicationBase::kModulePath);
    registerLayerClasses();
    registerFrameworkAddons();
    registerButtonClasses();
    registerControlClasses();
    qvl1100::qvUnitTests::registerModules();
}

}  // namespace qvl1000::appshared

/*
 * Makes the controls reachable by their module paths: the scroller and the number display go into
 * the class registry, the font into the platform's module table as a factory. Each path is tested
 * separately, so whichever of the two tables was emptied is refilled without registering the
 * others twice.
 */
#include "framework/qvl1000/ui/controls/qvControls.h"

#include "platform/core/modules.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/ui/controls/qvPngFont.h"
#include "framework/qvl1000/ui/controls/qvPngNumbers.h"
#include "framework/qvl1000/ui/controls/qvSimpleScroller.h"

namespace qvl1000 {

void registerControlClasses() {
    auto& registry = classes();
    if (!registry.has(qvSimpleScroller::kModulePath)) registry.add<qvSimpleScroller>(qvSimpleScroller::kModulePath);
    if (!registry.has(qvPngNumbers::kModulePath)) registry.add<qvPngNumbers>(qvPngNumbers::kModulePath);
    auto& modules = platform::modules();
    if (!modules.hasFactory(qvPngFont::kModulePath))
        modules.registerFactory(qvPngFont::kModulePath,
                                [](const platform::Value& options) { return platform::Value(qvPngFont::create(options)); });
}

}  // namespace qvl1000

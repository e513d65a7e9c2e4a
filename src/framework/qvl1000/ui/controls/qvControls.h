#pragma once
// The framework's controls under their module paths, for the scenes that name them at run time.

namespace qvl1000 {

// qvSimpleScroller and qvPngNumbers as classes; qvPngFont as a module whose `new` gives a font.
// Again after a registry reset; a second call does nothing.
void registerControlClasses();

}  // namespace qvl1000

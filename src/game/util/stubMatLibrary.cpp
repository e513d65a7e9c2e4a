/*
 * Keeps the replaceable factory and the on/off switch that the library loaders consult.
 */
#include "game/util/stubMatLibrary.h"

namespace util {

namespace {
NativeLibraryFactory& factory() {
    // Built on first use, so it is ready even for a call made during static initialisation.
    static NativeLibraryFactory f;
    return f;
}
bool stubAvailable = true;
}  // namespace

void setNativeLibraryFactory(NativeLibraryFactory f) { factory() = std::move(f); }

std::shared_ptr<matLibrary> loadNativeLibrary() { return factory() ? factory()() : nullptr; }

void setStubAvailable(bool on) { stubAvailable = on; }

std::shared_ptr<matLibrary> loadStubLibrary() {
    return stubAvailable ? std::make_shared<stubMatLibrary>() : nullptr;
}

}  // namespace util

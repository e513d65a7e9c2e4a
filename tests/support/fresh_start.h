#pragma once
// What the tests that start the game for real share: the engine and its neighbours as a new
// process has them, and a documents folder of the test's own that the game's folders point at
// (never the player's, never another test's).

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "framework/qvl1000/qvGlobals.h"
#include "framework/qvl1000/qvServices.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "platform/core/engine.h"
#include "platform/core/files.h"
#include "platform/core/modules.h"
#include "platform/display/display.h"

namespace testsupport {

// The framework's globals, the engine, the display tree, the modules and the screen size afresh.
inline void resetEngine() {
    qvl1000::resetGlobals();
    platform::engine().reset();
    platform::display::reset();
    platform::modules().reset();
    qvl1000::qvAppSize::configLoader() = nullptr;
    qvl1000::AppSize().forget();
}

// Makes /tmp/hw-NAME-XXXXXX into `docs` and points the game's folders at it; false when it cannot.
inline bool ownDocs(std::string& docs, const std::string& name) {
    std::string templ = "/tmp/hw-" + name + "-XXXXXX";
    if (!mkdtemp(templ.data())) return false;
    docs = templ;
    platform::setDataDir(docs);
    return true;
}

// The services and folders given back and the test's documents removed (after the game went).
inline void dropDocs(const std::string& docs) {
    qvl1000::resetServices();
    platform::resetFolders();
    std::filesystem::remove_all(docs);
}

}  // namespace testsupport

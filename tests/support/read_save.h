#pragma once
// The saved game of a documents folder, read as the game reads it (its key, its shadow file):
// what a killed or ended run left behind. util::installRequire must have run.

#include <string>

#include "framework/qvl1100/qvSessionManager.h"
#include "game/util/require.h"
#include "platform/core/files.h"
#include "platform/value/value.h"

namespace testsupport {

inline platform::Value readSave(const std::string& dataDir) {
    auto ks = util::overeasy("session.dat", platform::tbl({{"modelname", "session"}}));
    platform::setDataDir(dataDir);
    auto r = qvl1100::qvSessionManager::create(
        platform::tbl({{"enckey", ks->toValue()}, {"key", ks->key}, {"noload", true}}));
    platform::Value v = r->readfile("session.dat", platform::Folder::Documents);
    platform::resetFolders();
    return v;
}

}  // namespace testsupport

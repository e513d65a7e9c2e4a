#pragma once
// Shared pieces of the storage tests: a key set of test values, a scratch documents folder, and a
// writer of the three older formats (the game only reads them), made by the byte layout alone.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "framework/Lumarind/lmLog.h"
#include "platform/core/engine.h"
#include "platform/core/files.h"
#include "platform/crypto/crypto.h"
#include "framework/qvl1000/qvServices.h"
#include "framework/qvl1100/qvFileOps.h"
#include "framework/qvl1100/qvSessionManager.h"

namespace storagetest {

using qvl1100::qvKeySet;
using qvl1100::qvSessionManager;
namespace crypto = platform::crypto;

inline qvKeySet testKeys() {
    qvKeySet ks;
    ks.numbers = {11, 22, 33, 44, 55};
    ks.key = "d3r!v3d~";
    ks.legacy = qvl1100::qvLegacyKeyTable{{17, 203, 5, 88}, 6, "legacy-phrase-1"};
    ks.current = qvl1100::qvCurrentKeyTable{{1, 2, 3, 4, 5}, "cUrr3nt#"};
    return ks;
}

// Format F3: the F4 layout; version 140 takes the derived key, 141-149 the current cipher key, and
// the digest is the HMAC of the key under the plain text.
inline std::string writeF3(const std::string& plain, const qvKeySet& ks, int version) {
    const std::string& k = version == 140 ? ks.key : ks.current->key;
    std::string cipher;
    EXPECT_TRUE(crypto::encrypt(crypto::Cipher::Rc2_64_Cbc, k, plain, cipher));
    return qvSessionManager::r2d2(qvSessionManager::HEADER) + std::to_string(version) +
           qvSessionManager::r2d2(crypto::hmacMd5Hex(plain, k)) + cipher;
}

// Format F2: digest, header, AES-256-CBC cipher text, the whole file rotated.
inline std::string writeF2(const std::string& plain, const std::string& keyText) {
    std::string cipher;
    EXPECT_TRUE(crypto::encrypt(crypto::Cipher::Aes256Cbc, keyText, plain, cipher));
    return qvSessionManager::r2d2(crypto::hmacMd5Hex(plain, keyText) + qvSessionManager::HEADER + cipher);
}

// Format F1: digest and Base64 payload through the ring cipher, filler appended.
inline std::string writeF1(const std::string& plain, const qvl1100::qvLegacyKeyTable& t) {
    std::string body = crypto::hmacMd5Hex(plain, t.phrase) + crypto::base64Encode(plain);
    return qvSessionManager::_crypt(body, t, false);
}

// A scratch documents folder on the real file system, the system's file operations, and a quiet log.
struct DocsFixture : ::testing::Test {
    std::string root, docs;
    void SetUp() override {
        char templ[] = "/tmp/hw-storage-test-XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        root = templ;
        docs = root + "/docs";
        platform::setDataDir(docs);
        ASSERT_FALSE(platform::folderPath(platform::Folder::Documents).empty());
        ASSERT_TRUE(crypto::loadProviders());
        qvl1100::qvFileOps::setCurrent(nullptr);
        Log::reset();
        Log::setConsole([this](const std::string& line) { console += line + "\n"; });
        Log::debugLevel = Log::LEVEL_DEBUG;
        platform::engine().reset();
    }
    void TearDown() override {
        qvl1100::qvFileOps::setCurrent(nullptr);
        qvSessionManager::simulateCipherFailure(std::nullopt);
        Log::reset();
        platform::resetFolders();
        platform::engine().reset();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    std::string path(const std::string& name) const { return docs + "/" + name; }
    void put(const std::string& name, const std::string& bytes) {
        ASSERT_TRUE(platform::writeFile(path(name), bytes));
    }
    std::string get(const std::string& name) const {
        std::string s;
        platform::readFile(path(name), s);
        return s;
    }
    bool exists(const std::string& name) const { return platform::fileExists(path(name)); }
    // Names in the folder that start with prefix.
    std::vector<std::string> named(const std::string& prefix) const {
        std::vector<std::string> out;
        for (auto& e : std::filesystem::directory_iterator(docs)) {
            std::string n = e.path().filename().string();
            if (n.rfind(prefix, 0) == 0) out.push_back(n);
        }
        return out;
    }
    std::string console;
};

}  // namespace storagetest

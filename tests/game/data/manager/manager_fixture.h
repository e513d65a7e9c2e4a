/*
 * Runs a data::eggmanager over a temporary folder, so a test can plant files, open the game and
 * look at what was loaded, reported and saved. Planted records go through jsonEncode and f4, and
 * readBack decrypts with the same key set, so both sides agree on the format. Calling open() again
 * acts as a restart: the old manager is destroyed, while the files and the recorded vectors stay
 * until the test clears them. Teardown clears the owner, session and stat tables, which are shared
 * by the whole process.
 */
#pragma once
// An egg manager over a fresh documents folder: the session file written and read back with the
// shipped keys, the findings it reports and the analytics it sends recorded.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/addons/addonEggPrefs.h"
#include "game/data/HouseData.h"
#include "game/data/data_fixture.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelStore.h"
#include "game/data/models/modelUser.h"
#include "game/data/stats/statengine.h"
#include "game/data/stats/stattables.h"
#include "platform/core/files.h"
#include "platform/core/runtime.h"
#include "platform/value/json.h"
#include "framework/qvl1100/qvSessionManager.h"
#include "game/util/require.h"

namespace testmanager {

using platform::tbl;
using platform::Value;

struct ManagerFixture : testdata::DataFixture {
    std::string root;
    std::shared_ptr<data::eggmanager> m;
    std::vector<Value> findings;                          // "ZaririSpecial" and "DataRollback"
    std::vector<std::pair<std::string, Value>> analytics;  // AT calls
    std::vector<std::string> order;                        // "user", "store" as the callbacks ran
    // Kept so that TearDown can remove the listeners, whose lambdas hold a pointer to this
    // fixture.
    std::vector<platform::ListenerId> listeners;

    void SetUp() override {
        DataFixture::SetUp();
        char templ[] = "/tmp/hw-manager-XXXXXX";
        // mkdtemp replaces the X characters in place, so the template has to be a writable array
        // and is copied to root only afterwards.
        ASSERT_NE(mkdtemp(templ), nullptr);
        root = templ;
        // The docs folder is named here but not created, so a test that writes nothing sees a true
        // first start.
        platform::setDataDir(root + "/docs");
        std::string why;
        ASSERT_TRUE(qvl1100::qvSessionManager::ciphersReady(&why)) << why;
        resetTables();
        for (const char* name : {data::eggmanager::kSpecialEvent, data::eggmanager::kRollbackEvent})
            listeners.push_back(platform::runtime().addEventListener(name, [this](const Value& e) {
                findings.push_back(e);
                return Value();
            }));
    }
    void TearDown() override {
        for (auto id : listeners) platform::runtime().removeEventListener(id);
        if (m) m->destroy();
        m.reset();
        data::models::setOwner(nullptr);
        data::models::resetAppSession();
        data::stats::setEggtimer(nullptr);
        resetTables();
        platform::resetFolders();
        std::filesystem::remove_all(root);
        DataFixture::TearDown();
    }
    static void resetTables() {
        data::stats::stattables::reset();
        data::HouseData::reset();
    }

    // A new manager (the previous one destroyed) with the callbacks recorded.
    data::eggmanager& make() {
        // References returned by an earlier make() or open() must not be used after this, since m
        // may have been their last owner.
        if (m) m->destroy();
        data::eggmanager::requestEngineInstaller() = [](const std::shared_ptr<data::eggmanager>& mgr) {
            addons::addonEggPrefs::apply(mgr);
        };
        m = data::eggmanager::create();
        // Hooked up before any session is loaded, so the events sent during loading are recorded
        // too.
        m->analytics = [this](const std::string& name, const Value& fields) { analytics.emplace_back(name, fields); };
        return *m;
    }
    data::eggmanager& open() {
        make();
        data::eggmanager::SessionCallbacks cb;
        cb.usercallback = [this] { order.push_back("user"); };
        cb.storecallback = [this] { order.push_back("store"); };
        m->loadLocalSession(cb);
        return *m;
    }

    std::string doc(const std::string& name) const { return root + "/docs/" + name; }
    bool exists(const std::string& name) const { return std::filesystem::exists(doc(name)); }

    static std::optional<qvl1100::qvKeySet> keys() {
        return util::overeasy("session.dat", tbl({{"modelname", "session"}}));
    }
    // The F4 bytes of a record (or of any text).
    static std::string f4(const std::string& plain) {
        auto ks = keys();
        auto w = qvl1100::qvSessionManager::create(tbl({{"enckey", ks->toValue()}, {"key", ks->key}, {"noload", true}}));
        return *w->encrypt(plain);
    }
    void writeDoc(const std::string& name, const std::string& bytes) {
        // Does nothing when the folder exists, and brings it back after a test has removed it
        // between cases.
        std::filesystem::create_directories(root + "/docs");
        ASSERT_TRUE(platform::writeFile(doc(name), bytes));
    }
    void writeSession(const Value& record, const std::string& name = "session.dat") {
        writeDoc(name, f4(platform::jsonEncode(record)));
    }
    // The record the session file holds now (read as the game reads it, shadow first).
    Value readBack() const {
        // A separate session manager reads the disk, so the result shows what was saved and not
        // what the open manager holds in memory.
        auto ks = keys();
        auto r = qvl1100::qvSessionManager::create(tbl({{"enckey", ks->toValue()}, {"key", ks->key}, {"noload", true}}));
        return r->readfile("session.dat", platform::Folder::Documents);
    }
    // Fractions of a second are dropped. A failed ASSERT leaves only this helper, not the calling
    // test.
    void setMtime(const std::string& name, double seconds) const {
        struct utimbuf t;
        t.actime = static_cast<time_t>(seconds);
        t.modtime = static_cast<time_t>(seconds);
        ASSERT_EQ(utime(doc(name).c_str(), &t), 0);
    }
    size_t findingsNamed(const std::string& name) const {
        size_t n = 0;
        for (const auto& f : findings)
            if (f["name"].str() == name) ++n;
        return n;
    }
    // Sorted because directory iteration has no fixed order; two listings can then be compared
    // directly.
    std::vector<std::string> docs() const {
        std::vector<std::string> out;
        if (!std::filesystem::exists(root + "/docs")) return out;
        for (auto& e : std::filesystem::directory_iterator(root + "/docs")) out.push_back(e.path().filename());
        std::sort(out.begin(), out.end());
        return out;
    }
    // The Value shares the manager's table: setting a key in it changes the open session. Nil
    // before the first make().
    Value record() const { return m ? m->session() : Value(); }
    // The ids of a list as texts.
    static std::vector<std::string> ids(const Value& list) {
        std::vector<std::string> out;
        // Value lists count from 1 and the returned vector from 0, so list[3] becomes
        // ids(list)[2]. Anything that is not a table gives an empty vector.
        for (size_t i = 1; list.isTable() && i <= list.length(); ++i) out.push_back(list[static_cast<int>(i)].toString());
        return out;
    }
};

}  // namespace testmanager

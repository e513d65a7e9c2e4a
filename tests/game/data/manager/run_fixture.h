#pragma once
// The game started headless over a data folder of the test's own, from a fresh engine, fresh
// services and no owner, session or egg timer left by an earlier start.

#include <gtest/gtest.h>

#include <string>

#include "framework/qvl1000/qvServices.h"
#include "game/app/Application.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/stats/statengine.h"
#include "game/util/require.h"
#include "platform/core/files.h"
#include "support/fresh_start.h"

namespace testmanager {

class RunFixture : public ::testing::Test {
protected:
    // name: the folder's part of /tmp/hw-NAME-XXXXXX.
    explicit RunFixture(const char* name) : name_(name) {}
    std::string root;
    void SetUp() override {
        reset();
        ASSERT_TRUE(testsupport::ownDocs(root, name_));
    }
    void TearDown() override {
        if (auto app = game::APP()) app->destroy();
        reset();
        util::uninstallRequire();
        platform::resetFolders();
        std::filesystem::remove_all(root);
    }
    static void reset() {
        testsupport::resetEngine();
        qvl1000::resetServices();
        data::models::setOwner(nullptr);
        data::models::resetAppSession();
        data::stats::setEggtimer(nullptr);
    }

private:
    const char* name_;
};

}  // namespace testmanager

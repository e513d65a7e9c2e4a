/*
 * Puts the global state that the data tests share back to a known start before each test, and
 * clears most of it again afterwards. Log lines go into a list that tests search for expected
 * messages. A fixture built on this one calls this SetUp before its own steps and this TearDown
 * after them, so its own cleanup still finds the engine and modules in place.
 */
#pragma once
// A fresh engine, wall clock, generator, logger and item database for each test of the saved
// models, their sources and the item database.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/Lumarind/lmLog.h"
#include "game/data/items/dbmanager.h"
#include "game/data/models/modelUser.h"
#include "platform/core/engine.h"
#include "platform/core/modules.h"
#include "framework/qvl1000/qvServices.h"
#include "game/util/random.h"

namespace testdata {

// 2023-11-14 22:13:20 UTC: any fixed moment will do.
constexpr double kNow = 1700000000;

struct DataFixture : ::testing::Test {
    std::vector<std::string> lines;

    void SetUp() override {
        platform::engine().reset();
        // The clock belongs to the engine, so the time is set after the engine's reset.
        platform::engine().clock.setWallSeconds(kNow);
        platform::modules().reset();
        qvl1000::resetServices();
        util::installRandom();
        Log::reset();
        Log::debugLevel = Log::LEVEL_DEBUG;
        // The callback holds a pointer to this fixture, so the logger must not keep using it once
        // the test is over.
        Log::setConsole([this](const std::string& line) { lines.push_back(line); });
        comps::dbmanager::setInstance(nullptr);
        data::models::modelUser::resetClassDefault();
        data::models::modelUser::B = platform::Value();
        data::models::modelUser::isGoogleStore = nullptr;
    }
    void TearDown() override {
        platform::engine().reset();
        comps::dbmanager::setInstance(nullptr);
        data::models::modelUser::resetClassDefault();
        data::models::modelUser::B = platform::Value();
        platform::modules().reset();
        Log::reset();
    }

    static void step(int frames = 1) { platform::engine().stepFrames(frames); }
    static void setWall(double seconds) { platform::engine().clock.setWallSeconds(seconds); }
    static double wall() { return platform::engine().clock.wallSeconds(); }

    // Any part of a line matches, so tests can leave out the wording around it.
    bool logged(const std::string& part) const {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }
    // Counts lines, not occurrences: a line that holds the text twice counts once.
    size_t loggedCount(const std::string& part) const {
        return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.find(part) != std::string::npos;
        }));
    }
};

}  // namespace testdata

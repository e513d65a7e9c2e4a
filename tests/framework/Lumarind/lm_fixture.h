/*
 * Resets the engine and the logger around each test, so that one test's clock, listeners and log
 * level do not reach the next.
 */
#pragma once
// A fresh engine (virtual clock) and a logger whose console is captured.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "framework/Lumarind/lmLog.h"
#include "platform/core/engine.h"

class LogFixture : public ::testing::Test {
protected:
    std::vector<std::string> console;

    void SetUp() override {
        platform::engine().reset();
        Log::reset();
        Log::setConsole([this](const std::string& line) { console.push_back(line); });
        Log::debugLevel = Log::LEVEL_DEBUG;
    }
    void TearDown() override {
        // The console callback captures this fixture, so the logger is reset before the fixture is
        // destroyed.
        Log::reset();
        platform::engine().reset();
    }

    size_t consoleCount(std::string_view part) const {
        size_t n = 0;
        // Adds one per matching line, however often the text occurs in it.
        for (const auto& l : console) n += l.find(part) != std::string::npos;
        return n;
    }
};

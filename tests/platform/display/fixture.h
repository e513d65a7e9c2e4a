/*
 * Gives the display tests a common fixture that resets the engine and display around each test and
 * collects log messages, and a helper that makes a named rectangle.
 */
#pragma once
// A fresh engine and display for each test, with the log captured.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/files.h"
#include "platform/core/log.h"
#include "platform/display/display.h"

namespace displaytest {

class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::engine().reset();
        platform::display::reset();
        platform::setLogSink([this](int level, const std::string& m) { logs.push_back(m); });
    }
    void TearDown() override {
        // The sink captures this, so it is taken out before the fixture goes away, and before the
        // resets, whose messages it would otherwise still collect.
        platform::setLogSink(nullptr);
        platform::display::reset();
        platform::engine().reset();
    }
    // Counts messages, not matches: one that holds part twice counts once.
    int logsContaining(const std::string& part) const {
        int n = 0;
        for (const auto& l : logs)
            if (l.find(part) != std::string::npos) ++n;
        return n;
    }
    std::vector<std::string> logs;
};

inline platform::RectObjectPtr rect(const platform::GroupPtr& parent, double x, double y, double w, double h,
                                    const std::string& name = "") {
    auto r = platform::display::newRect(parent, x, y, w, h);
    r->name = name;
    return r;
}

}  // namespace displaytest

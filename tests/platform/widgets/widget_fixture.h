#pragma once
// A fresh engine and display per test, touches injected through the display's touch input, and a
// recorder of callback events.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/display/display.h"
#include "platform/display/touch.h"
#include "platform/widgets/widgets.h"

namespace widgettest {

using platform::Value;
using platform::display::TouchPhase;

class WidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::engine().reset();
        platform::display::reset();
        platform::setLogSink([this](int, const std::string& m) { logs.push_back(m); });
    }
    void TearDown() override {
        platform::setLogSink(nullptr);
        platform::display::reset();
        platform::engine().reset();
    }

    static bool touch(TouchPhase p, double x, double y, int64_t id = 1) {
        return platform::display::input().touch(p, x, y, id);
    }
    static void frames(int n = 1) { platform::engine().stepFrames(n); }
    // A finger from (x0, y0) to (x1, y1) in `steps` moves, one frame apart, then lifted there
    // (unless lift is false).
    static void drag(double x0, double y0, double x1, double y1, int steps, bool lift = true, int64_t id = 1) {
        touch(TouchPhase::Began, x0, y0, id);
        for (int i = 1; i <= steps; ++i) {
            frames();
            touch(TouchPhase::Moved, x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps, id);
        }
        if (lift) touch(TouchPhase::Ended, x1, y1, id);
    }
    static void tap(double x, double y, int64_t id = 1) {
        touch(TouchPhase::Began, x, y, id);
        touch(TouchPhase::Ended, x, y, id);
    }

    std::vector<std::string> logs;
};

// Collects the phases (or any field) of the events a callback receives.
struct Recorder {
    std::vector<Value> events;
    Value fn(const char* tag = "") {
        return platform::fn([this, tag = std::string(tag)](const platform::Args& a) -> Value {
            Value e = a.empty() ? Value() : a[0];
            if (!tag.empty() && e.isTable()) e.set("_tag", tag);
            events.push_back(e);
            return Value();
        });
    }
    std::vector<std::string> field(const char* key) const {
        std::vector<std::string> out;
        for (const auto& e : events) out.push_back(e[key].toString());
        return out;
    }
    std::vector<std::string> phases() const { return field("phase"); }
    size_t count() const { return events.size(); }
};

}  // namespace widgettest

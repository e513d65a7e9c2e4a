#pragma once
// A fresh headless world for the touch controls: engine on a virtual clock, display, globals,
// module table and input focus, the log captured; recorders of the events a control sends; and an
// application whose frames drive the controls when a test wants real frame times.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/Lumarind/log_capture.h"
#include "platform/app/headless.h"
#include "platform/core/engine.h"
#include "platform/core/modules.h"
#include "platform/display/display.h"
#include "framework/qvl1000/qvGlobals.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "framework/qvl1100/qvApplicationBase.h"
#include "framework/utils/InputFocusManager.h"

namespace touchfx {

// The events of some names dispatched on display objects (or the runtime), in order.
struct EventRecorder {
    std::vector<platform::Value> events;

    void on(const platform::DisplayObjectPtr& obj, const std::string& name) {
        obj->addEventListener(name, [this](const platform::Value& e) {
            events.push_back(e);
            return platform::Value();
        });
    }
    void onRuntime(const std::string& name) {
        platform::runtime().addEventListener(name, [this](const platform::Value& e) {
            events.push_back(e);
            return platform::Value();
        });
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : events) out.push_back(e.get("name").str());
        return out;
    }
    int count(const std::string& name) const {
        int n = 0;
        for (const auto& e : events)
            if (e.get("name").str() == name) ++n;
        return n;
    }
    void clear() { events.clear(); }
};

class TouchWorld : public ::testing::Test {
protected:
    void SetUp() override {
        log = std::make_unique<LogCapture>();
        resetAll();
        headless = std::make_unique<platform::testing::Headless>();
    }
    void TearDown() override {
        if (auto app = qvl1100::APP()) app->destroy();
        headless.reset();
        resetAll();
        log.reset();
    }
    static void resetAll() {
        qvl1000::resetGlobals();
        platform::engine().reset();
        platform::display::reset();
        platform::modules().reset();
        utils::InputFocusManager::reset();
    }

    bool touch(double x, double y, const std::string& phase, int64_t id = 1) {
        return headless->touch(x, y, phase, id);
    }

    // A development application driven by the headless frames (no entry view), started.
    std::shared_ptr<qvl1100::qvApplicationBase> startApp() {
        auto app = qvl1100::qvApplicationBase::create(
            platform::tbl({{"env", 2}, {"delaybegin", true}, {"hideDebugbar", true}}));
        headless->start();
        return app;
    }

    std::unique_ptr<LogCapture> log;
    std::unique_ptr<platform::testing::Headless> headless;
};

}  // namespace touchfx

#pragma once
// A fresh engine, display and focus record for each button test, a frame per millisecond, touches
// injected through the platform's input, and the "click"/"clickend" events a button sent.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/display/display.h"
#include "platform/display/touch.h"
#include "framework/qvl1000/qvGlobals.h"
#include "framework/qvl1000/ui/buttons/qvButtonBase.h"
#include "framework/utils/InputFocusManager.h"

namespace buttontest {

using platform::display::TouchPhase;

struct Heard {
    std::string name;
    double x = 0, y = 0;
    int repeated = -1;  // -1: the event had none
    double time = 0;
    platform::Value selected;
    platform::ObjectPtr target;  // the event's target as the listener saw it
};

class ButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::engine().reset();
        platform::engine().frames.setFps(1000);  // one frame per millisecond
        platform::display::reset();
        utils::InputFocusManager::reset();
        // Something beneath every button, to see which touches pass through.
        under = platform::display::newRect(nullptr, 480, 320, 960, 640);
        under->addEventListener("touch", [this](const platform::Value& e) {
            underPhases.push_back(e.get("phase").str());
            return platform::Value(true);
        });
    }
    void TearDown() override {
        utils::InputFocusManager::reset();
        qvl1000::resetGlobals();
        platform::display::reset();
        platform::engine().reset();
    }

    // Listens to a button's events.
    void listen(const std::shared_ptr<qvl1000::qvButtonBase>& b) {
        for (const char* n : {"click", "clickend"})
            b->ui->addEventListener(n, [this, n](const platform::Value& e) {
                Heard h;
                h.name = n;
                h.x = e.get("x").toNumber();
                h.y = e.get("y").toNumber();
                h.repeated = e.get("repeated").isNumber() ? static_cast<int>(e.get("repeated").toNumber()) : -1;
                h.time = platform::engine().clock.platformMs();
                h.selected = e.get("selected");
                h.target = e.get("target").object();
                heard.push_back(h);
                return platform::Value();
            });
    }

    bool touch(TouchPhase p, double x, double y, int64_t id = 1) {
        return platform::display::input().touch(p, x, y, id);
    }
    void advance(int ms) { platform::engine().stepFrames(ms); }
    double now() const { return platform::engine().clock.platformMs(); }

    int count(const std::string& name) const {
        int n = 0;
        for (const auto& h : heard)
            if (h.name == name) ++n;
        return n;
    }

    platform::RectObjectPtr under;
    std::vector<std::string> underPhases;
    std::vector<Heard> heard;
};

}  // namespace buttontest

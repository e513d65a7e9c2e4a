/*
 * Puts the process-wide engine, display, framework globals and input focus back to a fresh state
 * around each test, so that nothing leaks from one into the next. SetUp resets the engine and the
 * display before joining them, then fills the tuning table; TearDown clears the same state again.
 * A fixture built on this one calls the base SetUp first and the base TearDown last. Time passes
 * when a test calls advance(), which steps whole frames.
 */
#pragma once
// A fresh engine and display on a virtual clock, the tuning table of the test, and the log.

#include <gtest/gtest.h>

#include "framework/Lumarind/log_capture.h"
#include "framework/qvl1000/qvGlobals.h"
#include "framework/utils/InputFocusManager.h"
#include "game/data/models/modelUser.h"
#include "platform/core/engine.h"
#include "platform/display/display.h"
#include "platform/display/touch.h"

struct ToolkitFixture : ::testing::Test {
    LogCapture log;
    void SetUp() override {
        platform::engine().reset();
        platform::display::reset();
        platform::display::attachToEngine();
        qvl1000::resetGlobals();
        utils::InputFocusManager::reset();
        Log::debugLevel = Lumarind::lmLog::LEVEL_DEBUG;
        // Replaces the whole table, so a test adds its own keys after this.
        data::models::modelUser::B = platform::tbl({{"AUDIO_FADE_TIME", 500},
                                                    {"BUTTON_DELAY_TIME", 250},
                                                    {"BUTTON_PRESS_TIME", 80},
                                                    {"BUTTON_CANCEL_TIME", 100},
                                                    {"BUTTON_RELEASE_TIME", 400},
                                                    {"BUTTON_TRANSITION_PRESSED_SCALE", 0.9},
                                                    {"BUTTON_PRESS_DARKENING", 0.75},
                                                    {"ITEM_PURCHASED_POP_TIME", 400},
                                                    {"ITEM_PURCHASED_POP_SCALE", 1.3},
                                                    {"SCROLL_DEADZONE", 20}});
    }
    void TearDown() override {
        data::models::modelUser::B = platform::Value();
        utils::InputFocusManager::reset();
        platform::display::input().reset();
        platform::engine().reset();
        platform::display::reset();
        qvl1000::resetGlobals();
    }
    // Frames of the virtual clock (30 a second) that cover ms.
    static void advance(double ms) {
        // Rounds up to whole frames: 40 ms is 1.2 frames, and 2.199 cuts to 2. Adding 0.999
        // instead of 1 keeps 3000 ms at 90 frames, not 91.
        int frames = static_cast<int>(ms / (1000.0 / 30) + 0.999);
        platform::engine().stepFrames(frames);
    }
    static double now() { return platform::engine().clock.platformMs(); }
};

#pragma once
// A fresh engine, display, text table and modal layer per test; time runs on the virtual clock in
// whole frames, touches go through the display's touch input.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "framework/Lumarind/log_capture.h"
#include "framework/qvl1000/qvGlobals.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/addons/addonDialog.h"
#include "game/comps/dialogs/dialogBase.h"
#include "game/comps/shelf/rewardicon.h"
#include "game/widgets/popups/base.h"
#include "game/widgets/popups/layout.h"
#include "game/widgets/popups/templates.h"
#include "game/widgets/popups/toolkit.h"
#include "game/util/l10n.h"
#include "platform/core/engine.h"
#include "platform/core/files.h"
#include "platform/core/modules.h"
#include "platform/core/runtime.h"
#include "platform/display/content.h"
#include "platform/display/display.h"
#include "platform/display/touch.h"

namespace popuptest {

using platform::arr;
using platform::tbl;
using platform::Value;

class PopupTest : public ::testing::Test {
protected:
    void SetUp() override {
        clean();
        Log::debugLevel = Log::LEVEL_DEBUG;  // the engine's warnings are part of what is tested
        AS().refresh();
        util::l10n::load("en");
        popups::registerStandardHooks();
        comps::rewardicon::registerPart();
    }
    void TearDown() override {
        if (auto r = addons::addonDialog::registry()) {
            for (auto& d : r->dialogs) d->destroyDialog();
            for (auto& d : r->queue) d->destroyDialog();
        }
        for (auto id : listeners_) platform::runtime().removeEventListener(id);
        clean();
    }
    static void clean() {
        addons::addonDialog::reset();
        popups::resetEngine();
        popups::templates::reset();
        popups::kit::clearPlayed();
        util::l10n::reset();
        qvl1000::resetGlobals();
        platform::display::reset();
        platform::engine().reset();
        platform::modules().reset();
        qvl1000::AppSize().forget();
        platform::resetFolders();
    }

    // Runs whole frames covering at least ms of the virtual clock.
    static void run(double ms) { platform::engine().stepFrames(static_cast<int64_t>(std::ceil(ms * 30 / 1000)) + 1); }
    static double transitionTime() { return popups::kit::tuning("POPUP_TRANSITION_TIME"); }
    // Long enough for any opening or closing transition to end.
    static void settle() { run(std::max(transitionTime(), popups::kit::tuning("BUTTON_RELEASE_TIME")) + 100); }

    static void tap(double x, double y) {
        platform::display::input().touch(platform::display::TouchPhase::Began, x, y, 1);
        platform::display::input().touch(platform::display::TouchPhase::Ended, x, y, 1);
    }
    static platform::Bounds screenBox(const platform::DisplayObject& obj) { return obj.contentBounds(); }
    static void tapOn(const platform::DisplayObject& obj) {
        auto b = screenBox(obj);
        tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
    }
    // Presses and releases a button of the popup's row and lets the release run out.
    static void press(const popups::PopupPtr& p, const std::string& name) {
        auto b = p->button(name);
        ASSERT_TRUE(b) << name;
        tapOn(*b);
    }

    // Names of the runtime events of a kind, in order.
    void listen(const std::string& name, std::vector<Value>* into) {
        listeners_.push_back(platform::runtime().addEventListener(name, [into](const Value& e) -> Value {
            into->push_back(e);
            return {};
        }));
    }
    static size_t countPlayed(const std::string& name) {
        size_t n = 0;
        for (const auto& s : popups::kit::played()) n += s == name;
        return n;
    }
    static size_t layerSize() { return popups::activeLayer()->numChildren(); }
    static size_t queueSize() { return popups::queueLayer()->numChildren(); }

    static popups::PopupPtr ok(const std::string& title, Value extra = Value()) {
        Value a = tbl({{"title", tbl({{"text", title}})}, {"body", tbl({{"text", "Body of " + title}})}});
        if (extra.isTable()) extra.table()->forEach([&](const Value& k, const Value& v) { a.set(k, v); });
        return popups::openTemplate("Ok", a);
    }

    LogCapture log;
    std::vector<platform::ListenerId> listeners_;
};

}  // namespace popuptest

#pragma once
// A fresh engine, display, module table and globals for each framework test, the log captured,
// and test views that write what happens to them into one journal.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/Lumarind/log_capture.h"
#include "platform/core/engine.h"
#include "platform/core/modules.h"
#include "platform/display/display.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/qvApplicationShared.h"
#include "framework/qvl1000/qvGlobals.h"
#include "framework/qvl1000/ui/qvViewBase.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "framework/qvl1100/qvApplicationBase.h"
#include "support/fresh_start.h"

namespace fwtest {

// What happened, in order: "built:A", "A:OFF>START", "update:A", "destroyed:A", ...
inline std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}

inline int countOf(const std::string& entry) {
    int n = 0;
    for (const auto& e : journal())
        if (e == entry) ++n;
    return n;
}

inline int indexOf(const std::string& entry) {
    const auto& j = journal();
    for (size_t i = 0; i < j.size(); ++i)
        if (j[i] == entry) return static_cast<int>(i);
    return -1;
}

// A view that journals; holdStart / holdStop (options) make it run an entry / exit of its own,
// ended by the test with startDone / stopDone.
class TestView : public qvl1000::qvViewBase {
public:
    bool holdStart = false, holdStop = false;
    int updates = 0;
    platform::Value options;

    void init(const platform::Value& o) override {
        qvl1000::qvViewBase::init(o);
        options = o;
        holdStart = o.get("holdStart").toBool();
        holdStop = o.get("holdStop").toBool();
        journal().push_back("built:" + name);
    }
    void update() override {
        ++updates;
        journal().push_back("update:" + name);
        qvl1000::qvViewBase::update();
    }

protected:
    bool onStart() override { return holdStart; }
    bool onStop() override { return holdStop; }
    void teardown() override {
        journal().push_back("destroyed:" + name);
        qvl1000::qvViewBase::teardown();
    }
};

// The module path of a test view named `name`.
inline std::string viewPath(const std::string& name) { return "test.views." + name; }

inline void registerTestView(const std::string& name) {
    qvl1000::classes().add(viewPath(name), [name](const platform::Value& o) -> std::shared_ptr<qvl1000::qvClassBase> {
        auto v = std::make_shared<TestView>();
        v->name = name;
        v->init(qvl1000::qvClassBase::asRecord(o));
        return v;
    });
}

class FrameworkTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetWorld();
        log = std::make_unique<LogCapture>();
        qvl1000::appshared::registerFrameworkClasses();
        for (const char* n : {"A", "B", "C", "D", "E", "P"}) registerTestView(n);
        stateListener = platform::runtime().addEventListener(qvl1000::qvViewBase::STATE_EVENT, [](const platform::Value& e) {
            auto v = e.get("target").as<qvl1000::qvViewBase>();
            journal().push_back((v ? v->name : std::string("?")) + ":" + e.get("old").str() + ">" + e.get("new").str());
            return platform::Value();
        });
    }
    void TearDown() override {
        if (auto app = qvl1100::APP()) app->destroy();
        log.reset();
        resetWorld();
    }
    static void resetWorld() {
        testsupport::resetEngine();
        journal().clear();
    }

    // Views entered so far, in order.
    static std::vector<std::string> built() {
        std::vector<std::string> out;
        for (const auto& e : journal())
            if (e.rfind("built:", 0) == 0) out.push_back(e.substr(6));
        return out;
    }

    static void frames(int n) { platform::engine().stepFrames(n); }
    static double now() { return platform::engine().clock.platformMs(); }

    std::unique_ptr<LogCapture> log;
    platform::ListenerId stateListener = 0;
};

}  // namespace fwtest

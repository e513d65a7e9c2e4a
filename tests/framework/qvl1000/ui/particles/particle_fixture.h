#pragma once
// A fresh engine, display, module table and globals for each particle and layer test, an
// application object whose frame clock the test drives, the log captured, and a random generator
// that answers from a script and records every draw.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "framework/Lumarind/log_capture.h"
#include "platform/core/engine.h"
#include "platform/core/modules.h"
#include "platform/display/display.h"
#include "platform/physics/physics.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/addons/qvAppFields.h"
#include "framework/qvl1000/qvApplicationShared.h"
#include "framework/qvl1000/qvGlobals.h"
#include "framework/qvl1000/qvServices.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "framework/qvl1100/qvApplicationBase.h"
#include "support/fresh_start.h"

namespace ptest {

// Answers u from the script in turn (0 once it runs out, or `fallback`), and records each draw
// as "u", "n:<n>" or "a,b".
struct ScriptedRandom : qvl1000::RandomGenerator {
    std::vector<double> script;
    size_t next = 0;
    double fallback = 0;
    std::vector<std::string> draws;

    double u() { return next < script.size() ? script[next++] : fallback; }
    double random() override {
        draws.push_back("u");
        return u();
    }
    double random(double n) override {
        draws.push_back("n:" + num(n));
        return std::floor(n * u()) + 1;
    }
    double random(double a, double b) override {
        draws.push_back(num(a) + "," + num(b));
        return std::floor(u() * (b - a + 1)) + a;
    }
    void randomseed(double) override {}
    double scurr() const override { return 0; }
    static std::string num(double v) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", v);
        return buf;
    }
};

class ParticleTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetWorld();
        log = std::make_unique<LogCapture>();
        qvl1000::AppSize().refresh();  // as the game does at start
        qvl1000::appshared::registerFrameworkClasses();
        rng = std::make_shared<ScriptedRandom>();
        qvl1000::services().rng = rng;
        app = qvl1100::qvApplicationBase::create(platform::tbl({{"delaybegin", true}}));
    }
    void TearDown() override {
        if (auto a = qvl1100::APP()) a->destroy();
        app.reset();
        platform::physics::world().reset();
        qvl1000::resetServices();
        log.reset();
        resetWorld();
    }
    static void resetWorld() {
        testsupport::resetEngine();
    }

    // The application's frame at that time: fdiff from the previous one, then its updaters.
    void frameAt(double ms) { app->frameStep(ms); }
    // The next update of anything reading the frame clock sees this many seconds.
    void setDt(double seconds) { app->fdiff = seconds; }
    void setGravity(double g) { qvl1000::setAppField(app, "gravity", g); }

    std::unique_ptr<LogCapture> log;
    std::shared_ptr<ScriptedRandom> rng;
    std::shared_ptr<qvl1100::qvApplicationBase> app;
};

}  // namespace ptest

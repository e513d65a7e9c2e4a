// The older application base: where it differs from the qvl1100 one.
#include <gtest/gtest.h>

#include "framework/qvl1000/addons/qvAddons.h"
#include "framework/qvl1000/qvApplicationBase.h"
#include "framework/qvl1100/fixture.h"

using platform::tbl;
using platform::Value;
using qvl1000::qvApplicationBase;

namespace {

using S = std::vector<std::string>;

class OldAppTest : public fwtest::FrameworkTest {
protected:
    // The app goes before the base fixture's teardown, while what the fixture set up is still
    // there. The check covers a test that made no app.
    void TearDown() override {
        if (app) app->destroy();
        app.reset();
        fwtest::FrameworkTest::TearDown();
    }
    std::shared_ptr<qvApplicationBase> make(Value options) {
        app = qvApplicationBase::create(options);
        return app;
    }
    // Two frames follow the jump so that the transition can run before the next step of a test.
    void enter(const std::string& n) {
        app->gotoView(fwtest::viewPath(n));
        frames(2);
    }
    S historyPaths() const {
        S out;
        // Keeps the part after the last dot, "x.y.A" giving "A". Without a dot rfind gives npos,
        // and npos + 1 wraps to 0, so the whole path stays.
        for (const auto& e : app->history) out.push_back(e.path.substr(e.path.rfind('.') + 1));
        return out;
    }
    std::shared_ptr<qvApplicationBase> app;
};

TEST_F(OldAppTest, EntersAtOnceAndRunsFramesWithoutAStartEvent) {
    make(tbl({{"entry", fwtest::viewPath("A")}}));
    EXPECT_EQ(built(), S{"A"});  // during init
    EXPECT_EQ(app->stateName, "run");
    EXPECT_EQ(qvl1000::global("APP"), Value(app));
    frames(1);
    // One frame is 1000 / 30, about 33.33 ms.
    EXPECT_NEAR(app->idiff, 1000.0 / 30, 1e-9);
    EXPECT_EQ(fwtest::countOf("update:A"), 1);  // the transition updates it
    frames(1);
    // The transition stands in the view's place until it reports, so the cast gives a TestView
    // only once it has.
    auto view = std::dynamic_pointer_cast<fwtest::TestView>(app->view);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->name, "A");
}

TEST_F(OldAppTest, SecondInitReturnsAtOnce) {
    make(tbl({{"entry", fwtest::viewPath("A")}}));
    app->init(tbl({{"entry", fwtest::viewPath("B")}, {"env", 2}}));
    EXPECT_EQ(built(), S{"A"});
    // env would be 2 had the second call read its options.
    EXPECT_EQ(app->env, 0);
}

TEST_F(OldAppTest, DebugBarInsideUiWheneverInDevelopment) {
    // hideDebugbar is given on purpose: the bar has to appear in spite of it.
    make(tbl({{"entry", fwtest::viewPath("A")}, {"env", 2}, {"hideDebugbar", true}}));
    ASSERT_TRUE(app->dbgt);
    EXPECT_EQ(app->dbgt->ui->parent(), app->group());
}

TEST_F(OldAppTest, EachAddonIsLogged) {
    int applied = 0;
    qvl1000::registerAddon("test.addons.old", [&](const std::shared_ptr<qvl1000::qvClassBase>&, const Value&) { ++applied; });
    make(tbl({{"entry", fwtest::viewPath("A")}, {"env", 1}, {"addons", platform::arr({"test.addons.old"})}}));
    EXPECT_EQ(applied, 1);
    EXPECT_TRUE(log->has("Applying addon: \"test.addons.old\""));
    // The addon's function holds the local count by reference, so it must leave the registry
    // before the test returns.
    qvl1000::unregisterAddon("test.addons.old");
}

TEST_F(OldAppTest, UnpauseOnlyClearsThePause) {
    make(tbl({{"entry", fwtest::viewPath("A")}}));
    frames(2);
    app->pauseGame();
    double t = app->time;
    // The clock moves 1000 ms during the pause. unpauseGame leaves app->time as it was, and the
    // next frame's idiff takes in that whole stretch plus its own step, hence more than 1000.
    platform::engine().clock.advance(1000);
    app->unpauseGame();
    EXPECT_FALSE(app->gpause);
    EXPECT_EQ(app->time, t);
    frames(1);
    EXPECT_GT(app->idiff, 1000);  // the time away counts
}

TEST_F(OldAppTest, HistoryKeepsRepeatsAndPrevTakesTheEntryBelow) {
    make(tbl({{"entry", fwtest::viewPath("A")}}));
    frames(2);
    enter("B");
    enter("B");
    EXPECT_EQ(historyPaths(), (S{"A", "B", "B"}));
    fwtest::journal().clear();
    app->gotoView("PREV");
    // From A, B, B the top entry goes and the B below it is built anew, leaving A, B.
    EXPECT_EQ(built(), S{"B"});  // the entry below the top: B again, no skipping
    EXPECT_EQ(historyPaths(), (S{"A", "B"}));
    frames(2);
    app->gotoView("PREV");
    frames(2);
    EXPECT_EQ(historyPaths(), S{"A"});
    fwtest::journal().clear();
    app->gotoView("PREV");  // nothing below: silently nothing
    EXPECT_TRUE(built().empty());
    EXPECT_FALSE(log->has("PREV("));
}

TEST_F(OldAppTest, OldViewIsTheFrameTarget) {
    make(tbl({{"entry", fwtest::viewPath("A")}}));
    // Before A's transition reported, the frame target is the transition: no view is stopped.
    app->gotoView(fwtest::viewPath("B"));
    EXPECT_EQ(fwtest::countOf("A:ON>STOP"), 0);
    // After these frames B's transition has reported and B is the frame target, so leaving for C
    // stops B once.
    frames(3);
    ASSERT_TRUE(std::dynamic_pointer_cast<fwtest::TestView>(app->view));
    fwtest::journal().clear();
    app->gotoView(fwtest::viewPath("C"));
    EXPECT_EQ(fwtest::countOf("B:ON>STOP"), 1);  // whichever view reported last
}

}  // namespace

// The view base's state machine and its events.
#include <gtest/gtest.h>

#include "framework/qvl1100/fixture.h"

using platform::tbl;
using platform::Value;
using qvl1000::qvViewBase;

namespace {

class ViewBaseTest : public fwtest::FrameworkTest {};

// The name "V" is what ties the journal to this view: changes() keeps the entries starting with
// "V:", and the destroy test counts "destroyed:V".
std::shared_ptr<fwtest::TestView> makeView(const Value& options = {}) {
    auto v = std::make_shared<fwtest::TestView>();
    v->name = "V";
    v->init(qvl1000::qvClassBase::asRecord(options));
    return v;
}

// Moves a view to a state through the machine.
void bring(qvViewBase& v, const std::string& state) {
    // Walks the states in order and returns at the one asked for; "STOP" falls through to the last
    // call. It needs a view made with holdStart and holdStop, since without them start() would
    // already have reached ON before "START" is compared.
    if (state == "OFF") return;
    v.start();
    if (state == "START") return;
    v.startDone();
    if (state == "ON") return;
    v.stop();
}

// Keeps the state changes of the view and drops its name, so "V:OFF>START" becomes "OFF>START".
// Entries such as "destroyed:V" are left out because the prefix must be at position 0.
std::vector<std::string> changes() {
    std::vector<std::string> out;
    for (const auto& e : fwtest::journal())
        if (e.rfind("V:", 0) == 0) out.push_back(e.substr(2));
    return out;
}

struct MachineCase {
    const char* from;
    const char* call;
    // Empty when the call must be ignored in that state; the expected end state then equals the
    // starting one.
    std::vector<std::string> events;  // what the call dispatches
    const char* to;
};

class ViewMachineTest : public fwtest::FrameworkTest, public ::testing::WithParamInterface<MachineCase> {};

TEST_P(ViewMachineTest, EachCallMovesOnlyFromItsState) {
    const MachineCase& c = GetParam();
    // Both holds are needed so that START and STOP last until startDone() or stopDone() is called
    // by hand.
    auto v = makeView(tbl({{"holdStart", true}, {"holdStop", true}}));
    bring(*v, c.from);
    ASSERT_EQ(v->viewState, c.from);
    // Forgets the changes made by bring(), so that only those of the call under test are compared.
    fwtest::journal().clear();
    std::string call = c.call;
    if (call == "start") v->start();
    else if (call == "startDone") v->startDone();
    else if (call == "stop") v->stop();
    else v->stopDone();
    EXPECT_EQ(changes(), c.events);
    EXPECT_EQ(v->viewState, c.to);
}

using S = std::vector<std::string>;
// Four states times four calls. Just one call moves each state: start from OFF, startDone from
// START, stop from ON, stopDone from STOP. The other twelve rows expect silence and no move.
INSTANTIATE_TEST_SUITE_P(
    States, ViewMachineTest,
    ::testing::Values(MachineCase{"OFF", "start", S{"OFF>START"}, "START"}, MachineCase{"OFF", "startDone", S{}, "OFF"},
                      MachineCase{"OFF", "stop", S{}, "OFF"}, MachineCase{"OFF", "stopDone", S{}, "OFF"},
                      MachineCase{"START", "start", S{}, "START"}, MachineCase{"START", "startDone", S{"START>ON"}, "ON"},
                      MachineCase{"START", "stop", S{}, "START"}, MachineCase{"START", "stopDone", S{}, "START"},
                      MachineCase{"ON", "start", S{}, "ON"}, MachineCase{"ON", "startDone", S{}, "ON"},
                      MachineCase{"ON", "stop", S{"ON>STOP"}, "STOP"}, MachineCase{"ON", "stopDone", S{}, "ON"},
                      MachineCase{"STOP", "start", S{}, "STOP"}, MachineCase{"STOP", "stop", S{}, "STOP"},
                      MachineCase{"STOP", "startDone", S{}, "STOP"}, MachineCase{"STOP", "stopDone", S{"STOP>OFF"}, "OFF"}));

TEST_F(ViewBaseTest, WithoutHooksStartAndStopFinishBeforeReturning) {
    auto v = makeView();
    v->start();
    EXPECT_EQ(changes(), (S{"OFF>START", "START>ON"}));
    EXPECT_EQ(v->viewState, "ON");
    v->stop();
    // The journal was not cleared after start(), so the first two changes are still at its head.
    EXPECT_EQ(changes(), (S{"OFF>START", "START>ON", "ON>STOP", "STOP>OFF"}));
}

TEST_F(ViewBaseTest, StateEventCarriesTargetOldAndNew) {
    std::vector<Value> seen;
    platform::runtime().addEventListener("viewStateChange", [&](const Value& e) {
        seen.push_back(e);
        return Value();
    });
    auto v = makeView();
    // setState takes a name outside the four machine states and still sends the event, with OFF as
    // the old state.
    v->setState("CUSTOM");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].get("target").object(), v);
    EXPECT_EQ(seen[0].get("old").str(), "OFF");
    EXPECT_EQ(seen[0].get("new").str(), "CUSTOM");
}

TEST_F(ViewBaseTest, InitializationEventComesBeforeTheDerivedInitGoesOn) {
    class Late : public qvViewBase {
    public:
        bool ready = false;
        void init(const Value& o) override {
            qvViewBase::init(o);
            ready = true;
        }
    };
    int calls = 0;
    // Starts as true, so the false expected below has to come from the listener.
    bool readyWhenSeen = true;
    platform::runtime().addEventListener("evtViewInitialization", [&](const Value& e) {
        ++calls;
        auto v = e.get("view").as<Late>();
        readyWhenSeen = v && v->ready;
        return Value();
    });
    // The listener must be in place before this, because the event goes out while make() is still
    // running init.
    auto v = qvl1000::qvClassBase::make<Late>();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(readyWhenSeen);
    EXPECT_TRUE(v->ready);
}

TEST_F(ViewBaseTest, ListenerDestroyingTheViewMidChangeIsSafe) {
    std::shared_ptr<fwtest::TestView> v = makeView();
    platform::runtime().addEventListener("viewStateChange", [&](const Value& e) {
        // start() passes through START and ON, so the view outlives it. stop() goes on to OFF, and
        // there the listener destroys the view while stop() is still on the stack.
        if (e.get("new").str() == "OFF" && v) {
            v->destroy();
            v.reset();  // the last holder goes inside the change
        }
        return Value();
    });
    // A plain pointer does not keep the view alive, so the reset in the listener gives up the
    // test's last hold on it.
    auto* raw = v.get();
    v->start();
    raw->stop();
    EXPECT_EQ(v, nullptr);
    EXPECT_EQ(fwtest::countOf("destroyed:V"), 1);
}

}  // namespace

// The slide button: each click flips the knob and reports the side's value; in end-click mode a
// press and a release of different touches do nothing; a disabled button never changes.

#include <gtest/gtest.h>

#include "game/dialogs/app_fixture.h"
#include "game/comps/hud/slidebutton.h"

namespace {

using platform::tbl;
using platform::Value;

struct SlideButtonTest : testdialogs::AppFixture {
    bool startsInCare() const override { return false; }
    static Value ev(const char* phase, int64_t id) { return tbl({{"phase", phase}, {"id", id}, {"x", 0}, {"y", 0}}); }
};

TEST_F(SlideButtonTest, ClicksFlipTheKnobAndReportTheSidesValue) {
    struct C {
        bool endclick, enabled;
        std::vector<std::pair<const char*, int64_t>> touches;
        std::vector<double> values;  // reported, in order
    } cases[] = {
        {false, true, {{"began", 1}, {"ended", 1}, {"began", 2}}, {5, 2}},
        {true, true, {{"began", 1}, {"ended", 2}}, {}},
        {true, true, {{"began", 1}, {"ended", 1}}, {5}},
        {false, false, {{"began", 1}, {"began", 2}}, {}},
    };
    for (auto& c : cases) {
        auto b = comps::slidebutton::create(tbl({{"left", 2}, {"right", 5}, {"endclick", c.endclick}, {"enabled", c.enabled}}));
        std::vector<double> got;
        b->ui->addEventListener("click", [&](const Value& e) -> Value {
            got.push_back(e["value"].toNumber());
            return {};
        });
        EXPECT_EQ(b->value.toNumber(), 2);
        for (auto& [ph, id] : c.touches) b->onClick(ev(ph, id));
        EXPECT_EQ(got, c.values);
        if (!c.values.empty()) EXPECT_EQ(b->value.toNumber(), c.values.back());
        else EXPECT_EQ(b->value.toNumber(), 2);
        b->destroy();
    }
}

}  // namespace

// The navigation helpers on the started game: the stop-recording count is kept in the local
// settings, the online name comes from the user record, and without a screen recorder leaving a
// scene asks nothing.
#include "app_fixture.h"
#include "game/uiservices/navHelpers.h"

namespace testdialogs {
namespace {

namespace nh = util::navHelpers;

struct NavDefaultsTest : AppFixture {
    bool startsInCare() const override { return false; }
    void TearDown() override {
        nh::resetNav();
        AppFixture::TearDown();
    }
};

TEST_F(NavDefaultsTest, CountNameAndRecorderComeFromTheGame) {
    nh::resetNav();
    nh::Nav& n = nh::nav();
    EXPECT_FALSE(n.recording()) << "no screen recorder in this build";
    EXPECT_EQ(n.confirmCount(), 0) << "absent counts as 0";
    n.setConfirmCount(2);
    EXPECT_EQ(app->manager->getLSItem("recordingConfirmationDisplayCount").toNumber(), 2);
    EXPECT_EQ(n.confirmCount(), 2);

    std::vector<Value> went;
    n.showLoad = [](std::function<void()> shown) { shown(); };
    n.gotoView = [&](const std::string&, const Value& o) { went.push_back(o); };
    Value record = user()->data;
    ASSERT_TRUE(record.isTable());
    struct Case {
        const char* name;
        bool registers;
    } cases[] = {{"Pip", false}, {"", true}};
    for (const auto& c : cases) {
        if (!record["nestara"].isTable()) record.set("nestara", tbl({}));
        record["nestara"].set("userName", c.name);
        EXPECT_EQ(n.userName(), c.name);
        nh::gotoNestara(tbl({{"keep", 1}}));
        ASSERT_FALSE(went.empty());
        EXPECT_EQ(went.back()["register"], Value(c.registers)) << c.name;
        EXPECT_EQ(went.back()["keep"], Value(1));
    }
    EXPECT_EQ(n.confirmCount(), 2) << "no question, so no count";
    EXPECT_FALSE(popups::getActivePopup());
}

}  // namespace
}  // namespace testdialogs

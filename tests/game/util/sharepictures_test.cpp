#include "game/util/sharePictures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/data/data_fixture.h"
#include "platform/display/display.h"

using platform::Value;
namespace sp = util::sharePictures;

namespace {

struct ShareTest : testdata::DataFixture {
    std::vector<std::string> saved;
    std::vector<Value> shared, events;
    void SetUp() override {
        DataFixture::SetUp();
        platform::display::reset();
        sp::resetServices();
        sp::Services& s = sp::services();
        s.friendCode = [] { return std::string("AB12CD"); };
        s.save = [this](const platform::GroupPtr&, const std::string& f) {
            saved.push_back(f);
            return true;
        };
        s.share = [this](const Value& o) {
            shared.push_back(o);
            return true;
        };
        s.hideLoad = [] {};
        s.analytics = [this](const std::string& e, const Value& d) { events.push_back(platform::tbl({{"event", Value(e)}, {"data", d}})); };
    }
    void TearDown() override {
        sp::resetServices();
        platform::display::reset();
        DataFixture::TearDown();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            platform::engine().clock.advance(50);
            platform::engine().timers.step(platform::engine().clock.platformMs());
        }
    }
    void answer(const char* action) { shared.back()["listener"].call({platform::tbl({{"action", Value(action)}})}); }
};

TEST_F(ShareTest, ADoublePressSharesOnce) {
    EXPECT_TRUE(sp::shareReferralCodeNative(platform::tbl({{"view", Value("vAdoption")}})));
    EXPECT_FALSE(sp::shareReferralCodeNative(platform::tbl({{"view", Value("vAdoption")}})));
    frames(3);
    EXPECT_EQ(saved, (std::vector<std::string>{sp::kReferral}));
    ASSERT_EQ(shared.size(), 1u);
    EXPECT_EQ(shared[0]["image"]["filename"], Value(sp::kReferral));
    EXPECT_EQ(shared[0]["image"]["baseDir"], Value("documents"));
    EXPECT_FALSE(shared[0]["message"].str().empty());
    EXPECT_TRUE(sp::waitingForShareSheet());
    answer("sent");
    EXPECT_FALSE(sp::waitingForShareSheet());
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["data"]["sent"], Value(true));
    EXPECT_EQ(events[0]["data"]["view"], Value("vAdoption"));
}

TEST_F(ShareTest, ACancelledShareReportsNotSent) {
    sp::shareReferralCodeNative(platform::tbl({{"view", Value("vShelf")}}));
    frames(3);
    answer("cancelled");
    EXPECT_EQ(events[0]["data"]["sent"], Value(false));
    EXPECT_TRUE(sp::shareReferralCodeNative(platform::tbl()));  // the next share may start
}

TEST_F(ShareTest, AnUnsavedPictureStillSharesTheText) {
    sp::services().save = [](const platform::GroupPtr&, const std::string&) { return false; };
    sp::shareReferralCodeNative(platform::tbl());
    frames(3);
    ASSERT_EQ(shared.size(), 1u);
    EXPECT_TRUE(shared[0]["image"].isNil());
}

}  // namespace

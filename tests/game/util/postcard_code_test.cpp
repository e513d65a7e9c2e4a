// The camera's postcard prints the player's own friend code after "My friend code:", also before
// the player has signed up to the online world (no user name there yet).
#include <gtest/gtest.h>

#include "game/data/models/user_fixture.h"
#include "game/uiservices/screencapture.h"

namespace {

struct PostcardCode : testdata::UserFixture {};

TEST_F(PostcardCode, ThePostcardPrintsTheSessionUsersOwnCode) {
    struct Case {
        const char* what;
        bool signedUp;
    } cases[] = {{"not signed up", false}, {"signed up", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.signedUp) user->data.set("nestara", platform::tbl({{"userName", "rosa"}}));
        const std::string own = user->getReferralFriendCode();
        ASSERT_FALSE(own.empty());
        EXPECT_EQ(util::screencapture::friendCode(), own);
    }
}

}  // namespace

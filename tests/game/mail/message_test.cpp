// One message on the running game: gifts are given once and saved, a pinned message cannot be
// deleted, and a declined invitation is remembered before it goes.
#include "game/mail/mail_fixture.h"

#include "game/comps/rewardicon.h"
#include "game/online/codeEntries.h"
#include "game/popups/codeEntry.h"
#include "game/views/vMailboxMessage.h"
#include "game/widgets/button.h"

namespace {

using namespace testmail;
using game::views::vMailboxMessage;

struct Message : MailFixture {
    std::shared_ptr<vMailboxMessage> openMessage(const Value& m) {
        open("views.vMailbox");
        open("views.vMailboxMessage", tbl({{"message", m}}));
        return scene<vMailboxMessage>();
    }
};

TEST_F(Message, AGiftIsGivenOnceAndKeptCollected) {
    struct Case {
        const char* what;
        Value quantity;
        double coinsGiven;
    } cases[] = {{"five coins", 5, 5}, {"no quantity gives one", Value(), 1}};
    for (const auto& c : cases) {
        user()->data.set("messages", platform::arr({}));
        Value gift = tbl({{"item", "coins"}});
        if (!c.quantity.isNil()) gift.set("quantity", c.quantity);
        Value m = message("news", c.what, tbl({{"items", platform::arr({gift})}}));
        const double before = user()->getCoins();
        auto v = openMessage(user()->data["messages"][1]);
        ASSERT_TRUE(v) << c.what;
        ASSERT_EQ(v->gifts.size(), 1u) << c.what;
        ASSERT_TRUE(v->gifts[0].icon) << c.what;
        tapOn(*v->gifts[0].icon->group());
        run(200);
        // A second tap, and a direct second call, give nothing more.
        v->collectGift(0);
        EXPECT_EQ(user()->getCoins(), before + c.coinsGiven) << c.what;
        EXPECT_TRUE(v->accepted) << c.what;
        EXPECT_EQ(v->gifts[0].label->text(), L("MESSAGE_GIFT_COLLECTED")) << c.what;
        const Value file = saved();
        EXPECT_EQ(file["user"]["coins"].toNumber(-1), before + c.coinsGiven) << c.what;
        EXPECT_EQ(file["user"]["messages"][1]["items"][1]["collected"].toNumber(0), 1) << c.what;
        // Opened again: collected, nothing to tap.
        v = openMessage(user()->data["messages"][1]);
        ASSERT_TRUE(v && v->gifts.size() == 1u) << c.what;
        EXPECT_FALSE(v->gifts[0].icon) << c.what;
        EXPECT_EQ(v->gifts[0].label->text(), L("MESSAGE_GIFT_COLLECTED")) << c.what;
        EXPECT_FALSE(v->accepted) << c.what;
        EXPECT_EQ(user()->getCoins(), before + c.coinsGiven) << c.what;
    }
}

TEST_F(Message, APinnedMessageHasNoDeleteButtonAndOthersDoAndGo) {
    Value pinned = message("news", "pinned", tbl({{"stickied", 1}}));
    Value plain = message("news", "plain");
    auto v = openMessage(pinned);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->message["subject"].str(), "pinned");
    EXPECT_FALSE(v->bdelete);
    v = openMessage(plain);
    ASSERT_TRUE(v && v->bdelete);
    tapOn(*v->bdelete);
    run(1500);
    EXPECT_EQ(user()->data["messages"].length(), 1u);
    EXPECT_EQ(user()->data["messages"][1]["subject"].str(), "pinned");
    // The mailbox and the message share one tier: deleting leaves for where the mailbox was opened from.
    EXPECT_EQ(app->getCurrentView()->name, "vNhood");
}

TEST_F(Message, TheScrollArrowsFollowTheListButNeverShowForAGoldenEggReferral) {
    std::string longText;
    for (int i = 0; i < 40; ++i) longText += "A line of a long letter about eggs and baskets.\n";
    struct Case {
        const char* type;
        bool arrows;
    } cases[] = {{"news", true}, {"golden egg referral", false}};
    for (const auto& c : cases) {
        user()->data.set("messages", platform::arr({}));
        if (std::string(c.type) == "news") {
            message("news", "long", tbl({{"content", longText}}));
        } else {
            user()->generateGoldenEggReferralMail();
            user()->data["messages"][1].set("content", longText);
        }
        auto v = openMessage(user()->data["messages"][1]);
        ASSERT_TRUE(v && v->scrolldown && v->scrollup) << c.type;
        run(200);
        EXPECT_EQ(v->scrolldown->isVisible(), c.arrows) << c.type;
        EXPECT_FALSE(v->scrollup->isVisible()) << c.type << ": at the top";
        v->scrollview->scrollToPosition(0, -400, 0);
        run(200);
        EXPECT_EQ(v->scrollup->isVisible(), c.arrows) << c.type;
    }
}

// The three code bodies open their code entries (online/codeEntries) from their OK buttons.
TEST_F(Message, EachCodeBodyOpensItsEntry) {
    struct Case {
        const char* type;
        std::function<void()> make;
        const char* body;
    } cases[] = {
        {"transfer", [this] { user()->generateTransferMail(); }, "transfer"},
        {"referral intro", [this] { user()->generateReferralIntroMail(); }, "referral"},
        {"golden egg referral", [this] { user()->generateGoldenEggReferralMail(); }, "golden"},
    };
    for (const auto& c : cases) {
        closePopups();
        user()->data.set("messages", platform::arr({}));
        c.make();
        auto v = openMessage(user()->data["messages"][1]);
        ASSERT_TRUE(v && v->baccept) << c.type;
        EXPECT_EQ(v->bodyKind, c.body);
        auto before = online::codeEntries::current();
        tapOn(*v->baccept);
        run(800);
        EXPECT_TRUE(online::codeEntries::current() && online::codeEntries::current() != before) << c.type;
    }
}

TEST_F(Message, ADeletedInvitationIsDeclinedBeforeItGoes) {
    user()->generateInvitation(tbl({{"egg", tbl({{"_id", "e7"}, {"name", "Sprinkles"}, {"eggtype", "sugar"}, {"status", "idle"}})},
                                    {"username", "Hollyhock"},
                                    {"multiplayerId", 7},
                                    {"activityFeed", platform::arr({})},
                                    {"currentUser", "Hollyhock"}}));
    ASSERT_EQ(user()->data["messages"].length(), 1u);
    auto v = openMessage(user()->data["messages"][1]);
    ASSERT_TRUE(v && v->bdelete);
    tapOn(*v->bdelete);
    run(1500);
    EXPECT_EQ(user()->data["messages"].length(), 0u);
    const Value declined = saved()["user"]["declinedInvites"];
    ASSERT_EQ(declined.length(), 1u);
    EXPECT_EQ(declined[1]["UN"].str(), "Hollyhock");
    EXPECT_EQ(declined[1]["CEID"].toNumber(0), 7);
    const Value sentDecline = lastSent("acceptmultiplayerinvite");
    EXPECT_EQ(sentDecline["accept"].toString(""), "false");
    EXPECT_EQ(sentDecline["UN"].toString(""), "Hollyhock");
}

}  // namespace

// One message on the running game: gifts are given once and saved, a pinned message cannot be
// deleted, and a declined invitation is remembered before it goes.
#include "game/mail/mail_fixture.h"

#include "game/addons/addonDialog.h"
#include "game/comps/dialogs/dialogSocialRegistration.h"
#include "game/comps/shelf/rewardicon.h"
#include "game/online/client.h"
#include "game/online/codeEntries.h"
#include "game/popups/codeEntry.h"
#include "game/util/l10n.h"
#include "game/views/online/vMailbox.h"
#include "game/views/online/vMailboxMessage.h"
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
    // The golden-egg message's OK, the code typed into its popup and the popup's OK (or cancel).
    void enterEggCode(const std::string& code, bool cancel = false) {
        user()->data.set("messages", platform::arr({}));
        user()->generateGoldenEggReferralMail();
        auto v = openMessage(user()->data["messages"][1]);
        ASSERT_TRUE(v && v->baccept);
        tapOn(*v->baccept);
        run(800);
        auto c = std::dynamic_pointer_cast<popups::codeEntry::CodePopup>(online::codeEntries::current());
        ASSERT_TRUE(c && c->field && c->popup);
        c->field->setText(code);
        c->onInput(tbl({{"phase", "editing"}, {"text", code}, {"oldText", ""}}));
        tapOn(*c->popup->button(cancel ? "cancel" : "ok"));
        run(1500);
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

namespace {

// The referral egg's road from its mailbox message, every answer: the code in capitals is sent in
// lower case; a referral egg is kept for the nursery and "accepted" leads an unnamed player to the
// hub's sign-up (on to the nursery), a named one to the nursery; a success without one, or the
// player's own egg (no request then), is rejected with two buttons; an outdated client and a failed
// request say so; nothing is kept on a failure. No case leaves the player under the overlay.
TEST_F(Message, TheReferralEggCodeRoadAnswersEveryCase) {
    for (const char* f : {"tutIntro", "tutNursery", "tutGame", "tutAll"}) user()->sess(f, "done");
    const Value referral = platform::arr({tbl({{"UN", "ann"}, {"CEID", 3}, {"isReferral", true}, {"MultiEggData", tbl()}})});
    struct Case {
        const char* what;
        const char* name;       // the player's online name
        double serverVersion;
        bool ownEgg;            // the player already holds a referral egg with this partner
        Value answer;
        const char* title;      // the popup shown
        const char* body;
        bool twoButtons;
        bool sent;              // a request went out
        bool kept;              // the code is kept for the nursery
        const char* next;       // the scene after OK ("" stays)
    };
    const Case cases[] = {
        {"unnamed, a referral egg", "", 5, false, tbl({{"resultcode", 0}, {"resultdata", referral}}),
         "EGG_REFERRAL_ACCEPTED", "EGG_REFERRAL_ACCEPTED_BODY", false, true, true, "vNestaraCentral"},
        {"named, a referral egg", "Rowan", 5, false, tbl({{"resultcode", 0}, {"resultdata", referral}}),
         "EGG_REFERRAL_ACCEPTED", "EGG_REFERRAL_ACCEPTED_REG_DONE", false, true, true, "vNursery"},
        {"a success without an egg", "Rowan", 5, false, tbl({{"resultcode", 0}, {"resultdata", platform::arr({})}}),
         "EGG_REFERRAL_REJECTED", "EGG_REFERRAL_REJECTED_BODY", true, true, false, ""},
        {"an egg that is no referral", "Rowan", 5, false,
         tbl({{"resultcode", 0}, {"resultdata", platform::arr({tbl({{"UN", "ann"}, {"CEID", 3}, {"MultiEggData", tbl()}})})}}),
         "REFERRAL_EGG_NOT_EXIST", "REFERRAL_EGG_NOT_EXIST_BODY", false, true, false, ""},
        {"the player's own egg", "Rowan", 5, true, tbl({{"resultcode", 0}, {"resultdata", referral}}),
         "EGG_REFERRAL_REJECTED", "EGG_REFERRAL_REJECTED_BODY", false, false, false, ""},
        {"a failed request", "Rowan", 5, false, tbl({{"resultcode", -2}}),
         "EGG_REFERRAL_CONNECTION_ERROR", "EGG_REFERRAL_CONNECTION_ERROR_BODY", false, true, false, ""},
        {"the world's outdated-client answer", "Rowan", 5, false, tbl({{"resultcode", -5}}),
         "nestaraIncompatibleVersionDialogTitle", "nestaraIncompatibleVersionDialogBody", false, true, false, ""},
        {"a known newer server", "Rowan", 6, false, tbl({{"resultcode", 0}, {"resultdata", referral}}),
         "nestaraIncompatibleVersionDialogTitle", "nestaraIncompatibleVersionDialogBody", false, false, false, ""},
    };
    const std::string code = "ann_egg_share_1234";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        closePopups();
        open("views.vMailbox");
        sent.clear();
        user()->data["nestara"].set("userName", c.name);
        user()->data["nestara"].set("serverVersion", c.serverVersion);
        for (const char* k : {"referralEggInvitedCode", "referralKey_UN", "referralKey_CEID", "referralMessageID"}) user()->data.set(k, Value());
        user()->data.set("referralCodeHandled", false);
        user()->save(true);
        std::shared_ptr<data::models::modelEgg> own;
        if (c.ownEgg) {
            own = watchedEgg();
            ASSERT_TRUE(own);
            own->data.set("isReferral", true);
            own->data.set("owners", platform::arr({"Rowan", code}));
        }
        const Value answer = c.answer;
        reply = [answer](const std::string&, const Value&) { return answer; };
        enterEggCode("ANN_EGG_SHARE_1234");
        EXPECT_EQ(count("getmultiplayerinvites"), c.sent ? 1u : 0u);
        if (c.sent) {
            EXPECT_EQ(lastSent("getmultiplayerinvites")["UN"].toString(""), code);
        }
        EXPECT_FALSE(app->isLoading());
        auto p = active();
        ASSERT_TRUE(p);
        EXPECT_EQ(activeTitle(), L(c.title));
        EXPECT_EQ(p->args["body"]["text"].toString(""), L(c.body));
        EXPECT_EQ(static_cast<bool>(p->button("cancel")), c.twoButtons);
        const Value file = saved();
        EXPECT_EQ(file["user"]["referralEggInvitedCode"].toString(""), c.kept ? code : "");
        EXPECT_EQ(file["user"]["referralCodeHandled"].truthy(), c.kept);
        if (c.kept) {
            EXPECT_EQ(file["user"]["referralKey_UN"].toString(""), "ann");
            EXPECT_EQ(file["user"]["referralMessageID"].toNumber(0), 1);
        }
        tapOn(*p->button("ok"));
        run(2500);
        auto v = app->getCurrentView();
        ASSERT_TRUE(v);
        EXPECT_EQ(v->name, *c.next ? c.next : "vMailboxMessage");
        if (std::string(c.next) == "vNestaraCentral") {
            // The hub asks for the sign-up and goes on to the nursery to take the egg.
            EXPECT_TRUE(std::dynamic_pointer_cast<comps::dialogSocialRegistration>(addons::addonDialog::topDialog()));
            EXPECT_EQ(app->session["nextViewAfterRegistration"].toString(""), "views.vNursery");
            EXPECT_TRUE(app->session["nextViewAfterRegArgs"]["acceptReferralEgg"].truthy());
            EXPECT_EQ(app->session["postRegistrationEvent"].toString(""), "evtReferralEggRegistration");
            addons::addonDialog::closeDialog(Value());
            run(400);
        }
        if (own) app->manager->eggs.erase(own->_id);
    }
}

// With no online world configured, the golden egg's code typed into the popup its message opens
// and sent by the popup's OK says "Nestara is closed" at once, as every road says it: no
// "Connecting..." cover (it stood 8 to 20 s, then said "No answer"). Its OK leaves the message as
// it was, the code kept nowhere, and the message's OK opens the entry again.
TEST_F(Message, TheGoldenEggCodeWithNoWorldSaysNestaraIsClosedAtOnce) {
    for (const char* f : {"tutIntro", "tutNursery", "tutGame", "tutAll"}) user()->sess(f, "done");
    testonline::answer(nullptr);
    ASSERT_TRUE(online::closed()) << "no world configured";
    user()->generateGoldenEggReferralMail();
    open("views.vMailbox");
    auto list = scene<game::views::vMailbox>();
    ASSERT_TRUE(list && list->rows.size() == 1u);
    tapOn(*list->rows[0].tapArea);
    run(1200);
    auto v = scene<vMailboxMessage>();
    ASSERT_TRUE(v && v->baccept);
    auto entry = [] { return std::dynamic_pointer_cast<popups::codeEntry::CodePopup>(online::codeEntries::current()); };
    auto standing = [&](const std::shared_ptr<popups::codeEntry::CodePopup>& before) {
        for (int i = 0; i < 120 && !(entry() && entry() != before && entry()->popup->enabled); ++i) run(1);
        return entry() && entry() != before && entry()->popup->enabled;
    };
    tapOn(*v->baccept);
    ASSERT_TRUE(standing(nullptr)) << "the code popup stands open";
    auto c = entry();
    ASSERT_TRUE(c->field);
    tapOn(*c->field);
    run(300);
    platform::native::textInput().onText("ANN_EGG_SHARE_1234");
    run(200);
    ASSERT_TRUE(c->complete);
    tapOn(*c->popup->button("ok"));
    double waited = 0;
    bool covered = false;
    for (; waited < 3000 && activeTitle().empty(); waited += platform::engine().frames.frameMs()) {
        run(1);
        covered = covered || app->isLoading();
    }
    EXPECT_EQ(activeTitle(), L("nestaraInvalidInitializationDialogTitle"));
    EXPECT_LE(waited, 500) << "at once";
    EXPECT_FALSE(covered) << "no \"Connecting...\" wait";
    EXPECT_EQ(count("getmultiplayerinvites"), 0u);
    auto p = active();
    ASSERT_TRUE(p && p->button("ok"));
    EXPECT_EQ(p->args["body"]["text"].toString(""), L("nestaraInvalidInitializationDialogBody"));
    for (int i = 0; i < 120 && !p->enabled; ++i) run(1);
    shot("golden-egg-code-no-world");
    tapOn(*p->button("ok"));
    run(800);
    EXPECT_FALSE(active());
    EXPECT_FALSE(app->isLoading());
    ASSERT_TRUE(app->getCurrentView());
    EXPECT_EQ(app->getCurrentView()->name, "vMailboxMessage");
    EXPECT_EQ(saved()["user"]["referralEggInvitedCode"].toString(""), "");
    tapOn(*v->baccept);
    EXPECT_TRUE(standing(c)) << "the message's OK opens the entry again";
}

// The code popup's cancel forgets a code kept from an earlier entry and counts the road as handled.
TEST_F(Message, TheReferralEggCodesCancelForgetsAKeptCode) {
    user()->data.set("referralEggInvitedCode", "old_code_123456789");
    enterEggCode("ANN_EGG_SHARE_1234", true);
    EXPECT_EQ(count("getmultiplayerinvites"), 0u);
    EXPECT_FALSE(app->isLoading());
    const Value file = saved();
    EXPECT_EQ(file["user"]["referralEggInvitedCode"], Value(""));
    EXPECT_TRUE(file["user"]["referralCodeHandled"].truthy());
    ASSERT_TRUE(app->getCurrentView());
    EXPECT_EQ(app->getCurrentView()->name, "vMailboxMessage") << "the message stays, with its back button";
}

}  // namespace

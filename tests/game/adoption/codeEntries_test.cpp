// The mailbox's code entries on the started game: a referral code typed in full is taken by the
// shipped length, a transfer pays out once and is saved, a friend code is claimed once (never the
// player's own), and a golden egg's code is checked before the nursery accepts it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/dialogs/app_fixture.h"
#include "game/online/codeEntries.h"
#include "game/online/sharedEggs.h"
#include "game/widgets/popups/base.h"
#include "game/popups/codeEntry.h"
#include "game/util/l10n.h"
#include "game/widgets/offLook.h"
#include "game/widgets/popups/toolkit.h"
#include "platform/core/runtime.h"
#include "support/online_test_library.h"
#include "platform/native/textfield.h"

namespace {

using platform::tbl;
using platform::Value;
namespace ce = online::codeEntries;

// The code popup the online client opened last (it holds it by name, untyped).
std::shared_ptr<popups::codeEntry::CodePopup> codePopup() {
    return std::dynamic_pointer_cast<popups::codeEntry::CodePopup>(ce::current());
}

struct CodeEntries : testdialogs::AppFixture {
    std::vector<std::pair<std::string, Value>> sent;
    std::function<Value(const std::string&, const Value&)> reply;

    void SetUp() override {
        AppFixture::SetUp();
        testonline::answer([this](const char* kind, const Value& req) -> Value {
            sent.emplace_back(kind, req);
            return reply ? reply(kind, req) : tbl({{"resultcode", -2}});
        });
    }
    void TearDown() override {
        testonline::answer(nullptr);
        AppFixture::TearDown();
    }
    // Types the code into the open code popup and releases its OK.
    void type(const std::string& code) {
        auto c = codePopup();
        ASSERT_TRUE(c && c->field);
        run(600);
        c->field->setText(code);
        c->onInput(tbl({{"phase", "editing"}, {"text", code}, {"oldText", ""}}));
        tapOn(*c->popup->button("ok"));
        run(600);
    }
    std::shared_ptr<popups::Popup> active() const { return std::dynamic_pointer_cast<popups::Popup>(popups::getActivePopup()); }
    void closePopups() {
        for (int i = 0; i < 5 && active(); ++i) {
            if (auto p = active(); p && p->close) p->close(Value());
            run(400);
        }
    }
    size_t count(const std::string& kind) const {
        size_t n = 0;
        for (auto& [k, r] : sent) n += k == kind;
        return n;
    }
    Value messageOfType(const std::string& type) {
        Value list = user()->data["messages"];
        for (size_t i = 1; i <= list.length(); ++i)
            if (list[static_cast<int>(i)]["type"].toString() == type) return list[static_cast<int>(i)];
        return {};
    }
};

// Fault mended: the code popup of a golden egg took MAX_REDEEM_CODE_LENGTH (32) characters before
// its OK worked, while every referral code has 18: no code could ever be entered.
TEST_F(CodeEntries, AReferralCodeTypedInFullIsTaken) {
    for (const char* name : {"", "ab", "abcdefgh", "averyveryverylongname"}) {
        user()->data["nestara"].set("userName", name);
        const std::string code = app->generateReferralUniqueName();
        EXPECT_EQ(code.size(), 18u) << name;
        auto e = popups::codeEntry::judge(popups::codeEntry::Kind::MultiplayerCode, code, false);
        EXPECT_TRUE(e.okEnabled) << code;
        EXPECT_EQ(e.text, code);
    }
}

// Fault mended: at 40 points a whole 16-character id ran past the field, which scrolled its first
// letters out of sight. Typed through the keyboard, every letter of the widest id stays inside.
TEST_F(CodeEntries, AWholePlayerIdTypedStaysInsideItsField) {
    user()->generateTransferMail();
    ce::openTransferIDDialog(messageOfType("transfer"));
    run(600);
    auto c = codePopup();
    ASSERT_TRUE(c && c->field);
    platform::native::setKeyboardFocus(c->field);
    for (char ch : std::string("mwmwmwmwmwmwmwmw")) platform::native::textInput().onText(std::string(1, ch));
    run(100);
    ASSERT_EQ(c->field->text(), "mwmwmwmwmwmwmwmw");
    const auto box = c->field->contentBounds(), text = c->field->textObject()->contentBounds();
    EXPECT_GE(text.xMin, box.xMin) << "the first letter in sight";
    EXPECT_LE(text.xMax, box.xMax);
    EXPECT_TRUE(c->popup->button("ok")->isVisible());
    platform::native::setKeyboardFocus(nullptr);
}

TEST_F(CodeEntries, ATransferPaysOutOnceAndIsSaved) {
    user()->generateTransferMail();
    Value message = messageOfType("transfer");
    ASSERT_TRUE(message.isTable());
    int transfers = 0;
    auto id = platform::runtime().addEventListener("evtZaririTransfer", [&](const Value&) {
        ++transfers;
        return Value();
    });
    reply = [](const std::string&, const Value& req) {
        return tbl({{"resultcode", 0}, {"resultdata", tbl({{"zariri", true}, {"coins", "120"}, {"charms", 7}, {"CIC", req["CIC"]}})}});
    };
    ce::openTransferIDDialog(message);
    type("ABCDEFGHIJKLMNOP");
    ASSERT_EQ(count("redeemcode"), 1u);
    EXPECT_EQ(sent.back().second["CIC"].str(), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(transfers, 1);
    EXPECT_EQ(app->manager->getLSItem("zaririTransferCoins").toNumber(), 120);
    EXPECT_EQ(app->manager->getLSItem("zaririTransferCharms").toNumber(), 7);
    EXPECT_TRUE(user()->isRedeemedCustomerItemCode("ABCDEFGHIJKLMNOP"));
    EXPECT_FALSE(messageOfType("transfer").isTable()) << "the message is deleted";
    EXPECT_FALSE(user()->dirty) << "saved at once";
    closePopups();
    // The same code again: nothing more, and the entry comes back in its failure form.
    ce::redeemTransferIDCallback(tbl({{"resultcode", 0}, {"resultdata", tbl({{"zariri", true}, {"coins", 999}, {"CIC", "ABCDEFGHIJKLMNOP"}})}}),
                                 message);
    run(100);
    EXPECT_EQ(transfers, 1);
    EXPECT_EQ(app->manager->getLSItem("zaririTransferCoins").toNumber(), 120);
    EXPECT_TRUE(active()) << "reopened";
    closePopups();
    // A success without the flag, or a refusal, pays nothing and reopens the entry.
    for (const Value& r : {tbl({{"resultcode", 0}, {"resultdata", tbl({{"coins", 5}, {"CIC", "X"}})}}), tbl({{"resultcode", -501}})}) {
        ce::redeemTransferIDCallback(r, message);
        run(100);
        EXPECT_EQ(transfers, 1);
        EXPECT_TRUE(active());
        closePopups();
    }
    platform::runtime().removeEventListener(id);
}

TEST_F(CodeEntries, AFriendCodeIsClaimedOnceAndNeverTheOwn) {
    user()->data["nestara"].set("userName", "pip");
    user()->data.set("friendCode", tbl({{"code", "own-abc-def-ghi"}}));
    const std::string own = user()->getReferralFriendCode();
    ASSERT_EQ(own.size(), 15u);
    reply = [](const std::string&, const Value&) { return tbl({{"resultcode", 0}}); };
    // The own code: refused here, nothing asked of the server but the registration.
    ce::openReferralEntryDialog(Value());
    type(own);
    EXPECT_EQ(count("usereferralcode"), 0u);
    ASSERT_EQ(count("syncreferralcode"), 1u);
    EXPECT_EQ(sent.back().second["UN"].str(), "pip");
    EXPECT_TRUE(user()->data["friendCode"]["codeSaved"].truthy());
    closePopups();
    // A friend's code: no second registration, the reward mailed once.
    const size_t before = user()->data["messages"].length();
    ce::openReferralEntryDialog(Value());
    type("abc-def-ghi-jkl");
    EXPECT_EQ(count("syncreferralcode"), 1u);
    ASSERT_EQ(count("usereferralcode"), 1u);
    EXPECT_EQ(sent.back().second["RC"].str(), "abc-def-ghi-jkl");
    EXPECT_EQ(sent.back().second["RCC"].str(), own);
    EXPECT_EQ(user()->data["friendCode"]["codeUsed"].str(), "abc-def-ghi-jkl");
    EXPECT_EQ(user()->data["messages"].length(), before + 1);
    Value reward = messageOfType("referral reward");
    ASSERT_TRUE(reward.isTable());
    EXPECT_EQ(reward["items"][1]["item"].str(), "charms");
    closePopups();
    // Claimed: the entry does not open and nothing is sent.
    const size_t requests = sent.size();
    ce::openReferralEntryDialog(Value());
    run(600);
    EXPECT_EQ(sent.size(), requests);
    EXPECT_FALSE(codePopup() && codePopup()->popup && !codePopup()->popup->destroyed && active() == codePopup()->popup);
}

TEST_F(CodeEntries, AGoldenEggCodeIsCheckedBeforeTheNurseryAcceptsIt) {
    user()->data["nestara"].set("userName", "pip");
    for (const char* f : {"tutIntro", "tutNursery", "tutGame", "tutAll"}) user()->sess(f, "done");
    // A lower-cased code that no egg answers for.
    reply = [](const std::string&, const Value&) { return tbl({{"resultcode", 0}, {"resultdata", platform::arr({})}}); };
    ce::openGoldenEggCodeEntry(2);
    type("ANN_EGG_SHARE_12345");
    ASSERT_EQ(count("getmultiplayerinvites"), 1u);
    EXPECT_EQ(sent.back().second["UN"].str(), "ann_egg_share_1234") << "cut to the length, then lower case";
    EXPECT_TRUE(user()->data["referralEggInvitedCode"].toString().empty());
    closePopups();
    // A valid one is stored with its keys and the nursery opens to accept it.
    reply = [](const std::string&, const Value&) {
        return tbl({{"resultcode", 0},
                    {"resultdata", platform::arr({tbl({{"UN", "ann"}, {"CEID", 3}, {"isReferral", true}, {"MultiEggData", tbl()}})})}});
    };
    ce::checkValidCode("ann_egg_share_1234", 2);
    run(3000);
    EXPECT_EQ(user()->data["referralEggInvitedCode"].str(), "ann_egg_share_1234");
    EXPECT_EQ(user()->data["referralKey_UN"].str(), "ann");
    EXPECT_EQ(user()->data["referralKey_CEID"].toNumber(), 3);
    EXPECT_EQ(user()->data["referralMessageID"].toNumber(), 2);
    // The player is told first; the popup's OK opens the nursery.
    ASSERT_TRUE(active() && active()->button("ok"));
    tapOn(*active()->button("ok"));
    run(3000);
    auto v = app->getCurrentView();
    ASSERT_TRUE(v);
    EXPECT_EQ(v->name, "vNursery");
}

// Fault mended: OK on a short golden egg code did nothing and looked like the live button. It
// looks off now, and a tap on it names the length a code has; nothing is asked of the server.
TEST_F(CodeEntries, AShortCodesOkLooksOffAndATapSaysHowLongACodeIs) {
    user()->data["nestara"].set("userName", "pip");
    for (const char* f : {"tutIntro", "tutNursery", "tutGame", "tutAll"}) user()->sess(f, "done");
    ce::openGoldenEggCodeEntry(2);
    auto c = codePopup();
    ASSERT_TRUE(c && c->popup);
    auto ok = c->popup->button("ok");
    ASSERT_TRUE(ok);
    run(600);
    EXPECT_TRUE(widgets::looksOff(*ok)) << "empty";
    type("ANN_EGG");
    EXPECT_EQ(count("getmultiplayerinvites"), 0u);
    ASSERT_EQ(active(), c->popup) << "the popup stays";
    auto why = c->why;
    ASSERT_TRUE(why && why->isVisible());
    const std::string n = std::to_string(popups::codeEntry::requiredLength(popups::codeEntry::Kind::MultiplayerCode));
    EXPECT_EQ(popups::kit::textOf(*why), util::formatv(L("CODE_TOO_SHORT"), std::stoi(n)));
    EXPECT_NE(popups::kit::textOf(*why).find(n), std::string::npos);
    EXPECT_TRUE(widgets::looksOff(*ok));
    // The whole code: OK looks live, the line goes, and the tap asks the server.
    run(1000);  // past the button's lockout after a release
    type("ANN_EGG_SHARE_1234");
    EXPECT_FALSE(why->isVisible());
    EXPECT_EQ(count("getmultiplayerinvites"), 1u);
    closePopups();
}

}  // namespace

// The sign-up's client side: OK sends the form's values; a refused name says why, then comes back
// as the form again with the rest kept; success records the online name; Cancel sends nothing.
#include "game/dialogs/app_fixture.h"

#include "game/comps/dialogs/dialogSocialRegistration.h"
#include "game/online/registration.h"
#include "game/online/sharedEggs.h"
#include "game/data/nestara.h"
#include "game/addons/stubMatLibrary.h"
#include "game/util/l10n.h"
#include "game/widgets/popups/base.h"
#include "support/online_test_library.h"

using namespace testdialogs;
using comps::dialogSocialRegistration;

namespace {

// sent gathers the sign-up requests and results the codes handed to the caller's callback.
// Comparing the two shows which attempts the caller hears about.
struct RegistrationTest : AppFixture {
    std::vector<Value> sent;
    std::vector<double> results;
    void SetUp() override {
        AppFixture::SetUp();
        data::models::modelUser::B.set("REGISTRATION_COPPA_CHECK", 1);
        // The third value is the password that the sign-up request must carry as P.
        util::setOnlineSettings({"", "", "QUOKKAXY"});
        // Stands in for the online side. Requests of other kinds are answered with 0 and left out
        // of sent, so its size counts sign-ups alone.
        testonline::answer([this](const char* kind, const Value& request) -> Value {
            if (std::string(kind) != "register") return tbl({{"resultcode", 0}});
            sent.push_back(request);
            // The refusal depends on the name, not on the number of tries: Taken1 is refused every
            // time, any other name is accepted.
            if (request["UN"].toString("") == "Taken1") return tbl({{"resultcode", data::nestara::kResultProfileAlreadyInUse}});
            return tbl({{"resultcode", 0}});
        });
    }
    void TearDown() override {
        // The answer function holds a pointer to this fixture, so it has to be taken away before
        // the fixture is gone.
        testonline::answer(nullptr);
        util::setOnlineSettings({});
        AppFixture::TearDown();
    }
    // Gives null when no dialog is open or the top one is of another type, so the tests also use
    // it to check that the form has closed.
    static std::shared_ptr<dialogSocialRegistration> form() {
        return std::dynamic_pointer_cast<dialogSocialRegistration>(addons::addonDialog::topDialog());
    }
    // An empty string leaves its field untouched, which lets a second submission go out with
    // whatever the reopened form kept.
    void fillAndOk(const std::shared_ptr<dialogSocialRegistration>& d, const std::string& name, const std::string& email) {
        for (auto [f, t] : {std::pair{d->txtUsername, name}, std::pair{d->txtEmail, email}}) {
            if (t.empty()) continue;
            f->setText(t);
            // The field's user data marks text that is only the default; clearing the mark lets
            // the form treat the new text as entered.
            f->userData().set("hasDefaultText", false);
        }
        tapOn(*d->isOfAgeCheckBox);
        run(300);
        for (auto& b : d->buttons)
            if (b->key == "ok") tapOn(*b);
        run(400);
    }
};

}  // namespace

TEST_F(RegistrationTest, ARefusedNameReopensTheFormWithTheRestKept) {
    online::startRegistration([this](const Value& r) { results.push_back(r["resultcode"].toNumber()); });
    run(100);
    auto d = form();
    ASSERT_TRUE(d);
    fillAndOk(d, "Taken1", "mum@home.org");
    run(1100);
    ASSERT_EQ(sent.size(), 1u);
    // The request as the online world takes it: the password from the settings, the house along.
    EXPECT_EQ(sent[0]["E"].toString(""), "mum@home.org");
    EXPECT_EQ(sent[0]["UN"].toString(""), "Taken1");
    EXPECT_EQ(sent[0]["P"].toString(""), "QUOKKAXY");
    EXPECT_EQ(sent[0]["HT"].toNumber(), 1);
    EXPECT_TRUE(sent[0]["BDM"].isNumber() && sent[0]["BDD"].isNumber() && sent[0]["ME"].isNumber());
    EXPECT_EQ(sent[0].path("sharedData.user.eggs").length(), 6u);
    // The address and the password are in the request just checked, but no log line may contain
    // either.
    for (const std::string& line : log.lines) {
        EXPECT_EQ(line.find("mum@home.org"), std::string::npos) << line;
        EXPECT_EQ(line.find("QUOKKAXY"), std::string::npos) << line;
    }
    // The code's dialog says why first; its OK brings the form back.
    EXPECT_FALSE(form());
    auto why = std::dynamic_pointer_cast<popups::Popup>(popups::getActivePopup());
    ASSERT_TRUE(why);
    EXPECT_EQ(why->args["title"]["text"].toString(""), L("nestaraProfileAlreadyInUseDialogTitle"));
    EXPECT_EQ(why->args["body"]["text"].toString(""), L("nestaraProfileAlreadyInUseDialogBody"));
    tapOn(*why->button("ok"));
    run(600);
    auto again = form();
    // d is still held here, so its address cannot be reused and the comparison proves that this is
    // a new form. Later steps must work on again, not on d.
    ASSERT_TRUE(again && again != d);
    EXPECT_TRUE(again->txtUsername->userData()["hasDefaultText"].truthy()) << "the refused name is gone";
    EXPECT_EQ(again->txtEmail->text(), "mum@home.org");
    // A refusal stays inside the sign-up: the callback waits for the final outcome, so two
    // requests end in a single result of 0.
    EXPECT_TRUE(results.empty());
    // Only the name is filled in; the address is the one kept from the first form.
    fillAndOk(again, "Pipfan", "");
    run(1100);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(results, std::vector<double>{0});
    EXPECT_EQ(user()->data.path("nestara.userName").toString(""), "Pipfan");
    EXPECT_EQ(user()->data["nestaraPermission"].toString(""), "ACCEPTED");
    EXPECT_TRUE(app->session["profileReg"].isNil());
    EXPECT_FALSE(form());
}

TEST_F(RegistrationTest, CancelSendsNothing) {
    online::startRegistration([this](const Value& r) { results.push_back(r["resultcode"].toNumber()); });
    run(100);
    auto d = form();
    ASSERT_TRUE(d);
    // The back key acts as Cancel. The callback still runs once, with the cancelled code, so a
    // caller is not left waiting.
    backKey();
    run(400);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(results, std::vector<double>{online::kResultCancelled});
    EXPECT_FALSE(form());
}

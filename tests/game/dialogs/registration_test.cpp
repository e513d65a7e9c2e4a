// The sign-up's client side: OK sends the form's values; a refused name comes back as the form
// again with the rest kept; success records the online name; Cancel sends nothing.
#include "game/dialogs/app_fixture.h"

#include "game/comps/dialogSocialRegistration.h"
#include "game/online/registration.h"
#include "game/online/sharedEggs.h"

using namespace testdialogs;
using comps::dialogSocialRegistration;

namespace {

struct RegistrationTest : AppFixture {
    std::vector<Value> sent;
    std::vector<double> results;
    void SetUp() override {
        AppFixture::SetUp();
        data::models::modelUser::B.set("REGISTRATION_COPPA_CHECK", 1);
        online::setAnswer([this](const char* kind, const Value& request) -> Value {
            if (std::string(kind) != "register") return tbl({{"resultcode", 0}});
            sent.push_back(request);
            if (request["userName"].toString("") == "Taken1")
                return tbl({{"resultcode", -700}, {"resultdata", tbl({{"field", "userName"}})}});
            return tbl({{"resultcode", 0}});
        });
    }
    void TearDown() override {
        online::setAnswer(nullptr);
        AppFixture::TearDown();
    }
    static std::shared_ptr<dialogSocialRegistration> form() {
        return std::dynamic_pointer_cast<dialogSocialRegistration>(addons::addonDialog::topDialog());
    }
    void fillAndOk(const std::shared_ptr<dialogSocialRegistration>& d, const std::string& name, const std::string& email) {
        for (auto [f, t] : {std::pair{d->txtUsername, name}, std::pair{d->txtEmail, email}}) {
            if (t.empty()) continue;
            f->setText(t);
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
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["email"].toString(""), "mum@home.org");
    auto again = form();
    ASSERT_TRUE(again && again != d);
    EXPECT_TRUE(again->txtUsername->userData()["hasDefaultText"].truthy()) << "the refused name is gone";
    EXPECT_EQ(again->txtEmail->text(), "mum@home.org");
    EXPECT_TRUE(results.empty());
    fillAndOk(again, "Pipfan", "");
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
    backKey();
    run(400);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(results, std::vector<double>{online::kResultCancelled});
    EXPECT_FALSE(form());
}

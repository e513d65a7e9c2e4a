// The sign-up form against the test online world, as the player fills it: the fields tapped and
// typed into, OK tapped. A name or address the world already holds says why in its own dialog, then
// the form comes back without it and with the rest; the form stays on the screen while a field has
// the focus, so a tap lands on the control drawn under it.
#include <gtest/gtest.h>

#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/comps/dialogs/dialogSocialRegistration.h"
#include "game/dialogs/world_app_fixture.h"
#include "game/online/addonNestara.h"
#include "game/online/client.h"
#include "game/online/requests.h"
#include "game/addons/stubMatLibrary.h"
#include "game/util/l10n.h"
#include "game/widgets/Banner.h"
#include "game/widgets/popups/base.h"
#include "platform/native/textfield.h"
#include "platform/net/http.h"
#include "support/online_world.h"
#include "support/real_time.h"

namespace {

using comps::dialogSocialRegistration;
using platform::tbl;
using platform::Value;

struct SignupWorld : testdialogs::WorldAppFixture {
    std::string password() const override { return "QUOKKAXY"; }
    void SetUp() override {
        WorldAppFixture::SetUp();
        data::models::modelUser::B.set("REGISTRATION_COPPA_CHECK", 1);
    }
    static std::shared_ptr<dialogSocialRegistration> form() {
        return std::dynamic_pointer_cast<dialogSocialRegistration>(addons::addonDialog::topDialog());
    }
    static std::shared_ptr<popups::Popup> popup() { return std::dynamic_pointer_cast<popups::Popup>(popups::getActivePopup()); }
    // A tap on the field where it is drawn, then the text typed on the keyboard.
    void typeInto(const platform::native::TextFieldPtr& f, const std::string& text) {
        const auto b = f->contentBounds();
        tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
        run(900);  // past any slide
        ASSERT_EQ(platform::native::keyboardFocus(), f) << "the tap reached the field it aimed at";
        platform::native::textInput().onText(text);
        run(100);
    }
    void pressOk(const std::shared_ptr<dialogSocialRegistration>& d) {
        for (auto& b : d->buttons)
            if (b->key == "ok") tapOn(*b);
    }
    bool signedUp(const std::string& name) const {
        const auto state = world.state();
        for (const auto& p : state["players"])
            if (p["UN"] == name) return true;
        return false;
    }
};

TEST_F(SignupWorld, ANameOrAddressTakenSaysWhyThenTheFormComesBackWithTheRest) {
    struct Case {
        const char* what;
        const char *name, *email;        // the first try, one of them the world's already
        const char *titleKey, *bodyKey;  // the dialog that says why
        bool nameKept;                   // the name comes back as typed (else the address does)
        const char* retyped;             // the refused entry typed again
    } cases[] = {
        {"a seeded name", "Marigold", "parent@hatchwell.example", "nestaraProfileAlreadyInUseDialogTitle",
         "nestaraProfileAlreadyInUseDialogBody", false, "Wrenfield"},
        {"a seeded address, in other letter case", "Thistle", "JUNIPER@hatchwell.example", "nestaraEmailAlreadyInUseDialogTitle",
         "nestaraEmailAlreadyInUseDialogBody", true, "thistle@hatchwell.example"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        user()->data.set("nestara", tbl({}));
        app->gotoView("views.vNestaraCentral");
        run(600);
        auto d = form();
        ASSERT_TRUE(d) << "the hub asks for an online name first";
        typeInto(d->txtUsername, c.name);
        typeInto(d->txtEmail, c.email);
        platform::native::setKeyboardFocus(nullptr);
        run(400);
        tapOn(*d->isOfAgeCheckBox);
        run(300);
        pressOk(d);
        testsupport::runUntil([&] { return popup() != nullptr; });
        auto why = popup();
        ASSERT_TRUE(why) << "a dialog says why; requests " << world.state()["requests"].dump() << " form " << (form() != nullptr) << " view " << app->getCurrentViewName().value_or("")
                         << " loading " << app->isLoading() << " top " << (addons::addonDialog::topDialog() != nullptr);
        EXPECT_FALSE(form()) << "not the form at once";
        EXPECT_EQ(why->args["title"]["text"].toString(""), L(c.titleKey));
        EXPECT_EQ(why->args["body"]["text"].toString(""), L(c.bodyKey));
        run(600);
        tapOn(*why->button("ok"));
        run(800);
        auto again = form();
        ASSERT_TRUE(again) << "the form again";
        EXPECT_EQ(again->txtUsername->userData()["hasDefaultText"].truthy(), !c.nameKept);
        EXPECT_EQ(again->txtEmail->userData()["hasDefaultText"].truthy(), c.nameKept);
        EXPECT_EQ(again->txtUsername->text(), c.nameKept ? std::string(c.name) : L("dlgSocialRegistrationDefUsername"));
        EXPECT_EQ(again->txtEmail->text(), c.nameKept ? L("dlgSocialRegistrationDefEMail") : std::string(c.email));
        // The refused entry typed again: the world takes the player, the saved file has the name.
        typeInto(c.nameKept ? again->txtEmail : again->txtUsername, c.retyped);
        platform::native::setKeyboardFocus(nullptr);
        run(400);
        tapOn(*again->isOfAgeCheckBox);
        run(300);
        pressOk(again);
        const std::string name = c.nameKept ? c.name : c.retyped;
        testsupport::runUntil([&] { return user()->data["nestara"]["userName"].toString("") == name; });
        EXPECT_TRUE(signedUp(name));
        EXPECT_EQ(saved()["user"]["nestara"]["userName"].toString(""), name);
        testsupport::runUntil([&] { return app->getCurrentViewName().value_or("") == "vNestaraOnline"; });
        app->gotoView("views.vNhood");
        run(1500);
    }
}

// With the keyboard's focus in either field, the title, the name box and every control stay on the
// screen, and a tap where the other field is drawn gives it the focus.
TEST_F(SignupWorld, TheFormStaysOnTheScreenWhileAFieldHasTheFocus) {
    app->gotoView("views.vNestaraCentral");
    run(600);
    auto d = form();
    ASSERT_TRUE(d);
    const double top = AS().screen.top, bottom = AS().screen.bottom;
    for (auto field : {d->txtEmail, d->txtUsername, d->txtEmail}) {
        typeInto(field, "a");
        for (const platform::DisplayObjectPtr& o :
             std::initializer_list<platform::DisplayObjectPtr>{d->banner->ui, d->txtUsername, d->txtEmail, d->avatarFrame, d->birthdayBox}) {
            const auto b = o->contentBounds();
            EXPECT_GE(b.yMin, top) << o->name;
            EXPECT_LE(b.yMax, bottom) << o->name;
        }
    }
    EXPECT_EQ(d->txtUsername->text(), "a");
    EXPECT_EQ(d->txtEmail->text(), "aa");
}

}  // namespace

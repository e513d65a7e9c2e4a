// The parent e-mail dialog: which addresses are sent (as typed), the permission recorded only by
// the sent notice's OK, Cancel sending nothing, and the owner's hooks.
#include "game/dialogs/app_fixture.h"

#include "game/comps/dialogs/dialogParentEmail.h"
#include "game/online/sharedEggs.h"
#include "game/widgets/popups/base.h"
#include "platform/native/textfield.h"
#include "support/online_test_library.h"

using namespace testdialogs;
using comps::dialogParentEmail;

namespace {

// Counts the hook calls. It is a platform::Object as well so that it can travel in a Value as the
// dialog's "parent" parameter.
struct Owner : platform::Object, comps::ParentEmailOwner {
    const char* typeName() const override { return "Owner"; }
    int hidden = 0, shown = 0;
    void hideInput() override { ++hidden; }
    void showInput() override { ++shown; }
};

struct ParentEmailTest : AppFixture {
    std::shared_ptr<testonline::TestLibrary> lib;
    // The base set-up runs first because the session user is needed here. Each request is answered
    // with resultcode 0, and the permission starts at "NONE" so that a later "PENDING" can only
    // come from the dialog.
    void SetUp() override {
        AppFixture::SetUp();
        lib = testonline::answer([](const char*, const Value&) -> Value { return tbl({{"resultcode", 0}}); });
        user()->data.set("nestaraPermission", "NONE");
    }
    void TearDown() override {
        testonline::answer(nullptr);
        AppFixture::TearDown();
    }
    static std::shared_ptr<data::models::modelUser> user() { return data::models::sessionUser(); }
    // Opens by name through the dialog stack. The result is null if the dialog is missing or of
    // another type, so callers assert it before use.
    std::shared_ptr<dialogParentEmail> open() {
        auto o = addons::addonDialog::openDialog(Value("dialogParentEmail"), tbl({{"username", "pipfan"}}));
        run(100);
        return std::dynamic_pointer_cast<dialogParentEmail>(o.dialog);
    }
    static std::shared_ptr<popups::Popup> popup() {
        return std::dynamic_pointer_cast<popups::Popup>(popups::getActivePopup());
    }
    // A failed ASSERT leaves only this helper, and the calling test goes on. The 600 ms wait gives
    // the popup time to close and its handler time to run.
    static void pressPopupOk() {
        auto p = popup();
        ASSERT_TRUE(p);
        ASSERT_TRUE(p->button("ok"));
        tapOn(*p->button("ok"));
        run(600);
    }
};

}  // namespace

TEST_F(ParentEmailTest, OnlyACheckedAddressIsSentAndTheSentNoticeRecordsPending) {
    struct Case {
        const char* typed;
        bool valid;
    };
    // Refused are an empty text, a domain without a dot, nothing after the @, and two @ signs.
    // Blanks around an address do not make it invalid.
    const Case cases[] = {{"", false}, {"mum@home", false}, {"mum.home@", false}, {"a@b@c.d", false},
                          {"  mum@home.org ", true}, {"dad@mail.example.com", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The library is shared by the cases, so without this the count of one below would include
        // earlier mails.
        lib->parentMails.clear();
        auto d = open();
        ASSERT_TRUE(d);
        d->tin->setText(c.typed);
        tapOn(*d->bok);
        run(600);
        // A popup comes up either way: the refusal for a bad address, the sent notice for a good
        // one.
        ASSERT_TRUE(popup());
        if (!c.valid) {
            EXPECT_TRUE(lib->parentMails.empty());
            pressPopupOk();
            EXPECT_FALSE(d->destroyed());  // another try
            EXPECT_EQ(user()->data["nestaraPermission"].toString(""), "NONE");
            tapOn(*d->bcancel);
            run(300);
            EXPECT_TRUE(d->destroyed());
            EXPECT_TRUE(lib->parentMails.empty());
            EXPECT_EQ(user()->data["nestaraPermission"].toString(""), "NONE");
            continue;
        }
        ASSERT_EQ(lib->parentMails.size(), 1u);
        EXPECT_EQ(lib->parentMails[0]["email"].toString(""), c.typed);  // blanks and all
        EXPECT_EQ(lib->parentMails[0]["username"].toString(""), "pipfan");
        EXPECT_EQ(user()->data["nestaraPermission"].toString(""), "NONE");  // not before the OK
        pressPopupOk();
        EXPECT_TRUE(d->destroyed());
        EXPECT_FALSE(addons::addonDialog::topDialog());  // off the stack's list too
        EXPECT_EQ(user()->data["nestaraPermission"].toString(""), "PENDING");
        // The next valid case expects "NONE" before its OK; the "PENDING" left by this one would
        // fail it.
        user()->data.set("nestaraPermission", "NONE");
    }
}

TEST_F(ParentEmailTest, AnOwnerHasItsFieldsHiddenWhileUpAndBackWithItsHandleCleared) {
    auto owner = std::make_shared<Owner>();
    // Set beforehand so that the clearing at the close can be seen.
    owner->parentEmailHandle = true;
    auto d = dialogParentEmail::create(tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(owner))}}));
    ASSERT_TRUE(d);
    run(100);
    // The dialog may hide the fields more than once, so only the showing is held to an exact
    // count.
    EXPECT_GT(owner->hidden, 0);
    EXPECT_EQ(owner->shown, 0);
    tapOn(*d->bcancel);
    run(300);
    EXPECT_TRUE(d->destroyed());
    EXPECT_EQ(owner->shown, 1);
    EXPECT_FALSE(owner->parentEmailHandle);
    // Taken after the close, to compare against once destroy() has been called again.
    const int hidden = owner->hidden;
    d->destroy();  // a second call does nothing
    run(100);
    EXPECT_EQ(owner->shown, 1);
    EXPECT_EQ(owner->hidden, hidden);
    EXPECT_TRUE(lib->parentMails.empty());
}

// The sent notice closed by a tap beside it counts as its OK: the permission is recorded and the
// dialog leaves, so the e-mail is never sent with the form left up and nothing recorded.
TEST_F(ParentEmailTest, TheSentNoticeClosedByATapBesideItCountsAsItsOk) {
    auto d = open();
    ASSERT_TRUE(d);
    d->tin->setText("mum@home.org");
    tapOn(*d->bok);
    run(600);
    ASSERT_EQ(lib->parentMails.size(), 1u);
    ASSERT_TRUE(popup());
    // A point near the screen's corner, outside the notice, so the tap does not reach its OK
    // button.
    tap(8, 8);
    run(600);
    EXPECT_FALSE(popup());
    EXPECT_TRUE(d->destroyed());
    EXPECT_EQ(user()->data["nestaraPermission"].toString(""), "PENDING");
}

// The redeem entry as the player uses it, against a loopback server: the code typed into the
// dialog, the overlay's text, and a "content update required" answer on a build without a content
// host, which explains itself and leads back to the entry instead of a download that never runs.
#include "online_fixture.h"

#include "game/addons/addonDialog.h"
#include "game/comps/dialogs/dialogRedeemCode.h"
#include "game/comps/loads/eggload.h"
#include "game/online/redeemCode.h"
#include "game/widgets/popups/base.h"
#include "game/util/l10n.h"
#include "platform/display/textobject.h"
#include "platform/native/textfield.h"
#include "support/real_time.h"

using namespace testonline;

namespace {

struct RedeemRoad : OnlineFixture {
    static std::shared_ptr<popups::Popup> popup() { return std::dynamic_pointer_cast<popups::Popup>(popups::getActivePopup()); }
    static std::string title() {
        auto p = popup();
        return p ? p->args["title"]["text"].toString("") : std::string();
    }
    std::shared_ptr<comps::dialogRedeemCode> entry() {
        return std::dynamic_pointer_cast<comps::dialogRedeemCode>(addons::addonDialog::topDialog());
    }
};

TEST_F(RedeemRoad, TheOverlayReadsItsTextAndAContentUpdateWithoutAHostLeadsBackToTheEntry) {
    ASSERT_FALSE(app->assets) << "the desktop default: no content host";
    world.answer("redeemcode", R"({"resultcode":-10})");
    online::redeem::openRedeemCodeDialog();
    run(400);
    auto d = entry();
    ASSERT_TRUE(d && d->input());
    platform::native::setKeyboardFocus(d->input());
    platform::native::textInput().onText("GIFT42");
    tapOn(*d->bdone);
    run(300);
    ASSERT_TRUE(app->eggload && app->eggload->text);
    EXPECT_EQ(app->eggload->text->text(), L("CIC_REDEEM_CONNECTING"));
    EXPECT_NE(app->eggload->text->text(), "CIC_REDEEM_CONNECTING") << "never the raw key";

    testsupport::runUntil([&] { return title() == L("nestaraIncompatibleVersionDialogTitle"); });
    ASSERT_TRUE(popup());
    EXPECT_EQ(popup()->args["body"]["text"].toString(""), L("nestaraIncompatibleVersionDialogBody"));
    EXPECT_FALSE(app->isLoading());
    run(600);  // opened
    backKey();
    run(800);
    EXPECT_FALSE(popup()) << "the back key leaves the message";
    ASSERT_TRUE(entry()) << "and the entry is offered again";
    EXPECT_EQ(entry()->input()->text(), "GIFT42");
}

}  // namespace

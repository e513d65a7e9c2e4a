// The friend-invitation scene on the running game: one invitee at a time, searches by name or
// address with the player's own name never listed, the search text cut whole characters only,
// the keyboard closed by the back key, and the adoption shop opened with the choice.
#include "game/mail/mail_fixture.h"

#include "game/app/Application.h"
#include "game/comps/loads/eggload.h"
#include "game/data/nestara.h"
#include "game/views/online/vMultiplayerInvite.h"
#include "game/widgets/button.h"
#include "platform/native/textfield.h"

namespace {

using namespace testmail;
using game::views::vMultiplayerInvite;

// Drives the scene where a friend is chosen for a shared egg, by taps, typed text and the back
// key. The fixture gives the player two friends and answers searches and the count of invitations
// in memory; a test opens the scene, acts, lets the game run and reads the scene's lists, its
// hints and the requests sent. The user's record is read when the scene opens, so changes to it
// come first, while the search answer can be changed at any time before the search.
struct Invite : MailFixture {
    // A search that succeeds and finds nobody, unless a test puts rows in. It is read at the
    // request, so a test can set it after SetUp.
    Value findAnswer = tbl({{"resultcode", 0}, {"resultdata", platform::arr({})}});
    void SetUp() override {
        MailFixture::SetUp();
        if (HasFatalFailure()) return;
        user()->data["nestara"].set("friends", platform::arr({tbl({{"UN", "Juniper"}, {"AI", 3}, {"H", 1500}, {"HT", 2}, {"N", 11}}),
                                                               tbl({{"UN", "Tobiah"}, {"AI", 4}, {"H", 0}, {"HT", 1}, {"N", 12}})}));
        reply = [this](const std::string& kind, const Value&) -> Value {
            if (kind == "finduser") return findAnswer;
            if (kind == "checknuminvites") return tbl({{"resultcode", 0}, {"resultdata", tbl({{"numInvites", 0}})}});
            return tbl({{"resultcode", 0}});
        };
    }
    std::shared_ptr<vMultiplayerInvite> openInvite() {
        // The basket comes as a table with its index inside; the next test but one covers none of
        // this form, so the index 3 is checked where the friends are listed.
        open("views.vMultiplayerInvite", tbl({{"target", tbl({{"basket", tbl({{"phantom", false}, {"index", 3}})}})}}));
        return scene<vMultiplayerInvite>();
    }
    // Gives null for a name that is not listed. The tests use the result at once, so they ask only
    // for names they expect to be there.
    vMultiplayerInvite::EntryPtr entry(const std::shared_ptr<vMultiplayerInvite>& v, const std::string& name) {
        for (auto& e : v->FL_Objects)
            if (e->username == name) return e;
        return nullptr;
    }
    // Types and submits as the keyboard would. The submitted event takes the field's text again,
    // not the argument, because the editing step may have shortened it.
    void search(const std::shared_ptr<vMultiplayerInvite>& v, const std::string& text) {
        v->field->setText(text);
        v->userInput(tbl({{"phase", "editing"}, {"text", text}}));
        v->userInput(tbl({{"phase", "submitted"}, {"text", v->field->text()}}));
        run(500);
    }
    // The names in the order shown, so that a comparison also proves the sorting and that nothing
    // else is listed.
    std::vector<std::string> listed(const std::shared_ptr<vMultiplayerInvite>& v) {
        std::vector<std::string> out;
        for (auto& e : v->FL_Objects) out.push_back(e->username);
        return out;
    }
};

TEST_F(Invite, TheBasketIsKeptAndTheFriendsAreListed) {
    auto v = openInvite();
    ASSERT_TRUE(v);
    EXPECT_EQ(app->session["basketid"].toNumber(0), 3);
    EXPECT_EQ(listed(v), (std::vector<std::string>{"Juniper", "Tobiah"}));
    EXPECT_EQ(v->fillerKey, "");
    // 1500 is cut down to whole thousands, giving 1 and the word for thousands, not 2. Below a
    // thousand the number stands with its space and no word.
    EXPECT_EQ(entry(v, "Juniper")->heartsText->text(), "1 " + L("HEARTCOUNT_THOUSANDS"));
    EXPECT_EQ(entry(v, "Tobiah")->heartsText->text(), "0 ");
    EXPECT_TRUE(v->referralButton);
    // Nobody is chosen yet, so there is nothing to continue with.
    EXPECT_FALSE(v->continueButton->isVisible());
}

TEST_F(Invite, TheNurserysOwnFormOfTheBasketIsKeptToo) {
    // Here the basket is the bare number 5 with the phantom mark beside it, not inside it; the
    // session has to end up with the index either way.
    open("views.vMultiplayerInvite", tbl({{"target", tbl({{"basket", 5}, {"phantom", false}})}}));
    ASSERT_TRUE(scene<vMultiplayerInvite>());
    EXPECT_EQ(app->session["basketid"].toNumber(0), 5);
}

TEST_F(Invite, ASecondChoiceReplacesTheFirst) {
    auto v = openInvite();
    ASSERT_TRUE(v);
    tapOn(*entry(v, "Juniper")->ui);
    run(200);
    EXPECT_EQ(v->InviteeList, (std::vector<std::string>{"Juniper"}));
    EXPECT_TRUE(v->continueButton->isVisible());
    tapOn(*entry(v, "Tobiah")->ui);
    run(200);
    EXPECT_EQ(v->InviteeList, (std::vector<std::string>{"Tobiah"}));
    ASSERT_TRUE(v->invitedObject);
    EXPECT_EQ(v->invitedObject->username, "Tobiah");
    // The first friend's row has to be released too, or two rows would look chosen while the list
    // holds one name.
    EXPECT_FALSE(entry(v, "Juniper")->invited);
    // Tobiah is already a friend, so choosing him proposes nobody to be added.
    EXPECT_TRUE(v->friendToAdd.isNil());
    // Tapping the copy in the invite list lets the choice go.
    tapOn(*v->invitedObject->ui);
    run(200);
    EXPECT_TRUE(v->InviteeList.empty());
    EXPECT_FALSE(v->invitedObject);
    EXPECT_FALSE(entry(v, "Tobiah")->invited);
}

TEST_F(Invite, AChoiceThatASearchTookAwayIsReplacedByTheNextTap) {
    // The answer mixes the three kinds a search can bring: the player, a stranger and a friend.
    findAnswer = tbl({{"resultcode", 0},
                      {"resultdata", platform::arr({tbl({{"UN", "Rowan"}, {"AI", 1}, {"H", 5}, {"HT", 1}, {"N", 1}}),
                                                    tbl({{"UN", "Pipkin"}, {"AI", 2}, {"H", 12}, {"HT", 3}, {"N", 2}}),
                                                    tbl({{"UN", "Tobiah"}, {"AI", 4}, {"H", 0}, {"HT", 1}, {"N", 12}})})}});
    auto v = openInvite();
    ASSERT_TRUE(v);
    tapOn(*entry(v, "Juniper")->ui);
    run(200);
    // The search replaces the rows, so Juniper's own row is gone when the next choice has to
    // release her.
    search(v, "pip");
    EXPECT_EQ(lastSent("finduser")["UN"].toString(""), "pip");
    // The player's own name never shows; a friend found is drawn as a friend.
    EXPECT_EQ(listed(v), (std::vector<std::string>{"Pipkin", "Tobiah"}));
    EXPECT_FALSE(entry(v, "Pipkin")->inFriendsList);
    EXPECT_TRUE(entry(v, "Tobiah")->inFriendsList);
    tapOn(*entry(v, "Pipkin")->ui);
    run(200);
    EXPECT_EQ(v->InviteeList, (std::vector<std::string>{"Pipkin"}));
    // A stranger is remembered with the whole row the search gave, not just the name, as adding a
    // friend needs it.
    EXPECT_EQ(v->friendToAdd["UN"].toString(""), "Pipkin");
    EXPECT_EQ(v->friendToAdd["HT"].toNumber(0), 3);
    EXPECT_EQ(v->headsUpKey, "mp_feedback_friend_add");
    // Its light text stands on the wood below the invite panel, not on the panel's light paper.
    ASSERT_TRUE(v->headsUpHolder && v->invitePanel);
    // Heights grow downwards, so a top edge greater than the panel's bottom edge means the hint
    // lies wholly below the panel.
    EXPECT_GT(v->headsUpHolder->contentBounds().yMin, v->invitePanel->contentBounds().yMax);
    EXPECT_GT(v->headsUpAlpha(), 0.9);
    // Emptying the field brings the friends back.
    v->field->setText("");
    // The editing event is given by hand, as the keyboard would give it; it is what brings the
    // change to the scene.
    v->userInput(tbl({{"phase", "editing"}, {"text", ""}}));
    run(200);
    EXPECT_EQ(listed(v), (std::vector<std::string>{"Juniper", "Tobiah"}));
}

TEST_F(Invite, SearchesByNameOrAddressAndNeverForTwoLetters) {
    auto v = openInvite();
    ASSERT_TRUE(v);
    // Two letters are stopped before any request, and the hint names the reason.
    search(v, "ab");
    EXPECT_EQ(count("finduser"), 0u);
    EXPECT_EQ(v->fillerKey, "NESTARA_REG_ERROR_SHORT_NAME");
    search(v, "juniper@hatchwell.example");
    // An address goes out under its own key and leaves the name's key unset, so the online world
    // is not asked for a player of that name.
    EXPECT_EQ(lastSent("finduser")["E"].toString(""), "juniper@hatchwell.example");
    EXPECT_TRUE(lastSent("finduser")["UN"].isNil());
    EXPECT_EQ(v->fillerKey, "mp_feedback_search_null");
    search(v, "Wrenna");
    EXPECT_EQ(lastSent("finduser")["UN"].toString(""), "Wrenna");
}

TEST_F(Invite, AnAddressThatFindsNobodyRaisesTheFriendCodeHint) {
    int heard = 0;
    // The listener counts in a local variable, so it is taken off again before the test ends.
    auto id = platform::runtime().addEventListener("evtNestaraEmailSearchFailed", [&](const Value&) -> Value {
        ++heard;
        return {};
    });
    auto v = openInvite();
    ASSERT_TRUE(v);
    search(v, "nobody@hatchwell.example");
    run(300);
    platform::runtime().removeEventListener(id);
    // Exactly once: the typing and the submitting together must not raise the hint twice.
    EXPECT_EQ(heard, 1);
}

// Fault mended: the search text was cut at 30 bytes, in the middle of a character when one
// straddled the 30th byte.
TEST_F(Invite, TheSearchTextIsCutWholeCharactersOnly) {
    // The letter b is joined on as a separate string because it is also a hex digit: written
    // straight after an escape it would be read as part of that escape.
    struct Case {
        std::string typed, kept;
    } cases[] = {
        {std::string(29, 'a') + "\xC3\xA9" + "b", std::string(29, 'a')},               // é over bytes 30 and 31
        {std::string(28, 'a') + "\xE2\x9C\xBF" + "b", std::string(28, 'a')},          // a three-byte flower over 29-31
        {std::string(30, 'a') + "b", std::string(30, 'a')},
        {std::string(28, 'a') + "\xC3\xA9", std::string(28, 'a') + "\xC3\xA9"},       // exactly 30 bytes stays
        {"short", "short"},
    };
    auto v = openInvite();
    ASSERT_TRUE(v);
    for (const auto& c : cases) {
        v->field->setText(c.typed);
        // The scene writes the shortened text back into the field, which is where it is read. In
        // the third row 31 single bytes become 30.
        v->userInput(tbl({{"phase", "editing"}, {"text", c.typed}}));
        EXPECT_EQ(v->field->text(), c.kept) << c.typed;
    }
}

TEST_F(Invite, TheBackKeyWhileTypingOnlyClosesTheKeyboard) {
    auto v = openInvite();
    ASSERT_TRUE(v && v->field);
    // Focus is given directly, with no tap, and the scene learns of it from the field's own event.
    platform::native::setKeyboardFocus(v->field);
    run(100);
    EXPECT_TRUE(v->searchHasFocus);
    backKey();
    run(500);
    // The same scene object is still current, so the key was used up by the keyboard and did not
    // also leave the scene.
    EXPECT_EQ(app->getCurrentView(), v);
    EXPECT_FALSE(v->searchHasFocus);
    EXPECT_FALSE(platform::native::keyboardFocus());
}

TEST_F(Invite, WithoutAnOnlineNameTheSignUpStandsInPlaceOfTheSearch) {
    // Both are emptied before the scene opens, since it decides then between the search field and
    // the sign-up.
    user()->data["nestara"].set("userName", "");
    user()->data["nestara"].set("friends", platform::arr({}));
    auto v = openInvite();
    ASSERT_TRUE(v);
    EXPECT_EQ(v->fillerKey, "mp_feedback_register");
    EXPECT_TRUE(v->signUpButton);
    EXPECT_FALSE(v->field);
}

TEST_F(Invite, ContinuingOpensTheShopWithTheChoice) {
    auto v = openInvite();
    ASSERT_TRUE(v);
    tapOn(*entry(v, "Tobiah")->ui);
    run(200);
    tapOn(*v->continueButton);
    run(2000);
    // The count is asked for the invitee, not for the player.
    EXPECT_EQ(lastSent("checknuminvites")["username"].toString(""), "Tobiah");
    auto view = app->getCurrentView();
    ASSERT_TRUE(view);
    EXPECT_EQ(view->name, "vAdoption");
}

TEST_F(Invite, ContinuingWithoutAConnectionStays) {
    connected = false;
    auto v = openInvite();
    ASSERT_TRUE(v);
    tapOn(*entry(v, "Tobiah")->ui);
    run(200);
    tapOn(*v->continueButton);
    run(1500);
    EXPECT_EQ(app->getCurrentView(), v);
    EXPECT_EQ(activeTitle(), L("MULTIPLAYER_NO_INTERNET"));
}

// True when a is drawn in front of b: in their nearest common group, a's branch stands later.
bool drawnInFront(const platform::DisplayObjectPtr& a, const platform::DisplayObjectPtr& b) {
    // Lists the object's ancestors from the root down to itself, so two chains can be compared
    // from their common beginning.
    auto chain = [](platform::DisplayObjectPtr o) {
        std::vector<platform::DisplayObjectPtr> up;
        for (; o; o = o->parent()) up.insert(up.begin(), o);
        return up;
    };
    const auto ca = chain(a), cb = chain(b);
    // Counts the groups that both chains share. For root, app, overlay and root, app, scene it
    // stops at 2, where the branches part.
    size_t i = 0;
    while (i < ca.size() && i < cb.size() && ca[i] == cb[i]) ++i;
    // No shared root, or one object holding the other or being the same one: there are no two
    // branches to compare, so neither counts as in front.
    if (i == 0 || i >= ca.size() || i >= cb.size()) return false;
    auto common = std::static_pointer_cast<platform::Group>(ca[i - 1]);
    return common->indexOf(ca[i].get()) > common->indexOf(cb[i].get());
}

// The continue button asks the invitee's count under the loading overlay, the scene lifted out of
// the views into the application's group with the overlay in front of it; the answer leads to the
// shop, or shows its failure's popup with the scene back in its place among the views.
TEST_F(Invite, TheCountIsAskedUnderTheLoadingOverlayAndAFailureKeepsTheScene) {
    // The offline row carries a good answer, so only the connection can bring its popup. The last
    // row says yes but leaves the number out, which must not pass for zero invitations.
    const struct {
        const char* name;
        bool connected;
        Value answer;
        const char* title;  // the failure's popup, or none for the shop
    } cases[] = {
        {"counted", true, tbl({{"resultcode", 0}, {"resultdata", tbl({{"numInvites", 2}})}}), nullptr},
        {"offline", false, tbl({{"resultcode", 0}, {"resultdata", tbl({{"numInvites", 0}})}}), "MULTIPLAYER_NO_INTERNET"},
        {"old client", true, tbl({{"resultcode", data::nestara::kResultIncompatibleVersion}}), "nestaraIncompatibleVersionDialogTitle"},
        {"refused", true, tbl({{"resultcode", -1}}), "MULTIPLAYER_NO_INTERNET"},
        {"no count", true, tbl({{"resultcode", 0}, {"resultdata", tbl({})}}), "nestaraUnavailableUnreachableDialogTitle"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        connected = c.connected;
        sent.clear();
        auto v = openInvite();
        ASSERT_TRUE(v);
        run(300);
        // The scene's group and its place in it are noted before the tap, because the scene is
        // moved out while the count is asked.
        auto views = v->group()->parent();
        ASSERT_TRUE(views);
        const int place = views->indexOf(v->group().get());
        // What the screen holds as the count is asked.
        bool lifted = false, loading = false, covered = false;
        std::string loadText;
        reply = [&](const std::string& kind, const Value&) -> Value {
            if (kind != "checknuminvites") return tbl({{"resultcode", 0}});
            // Looked at inside the reply, the moment the request is out; once the answer is
            // handled, the overlay and the lifted scene are gone again.
            lifted = v->group()->parent() == app->group();
            loading = app->isLoading();
            covered = app->eggload && drawnInFront(app->eggload->group(), v->group());
            loadText = app->eggload ? app->eggload->text->text() : "";
            return c.answer;
        };
        tapOn(*entry(v, "Tobiah")->ui);
        run(200);
        tapOn(*v->continueButton);
        run(100);
        EXPECT_EQ(count("checknuminvites"), 1u);
        EXPECT_TRUE(lifted) << "the scene in the application's group";
        EXPECT_TRUE(loading);
        EXPECT_TRUE(covered) << "the overlay in front of the scene";
        EXPECT_EQ(loadText, L("Processing"));
        run(2500);
        EXPECT_FALSE(app->isLoading());
        if (!c.title) {
            ASSERT_TRUE(app->getCurrentView());
            EXPECT_EQ(app->getCurrentView()->name, "vAdoption");
            // The shared pointer keeps the object alive after the shop took over, so the test can
            // still ask whether the scene was taken down.
            EXPECT_TRUE(v->destroyed());
            continue;
        }
        EXPECT_EQ(app->getCurrentView(), v) << "a failure leaves the player in the scene";
        EXPECT_EQ(activeTitle(), L(c.title));
        EXPECT_EQ(v->group()->parent(), views) << "back among the views";
        // The same place and not merely the same group: put back at the end, the scene would be
        // drawn over views that belong in front of it.
        EXPECT_EQ(views->indexOf(v->group().get()), place);
        // The popup is closed by force, so the next round opens its scene with nothing in front of
        // it.
        if (auto p = active()) p->close(tbl({{"force", true}}));
        run(500);
    }
}

}  // namespace

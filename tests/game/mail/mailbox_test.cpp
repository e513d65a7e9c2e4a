// The mailbox list on the running game: expired messages go as it is built (never another one in a
// stale place), rows are ticked and deleted, a read message changes its icon, and the back key
// closes the shelf before it leaves.
#include "game/mail/mail_fixture.h"

#include "game/comps/shelf/shelfmenu.h"
#include "game/widgets/button.h"
#include "game/views/online/vMailbox.h"
#include "game/views/online/vMailboxMessage.h"
#include "platform/core/runtime.h"

namespace {

using namespace testmail;
using game::views::vMailbox;

struct Mailbox : MailFixture {
    std::vector<std::string> subjects() {
        std::vector<std::string> out;
        const Value list = user()->data["messages"];
        for (size_t i = 1; i <= list.length(); ++i) out.push_back(list[static_cast<int>(i)]["subject"].str());
        return out;
    }
    std::shared_ptr<vMailbox> mailbox() { return scene<vMailbox>(); }
    void tick(vMailbox::Row& r) { tapOn(*r.checkbox); }
};

TEST_F(Mailbox, AMessageAtItsExpirySecondGoesAsTheListIsBuiltAndOneWithoutExpiryStays) {
    message("news", "kept");
    message("news", "later", tbl({{"expiry", now() + 60}}));
    message("news", "due", tbl({{"expiry", now()}}));
    int expired = 0;
    auto id = platform::runtime().addEventListener("evtMultiplayerInviteExpired", [&](const Value&) -> Value {
        ++expired;
        return {};
    });
    open("views.vMailbox");
    platform::runtime().removeEventListener(id);
    auto v = mailbox();
    ASSERT_TRUE(v);
    EXPECT_EQ(v->rows.size(), 2u);
    EXPECT_EQ(expired, 1);
    auto s = subjects();
    EXPECT_EQ(std::count(s.begin(), s.end(), "due"), 0);
    EXPECT_EQ(s.size(), 2u);
    // Deleted from the saved file too.
    EXPECT_EQ(saved()["user"]["messages"].length(), 2u);
}

// Fault mended: the deletion 1 ms after the build took the index the message had when the list
// was built; a message removed meanwhile made it delete whatever stood there instead.
TEST_F(Mailbox, AnExpiredMessageGoneBeforeItsDeletionRunsIsSkipped) {
    message("news", "first");
    Value due = message("news", "due", tbl({{"expiry", now() - 10}}));
    message("news", "third");
    app->gotoView("views.vMailbox");
    // Before the deletion's millisecond comes, something else takes the expired message away.
    const Value index = user()->findMessage(tbl({{"message", due}}));
    ASSERT_FALSE(index.isNil());
    user()->deleteMessage(tbl({{"index", index}}));
    run(800);
    const auto s = subjects();
    EXPECT_EQ(s.size(), 2u);
    EXPECT_NE(std::find(s.begin(), s.end(), "first"), s.end());
    EXPECT_NE(std::find(s.begin(), s.end(), "third"), s.end());
}

TEST_F(Mailbox, TickedRowsAreDeletedAndTheRestCloseUp) {
    for (const char* n : {"four", "three", "two", "one"}) message("news", n);
    open("views.vMailbox");
    auto v = mailbox();
    ASSERT_TRUE(v);
    ASSERT_EQ(v->rows.size(), 4u);
    ASSERT_EQ(v->rows[0].message["subject"].str(), "one");
    EXPECT_FALSE(v->bdelete->isVisible());
    tick(v->rows[0]);
    tick(v->rows[2]);
    run(300);
    EXPECT_EQ(v->numSelected, 2);
    EXPECT_TRUE(v->bdelete->isVisible());
    tapOn(*v->bdelete);
    run(400);
    ASSERT_EQ(v->rows.size(), 2u);
    EXPECT_EQ(v->rows[0].message["subject"].str(), "two");
    EXPECT_EQ(v->rows[1].message["subject"].str(), "four");
    EXPECT_DOUBLE_EQ(v->rows[0].ui->y(), 0);
    EXPECT_DOUBLE_EQ(v->rows[1].ui->y(), vMailbox::kRowHeight);
    EXPECT_EQ(subjects(), (std::vector<std::string>{"two", "four"}));
    EXPECT_EQ(v->numSelected, 0);
    EXPECT_FALSE(v->bdelete->isVisible());
    EXPECT_EQ(saved()["user"]["messages"].length(), 2u);
}

// Fault mended: a checkbox kept the row index it was built with; after a delete the last rows'
// indexes lay past the list's end and their ticks were ignored until the mailbox was reopened.
TEST_F(Mailbox, ARowTickedAfterADeleteIsDeletedInTheSameVisit) {
    for (const char* n : {"three", "two", "one"}) message("news", n);
    open("views.vMailbox");
    auto v = mailbox();
    ASSERT_TRUE(v);
    ASSERT_EQ(v->rows.size(), 3u);
    tick(v->rows[0]);
    tapOn(*v->bdelete);
    run(400);
    ASSERT_EQ(v->rows.size(), 2u);
    tick(v->rows[1]);  // "three", built as the third row
    run(300);
    EXPECT_EQ(v->numSelected, 1);
    ASSERT_TRUE(v->bdelete->isVisible());
    tapOn(*v->bdelete);
    run(400);
    EXPECT_EQ(subjects(), (std::vector<std::string>{"two"}));
    EXPECT_EQ(saved()["user"]["messages"].length(), 1u);
}

TEST_F(Mailbox, SelectAllFollowsTheTickableRowsAndNeverTakesAPinnedOne) {
    message("news", "pinned", tbl({{"stickied", 1}}));
    message("news", "a");
    message("news", "b");
    open("views.vMailbox");
    auto v = mailbox();
    ASSERT_TRUE(v);
    ASSERT_EQ(v->rows.size(), 3u);
    EXPECT_EQ(v->numSelectable, 2);
    size_t pinned = 0;
    for (auto& r : v->rows) pinned += r.checkbox == nullptr;
    EXPECT_EQ(pinned, 1u);
    // One by one: the last tick ticks select-all, an untick unticks it.
    for (auto& r : v->rows)
        if (r.checkbox) tick(r);
    run(300);
    EXPECT_TRUE(v->bselectall->isOn());
    for (auto& r : v->rows)
        if (r.checkbox) {
            tick(r);
            break;
        }
    run(300);
    EXPECT_FALSE(v->bselectall->isOn());
    // Select-all, then delete: the pinned message stays.
    tapOn(*v->bselectall);
    run(300);
    EXPECT_EQ(v->numSelected, 2);
    tapOn(*v->bdelete);
    run(400);
    EXPECT_EQ(subjects(), (std::vector<std::string>{"pinned"}));
    // Select-all with nothing tickable shows delete, which deletes nothing and hides again.
    tapOn(*v->bselectall);
    run(300);
    EXPECT_TRUE(v->bdelete->isVisible());
    tapOn(*v->bdelete);
    run(400);
    EXPECT_FALSE(v->bdelete->isVisible());
    EXPECT_EQ(subjects(), (std::vector<std::string>{"pinned"}));
}

TEST_F(Mailbox, AnOpenedMessageShowsItsOpenIconAndNoBadgeOnReturn) {
    message("transfer", "move");
    open("views.vMailbox");
    auto v = mailbox();
    ASSERT_TRUE(v && v->rows.size() == 1);
    EXPECT_EQ(v->rows[0].iconFrame, "icon_mail_transfer");
    EXPECT_TRUE(v->rows[0].badge);
    tapOn(*v->rows[0].tapArea);
    run(1200);
    auto m = scene<game::views::vMailboxMessage>();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->message["subject"].str(), "move");
    backKey();
    run(1200);
    v = mailbox();
    ASSERT_TRUE(v && v->rows.size() == 1);
    EXPECT_EQ(v->rows[0].iconFrame, "icon_mail_open");
    EXPECT_FALSE(v->rows[0].badge);
    EXPECT_EQ(saved()["user"]["messages"][1]["viewed"].toNumber(0), 1);
}

TEST_F(Mailbox, TheBackKeyClosesTheShelfFirstThenLeaves) {
    message("news", "hello");
    open("views.vMailbox");
    auto v = mailbox();
    ASSERT_TRUE(v && v->shelf);
    tapOn(*v->settingBtn);
    run(1000);
    EXPECT_NE(v->shelf->state, "closed");
    backKey();
    run(1000);
    EXPECT_EQ(v->shelf->state, "closed");
    EXPECT_EQ(app->getCurrentView(), v);
    backKey();
    run(1500);
    EXPECT_NE(app->getCurrentView(), v);
    EXPECT_EQ(app->getCurrentView()->name, "vNhood");
}

TEST_F(Mailbox, AnEmptyMailboxSaysSo) {
    open("views.vMailbox");
    auto v = mailbox();
    ASSERT_TRUE(v);
    EXPECT_TRUE(v->rows.empty());
    ASSERT_TRUE(v->emptyText);
    auto t = std::dynamic_pointer_cast<platform::TextObject>(v->emptyText);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->text(), L("MAILBOX_EMPTY"));
}

}  // namespace

// The Valentine gift exchange: choosing and sending a gift (layout, bounces, the gift under the
// finger, the day and the count noted, the award milestones and their coins paid once), the
// mailbox board (empty and listed, staggered fade-ins, collecting, the one removal request and
// what the online world's answer grants), and the mailbox button's check of incoming events.
#include "game/data/nestara.h"
#include "game/dialogs/app_fixture.h"

#include "game/comps/hud/ButtonMailbox.h"
#include "game/comps/dialogs/dialogMailbox.h"
#include "game/comps/dialogs/dialogSelectGift.h"
#include "game/online/sharedEggs.h"
#include "support/online_test_library.h"

using namespace testdialogs;
using comps::ButtonMailbox;
using comps::dialogMailbox;
using comps::dialogSelectGift;

namespace {

// Takes the place of the online world: requests are kept in the order sent, and each is answered
// from the test's own list of result codes, so no network is involved.
struct GiftTest : AppFixture {
    std::vector<std::pair<std::string, Value>> requests;
    std::vector<int> answers;  // result codes to give, in turn (then success)

    void SetUp() override {
        AppFixture::SetUp();
        // The player being visited, who receives the gifts; the name comes back at the end of the
        // request's RU, as in "VG#standard#Rosa".
        data::models::appSession().set("visitUN", "Rosa");
        testonline::answer([this](const char* kind, const Value& request) {
            requests.emplace_back(kind, request);
            int code = 0;
            // Codes are used up from the front, and an empty list means success: with two flood
            // codes and a 0, the third request succeeds, and so would a fourth.
            if (!answers.empty()) {
                code = answers.front();
                answers.erase(answers.begin());
            }
            return tbl({{"resultcode", code}});
        });
    }
    void TearDown() override {
        // The answering function holds this fixture's address, so it has to be taken away before
        // the fixture goes.
        testonline::answer(nullptr);
        AppFixture::TearDown();
    }
    Value nestara() { return user()->data["nestara"]; }
    std::shared_ptr<dialogSelectGift> openSelect(Value gifts) {
        auto o = addons::addonDialog::openDialog(Value("dialogSelectGift"), tbl({{"housename", "standard"}, {"gifts", gifts}}));
        return std::dynamic_pointer_cast<dialogSelectGift>(o.dialog);
    }
    static Value giftList() { return data::models::tuningValue("VALENTINE_GIFT_LIST"); }
    // Builds an incoming gift event; sender, item and time are the parts tests vary, while the
    // house stays "standard" to match the mailboxes created here.
    static Value event(const std::string& sender, const std::string& item, double ts = 1700000000) {
        return tbl({{"EID", "VG"}, {"RU", "VG#standard#me"}, {"SU", sender}, {"TS", ts}, {"EP1", "standard"}, {"EP2", item}});
    }
    // An item the player does not own reads as 0, so tests can compare without checking for it
    // first.
    double count(const std::string& item) { return user()->getItem(item, true)[3].toNumber(0); }
    static platform::Point centre(const platform::DisplayObject& o) {
        auto b = o.contentBounds();
        return {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2};
    }
};

}  // namespace

TEST_F(GiftTest, FourGiftsFillARowAndAHalfAndBounceInTurn) {
    Value four = platform::arr({});
    for (int i = 1; i <= 4; ++i) four.set(i, giftList()[i]);
    auto d = openSelect(four);
    ASSERT_TRUE(d);
    ASSERT_EQ(d->icons.size(), 4u);
    // The row breaks after three icons: the fourth returns to the first one's x, on a lower line.
    EXPECT_DOUBLE_EQ(d->icons[3]->x, d->icons[0]->x);
    EXPECT_GT(d->icons[3]->y, d->icons[0]->y);
    EXPECT_DOUBLE_EQ(d->icons[1]->y, d->icons[0]->y);
    EXPECT_LT(d->icons[0]->x, d->icons[1]->x);
    // Resting heights are taken before any time passes. y grows downwards, so a smaller y later
    // means the icon is rising.
    const double rest0 = d->icons[0]->group()->y(), rest1 = d->icons[1]->group()->y();
    run(340);  // the first icon is rising, the second waits for 375 ms
    EXPECT_LT(d->icons[0]->group()->y(), rest0);
    EXPECT_DOUBLE_EQ(d->icons[1]->group()->y(), rest1);
    // 420 ms in all, past the second icon's 375 ms wait.
    run(80);
    EXPECT_LT(d->icons[1]->group()->y(), rest1);
    run(200);  // the first bounce is over (at 450 ms); the next waits 2000 ms
    EXPECT_DOUBLE_EQ(d->icons[0]->group()->y(), rest0);
    // The first bounce ended at 450 ms and the pause lasts 2000 ms, so the next is due at 2450 ms:
    // still at rest at 2380, rising at 2480.
    run(1760);  // 2380 ms
    EXPECT_DOUBLE_EQ(d->icons[0]->group()->y(), rest0);
    run(100);  // 2480 ms: rising again
    EXPECT_LT(d->icons[0]->group()->y(), rest0);
}

TEST_F(GiftTest, MoreThanSixGiftsOrOnesTheDatabaseLacksAreRefused) {
    Value seven = platform::arr({});
    // The item is one the dialog accepts in the next part of this test, so the refusal can only
    // come from the number of gifts.
    for (int i = 1; i <= 7; ++i) seven.set(i, "fdcupcake");
    auto d = openSelect(seven);
    EXPECT_FALSE(d);
    EXPECT_TRUE(log.has("Gift selection popup only supports up to 6 gifts"));
    EXPECT_FALSE(addons::addonDialog::topDialog());

    d = openSelect(platform::arr({"fdcupcake", "nosuchgift", "fdtangelo"}));
    ASSERT_TRUE(d);
    ASSERT_EQ(d->icons.size(), 1u);  // not listed or not defined: left out
    EXPECT_EQ(d->icons[0]->item, "fdcupcake");
}

TEST_F(GiftTest, TheGiftUnderTheFingerIsSentAndNotedOnce) {
    auto d = openSelect(giftList());
    ASSERT_TRUE(d);
    run(100);
    // Both centres are measured before the touch starts, since letting go closes the dialog and
    // its icons with it.
    auto a = centre(*d->icons[0]->group()), b = centre(*d->icons[1]->group());
    platform::display::input().touch(platform::display::TouchPhase::Began, a.x, a.y, 1);
    platform::display::input().touch(platform::display::TouchPhase::Moved, b.x, b.y, 1);
    platform::display::input().touch(platform::display::TouchPhase::Ended, b.x, b.y, 1);
    EXPECT_TRUE(d->destroyed());
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].first, "sendevent");
    // The touch began on icon 0 but ended on icon 1, and the gift under the release counts. The
    // list counts from 1, so icon 1 is giftList()[2].
    EXPECT_EQ(requests[0].second["EP2"], giftList()[2]);
    EXPECT_EQ(requests[0].second["RU"], Value("VG#standard#Rosa"));
    EXPECT_EQ(nestara()["valentinesSent"], Value(1));
    // The day of sending is stored under the receiver's name and the house name joined together,
    // here "Rosa" and "standard".
    EXPECT_EQ(nestara()["giftDates"]["Rosastandard"], Value(ButtonMailbox::dayNumber()));
    // The first gift earns the award; its coins arrive only once its OK is released, and once.
    const double before = user()->getCoins();
    run(600);
    auto popup = std::dynamic_pointer_cast<popups::Popup>(popups::getActivePopup());
    ASSERT_TRUE(popup);
    EXPECT_DOUBLE_EQ(user()->getCoins(), before);
    auto ok = popup->button("ok");
    ASSERT_TRUE(ok);
    tapOn(*ok);
    // The payment follows the release with a delay: nothing has changed 100 ms after the tap, and
    // the coins are there by 500 ms.
    run(100);
    EXPECT_DOUBLE_EQ(user()->getCoins(), before);
    run(400);
    EXPECT_DOUBLE_EQ(user()->getCoins(), before + data::models::tuning("VALENTINE_AWARD_COINS", 0));
    // A second tap on the same button must not pay again, so the balance is compared with the same
    // sum as before.
    tapOn(*ok);
    run(500);
    EXPECT_DOUBLE_EQ(user()->getCoins(), before + data::models::tuning("VALENTINE_AWARD_COINS", 0));
}

TEST_F(GiftTest, DraggingOffOntoTheCardSendsNothing) {
    auto d = openSelect(giftList());
    ASSERT_TRUE(d);
    auto a = centre(*d->icons[0]->group());
    auto card = d->dbg->contentBounds();
    platform::display::input().touch(platform::display::TouchPhase::Began, a.x, a.y, 1);
    run(150);
    // The picture's background rests at a scale of 0.5 and shrinks while pressed; the check after
    // the release expects exactly 0.5 again.
    EXPECT_LT(d->icons[0]->bg->xScale(), 0.5);
    // A point 30 in from the card's lower left corner, on the card but away from the icons, so the
    // release neither picks a gift nor closes the dialog.
    platform::display::input().touch(platform::display::TouchPhase::Moved, card.xMin + 30, card.yMax - 30, 1);
    platform::display::input().touch(platform::display::TouchPhase::Ended, card.xMin + 30, card.yMax - 30, 1);
    run(150);
    EXPECT_FALSE(d->destroyed());
    EXPECT_TRUE(requests.empty());
    EXPECT_DOUBLE_EQ(d->icons[0]->bg->xScale(), 0.5);
    EXPECT_FALSE(d->isOnObject);
}

// The rule is a static function of the count alone, so no fixture is needed. 150 is there to show
// that fifty counts once and does not repeat, while 200 and 1000 follow the hundreds.
TEST(GiftAward, MilestonesAreTheFirstFifthTwentiethFiftiethAndEveryHundredth) {
    struct Case {
        double sent;
        bool award;
    } cases[] = {{1, true}, {2, false}, {5, true}, {20, true}, {50, true}, {99, false},
                 {100, true}, {150, false}, {200, true}, {1000, true}, {1001, false}};
    for (const auto& c : cases) EXPECT_EQ(dialogSelectGift::isAwardCount(c.sent), c.award) << c.sent;
}

TEST_F(GiftTest, TheBoardListsArrivingGiftsInTurnAndCollectsByTap) {
    auto box = ButtonMailbox::create(tbl({{"housename", "standard"}}));
    // The board is opened before any gift exists, so the events below must reach a board already
    // on screen, not just the stored list.
    box->onMailboxClick();
    auto d = std::dynamic_pointer_cast<dialogMailbox>(box->popup.lock());
    ASSERT_TRUE(d);
    EXPECT_DOUBLE_EQ(d->emptyGroup->alpha(), 1);
    EXPECT_FALSE(d->collectGroup->isVisible());
    // Three gifts arrive together while the board is empty.
    ASSERT_TRUE(box->receiveEvent(event("Ann", "fdcupcake")));
    ASSERT_TRUE(box->receiveEvent(event("Bo", "fdgrapes")));
    ASSERT_TRUE(box->receiveEvent(event("Cy", "fdstarfruit")));
    ASSERT_EQ(d->gifts.size(), 3u);
    EXPECT_TRUE(d->collectGroup->isVisible());
    // They fade in 50, 100 and 150 ms after arriving (frames of 33 ms).
    platform::engine().stepFrames(2);
    // Two frames are 66 ms: past the first gift's 50 ms and short of the second's 100 ms.
    EXPECT_GT(d->gifts[0]->ui->alpha(), 0);
    EXPECT_DOUBLE_EQ(d->gifts[1]->ui->alpha(), 0);
    // Four frames make 132 ms, between the second gift's 100 ms and the third's 150 ms; the fifth,
    // at 165 ms, passes the last.
    platform::engine().stepFrames(2);
    EXPECT_GT(d->gifts[1]->ui->alpha(), 0);
    EXPECT_DOUBLE_EQ(d->gifts[2]->ui->alpha(), 0);
    platform::engine().stepFrames(1);
    EXPECT_GT(d->gifts[2]->ui->alpha(), 0);
    run(300);
    EXPECT_DOUBLE_EQ(d->emptyGroup->alpha(), 0);
    // A touch that moves more than 10 points scrolls; a short one collects the tag.
    auto p = centre(*d->gifts[0]->ui);
    platform::display::input().touch(platform::display::TouchPhase::Began, p.x, p.y, 1);
    platform::display::input().touch(platform::display::TouchPhase::Moved, p.x, p.y + 25, 1);
    platform::display::input().touch(platform::display::TouchPhase::Ended, p.x, p.y + 25, 1);
    run(300);
    EXPECT_EQ(d->gifts.size(), 3u);
    // Moving by 4 points stays under the limit of 10, so this still counts as a tap, unlike the 25
    // points before.
    p = centre(*d->gifts[1]->ui);
    platform::display::input().touch(platform::display::TouchPhase::Began, p.x, p.y, 1);
    platform::display::input().touch(platform::display::TouchPhase::Moved, p.x, p.y + 4, 1);
    platform::display::input().touch(platform::display::TouchPhase::Ended, p.x, p.y + 4, 1);
    run(300);
    ASSERT_EQ(d->gifts.size(), 2u);
    // The collected gift leaves the list and the later ones move up, so index 1 now holds the
    // third arrival.
    EXPECT_EQ(d->gifts[1]->gift["sender"], Value("Cy"));
    // The collected gift stops being pending at once, before any request has gone out.
    EXPECT_EQ(ButtonMailbox::pendingGifts("standard").length(), 2u);
    // Closing sends one removal of the collected gift, 500 ms later.
    addons::addonDialog::closeDialog(Value(d->id));
    // d still keeps the dialog alive here, so an empty result means that closing cut the mailbox's
    // link to it, not that the pointer ran out.
    EXPECT_FALSE(box->popup.lock());
    // 400 ms is short of the 500 ms delay; the 200 ms after it bring the total to 600 and let the
    // request go.
    run(400);
    EXPECT_TRUE(requests.empty());
    run(200);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].first, "removeevents");
    // The request carries the collected gift alone; the two left on the board stay out of it.
    EXPECT_EQ(requests[0].second.length(), 1u);
    EXPECT_EQ(requests[0].second[1]["SU"], Value("Bo"));
    EXPECT_EQ(count("fdgrapes"), 1);
}

TEST_F(GiftTest, TheRemovalGrantsOnceOnSuccessResendsOnFloodAndGrantsNothingOtherwise) {
    // sends is the number of requests expected, first try included, and granted is how many times
    // the two gifts are handed over: two flood answers and a success give three sends but one
    // grant.
    struct Case {
        const char* name;
        std::vector<int> codes;  // answers in turn
        size_t sends;
        double granted;
    } cases[] = {
        {"success", {0}, 1, 1},
        {"flood then success", {data::nestara::kResultFloodProtection, data::nestara::kResultFloodProtection, 0}, 3, 1},
        {"failure", {data::nestara::kResultInvalidInitialization}, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        requests.clear();
        answers = c.codes;
        // The inventory, like the requests, is emptied for each case, because count reads the
        // total owned and would otherwise include the previous case's gifts.
        user()->clearInv();
        auto box = ButtonMailbox::create(tbl({{"housename", "standard"}}));
        ASSERT_TRUE(box->receiveEvent(event("Ann", "fdcupcake")));
        ASSERT_TRUE(box->receiveEvent(event("Bo", "fdcupcake")));
        box->onMailboxClick();
        auto d = std::dynamic_pointer_cast<dialogMailbox>(box->popup.lock());
        ASSERT_TRUE(d);
        ASSERT_EQ(d->gifts.size(), 2u);
        tapOn(*d->collectButton->ui);
        run(100);
        EXPECT_TRUE(d->destroyed());
        // Collecting empties the pending list right away, whatever the answer turns out to be; it
        // is still to come at this point.
        EXPECT_EQ(ButtonMailbox::pendingGifts("standard").length(), 0u);
        // Covers the 500 ms before the first request and allows a second for each send: 1600 ms
        // for one, 3600 ms for three.
        run(600 + 1000.0 * static_cast<double>(c.sends));
        EXPECT_EQ(requests.size(), c.sends);
        // A resend repeats the whole list, so each request names both gifts.
        for (auto& r : requests) EXPECT_EQ(r.second.length(), 2u);
        EXPECT_EQ(count("fdcupcake"), 2 * c.granted);
        // Another three seconds without a new request show that neither a success nor a failure
        // leads to a late resend.
        run(3000);
        EXPECT_EQ(requests.size(), c.sends);
    }
}

TEST_F(GiftTest, IncomingEventsAreCheckedAndOnlyRealGiftsAreGranted) {
    auto box = ButtonMailbox::create(tbl({{"housename", "standard"}}));
    // Three malformed events follow: an empty sender, a time that is not a number, and a bare
    // string where a table is expected.
    Value noSender = event("", "fdcupcake");
    Value noTime = event("Ann", "fdcupcake");
    noTime.set("TS", "yesterday");
    EXPECT_FALSE(box->receiveEvent(noSender));
    EXPECT_FALSE(box->receiveEvent(noTime));
    EXPECT_FALSE(box->receiveEvent(Value("VG")));
    std::string longName(300, 'z');
    ASSERT_TRUE(box->receiveEvent(event(longName, "fdcupcake")));
    Value first = ButtonMailbox::pendingGifts("standard")[1];
    // An overlong sender does not make the event fail; the gift is kept with the name cut from 300
    // bytes to at most 64.
    EXPECT_LE(first["sender"].str().size(), 64u);
    // The mailbox holds at most MAX_GIFTS_PER_MAILBOX.
    const size_t cap = ButtonMailbox::maxGifts();
    // Starts at 1 because the gift with the long name already takes one place, so cap - 1 more
    // fill the mailbox.
    for (size_t i = 1; i < cap; ++i) EXPECT_TRUE(box->receiveEvent(event("Ann", "fdcupcake", 1700000000 + static_cast<double>(i))));
    // Well formed and with a time not used before, so a full mailbox is the reason left for
    // refusing it.
    EXPECT_FALSE(box->receiveEvent(event("Ann", "fdcupcake", 1800000000)));
    EXPECT_EQ(ButtonMailbox::pendingGifts("standard").length(), cap);
    // A removed event whose item is no Valentine gift grants nothing.
    user()->clearInv();
    Value events = platform::arr({event("Ann", "fdcupcake"), event("Eve", "ht_no_such_hat"), event("Eve", "fdtangelo")});
    // Called directly with a success answer, so the items are checked at the moment of granting,
    // without the checks that receiveEvent makes on arrival.
    dialogMailbox::onRemoveCallback(tbl({{"resultcode", 0}}), events);
    EXPECT_EQ(count("fdcupcake"), 1);
    EXPECT_EQ(count("fdtangelo"), 0);
}

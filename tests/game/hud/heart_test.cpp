// The heart button of a visited egg: the count on the label, one heart per egg and visit, the
// answer of the online world (success records it, a failure keeps it pending and takes nothing),
// and the remembered hearted eggs bounded at 1024.
#include "game/data/nestara.h"
#include "hud_fixture.h"

#include <algorithm>
#include <cmath>

#include "game/comps/hud/heartButton.h"
#include "game/services/hudCommon.h"
#include "game/online/requests.h"
#include "support/online_test_library.h"

using namespace testhud;
using comps::heartButton;

namespace {

// Fixture for a button on the visited egg. visit() has to run before make() and key(), which both
// read egg. The handler set by answer() logs requests in sent, in the order they come, and hearted
// counts evtEggHearted events.
struct HeartTest : HudFixture {
    std::shared_ptr<data::models::modelEgg> egg;
    std::vector<Value> sent;
    int hearted = 0;
    platform::ListenerId listener = 0;
    void SetUp() override {
        HudFixture::SetUp();
        listener = platform::runtime().addEventListener("evtEggHearted", [this](const Value&) -> Value {
            ++hearted;
            return {};
        });
    }
    // The listener and the answer handler both capture this, so they are removed before the
    // fixture goes away. The visit is left while the app still exists, before the base teardown.
    void TearDown() override {
        platform::runtime().removeEventListener(listener);
        testonline::answer(nullptr);
        if (app && app->manager && app->manager->isVisiting()) app->manager->leaveVisitMode();
        egg = nullptr;
        HudFixture::TearDown();
    }
    // A nil count leaves B3H out of the visit's result. The assertion ends only this helper, so a
    // test carries on after a failed visit with a null egg.
    void visit(const Value& count) {
        egg = enterVisit(count);
        ASSERT_TRUE(egg);
    }
    std::shared_ptr<heartButton> make() {
        auto h = heartButton::create(tbl({{"parent", obj(host)}, {"egg", Value(egg)}, {"x", 480}, {"y", 300}}));
        run(50);
        return h;
    }
    // The key of the hearted-eggs map joins the visited user's name and the egg's id, here
    // "Rosa#Eg1__".
    std::string key() const { return "Rosa#" + egg->_id; }
    void answer(int code) {
        // Logs the request first, then gives the same result code to every kind of request.
        testonline::answer([this, code](const char* kind, const Value& r) -> Value {
            sent.push_back(tbl({{"kind", kind}, {"r", r}}));
            return tbl({{"resultcode", code}});
        });
    }
};

TEST(HeartCount, LabelsAndPopupBodies) {
    EXPECT_EQ(heartButton::countText(999), "999");
    EXPECT_EQ(heartButton::countText(1000), "1\n" + L("HEARTCOUNT_THOUSANDS"));
    // Whole thousands are cut, not rounded: 999999 stays at 999 and does not become 1000 or a
    // million.
    EXPECT_EQ(heartButton::countText(999999), "999\n" + L("HEARTCOUNT_THOUSANDS"));
    EXPECT_EQ(heartButton::countText(1000000), "1\n" + L("HEARTCOUNT_MILLIONS"));
    // The pairs sit on the edges where the body changes: 99 still takes the lowest one and 100 the
    // next. From 1e6 up to 99999999 the body is the same.
    const std::pair<double, const char*> bodies[] = {
        {99, "HEARTCOUNT_10_NR_POPUP_BODY"},     {100, "HEARTCOUNT_100_NR_POPUP_BODY"},
        {999, "HEARTCOUNT_100_NR_POPUP_BODY"},   {1000, "HEARTCOUNT_1K_NR_POPUP_BODY"},
        {10000, "HEARTCOUNT_10K_NR_POPUP_BODY"}, {100000, "HEARTCOUNT_100K_NR_POPUP_BODY"},
        {1e6, "HEARTCOUNT_1MIL_NR_POPUP_BODY"},  {99999999, "HEARTCOUNT_1MIL_NR_POPUP_BODY"},
        {1e8, "HEARTCOUNT_100MIL_NR_POPUP_BODY"},
    };
    // Compares the characters, since equal keys need not share one pointer.
    for (auto& [n, k] : bodies) EXPECT_STREQ(heartButton::popupBodyKey(n), k) << n;
}

TEST(HeartMemory, KeepsAtMost1024ForgettingTheOldest) {
    Value h = tbl({});
    // Each value is an order number, so u#1 with 1 is the oldest entry.
    for (int i = 1; i <= 1024; ++i) h.set("u#" + std::to_string(i), i);
    // The map is full, so the 1025th entry pushes out u#1 and gets the highest number plus one.
    heartButton::remember(h, "new");
    EXPECT_EQ(h.table()->size(), 1024u);
    EXPECT_TRUE(h["u#1"].isNil());
    EXPECT_EQ(h["new"].toNumber(), 1025);
    // A map grown past the limit (another device, a damaged save) shrinks back too.
    for (int i = 0; i < 10; ++i) h.set("extra" + std::to_string(i), 2000 + i);
    // The map holds 1034 entries with 2009 as the highest number. The new one gets 2010, and the
    // 11 oldest must go to come back to 1024.
    heartButton::remember(h, "newer");
    EXPECT_EQ(h.table()->size(), 1024u);
    EXPECT_EQ(h["newer"].toNumber(), 2010);
}

TEST_F(HeartTest, AHeartArrivesOnceAndIsSaved) {
    visit(41);
    answer(data::nestara::kResultSuccess);
    auto h = make();
    ASSERT_TRUE(h);
    EXPECT_EQ(h->label->text(), "41");
    // Nothing below asks for a save again, so finding the heart after the restart shows that the
    // tap itself led to the save.
    app->manager->saveAll(true);
    press(h->button);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["kind"].toString(), "heartegg");
    EXPECT_EQ(sent[0]["r"]["UN"].toString(), "Rosa");
    EXPECT_EQ(hearted, 1);
    EXPECT_EQ(h->label->text(), "42");
    EXPECT_FALSE(comps::heartedEggs()[key()].isNil());
    // Hearted: the next tap shows the count and sends nothing.
    press(h->button);
    run(600);
    EXPECT_EQ(sent.size(), 1u);
    auto p = activePopup();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->args["title"]["text"].toString(), L("HEARTCOUNT_POPUP_TITLE"));
    const std::string k = key();
    restartFromDisk();
    EXPECT_TRUE(comps::hud::nestara()["heartedEggs"][k].isNumber());
}

// Every failure of the request (no native library included) takes nothing and records nothing:
// the egg stays pending for the visit and no second request is sent.
TEST_F(HeartTest, AFailedHeartRecordsNothingAndStaysPending) {
    visit(7);
    for (int code : {data::nestara::kResultInvalidInitialization, data::nestara::kResultFloodProtection}) {
        SCOPED_TRACE(code);
        sent.clear();
        // The pending mark outlasts the button. Without clearing it, the second code's taps would
        // send no request.
        data::models::appSession()["visiting"].set("heartingEggs", Value());
        answer(code);
        auto h = make();
        press(h->button);
        press(h->button);
        EXPECT_EQ(sent.size(), 1u);
        EXPECT_TRUE(comps::heartedEggs()[key()].isNil());
        EXPECT_EQ(h->label->text(), "7");
        // The next button is made at the same spot, so this one must be gone before the tap.
        h->destroy();
    }
    // Without a test answer: the stub refuses after 2000 ms.
    testonline::answer(nullptr);
    data::models::appSession()["visiting"].set("heartingEggs", Value());
    auto h = make();
    press(h->button);
    // press() already ran 300 ms, which brings the total to 2500 ms, past the stub's refusal.
    run(2200);
    EXPECT_TRUE(comps::heartedEggs()[key()].isNil());
    EXPECT_DOUBLE_EQ(data::models::appSession()["visitB3H"].toNumber(), 7);
}

TEST_F(HeartTest, WithoutACountItHeartsWithoutARequest) {
    visit(Value());
    // No count at all is a different case from a count of 0: the heart is recorded locally and no
    // request goes out.
    data::models::appSession().set("visitB3H", Value());
    answer(data::nestara::kResultSuccess);
    auto h = make();
    EXPECT_EQ(h->label->text(), "0");
    press(h->button);
    EXPECT_EQ(hearted, 1);
    EXPECT_TRUE(sent.empty());
    run(600);
    EXPECT_EQ(h->label->text(), "1");
    EXPECT_FALSE(comps::heartedEggs()[key()].isNil());
    // The 1 is on the label only; the session does not gain a count the visit never reported.
    EXPECT_TRUE(data::models::appSession()["visitB3H"].isNil());
}

TEST_F(HeartTest, OutsideCountsAreChecked) {
    visit(Value());
    // Text with trailing letters, a negative number, a number far too large and a table: each must
    // show as 0.
    const Value bad[] = {Value("12abc"), Value(-4), Value(1e300), Value(tbl({}))};
    for (const Value& v : bad) {
        data::models::appSession().set("visitB3H", v);
        auto h = make();
        EXPECT_EQ(h->label->text(), "0");
        h->destroy();
    }
    EXPECT_TRUE(log.has("is not a count"));
}

// The count's label stays inside the button's face for every count the visit can report (a word
// under four digits once spilled past the outline); short counts keep their full size.
TEST_F(HeartTest, EveryCountsLabelFitsInsideTheButtonsFace) {
    struct Case {
        double count;
        bool fullSize;
    };
    const Case cases[] = {{0, true}, {7, true}, {999, true}, {1000, false}, {54321, false}, {999999, false},
                          {1e6, false}, {123456789, false}, {1e12, false}};
    visit(Value());
    auto h = make();
    ASSERT_TRUE(h && h->label);
    const double r = h->labelRadius();
    EXPECT_GT(r, 30) << "the face is most of the button";
    EXPECT_LT(r, h->button->contentWidth() / 2);
    for (const Case& c : cases) {
        h->setHeartCount(c.count);
        const auto& l = h->label->layout();
        const double s = h->label->xScale();
        // One scale serves both axes, so the text shrinks without being distorted.
        EXPECT_DOUBLE_EQ(h->label->yScale(), s) << c.count;
        if (c.fullSize) {
            EXPECT_DOUBLE_EQ(s, 1) << c.count;
        }
        // The lines are centred on the label's origin. Two lines of height 40 start at -40 and
        // meet at 0.
        const double top = -l.lineHeight * static_cast<double>(l.lines.size()) / 2;
        for (size_t i = 0; i < l.lines.size(); ++i) {
            const double halfW = l.lines[i].width / 2 * s;
            // Takes whichever edge of the line lies farther from the centre, as its corners are
            // the first to leave the circle. In the example above that is 40 for both lines.
            const double y = std::max(std::fabs(top + l.lineHeight * static_cast<double>(i)),
                                      std::fabs(top + l.lineHeight * static_cast<double>(i + 1))) * s;
            // With a half width of 30 and an edge at 40 the corner is 50 from the centre, which
            // must not exceed the radius. The small margin allows for rounding when a label is
            // scaled to just touch it.
            EXPECT_LE(std::hypot(halfW, y), r + 1e-9) << c.count << " line " << i + 1;
        }
        // Keeps the fit from being met by shrinking the text to almost nothing.
        EXPECT_GT(s * l.height, 10) << c.count << ": still readable";
    }
    h->destroy();
}

}  // namespace

// The spell popup: the wheels, what is sent, and the send queue that gives every confirmed spell
// exactly one send and one result.
#include <gtest/gtest.h>

#include "game/online/sharedEggs.h"
#include "game/popups/castSpell.h"
#include "platform/widgets/pickerwheel.h"
#include "gamepopups_fixture.h"
#include "support/online_test_library.h"

using namespace testgamepopups;

namespace {

// Each spell's outcome is kept twice: results takes one "tag:state" string per callback, and sent
// takes one entry per request that the stubbed library answers. Comparing the two shows a
// confirmed spell that was never sent, or one that was sent twice. Entries reach sent only through
// answerSuccess, so a test that doesn't call it finds sent empty whatever the popup does.
struct SpellTest : GamePopupsFixture {
    std::vector<std::string> results;
    std::vector<Value> sent;
    void SetUp() override {
        // The base has to run first, since app and user() are used right after it. The two names
        // come back in the request: "Rosa" as RU and "Me" as SU.
        GamePopupsFixture::SetUp();
        app->session.set("visitUN", "Rosa");
        user()->data["nestara"].set("userName", "Me");
    }
    void TearDown() override {
        // The stub holds the fixture's address and would be called on a dead object if it outlived
        // the test, so it goes before the base is torn down.
        testonline::answer(nullptr);
        GamePopupsFixture::TearDown();
    }
    bool openSpell(const char* tag) {
        std::string t = tag;
        // The tag is copied into the callback because the result arrives long after openSpell has
        // returned.
        bool ok = popups::castSpell::open(tbl({{"spell", "spsparklesurprise"}, {"egg", "egg1"}}), [this, t](const Value& r) {
            results.push_back(t + ":" + r["state"].toString());
        });
        run(400);
        return ok;
    }
    // Another request holds the online slot for 2 s.
    void holdSlot() {
        // A function under this key is what makes socialActionIsPending() true; what it returns
        // plays no part here.
        app->session.set("qvNestaraListener", platform::fn([](const platform::Args&) -> Value { return {}; }));
        // Every call starts its own timer and none is cancelled, so of two overlapping holds the
        // earlier timer frees the slot. The app is looked up again when the timer fires, since it
        // may be gone by then.
        platform::engine().timers.performWithDelay(2000, [](const Value&) {
            if (auto a = game::APP()) a->session.set("qvNestaraListener", Value());
        });
    }
    void answerSuccess(const Value& data = tbl({})) {
        testonline::answer([this, data](const char* kind, const Value& request) -> Value {
            sent.push_back(tbl({{"kind", kind}, {"request", request}}));
            Value r = tbl({{"resultcode", 0}});
            // The given entries are laid over resultcode 0, so a test can add resultdata to a
            // success or replace the code itself.
            for (const auto& [k, v] : data.table()->entries()) r.set(k, v);
            return r;
        });
    }
};

TEST_F(SpellTest, ConfirmingUntouchedWheelsSendsTheFirstGreetingAndMessage) {
    answerSuccess();
    int cast = 0;
    auto id = platform::runtime().addEventListener("evtEggSpellCast", [&](const Value&) -> Value {
        ++cast;
        return {};
    });
    ASSERT_TRUE(openSpell("a"));
    ASSERT_TRUE(popups::castSpell::current());
    tapOn(*popups::castSpell::current()->button("ok"));
    run(200);
    ASSERT_EQ(sent.size(), 1u);
    Value r = sent[0]["request"];
    EXPECT_EQ(r["EID"].toString(), "SP");
    EXPECT_EQ(r["RU"].toString(), "Rosa");
    EXPECT_EQ(r["SU"].toString(), "Me");
    EXPECT_EQ(r["EP1"].toString(), "spsparklesurprise");
    // An untouched wheel counts as a choice of its first row, so both EP2 and EP3 are 1, not nil
    // or 0.
    EXPECT_EQ(r["EP2"].toNumber(), 1);
    EXPECT_EQ(r["EP3"].toNumber(), 1);
    EXPECT_EQ(r["EP4"].toString(), "egg1");
    EXPECT_EQ(results, (std::vector<std::string>{"a:confirmed"}));
    EXPECT_EQ(cast, 1);
    EXPECT_FALSE(popups::castSpell::pending());
    // The listener refers to the local counter, so it must not outlive this function.
    platform::runtime().removeEventListener(id);
    // A success with a reason is a refusal.
    answerSuccess(tbl({{"resultdata", tbl({{"reason", "blocked"}})}}));
    // The new stub has replaced the first one. Its code is still 0, and the reason alone turns the
    // result from confirmed into refused.
    openSpell("b");
    popups::castSpell::confirm();
    run(200);
    EXPECT_EQ(results.back(), "b:refused");
}

TEST_F(SpellTest, SpellsConfirmedWhileTheSlotIsTakenAreEachSentOnceInTurn) {
    // Another request holds the online slot for 2 s.
    holdSlot();
    ASSERT_TRUE(online::socialActionIsPending());
    openSpell("a");
    popups::castSpell::confirm();
    run(400);  // the spell popup has gone, the status popup is up
    // The second spell popup waits behind the status popup; the player closes that.
    popups::castSpell::open(tbl({{"spell", "spsparklesurprise"}, {"egg", "egg2"}}),
                            [this](const Value& r) { results.push_back("b:" + r["state"].toString()); });
    // The second spell popup becomes active only once the status popup has left, and the assertion
    // after the wait depends on that.
    if (auto status = std::dynamic_pointer_cast<popups::Popup>(popups::getActivePopup())) status->close(tbl({{"force", true}}));
    run(400);
    ASSERT_EQ(popups::getActivePopup(), popups::castSpell::current());
    // About 800 ms have passed, so the first hold's timer still fires at about 2000 ms and this
    // one's at about 2800 ms.
    holdSlot();  // the slot taken again
    popups::castSpell::confirm();
    EXPECT_EQ(popups::castSpell::queued(), 2u) << "both wait their turn";
    answerSuccess();  // answers from now on
    run(300);
    // This is about 1100 ms in, before either timer has fired.
    EXPECT_TRUE(sent.empty()) << "nothing goes while the slot is taken";
    // The wait runs past both releases, which leaves time for the second spell to follow the
    // first.
    run(4000);
    ASSERT_EQ(sent.size(), 2u) << "each confirmed spell sent once";
    EXPECT_EQ(sent[0]["request"]["EP4"].toString(), "egg1");
    EXPECT_EQ(sent[1]["request"]["EP4"].toString(), "egg2");
    EXPECT_EQ(results, (std::vector<std::string>{"a:confirmed", "b:confirmed"})) << "one result each, in turn";
    // Three more idle seconds would bring out a repeated send.
    run(3000);
    EXPECT_EQ(sent.size(), 2u);
    EXPECT_FALSE(popups::castSpell::pending());
}

TEST_F(SpellTest, CancelSendsNothingAndOutsideTapsDoNothing) {
    answerSuccess();
    openSpell("a");
    auto p = popups::castSpell::current();
    ASSERT_TRUE(p);
    // The point lies in the screen's corner, outside the popup.
    tap(3, 3);
    run(300);
    EXPECT_FALSE(p->destroyed) << "an outside tap does nothing";
    EXPECT_TRUE(results.empty());
    backKey();
    run(400);
    EXPECT_EQ(results, (std::vector<std::string>{"a:cancelled"}));
    EXPECT_TRUE(sent.empty());
    EXPECT_FALSE(popups::castSpell::pending());
}

TEST_F(SpellTest, WithoutTheOnlineLibraryTheSendEndsInAnError) {
    openSpell("a");
    popups::castSpell::confirm();
    // No stub is installed here. The check at 1000 ms falls before the 2 s delay, and the next
    // one, at 2500 ms, falls after it.
    run(1000);
    EXPECT_TRUE(results.empty()) << "the refusal comes 2 s later";
    run(1500);
    EXPECT_EQ(results, (std::vector<std::string>{"a:error"}));
}

TEST_F(SpellTest, OneWheelAtATimeAndTheBoxShowsItsChoice) {
    openSpell("a");
    auto p = popups::castSpell::current();
    ASSERT_TRUE(p);
    auto sel = std::static_pointer_cast<platform::Group>(p->childNamed("selected"));
    // Both boxes are tapped but neither wheel is turned, so opening one after the other must leave
    // both choices at 1.
    tapOn(*popups::child(*sel, "greeting"));
    run(50);
    tapOn(*popups::child(*sel, "message"));
    run(50);
    EXPECT_EQ(popups::castSpell::greeting(), 1);
    EXPECT_EQ(popups::castSpell::message(), 1);
    backKey();
    run(300);
}

// Each box's wheel opens within the popup's frame, the short greeting box's too (centred on it, the
// wheel ran out over the frame's left edge).
TEST_F(SpellTest, EachWheelOpensWithinThePopupsFrame) {
    openSpell("a");
    auto p = popups::castSpell::current();
    ASSERT_TRUE(p);
    auto sel = std::static_pointer_cast<platform::Group>(p->childNamed("selected"));
    auto bg = p->childNamed("background");
    ASSERT_TRUE(sel && bg);
    for (const char* box : {"greeting", "message"}) {
        SCOPED_TRACE(box);
        tapOn(*popups::child(*sel, box));
        run(50);
        std::shared_ptr<platform::widgets::PickerWheel> open;
        for (const auto& c : p->children())
            if (auto w = std::dynamic_pointer_cast<platform::widgets::PickerWheel>(c); w && w->isVisible()) open = w;
        ASSERT_TRUE(open);
        const auto frame = bg->contentBounds(), wheel = open->contentBounds();
        // The wheel keeps 15 points from each edge: in a frame from 0 to 300 it may reach from 15
        // to 285.
        EXPECT_GE(wheel.xMin, frame.xMin + 15);
        EXPECT_LE(wheel.xMax, frame.xMax - 15);
        EXPECT_GE(wheel.yMin, frame.yMin + 15);
        EXPECT_LE(wheel.yMax, frame.yMax - 15);
    }
    backKey();
    run(300);
}

}  // namespace

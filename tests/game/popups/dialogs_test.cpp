// The dialog stack and the dialog base: ids, disabled and queued dialogs, closing, the meeting with
// popups in the shared layer, the button row and the back key.
#include "game/popups/backKey.h"
#include "popup_fixture.h"

using namespace popuptest;
namespace dlg = addons::addonDialog;

namespace {

// Entries of extra go in last, so a "title" or "text" among them would replace the default. A nil
// extra is skipped. For titled("row", {buttons}) the result has title "row", text "text of row"
// and the buttons.
Value titled(const std::string& t, Value extra = Value()) {
    Value o = tbl({{"title", t}, {"text", "text of " + t}});
    if (extra.isTable()) extra.table()->forEach([&](const Value& k, const Value& v) { o.set(k, v); });
    return o;
}

TEST_F(PopupTest, DialogIdsCountUpAndAreNeverReused) {
    // The ids below are compared as exact numbers, so the counter must start from a known value.
    comps::dialogBase::setNextDialogId(0);
    auto a = dlg::openDialog(titled("a"));
    // A queued dialog takes its id when it is queued, not when it is shown, so b gets 1 while a is
    // still open.
    auto b = dlg::queueDialog(titled("b"));
    EXPECT_EQ(a.id, 0) << "0 is a valid id";
    EXPECT_EQ(b.id, 1);
    dlg::closeDialog(Value(a.id));
    // Id 0 is free again by now, yet c gets 2: the counter only moves forward, so an id kept by a
    // caller can't come to mean another dialog.
    auto c = dlg::openDialog(titled("c"));
    EXPECT_EQ(c.id, 2);
    // Closing by id closes that dialog only.
    dlg::closeDialog(Value(b.id));
    // With a and b closed only c is left in the list. A null registry counts as 0 and fails the
    // check instead of crashing it.
    EXPECT_EQ(dlg::registry() ? dlg::registry()->dialogs.size() : 0u, 1u);
    EXPECT_EQ(dlg::topDialog(), c.dialog);
}

TEST_F(PopupTest, DisabledAndQueuedDialogsWaitHiddenAndOpenInOrder) {
    std::vector<Value> opened;
    listen(popups::kOpenedEvent, &opened);
    dlg::enableDialogs(false);
    // While dialogs are disabled openDialog still builds and returns the dialog. It stays
    // invisible, with no sound and no opened event.
    auto a = dlg::openDialog(titled("a"));
    ASSERT_TRUE(a.dialog);
    EXPECT_FALSE(comps::dialogOf(a.dialog)->ui->isVisible());
    EXPECT_EQ(countPlayed("swoosh2"), 0u);
    EXPECT_TRUE(opened.empty());
    // Enabling shows the waiting dialog at once and sends the opened event that was held back.
    dlg::enableDialogs(true);
    EXPECT_TRUE(comps::dialogOf(a.dialog)->ui->isVisible());
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(countPlayed("swoosh2"), 0u) << "a dialog shown from the queue plays nothing";

    // Dialog a is still open, so b and c wait behind it, and the popup made next has to wait for
    // all three.
    auto b = dlg::queueDialog(titled("b"));
    auto c = dlg::queueDialog(titled("c"));
    auto waiting = ok("waits");
    // This size covers waiting popups only: the two queued dialogs don't count.
    EXPECT_EQ(queueSize(), 1u);
    struct Step {
        addons::addonDialog::DialogPtr top;
        bool popupOpen;
    };
    // Each entry is the state after one more close: closing a shows b, closing b shows c, and
    // closing c leaves no dialog, so the popup opens.
    std::vector<Step> steps = {{b.dialog, false}, {c.dialog, false}, {nullptr, true}};
    for (const auto& s : steps) {
        dlg::closeDialog();
        EXPECT_EQ(dlg::topDialog(), s.top);
        EXPECT_EQ(popups::getActivePopup() == waiting, s.popupOpen);
    }
}

TEST_F(PopupTest, CloseWithNoNextLeavesTheQueueWaiting) {
    auto a = dlg::openDialog(titled("a"));
    auto b = dlg::queueDialog(titled("b"));
    // A nil id means the top dialog, here a. The true holds back the next one, so b stays hidden
    // although nothing is open any more.
    dlg::closeDialog(Value(), true);
    EXPECT_EQ(dlg::topDialog(), nullptr);
    EXPECT_FALSE(comps::dialogOf(b.dialog)->ui->isVisible());
    EXPECT_TRUE(comps::dialogOf(a.dialog)->destroyed());
    // Closing an id that is not open still plays and dispatches but destroys nothing.
    auto c = dlg::openDialog(titled("c"));
    std::vector<Value> closed;
    // Listening starts only here, so the earlier close of a isn't counted.
    listen(popups::kClosedEvent, &closed);
    dlg::closeDialog(Value(9999));
    EXPECT_EQ(closed.size(), 1u);
    EXPECT_FALSE(comps::dialogOf(c.dialog)->destroyed());
}

TEST_F(PopupTest, CloseAllKeepsTheGivenIdAndClosesTheRestNewestFirst) {
    auto a = dlg::openDialog(titled("a"));
    auto b = dlg::openDialog(titled("b"));
    auto c = dlg::openDialog(titled("c"));
    auto q = dlg::queueDialog(titled("q"));
    std::vector<Value> closed;
    listen(popups::kClosedEvent, &closed);
    // Opening the three dialogs has played sounds too. Clearing them leaves just those of the
    // closings to count.
    popups::kit::clearPlayed();
    // Keeping b closes a and c, which gives one closed event and one swoosh3 for each of the two.
    dlg::closeAllDialogs(b.id);
    EXPECT_EQ(closed.size(), 2u);
    EXPECT_EQ(countPlayed("swoosh3"), 2u);
    EXPECT_TRUE(comps::dialogOf(a.dialog)->destroyed() && comps::dialogOf(c.dialog)->destroyed());
    EXPECT_EQ(dlg::topDialog(), b.dialog);
    EXPECT_FALSE(comps::dialogOf(q.dialog)->ui->isVisible()) << "one dialog is still open";
    // With no id to keep, b closes as well. Now no dialog is open, so the queue moves on and q is
    // shown.
    dlg::closeAllDialogs();
    EXPECT_EQ(dlg::topDialog(), q.dialog);
}

TEST_F(PopupTest, PopupsAndDialogsMeetInTheSharedLayer) {
    // A dialog opens at once over a popup.
    auto p = ok("under");
    auto d = dlg::openDialog(titled("over"));
    // Children are numbered from 1, so the dialog's group lies directly above the popup, which did
    // not have to close first.
    EXPECT_EQ(popups::activeLayer()->child(2), comps::dialogOf(d.dialog)->ui);
    dlg::closeDialog();
    p->close(tbl({{"force", true}}));
    // The forced close still needs time to finish. Without this wait the old popup could still be
    // in the layer when the next part begins.
    settle();
    // A popup waits for a hidden queued dialog, which is shown and closed before it.
    dlg::enableDialogs(false);
    auto hidden = dlg::openDialog(titled("hidden"));
    auto waiting = ok("waiting");
    // A hidden dialog already holds its place in the shared layer, so the popup queues behind it
    // even though nothing can be seen.
    EXPECT_EQ(queueSize(), 1u);
    EXPECT_EQ(popups::getActivePopup(), comps::dialogOf(hidden.dialog)->ui) << "the dialog's group, which has no close";
    EXPECT_FALSE(popups::handleBackKey()) << "no popup with close, and no open dialog";
    dlg::enableDialogs(true);
    // Showing the dialog doesn't release the popup; only closing it does.
    EXPECT_EQ(queueSize(), 1u);
    dlg::closeDialog();
    EXPECT_EQ(popups::getActivePopup(), waiting);
}

TEST_F(PopupTest, ADialogThatCannotBeBuiltEntersNoListAndLeavesNoGroup) {
    // The two-argument form names the class to build. This one can't be built, so the result has a
    // null dialog and the id -1.
    auto r = dlg::openDialog(Value("com.vantorel.zariri.comps.noSuchDialog"), titled("x"));
    EXPECT_FALSE(r.dialog);
    EXPECT_EQ(r.id, -1);
    EXPECT_EQ(layerSize(), 0u);
    EXPECT_EQ(dlg::topDialog(), nullptr);
    // A group left behind in the layer would make this popup wait, so its opening at once shows
    // that the failed build took no place.
    auto p = ok("still opens");
    EXPECT_EQ(popups::getActivePopup(), p);
}

TEST_F(PopupTest, TheButtonRowSpacesCentresAndCallsBack) {
    struct Case {
        Value buttons;
        size_t count;
        double step;
    };
    // The step shrinks as buttons are added: 200 for two, 180 for three, 150 for four. An unknown
    // key ends the row, so of ok, bogus and cancel one button is built.
    for (const Case& c : {Case{arr({"cancel", "ok"}), 2, 200}, Case{arr({"cancel", "no", "ok"}), 3, 180},
                          Case{arr({"cancel", "no", "ok", "yes"}), 4, 150}, Case{arr({"ok", "bogus", "cancel"}), 1, 0}}) {
        auto d = dlg::openDialog(titled("row", tbl({{"buttons", c.buttons}})));
        ASSERT_EQ(comps::dialogOf(d.dialog)->buttons.size(), c.count);
        // For a lone button this loop doesn't run, so the step of 0 in that case is never
        // compared.
        for (size_t i = 1; i < c.count; ++i)
            EXPECT_DOUBLE_EQ(comps::dialogOf(d.dialog)->buttons[i]->x() - comps::dialogOf(d.dialog)->buttons[i - 1]->x(), c.step);
        if (c.count == 1) {
            auto b = comps::dialogOf(d.dialog)->buttons[0]->contentBounds();
            EXPECT_NEAR((b.xMin + b.xMax) / 2, comps::dialogOf(d.dialog)->dbg->contentBounds().xMin + comps::dialogOf(d.dialog)->dw / 2, 1.0)
                << "a lone button stands centred";
            // The button's bottom stands on the row's baseline, which is half the row above `bottom`.
            EXPECT_NEAR(b.yMax, comps::dialogOf(d.dialog)->bottom - b.height() / 2, 1.0);
        }
        dlg::closeDialog();
    }
    // The callback gets id and key; false keeps the dialog, one that closes its own dialog is left alone.
    std::vector<std::string> keys;
    // The callback reads this flag by reference, so one dialog can be tried first with a refusal
    // and then with a close.
    bool keep = true;
    auto d = dlg::openDialog(titled("cb", tbl({{"buttons", arr({"cancel", "ok"})},
                                              {"callback", platform::fn([&](const platform::Args& a) -> Value {
                                                   keys.push_back(a[1].str());
                                                   // Here the callback closes its own dialog and then
                                                   // returns nil, an answer that by itself lets the
                                                   // dialog close. The button must cope with a dialog
                                                   // that has already gone.
                                                   if (!keep) dlg::closeDialog(a[0]);
                                                   return keep ? Value(false) : Value();
                                               })}})));
    // Buttons stand in the order of the list given, so index 1 is "ok" and index 0 is "cancel".
    tapOn(*comps::dialogOf(d.dialog)->buttons[1]);
    settle();
    EXPECT_EQ(keys, std::vector<std::string>{"ok"});
    EXPECT_EQ(dlg::topDialog(), d.dialog);
    keep = false;
    tapOn(*comps::dialogOf(d.dialog)->buttons[0]);
    settle();
    EXPECT_EQ(keys, (std::vector<std::string>{"ok", "cancel"}));
    EXPECT_TRUE(comps::dialogOf(d.dialog)->destroyed());
    EXPECT_EQ(dlg::topDialog(), nullptr);
}

TEST_F(PopupTest, TheBackKeyPressesWhatTheRulesSay) {
    // Template popups: cancel, else ok, else the only button, else close.
    struct PopupCase {
        const char* name;
        const char* pressed;  // nullptr: the popup just closes
    };
    for (const PopupCase& c : {PopupCase{"OkCancel", "cancel"}, PopupCase{"Ok", "ok"}, PopupCase{"Next", "next"},
                               PopupCase{"RetryCancel", "cancel"}, PopupCase{"Buttonless", nullptr},
                               PopupCase{"GameOver", "quit"}, PopupCase{"Rorarizariz", "ok"}, PopupCase{"CancelInvite", "cancel"},
                               PopupCase{"CameraOptions", nullptr}}) {
        std::string pressed;
        Value handlers = tbl({});
        for (const char* b : {"ok", "cancel", "next", "retry", "quit"}) {
            // Each handler keeps its own copy of the name, so the one that runs reports which
            // button was pressed.
            std::string name = b;
            handlers.set(b, tbl({{"onRelease", platform::fn([&pressed, name](const platform::Args&) -> Value {
                                      pressed = name;
                                      return {};
                                  })}}));
        }
        auto p = popups::openTemplate(c.name, tbl({{"buttons", handlers}}));
        ASSERT_TRUE(p) << c.name;
        settle();
        EXPECT_TRUE(popups::handleBackKey());
        settle();
        // A nullptr case expects the empty string, which means that no handler ran and the popup
        // closed without a press.
        EXPECT_EQ(pressed, c.pressed ? c.pressed : "") << c.name;
        EXPECT_TRUE(p->destroyed) << c.name;
    }
    // Dialogs: one button is pressed; of several, the first cancel/no/exitminigame; none otherwise.
    struct DialogCase {
        Value buttons;
        const char* pressed;
        bool closes;
    };
    // The order in the row decides, not the kind of key: "no" stands before "cancel" and is
    // pressed. With "ok" and "play" nothing is pressed and the dialog stays, while a dialog
    // without buttons simply closes.
    for (const DialogCase& c : {DialogCase{arr({"ok"}), "ok", true}, DialogCase{arr({"ok", "no", "cancel"}), "no", true},
                                DialogCase{arr({"ok", "play"}), "", false}, DialogCase{arr(), "", true}}) {
        std::string pressed;
        auto d = dlg::openDialog(titled("back", tbl({{"buttons", c.buttons},
                                                    {"callback", platform::fn([&](const platform::Args& a) -> Value {
                                                         pressed = a[1].str();
                                                         return {};
                                                     })}})));
        // The key counts as handled even when the dialog stays open, so true is expected in all
        // four cases.
        EXPECT_TRUE(popups::handleBackKey());
        settle();
        EXPECT_EQ(pressed, c.pressed);
        EXPECT_EQ(comps::dialogOf(d.dialog)->destroyed(), c.closes);
        // The dialog that ignored the key must go before the next round, or it would still be open
        // underneath.
        if (!comps::dialogOf(d.dialog)->destroyed()) dlg::closeDialog();
    }
}

}  // namespace

// The compact message dialog: its panel across 90 % of the width from just above the top, one
// "yes" at the right edge, and the options that move it, drop the scrim or hide the button.
TEST_F(PopupTest, TheSmallDialogLaysOutAndFollowsItsOptions) {
    struct Case {
        const char* name;
        Value extra;
        bool scrim, button;
        // Left empty, the position isn't compared; only the "moved" case gives a number.
        std::optional<double> y;
    };
    const Case cases[] = {{"plain", tbl({}), true, true, std::nullopt},
                          {"moved", tbl({{"ypos", 120}}), true, true, 120.0},
                          {"no scrim", tbl({{"nobg", true}}), false, true, std::nullopt},
                          {"no button", tbl({{"nobutton", true}}), true, false, std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto o = dlg::openDialog(Value("com.vantorel.zariri.comps.dialogSmallBase"), titled("small", c.extra));
        auto d = comps::dialogOf(o.dialog);
        ASSERT_TRUE(d && d->dbg);
        auto panel = d->dbg->boundsInParent();
        EXPECT_NEAR(panel.width(), AS().w90, 0.5);
        EXPECT_NEAR((panel.xMin + panel.xMax) / 2, AS().w50, 0.5);
        // The bounds are taken in the parent's coordinates, so the top edge is at -10 even in the
        // "moved" case, where the whole group is shifted to 120.
        EXPECT_NEAR(panel.yMin, -10, 0.5);
        // The button is built even with nobutton, which only makes its row invisible.
        ASSERT_EQ(d->buttons.size(), 1u);
        EXPECT_EQ(d->buttons[0]->key, "yes");
        auto b = d->bui->contentBounds();
        EXPECT_NEAR(b.xMax, d->dbg->contentBounds().xMax, 1.0) << "the row ends at the panel's right edge";
        ASSERT_TRUE(d->body);
        EXPECT_EQ(d->body->text(), "text of small");
        EXPECT_EQ(d->bg->isVisible(), c.scrim);
        // Without the scrim touches must get through as well, so it is checked for taking hits and
        // not just for being seen.
        EXPECT_EQ(d->bg->isHitTestable(), c.scrim);
        EXPECT_EQ(d->bui->isVisible(), c.button);
        if (c.y) {
            EXPECT_DOUBLE_EQ(d->gui->y(), *c.y);
        }
        dlg::closeDialog();
    }
}

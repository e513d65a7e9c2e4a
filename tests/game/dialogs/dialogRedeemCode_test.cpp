// The code entry dialogs: what reaches the callback (and when), the byte limit cut between whole
// characters, the keyboard moving the body, and the back key.
#include "game/dialogs/app_fixture.h"

#include "game/comps/dialogs/dialogRedeemCode.h"
#include "platform/display/dump.h"
#include "platform/native/textfield.h"
#include "game/widgets/popups/base.h"

#include <algorithm>
#include <functional>

using namespace testdialogs;
using comps::dialogRedeemCode;
using comps::dialogRedeemCodeBase;
using comps::dialogRedeemMultiplayerCode;

namespace {

struct RedeemCodeTest : AppFixture {
    std::vector<std::vector<std::string>> calls;
    bool openWhenCalled = false;
    template <class D>
    std::shared_ptr<D> open(const char* module, Value extra = tbl({})) {
        extra.set("callback", platform::fn([this](const platform::Args& a) -> Value {
                      std::vector<std::string> c;
                      for (const auto& v : a) c.push_back(v.toString("?"));
                      calls.push_back(c);
                      openWhenCalled = addons::addonDialog::topDialog() != nullptr;
                      return {};
                  }));
        auto o = addons::addonDialog::openDialog(Value(module), extra);
        run(400);  // the field has risen and taken the keyboard
        return std::dynamic_pointer_cast<D>(o.dialog);
    }
    static void type(const std::string& text) { platform::native::textInput().onText(text); }
    // Where the field's middle is on the screen.
    static double screenY(const platform::native::TextFieldPtr& f) {
        const auto b = f->contentBounds();
        return (b.yMin + b.yMax) / 2;
    }
};

}  // namespace

TEST_F(RedeemCodeTest, OkHandsBackTheTextUnchangedAfterClosing) {
    auto d = open<dialogRedeemCode>("dialogRedeemCode", tbl({{"useCode", " AB-12 "}}));
    ASSERT_TRUE(d);
    ASSERT_TRUE(d->input());
    EXPECT_EQ(d->input()->text(), " AB-12 ");
    EXPECT_EQ(platform::native::keyboardFocus(), d->input());
    EXPECT_DOUBLE_EQ(d->gui->y(), -142);
    EXPECT_DOUBLE_EQ(screenY(d->input()), dialogRedeemCode::KBVISY());
    tapOn(*d->bdone);
    run(300);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], (std::vector<std::string>{"ok", " AB-12 "}));
    EXPECT_FALSE(openWhenCalled);
    EXPECT_TRUE(d->destroyed());
    EXPECT_TRUE(d->fields.empty());
    EXPECT_FALSE(platform::native::keyboardFocus());
}

TEST_F(RedeemCodeTest, CancelBackAndAnUntouchedMultiplayerCode) {
    auto d = open<dialogRedeemCode>("dialogRedeemCode");
    tapOn(*d->bcancel);
    run(300);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], (std::vector<std::string>{"cancel"}));

    d = open<dialogRedeemCode>("dialogRedeemCode");
    backKey();
    run(300);
    EXPECT_TRUE(d->destroyed());
    EXPECT_EQ(calls.size(), 1u);  // the back key closes without the callback

    auto m = open<dialogRedeemMultiplayerCode>("dialogRedeemMultiplayerCode");
    ASSERT_TRUE(m);
    ASSERT_EQ(m->fields.size(), 3u);
    EXPECT_EQ(platform::native::keyboardFocus(), m->fields[0]);
    EXPECT_LT(m->fields[0]->x(), m->fields[1]->x());
    EXPECT_LT(m->fields[1]->x(), m->fields[2]->x());
    tapOn(*m->bdone);
    run(300);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1], (std::vector<std::string>{"ok", "xxx-xxx-xxx"}));
    backKey();
}

TEST_F(RedeemCodeTest, EachFieldKeepsAtMostTheLimitCutBetweenCharacters) {
    const size_t limit = dialogRedeemCodeBase::maxCodeBytes();
    ASSERT_GE(limit, 4u);
    const std::string body(limit - 1, 'a');
    struct Case {
        const char* name;
        std::string typed, kept;
    } cases[] = {
        {"within", "abc", "abc"},
        {"one byte over", body + "bc", body + "b"},
        {"a two-byte character across the limit", body + "\xC3\xA9", body},
        {"a four-byte character across the limit", std::string(limit - 2, 'a') + "\xF0\x9F\xA5\x9A",
         std::string(limit - 2, 'a')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto d = open<dialogRedeemCode>("dialogRedeemCode");
        ASSERT_TRUE(d);
        type(c.typed);
        EXPECT_EQ(d->input()->text(), c.kept);
        addons::addonDialog::closeDialog(Value(d->id));
        run(50);
    }
    auto m = open<dialogRedeemMultiplayerCode>("dialogRedeemMultiplayerCode");
    ASSERT_TRUE(m);
    m->fields[0]->setText("");
    type(body + "\xC3\xA9");
    platform::native::setKeyboardFocus(m->fields[2]);
    m->fields[2]->setText("");
    type("q");
    EXPECT_EQ(m->fields[0]->text(), body);
    EXPECT_EQ(m->fields[2]->text(), "q");
    EXPECT_EQ(m->code(), body + "-xxx-q");
}

TEST_F(RedeemCodeTest, ATapOnThePanelLowersTheFieldAndTheKeyboardGoes) {
    auto d = open<dialogRedeemCode>("dialogRedeemCode");
    ASSERT_TRUE(d);
    // Raised, the body carries the title past the screen's top: the title is out of sight then,
    // not cut in half.
    auto title = platform::display::findByName(d->gui, "title");
    ASSERT_TRUE(title);
    EXPECT_LT(title->contentBounds().yMin, 0);
    EXPECT_DOUBLE_EQ(title->alpha(), 0);
    auto b = d->dbg->contentBounds();
    tap(b.xMin + 40, std::max(b.yMin, 0.0) + 40);  // on the part of the panel on the screen
    run(400);
    EXPECT_DOUBLE_EQ(title->alpha(), 1);
    EXPECT_GE(title->contentBounds().yMin, 0);
    EXPECT_FALSE(platform::native::keyboardFocus());
    EXPECT_DOUBLE_EQ(d->gui->y(), 0);
    EXPECT_DOUBLE_EQ(screenY(d->input()), dialogRedeemCode::KBHIDY());
    EXPECT_TRUE(d->input()->isVisible());
    EXPECT_TRUE(calls.empty());
    // Focusing the field again raises it without a second field.
    platform::native::setKeyboardFocus(d->input());
    run(400);
    EXPECT_DOUBLE_EQ(screenY(d->input()), dialogRedeemCode::KBVISY());
    EXPECT_EQ(d->fields.size(), 1u);
}

// The typed code stays in sight over the panel, also when the popups' layer is raised above the
// scene (as each frame of a running tutorial does) after the dialog opened.
TEST_F(RedeemCodeTest, TheFieldIsDrawnOverThePanelWhenThePopupsLayerRises) {
    for (const char* module : {"dialogRedeemCode", "dialogRedeemMultiplayerCode"}) {
        SCOPED_TRACE(module);
        auto d = open<dialogRedeemCodeBase>(module);
        ASSERT_TRUE(d);
        popups::activeLayer()->toFront();
        run(50);
        // Draw order: every object of the stage, depth first.
        std::vector<const platform::DisplayObject*> order;
        std::function<void(const platform::DisplayObject&)> walk = [&](const platform::DisplayObject& o) {
            order.push_back(&o);
            if (auto g = dynamic_cast<const platform::Group*>(&o))
                for (const auto& c : g->children()) walk(*c);
        };
        walk(*platform::display::stage());
        auto at = [&](const platform::DisplayObject* o) { return std::find(order.begin(), order.end(), o) - order.begin(); };
        const auto panel = at(d->dbg.get());
        ASSERT_LT(panel, static_cast<long>(order.size()));
        for (auto& f : d->fields) EXPECT_GT(at(f.get()), panel) << f->name;
        addons::addonDialog::closeDialog(Value(d->id));
        run(50);
    }
}

// The creature release card (only the creature's picture takes touches: the scene under the card
// keeps the rest; one touch, one "newcritter") and the final question (the sentence for a named,
// an unnamed and a long-named creature; No, Yes and the back key).
#include "game/dialogs/app_fixture.h"

#include <functional>

#include "game/comps/actor/critter.h"
#include "game/comps/dialogs/dialogCritterRelease.h"
#include "game/data/critters/critterData.h"
#include "game/util/l10n.h"
#include "platform/display/content.h"
#include "platform/display/shapes.h"

using namespace testdialogs;
using comps::dialogCritterRelease;
using comps::dialogCritterReleasing;

namespace {

struct CritterReleaseTest : AppFixture {
    std::vector<std::string> keys;
    std::shared_ptr<comps::critter> critter(const Value& name) {
        Value record = tbl({{"id", "normalcute"}, {"yard", 1}, {"slot", 1}, {"ts", 1767225600}});
        if (!name.isNil()) record.set("name", name);
        return data::critters::getCritter(record, true, tbl({{"visible", false}}));
    }
    template <class D>
    std::shared_ptr<D> open(const char* module, const std::shared_ptr<comps::critter>& c) {
        Value options = tbl({{"critter", Value(std::static_pointer_cast<platform::Object>(c))},
                             {"callback", platform::fn([this](const platform::Args& a) -> Value {
                                  keys.push_back(a.size() > 1 ? a[1].toString("") : "");
                                  return {};
                              })}});
        return std::dynamic_pointer_cast<D>(addons::addonDialog::openDialog(Value(module), options).dialog);
    }
};

}  // namespace

TEST_F(CritterReleaseTest, TheCardLeavesEveryTouchButThePictureToTheScene) {
    auto c = critter(Value("Biscuit"));
    ASSERT_TRUE(c);
    // The scene under the card: a rect over the whole screen below the modal layer.
    auto& content = platform::display::content();
    auto sceneRect = platform::display::newRect(nullptr, content.contentWidth() / 2, content.contentHeight() / 2,
                                                content.contentWidth(), content.contentHeight());
    sceneRect->setFillColor(0, 0, 0, 0.01);
    int sceneTouches = 0;
    sceneRect->addEventListener("touch", [&](const Value& e) -> Value {
        if (e["phase"].toString("") == "began") ++sceneTouches;
        return true;
    });
    if (auto layer = popups::activeLayer()) layer->toFront();
    auto d = open<dialogCritterRelease>("dialogCritterRelease", c);
    ASSERT_TRUE(d && d->picture && d->text && d->dbg);
    EXPECT_EQ(d->bg, nullptr);
    EXPECT_TRUE(d->buttons.empty());
    // The card lies at the top, the picture in its right part at 40 % of its height.
    EXPECT_NEAR(d->dbg->contentBounds().yMin, content.screenOriginY() - 10, 0.5);
    auto pb = d->picture->contentBounds();
    EXPECT_NEAR(pb.height(), 0.4 * d->dh, 0.5);
    EXPECT_NEAR((pb.xMin + pb.xMax) / 2, d->left + 0.8 * d->dw, 0.5);
    // Beside the card, on the card and on its text: the scene gets the touches.
    tap(480, 600);
    tap(d->left + 30, d->top + d->dh / 2);
    tapOn(*d->text);
    run(50);
    EXPECT_EQ(sceneTouches, 3);
    EXPECT_TRUE(keys.empty());
    // The picture: one touch, one call; the card stays.
    tapOn(*d->picture);
    run(50);
    EXPECT_EQ(keys, std::vector<std::string>{"newcritter"});
    EXPECT_EQ(sceneTouches, 3);
    EXPECT_FALSE(d->destroyed());
    // The back key closes it without the callback.
    backKey();
    run(50);
    EXPECT_TRUE(d->destroyed());
    EXPECT_EQ(keys.size(), 1u);
    sceneRect->removeSelf();
    // Without a creature nothing opens.
    EXPECT_EQ(addons::addonDialog::openDialog(Value("dialogCritterRelease"), tbl({})).id, -1);
}

TEST_F(CritterReleaseTest, TheFinalQuestionNamesTheCreatureAndFitsTheCard) {
    struct Case {
        const char* what;
        Value name;
        std::string shown;
    };
    const std::string longName(60, 'W');
    const Case cases[] = {
        {"named", Value("Biscuit"), "Biscuit"},
        {"unnamed", Value(), L("critTitle_normalcute")},
        {"empty name", Value(""), L("critTitle_normalcute")},
        {"very long name", Value(longName), longName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto d = open<dialogCritterReleasing>("dialogCritterReleasing", critter(c.name));
        ASSERT_TRUE(d && d->sentence && d->picture && d->art);
        EXPECT_EQ(d->sentence->text(), L("releaseFinalA") + " " + c.shown + " " + L("releaseFinalB"));
        auto sb = d->sentence->contentBounds();
        EXPECT_LE(sb.width(), 0.8 * d->dw + 0.5);
        EXPECT_NEAR(sb.yMin, d->top + 70, 0.5);
        EXPECT_LE(sb.yMax, d->art->contentBounds().yMin);
        // The creature stands on the art at 73 % of the card's height.
        auto pb = d->picture->contentBounds();
        EXPECT_NEAR(pb.yMax, d->top + 0.73 * d->dh, 0.5);
        EXPECT_NEAR((pb.xMin + pb.xMax) / 2, d->art->x(), 0.5);
        ASSERT_EQ(d->buttons.size(), 2u);
        EXPECT_EQ(d->buttons[0]->key, "no");
        EXPECT_EQ(d->buttons[1]->key, "yes");
        addons::addonDialog::closeDialog(Value(d->id));
    }
    EXPECT_EQ(dialogCritterReleasing::sentenceFor(tbl({{"name", "Bo\nb"}}), tbl({{"id", "normalcute"}})),
              L("releaseFinalA") + " " + L("critTitle_normalcute") + " " + L("releaseFinalB"));
}

// In Korean the name and the sentence after it are one word and its particle: 나비는, 퍼플링은.
TEST_F(CritterReleaseTest, TheKoreanQuestionPutsTheParticleOntoTheName) {
    ASSERT_TRUE(util::l10n::load("ko"));
    const struct {
        Value name;
        std::string shown;
    } cases[] = {{Value("\uB098\uBE44"), "\uB098\uBE44\uB294 "},
                 {Value("\uD37C\uD50C\uB9C1"), "\uD37C\uD50C\uB9C1\uC740 "},
                 {Value(), L("critTitle_normalcute") + "\uC740 "}};
    for (const auto& c : cases) {
        auto d = open<dialogCritterReleasing>("dialogCritterReleasing", critter(c.name));
        ASSERT_TRUE(d && d->sentence);
        const std::string text = d->sentence->text();
        EXPECT_NE(text.find(" " + c.shown), std::string::npos) << text;
        EXPECT_EQ(text.find("(\uB294)"), std::string::npos) << text;
        addons::addonDialog::closeDialog(Value(d->id));
    }
    ASSERT_TRUE(util::l10n::load("en"));
}

TEST_F(CritterReleaseTest, TheFinalQuestionAnswersNoYesAndTheBackKeyPressesNo) {
    struct Case {
        const char* how;
        std::function<void(dialogCritterReleasing&)> act;
        const char* key;
    };
    const Case cases[] = {
        {"no", [](dialogCritterReleasing& d) { tapOn(*d.buttons[0]); }, "no"},
        {"yes", [](dialogCritterReleasing& d) { tapOn(*d.buttons[1]); }, "yes"},
        {"the back key", [](dialogCritterReleasing&) { backKey(); }, "no"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        keys.clear();
        auto d = open<dialogCritterReleasing>("dialogCritterReleasing", critter(Value("Biscuit")));
        ASSERT_TRUE(d);
        tap(8, 8);  // the scrim takes it; nothing happens
        run(400);
        EXPECT_FALSE(d->destroyed());
        c.act(*d);
        run(400);
        EXPECT_TRUE(d->destroyed());
        EXPECT_EQ(keys, std::vector<std::string>{c.key});
    }
}

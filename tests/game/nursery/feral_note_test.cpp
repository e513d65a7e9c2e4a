// The shop-keeper's note about a runaway egg in the nursery: the shipped rule, the started game.
#include <gtest/gtest.h>

#include "game/addons/addonTutorial.h"
#include "game/data/models/modelEgg.h"
#include "game/nursery/nursery_fixture.h"
#include "game/util/l10n.h"
#include "platform/display/display.h"
#include "platform/display/textobject.h"
#include "platform/display/group.h"
#include <cmath>
#include <cstdlib>
#include "platform/render/capture.h"
#include <set>
#include "framework/qvl1000/utils/qvAppSize.h"
#include "support/display_find.h"

namespace {

struct FeralNote : NurseryTest {
    void SetUp() override {
        addons::addonTutorial::registersGameRules() = true;
        NurseryTest::SetUp();
    }
    void TearDown() override {
        NurseryTest::TearDown();
        addons::addonTutorial::registersGameRules() = false;
    }
};

// Every visible text object under a group, with its content bounds.
void texts(const platform::DisplayObjectPtr& o, std::vector<std::pair<std::string, platform::Bounds>>& out) {
    if (!o || !o->isVisible()) return;
    if (auto t = std::dynamic_pointer_cast<platform::TextObject>(o)) out.push_back({t->text(), t->contentBounds()});
    if (auto g = std::dynamic_pointer_cast<platform::Group>(o))
        for (const auto& c : g->children()) texts(c, out);
}

// The note of a runaway egg's basket, opened by a tap on its paper: every word of it inside the
// screen, over several lines.
TEST_F(FeralNote, TheNoteWrapsInsideTheScreen) {
    auto e = eggIn(1);
    e->goFeral();
    enter();
    run(2000);
    auto paper = testsupport::findNamed(platform::display::stage(), "feralNote");
    ASSERT_TRUE(paper) << "no runaway note on the basket";
    auto basket = paper->parent();
    ASSERT_TRUE(basket);
    tapOn(*paper);
    run(1500);
    std::vector<std::pair<std::string, platform::Bounds>> words;
    texts(basket, words);
    ASSERT_FALSE(words.empty()) << "the note shows no text";
    const auto& screen = AS().screen;
    std::set<double> lines;
    for (auto& [w, b] : words) {
        EXPECT_GE(b.xMin, screen.left) << w;
        EXPECT_LE(b.xMax, screen.right) << w;
        EXPECT_GE(b.yMin, screen.top) << w;
        EXPECT_LE(b.yMax, screen.bottom) << w;
        lines.insert(std::round(b.yMin));
    }
    EXPECT_GE(lines.size(), 3u) << "the note runs on one line";
    // HW_NURSERY_SHOTS names a folder for a look at the note.
    if (const char* dir = std::getenv("HW_NURSERY_SHOTS")) {
        EXPECT_TRUE(platform::render::writeScreenshot(std::string(dir) + "/feral_note.png"));
    }
}

}  // namespace

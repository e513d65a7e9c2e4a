// The first care's kitchen lesson: the apple on the shelf is drawn by its own frame of the food
// sheet, the apple the art tool draws, not the cupcake beside it.
#include "game/care/care_fixture.h"

#include <functional>

#include "game/art/sheets.h"
#include "game/comps/shelf/inventory.h"
#include "game/comps/shelf/invitem.h"
#include "game/views/care/careInventory.h"
#include "platform/display/image.h"
#include "platform/display/group.h"

namespace testcare {
namespace {

struct FirstMeal : CareFixture {
    std::vector<std::pair<const char*, const char*>> flags() const override { return {{"tutIntro", "named"}}; }
};

// The images under a display object, depth first.
void images(const platform::DisplayObjectPtr& o, std::vector<platform::ImageObject*>& out) {
    if (!o) return;
    if (auto* i = dynamic_cast<platform::ImageObject*>(o.get())) out.push_back(i);
    if (auto g = std::dynamic_pointer_cast<platform::Group>(o))
        for (int k = 1; k <= g->numChildren(); ++k) images(g->child(k), out);
}

TEST_F(FirstMeal, TheLessonsAppleIsDrawnAsAnApple) {
    user()->data["sess"].set("tutGame", "startEating");
    auto s = open({}, false);
    ASSERT_TRUE(s);
    run(3000);
    ASSERT_EQ(s->curroom, "kitchen");
    auto* shelf = dynamic_cast<game::views::careInventory*>(s->inv.get());
    ASSERT_TRUE(shelf && shelf->panel);
    ASSERT_TRUE(user()->hasItem("fdtutorialapple")) << "the lesson keeps an apple in stock";
    for (const auto& t : shelf->panel->tabs)  // the player opens the food tab
        if (t.tid == "food") shelf->panel->selectIdx(t.idx);
    run(700);
    auto icon = shelf->panel->getItem("fdtutorialapple");
    ASSERT_TRUE(icon) << "the lesson's apple is on the shelf";
    std::vector<platform::ImageObject*> shown;
    images(icon->ui, shown);
    const platform::Value table = art::loadTable("data/props/food01");
    const auto apple = art::getFrameIndex(table, "fdtutorialapple");
    ASSERT_TRUE(apple) << "the food sheet has the apple's frame";
    int frames = 0;
    for (auto* i : shown)
        if (i->sheet()) {
            ++frames;
            EXPECT_EQ(i->frameIndex(), *apple);
            EXPECT_NE(i->frameIndex(), art::getFrameIndex(table, "tutcupcake").value_or(-1)) << "not the cupcake";
        }
    EXPECT_EQ(frames, 1) << "one picture of the food sheet";
}

}  // namespace
}  // namespace testcare

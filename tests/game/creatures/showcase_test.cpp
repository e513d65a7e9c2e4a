// Every state a creature is drawn in, the task bubble and the harvest tree, drawn by the renderer
// into build/debug/creatures_showcase.png, which is there to be looked at.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game/art/sheets.h"
#include "game/comps/actor/critter.h"
#include "game/comps/actor/critterBubble.h"
#include "game/comps/shelf/harvestObject.h"
#include "game/creatures/creatures_fixture.h"
#include "game/util/l10n.h"
#include "game/galleries/pieces/creatureGallery.h"
#include "platform/app/headless.h"
#include "platform/app/rendering.h"
#include "platform/display/shapes.h"
#include "platform/render/log.h"

using namespace platform;

namespace {

using CreatureShowcase = creaturetest::CreatureFixture;
using platform::arr;

// The tables and language are set before the gallery is built, because its bubble texts come from
// them. The states are checked on the objects first; only then is the scene drawn and saved.
TEST_F(CreatureShowcase, StatesTreeAndBubble) {
    platform::testing::Headless h;
    h.setWallClock(testdata::kNow);
    art::forgetTables();
    // The tree's bubble joins three of these entries: the time becomes "22h 30m" from the two
    // suffixes, then takes the place of %s, while the asterisks stay in the text.
    util::l10n::setTable("en", tbl({{"CREATURE_TASK_BODY", "*%s* is out gathering a gift. Come back soon!"},
                                    {"HARVEST_TIME_REMAINING", "This tree will be ready to harvest in *%s*."},
                                    {"NESTARA_DR_HOUR_SUFFIX", "h"},
                                    {"NESTARA_DR_MINUTE_SUFFIX", "m"}}));
    util::l10n::setLanguage("en");
    user->data["backyard"].table()->append(tbl({{"critters", arr()}, {"template", 2}}));
    auto shown = game::views::creatureGallery::show(nullptr, user);
    // The sizes are asserted, not just expected, because the lines below index into both lists.
    ASSERT_EQ(shown->critters.size(), 8u);
    ASSERT_EQ(shown->trees.size(), 2u);
    EXPECT_EQ(shown->trees[0]->state, comps::harvestObject::kReady);
    EXPECT_EQ(shown->trees[1]->state, comps::harvestObject::kGrowing);
    EXPECT_EQ(shown->trees[1]->bubbleText->text, "This tree will be ready to harvest in *22h 30m*.");
    EXPECT_TRUE(shown->critters[1]->isAnimated());
    EXPECT_EQ(shown->critters[1]->animatedSprite()->sequence(), "idle2");
    EXPECT_TRUE(shown->critters[2]->showsCutout());
    EXPECT_TRUE(shown->critters[4]->showsStill());
    h.advance(600);
    platform::installRenderer();
    ASSERT_TRUE(platform::testing::captureScreenshot());
    std::string path = std::string(HW_BUILD_DIR) + "/creatures_showcase.png";
    // A picture left by an earlier run must not pass for this one. Removing a file that does not
    // exist is no error.
    std::filesystem::remove(path);
    std::string err;
    ASSERT_TRUE(h.screenshot(path, &err)) << err;
    for (const auto& missing : platform::render::standInsDrawn())
        EXPECT_EQ(missing.rfind("art/critters", 0), std::string::npos) << missing << " was drawn as a stand-in";
    // Removed as a scene removes it: the task bubble lets go of itself on the way.
    shown->group->removeSelf();
    art::forgetTables();
    util::l10n::reset();
}

}  // namespace

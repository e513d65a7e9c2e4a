// Every state a creature is drawn in, the task bubble and the harvest tree, drawn by the renderer
// into build/debug/creatures_showcase.png, which is there to be looked at.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game/art/sheets.h"
#include "game/comps/critter.h"
#include "game/comps/critterBubble.h"
#include "game/comps/harvestObject.h"
#include "game/creatures/creatures_fixture.h"
#include "game/util/l10n.h"
#include "game/vfx/sparkleEffect.h"
#include "platform/app/headless.h"
#include "platform/app/rendering.h"
#include "platform/display/shapes.h"
#include "platform/render/log.h"

using namespace platform;
namespace cd = data::critters;

namespace {

using CreatureShowcase = creaturetest::CreatureFixture;

TEST_F(CreatureShowcase, StatesTreeAndBubble) {
    platform::testing::Headless h;
    h.setWallClock(testdata::kNow);
    art::forgetTables();
    util::l10n::setTable("en", tbl({{"CREATURE_TASK_BODY", "*%s* is out gathering a gift. Come back soon!"},
                                    {"HARVEST_TIME_REMAINING", "This tree will be ready to harvest in *%s*."},
                                    {"NESTARA_DR_HOUR_SUFFIX", "h"},
                                    {"NESTARA_DR_MINUTE_SUFFIX", "m"}}));
    util::l10n::setLanguage("en");
    auto bg = display::newRect(nullptr, 480, 320, 960, 640);
    bg->setFillColor(0.72, 0.88, 0.62);
    auto layer = display::newGroup();
    auto place = [&](const std::string& id, Value extra, bool hires, double x, double y) {
        Value rec = data::models::modelHouse::makeCritterData(tbl({{"id", id}}));
        if (extra.isTable()) extra.table()->forEach([&](const Value& k, const Value& v) {
            rec.set(k, v);
            return true;
        });
        auto c = cd::getCritter(rec, hires, tbl({{"parent", layer}, {"x", x}, {"y", y}}));
        EXPECT_TRUE(c) << id;
        if (c) c->update();
        return c;
    };
    // Top row: idle, idle2 (its cheering frame), away on a task, shiny, the still picture.
    auto idle = place("normalcute", {}, false, 90, 230);
    auto idle2 = place("galaxypretty", {}, false, 270, 230);
    ASSERT_TRUE(idle2->isAnimated());
    idle2->animatedSprite()->setSequence("idle2");
    idle2->animatedSprite()->setFrame(idle2->animatedSprite()->numFrames());
    place("emberathletic", tbl({{"onTask", true}}), false, 450, 230);
    auto shiny = place("coraldark", tbl({{"shiny", true}}), false, 620, 230);
    place("sugarnerdy", {}, true, 820, 130);
    // Bottom row: the two small ones, the tutorial creature, a ready tree and a growing one with its bubble.
    place("coralnormal", {}, false, 70, 450);
    place("sproutcute", {}, false, 160, 450);
    place("tutorial", {}, false, 260, 450);
    comps::harvestObject::Options o;
    o.parent = layer;
    o.yard = 1;
    o.user = user;
    auto ready = comps::harvestObject::create(o);
    ASSERT_TRUE(ready);
    ready->group->setPosition(420, 600);
    ready->group->setScale(0.6, 0.6);
    o.yard = 2;
    user->data["backyard"].table()->append(tbl({{"critters", arr()}, {"template", 2}, {"harvestObject", testdata::kNow - 5400}}));
    auto growing = comps::harvestObject::create(o);
    ASSERT_TRUE(growing);
    ASSERT_EQ(growing->state, comps::harvestObject::kGrowing);
    growing->group->setPosition(620, 600);
    growing->group->setScale(0.6, 0.6);
    growing->tap();
    EXPECT_EQ(growing->bubbleText->text, "This tree will be ready to harvest in *22h 30m*.");
    comps::critterBubble::Options bo;
    bo.parent = layer;
    bo.name = "PIP";
    bo.endTime = testdata::kNow + 3900;
    auto bubble = comps::critterBubble::create(bo);
    bubble->group->setPosition(820, 440);
    bubble->group->setScale(0.6, 0.6);
    if (shiny->sparkle) shiny->sparkle->spawn();

    h.advance(600);
    platform::installRenderer();
    ASSERT_TRUE(platform::testing::captureScreenshot());
    std::string path = std::string(HW_BUILD_DIR) + "/creatures_showcase.png";
    std::filesystem::remove(path);
    std::string err;
    ASSERT_TRUE(h.screenshot(path, &err)) << err;
    for (const auto& missing : platform::render::standInsDrawn())
        EXPECT_EQ(missing.rfind("art/critters", 0), std::string::npos) << missing << " was drawn as a stand-in";
    art::forgetTables();
    util::l10n::reset();
}

}  // namespace

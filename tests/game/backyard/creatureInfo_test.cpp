// The creature details card: the gifts of an ordinary and a shiny creature, the egg's last save
// (not the record's hatch date), a missing egg, and the way back to the same place in the row.
#include <gtest/gtest.h>

#include "game/backyard/backyard_fixture.h"
#include "game/comps/shelf/rewardicon.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelSession.h"
#include "game/util/l10n.h"
#include "game/views/collections/vCreatureHatchedDetails.h"
#include "game/widgets/radialmenu.h"
#include "platform/display/textobject.h"

namespace {

using game::views::vCreatureHatchedDetails;
using platform::tbl;
using platform::Value;

struct CreatureInfo : testbackyard::Backyard {
    std::shared_ptr<vCreatureHatchedDetails> open(const Value& record) {
        app->gotoView(vCreatureHatchedDetails::kModule, tbl({{"critterdata", record}}));
        run(600);
        return std::dynamic_pointer_cast<vCreatureHatchedDetails>(app->getCurrentView());
    }
    // Every text of the display tree under the group.
    static std::vector<std::string> texts(const platform::DisplayObjectPtr& o) {
        std::vector<std::string> out;
        if (auto t = std::dynamic_pointer_cast<platform::TextObject>(o)) out.push_back(t->text());
        if (auto g = std::dynamic_pointer_cast<platform::Group>(o))
            for (auto& c : g->children())
                for (auto& s : texts(c)) out.push_back(s);
        return out;
    }
};

// An ordinary creature brings its item or one coin (shown without a number); a shiny one its
// shiny item or two coins.
TEST_F(CreatureInfo, TheGiftsFollowTheShinyFlag) {
    for (bool shiny : {false, true}) {
        Value rec = data::models::modelHouse::makeCritterData(tbl({{"id", "normalcute"}, {"egg_id", "nope"}, {"name", "Pip"}}));
        rec.set("shiny", shiny);
        auto s = open(rec);
        ASSERT_TRUE(s && s->critter) << shiny;
        auto& icons = s->gifts;
        ASSERT_EQ(icons.size(), 2u) << shiny;
        Value item = shiny ? s->def["shinyitem"] : s->def["item"];
        EXPECT_EQ(icons[0]->item, item["item"].toString()) << shiny;
        EXPECT_EQ(icons[1]->item, "coins") << shiny;
        EXPECT_DOUBLE_EQ(icons[1]->quantity, (shiny ? s->def["shinycoins"] : s->def["coins"]).toNumber()) << shiny;
        auto all = texts(s->panel);
        EXPECT_NE(std::find(all.begin(), all.end(), "Pip"), all.end());
        EXPECT_NE(std::find(all.begin(), all.end(), L("critTitle_normalcute")), all.end());
        EXPECT_NE(std::find(all.begin(), all.end(), L("CREATURE_DETAILS_OR")), all.end());
    }
}

// The photo's backdrop lies inside the frame's picture: scaled past it, it stood out above the
// frame as a pink band.
TEST_F(CreatureInfo, ThePhotoStaysInsideItsFrame) {
    Value rec = data::models::modelHouse::makeCritterData(tbl({{"id", "normalcute"}, {"egg_id", "nope"}, {"name", "Pip"}}));
    auto s = open(rec);
    ASSERT_TRUE(s && s->frame && s->frame->numChildren() >= 2);
    const auto& kids = s->frame->children();
    const platform::Bounds backdrop = kids[0]->contentBounds(), picture = kids[1]->contentBounds();
    EXPECT_GE(backdrop.yMin, picture.yMin + 20);
    EXPECT_GE(backdrop.xMin, picture.xMin + 20);
    EXPECT_LE(backdrop.xMax, picture.xMax - 20);
    EXPECT_LE(backdrop.yMax, picture.yMax - 40);
}

// The frame shows the egg's last save; an egg that cannot be loaded shows the notice instead.
TEST_F(CreatureInfo, TheFrameShowsTheEggsLastSave) {
    auto egg = watchedEgg();
    ASSERT_TRUE(egg);
    const std::string id = egg->_id;
    auto s0 = enter(tbl({{"egg", Value(egg)}}));
    run(600);
    Value rec = record(id);
    ASSERT_TRUE(rec.isTable());
    Value stored = app->manager->getHatchedEggData(id);
    ASSERT_TRUE(stored.isTable());
    const double updated = (stored["data"].isTable() ? stored["data"] : stored)["updated"].toNumber();
    auto s = open(rec);
    ASSERT_TRUE(s && s->eggText);
    EXPECT_EQ(s->eggText->text(), vCreatureHatchedDetails::saveDate(updated));
    EXPECT_TRUE(s->actor);
    rec.set("egg_id", "no-such-egg");
    s = open(rec);
    ASSERT_TRUE(s && s->eggText);
    EXPECT_EQ(s->eggText->text(), L("critInfoNoLoadEgg"));
    EXPECT_FALSE(s->actor);
    // The card's egg is unloaded again when it goes.
    app->gotoView("views.vBackyard");
    run(300);
    EXPECT_FALSE(app->manager->getEggById(id));
}

TEST_F(CreatureInfo, TheDateFormat) {
    // 2016-01-01 12:34 local time.
    platform::DateRecord d;
    d.year = 2016;
    d.month = 1;
    d.day = 1;
    d.hour = 12;
    d.min = 34;
    double t = 0;
    ASSERT_TRUE(platform::localToSeconds(d, -1, t));
    EXPECT_EQ(vCreatureHatchedDetails::saveDate(t), "Jan 01, 2016 12:34");
}

// The menu's details entry opens the card; its back button returns to the row where it was.
TEST_F(CreatureInfo, BackReturnsToTheSameRowPositionAndScale) {
    stock(1, {{"normalcute", 1}});
    stock(2, {{"coralpretty", 2}});
    auto s = enter();
    run(800);
    s->mgui->setPosition(-300, 0);
    s->mgui->setScale(0.8, 0.8);
    auto c = s->critterOfEgg("e1");
    ASSERT_TRUE(c);
    s->openTaskMenu(c);
    run(400);
    auto* info = s->creatureTasksMenu->item("creatureInfo");
    ASSERT_TRUE(info && info->object);
    Value cb = info->object->userData()["callBack"];
    ASSERT_TRUE(cb.isFunction());
    cb.call({});
    run(1200);
    auto card = std::dynamic_pointer_cast<vCreatureHatchedDetails>(app->getCurrentView());
    ASSERT_TRUE(card);
    EXPECT_EQ(card->name, "vCreatureInfo");
    EXPECT_EQ(card->record["egg_id"].toString(), "e1");
    tapOn(*card->backButton);
    run(1200);
    auto back = std::dynamic_pointer_cast<game::views::vBackyard>(app->getCurrentView());
    ASSERT_TRUE(back);
    EXPECT_DOUBLE_EQ(back->mgui->x(), -300);
    EXPECT_DOUBLE_EQ(back->mgui->xScale(), 0.8);
}

}  // namespace

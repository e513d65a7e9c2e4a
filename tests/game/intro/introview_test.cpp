// The intro view over the started game: the first egg it finds or makes, the naming it plays, the
// one hand-over to the nursery.
#include <gtest/gtest.h>

#include "intro_fixture.h"
#include "game/tutorial/tutorialintroscript.h"
#include "game/views/vTutorialIntro.h"

using platform::tbl;
using platform::Value;

class IntroViewTest : public IntroTest {
protected:
    std::shared_ptr<game::views::vTutorialIntro> enter() {
        game::APP()->gotoView("views.vTutorialIntro");
        for (int i = 0; i < 20; ++i) platform::engine().stepFrame();
        return std::dynamic_pointer_cast<game::views::vTutorialIntro>(game::APP()->currentView);
    }
    void emptyHouse() {
        auto house = data::models::sessionHouse();
        ASSERT_TRUE(house->removeEggById(tbl({{"id", egg->_id}})));
        game::APP()->session.set("egg", Value());
        egg = nullptr;
    }
};

// The saves a restart finds the intro in: the egg kept or made, and whether the naming plays.
TEST_F(IntroViewTest, TheFirstEggIsFoundOrMadeAndAnEggMadeNowIsNamed) {
    const struct {
        const char* what;
        Value flag;
        bool keepEgg;
        bool skipsNaming;
        const char* name;
        double totaleggs;
    } cases[] = {
        {"a new player", Value(), false, false, "Not Applicable", 1},
        {"named, the egg kept", Value("named"), true, true, "Pip", 0},
        {"named, but no egg in the house", Value("named"), false, false, "Not Applicable", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        auto u = data::models::sessionUser();
        u->data["sess"].set("tutIntro", c.flag);
        u->data.set("totaleggs", Value());
        if (!c.keepEgg) emptyHouse();
        auto v = enter();
        ASSERT_TRUE(v && v->process);
        EXPECT_EQ(v->process->skipnaming, c.skipsNaming);
        auto e = game::APP()->session["egg"].as<data::models::modelEgg>();
        ASSERT_TRUE(e);
        EXPECT_EQ(e->data["name"], Value(c.name));
        EXPECT_EQ(u->data["totaleggs"].toNumber(0), c.totaleggs);
        ASSERT_EQ(data::models::sessionHouse()->getEggs().size(), 1u);
        if (!c.keepEgg) {
            EXPECT_EQ(e->data["eggtype"], Value("normal"));
            for (const char* p : {"normal", "cute", "pretty", "nerdy", "dark", "athletic"}) {
                const double w = e->data["person"][p].toNumber(-1);
                EXPECT_TRUE(w >= 100 && w <= 200) << p << " " << w;
            }
        }
        EXPECT_EQ(u->sess("tutIntro"), c.flag) << "the view itself does not change the flag";
        v->process->destroy();
    }
}

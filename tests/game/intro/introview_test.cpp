// The intro view over the started game: the first egg it finds or makes, the naming it plays, the
// one hand-over to the nursery.
#include <gtest/gtest.h>

#include "intro_fixture.h"
#include "game/tutorial/tutorialintroscript.h"
#include "game/views/front/vTutorialIntro.h"
#include "game/popups/eggRenaming.h"
#include "game/util/l10n.h"
#include "platform/native/textfield.h"

#include <functional>

using platform::tbl;
using platform::Value;

// The scene holds its script through the intro's seam; the tests read the script itself.
static std::shared_ptr<tutorial::tutorialintroscript> scriptOf(const game::views::vTutorialIntro& v) {
    return std::dynamic_pointer_cast<tutorial::tutorialintroscript>(v.process);
}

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
        EXPECT_EQ(scriptOf(*v)->skipnaming, c.skipsNaming);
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
        scriptOf(*v)->destroy();
    }
}

// The view left in each wait of the cinematic's script (the player goes back, the game moves on):
// the script stops there, so nothing of a later step runs (no name stored, no door, no second
// scene), its timers go, and nothing touches what the view freed (the sanitizers watch).
TEST_F(IntroViewTest, LeftInEachWaitOfTheScriptNothingRunsAfterwards) {
    using game::views::vTutorialIntro;
    const struct {
        const char* wait;
        std::function<bool(const vTutorialIntro&)> reached;
    } cases[] = {
        {"the flight", [](const vTutorialIntro& v) { return scriptOf(v)->isRegistered("camerapathdone"); }},
        {"the egg's touch", [](const vTutorialIntro& v) { return scriptOf(v)->listenerCount("eggtouched") > 0; }},
        {"the naming", [](const vTutorialIntro& v) { return scriptOf(v)->introscene->banner != nullptr; }},
        {"the speech", [](const vTutorialIntro& v) { return scriptOf(v)->introscene->zaruBubbleTapper != nullptr; }},
        {"the house's arrival", [](const vTutorialIntro& v) { return scriptOf(v)->introscene->houseEgg != nullptr; }},
        {"the door", [](const vTutorialIntro& v) {
             auto d = scriptOf(v)->introscene->houseDoor;
             return d && d->hasEventListener("touch");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wait);
        auto u = data::models::sessionUser();
        u->sess("tutIntro", Value());
        egg->data.set("name", "Not Applicable");
        const size_t timersBefore = platform::engine().timers.activeCount();
        auto v = enter();
        ASSERT_TRUE(v && v->process);
        bool reached = false;
        for (int i = 0; i < 30 * 60 && !reached; ++i) {
            reached = c.reached(*v);
            if (reached) break;
            platform::engine().stepFrame();
            // What a player does to get on: the egg touched, a name typed, the lines tapped.
            auto& sc = *scriptOf(*v)->introscene;
            if (std::string(c.wait) != "the egg's touch" && scriptOf(*v)->listenerCount("eggtouched") > 0)
                if (auto e = sc.getObjectByName("egg").object)
                    e->ui->dispatchEvent(tbl({{"name", "touch"}, {"phase", "began"}, {"x", 0}, {"y", 0}}));
            if (std::string(c.wait) != "the naming" && sc.banner && sc.banner->popup) {
                if (sc.banner->field) sc.banner->field->setText("Pip");
                Value accept = sc.banner->popup->args["buttons"]["accept"]["onRelease"];
                if (accept.isFunction()) accept.call({tbl({{"phase", "ended"}})});
            }
            if (std::string(c.wait) != "the speech" && sc.zaruBubbleTapper && i % 15 == 0)
                sc.zaruBubbleTapper->dispatchEvent(tbl({{"name", "touch"}, {"phase", "began"}, {"x", 0}, {"y", 0}}));
        }
        ASSERT_TRUE(reached);
        const Value name = egg->data["name"], flag = u->sess("tutIntro");
        std::weak_ptr<tutorial::tutorialintroscript> script = scriptOf(*v);
        v = nullptr;
        game::APP()->gotoView("views.vNursery");
        for (int i = 0; i < 30 * 20; ++i) platform::engine().stepFrame();
        EXPECT_EQ(game::APP()->getCurrentViewName(), "vNursery");
        EXPECT_TRUE(script.expired()) << "the script object went with the view";
        EXPECT_EQ(egg->data["name"], name) << "no name stored after the view went";
        EXPECT_EQ(u->sess("tutIntro"), flag);
        EXPECT_LE(platform::engine().timers.activeCount(), timersBefore + 2) << "the script's timers went with it";
    }
}

// Without a house to put the first egg in (the egg cannot be made), no cinematic is built without
// an egg to draw: the error popup says so, its OK leads back to the title, and no egg, count or
// flag is written.
TEST_F(IntroViewTest, WithoutAnEggToMakeTheErrorPopupLeadsBackToTheTitle) {
    auto u = data::models::sessionUser();
    u->data["sess"].set("tutIntro", Value());
    u->data.set("totaleggs", Value());
    emptyHouse();
    u->data.set("houseType", "nowhere");  // a house the player does not have
    ASSERT_FALSE(data::models::sessionHouse());
    std::vector<util::frontPopups::Message> opened;
    util::frontPopups::openHook() = [&](const util::frontPopups::Message& m) { opened.push_back(m); };
    const size_t eggsBefore = game::APP()->manager->eggs.size();
    auto v = enter();
    ASSERT_TRUE(v);
    EXPECT_FALSE(v->process) << "a cinematic without an egg";
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].title, L("adoptionErrorTitle"));
    EXPECT_EQ(opened[0].body, L("adoptionErrorBody"));
    ASSERT_TRUE(opened[0].onOk);
    opened[0].onOk();
    opened[0].onOk();  // a second tap changes nothing
    for (int i = 0; i < 30 * 5; ++i) platform::engine().stepFrame();
    EXPECT_EQ(game::APP()->getCurrentViewName(), "vTitle");
    EXPECT_EQ(game::APP()->manager->eggs.size(), eggsBefore) << "no egg made";
    EXPECT_TRUE(u->data["totaleggs"].isNil());
    EXPECT_TRUE(u->sess("tutIntro").isNil()) << u->sess("tutIntro").toString("?");
    EXPECT_FALSE(data::models::sessionHouse()) << "no house made either";
}

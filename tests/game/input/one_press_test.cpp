// A press belongs to the control the finger first lands on: its touch and its tap go to that one
// control, and what is not drawn takes neither. Each case through the real touch and tap of the
// started game, at a point where a control's art covers another's: what must answer, and what must
// not move (the scene, the wallet, the trees' stamps), in the game and in its saved file read back.
#include "game/backyard/backyard_fixture.h"

#include <functional>
#include <string>
#include <vector>

#include "game/comps/hud/EggNameBanner.h"
#include "game/comps/loads/cloudLoad.h"
#include "game/comps/meters/CareFunnel.h"
#include "game/comps/shelf/harvestObject.h"
#include "game/views/care/vGame.h"
#include "game/views/nhood/vNhood.h"
#include "game/widgets/infobubble.h"
#include "game/widgets/popups/base.h"
#include "game/widgets/radialmenu.h"

namespace {

using platform::Point;
using platform::Value;
using platform::display::TouchPhase;

struct OnePress : testbackyard::Backyard {
    double coins() { return user()->getCoins(); }
    double charms() { return user()->getCharms(); }
    // The trees' stamps of a user record (the game's own, or the saved file's).
    static std::string stampsOf(const Value& u) {
        std::string s = u["harvestObject"].toString("-");
        for (size_t k = 1; k <= u["backyard"].length(); ++k) s += "," + u["backyard"][static_cast<int>(k)]["harvestObject"].toString("-");
        return s;
    }
    std::string stamps() { return stampsOf(user()->data); }
    // What must not move is read as each press begins.
    void mark() {
        coinsAtPress = coins();
        charmsAtPress = charms();
        stampsAtPress = stamps();
    }
    void press(Point at) {
        mark();
        touch(TouchPhase::Began, at.x, at.y);
        run(60);
        touch(TouchPhase::Ended, at.x, at.y);
    }
    // A drag of the finger from one point to another, in ten steps.
    void drag(Point from, Point to) {
        mark();
        touch(TouchPhase::Began, from.x, from.y);
        for (int i = 1; i <= 10; ++i) {
            run(17);
            touch(TouchPhase::Moved, from.x + (to.x - from.x) * i / 10, from.y + (to.y - from.y) * i / 10);
        }
        touch(TouchPhase::Ended, to.x, to.y);
    }
    // Moves the tree so that its crown's middle lies under the content point.
    static void crownAt(comps::harvestObject& tree, Point at) {
        const Point crown = tree.group->localToContent(0, -55);
        auto parent = tree.group->parent();
        const Point p = parent->contentToLocal(at.x, at.y), q = parent->contentToLocal(crown.x, crown.y);
        tree.group->translate(p.x - q.x, p.y - q.y);
    }
    // The backyard with one creature, its task menu opened by a tap, the yard's tree moved under
    // the menu's item: the point to press on the item.
    Point menuItemOverTheTree(const char* item) {
        n_ = 0;
        stock(1, {{"normalcute", 3}});
        yard = enter();
        run(800);
        critter = yard->critterOfEgg("e1");
        if (!critter) return {};
        press(critter->hitbox->localToContent(0, 0));
        run(800);
        if (!yard->creatureTasksMenu) return {};
        auto* it = yard->creatureTasksMenu->item(item);
        if (!it || !it->object) return {};
        const auto b = it->object->contentBounds();
        const Point at{(b.xMin + b.xMax) / 2 + (b.xMax - b.xMin) / 4, (b.yMin + b.yMax) / 2};
        crownAt(*yard->harvestObjects[1], at);
        return at;
    }
    std::string pressMenuItemOverTheTree(const char* item) {
        const Point at = menuItemOverTheTree(item);
        if (!critter || !yard->creatureTasksMenu) return "no task menu";
        press(at);
        run(800);
        return "";
    }
    // The backyard's buy-yard popup open, a drag from its body to the point.
    std::string dragFromTheBuyYardPopup(Point to) {
        yard = enter();
        run(800);
        yard->buyYard();
        run(1000);
        if (!popups::getActivePopup()) return "no popup";
        drag({700, 300}, to);
        run(800);
        return "";
    }
    std::shared_ptr<game::views::vBackyard> yard;
    comps::critterPtr critter;
    double coinsAtPress = 0, charmsAtPress = 0;
    std::string stampsAtPress;
};

TEST_F(OnePress, ATouchAndItsTapGoToTheControlTheFingerLandsOn) {
    struct Case {
        const char* what;
        // Readies the screen and presses; "" when it could not be readied.
        std::function<std::string(OnePress&)> play;
        // What must have answered; "" when it did.
        std::function<std::string(OnePress&)> answered;
        const char* scene;  // the scene after the press
        double paid;        // coins the press pays
    };
    const Case cases[] = {
        {"the homeland button over the yard's tree opens the release panel, the tree pays nothing",
         [](OnePress& t) { return t.pressMenuItemOverTheTree("creatureHomeland"); },
         [](OnePress& t) -> std::string { return t.yard->panelInUse() ? "" : "the release panel did not open"; }, "vBackyard", 0},
        {"the gift button over the yard's tree sends the creature, the tree pays nothing",
         [](OnePress& t) { return t.pressMenuItemOverTheTree("creatureGift"); },
         [](OnePress& t) -> std::string { return t.critter->data["onTask"].truthy() ? "" : "the creature did not leave"; }, "vBackyard", 0},
        {"a drag from the buy-yard popup's body ended over its backdrop keeps it open",
         [](OnePress& t) { return t.dragFromTheBuyYardPopup({700, 620}); },
         [](OnePress&) -> std::string { return popups::getActivePopup() ? "" : "the popup closed"; }, "vBackyard", 0},
        {"the same drag ended on the back button beneath keeps it open and the scene",
         [](OnePress& t) { return t.dragFromTheBuyYardPopup({48, 592}); },
         [](OnePress&) -> std::string { return popups::getActivePopup() ? "" : "the popup closed"; }, "vBackyard", 0},
        {"the neighbourhood tree's crown in front of the gate harvests, the gate stays shut",
         [](OnePress& t) -> std::string {
             t.user()->sess("tutHood", "done");
             t.app->gotoView("views.vNhood");
             run(1500);
             auto v = std::dynamic_pointer_cast<game::views::vNhood>(t.app->getCurrentView());
             if (!v || !v->harvestObject || !v->nestaraObj || !v->gui) return "no neighbourhood";
             // The shop island in view, the tree's crown over the gate.
             v->gui->setX(v->gui->x() - 700);
             run(300);
             const auto g = v->nestaraObj->contentBounds();
             const Point at{(g.xMin + g.xMax) / 2, (g.yMin + g.yMax) / 2};
             if (at.x < 0 || at.x > 960 || at.y < 0 || at.y > 640) return "the gate is off the screen";
             crownAt(*v->harvestObject, at);
             if (v->harvestObject->state != comps::harvestObject::kReady) return "the tree is not ready";
             t.press(at);
             run(800);
             return "";
         },
         [](OnePress& t) -> std::string {
             auto v = std::dynamic_pointer_cast<game::views::vNhood>(t.app->getCurrentView());
             if (comps::cloudLoad::visible()) return "the gate opened";
             return v && v->harvestObject->state == comps::harvestObject::kGrowing ? "" : "the tree was not harvested";
         },
         "vNhood", 25},
        {"the camera button under the care meter's hidden tooltip takes the photo",
         [](OnePress& t) -> std::string {
             // Entered past the tutorials: the meter has its tooltip, the banner its camera.
             t.user()->sess("tutBackyard", "done");
             t.app->gotoView("views.vGame");
             run(2000);
             auto v = std::dynamic_pointer_cast<game::views::vGame>(t.app->getCurrentView());
             auto f = v ? std::dynamic_pointer_cast<comps::CareFunnel>(v->mgCareFunnel()) : nullptr;
             if (!f || !f->infobubble) return "no care meter tooltip";
             if (!v->banner || !v->banner->cameraButton) return "no camera button";
             // Shown once, then hidden by a touch elsewhere: faded out, it keeps its box.
             f->infobubble->fadeIn();
             run(1500);
             t.press({480, 400});
             run(1500);
             if (f->infobubble->ui()->alpha() > 0) return "the tooltip did not hide";
             const auto b = v->banner->cameraButton->contentBounds();
             t.press({b.xMax - (b.xMax - b.xMin) / 4, (b.yMin + b.yMax) / 2});
             run(300);
             return "";
         },
         [](OnePress& t) -> std::string {
             auto v = std::dynamic_pointer_cast<game::views::vGame>(t.app->getCurrentView());
             auto f = std::dynamic_pointer_cast<comps::CareFunnel>(v->mgCareFunnel());
             if (f->infobubble->ui()->alpha() > 0) return "the tooltip opened again";
             return v->takingPicture ? "" : "no photo";
         },
         "vGame", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        ASSERT_FALSE(HasFatalFailure());
        const std::string why = c.play(*this);
        ASSERT_EQ(why, "");
        EXPECT_EQ(c.answered(*this), "");
        EXPECT_EQ(app->getCurrentViewName(), c.scene);
        EXPECT_DOUBLE_EQ(coins() - coinsAtPress, c.paid);
        if (c.paid == 0) {
            EXPECT_DOUBLE_EQ(charms(), charmsAtPress);
            EXPECT_EQ(stamps(), stampsAtPress);
        }
        // The saved file read back as the next start reads it holds the same.
        const Value file = saved()["user"];
        ASSERT_TRUE(file.isTable()) << "no saved user";
        EXPECT_DOUBLE_EQ(file["coins"].toNumber(-1), coinsAtPress + c.paid) << "saved coins";
        if (c.paid == 0) {
            EXPECT_DOUBLE_EQ(file["charms"].toNumber(-1), charmsAtPress) << "saved charms";
            EXPECT_EQ(stampsOf(file), stampsAtPress) << "saved stamps";
        } else {
            EXPECT_NE(stampsOf(file), stampsAtPress) << "the harvest reached the save";
        }
        yard = nullptr;
        critter = nullptr;
    }
}

}  // namespace

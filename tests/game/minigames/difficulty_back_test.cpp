// The back key on a game's difficulty dialog, pressed as the device sends it: the dialog closes,
// the game hears of it through the care scene and leaves for the room shown before, so the player
// is never left on an empty game screen. A dialog of someone else's closed by the same key leaves
// the game where it is.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/addons/addonDialog.h"
#include "game/care/care_fixture.h"
#include "game/comps/dialogs/dialogBase.h"
#include "game/minigames/eggbalance/svEggBalance.h"
#include "game/minigames/svRorarizariz.h"
#include "game/widgets/popups/base.h"

namespace {

using platform::tbl;
using platform::Value;

struct DifficultyBack : testcare::CareFixture {
    std::shared_ptr<game::views::vGame> s;

    // The care scene in the playroom, then the game (its first-play page already seen), up to its
    // difficulty dialog.
    std::shared_ptr<comps::dialogBase> dialogOf(const std::string& room) {
        s = open(tbl({{"firstRoom", "playroom"}}));
        if (!s) return nullptr;
        app->manager->setLSItem("firstPlay_" + room, true);
        s->gotoRoom(room, true);
        for (int t = 0; t < 200 && !addons::addonDialog::topDialog(); ++t) run(50);
        return comps::dialogOf(addons::addonDialog::topDialog());
    }
    // The game's own difficulty dialog, as it holds it.
    std::shared_ptr<comps::dialogBase> gamesDialog() const {
        if (auto r = std::dynamic_pointer_cast<minigames::svRorarizariz>(s->sv)) return r->difficultyDialog;
        if (auto e = std::dynamic_pointer_cast<minigames::eggbalance::svEggBalance>(s->sv)) return e->dialog;
        return nullptr;
    }
    void leave() {
        app->gotoView("views.vNursery");
        run(800);
    }
};

TEST_F(DifficultyBack, TheBackKeyOnTheDifficultyDialogLeavesTheGameForThePreviousRoom) {
    for (const char* room : {"rorarizariz", "eggbalance"}) {
        SCOPED_TRACE(room);
        auto dlg = dialogOf(room);
        ASSERT_TRUE(dlg) << "the difficulty dialog opened";
        ASSERT_EQ(s->curroom, room);
        ASSERT_EQ(gamesDialog(), dlg);
        backKey();
        run(1000);
        EXPECT_FALSE(addons::addonDialog::topDialog()) << "the dialog is closed";
        EXPECT_EQ(s->curroom, "playroom") << "within a second the room shown before is back";
        EXPECT_FALSE(data::models::sessionUser()->getDataTable(room == std::string("rorarizariz") ? "mgRorarizariz" : "mgEggBalance").isTable())
            << "no game played, nothing saved";
        leave();
    }
}

TEST_F(DifficultyBack, AnotherDialogClosedByTheBackKeyLeavesTheGameWhereItIs) {
    for (const char* room : {"rorarizariz", "eggbalance"}) {
        SCOPED_TRACE(room);
        auto dlg = dialogOf(room);
        ASSERT_TRUE(dlg);
        // A dialog without buttons of someone else's over the game's.
        auto other = comps::dialogOf(addons::addonDialog::openDialog(tbl({{"title", "other"}, {"buttons", platform::arr({})}})).dialog);
        ASSERT_TRUE(other);
        run(300);
        ASSERT_EQ(addons::addonDialog::topDialog(), other);
        backKey();
        run(1000);
        EXPECT_EQ(s->curroom, room) << "the game stays";
        EXPECT_EQ(addons::addonDialog::topDialog(), dlg) << "its own dialog still asks";
        backKey();
        run(1000);
        EXPECT_EQ(s->curroom, "playroom");
        leave();
    }
}

}  // namespace

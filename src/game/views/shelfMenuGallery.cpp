/*
 * Registers two developer gallery rows for looking at a shelf menu. One moves the player's session
 * past the tutorial, saves it and opens the nursery; the other builds a shelf directly inside the
 * view that is showing. Both look up the user, app or view when they run, not when the rows are
 * registered, and do nothing if one is missing.
 */
#include "game/views/shelfMenuGallery.h"

#include "framework/qvl1000/ui/qvViewBase.h"
#include "game/Application.h"
#include "game/comps/shelfmenu.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/data/shelfmenu.h"
#include "game/views/vDevGallery.h"

namespace game::views::shelfMenuGallery {

using platform::tbl;
using platform::Value;

void addGalleryRows() {
    vDevGallery::addRow("Shelf menu", "Settings shelf in the nursery", [] {
        auto user = data::models::sessionUser();
        auto app = APP();
        if (!user || !app) return;
        // The settings shelf exists once the whole tutorial is done.
        for (const char* k : {"tutGame", "tutAll", "tutHood", "tutHouse", "tutNursery", "tutIntro", "tutBackyard"}) user->sess(k, "done");
        data::models::appSession().set("intutorial", false);
        user->save(true);
        app->gotoView("views.vNursery", tbl({{"noCollapse", true}}));
    });
    vDevGallery::addRow("Shelf menu", "Mailbox filter shelf", [] {
        auto app = APP();
        auto view = app ? app->getCurrentView() : nullptr;
        // The group becomes the shelf's parent, so without a view that has one there is nowhere to
        // attach it.
        if (!view || !view->group()) return;
        // In the gallery's own group: it goes with the gallery.
        auto shelf = comps::ShelfMenu::create(
            tbl({{"parent", Value(view->group())}, {"children", data::shelfmenu::describe()["MailBox"]}, {"customBtn", true},
                 {"enableHamburgerButton", false}, {"enableRetractButton", true}}));
        // The hamburger button is turned off above, so its press handler is called directly.
        shelf->_onHamburgerBtnPressed();
    });
}

}  // namespace game::views::shelfMenuGallery

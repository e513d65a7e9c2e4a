/*
 * Registers rows that put the player's data into a known state and then show a shelf or the ticket
 * meter. Two rows leave the gallery for a real view, so everything that view reads is set before
 * gotoView; the other two build their component inside the current view's group. A row does
 * nothing when the context, view or user it needs is absent.
 */
#include "game/galleries/places/shelfMenuGallery.h"

#include "framework/qvl1000/ui/qvViewBase.h"
#include "game/context.h"
#include "game/comps/shelf/shelfmenu.h"
#include "game/comps/meters/wifiTicketMeter.h"
#include "platform/core/engine.h"
#include <cmath>
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/comps/shelf/menus/shelfmenu.h"
#include "game/galleries/vDevGallery.h"

namespace game::views::shelfMenuGallery {

using platform::tbl;
using platform::Value;

void addGalleryRows() {
    vDevGallery::addRow("Shelf menu", "Settings shelf in the nursery", [] {
        auto user = data::models::sessionUser();
        auto app = game::context();
        if (!user || !app) return;
        // The settings shelf exists once the whole tutorial is done.
        for (const char* k : {"tutGame", "tutAll", "tutHood", "tutHouse", "tutNursery", "tutIntro", "tutBackyard"}) user->sess(k, "done");
        data::models::appSession().set("intutorial", false);
        user->save(true);
        app->gotoView("views.vNursery", tbl({{"noCollapse", true}}));
    });
    vDevGallery::addRow("Shelf menu", "Mailbox filter shelf", [] {
        auto app = game::context();
        auto view = app ? app->getCurrentView() : nullptr;
        // The group is the shelf's parent, so without one there is nowhere to put it.
        if (!view || !view->group()) return;
        // In the gallery's own group: it goes with the gallery.
        auto shelf = comps::ShelfMenu::create(
            tbl({{"parent", Value(view->group())}, {"children", data::shelfmenu::describe()["MailBox"]}, {"customBtn", true},
                 {"enableHamburgerButton", false}, {"enableRetractButton", true}}));
        // The hamburger button is disabled above, so the row calls its press handler itself.
        shelf->_onHamburgerBtnPressed();
    });
    vDevGallery::addRow("Shelf menu", "Ticket meter", [] {
        auto app = game::context();
        auto view = app ? app->getCurrentView() : nullptr;
        auto user = data::models::sessionUser();
        if (!view || !view->group() || !user) return;
        // Two tickets short of full, the next one due in 299 seconds.
        Value nes = user->data["nestara"];
        // The ticket values go in before the meter is created below, so its first display already
        // has them.
        nes.set("maximumTickets", 5);
        nes.set("tickets", 3);
        // Whole seconds: at a wall clock of 1000.7 this stores 1299.
        nes.set("nextTicketTime", std::floor(platform::engine().clock.wallSeconds()) + 299);
        comps::wifiTicketMeter::create(tbl({{"parent", Value(view->group())}}));
    });
    vDevGallery::addRow("Shelf menu", "Ticket meter while visiting", [] {
        auto app = game::context();
        auto user = data::models::sessionUser();
        if (!app || !user) return;
        // A visited neighbourhood: the meter in its top-right corner, one ticket spent a minute ago.
        Value nes = user->data["nestara"];
        nes.set("maximumTickets", 5);
        nes.set("tickets", 4);
        // 540 seconds left plus the minute already gone makes a ten-minute wait for the ticket.
        nes.set("nextTicketTime", std::floor(platform::engine().clock.wallSeconds()) + 540);
        // Set before the view opens, so the neighbourhood is built as a visited one.
        app->session.set("visiting", true);
        app->gotoView("views.vNhood", tbl({{"noCollapse", true}}));
    });
}

}  // namespace game::views::shelfMenuGallery

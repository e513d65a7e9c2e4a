#pragma once
// The shelf's developer buttons (development builds only) and the rules they run on the saved
// records, apart from the buttons so tests can drive them.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/value/value.h"

namespace data::models {
class modelEgg;
}

namespace comps::shelfdev {

// Moves every listed time stamp back by s seconds: per egg record sleepupdate (only while above
// 0), foodupdate, moodupdate, cleanupdate, energyupdate, jealousyupdate, sweettick; in the user
// record dailyCharmReset, harvestObject, each yard's harvestObject, and in nestara
// rainbowGift.lastCollected and nextTicketTime; the date of every restock record of the store.
// A stamp that is no number is left alone.
void timeShift(const std::vector<platform::Value>& eggs, const platform::Value& user, const platform::Value& store, double s);
// "m01".."m12": the next month ("m12" gives "m01"); anything else gives "m01".
std::string nextSeasonMonth(const std::string& month);
// Steps the session's debug badge over the badge names (in table order): the first call numbers
// them and picks the first, each later one the next, past the last back to the first. Stores
// debugBadgeIndex, debugNumBadges and debugBadge in the session; returns the badge ("" for none).
std::string stepDebugBadge(platform::Value session, const std::vector<std::string>& badges);
// The badge names of a badge table, in the table's iteration order (the order the stepping numbers them).
std::vector<std::string> badgeNames(const platform::Value& badges);
// "Nestara incompat": a server version at most the client's becomes client + 1 (true: the
// incompatibility is on), anything newer becomes the client's (false). Writes nestara.serverVersion.
bool toggleNestaraIncompat(platform::Value nestara, double clientVersion);
// "Critter": the first yard with fewer than 6 creatures, a creature id drawn (pick(n) gives 1..n)
// among those in no yard (all ids when every one is present) and a free slot 1..6 of that yard.
// yard 0 when no yard has room.
struct CritterPick {
    int yard = 0, slot = 0;
    std::string id;
};
CritterPick pickDebugCritter(const platform::Value& yards, const std::vector<std::string>& ids,
                             const std::function<double(double)>& pick);
// "Notif: FOOD" .. "Notif: SICKNESS" (kind "FOOD", "MOOD", "ENERGY", "CLEAN", "FERAL",
// "SICKNESS"): in the nursery with a shown egg, FOOD to CLEAN schedule the egg's care push of that
// meter in 30 s, FERAL and SICKNESS post the feral or sickness push in 30 s, through the push
// service. Elsewhere, or without an egg or a push service, only a debug line. The pushes scheduled.
int notifButton(const std::string& kind, const std::string& viewName, const std::shared_ptr<data::models::modelEgg>& egg);
// "SES": moves "session.dat" and "session.dattmp" of the documents folder aside as
// "<name>.deleted-<time>" (the player's data is never destroyed). The names moved.
std::vector<std::string> moveSessionAside(double now);
// A language button: the code becomes the developer's choice and the current language (through the
// localisation addon), and, on the next frame, the shelf and the scene are built again in it.
// False, with nothing changed, outside a development build.
bool chooseLanguage(const std::string& code);

}  // namespace comps::shelfdev

namespace comps::shelfmenu {
// Gives the shelf its developer buttons (shelfmenu::developerButtons); called at start.
void installDeveloperButtons();
}

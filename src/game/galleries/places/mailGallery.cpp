/*
 * Fills one gallery page with rows that put the session user into a known mail state and then open
 * a mail scene on it. Each row starts from ready(), which hands back the live session user, so
 * whatever a row overwrites (messages, coins, charms, friends) is that player's own data. Messages
 * come from the user's generators or from put(), and rows that show a single one empty the list
 * first, so that the new message is messages[1] when it is read back and given to openMessage().
 */
#include "game/galleries/places/mailGallery.h"

#include <cmath>

#include "game/context.h"
#include "game/online/addonNestara.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/galleries/vDevGallery.h"

namespace game::views::mailGallery {

using platform::tbl;
using platform::Value;

namespace {

constexpr const char* kPage = "Mail";

// Brings the session user past the tutorial, with an online name and at least one basket, and
// returns nullptr when there is no user, which callers must check. A name the player already has
// is kept. Rows that need a different state have to set it after this call.
std::shared_ptr<data::models::modelUser> ready() {
    auto u = data::models::sessionUser();
    if (!u) return nullptr;
    for (const char* f : {"tutIntro", "tutNursery", "tutGame", "tutAll", "tutHood", "tutBackyard"}) u->sess(f, "done");
    data::models::appSession().set("intutorial", false);
    if (u->data["nestara"].isTable() && u->data["nestara"]["userName"].toString("").empty()) u->data["nestara"].set("userName", "Rowan");
    if (u->getBaskets().length() == 0) u->unlockBasket(1);
    return u;
}

// Expiry times and message timestamps on this page both come from the eggs' clock. Mixing in
// another clock would shift the time an invitation has left.
double now() { return data::models::modelEgg::now(); }

// Builds an egg of the given type, has the user turn it into an invitation from Hollyhock, then
// moves the expiry to secondsLeft from now. All earlier messages are dropped. The result is not a
// table when no message was made, so check before writing to it.
Value invitation(const std::shared_ptr<data::models::modelUser>& u, const char* type, Value payFor, double secondsLeft) {
    u->data.set("messages", platform::arr({}));
    Value egg = tbl({{"_id", "gallery7"},
                     {"name", "Sprinkles"},
                     {"eggtype", type},
                     {"status", "idle"},
                     {"owners", platform::arr({"Hollyhock", "Rowan"})},
                     {"bodyTextureId", 1},
                     {"lastMultiplayerTransfer", 1},
                     {"person", tbl()},
                     {"visuals", platform::arr({platform::arr({1001, 0, 0, 0, 1})})}});
    // A nil payFor leaves the field out altogether, while false is still written as an explicit
    // value.
    if (!payFor.isNil()) egg.set("payForFriends", payFor);
    u->generateInvitation(tbl({{"egg", egg},
                               {"username", "Hollyhock"},
                               {"multiplayerId", 7},
                               {"activityFeed", platform::arr({})},
                               {"currentUser", "Hollyhock"}}));
    // Lists count from 1 here, and the list was emptied above, so this is the invitation just
    // generated.
    Value m = u->data["messages"][1];
    // Replaces the expiry the generator chose. Rounding down can cost part of a second: at 1000.7
    // with 30 seconds asked for, the expiry is 1030 and 29.3 seconds remain.
    if (m.isTable()) m.set("expiry", std::floor(now()) + secondsLeft);
    return m;
}

// Quietly does nothing for a value that is not a table, so callers can pass messages[1] or the
// result of invitation() unchecked.
void openMessage(const Value& m) {
    auto app = game::context();
    if (!app || !m.isTable()) return;
    app->gotoView("views.vMailbox", tbl({{"noCollapse", true}}));
    app->gotoView("views.vMailboxMessage", tbl({{"message", m}}));
}

// Fills in only the fields the caller left out, then inserts the message. A message given with
// viewed 1 and stickied 1 keeps both, and one without them gets 0 for each.
void put(const std::shared_ptr<data::models::modelUser>& u, Value m) {
    if (!m["viewed"].isNumber()) m.set("viewed", 0);
    if (!m["items"].isTable()) m.set("items", platform::arr({}));
    if (!m["timestamp"].isNumber()) m.set("timestamp", now());
    if (!m["stickied"].isNumber()) m.set("stickied", 0);
    u->insertMessage(tbl({{"message", m}}));
}

void fullMailbox() {
    auto u = ready();
    auto app = game::context();
    if (!u || !app) return;
    u->data.set("messages", platform::arr({}));
    // Has to come before the other messages, because invitation() empties the list and would
    // discard anything added earlier.
    invitation(u, "sugar", false, 20000);
    u->generateTransferMail();
    u->generateReferralIntroMail();
    u->generateGoldenEggReferralMail();
    put(u, tbl({{"type", "news"}, {"subject", "Welcome to the mailbox"}, {"sender", "Hatchwell News"}, {"content", "Read me"}, {"stickied", 1}, {"viewed", 1}}));
    put(u, tbl({{"type", "news"},
                {"subject", "A gift for you"},
                {"sender", "Hatchwell News"},
                {"content", "Two gifts for a good carer."},
                {"items", platform::arr({tbl({{"item", "coins"}, {"quantity", 50}}), tbl({{"item", "charms"}, {"quantity", 3}})})}}));
    put(u, tbl({{"type", "referral reward"}, {"subject", "Thanks for the friend"}, {"sender", "Hatchwell"}, {"content", "Here is a thank-you."}, {"viewed", 2}}));
    u->save(true);
    app->gotoView("views.vMailbox", tbl({{"noCollapse", true}}));
}

}  // namespace

void addGalleryRows() {
    // The online world's own invitations: fetched as the neighbourhood fetches them, then the mailbox.
    vDevGallery::addRow(kPage, "Online mail", [] {
        auto u = ready();
        auto app = game::context();
        if (!u || !app || !app->nestara) return;
        // adjustCharms() takes a difference, not a new balance: a player with 30 charms gets 70.
        // One with 100 or more is left alone.
        if (u->getCharms() < 100) u->adjustCharms(tbl({{"charms", 100 - u->getCharms()}}));
        u->save(true);
        app->showLoad([] {
            auto a = game::context();
            if (!a || !a->nestara) return;
            // The answer itself is ignored, so the mailbox opens whatever the request brought.
            // Each callback asks for the context again instead of capturing it, and stops if it
            // has gone.
            a->nestara->updateGetMultiplayerInvites([](const Value&) {
                if (auto b = game::context()) b->gotoView("views.vMailbox", tbl({{"noCollapse", true}}));
            });
        });
    });
    vDevGallery::addRow(kPage, "Mailbox", [] { fullMailbox(); });
    // The friend egg's code by a player without an online name; the stub answers with its referral
    // egg while a code is kept, so one is kept here.
    vDevGallery::addRow(kPage, "Friend egg code", [] {
        auto u = ready();
        if (!u) return;
        // Must follow ready(), which would fill an empty name with Rowan again.
        u->data["nestara"].set("userName", "");
        u->data.set("referralEggInvitedCode", "gallery");
        u->data.set("messages", platform::arr({}));
        u->generateGoldenEggReferralMail();
        openMessage(u->data["messages"][1]);
    });
    vDevGallery::addRow(kPage, "Empty mailbox", [] {
        auto u = ready();
        if (!u) return;
        u->data.set("messages", platform::arr({}));
        if (auto a = game::context()) a->gotoView("views.vMailbox", tbl({{"noCollapse", true}}));
    });
    vDevGallery::addRow(kPage, "Gifts", [] {
        auto u = ready();
        if (!u) return;
        u->data.set("messages", platform::arr({}));
        put(u, tbl({{"type", "news"},
                    {"subject", "A gift for you"},
                    {"sender", "Hatchwell News"},
                    {"content", "Two gifts for a *good* carer: tap each to collect it."},
                    {"items", platform::arr({tbl({{"item", "coins"}, {"quantity", 50}}), tbl({{"item", "charms"}, {"quantity", 3}})})}}));
        openMessage(u->data["messages"][1]);
    });
    vDevGallery::addRow(kPage, "Transfer code", [] {
        auto u = ready();
        if (!u) return;
        u->data.set("messages", platform::arr({}));
        u->generateTransferMail();
        openMessage(u->data["messages"][1]);
    });
    vDevGallery::addRow(kPage, "Egg for coins", [] {
        auto u = ready();
        if (!u) return;
        // Sets the balance outright, so the row shows the same 5000 coins however many the player
        // had.
        u->data.set("coins", 5000);
        // 18000 + 1020 + 5 = 19025 seconds, so the hours, minutes and seconds of the time left are
        // all above zero.
        openMessage(invitation(u, "sprout", false, 5 * 3600 + 17 * 60 + 5));
    });
    vDevGallery::addRow(kPage, "Egg paid for", [] {
        auto u = ready();
        if (u) openMessage(invitation(u, "golden", true, 30));
    });
    vDevGallery::addRow(kPage, "Charms short", [] {
        auto u = ready();
        if (!u) return;
        // An exact balance, not an adjustment. The row shows a shortage only while this egg costs
        // more than 999 charms.
        u->data.set("charms", 999);
        openMessage(invitation(u, "golden", false, 20000));
    });
    vDevGallery::addRow(kPage, "Invite expired", [] {
        auto u = ready();
        // With zero seconds left the expiry is the current second rounded down, so it has already
        // been reached when the scene opens.
        if (u) openMessage(invitation(u, "sugar", false, 0));
    });
    vDevGallery::addRow(kPage, "Called off", [] {
        auto u = ready();
        if (!u) return;
        // The expiry stays 20000 seconds ahead, so that the cancellation is the only thing wrong
        // with this invitation. The flag is set before the message is opened.
        Value m = invitation(u, "sugar", false, 20000);
        if (m.isTable()) m.set("inviteCanceled", true);
        openMessage(m);
    });
    vDevGallery::addRow(kPage, "Invite friends", [] {
        auto u = ready();
        auto app = game::context();
        if (!u || !app) return;
        // Replaces the whole friends list. The H values run from 0 through 1500 to 2500000, so
        // short and long numbers appear side by side.
        u->data["nestara"].set("friends", platform::arr({tbl({{"UN", "Juniper"}, {"AI", 3}, {"H", 1500}, {"HT", 2}, {"N", 11}}),
                                                          tbl({{"UN", "Tobiah"}, {"AI", 4}, {"H", 0}, {"HT", 1}, {"N", 12}}),
                                                          tbl({{"UN", "Marigold"}, {"AI", 5}, {"H", 2500000}, {"HT", 3}, {"N", 13}})}));
        // The target basket is a bare table with just these two fields, not one of the user's own
        // baskets.
        app->gotoView("views.vMultiplayerInvite",
                      tbl({{"noCollapse", true}, {"target", tbl({{"basket", tbl({{"phantom", false}, {"index", 2}})}})}}));
    });
    vDevGallery::addRow(kPage, "No online name", [] {
        auto u = ready();
        auto app = game::context();
        if (!u || !app) return;
        // Blanked after ready(), which has just made sure there was a name.
        u->data["nestara"].set("userName", "");
        u->data["nestara"].set("friends", platform::arr({}));
        app->gotoView("views.vMultiplayerInvite",
                      tbl({{"noCollapse", true}, {"target", tbl({{"basket", tbl({{"phantom", false}, {"index", 2}})}})}}));
    });
}

}  // namespace game::views::mailGallery

// The mailbox against the test online world, through the game's own client and library: the
// world's pending invitation is filed, shown and accepted; the world then lists the player among
// the egg's owners, the egg is in the house with its creator and number, the price is taken once
// and the message is gone, all in the saved file.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <cstdlib>
#include <thread>

#include "framework/qvl1000/utils/qvAppSize.h"
#include "framework/qvl1100/qvSessionManager.h"
#include "game/online/addonNestara.h"
#include "game/dialogs/world_app_fixture.h"
#include "game/online/client.h"
#include "game/online/codeEntries.h"
#include "game/online/invitations.h"
#include "game/online/requests.h"
#include "game/online/waits.h"
#include "game/util/require.h"
#include "game/addons/stubMatLibrary.h"
#include "game/popups/codeEntry.h"
#include "game/views/online/vMailbox.h"
#include "game/widgets/popups/base.h"
#include "game/views/online/vMailboxMessage.h"
#include "game/views/online/vMultiplayerInvite.h"
#include "game/views/nhood/vNhood.h"
#include "game/views/nursery/vNursery.h"
#include "game/comps/hud/EggNameBanner.h"
#include "game/online/sharedEggSync.h"
#include "game/views/stores/vMrZaruStore.h"
#include "game/util/l10n.h"
#include "game/util/textBox.h"
#include "game/data/tuning/balancing.h"
#include "game/data/store/storedata.h"
#include "platform/display/touch.h"
#include "game/widgets/button.h"
#include "platform/app/headless.h"
#include "platform/app/rendering.h"
#include "platform/net/http.h"
#include "platform/value/json.h"
#include "support/online_world.h"
#include "support/real_time.h"

namespace {

using platform::tbl;
using platform::Value;
using namespace std::chrono_literals;

double gameTimeUntil(const std::function<bool()>& done, double bound);

// An egg's lock against a world that takes every connection and never answers: the one slot held
// by a request of the game's own and the back key pressed, held and waited out, or the lock out and
// the back key pressed.
struct LockCase {
    const char* what;
    bool held, back;
};
const LockCase kLockCases[] = {{"held by the game's own request, left by the back key", true, true},
                               {"held by the game's own request, waited out", true, false},
                               {"out, the back key pressed", false, true}};

struct WorldMail : testdialogs::WorldAppFixture {
    void SetUp() override {
        WorldAppFixture::SetUp();
        if (HasFatalFailure()) return;
        user()->data["nestara"].set("userName", "Rowan");
        user()->data.set("messages", platform::arr({}));
        user()->data.set("baskets", platform::arr({1}));
    }
    static void until(const std::function<bool()>& done) { testsupport::runUntil(done); }
    using Wait = std::function<void(const std::function<bool()>&)>;
    std::string current() const { return app->getCurrentView() ? app->getCurrentView()->name : std::string(); }
    // The scene up with no cover (waited for by `wait`), then the frames of its arrival.
    bool arrive(const char* scene, const Wait& wait = until) {
        wait([&] { return current() == scene && !app->isLoading(); });
        run(1500);
        return current() == scene;
    }
    // From the neighbourhood, the player's taps on its mailbox and on the mailbox's only row: the
    // message scene, or nullptr.
    std::shared_ptr<game::views::vMailboxMessage> tapToTheOnlyMessage(const Wait& wait = until) {
        auto nhood = std::dynamic_pointer_cast<game::views::vNhood>(app->getCurrentView());
        EXPECT_TRUE(nhood && nhood->mailObj);
        if (!nhood || !nhood->mailObj) return nullptr;
        tapOn(*nhood->mailObj);
        if (!arrive("vMailbox", wait)) return nullptr;
        auto list = std::dynamic_pointer_cast<game::views::vMailbox>(app->getCurrentView());
        EXPECT_TRUE(list && list->rows.size() == 1u);
        if (!list || list->rows.size() != 1u) return nullptr;
        tapOn(*list->rows[0].tapArea);
        if (!arrive("vMailboxMessage", wait)) return nullptr;
        return std::dynamic_pointer_cast<game::views::vMailboxMessage>(app->getCurrentView());
    }
    static std::shared_ptr<popups::Popup> popup() { return std::dynamic_pointer_cast<popups::Popup>(popups::getActivePopup()); }
    static std::string title() { return popup() ? popup()->args["title"]["text"].toString("") : std::string(); }
    static std::shared_ptr<popups::codeEntry::CodePopup> codePopup() {
        return std::dynamic_pointer_cast<popups::codeEntry::CodePopup>(online::codeEntries::current());
    }
    // How many requests of this name the world has had.
    int asked(const char* request) {
        int n = 0;
        const auto state = world.state();
        for (const auto& r : state["requests"]) n += r == request;
        return n;
    }
    // The filed invitation's road when the nursery is full, tapped from the neighbourhood: the
    // message's OK, the "Nursery full" popup's OK, and the nursery's charm offer for the next basket,
    // standing open; or nullptr.
    std::shared_ptr<popups::Popup> basketOffer(const std::string& shots = "") {
        auto v = tapToTheOnlyMessage();
        EXPECT_TRUE(v && v->baccept && v->acceptControl == "ok");
        if (!v || !v->baccept) return nullptr;
        tapOn(*v->baccept);
        auto standing = [] { return popup() && popup()->enabled; };
        until(standing);
        EXPECT_TRUE(standing() && popup()->args["title"]["text"].toString("") == L("ADOPTION_FULL_NURSERY_ERROR_TITLE"));
        if (!standing()) return nullptr;
        if (!shots.empty()) shot(shots + "-1-full");
        tapOn(*popup()->button("ok"));
        if (!arrive("vNursery")) return nullptr;
        until([&] { return standing() && popup()->button("closedCharms"); });
        auto offer = popup();
        EXPECT_TRUE(offer && offer->button("closedCharms") && offer->button("closedCharms")->isVisible()) << "the basket's charm offer";
        if (!offer || !offer->button("closedCharms")) return nullptr;
        if (!shots.empty()) shot(shots + "-2-offer");
        return offer;
    }
    // The offer's two charm taps: the price, then its confirmation.
    void buy(const std::shared_ptr<popups::Popup>& offer) {
        tapOn(*offer->button("closedCharms"));
        run(300);
        ASSERT_TRUE(offer->button("openCharms")->isVisible());
        tapOn(*offer->button("openCharms"));
    }
    // The lock tapped at `start` (`before` locks asked then): it waits under the cover; the back key
    // when the case presses it; then either the lock left (no cover, no word later, nothing asked of
    // the world) or "Nestara isn't answering", never "Slow down!", within the wait every road has,
    // its OK tapped once it stands open (`shotName` taken first).
    void lockRoadEnds(const LockCase& c, double start, int before, const std::string& shotName) {
        const double bound = online::waitedRoadMs();
        run(200);
        EXPECT_TRUE(app->isLoading()) << "the cover while the lock waits";
        EXPECT_NE(title(), L("nestaraFloodProtectionDialogTitle"));
        if (!c.held) testsupport::waitFor([&] { return asked("requestmultiplayerlock") > before; }, [] { platform::net::http().poll(); });
        EXPECT_EQ(asked("requestmultiplayerlock") - before, c.held ? 0 : 1);
        if (c.back) {
            backKey();
            run(300);
        }
        if (c.held && c.back) {
            EXPECT_FALSE(app->isLoading()) << "the back key leaves the lock";
            EXPECT_FALSE(popup());
            gameTimeUntil([] { return false; }, bound + 2000);
            EXPECT_FALSE(popup()) << "no word comes later: " << title();
            EXPECT_EQ(asked("requestmultiplayerlock") - before, 0) << "nothing was asked of the world";
            return;
        }
        if (c.back) {
            EXPECT_TRUE(app->isLoading()) << "once out, the lock is not left";
        }
        gameTimeUntil([&] { return !title().empty(); }, bound + 3000);
        EXPECT_EQ(title(), L("nestaraNoAnswerDialogTitle"));
        EXPECT_NE(title(), L("nestaraFloodProtectionDialogTitle"));
        EXPECT_LE(platform::engine().clock.platformMs() - start, bound + 500) << "within the wait every road has";
        EXPECT_FALSE(app->isLoading());
        ASSERT_TRUE(popup() && popup()->button("ok"));
        EXPECT_EQ(popup()->args["body"]["text"].toString(""), L("nestaraNoAnswerDialogBody"));
        gameTimeUntil([] { return popup()->enabled; }, 2000);
        shot(shotName);
        tapOn(*popup()->button("ok"));
        run(800);
    }
    // Bramblewick's egg 99, filed as the intake files an invitation; the world does not list it.
    void fileBramblewicksInvitation() {
        user()->generateInvitation(tbl({{"egg", tbl({{"_id", "e9"}, {"name", "Pebble"}, {"eggtype", "normal"}, {"status", "idle"},
                                                     {"owners", platform::arr({"Bramblewick", "Rowan"})}, {"person", tbl()}})},
                                        {"username", "Bramblewick"},
                                        {"multiplayerId", 99},
                                        {"activityFeed", platform::arr({})},
                                        {"currentUser", "Bramblewick"}}));
    }
};

TEST_F(WorldMail, TheWorldsInvitationIsFiledShownAndAccepted) {
    user()->data.set("charms", 40);
    bool fetched = false;
    online::updateGetMultiplayerInvites([&] { fetched = true; });
    until([&] { return fetched; });
    ASSERT_TRUE(fetched);
    ASSERT_EQ(user()->data["messages"].length(), 1u);
    const Value m = user()->data["messages"][1];
    EXPECT_EQ(m["type"].str(), "invitation");
    EXPECT_EQ(m["sender"].str(), "Hollyhock");

    app->gotoView("views.vMailbox");
    run(800);
    auto list = std::dynamic_pointer_cast<game::views::vMailbox>(app->getCurrentView());
    ASSERT_TRUE(list && list->rows.size() == 1u);
    EXPECT_EQ(list->rows[0].iconFrame, "icon_mail_multiplayer");
    tapOn(*list->rows[0].tapArea);
    run(1200);
    auto v = std::dynamic_pointer_cast<game::views::vMailboxMessage>(app->getCurrentView());
    ASSERT_TRUE(v);
    ASSERT_EQ(v->acceptControl, "ok");
    shot("invitation-ok");
    tapOn(*v->baccept);
    until([&] { return app->getCurrentView() && app->getCurrentView()->name == "vNursery"; });
    ASSERT_EQ(app->getCurrentView()->name, "vNursery");

    // The world: the player accepted and owns the egg.
    bool listed = false;
    const auto state = world.state();
    for (const auto& [key, egg] : state["eggs"].items())
        for (const auto& who : egg["accepted"]) listed = listed || who == "Rowan";
    EXPECT_TRUE(listed);
    // The device: the egg with its creator and number, the price once, the message gone.
    std::shared_ptr<data::models::modelEgg> egg;
    for (const auto& [id, e] : app->manager->eggs)
        if (e && e->data["MultiplayerCreator"].toString("") == "Hollyhock") egg = e;
    ASSERT_TRUE(egg);
    EXPECT_EQ(egg->data["MultiplayerId"].toString(""), "7");
    // The seeded inviter did not pay for the invited players: the 25 charms are taken once.
    ASSERT_FALSE(m["egg"]["payForFriends"].truthy());
    EXPECT_EQ(user()->getCharms(), 40 - 25);
    const Value file = saved();
    EXPECT_EQ(file["user"]["charms"].toNumber(-1), 15);
    EXPECT_EQ(file["user"]["messages"].length(), 0u);
    EXPECT_EQ(file["eggs"][egg->_id.c_str()]["MultiplayerCreator"].toString(""), "Hollyhock");
    EXPECT_EQ(file["eggs"][egg->_id.c_str()]["MultiplayerId"].toString(""), "7");
    bool mine = false;
    for (size_t i = 1; i <= file["user"]["eggs"].length(); ++i) mine = mine || file["user"]["eggs"][static_cast<int>(i)].toString("") == egg->_id;
    EXPECT_TRUE(mine) << "the egg is among the player's eggs";
}

// An invitation message whose egg the device already has (a save from before: accepted through
// the basket, the message kept) goes at the next fetch, never marked withdrawn, though the world
// no longer lists it.
TEST_F(WorldMail, AnInvitationWhoseEggIsHereGoesAtTheNextFetchNeverWithdrawn) {
    fileBramblewicksInvitation();
    auto egg = watchedEgg();
    ASSERT_TRUE(egg);
    egg->data.set("MultiplayerCreator", "Bramblewick");
    egg->data.set("MultiplayerId", "99");
    bool fetched = false;
    online::updateGetMultiplayerInvites([&] { fetched = true; });
    until([&] { return fetched; });
    ASSERT_TRUE(fetched);
    const Value messages = user()->data["messages"];
    for (size_t i = 1; i <= messages.length(); ++i)
        EXPECT_NE(messages[static_cast<int>(i)]["sender"].toString(""), "Bramblewick") << "its egg is here";
    EXPECT_EQ(messages.length(), 1u) << "the world's own invitation alone";
}

// A priced invitation taken through the nursery's basket purchase, as the player takes it: the
// neighbourhood fetches it, the mailbox's row, its OK; the nursery is full, so the game offers a
// basket, and the basket's two charm taps take it. Then the mailbox again, by its own taps: the
// invitation is gone (it stayed with its accept button, and a second accept offered a rental and
// said the sender "has called off this invitation"), and it stays gone after a restart from the
// saved file; the basket's and the egg's charms were taken once, in the save. Found here: the
// basket's taking went out while the nursery's own refresh held the one request slot, was refused
// as a flood ("Slow down!"), and the basket's charms went without the egg.
TEST_F(WorldMail, APricedInvitationTakenThroughTheNurserysBasketIsGoneFromTheMailboxForGood) {
    for (const char* f : {"tutIntro", "tutNursery", "tutGame", "tutAll"}) user()->sess(f, "done");
    ASSERT_TRUE(watchedEgg()) << "the nursery's one basket holds an egg";
    const double basket = data::storedata::basketPrice(2) ? data::storedata::basketPrice(2)->amount : -1;
    ASSERT_TRUE(data::storedata::basketPrice(2) && data::storedata::basketPrice(2)->currency == "charms");
    const double egg = 25;  // the seeded sugar egg's price, not paid by its inviter
    user()->data.set("charms", basket + egg + 10);
    app->manager->saveAll(true);
    auto accepts = [this] { return asked("acceptmultiplayerinvite"); };
    // The invitations fetched anew (the world lists the taken egg no more), then the mailbox from the
    // neighbourhood by its taps.
    auto mailboxAgain = [&](const char* why) {
        SCOPED_TRACE(why);
        app->session.set("lastMPInviteUpdate", 0);
        bool fetched = false;
        online::updateGetMultiplayerInvites([&] { fetched = true; });
        until([&] { return fetched; });
        ASSERT_TRUE(fetched);
        app->gotoView("views.vNhood");
        ASSERT_TRUE(arrive("vNhood"));
        auto nhood = std::dynamic_pointer_cast<game::views::vNhood>(app->getCurrentView());
        ASSERT_TRUE(nhood && nhood->mailObj);
        tapOn(*nhood->mailObj);
        ASSERT_TRUE(arrive("vMailbox"));
        auto list = std::dynamic_pointer_cast<game::views::vMailbox>(app->getCurrentView());
        ASSERT_TRUE(list);
        EXPECT_FALSE(popup()) << popup()->args["body"]["text"].toString("");
        const Value messages = user()->data["messages"];
        EXPECT_EQ(list->rows.size(), messages.length());
        for (size_t i = 1; i <= messages.length(); ++i) {
            EXPECT_NE(messages[static_cast<int>(i)]["type"].toString(""), "invitation") << "the invitation is gone";
            EXPECT_FALSE(messages[static_cast<int>(i)]["inviteCanceled"].truthy()) << "never \"called off\"";
        }
        const Value file = saved();
        for (size_t i = 1; i <= file["user"]["messages"].length(); ++i)
            EXPECT_NE(file["user"]["messages"][static_cast<int>(i)]["type"].toString(""), "invitation");
        EXPECT_EQ(file["user"]["charms"].toNumber(-1), 10) << "taken once";
        EXPECT_EQ(accepts(), 1) << "accepted once";
    };

    app->gotoView("views.vNhood");
    until([&] { return user()->data["messages"].length() == 1 && current() == "vNhood" && !online::socialActionIsPending(); });
    ASSERT_EQ(user()->data["messages"].length(), 1u) << "the neighbourhood fetched the world's invitation";
    ASSERT_TRUE(arrive("vNhood"));
    auto offer = basketOffer("basket-road");
    ASSERT_TRUE(offer);
    buy(offer);
    until([&] { return accepts() == 1 && current() == "vNursery" && !app->isLoading() && !online::socialActionIsPending(); });
    run(1500);
    shot("basket-road-3-taken");
    EXPECT_EQ(current(), "vNursery");
    EXPECT_EQ(user()->getCharms(), 10);
    std::shared_ptr<data::models::modelEgg> taken;
    for (const auto& [id, e] : app->manager->eggs)
        if (e && e->data["MultiplayerCreator"].toString("") == "Hollyhock") taken = e;
    ASSERT_TRUE(taken) << "the invitation's egg is in the house";
    const Value file = saved();
    EXPECT_EQ(file["eggs"][taken->_id.c_str()]["MultiplayerId"].toString(""), "7");
    EXPECT_EQ(file["user"]["charms"].toNumber(-1), 10);
    // Its message went in the taking's own save, before any fetch.
    for (size_t i = 1; i <= file["user"]["messages"].length(); ++i)
        EXPECT_NE(file["user"]["messages"][static_cast<int>(i)]["type"].toString(""), "invitation");

    mailboxAgain("the mailbox again");
    shot("basket-road-4-mailbox");
    restart();
    ASSERT_TRUE(user());
    EXPECT_EQ(user()->getCharms(), 10);
    mailboxAgain("after a restart from the saved file");
}

// A priced invitation as the player meets it: the neighbourhood fetches it from the world, the
// player taps its mailbox and then the row. With too few charms the red charm button stands whole
// between the bars, nothing drawn over it, in every language and with the longest egg name (more
// lines of words above it), and a tap low on it opens the charms. The store was opened with the
// neighbourhood beneath it: its exit leads there, and the invitation waits in the mailbox as it
// was, the wallet untouched, in the saved file.
TEST_F(WorldMail, APricedInvitationsButtonStandsClearOfTheBarAndItsStoreReturnsHome) {
    // A second world whose invitation names its egg with the longest name a player may give.
    std::ifstream in(testonline::defaultSeeds());
    testonline::json seeds = testonline::json::parse(in, nullptr, false);
    ASSERT_TRUE(seeds.is_object());
    const std::string longName(static_cast<size_t>(data::balancing::number("maxEggNameLength", 16)), 'W');
    seeds["invitations"][0]["MultiEggData"]["name"] = longName;
    const std::string path = testing::TempDir() + "world_long_name.json";
    std::ofstream(path) << seeds.dump();
    testonline::World longWorld(path);
    ASSERT_TRUE(longWorld.seeded() && longWorld.start());

    for (testonline::World* w : {&world, &longWorld})
        for (const char* lang : {"en", "de", "es", "fr", "it", "ja", "ko", "nb", "pt", "zh_Hans", "zh_Hant"}) {
            const bool longOne = w == &longWorld;
            SCOPED_TRACE(std::string(lang) + (longOne ? ", the longest egg name" : ""));
            if (longOne && lang == std::string("en")) {
                // The game's library reads the world's address as it is loaded.
                util::setOnlineSettings({w->address(), "", ""});
                app->matLibrary = util::loadNativeLibrary();
                app->nestara->socialSetCallback(app->nestara->callback);
                online::socialActionSetClientVersion();
            }
            util::l10n::setLanguage(lang);
            user()->data.set("charms", 10);
            user()->data.set("messages", platform::arr({}));
            app->session.set("lastMPInviteUpdate", 0);
            app->gotoView("views.vNhood");
            until([&] { return user()->data["messages"].length() == 1 && current() == "vNhood"; });
            ASSERT_EQ(user()->data["messages"].length(), 1u) << "the neighbourhood fetched the world's invitation";
            run(1500);
            auto v = tapToTheOnlyMessage();
            ASSERT_TRUE(v && v->baccept && v->footer);
            ASSERT_EQ(v->acceptControl, "charm_red") << "25 charms asked, 10 held";
            const std::string shown = util::textBox::formattedTextOf(*v->body) ? util::textBox::formattedTextOf(*v->body)->text : "";
            EXPECT_EQ(shown.find(longName) != std::string::npos, longOne) << shown;
            if (std::string("en de fr pt").find(lang) != std::string::npos)
                shot(std::string("priced-invitation-") + lang + (longOne ? "-long" : ""));

            // Whole on the screen, above the bottom bar.
            const auto& as = AS();
            const auto b = v->baccept->contentBounds();
            const auto bar = v->footer->contentBounds();
            EXPECT_GE(b.xMin, as.screen.left);
            EXPECT_LE(b.xMax, as.screen.right);
            EXPECT_GE(b.yMin, as.screen.top);
            EXPECT_LE(b.yMax, bar.yMin) << "the button ends at " << b.yMax << ", the bar starts at " << bar.yMin;
            // Nothing is drawn over it: at its centre and near its corners the first drawn thing is
            // the button (an invisible touch catcher is not drawn).
            const double inset = 6;
            for (auto [x, y] : std::vector<std::pair<double, double>>{{(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2},
                                                                      {b.xMin + inset, b.yMin + inset},
                                                                      {b.xMax - inset, b.yMin + inset},
                                                                      {b.xMin + inset, b.yMax - inset},
                                                                      {b.xMax - inset, b.yMax - inset}}) {
                platform::DisplayObjectPtr front;
                for (const auto& h : platform::display::hitTest(platform::display::stage(), x, y))
                    if (h->isVisible() && !h->isGroup()) {
                        front = h;
                        break;
                    }
                bool mine = false;
                for (const platform::DisplayObject* o = front.get(); o; o = o->parentRaw()) mine = mine || o == v->baccept.get();
                EXPECT_TRUE(mine) << "at " << x << ", " << y << " the front is " << (front ? front->typeName() : "nothing");
            }

            // A tap low on the button answers: the store's charms.
            tap((b.xMin + b.xMax) / 2, b.yMax - inset);
            ASSERT_TRUE(arrive("vMrZaruStore"));
            auto store = std::dynamic_pointer_cast<game::views::vMrZaruStore>(app->getCurrentView());
            ASSERT_TRUE(store && store->exitButton);
            // On this computer the charms' category first says how charms are earned; its OK, then
            // the store's exit.
            if (auto notice = std::dynamic_pointer_cast<popups::Popup>(popups::getActivePopup())) {
                ASSERT_TRUE(notice->button("ok"));
                tapOn(*notice->button("ok"));
                run(800);
            }
            EXPECT_FALSE(popups::getActivePopup());
            tapOn(*store->exitButton);
            ASSERT_TRUE(arrive("vNhood")) << "the store returns to the neighbourhood, not to " << current();
            EXPECT_EQ(user()->getCharms(), 10);
            const Value file = saved();
            ASSERT_EQ(file["user"]["messages"].length(), 1u) << "the invitation waits in the mailbox";
            EXPECT_EQ(file["user"]["messages"][1]["type"].toString(""), "invitation");
            EXPECT_FALSE(file["user"]["messages"][1]["inviteCanceled"].truthy());
            EXPECT_EQ(file["user"]["charms"].toNumber(-1), 10);
        }
    util::l10n::setLanguage("en");
}

// Only an invitation the world no longer lists is marked withdrawn: a news message and a gift
// beside it are left as they were.
TEST_F(WorldMail, OnlyInvitationsTheWorldNoLongerListsAreMarkedWithdrawn) {
    auto put = [this](const char* type, Value extra) {
        Value m = tbl({{"type", type}, {"subject", "S"}, {"sender", "Hatchwell News"}, {"content", "C"}, {"viewed", 0},
                       {"items", platform::arr({})}, {"timestamp", 1}, {"stickied", 0}});
        extra.table()->forEach([&](const Value& k, const Value& v) {
            m.set(k, v);
            return true;
        });
        user()->insertMessage(tbl({{"message", m}}));
    };
    put("news", tbl());
    put("referral reward", tbl({{"items", platform::arr({tbl({{"item", "charms"}, {"quantity", 5}})})}}));
    // An invitation the world has since withdrawn.
    fileBramblewicksInvitation();
    bool fetched = false;
    online::updateGetMultiplayerInvites([&] { fetched = true; });
    until([&] { return fetched; });
    ASSERT_TRUE(fetched);
    const Value messages = user()->data["messages"];
    ASSERT_EQ(messages.length(), 4u) << platform::jsonEncode(messages);
    int invitations = 0;
    for (size_t i = 1; i <= messages.length(); ++i) {
        const Value m = messages[static_cast<int>(i)];
        const std::string type = m["type"].toString("");
        SCOPED_TRACE(type + " from " + m["sender"].toString(""));
        if (type != "invitation") {
            EXPECT_TRUE(m["inviteCanceled"].isNil());
            continue;
        }
        ++invitations;
        EXPECT_EQ(m["inviteCanceled"].truthy(), m["sender"].toString("") == "Bramblewick");
    }
    EXPECT_EQ(invitations, 2) << "the stale one and the world's own";
}

// The friend invitation's continue against the world: the invitee's count asked under the loading
// overlay, the connection probed on the world itself, then the adoption shop with the choice.
TEST_F(WorldMail, TheFriendInvitationAsksTheWorldsCountThenOpensTheShop) {
    user()->data["nestara"].set("friends", platform::arr({tbl({{"UN", "Pipkin"}, {"AI", 1}, {"H", 10}, {"HT", 1}, {"N", "N-pipkin"}})}));
    app->gotoView("views.vMultiplayerInvite", tbl({{"target", tbl({{"basket", tbl({{"phantom", false}, {"index", 1}})}})}}));
    run(800);
    auto v = std::dynamic_pointer_cast<game::views::vMultiplayerInvite>(app->getCurrentView());
    ASSERT_TRUE(v);
    ASSERT_EQ(v->FL_Objects.size(), 1u);
    tapOn(*v->FL_Objects[0]->ui);
    run(200);
    ASSERT_TRUE(v->continueButton->isVisible());
    tapOn(*v->continueButton);
    EXPECT_EQ(v->group()->parent(), app->group()) << "lifted under the loading overlay";
    EXPECT_TRUE(app->isLoading());
    until([&] { return app->getCurrentView() && app->getCurrentView()->name == "vAdoption"; });
    ASSERT_TRUE(app->getCurrentView());
    EXPECT_EQ(app->getCurrentView()->name, "vAdoption");
    int asked = 0;
    const auto state = world.state();
    for (const auto& r : state["requests"]) asked += r == "checknuminvites";
    EXPECT_EQ(asked, 1);
}

}  // namespace

namespace {

// The friend-egg road against the world, as the player plays it: the golden egg's message, its OK,
// the code typed in capitals into the field the player tapped, the popup's OK; the world asked for
// the egg by the code in lower case, the notice's OK, and the nursery takes the egg from the world:
// Marigold's referral egg in the house, Marigold a friend, all in the saved file. A code short of
// the length every referral code has asks nothing and says why, the popup left open.
TEST_F(WorldMail, TheFriendEggIsTakenByItsCodeTypedAndTapped) {
    for (const char* f : {"tutIntro", "tutNursery", "tutGame", "tutAll"}) user()->sess(f, "done");
    user()->data["nestara"].set("friends", platform::arr({}));
    user()->generateGoldenEggReferralMail();
    app->gotoView("views.vMailbox");
    run(800);
    auto list = std::dynamic_pointer_cast<game::views::vMailbox>(app->getCurrentView());
    ASSERT_TRUE(list && list->rows.size() == 1u);
    tapOn(*list->rows[0].tapArea);
    run(1200);
    auto v = std::dynamic_pointer_cast<game::views::vMailboxMessage>(app->getCurrentView());
    ASSERT_TRUE(v && v->baccept);
    tapOn(*v->baccept);
    run(800);
    auto c = std::dynamic_pointer_cast<popups::codeEntry::CodePopup>(online::codeEntries::current());
    ASSERT_TRUE(c && c->field && c->popup);
    auto asked = [this] {
        const auto state = world.state();
        int n = 0;
        for (const auto& r : state["requests"]) n += r == "getmultiplayerinvites";
        return n;
    };
    auto typeAndTapOk = [&](const std::string& code) {
        tapOn(*c->field);
        run(300);
        platform::native::textInput().onText(code);
        run(200);
        tapOn(*c->popup->button("ok"));
        run(1500);
    };
    shot("friend-egg-1-code-popup");
    typeAndTapOk("MGOLD7");
    shot("friend-egg-2-short-code");
    EXPECT_EQ(asked(), 0);
    ASSERT_TRUE(c->why);
    EXPECT_TRUE(c->why->isVisible()) << "the length a code has";
    EXPECT_FALSE(c->popup->destroyed);

    c->field->setText("");
    typeAndTapOk("MARIGOLD_EGG_40517");
    until([&] { return asked() == 1 && !app->isLoading(); });
    run(1000);  // the notice opens
    ASSERT_EQ(asked(), 1) << "the code reached the world";
    auto notice = std::dynamic_pointer_cast<popups::Popup>(popups::getActivePopup());
    ASSERT_TRUE(notice && notice->button("ok"));
    shot("friend-egg-3-found");
    EXPECT_EQ(user()->data["referralEggInvitedCode"].toString(""), "marigold_egg_40517");
    tapOn(*notice->button("ok"));
    // The road ends with the egg in the house and its giver among the friends.
    until([&] { return user()->data["nestara"]["friends"].length() == 1; });
    run(3000);
    shot("friend-egg-4-nursery");
    ASSERT_TRUE(app->getCurrentView());
    EXPECT_EQ(app->getCurrentView()->name, "vNursery");
    std::shared_ptr<data::models::modelEgg> egg;
    for (const auto& [id, e] : app->manager->eggs)
        if (e && e->data["MultiplayerCreator"].toString("") == "Marigold") egg = e;
    ASSERT_TRUE(egg) << "Marigold's egg in the house";
    EXPECT_EQ(platform::jsonEncode(egg->data["owners"]), R"(["Marigold","Rowan"])") << "the code's place is the taker's";
    const auto state = world.state();
    bool taken = false;
    for (const auto& [key, e] : state["eggs"].items())
        for (const auto& who : e["accepted"]) taken = taken || who == "Rowan";
    EXPECT_TRUE(taken) << "the world holds the taking";
    const Value file = saved();
    EXPECT_EQ(file["eggs"][egg->_id.c_str()]["MultiplayerCreator"].toString(""), "Marigold");
    const Value friends = file["user"]["nestara"]["friends"];
    ASSERT_EQ(friends.length(), 1u);
    EXPECT_EQ(friends[1]["UN"].toString(""), "Marigold");
}

}  // namespace

namespace {

// The message of a type opened from the mailbox, as the player opens it; its accept control tapped.
std::shared_ptr<game::views::vMailboxMessage> openAndAccept(testdialogs::AppFixture& f, const std::string& type) {
    f.app->gotoView("views.vMailbox");
    f.run(800);
    auto list = std::dynamic_pointer_cast<game::views::vMailbox>(f.app->getCurrentView());
    if (!list) return nullptr;
    const Value messages = f.user()->data["messages"];
    for (size_t i = 0; i < list->rows.size() && i < messages.length(); ++i)
        if (messages[static_cast<int>(i + 1)]["type"].toString("") == type) {
            testdialogs::AppFixture::tapOn(*list->rows[i].tapArea);
            break;
        }
    f.run(1200);
    auto v = std::dynamic_pointer_cast<game::views::vMailboxMessage>(f.app->getCurrentView());
    if (!v || !v->baccept) return nullptr;
    testdialogs::AppFixture::tapOn(*v->baccept);
    f.run(800);
    return v;
}

// A friend code typed or pasted in one edit, with or without its dashes, is grouped in threes and
// taken: the world is asked with the code as a code reads.
TEST_F(WorldMail, AFriendCodeTypedInOneEditIsTakenAsACode) {
    struct Case {
        const char *typed, *shown;
    } cases[] = {{"123456789012", "123-456-789-012"}, {"abc-def-ghi-jkl", "abc-def-ghi-jkl"}, {"abc def ghi jkl", "abc-def-ghi-jkl"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        user()->data.set("friendCode", tbl({{"code", "own-own-own-own"}}));
        user()->data.set("messages", platform::arr({}));
        user()->generateReferralIntroMail();
        ASSERT_TRUE(openAndAccept(*this, "referral intro"));
        auto code = std::dynamic_pointer_cast<popups::codeEntry::CodePopup>(online::codeEntries::current());
        ASSERT_TRUE(code && code->field && code->popup);
        run(600);
        tapOn(*code->field);
        run(300);
        platform::native::textInput().onText(c.typed);
        run(200);
        EXPECT_EQ(code->field->text(), c.shown);
        EXPECT_TRUE(code->complete) << "its OK takes it";
        shot(std::string("friend-code-one-edit-") + (c.typed[3] == ' ' ? "blanks" : c.typed[3] == '-' ? "dashes" : "digits"));
        tapOn(*code->popup->button("ok"));
        until([&] { return user()->data["friendCode"]["codeUsed"].isString(); });
        EXPECT_EQ(user()->data["friendCode"]["codeUsed"].toString(""), c.shown);
        run(800);
        if (auto p = std::dynamic_pointer_cast<popups::Popup>(popups::getActivePopup())) tapOn(*p->button("ok"));
        run(600);
    }
}

// "Moving to a new device?" with no world answering: the transfer says the world cannot be reached,
// never that the code was wrong, and its OK offers the entry as it first was; nothing is paid.
TEST_F(WorldMail, APlayerIdSentWithNoWorldAnsweringSaysSoNotThatTheCodeWasWrong) {
    user()->generateTransferMail();
    world.stop();
    ASSERT_TRUE(openAndAccept(*this, "transfer"));
    auto code = std::dynamic_pointer_cast<popups::codeEntry::CodePopup>(online::codeEntries::current());
    ASSERT_TRUE(code && code->field && code->popup);
    run(600);
    tapOn(*code->field);
    run(300);
    platform::native::textInput().onText("ABCDEFGHIJKLMNOP");
    run(200);
    tapOn(*code->popup->button("ok"));
    until([&] { return !app->isLoading() && title() == L("nestaraCICNoNetworkDialogTitle"); });
    EXPECT_EQ(title(), L("nestaraCICNoNetworkDialogTitle"));
    shot("transfer-no-world");
    run(600);
    tapOn(*popup()->button("ok"));
    run(800);
    auto again = std::dynamic_pointer_cast<popups::codeEntry::CodePopup>(online::codeEntries::current());
    ASSERT_TRUE(again && again != code && again->popup && !again->popup->destroyed);
    const std::string words = again->popup->args["text1"]["text"].toString("");
    EXPECT_EQ(words, L("ZARIRI_MAILBOX_CODE_MESSAGE")) << "the entry as it first was";
    EXPECT_EQ(words.find(L("ZARIRI_CODE_MESSAGE_FAIL_TITLE")), std::string::npos);
    EXPECT_FALSE(user()->isRedeemedCustomerItemCode("ABCDEFGHIJKLMNOP"));
    EXPECT_TRUE(app->manager->getLSItem("zaririTransferCoins").isNil());
}

// Game frames on the virtual clock until done holds or `bound` ms of game time went by; the game
// time it took. A world that never answers gives nothing real to wait for: the game's own
// time-outs decide, and they run on its clock (a wait paced by real time would take the whole
// time-out in real seconds).
double gameTimeUntil(const std::function<bool()>& done, double bound) {
    auto& e = platform::engine();
    const double start = e.clock.platformMs();
    while (!done() && e.clock.platformMs() - start < bound) e.stepFrame();
    return e.clock.platformMs() - start;
}

// The mailbox's two code roads: the message that offers each, and a code typed into its entry.
struct CodeRoad {
    const char* what;
    void (data::models::modelUser::*mail)();
    const char* type;
    const char* typed;
};
const CodeRoad kCodeRoads[] = {{"the friend code", &data::models::modelUser::generateReferralIntroMail, "referral intro", "123456789012"},
                               {"the Player ID", &data::models::modelUser::generateTransferMail, "transfer", "ABCDEFGHIJKLMNOP"}};

// A world that takes every connection and never answers, while a request of the game's own (the
// neighbourhood's, at its arrival) holds the one request slot: the friend code and the Player ID,
// typed into the entry their mailbox message opens, say "Nestara isn't answering" within the wait
// every road has. They said "Slow down!": the game's own request held the slot and its flood code
// was told as the player's fault. The back key under "Connecting..." leaves the road at once, the
// message stays usable (its OK opens the entry again), and no word comes later.
TEST_F(WorldMail, WithAWorldThatNeverAnswersTheCodeRoadsSaySoInTimeAndTheBackKeyLeaves) {
    const double bound = online::waitedRoadMs();
    const Wait onTheGameClock = [](const std::function<bool()>& done) { gameTimeUntil(done, 10000); };
    for (const auto& road : kCodeRoads)
        for (const bool leave : {false, true}) {
            SCOPED_TRACE(std::string(road.what) + (leave ? ", left by the back key" : ", waited out"));
            user()->data.set("messages", platform::arr({}));
            user()->data.set("friendCode", tbl({{"code", "own-own-own-own"}}));
            ((*user()).*road.mail)();
            world.setSilent(true);
            app->session.set("lastMPInviteUpdate", 0);
            app->gotoView("views.vNhood");
            ASSERT_TRUE(arrive("vNhood", onTheGameClock));
            auto v = tapToTheOnlyMessage(onTheGameClock);
            ASSERT_TRUE(v && v->baccept);
            tapOn(*v->baccept);
            // The entry's OK answers only once the popup stands open.
            gameTimeUntil([&] { return codePopup() && codePopup()->popup && codePopup()->popup->enabled; }, 3000);
            auto code = codePopup();
            ASSERT_TRUE(code && code->field && code->popup && code->popup->enabled);
            tapOn(*code->field);
            run(300);
            platform::native::textInput().onText(road.typed);
            run(200);
            ASSERT_TRUE(code->complete);
            ASSERT_TRUE(online::socialActionIsPending()) << "the game's own request holds the slot";
            tapOn(*code->popup->button("ok"));
            run(200);
            EXPECT_TRUE(app->isLoading()) << "\"Connecting...\" while the road waits";
            if (leave) {
                backKey();
                run(300);
                EXPECT_FALSE(app->isLoading()) << "the back key leaves the road";
                EXPECT_EQ(current(), "vMailboxMessage");
                EXPECT_FALSE(popup());
                // Past the wait and more: no word comes late.
                gameTimeUntil([] { return false; }, bound + 2000);
                EXPECT_FALSE(popup()) << title();
                EXPECT_FALSE(app->isLoading());
                shot(std::string("code-road-left-") + road.type[0]);
                // The message is the player's to use again.
                tapOn(*v->baccept);
                gameTimeUntil([&] { return codePopup() && codePopup() != code && codePopup()->popup->enabled; }, 3000);
                ASSERT_TRUE(codePopup() && codePopup() != code) << "its OK opens the entry again";
                backKey();
                run(800);
            } else {
                const double waited = gameTimeUntil([&] { return !title().empty(); }, bound + 3000);
                EXPECT_EQ(title(), L("nestaraNoAnswerDialogTitle"));
                EXPECT_NE(title(), L("nestaraFloodProtectionDialogTitle"));
                EXPECT_LE(waited, bound + 500) << "within the wait every road has";
                EXPECT_FALSE(app->isLoading());
                ASSERT_TRUE(popup() && popup()->button("ok"));
                EXPECT_EQ(popup()->args["body"]["text"].toString(""), L("nestaraNoAnswerDialogBody"));
                gameTimeUntil([&] { return popup()->enabled; }, 2000);
                shot(std::string("code-road-no-answer-") + road.type[0]);
                tapOn(*popup()->button("ok"));
                run(800);
                if (auto again = codePopup(); again && again->popup && !again->popup->destroyed) backKey();
                run(800);
            }
            EXPECT_FALSE(user()->data["friendCode"]["codeUsed"].isString());
            EXPECT_FALSE(user()->isRedeemedCustomerItemCode(road.typed));
            world.setSilent(false);
            gameTimeUntil([] { return !online::socialActionIsPending(); }, 2 * bound);
        }
}

// The basket's taking against a world that takes the connection and never answers. While a request
// of the game's own holds the one slot the taking waits for it under "Processing", and the back key
// leaves it: nothing was asked of the world, the basket is the player's with its price taken, the
// egg's price is not, and the invitation waits in the mailbox. Once the taking is out the back key
// leaves nothing (the world may be taking the egg): the wait every road has ends it, refused, the
// basket's price alone taken, and the words say the basket is the player's (they said "Nothing was
// charged").
TEST_F(WorldMail, TheBasketsTakingWaitsForTheSlotAndTheBackKeyLeavesItOnlyBeforeItIsOut) {
    for (const char* f : {"tutIntro", "tutNursery", "tutGame", "tutAll"}) user()->sess(f, "done");
    const double bound = online::waitedRoadMs();
    const double egg = 25;  // the seeded sugar egg's price, not paid by its inviter
    auto fill = [this](int basket) {
        auto house = data::models::sessionHouse();
        ASSERT_TRUE(house);
        app->manager->createEgg(tbl({{"houseid", house->_id}, {"basketid", basket}, {"name", "Pip"}, {"eggtype", "normal"}}),
                                [](const Value&, const std::shared_ptr<data::models::modelBase>&, const Value&) {});
    };
    auto filed = [this] {
        const Value m = saved()["user"]["messages"];
        return m.length() == 1 && m[1]["type"].toString("") == "invitation" && !m[1]["inviteCanceled"].truthy();
    };
    fill(1);
    app->gotoView("views.vNhood");
    until([&] { return user()->data["messages"].length() == 1 && current() == "vNhood" && !online::socialActionIsPending(); });
    ASSERT_EQ(user()->data["messages"].length(), 1u) << "the neighbourhood fetched the world's invitation";
    for (const bool sent : {false, true}) {
        SCOPED_TRACE(sent ? "the taking out" : "waiting for the slot");
        const int basket = sent ? 3 : 2;
        const auto price = data::storedata::basketPrice(basket);
        ASSERT_TRUE(price && price->currency == "charms");
        const double charms = price->amount + egg + 10;
        user()->data.set("charms", charms);
        app->gotoView("views.vNhood");
        ASSERT_TRUE(arrive("vNhood"));
        auto offer = basketOffer();
        ASSERT_TRUE(offer);
        until([] { return !online::socialActionIsPending(); });
        world.setSilent(true);
        if (!sent) online::socialActionGetNews(Value(), [](const Value&) {});
        ASSERT_EQ(online::socialActionIsPending(), !sent);
        buy(offer);
        gameTimeUntil([] { return false; }, 1000);
        EXPECT_TRUE(app->isLoading()) << "\"Processing\" while the taking waits";
        // The taking reaching the world takes its own real time (the transfer moves as it is polled).
        if (sent) testsupport::waitFor([&] { return asked("acceptmultiplayerinvite") == 1; }, [] { platform::net::http().poll(); });
        EXPECT_EQ(asked("acceptmultiplayerinvite"), sent ? 1 : 0);
        backKey();
        run(300);
        if (!sent) {
            EXPECT_FALSE(app->isLoading()) << "the back key leaves the taking";
            EXPECT_FALSE(popup());
            gameTimeUntil([] { return false; }, bound + 2000);
            EXPECT_FALSE(popup()) << "no word comes later";
            EXPECT_EQ(asked("acceptmultiplayerinvite"), 0) << "nothing was asked of the world";
        } else {
            EXPECT_TRUE(app->isLoading()) << "once out, the taking is not left";
            const double waited = gameTimeUntil([] { return popup() != nullptr; }, bound + 3000);
            EXPECT_LE(waited, bound + 500) << "within the wait every road has";
            ASSERT_TRUE(popup());
            EXPECT_EQ(popup()->args["title"]["text"].toString(""), L("MP_INVITE_NO_CONNECTION_TITLE"));
            EXPECT_EQ(popup()->args["body"]["text"].toString(""), L("MP_INVITE_NO_CONNECTION_BASKET_BODY"))
                << "the basket was paid: never \"Nothing was charged\"";
            EXPECT_FALSE(app->isLoading());
            gameTimeUntil([] { return popup()->enabled; }, 2000);
            shot("basket-taking-no-answer");
            tapOn(*popup()->button("ok"));
            run(800);
        }
        EXPECT_EQ(user()->getCharms(), charms - price->amount) << "the basket's price alone";
        EXPECT_TRUE(filed()) << "the invitation waits in the mailbox";
        EXPECT_EQ(saved()["user"]["charms"].toNumber(-1), charms - price->amount);
        const Value owned = user()->data["baskets"];
        bool has = false;
        for (size_t i = 1; i <= owned.length(); ++i) has = has || owned[static_cast<int>(i)].toNumber(0) == basket;
        EXPECT_TRUE(has) << "the basket is the player's";
        world.setSilent(false);
        gameTimeUntil([] { return !online::socialActionIsPending(); }, 2 * bound);
        fill(basket);
    }
}

// The egg's lock, the first step of taking the world's invitation into a free basket, against a world whose
// address answers and whose requests do not. While a request of the game's own (the
// neighbourhood's, at its arrival) holds the one slot the lock waits for it, and the back key
// leaves it: nothing was asked of the world. Waited out, or once out (the back key then leaves
// nothing: the world may be locking the egg), it says "Nestara isn't answering" within the wait
// every road has. It said "Slow down!": the game's own request held the slot and its flood code was
// told as the player's fault.
TEST_F(WorldMail, TheEggsLockWaitsForTheSlotAndTheBackKeyLeavesItOnlyBeforeItIsOut) {
    const double bound = online::waitedRoadMs();
    const Wait onTheGameClock = [](const std::function<bool()>& done) { gameTimeUntil(done, 10000); };
    for (const auto& c : kLockCases) {
        SCOPED_TRACE(c.what);
        // The world's own invitation, filed by its fetch, and its price in the wallet.
        user()->data.set("charms", 40);
        user()->data.set("messages", platform::arr({}));
        app->session.set("lastMPInviteUpdate", 0);
        bool fetched = false;
        online::updateGetMultiplayerInvites([&] { fetched = true; });
        until([&] { return fetched; });
        ASSERT_EQ(user()->data["messages"].length(), 1u);
        app->session.set("lastMPInviteUpdate", 0);
        world.setSilent(c.held, false);
        app->gotoView("views.vNhood");
        ASSERT_TRUE(arrive("vNhood", onTheGameClock));
        auto v = tapToTheOnlyMessage(onTheGameClock);
        ASSERT_TRUE(v && v->baccept && v->acceptControl == "ok");
        if (!c.held) {
            until([] { return !online::socialActionIsPending(); });
            world.setSilent(true, false);
        }
        ASSERT_EQ(online::socialActionIsPending(), c.held) << "the game's own request holds the slot";
        app->nestara->connected = false;
        tapOn(*v->baccept);
        // The connection's probe is answered in real time (the game's clock stands meanwhile); the
        // lock follows its answer.
        ASSERT_TRUE(testsupport::waitFor([&] { return app->nestara->connected; }, [] { platform::net::http().poll(); }));
        const double start = platform::engine().clock.platformMs();
        lockRoadEnds(c, start, 0, std::string("egg-lock-no-answer-") + (c.held ? "held" : "out"));
        if (c.held && c.back) {
            EXPECT_EQ(current(), "vMailboxMessage");
        }
        EXPECT_EQ(saved()["user"]["messages"].length(), 1u) << "the invitation waits in the mailbox";
        world.setSilent(false);
        gameTimeUntil([] { return !online::socialActionIsPending(); }, 2 * bound);
    }
}

// The nursery's taking of a shared egg the partner holds, its banner's take button tapped, against a
// world whose address answers and whose requests do not. While a request of the game's own holds
// the one slot the egg's lock waits for it under the cover, and the back key leaves it: nothing was
// asked of the world. Waited out, or once out (the back key then leaves nothing), it says "Nestara
// isn't answering" within the wait every road has, and the egg stays the partner's. It said "Slow
// down!": the lock went out at once and the slot's flood code was told as the player's fault.
TEST_F(WorldMail, TheNurserysTakingOfASharedEggWaitsForTheSlotAndTheBackKeyLeavesItOnlyBeforeItIsOut) {
    for (const char* f : {"tutIntro", "tutNursery", "tutGame", "tutAll"}) user()->sess(f, "done");
    const double bound = online::waitedRoadMs();
    auto egg = watchedEgg();
    ASSERT_TRUE(egg);
    for (auto [k, v] : {std::pair<const char*, Value>{"slot", 1}, {"isMultiplayer", true}, {"currentOwner", "Bramblewick"},
                        {"MultiplayerCreator", "Bramblewick"}, {"MultiplayerId", 99}, {"takeEggTime", 0},
                        {"owners", platform::arr({"Bramblewick", "Rowan"})}, {"lastFeedCheck", 0},
                        {"MultiEggFeed", platform::arr({})}})
        egg->data.set(k, v);
    game::views::vNursery::connectionProbe() = [](std::function<void(bool)> answer) { answer(true); };
    for (const auto& c : kLockCases) {
        SCOPED_TRACE(c.what);
        app->gotoView("views.vNursery");
        ASSERT_TRUE(arrive("vNursery"));
        auto v = std::dynamic_pointer_cast<game::views::vNursery>(app->getCurrentView());
        ASSERT_TRUE(v);
        gameTimeUntil([&] { return !online::socialActionIsPending() && !app->waitForMPEggUpdate; }, 2 * bound);
        gameTimeUntil([&] { return v->mp_btn_animDone && v->eggtitle && v->eggtitle->btn_action; }, 3000);
        ASSERT_TRUE(v->eggtitle && v->eggtitle->btn_action) << "the take button";
        world.setSilent(true, false);
        if (c.held) online::socialActionGetNews(Value(), [](const Value&) {});
        ASSERT_EQ(online::socialActionIsPending(), c.held) << "the game's own request holds the slot";
        const int before = asked("requestmultiplayerlock");
        tapOn(*v->eggtitle->btn_action);
        const double start = platform::engine().clock.platformMs();
        lockRoadEnds(c, start, before, std::string("nursery-take-no-answer-") + (c.held ? "held" : "out"));
        if (c.held && c.back) {
            EXPECT_EQ(current(), "vNursery");
        }
        EXPECT_EQ(egg->data["currentOwner"].toString(""), "Bramblewick") << "the egg stays the partner's";
        EXPECT_TRUE(online::multiplayerUpdateTimersActive()) << "the refresh timers run again";
        world.setSilent(false);
        gameTimeUntil([] { return !online::socialActionIsPending(); }, 2 * bound);
    }
    game::views::vNursery::connectionProbe() = nullptr;
}

// The words of a road that nobody answered are the answer's own: a request of the game's own sent
// as the road ends, before its dialog opens, does not turn "Nestara isn't answering" into "Nestara
// is resting" (the dialog read whether the request last sent went unanswered, and the new one had
// cleared it).
TEST_F(WorldMail, ARequestSentAsACodeRoadEndsDoesNotChangeItsWords) {
    const double bound = online::waitedRoadMs();
    for (const auto& road : kCodeRoads) {
        SCOPED_TRACE(road.what);
        user()->data.set("messages", platform::arr({}));
        user()->data.set("friendCode", tbl({{"code", "own-own-own-own"}}));
        ((*user()).*road.mail)();
        ASSERT_TRUE(openAndAccept(*this, road.type));
        auto code = codePopup();
        ASSERT_TRUE(code && code->field && code->popup);
        gameTimeUntil([&] { return code->popup->enabled; }, 3000);
        tapOn(*code->field);
        run(300);
        platform::native::textInput().onText(road.typed);
        run(200);
        ASSERT_TRUE(code->complete);
        until([] { return !online::socialActionIsPending(); });
        world.setSilent(true);
        tapOn(*code->popup->button("ok"));
        run(200);
        ASSERT_TRUE(online::waitingOnRoad());
        gameTimeUntil([] { return !online::waitingOnRoad(); }, bound + 1000);
        ASSERT_FALSE(online::waitingOnRoad()) << "the road ended";
        ASSERT_FALSE(popup()) << "its dialog is not open yet";
        online::socialActionGetNews(Value(), [](const Value&) {});
        ASSERT_TRUE(online::socialActionIsPending()) << "the game's own request went out";
        gameTimeUntil([&] { return !title().empty(); }, 2000);
        EXPECT_EQ(title(), L("nestaraNoAnswerDialogTitle"));
        EXPECT_NE(title(), L("nestaraUnavailableMaintenanceDialogTitle"));
        ASSERT_TRUE(popup() && popup()->button("ok"));
        EXPECT_EQ(popup()->args["body"]["text"].toString(""), L("nestaraNoAnswerDialogBody"));
        gameTimeUntil([] { return popup()->enabled; }, 2000);
        shot(std::string("code-road-gap-no-answer-") + road.type[0]);
        tapOn(*popup()->button("ok"));
        run(800);
        if (auto again = codePopup(); again && again->popup && !again->popup->destroyed) backKey();
        run(800);
        world.setSilent(false);
        gameTimeUntil([] { return !online::socialActionIsPending(); }, 2 * bound);
    }
}

}  // namespace

namespace {

// An invitation whose egg stands at a growth stage its type does not have is not filed (its
// acceptance could never make the egg); the same invitation at a stage the type has is.
struct StagedInvitation : testdialogs::AppFixture {
    bool startsInCare() const override { return false; }
};

TEST_F(StagedInvitation, AnInvitationAtAGrowthStageTheTypeLacksIsNotOffered) {
    std::ifstream in(testonline::defaultSeeds());
    const testonline::json seeds = testonline::json::parse(in, nullptr, false);
    ASSERT_TRUE(seeds.is_object());
    ASSERT_EQ(seeds["invitations"][0]["MultiEggData"]["eggtype"], "sugar");
    struct Case {
        int stage;
        size_t filed;
    } cases[] = {{99, 0}, {0, 0}, {2, 1}};
    user()->data["nestara"].set("userName", "Rowan");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stage);
        testonline::json changed = seeds;
        changed["invitations"][0]["MultiEggData"]["growthStage"] = c.stage;
        const std::string path = testing::TempDir() + "world_stage.json";
        std::ofstream(path) << changed.dump();
        testonline::World world(path);
        ASSERT_TRUE(world.seeded());
        ASSERT_TRUE(world.start());
        util::setOnlineSettings({world.address(), "", ""});
        app->matLibrary = util::loadNativeLibrary();
        app->nestara->socialSetCallback(app->nestara->callback);
        online::socialActionSetClientVersion();
        user()->data.set("messages", platform::arr({}));
        app->session.set("lastMPInviteUpdate", 0);
        bool fetched = false;
        online::updateGetMultiplayerInvites([&] { fetched = true; });
        testsupport::runUntil([&] { return fetched; });
        EXPECT_TRUE(fetched);
        EXPECT_EQ(user()->data["messages"].length(), c.filed);
        world.stop();
        app->matLibrary = nullptr;
        util::setOnlineSettings({});
    }
}

}  // namespace

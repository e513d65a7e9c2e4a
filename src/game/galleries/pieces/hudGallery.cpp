/*
 * Shows HUD parts on a panel laid over the gallery, and enters the care scene at home or on a
 * visit. The panel rows call openPanel(), build their parts in the group it returns and hand them
 * to the one static Panel, which owns them, updates them on each frame and runs their cleanup at
 * the end. A frame listener holds the panel in front and closes it once the current view changes.
 * Rows that enter the care scene call closePanel() themselves first. Sample values written to the
 * session's user are not taken back on closing.
 */
#include "game/galleries/pieces/hudGallery.h"

#include <functional>
#include <memory>
#include <vector>

#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/comps/hud/ButtonInstaHatch.h"
#include "game/comps/hud/ButtonMailbox.h"
#include "game/comps/actor/ButtonTickleGift.h"
#include "game/comps/dialogs/ReportCard.h"
#include "game/comps/meters/RewardMeter.h"
#include "game/comps/hud/EggNameBanner.h"
#include "game/comps/hud/charmButton.h"
#include "game/comps/dialogs/charmsPopup.h"
#include "game/comps/hud/countdownTimer.h"
#include "game/comps/hud/dailyCharm.h"
#include "game/comps/hud/heartButton.h"
#include "game/services/hudCommon.h"
#include "game/comps/meters/meterFan.h"
#include "game/data/models/modelEgg.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/widgets/popups/base.h"
#include "game/widgets/popups/toolkit.h"
#include "game/galleries/vDevGallery.h"
#include "game/views/care/vGame.h"
#include "platform/core/engine.h"
#include "platform/value/json.h"
#include "platform/core/runtime.h"

namespace game::views::hudGallery {

using platform::tbl;
using platform::Value;
namespace disp = platform::display;

namespace {

// What the open panel holds alive, and its frame listener.
struct Panel {
    // Root of what the panel draws, and null while no panel is open.
    platform::GroupPtr group;
    // Weak, so the panel does not keep a view alive that the app has let go.
    std::weak_ptr<void> view;  // the view it was opened over
    // Set when the frame listener has scheduled the close, so the frames until the timer fires do
    // not schedule it again.
    bool closing = false;
    // Owns the parts. A shared_ptr to void lets unrelated types share one list, and each part is
    // still deleted as its own type.
    std::vector<std::shared_ptr<void>> keep;
    // The perFrame functions run on each frame while the panel stands; the onClose ones run once,
    // before the group and the parts go.
    std::vector<std::function<void()>> perFrame, onClose;
    // Zero means that no listener is registered, which closePanel() tests.
    platform::ListenerId frame = 0;
};

Panel& panel() {
    static Panel p;
    return p;
}

// Takes the panel down in a fixed order: the listener first, so no frame reaches a half-closed
// panel, then the onClose functions, which call destroy() on parts that must still exist, and then
// the group and the owners. With no panel open each step finds nothing to do, so callers need not
// check.
void closePanel() {
    auto& p = panel();
    if (p.frame) platform::engine().frames.removeListener(p.frame);
    p.frame = 0;
    // These functions hold shared pointers to parts, as the onClose ones do. Both lists must be
    // emptied, or clearing keep would not release those parts.
    p.perFrame.clear();
    for (auto& f : p.onClose) f();
    p.onClose.clear();
    if (p.group) p.group->removeSelf();
    p.group = nullptr;
    p.keep.clear();
    p.view.reset();
    p.closing = false;
}

// The result is only compared by identity, for which a pointer to void is enough. It is empty
// while there is no context.
std::shared_ptr<void> currentView() {
    auto app = game::context();
    return app ? std::shared_ptr<void>(app->getCurrentView()) : nullptr;
}

Value obj(const platform::DisplayObjectPtr& o) { return Value(std::static_pointer_cast<platform::Object>(o)); }

// A fresh panel over the gallery: a backdrop, a title and "Close".
platform::GroupPtr openPanel(const std::string& title) {
    // Ends a panel that is still open, so its listener and parts do not live on beside the new
    // ones.
    closePanel();
    auto& p = panel();
    auto& as = AS();
    p.group = disp::newGroup(nullptr);
    p.group->name = "hudGalleryPanel";
    p.view = currentView();
    auto back = disp::newRect(p.group, as.content.centerX, as.content.centerY, as.screen.width, as.screen.height);
    back->setFillColor(0.86, 0.9, 0.84);
    // Returning true marks the touch as handled, so it does not go on to the gallery's buttons
    // behind the backdrop.
    back->addEventListener("touch", [](const Value&) -> Value { return true; });
    auto t = disp::newText(p.group, title, as.content.centerX, as.screen.top + 30, popups::kit::fontAndesExtraBold(), 28);
    t->setFillColor(0.2, 0.2, 0.35);
    widgets::Button::create(tbl({{"label", "Close"},
                                              {"shape", "roundedRect"},
                                              {"width", 140},
                                              {"height", 50},
                                              {"fontSize", 24},
                                              {"parent", obj(p.group)},
                                              {"x", as.screen.right - 90},
                                              {"y", as.screen.bottom - 40},
                                              {"onRelease", platform::fn([](const platform::Args&) -> Value {
                                                   // Put off by a timer, because closePanel() removes
                                                   // the very button whose release handler is running
                                                   // here.
                                                   platform::engine().timers.performWithDelay(1, [](const Value&) { closePanel(); });
                                                   return true;
                                               })}}));
    p.frame = platform::engine().frames.addListener([](const Value&) -> Value {
        // Gone with the view it was opened over (the gallery opened anew, a scene entered), with
        // what it holds: a meter left behind would open its reward popups over the next view.
        auto& p = panel();
        // A view that no longer exists locks to null, which differs from the view now standing, so
        // the panel closes whether its view was replaced or destroyed.
        if (!p.closing && p.view.lock() != currentView()) {
            p.closing = true;
            // Deferred as well: closePanel() removes this listener and empties perFrame, which
            // should not happen inside the listener's own call.
            platform::engine().timers.performWithDelay(1, [](const Value&) { closePanel(); });
            return {};
        }
        // Over the gallery's own buttons, under the popups.
        if (auto& g = panel().group) g->toFront();
        // Raised after the panel, since what is moved to the front last lies on top; in the other
        // order the panel would cover the popups its own buttons open.
        if (auto layer = popups::activeLayer()) layer->toFront();
        for (auto& f : panel().perFrame) f();
        return {};
    });
    return p.group;
}

void label(const platform::GroupPtr& g, const std::string& text, double x, double y) {
    auto t = disp::newText(g, text, x, y, popups::kit::fontAndes(), 20);
    t->setFillColor(0.25, 0.25, 0.3);
}

// adjustCharms() takes a change and not a total, so the difference is passed: with 12 charms held
// and n at 30 it gets 18, with 250 held it gets -220. A row thus starts from the same balance on
// each run.
void setCharms(double n) {
    if (auto u = data::models::sessionUser()) u->adjustCharms(tbl({{"charms", n - u->getCharms()}}));
}

void charmButtons() {
    auto g = openPanel("Charm buttons");
    // 30 charms cover the price of 25 on the first three buttons and fall short of the 500 on the
    // last, so one balance shows both looks.
    setCharms(30);
    const char* types[] = {"standard", "continue", "skip"};
    double x = 200;
    for (const char* t : types) {
        auto b = comps::charmButton::create(tbl({{"charms", 25}, {"parent", obj(g)}, {"buttonType", t}}));
        // A button that could not be made is skipped, while its label is still drawn and the next
        // one keeps its place: x goes 200, 480, 760.
        if (b) {
            b->group->setPosition(x, 260);
            panel().keep.push_back(b);
        }
        label(g, std::string(t) + ": 25", x, 330);
        x += 280;
    }
    auto red = comps::charmButton::create(tbl({{"charms", 500}, {"parent", obj(g)}, {"buttonType", "standard"}}));
    if (red) {
        red->group->setPosition(480, 460);
        panel().keep.push_back(red);
    }
    label(g, "500 (too few charms: red)", 480, 530);
}

// Opens no panel, as the popup stands by itself over the gallery.
void charmConfirmation() {
    setCharms(30);
    comps::charmsPopup::create(tbl({{"template", "Basket_Charms"},
                                    {"price", 20},
                                    {"titleText", "Basket"},
                                    {"bodyText", "A new basket for 20 charms?"},
                                    {"iconFilename", "art/global_assets/icon/icon_charm.png"},
                                    {"callBack", platform::fn([](const platform::Args&) -> Value {
                                         // The callback takes the charms itself, so the 20 here
                                         // must stay equal to the price given above.
                                         if (auto u = data::models::sessionUser()) u->adjustCharms(tbl({{"charms", -20}}));
                                         return {};
                                     })}}));
}

void instaHatch() {
    auto g = openPanel("Insta-hatch button");
    // Leaves 50 charms over the price of 200 that the label names, so the hatch can be paid for.
    setCharms(250);
    // Outside the tutorial, where the popup can be dismissed.
    if (auto u = data::models::sessionUser()) u->sess("tutAll", "done");
    auto egg = vDevGallery::sampleEgg();
    auto b = comps::ButtonInstaHatch::create(tbl({{"parent", obj(g)}, {"egg", egg ? Value(egg) : Value()}, {"x", 480}, {"y", 320}}));
    if (b) panel().keep.push_back(b);
    label(g, "250 charms held; the price is 200", 480, 420);
}

// Puts three banners on one panel: one in the care room form with a camera, one with a long name
// and one for a shared egg.
void banners() {
    auto g = openPanel("Name banners");
    auto egg = vDevGallery::sampleEgg();
    if (auto u = data::models::sessionUser()) u->sess("tutBackyard", "done");
    auto& as = AS();
    auto one = comps::EggNameBanner::create(tbl({{"parent", obj(g)},
                                                 {"text", egg ? egg->getName() : std::string("Pip")},
                                                 {"egg", egg ? Value(egg) : Value()},
                                                 {"renameEnabled", true},
                                                 {"inCareRoom", true},
                                                 {"x", as.content.centerX},
                                                 {"y", 130},
                                                 {"cameraCB", platform::fn([](const platform::Args&) -> Value { return {}; })}}));
    if (one) panel().keep.push_back(one);
    // Gets no egg, only a text long enough to show how the banner copes with its width.
    auto longName = comps::EggNameBanner::create(tbl({{"parent", obj(g)},
                                                      {"text", "Bartholomew Featherstonehaugh"},
                                                      {"renameEnabled", true},
                                                      {"x", as.content.centerX},
                                                      {"y", 250}}));
    if (longName) panel().keep.push_back(longName);
    // The first and the third banner are given the same egg, so these owner fields are written to
    // the egg both of them hold, and before the shared banner is created.
    if (egg) {
        egg->data.set("owners", platform::arr({"Galleryplayer", "Rosa"}));
        egg->data.set("currentOwner", "Galleryplayer");
    }
    // Matches the egg's currentOwner above, so the sample egg counts as being with this player.
    if (auto n = comps::hud::nestara(); n.isTable()) n.set("userName", "Galleryplayer");
    auto shared = comps::EggNameBanner::create(tbl({{"parent", obj(g)},
                                                    {"text", "Shared Pip"},
                                                    {"egg", egg ? Value(egg) : Value()},
                                                    {"isMultiplayer", true},
                                                    {"renameEnabled", true},
                                                    {"x", as.content.centerX},
                                                    {"y", 380},
                                                    {"btn_callback", platform::fn([](const platform::Args&) -> Value { return {}; })}}));
    if (shared) panel().keep.push_back(shared);
}

void heart() {
    auto g = openPanel("Heart button");
    auto egg = vDevGallery::sampleEgg();
    Value s = data::models::appSession();
    s.set("visitUN", "Rosa");
    s.set("visitB1H", 1234);
    if (!s["visiting"].isTable()) s.set("visiting", tbl({{"gallery", true}}));
    // The slot goes with the digit in "visitB1H" above; careVisit() pairs slot 3 with "B3H" in the
    // same way.
    if (egg) egg->data.set("slot", 1);
    auto h = comps::heartButton::create(tbl({{"parent", obj(g)}, {"egg", egg ? Value(egg) : Value()}, {"x", 480}, {"y", 300}}));
    if (h) panel().keep.push_back(h);
    label(g, "Rosa's egg: 1,234 hearts", 480, 400);
}

void countdowns() {
    auto g = openPanel("Countdowns");
    const double now = platform::engine().clock.wallSeconds();
    // A timer can be given its end in two ways: t1 gets a point in time, 90 s from now, and t2 a
    // span of 2 hours and 5 minutes.
    auto t1 = comps::countdownTimer::create(tbl({{"parent", obj(g)}, {"endTime", now + 90}, {"x", 250}, {"y", 250}, {"fontSize", 40}}));
    auto t2 = comps::countdownTimer::create(tbl({{"parent", obj(g)}, {"hours", 2}, {"minutes", 5}, {"x", 480}, {"y", 250}, {"fontSize", 40}}));
    auto c = comps::countdownClock::create(tbl({{"parent", obj(g)}, {"timerformat", 2}, {"time", 245}, {"x", 710}, {"y", 250}, {"fontSize", 40}}));
    label(g, "timer: 90 s", 250, 320);
    label(g, "timer: 2 h 5 min", 480, 320);
    label(g, "clock, format 2", 710, 320);
    panel().keep.push_back(t1);
    panel().keep.push_back(t2);
    panel().keep.push_back(c);
    // The panel's listener drives the three from here. The function holds its own references, so
    // the parts stay valid for as long as perFrame holds it.
    panel().perFrame.push_back([t1, t2, c] {
        t1->update();
        t2->update();
        c->update();
    });
    auto d = comps::dailyCharm::create(tbl({{"parent", obj(g)}}));
    d->group->setPosition(480, 460);
    d->group->name = "dailyCharm";
    panel().keep.push_back(d);
    label(g, "daily charm: tap three times", 480, 540);
}

// Shows the four meters of one egg side by side, at x 120, 320, 520 and 720.
void meterFans() {
    auto g = openPanel("Meter fans");
    auto egg = vDevGallery::sampleEgg();
    const char* kinds[] = {"mood", "food", "clean", "energy"};
    double x = 120;
    for (const char* k : kinds) {
        auto f = comps::meterFan::create(tbl({{"parent", obj(g)}, {"type", k}, {"x", x}, {"y", 220}, {"scale", 1.6}}));
        // The kind is passed a second time with the egg. Without a sample egg the fan still
        // appears, just with no egg set.
        if (egg) f->setEgg(egg, k);
        panel().keep.push_back(f);
        // Captured by value, since f ends with this turn of the loop and the update runs on later
        // frames.
        panel().perFrame.push_back([f] { f->update(); });
        label(g, k, x + 60, 380);
        x += 200;
    }
}

void referralMeter() {
    auto g = openPanel("Referral reward meter");
    if (auto u = data::models::sessionUser()) {
        // The list is filled from key 1, giving invites numbered 1 to 4 to match the label below.
        Value list = platform::arr({});
        for (int i = 1; i <= 4; ++i) list.set(i, tbl({{"inviteNum", i}}));
        u->data.set("acceptedInvites", list);
        // Set back before the meter is created, so a new run does not start from what an earlier
        // one left.
        u->data.set("rewardMeterPercentage", 0);
    }
    auto m = comps::RewardMeter::create(tbl({{"parent", obj(g)}, {"x", 480}, {"y", 300}}));
    // The panel brings its content in without a transition, so the step that follows one is called
    // by hand.
    m->onTransitionInDone();
    panel().keep.push_back(m);
    // Dropping the pointer would not be enough: the meter could still open its reward popups over
    // the next view, so it is destroyed explicitly.
    panel().onClose.push_back([m] { m->destroy(); });
    label(g, "4 friends accepted", 480, 460);
}

void visitButtons() {
    auto g = openPanel("Mailbox, train and tickle gift");
    // The key is the same text that is passed as "holiday" below, so whatever an earlier run
    // stored under it is overwritten before the mailbox is made.
    if (auto app = game::context(); app && app->manager) app->manager->setLSItem("galleryMailbox", "");
    auto box = comps::ButtonMailbox::create(tbl({{"parent", obj(g)},
                                                 {"housename", "gallery"},
                                                 {"holiday", "galleryMailbox"},
                                                 {"speechbubble", "art/global_assets/misc_panels/speechbubble.png"}}));
    box->setLoc(250, 360);
    panel().keep.push_back(box);
    panel().onClose.push_back([box] { box->destroy(); });
    label(g, "mailbox: this year's bubble", 250, 460);
    auto train = comps::ButtonTrain::create(tbl({{"parent", obj(g)}, {"alpha", 1}}));
    panel().keep.push_back(train);
    panel().onClose.push_back([train] { train->destroy(); });
    auto& as = AS();
    label(g, "train: top-left corner", as.screen.left + 110, as.screen.top + 130);
    // State 2 is the value careVisit(true) also writes for a gift that has dropped.
    auto gift = comps::ButtonTickleGift::create(tbl({{"parent", obj(g)}, {"giftState", 2}, {"xDest", 700}}));
    gift->setLoc(700, 330);
    panel().keep.push_back(gift);
    panel().onClose.push_back([gift] { gift->destroy(); });
    label(g, "tickle gift: a ticket to collect", 700, 460);
}

// A visit of Rosa's house, as the online world would report it, and the care scene on her egg:
// the heart button, the visitor card and the tickle gift. With `giftReady` the egg's gift of this
// visit has already dropped and waits to be collected.
void careVisit(bool giftReady) {
    // Closed here at once, since the frame listener would only notice the new view after it had
    // opened.
    closePanel();
    auto app = game::context();
    if (!app || !app->manager) return;
    // An earlier row may have left a visit running, as nothing in this function ends it, so the
    // new visit begins from home.
    if (app->manager->isVisiting()) app->manager->leaveVisitMode();
    if (auto user = data::models::sessionUser()) {
        user->sess("tutAll", "done");
        if (!user->data["nestara"].isTable()) user->data.set("nestara", tbl({}));
        // A name that exists is kept; the sample name is used only when it is missing or empty.
        if (user->data["nestara"]["userName"].toString("").empty()) user->data["nestara"].set("userName", "Gallery");
    }
    // The egg's values are used again below: its _id is the key looked up in the manager's eggs,
    // and its slot 3 is the index under which the gift state is written.
    Value result = platform::jsonDecode(R"({"CV": 5, "UN": "Rosa", "H": 3, "AI": 3, "B3H": 1234,
        "sharedData": {"_id": "OTHER", "activeHouse": 1,
                       "houses": {"Ab3x_": {"_id": "Ab3x_", "housetype": 1}},
                       "eggs": [{"_id": "Eg1__", "name": "Rosie", "slot": 3, "eggtype": 1}],
                       "backyard": []}})");
    app->manager->enterVisitMode(result);
    auto it = app->manager->eggs.find("Eg1__");
    // If the visit did not bring the egg in, the row stops here, with visit mode already entered
    // but no scene opened.
    if (it == app->manager->eggs.end()) return;
    if (giftReady) {
        Value states = data::models::appSession()["visiting"]["tickleGiftState"];
        if (auto user = data::models::sessionUser(); states.isTable() && user) {
            // Gift states are kept by house type and then by slot, so set(3, 2) puts the egg in
            // slot 3 into state 2. If either table is missing nothing is written, and the scene
            // opens without the dropped gift. This has to come after enterVisitMode() and before
            // the view opens.
            const std::string type = user->data["houseType"].toString("standard");
            if (states[type].isTable()) states[type].set(3, 2);
        }
    }
    app->session.set("egg", Value(it->second));
    app->gotoView("views.vGame", tbl({{"noCollapse", true}}));
}

// The care scene at home with every tutorial done: the name banner's pencil, emblem and camera,
// the insta-hatch button and the tickle gift's home form.
void careHome() {
    closePanel();
    auto app = game::context();
    if (!app || !app->manager) return;
    // The visit rows leave visit mode on, so it is ended before the first egg of the house is
    // asked for.
    if (app->manager->isVisiting()) app->manager->leaveVisitMode();
    if (auto user = data::models::sessionUser())
        for (const char* k : {"tutIntro", "tutNursery", "tutGame", "tutAll", "tutBackyard"}) user->sess(k, "done");
    game::views::openCareSceneWithFirstEgg(true);
}

void reportCard() {
    auto g = openPanel("Report card");
    auto egg = vDevGallery::sampleEgg();
    if (!egg) return;
    // One list serves mood, energy and clean, and food gets its own. Each adds up to the 4
    // checkpoints: 3 + 1 + 0 and 0 + 1 + 3. Keep the sums equal when changing them, or the card
    // would show grades that do not fit its checkpoints.
    Value l = platform::arr({3, 1, 0});
    egg->data.set("grades", platform::arr({tbl({{"checkpoints", 4}, {"mood", l}, {"energy", l}, {"food", platform::arr({0, 1, 3})},
                                                {"clean", l}, {"sick", 1}, {"tantrum", 2}, {"feral", 0}, {"death", 0}})}));
    auto card = comps::ReportCard::create(tbl({{"egg", Value(egg)}, {"parent", obj(g)}}));
    if (card) {
        card->group->setScale(0.8, 0.8);
        panel().keep.push_back(card);
    }
}

}  // namespace

void addGalleryRows() {
    vDevGallery::addRow(kPage, "charm buttons", charmButtons);
    vDevGallery::addRow(kPage, "charm confirmation", charmConfirmation);
    vDevGallery::addRow(kPage, "insta-hatch", instaHatch);
    vDevGallery::addRow(kPage, "name banners", banners);
    vDevGallery::addRow(kPage, "heart button", heart);
    vDevGallery::addRow(kPage, "countdowns", countdowns);
    vDevGallery::addRow(kPage, "meter fans", meterFans);
    vDevGallery::addRow(kPage, "referral meter", referralMeter);
    vDevGallery::addRow(kPage, "report card", reportCard);
    vDevGallery::addRow(kPage, "visit buttons", visitButtons);
    vDevGallery::addRow(kPage, "care at home", careHome);
    // The visit rows need a lambda because careVisit() takes an argument, while the other
    // functions take none and are passed directly.
    vDevGallery::addRow(kPage, "care visit", [] { careVisit(false); });
    vDevGallery::addRow(kPage, "care visit: gift dropped", [] { careVisit(true); });
}

}  // namespace game::views::hudGallery

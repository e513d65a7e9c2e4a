/*
 * Builds and runs the small widgets layered over the care scene, with two layouts chosen by
 * whether the player is visiting. buildCareHud makes the pieces that can exist at once and hands
 * back a CareHud holding them; the tickle gift stays null until update finds that the scene has
 * what it needs. The scene is the shared state: widgets are parented to its display groups, and
 * update writes the gift's display object and, on a visit, its state back into it. Each pointer
 * may be null, so the methods test before use, and destroy leaves them all null.
 */
#include "game/views/care/vGame_hud.h"

#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/comps/hud/ButtonInstaHatch.h"
#include "game/comps/actor/ButtonTickleGift.h"
#include "game/comps/actor/zaririactor.h"
#include "game/microgames/microBase.h"
#include "game/comps/actor/NestaraUserOverlay.h"
#include "game/comps/hud/heartButton.h"
#include "game/comps/hud/housemailicon.h"
#include "game/services/hudCommon.h"
#include "game/data/models/modelUser.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/views/care/vGame.h"
#include "platform/core/engine.h"
#include "platform/display/display.h"

namespace game::views {

using platform::tbl;
using platform::Value;

namespace {
// Widget options travel as Values, so a display object has to be upcast to the base object type
// before it can go into an option table.
Value obj(const platform::DisplayObjectPtr& o) { return Value(std::static_pointer_cast<platform::Object>(o)); }
}  // namespace

// Takes the widgets off screen and drops the pointers, so a second call finds only nulls and does
// nothing.
void CareHud::destroy() {
    if (heart) heart->destroy();
    if (card) card->destroy();
    if (instaHatch && instaHatch->button) instaHatch->button->removeSelf();
    if (mailIcon) mailIcon->remove();
    mailIcon = nullptr;
    if (ticklePrompt) {
        // Cancelled before removal, so that a fade still running does not go on working on an
        // image that has left the screen.
        platform::engine().transitions.cancel(ticklePrompt);
        ticklePrompt->removeSelf();
    }
    ticklePrompt = nullptr;
    if (tickleGift) tickleGift->destroy();
    tickleGift = nullptr;
    heart = nullptr;
    card = nullptr;
    instaHatch = nullptr;
}

// Chains three one-second tweens through their completion callbacks. With the first delay the
// prompt is gone at about 2 s, back at 3 s and gone for good at 4 s.
void CareHud::fadeTicklePrompt() {
    if (!ticklePrompt) return;
    // Out after a second, in, out: each step starts from where the last one left the alpha.
    auto step = [](const platform::ImageObjectPtr& img, double alpha, double delay, std::function<void()> then) {
        platform::TransitionOptions o;
        o.time = 1000;
        o.delay = delay;
        if (then) o.onComplete = [then](const platform::TweenablePtr&) { then(); };
        platform::engine().transitions.to(img, {{"alpha", alpha}}, o);
    };
    // The callbacks hold the image weakly, so a pending fade does not keep it alive; the parent
    // test also ends the chain once the image has been taken off the display.
    std::weak_ptr<platform::ImageObject> weak = ticklePrompt;
    step(ticklePrompt, 0, 1000, [weak, step] {
        auto img = weak.lock();
        if (!img || !img->parent()) return;
        step(img, 1, 0, [weak, step] {
            if (auto i = weak.lock(); i && i->parent()) step(i, 0, 0, nullptr);
        });
    });
}

void CareHud::refreshMail(bool inMinigame) {
    if (!mailIcon) return;
    auto user = data::models::sessionUser();
    // With no session user the flag becomes false, which leads to the hide branch below.
    comps::housemailicon::setMailPresent(user && user->hasUnreadMessage());
    if (comps::housemailicon::mailPresent() && !inMinigame) mailIcon->show();
    else mailIcon->hide();
}

// Returns an empty Value when no visit is under way. Otherwise the table is created on first
// request, and later calls find the same entry in the session's visit record.
Value visitTickleGiftStates() {
    Value visiting = data::models::appSession()["visiting"];
    if (!visiting.isTable()) return {};
    if (!visiting["tickleGiftState"].isTable()) visiting.set("tickleGiftState", tbl({}));
    return visiting["tickleGiftState"];
}

void CareHud::update(vGame& s) {
    // Tried on each call until it succeeds, because the microgame, the gift layer and the egg may
    // turn up after the HUD is built. Once made, the gift is kept until destroy.
    if (!tickleGift && s.ticklemg && s.giftui && s.egg && !s.tutorialActive) {
        auto& as = AS();
        Value o = tbl({{"parent", obj(s.giftui)},
                       {"actor", s.actor ? Value(s.actor) : Value()},
                       {"ticklemg", Value(s.ticklemg)},
                       {"egg", Value(s.egg)},
                       {"giftState", s.giftState}});
        // The destination is given only for the player's own egg; on a visit the key is left out
        // of the options.
        if (!s.visiting) o.set("xDest", as.w20);
        tickleGift = comps::ButtonTickleGift::create(o);
        s.gift = tickleGift->ui;
    }
    if (!tickleGift) return;
    tickleGift->update();
    if (s.visiting) s.giftState = tickleGift->giftState;
}

std::shared_ptr<CareHud> buildCareHud(vGame& s) {
    auto h = std::make_shared<CareHud>();
    auto& as = AS();
    const double eb = data::models::tuning("edgeBuffer", 8);
    if (s.visiting) {
        h->heart = comps::heartButton::create(tbl({{"parent", obj(s.hud)}, {"gamelayer", Value(s.gamelayer)}, {"egg", Value(s.egg)}}));
        Value session = data::models::appSession();
        const std::string visited = session["visitUN"].toString("");
        h->card = comps::NestaraUserOverlay::create(tbl({{"parent", obj(s.hud)},
                                                          {"userAvatar", session["visitAI"]},
                                                          {"userName", visited},
                                                          {"addFriend", !comps::hud::isFriend(visited)},
                                                          {"autoHide", true}}));
        // The hint is for players without a recorded gift; newImage may return null, hence the
        // test before the prompt is placed.
        if (!comps::hud::nestara()["hasReceivedGift"].truthy()) {
            h->ticklePrompt = platform::display::newImage(s.hud, "art/global_assets/icon/icon_tickling.png");
            if (h->ticklePrompt) {
                h->ticklePrompt->name = "ticklePrompt";
                h->ticklePrompt->setPosition(as.w50, as.h20);
            }
        }
    } else if (s.egg && !s.tutorialActive) {
        // A fixed anchor until the growth meter places the button beside itself: right of the
        // shelf's tabs and below the name banner, clear of both and of the egg.
        h->instaHatch = comps::ButtonInstaHatch::create(
            tbl({{"parent", obj(s.hud)}, {"egg", Value(s.egg)}, {"x", as.screen.left + eb + 140}, {"y", as.screen.top + eb + 170}}));
    }
    // Made once the whole tutorial is done: the mailbox is not the tutorial's to show.
    auto user = data::models::sessionUser();
    if (!s.visiting && user && user->sess("tutAll").toString() == "done") {
        // Each pair names the event that hides the icon and the one that brings it back. The
        // parameter h shadows the HUD pointer inside this lambda.
        auto pair = [](const char* h, const char* w) { return tbl({{"hide", h}, {"show", w}}); };
        h->mailIcon = comps::housemailicon::create(tbl({{"parent", obj(s.hud)},
                                                        {"events", platform::arr({pair("evtInventoryOpened", "evtInventoryClosed"),
                                                                                  pair("evtBookIconStarted", "evtBookIconEnded"),
                                                                                  pair("evtMinigameStarted", "evtMinigameLeft"),
                                                                                  pair("evtReadingMicrogame", "evtStoppedReading")})}}));
        // Set before the test below, which reads the same flag to decide whether the icon starts
        // out visible.
        comps::housemailicon::setMailPresent(user->hasUnreadMessage());
        if (h->mailIcon && comps::housemailicon::mailPresent()) h->mailIcon->show();
    }
    return h;
}

}  // namespace game::views

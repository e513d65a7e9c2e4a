/*
 * Builds a two-part card, an avatar and a name plate, and slides the plate out of and into view.
 * The factory lays everything out around the card's centre and records the plate's two resting
 * positions. With auto-hide on, a timer starts the hide slide, a touch on the avatar starts the
 * show slide, and the end of the show slide starts the timer again. The slide handle doubles as
 * the "is moving" flag, so it has to be cleared when a slide ends. Callbacks hold the card weakly
 * and do nothing once it is gone.
 */
#include "game/comps/actor/NestaraUserOverlay.h"

#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/services/hudCommon.h"
#include "game/data/icons.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/util/profanityfilter.h"
#include "game/widgets/popups/toolkit.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"

namespace comps {

using platform::tbl;
using platform::Value;
namespace disp = platform::display;

std::shared_ptr<NestaraUserOverlay> NestaraUserOverlay::create(const Value& o) {
    std::shared_ptr<NestaraUserOverlay> c(new NestaraUserOverlay());
    c->group = disp::newGroup(std::dynamic_pointer_cast<platform::Group>(o["parent"].object()));
    c->group->name = "NestaraUserOverlay";
    c->nameGroup = disp::newGroup(c->group);
    c->nameGroup->name = "nameGroup";
    c->avatarGroup = disp::newGroup(c->group);
    c->avatarGroup->name = "avatarGroup";
    auto frame = disp::newImage(c->avatarGroup, "art/nestara/online/bx_avatar.png");
    auto avatar = hud::boundedNumber(o["userAvatar"], 1, 10000);
    // A fraction is refused too: 3.5 lies in the range but falls back to avatar 1.
    if (!avatar || *avatar != std::floor(*avatar)) {
        Log::warn("NestaraUserOverlay: the avatar id {} is not one; the first avatar is shown", o["userAvatar"].toString());
        avatar = 1;
    }
    Value def = data::icons::getAvatarInfo(Value(*avatar))["def"];
    // Without a picture a plain rectangle of 70% of the frame's size stands in, so avatarImage
    // exists for the touch listener and the name set below.
    if (def["img"].isString()) c->avatarImage = disp::newImage(c->avatarGroup, def["img"].str());
    else c->avatarImage = disp::newRect(c->avatarGroup, 0, 0, frame->contentWidth() * 0.7, frame->contentHeight() * 0.7);
    c->avatarImage->name = "avatarImage";
    auto name = hud::plainName(o["userName"], kMaxName);
    if (!name) Log::warn("NestaraUserOverlay: the user name is not plain text of at most {} bytes; \"???\" is shown", kMaxName);
    // Another player's name is shown filtered, wherever the card stands.
    c->shownName = name ? util::profanityfilter::censorName(*name) : "???";
    auto plate = disp::newImage(c->nameGroup, "art/nestara/online/bx_avatar_name.png");
    std::weak_ptr<NestaraUserOverlay> weak = c;
    double btnW = 0;
    if (o["addFriend"] == Value(true)) {
        // The card owns the button, so the release handler holds the card weakly; a strong
        // reference would keep both alive forever.
        c->addBtn = widgets::Button::create(tbl({{"id", "addfriend"},
                                                 {"defaultFile", "art/menus/social/add_friend.png"},
                                                 {"parent", Value(std::static_pointer_cast<platform::Object>(c->nameGroup))},
                                                 {"onRelease", platform::fn([weak](const platform::Args&) -> Value {
                                                      if (auto s = weak.lock()) s->addFriend();
                                                      return true;
                                                  })}}));
        if (c->addBtn) {
            c->addBtn->name = "addfriend";
            c->addBtn->setScale(0.6, 0.6);
            btnW = c->addBtn->contentWidth();
            // The plate is centred on 0, so the button sits 8 in from its right edge. With a plate
            // of 200 and a button of 40 that is x 72, and the name moves left by 20 to centre in
            // the remaining space.
            c->addBtn->setPosition(plate->contentWidth() / 2 - 8 - btnW / 2, 0);
        }
    }
    c->nameText = disp::newText(c->nameGroup, c->shownName, -btnW / 2, 0, popups::kit::fontAndes(), 30);
    c->nameText->setFillColor(0.204, 0.204, 0.459);
    c->nameText->setAlign("center");
    c->nameText->name = "userName";
    // Avatar left, plate right, 8 apart; the card's lower-left corner 16 in from the screen's.
    const double aw = frame->contentWidth(), pw = plate->contentWidth();
    const double total = aw + 8 + pw;
    // Both parts are placed so that the card is centred on its group. With an avatar of 60 and a
    // plate of 200 the total is 268; the avatar goes to -104 and the plate to 34, spanning -66 to
    // 134.
    c->avatarGroup->setPosition(-total / 2 + aw / 2, 0);
    c->nameGroup->setPosition(-total / 2 + aw + 8 + pw / 2, 0);
    auto& as = AS();
    const double h = std::max(frame->contentHeight(), plate->contentHeight());
    c->group->setPosition(as.screen.left + 16 + total / 2, as.screen.bottom - 16 - h / 2);
    c->autoHide = o["autoHide"].truthy();
    c->visibleX = c->nameGroup->x();
    // Far enough left to clear the screen: with the left edge at 0 and the sizes above, the group
    // stands at 150 and the plate's centre goes to 150 - 268 = -118, its right edge to -18.
    c->hiddenX = -(total - as.screen.left);
    if (c->autoHide) {
        c->avatarImage->addEventListener("touch", [weak](const Value& e) -> Value {
            auto s = weak.lock();
            if (s && e["phase"].toString("") == "began") s->startShowTransition();
            // The touch is consumed in each phase, though only its beginning shows the plate.
            return true;
        });
        c->startHideTimer();
    }
    return c;
}

NestaraUserOverlay::~NestaraUserOverlay() {
    if (timer) platform::engine().timers.cancel(timer);
    if (transition) platform::engine().transitions.cancel(transition);
}

// Relies on slideTo's completion and destroy setting the handle back to null.
bool NestaraUserOverlay::sliding() const { return transition != nullptr; }

void NestaraUserOverlay::addFriend() {
    // A press while the plate is moving is ignored.
    if (sliding()) return;
    Value n = hud::nestara();
    if (!n.isTable()) return;
    if (!n["friends"].isTable()) n.set("friends", platform::arr({}));
    Value s = data::models::appSession();
    Value entry = tbl({{"UN", s["visitUN"]}, {"AI", s["visitAI"]}, {"H", s["visitH"]}, {"D", platform::engine().clock.wallSeconds()}});
    n["friends"].table()->append(entry);
    // The list is saved before the event goes out; the button is hidden last, so the same card
    // does not offer the friend again.
    hud::saveUserNow();
    platform::runtime().dispatchEvent(tbl({{"name", "evtFriendAdded"}, {"username", s["visitUN"]}}));
    if (addBtn) addBtn->setVisible(false);
}

void NestaraUserOverlay::startHideTimer() {
    // A running countdown is replaced, so one hide timer at most is pending.
    if (timer) platform::engine().timers.cancel(timer);
    std::weak_ptr<NestaraUserOverlay> weak = weak_from_this();
    timer = platform::engine().timers.performWithDelay(data::models::tuning("NESTARA_OVERLAY_HIDE_DELAY", 4000), [weak](const Value&) {
        if (auto s = weak.lock()) {
            // Cleared first, since the timer has fired and must not be cancelled later through
            // this handle.
            s->timer = nullptr;
            s->startHideTransition();
        }
    });
}

void NestaraUserOverlay::slideTo(double x, bool restartTimer) {
    // A slide under way is dropped and the new one starts from wherever the plate is. It takes the
    // full time even when the remaining distance is short.
    if (transition) platform::engine().transitions.cancel(transition);
    std::weak_ptr<NestaraUserOverlay> weak = weak_from_this();
    platform::TransitionOptions o;
    o.time = data::models::tuning("NESTARA_OVERLAY_TRANSITION_TIME", 300);
    o.onComplete = [weak, restartTimer](const platform::TweenablePtr&) {
        auto s = weak.lock();
        if (!s) return;
        // Cleared before the timer restarts; otherwise the card would count as still moving and
        // the next hide would not take the at-rest branch.
        s->transition = nullptr;
        if (restartTimer) s->startHideTimer();
    };
    transition = platform::engine().transitions.to(nameGroup, {{"x", x}}, o);
}

void NestaraUserOverlay::startHideTransition() {
    if (!nameGroup) return;
    // Two cases start a hide: the plate rests exactly at visibleX, or it is on its way in and
    // turns round. A plate already leaving or hidden is left alone.
    if (!sliding() && nameGroup->x() == visibleX) {
        state = "hidden";
        slideTo(hiddenX, false);
    } else if (sliding() && state != "hidden") {
        state = "hidden";
        slideTo(hiddenX, false);
    }
}

void NestaraUserOverlay::startShowTransition() {
    if (!nameGroup) return;
    // The mirror of hiding. A touch while the plate rests in view matches neither case, so it does
    // not extend the countdown.
    if (!sliding() && nameGroup->x() == hiddenX) {
        state = "visible";
        slideTo(visibleX, true);
    } else if (sliding() && state == "hidden") {
        state = "visible";
        slideTo(visibleX, true);
    }
}

void NestaraUserOverlay::destroy() {
    // The handles are nulled after cancelling, so a second call or the destructor finds nothing to
    // cancel again.
    if (timer) platform::engine().timers.cancel(timer);
    if (transition) platform::engine().transitions.cancel(transition);
    timer = nullptr;
    transition = nullptr;
    if (group) group->removeSelf();
    group = nullptr;
}

}  // namespace comps

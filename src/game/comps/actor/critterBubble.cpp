/*
 * Shows how long a creature's task still takes, in a bubble with a button that skips the rest for
 * charms. create joins bubble, texts and button through callbacks; updateTime then refreshes the
 * time and switches the button between priced and free. While a confirmation is open, `armed` is
 * set and the automatic close is held off. A purchase hides the button, fades the bubble out and
 * reports the sale. The touch that closes the bubble is remembered, so closedBy can tell whether a
 * later event is that same touch.
 */
#include "game/comps/actor/critterBubble.h"

#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "game/context.h"
#include "game/comps/hud/charmButton.h"
#include "game/comps/hud/coinDisplay.h"
#include "game/comps/actor/critter.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/data/store/storedata.h"
#include "game/util/l10n.h"
#include "game/widgets/infobubble.h"
#include "platform/core/engine.h"
#include "platform/display/display.h"
#include "platform/display/shapes.h"

namespace comps {

using platform::Value;
namespace display = platform::display;

namespace {
// Null while there is no game context or it has no coin display, so each use checks it.
std::shared_ptr<coinDisplay> wallet() {
    auto app = game::context();
    return app ? app->coind : nullptr;
}
}  // namespace

// Both parts are cut down, not rounded: 3725 seconds give "1h 2m" and 59 give "0h 0m". Hours are
// not split into days, so 90000 seconds give "25h 0m". Negative time counts as zero.
std::string critterBubble::timeText(double left, const std::string& h, const std::string& m) {
    left = std::max(0.0, left);
    long hours = static_cast<long>(left / 3600);
    long minutes = static_cast<long>(left / 60) % 60;
    return std::to_string(hours) + h + " " + std::to_string(minutes) + m;
}

// Costs 1 charm when the store data has no entry.
double critterBubble::price() {
    return data::storedata::cost("CRITTER_SPEED_UP_COST").value_or(1);
}

std::shared_ptr<critterBubble> critterBubble::create(const Options& o) {
    auto b = std::make_shared<critterBubble>();
    b->o_ = o;
    // The callbacks below are held by the bubble and the button, which this object owns. They
    // capture it weakly, since a strong pointer would form a cycle and it would never be freed.
    std::weak_ptr<critterBubble> weak = b;
    auto hideBank = [] {
        if (auto w = wallet()) w->hideBank();
    };
    Value opts = platform::tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(o.parent))},
                                {"x", o.x},
                                {"y", o.y},
                                {"hidden", true},
                                {"tooltip", true},
                                {"hideWhenFaded", true},
                                {"onRelease", platform::fn([hideBank](const platform::Args&) -> Value {
                                     hideBank();
                                     return {};
                                 })},
                                {"onHide", platform::fn([weak, hideBank](const platform::Args&) -> Value {
                                     // Notes the closing touch and the moment of it for closedBy;
                                     // each new hide overwrites the last one.
                                     hideBank();
                                     if (auto s = weak.lock())
                                         s->closeTouch = platform::tbl({{"id", s->bubble->closeEventId},
                                                                        {"x", s->bubble->closeX},
                                                                        {"y", s->bubble->closeY},
                                                                        {"ms", platform::engine().clock.platformMs()}});
                                     return {};
                                 })},
                                {"onFadeOut", platform::fn([weak](const platform::Args&) -> Value {
                                     // Closed by any path: a waiting confirmation goes with it, so its
                                     // screen-wide catcher takes no more touches.
                                     if (auto s = weak.lock())
                                         if (s->skip && s->skip->state == "open" && !s->free) s->skip->setState("closed");
                                     // A free button rests in the "open" state, so it is left as
                                     // it is.
                                     return {};
                                 })}});
    if (o.target.isTable()) opts.set("target", o.target);
    b->bubble = widgets::InfoBubble::create(opts);
    b->group = b->bubble->ui();
    // Taps on the bubble and its button end here: the trees and creatures beneath listen to taps.
    b->group->addEventListener("tap", [](const Value&) { return Value(true); });

    auto frame = display::newGroup(nullptr);
    // The frame gives the contents their size, so the bubble fits around all of it.
    auto box = display::newRect(frame, 0, 0, kWidth, kHeight);
    // Transparent rather than absent: the rectangle is there only for its size.
    box->setAlpha(0);
    b->body = util::textBox::createFormattedText(
        platform::tbl({{"text", util::formatv(L("CREATURE_TASK_BODY"), o.name)},
                       {"parent", frame},
                       {"x", 0},
                       {"y", -kHeight / 4},
                       {"width", kWidth * 0.8},
                       {"fonts", platform::tbl({{"regular", "Andes"}, {"bold", "AndesExtraBold"}})},
                       {"fontSize", 24},
                       {"fontColor", platform::arr({0, 0, 0})},
                       {"align", "center"}}));
    // The first showing uses the fixed letters.
    platform::TextOptions tt;
    tt.text = timeText(o.endTime - critter::wallNow(), "h", "m");
    tt.fontSize = 38;
    tt.font = "AndesExtraBold";
    b->time = display::newText(frame, tt);
    b->time->setFillColor(0, 0, 0);
    b->time->setAnchor(0, 0.5);

    b->skip = charmButton::create(platform::tbl(
        {{"charms", price()},
         {"parent", Value(std::static_pointer_cast<platform::Object>(frame))},
         {"buttonType", "skip"},
         {"onOpen", platform::fn([weak](const platform::Args&) -> Value {
              if (auto s = weak.lock()) {
                  s->armed = true;
                  if (s->bubble) s->bubble->cancelTimer();  // no automatic close under the player's finger
              }
              return {};
          })},
         {"onClose", platform::fn([weak](const platform::Args&) -> Value {
              if (auto s = weak.lock()) {
                  // The confirmation may be closing because the bubble is fading out; the checks
                  // below then keep fadeIn from bringing the bubble back.
                  s->armed = false;
                  // Still showing: the automatic close runs again.
                  if (s->bubble && !s->bubble->fadeout && s->group && s->group->alpha() > 0) s->bubble->fadeIn();
              }
              return {};
          })},
         {"onPurchase", platform::fn([weak](const platform::Args&) -> Value {
              if (auto s = weak.lock()) s->purchased();
              return {};
          })}}));
    if (b->skip) {
        b->button = b->skip->group;
        // Bottom right, its bottom edge edgeBuffer above the frame's bottom.
        double h = b->skip->btnClosed ? b->skip->btnClosed->contentHeight() : 80;
        double w = b->skip->btnClosed ? b->skip->btnClosed->contentWidth() : 150;
        // y grows downwards and the button is placed by its centre. With a height of 80 and a
        // buffer of 8, the centre lies 48 above the frame's bottom edge, which leaves the 8 free
        // below the button.
        const double rowY = kHeight / 2 - data::models::tuning("edgeBuffer", 8) - h / 2;
        b->button->setPosition(kWidth / 2 - w / 2, rowY);
        // The time is anchored at its left edge, so it starts at the frame's left side, level with
        // the button.
        b->time->setPosition(-kWidth / 2, rowY);
    }
    b->bubble->insert(frame);
    // Sets the button's first state; a task ending exactly now already counts as free.
    b->setFree(o.endTime - critter::wallNow() <= 0);
    return b;
}

// Free means price 0 and straight to "open", with no first tap to ask for confirmation. Otherwise
// the price is set before affordable() is asked, and "red" marks a price the user cannot pay.
// `free` is stored even without a button, because purchased reads it.
void critterBubble::setFree(bool isFree) {
    free = isFree;
    if (!skip) return;
    if (free) {
        skip->setCharms(0);
        skip->setState("open");
    } else {
        skip->setCharms(price());
        skip->setState(skip->affordable() ? "closed" : "red");
    }
}

// Meant to be called again as time passes. It also brings back the button that a purchase hid, so
// the same bubble can serve a later end time, and it sets the button's state anew on each call.
void critterBubble::updateTime(double endTime) {
    o_.endTime = endTime;
    double left = endTime - critter::wallNow();
    if (time) time->setText(timeText(left, L("NESTARA_DR_HOUR_SUFFIX"), L("NESTARA_DR_MINUTE_SUFFIX")));
    buttonShown = true;
    if (button) button->setVisible(true);
    setFree(left <= 0);
}

// A fade-out under way must be cancelled first, and the group made visible again, because
// hideWhenFaded hides it once faded. `armed` tells the bubble whether a confirmation is open.
void critterBubble::fadeIn() {
    if (!bubble) return;
    bubble->cancelFadeOut();
    if (group) group->setVisible(true);
    bubble->fadeIn(armed);
}

void critterBubble::fadeOut() {
    if (bubble) bubble->fadeOut();
}

// True when the event has the same id and exact position as the closing touch and comes less than
// 100 ms from it. An owner can use this to keep the tap that closed the bubble from opening it
// again. False before the first close.
bool critterBubble::closedBy(const Value& e) const {
    if (!closeTouch.isTable()) return false;
    return closeTouch["id"] == e["id"] && closeTouch["x"].toNumber() == e["x"].toNumber() &&
           closeTouch["y"].toNumber() == e["y"].toNumber() &&
           std::fabs(platform::engine().clock.platformMs() - closeTouch["ms"].toNumber()) < 100;
}

void critterBubble::purchased() {
    auto keep = shared_from_this();  // the caller's purchase may let go of the bubble
    armed = false;
    // Worked out before the callback, which may call updateTime and so change `free`.
    const double paid = free ? 0 : price();
    if (o_.onPurchase) o_.onPurchase();
    // Hidden at once, so the button cannot be pressed a second time while the bubble fades.
    buttonShown = false;
    if (button) button->setVisible(false);
    fadeOut();
    if (auto w = wallet()) w->setBankHide(true);
    auto user = data::models::sessionUser();
    // The balances are read after onPurchase has run, so they include whatever it changed. Without
    // a callback or a session user nothing is reported.
    if (o_.analytics && user)
        o_.analytics("purchase", platform::tbl({{"item", "critterskip"},
                                                {"cost", paid},
                                                {"quantity", 1},
                                                {"playerCharms", user->getCharms()},
                                                {"playerCoins", user->getCoins()},
                                                {"numEggsInHouse", static_cast<double>(user->numEggs())}}));
}

}  // namespace comps

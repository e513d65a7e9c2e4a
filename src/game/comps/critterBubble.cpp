/*
 * Draws the bubble, keeps its countdown text and price current, and carries out the paid or free
 * skip. create builds all parts once; after that the owner drives the clock by calling updateTime,
 * since the bubble starts no timer. setFree stores the free state that skip later reads, so the
 * price shown and the charge follow the same flag.
 */
#include "game/comps/critterBubble.h"

#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "platform/core/engine.h"
#include "platform/display/display.h"
#include "platform/display/image.h"
#include "platform/display/shapes.h"
#include "game/art/sheets.h"
#include "game/comps/critter.h"
#include "game/data/models/modelUser.h"
#include "game/data/storedata.h"
#include "game/util/l10n.h"

namespace comps {

using platform::Value;
namespace display = platform::display;

std::string critterBubble::timeText(double left, const std::string& h, const std::string& m) {
    // Whole minutes are cut, not rounded: 3900 seconds give 1 hour and 65 % 60 = 5 minutes, while
    // 59 seconds already read as 0 hours 0 minutes although the skip still costs charms.
    left = std::max(0.0, left);
    long hours = static_cast<long>(left / 3600);
    long minutes = static_cast<long>(left / 60) % 60;
    return std::to_string(hours) + h + " " + std::to_string(minutes) + m;
}

double critterBubble::price() {
    // Without a configured cost the price falls back to 1, so a missing entry does not make the
    // skip free.
    return data::storedata::cost("CRITTER_SPEED_UP_COST").value_or(1);
}

std::shared_ptr<critterBubble> critterBubble::create(const Options& o) {
    auto b = std::make_shared<critterBubble>();
    b->o_ = o;
    b->group = display::newGroup(o.parent);
    auto bg = display::newRoundedRect(b->group, 0, 0, kWidth + 24, kHeight + 24, 26);
    bg->setFillColor(1, 0.992, 0.969);
    bg->setStrokeColor(0.231, 0.165, 0.302);
    bg->setStrokeWidth(4);
    auto tail = display::newPolygon(b->group, 0, kHeight / 2 + 22, {-18, -10, 18, -10, 0, 16});
    tail->setFillColor(1, 0.992, 0.969);
    tail->setStrokeColor(0.231, 0.165, 0.302);
    tail->setStrokeWidth(4);
    b->body = util::textBox::createFormattedText(
        platform::tbl({{"text", util::formatv(L("CREATURE_TASK_BODY"), o.name)},
                       {"parent", b->group},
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
    b->time = display::newText(b->group, tt);
    b->time->setFillColor(0, 0, 0);
    b->time->setAnchor(0, 0.5);
    // The row centre is 98 - 8 - 30 = 60: half the 60 high button plus a margin of 8 above the
    // bottom of the 196 frame. The time and the button share it.
    const double rowY = kHeight / 2 - 8 - 30;
    b->time->setPosition(-kWidth / 2 + 10, rowY);
    b->button = display::newGroup(b->group);
    auto face = display::newRoundedRect(b->button, 0, 0, 140, 60, 20);
    // The charm button: the price beside a charm.
    face->setFillColor(0.902, 0.349, 0.722);
    face->setStrokeColor(0.231, 0.165, 0.302);
    face->setStrokeWidth(3);
    platform::TextOptions pt;
    pt.fontSize = 30;
    pt.font = "AndesExtraBold";
    pt.align = "center";
    b->priceText = display::newText(b->button, pt);
    b->priceText->setFillColor(1, 1, 1);
    b->priceText->setX(18);
    if (auto sheet = art::newSheet("art/store/store"))
        if (auto i = art::getFrameIndex(art::loadTable("art/store/store"), "icon_charm_price"))
            if (auto icon = display::newImage(b->button, sheet, *i)) {
                icon->setPosition(-34, 0);
                // Fits the icon's larger side to 40, so 80 by 60 is scaled by 0.5 to 40 by 30. The
                // inner max with 1 keeps an image of no size from dividing by zero.
                double sc = 40 / std::max(1.0, std::max(icon->width(), icon->height()));
                icon->setScale(sc, sc);
            }
    b->button->setPosition(kWidth / 2 - 80, rowY);
    // The listener holds the bubble weakly: the bubble owns the button group, which holds the face
    // and its listener, so a strong pointer would form a cycle and the bubble would never be
    // freed.
    std::weak_ptr<critterBubble> weak = b;
    face->addEventListener("tap", [weak](const Value&) {
        if (auto self = weak.lock()) self->skip();
        return Value(true);
    });
    // The price text was created empty and is filled here; setFree skips a null priceText, so this
    // has to follow its creation.
    b->setFree(o.endTime - critter::wallNow() <= 0);
    return b;
}

void critterBubble::setFree(bool isFree) {
    free = isFree;
    if (priceText) priceText->setText(free ? "0" : std::to_string(static_cast<long>(price())));
}

void critterBubble::updateTime(double endTime) {
    o_.endTime = endTime;
    double left = endTime - critter::wallNow();
    if (time) time->setText(timeText(left, L("NESTARA_DR_HOUR_SUFFIX"), L("NESTARA_DR_MINUTE_SUFFIX")));
    // Brings the button back after a skip has hidden it, which also lets skip run again.
    buttonShown = true;
    if (button) button->setVisible(true);
    setFree(left <= 0);
}

bool critterBubble::skip() {
    if (!buttonShown) return false;
    const double cost = free ? 0 : price();
    if (cost > 0) {
        // A missing user counts as unable to pay. The free path does not come here, so a free skip
        // works without a user.
        if (!o_.user || o_.user->getCharms() < cost) {
            Log::info("critterBubble: {} charms needed to skip; the charm store would open", cost);
            return false;
        }
        // The amount is a change to the balance, hence the minus sign.
        o_.user->adjustCharms(platform::tbl({{"charms", -cost}}));
        o_.user->dirty = true;
    }
    if (o_.onPurchase) o_.onPurchase();
    buttonShown = false;
    if (button) button->setVisible(false);
    if (group) platform::engine().transitions.to(group, {{"alpha", 0}}, {});
    // Reported after the payment step, so the balances sent are those read once adjustCharms has
    // run. They come from the user, so without one nothing is sent.
    if (o_.analytics && o_.user)
        o_.analytics("purchase", platform::tbl({{"item", "critterskip"},
                                                {"cost", cost},
                                                {"quantity", 1},
                                                {"playerCharms", o_.user->getCharms()},
                                                {"playerCoins", o_.user->getCoins()}}));
    return true;
}

}  // namespace comps

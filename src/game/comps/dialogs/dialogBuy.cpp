/*
 * Splits a price between the house's purse and the player's, then plays that split as a chain of
 * timers. createBody computes the split and builds the rows; 100 ms later startAnim counts the
 * house down, playerStep follows with the player's share, and stopAnim ends the show by fading in
 * the buttons. Meanwhile the paid row grows as flying coins land, apart from the purse countdowns.
 * The fields set by figures are shared by these steps, and coinupdate rewrites them when the
 * house's coins change while the dialog is open.
 */
#include "game/comps/dialogs/dialogBuy.h"

#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/addons/addonDialog.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/fx/particles.h"
#include "game/util/l10n.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"
#include "platform/display/content.h"
#include "platform/display/display.h"

namespace comps {

using platform::tbl;
using platform::Value;

namespace {

// Amounts may arrive as text. A string counts when strtod consumes it whole and the result is
// finite: "250" gives 250, "250x" gives 0, and so does a value that is neither number nor string.
double numberOf(const Value& v) {
    if (v.isNumber()) return v.toNumber();
    if (v.isString()) {
        char* end = nullptr;
        double d = std::strtod(v.str().c_str(), &end);
        if (end && *end == '\0' && std::isfinite(d)) return d;
    }
    return 0;
}

double clampd(double v, double lo, double hi) { return std::min(hi, std::max(lo, v)); }

}  // namespace

// Runs fn on the dialog after at least 1 ms. The timer holds a weak reference, so a pending step
// neither keeps a closed dialog alive nor runs on a destroyed one; the steps themselves need no
// such check.
void dialogBuy::after(double ms, std::function<void(dialogBuy&)> fn) {
    std::weak_ptr<dialogBuy> weak = std::static_pointer_cast<dialogBuy>(shared_from_this());
    platform::engine().timers.performWithDelay(std::max(1.0, ms), [weak, fn](const Value&) {
        auto d = weak.lock();
        if (d && !d->destroyed()) fn(*d);
    });
}

// The house pays first and the player covers the rest. With H = S = 300, U = 1000 and C = 500, the
// house falls to 0 (300 used), diffm goes from -200 to 1000 + 300 - 500 = 800, and the player
// keeps 800 (200 used). A final diffm below 0 means the coins fall short.
void dialogBuy::figures(double S, double C) {
    auto house = data::models::sessionHouse();
    auto user = data::models::sessionUser();
    const double H = house ? house->getCoins() : 0;
    const double U = user ? user->getCoins() : 0;
    housevalue = H;
    uservalue = U;
    diffm = S - C;
    useshouse = coinsource == "house";
    if (useshouse) {
        newhousevalue = std::max(S - C, 0.0);
        usedhousecoins = H - newhousevalue;
    }
    // Also taken when the source is not the house: usedhousecoins then stays 0 and startAnim goes
    // straight to the player's row.
    if ((diffm < 0 && useshouse) || !useshouse) {
        usesuser = true;
        diffm = U + S - C;
        newuservalue = std::max(diffm, 0.0);
        usedusercoins = U - newuservalue;
        newhousevalue = 0;
        userm = U;
    }
    srcm = S;
    costm = C;
}

void dialogBuy::makeRow(MoneyRow& row, const std::string& icon, double iconScale, bool hideBack) {
    row.ui = platform::display::newGroup(mg);
    row.hideBack = hideBack;
    // Created even when hidden, because its width places the icon here and the number in
    // setGrpText.
    row.back = platform::display::newImage(row.ui, "art/menus/bgnumber.png");
    row.back->setScale(1.1, 1.1);
    row.back->setPosition(10, 0);
    row.back->setVisible(!hideBack);
    double backLeft = 10 - row.back->width() * 1.1 / 2;
    if (!icon.empty()) {
        row.icon = platform::display::newImage(row.ui, "art/menus/" + icon + ".png");
        row.icon->setScale(iconScale, iconScale);
        row.icon->setPosition(backLeft - 25, 0);
    }
    platform::TextOptions to;
    to.text = std::string(1, '0');  // not = "0": GCC 12 warns falsely (-Wrestrict) on that copy
    to.font = "native.systemFontBold";
    to.fontSize = 46;
    row.text = platform::display::newText(row.ui, to);
    // White on the number backgrounds; the price stands on the panel itself, so it is dark.
    if (hideBack) row.text->setFillColor(0.392, 0.294, 0.176);
    else row.text->setFillColor(1, 1, 1);
    setGrpText(row, 0);
}

// Keeps the exact value in the row but shows it rounded down, so fractional countdown steps do not
// lose coins. On a visible background the number is anchored at its right end and grows leftwards;
// otherwise it starts 6 units right of the icon, or of the background's left edge when there is no
// icon.
void dialogBuy::setGrpText(MoneyRow& row, double value) {
    row.value = value;
    if (!row.text) return;
    row.text->setText(N(Value(std::floor(value))));
    double half = row.back->width() * 1.1 / 2;
    if (!row.hideBack) {
        row.text->setAnchorX(1);
        row.text->setX(10 + half - 4);
    } else {
        row.text->setAnchorX(0);
        double iconRight = row.icon ? row.icon->x() + row.icon->width() * row.icon->xScale() / 2 : 10 - half;
        row.text->setX(iconRight + 6);
    }
    row.text->setY(-1);
}

bool dialogBuy::createBody(const Value& options) {
    auto& content = platform::display::content();
    coinsource = options["coinsource"].isString() ? options["coinsource"].str() : "house";
    dbg = platform::display::newImage(gui, "art/menus/bgbuydialog.png");
    dbg->name = "dbg";
    dbg->setScale(1.714285714, 1.714285714);
    dbg->setPosition(content.contentWidth() / 2, content.contentHeight() / 2 + content.screenOriginY() / 2);
    // Supplies left and top for the layout below, so the panel must already be scaled and placed.
    calcBGDimensions();
    mg = platform::display::newGroup(gui);
    mg->name = "money";
    // Has to run before the rows are filled and before nobuy is decided, as both read its results.
    figures(numberOf(options["total"]), numberOf(options["cost"]));

    makeRow(price, "icontag", 1, true);
    price.ui->setPosition(left + 211, top + 340);
    setGrpText(price, costm);
    makeRow(houseRow, "bbuy", 0.68, false);
    auto rowBox = houseRow.ui->contentBounds();
    houseRow.ui->setPosition(left + 350 + rowBox.width() / 2, top + 34 + rowBox.height() / 2);
    setGrpText(houseRow, housevalue);
    makeRow(userRow, "bbank", 0.65, false);
    userRow.ui->setPosition(houseRow.ui->x(), houseRow.ui->y() + 60);
    setGrpText(userRow, uservalue);
    makeRow(paid, "", 1, false);
    paid.ui->setPosition(userRow.ui->x() + 2, price.ui->y());
    setGrpText(paid, 0);

    // The picture of what is bought.
    Value src = options["itemsrc"];
    // The item may be an image path, a ready display object or a sprite. A sprite is also kept in
    // pictureSprite, because update has to drive it each frame.
    if (src.isString()) {
        picture = platform::display::newImage(mg, src.str());
    } else if (auto obj = src.as<platform::DisplayObject>()) {
        picture = obj;
        mg->insert(obj);
    } else if (auto sprite = src.as<qvl1000::qvSpriteCommon>(); sprite && sprite->ui) {
        pictureSprite = sprite;
        picture = sprite->ui;
        mg->insert(sprite->ui);
    }
    if (picture) {
        auto b = picture->contentBounds();
        double longer = std::max(b.width(), b.height());
        // Fits the longer side to 275: bounds of 550 by 400 give a scale of 0.5. Empty bounds skip
        // the scaling, which would divide by zero.
        if (longer > 0) picture->setScale(275 / longer, 275 / longer);
        picture->setPosition(left + 180, top + 180);
        if (auto actor = std::dynamic_pointer_cast<zaririactor>(pictureSprite)) {
            actor->x = left + 180;
            actor->y = top + 300;
            actor->setMood("excited");
        }
    }
    layer = qvl1000::qv2DLayer::create(tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(mg))}}));
    layer->timek = 2.5;
    layer->sort = false;

    // Exactly enough coins (diffm of 0) still offers Buy.
    nobuy = diffm < 0;
    dialogBase::createButtons(nobuy ? platform::arr({"cancel"}) : platform::arr({"cancel", "buy"}));
    // The row is built now but stays transparent until stopAnim fades it in.
    if (bui) {
        bui->setY(bui->y() + 16);
        bui->setAlpha(0);
    }
    after(100, [](dialogBuy& d) { d.startAnim(); });
    return true;
}

void dialogBuy::init(const Value& options) {
    name = "dialogBuy";
    dialogBase::init(options);
    // The listener outlives this call, so it holds the dialog weakly; teardown removes it. Adding
    // it after the base init means the rows exist by the time an event arrives.
    std::weak_ptr<dialogBuy> weak = std::static_pointer_cast<dialogBuy>(shared_from_this());
    coinListener_ = platform::runtime().addEventListener("coinupdate", [weak](const Value& e) -> Value {
        if (auto d = weak.lock()) d->coinupdate(e);
        return {};
    });
}

// Lowers the row by step every 45 ms (0.9 of cointime, rounded down) until it reaches the target.
// The target is read from the row at each tick, so coinupdate can shift it midway, and setting
// row.ended from outside stops the countdown.
void dialogBuy::countdownVal(MoneyRow& row, double from, double to, double step) {
    row.started = true;
    row.ended = false;
    row.target = to;
    setGrpText(row, from);
    MoneyRow* r = &row;
    auto tick = std::make_shared<std::function<void(dialogBuy&)>>();
    const double interval = std::floor(0.9 * cointime);
    // The function reschedules itself through a weak pointer; a strong one would make it own
    // itself and never be freed. ticks_ keeps it alive between ticks.
    std::weak_ptr<std::function<void(dialogBuy&)>> weakTick = tick;
    *tick = [r, step, weakTick, interval](dialogBuy& d) {
        if (r->ended) return;
        double v = r->value - step;
        // The last step lands exactly on the target instead of passing it. A step of 0, when
        // nothing is to be paid, ends here on the first tick.
        if (v <= r->target || step <= 0) {
            d.setGrpText(*r, r->target);
            r->ended = true;
            return;
        }
        d.setGrpText(*r, v);
        auto again = weakTick;
        d.after(interval, [again](dialogBuy& dd) {
            if (auto t = again.lock()) (*t)(dd);
        });
    };
    after(interval, [tick](dialogBuy& d) { (*tick)(d); });
    ticks_.push_back(tick);
}

void dialogBuy::startAnim() {
    if (useshouse) {
        // One coin per 500, from 1 to 20. For 5000 coins n is 10: ten drops of 500 take about 450
        // ms, and the player's step starts after 550 ms, once the row has come to rest.
        double n = clampd(usedhousecoins / 500, 1, 20);
        countdownVal(houseRow, housevalue, newhousevalue, usedhousecoins / n);
        emit(n, 260, usedhousecoins / n);
        after(n * 1.1 * cointime, [](dialogBuy& d) { d.playerStep(); });
    } else {
        playerStep();
    }
}

void dialogBuy::playerStep() {
    // Checked when the step runs, not when it was scheduled: a coinupdate in between may have
    // relieved the player of paying.
    if (!usesuser) {
        after(1, [](dialogBuy& d) { d.stopAnim(); });
        return;
    }
    double n = clampd(usedusercoins / 500, 1, 25);
    countdownVal(userRow, uservalue, newuservalue, usedusercoins / n);
    emit(n, 160, usedusercoins / n);
    after(n * 1.1 * cointime, [](dialogBuy& d) { d.stopAnim(); });
}

// Coins leave 50 ms apart. emitted adds up over the house's and the player's showers, so that
// onCoinDone can tell when the last coin sent so far has landed.
void dialogBuy::emit(double n, double height, double value) {
    int count = static_cast<int>(std::floor(n + 0.5));
    emitted += count;
    const double x = userRow.ui->x() - 110, y = paid.ui->y() - 10, maxy = paid.ui->y() - 38;
    std::weak_ptr<dialogBuy> weak = std::static_pointer_cast<dialogBuy>(shared_from_this());
    for (int i = 0; i < count; ++i) {
        after(cointime * i, [weak, x, y, maxy, height, value](dialogBuy& d) {
            d.layer->add(fx::showerCoin(x, y, height, maxy, value, [weak, value] {
                if (auto dd = weak.lock(); dd && !dd->destroyed()) dd->onCoinDone(value);
            }));
        });
    }
}

double dialogBuy::cap() const {
    double c = (useshouse ? housevalue : 0) + (usesuser ? uservalue : 0);
    return std::min(c, costm);
}

void dialogBuy::onCoinDone(double value) {
    paid.cvalue += value;
    popups::kit::playSound("coinpickup");
    ++landed;
    // Rounding the number of coins makes their sum inexact, so the cap settles it. With the house
    // alone paying 1300, n is 2.6 and three coins of 500 would make 1500: the counter stops at
    // 1300. For 1200, two coins make 1000 and the last one lifts it to 1200.
    if (paid.cvalue > cap() || landed >= emitted) paid.cvalue = cap();
    setGrpText(paid, paid.cvalue);
}

void dialogBuy::stopAnim() {
    if (diffm < 0) {
        blinkAt = platform::engine().clock.platformMs() + blinktime;
        blinkWhite = true;
    }
    if (bui) {
        platform::TransitionOptions o;
        o.time = 300;
        o.delay = 500;
        platform::engine().transitions.to(bui, {{"alpha", 1}}, o);
    }
}

void dialogBuy::update() {
    dialogBase::update();
    if (layer) layer->update();
    if (pictureSprite) pictureSprite->update();
    double now = platform::engine().clock.platformMs();
    // blinkWhite is the colour to set next. It starts true, so the first change repaints white and
    // the tint appears one blinktime later.
    if (blinkAt >= 0 && now >= blinkAt && paid.text) {
        blinkAt = now + blinktime;
        if (blinkWhite) paid.text->setFillColor(1, 1, 1);
        else paid.text->setFillColor(1, 0.686, 0.686);
        blinkWhite = !blinkWhite;
    }
}

// Follows a change of the house's coins while the dialog is open, for instance a top-up that makes
// the purchase affordable. Ignored once Buy is pressed, so the charge made by the opener does not
// disturb the figures.
void dialogBuy::coinupdate(const Value& event) {
    if (destroyed() || buying || !useshouse) return;
    Value source = event["source"].isNil() ? event["src"] : event["source"];
    if (!source.isObject()) return;
    const double K = event["coins"].toNumber(housevalue), D = K - housevalue;
    housevalue = K;
    srcm = K;
    if (!houseRow.started) return;
    newhousevalue = K - costm;
    usedhousecoins = K - std::max(K - costm, 0.0);
    if (K - costm <= 0) {
        newhousevalue = 0;
    } else {
        // A finished row moves straight to the new remainder. A running one keeps its value and
        // gets its target shifted by the change.
        if (houseRow.ended) houseRow.value = K - costm;
        houseRow.target += D;
        setGrpText(houseRow, houseRow.value);
    }
    diffm = K - costm;
    if (usesuser) {
        if (K - costm > 0) {
            // The player pays nothing now: the row's countdown stops where the purse is.
            usesuser = false;
            userRow.ended = true;
            setGrpText(userRow, uservalue);
        } else {
            // The house still cannot leave a remainder, so the split of figures is repeated with K
            // as the house's share.
            diffm = uservalue + K - costm;
            newuservalue = std::max(diffm, 0.0);
            usedusercoins = uservalue - newuservalue;
            setGrpText(userRow, newuservalue);
        }
    }
    // Still short: the counter rises by the change. At a price of 500, with 50 from the player and
    // the house going from 100 to 300, it goes from 150 to 350, which is also the new cap.
    if (diffm < 0) {
        paid.cvalue = std::min(paid.cvalue + D, cap());
        setGrpText(paid, paid.cvalue);
    } else {
        setGrpText(paid, costm);
        blinkAt = -1;
        if (paid.text) paid.text->setFillColor(1, 1, 1);
        if (nobuy) {
            nobuy = false;
            // The rebuilt row takes over the old opacity, so Buy does not show up while the
            // payment is still playing.
            double alpha = bui ? bui->alpha() : 1;
            dialogBase::createButtons(platform::arr({"cancel", "buy"}));
            if (bui) bui->setAlpha(alpha);
        }
    }
}

// benabled lets one press through, so a double tap cannot buy twice. Unlike in the base dialog,
// the callback's answer is not looked at: the dialog closes either way.
void dialogBuy::click(const Value& event) {
    if (!benabled) return;
    benabled = false;
    auto button = event["target"].as<popups::kit::GameButton>();
    std::string key = button ? button->key : std::string();
    if (key == "buy") {
        popups::kit::playSound("chaching");
        buying = true;
    } else {
        popups::kit::playSound("uibeep");
    }
    // Keeps the object alive through the callback, which may close the dialog itself; the check
    // below then skips the second close.
    auto self = std::static_pointer_cast<dialogBuy>(shared_from_this());
    if (fn.isFunction()) fn.call({Value(id), Value(key)});
    if (!destroyed()) addons::addonDialog::closeDialog(Value(id));
}

void dialogBuy::teardown() {
    // Frees the countdown functions; a tick still waiting in a timer then finds nothing to call.
    ticks_.clear();
    if (layer) layer->destroy();
    layer = nullptr;
    dialogBase::teardown();
    if (coinListener_) platform::runtime().removeEventListener(coinListener_);
    coinListener_ = 0;
}

void registerBuyDialog() {
    auto& reg = qvl1000::classes();
    if (!reg.has(dialogBuy::kModulePath)) reg.add<dialogBuy>(dialogBuy::kModulePath);
}

namespace {
const DialogKind kKind(registerBuyDialog);
}  // namespace

}  // namespace comps

/*
 * Builds two panels on dialogBase: one pictures an invite tier's coins and reward, the other moves
 * a minigame's winnings from one number field into another. The first is laid out once in
 * createBody, its text placed from the top, its signature from the button row, and its pictures
 * between them. The second waits for its opener to make the fields and call startWithDelay, after
 * which timers run startAnim, emit and onCoinDone for the show. stopAnim hands the full amount to
 * the host and fades the buttons in, on its own timer rather than on the coins' arrival.
 */
#include "game/comps/dialogs/dialogReward.h"

#include <algorithm>
#include <cmath>

#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/comps/meters/RewardMeter.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/fx/particles.h"
#include "game/util/l10n.h"
#include "platform/core/engine.h"
#include "platform/display/content.h"
#include "platform/display/display.h"

namespace comps {

using platform::tbl;
using platform::Value;
namespace disp = platform::display;

namespace {

// Half the content height, moved by half the screen origin: a height of 1000 with an origin of -80
// gives 460.
double centreY() {
    auto& content = disp::content();
    return content.contentHeight() / 2 + content.screenOriginY() / 2;
}

// Moves every child by half the difference between the picture's size and the group's.
void centreOnPicture(const platform::GroupPtr& g, const platform::DisplayObjectPtr& picture) {
    // The picture sits at the group's left or top while the rest sticks out on one side, so half
    // the size difference brings the whole to the middle. A group reaching from -50 to 210 around
    // a picture 100 wide moves by -80 and then reaches from -130 to 130.
    auto gb = g->contentBounds();
    const double dx = (picture->width() * picture->xScale() - gb.width()) / 2;
    const double dy = (picture->height() * picture->yScale() - gb.height()) / 2;
    for (const auto& c : g->children()) c->translate(dx, dy);
}

}  // namespace

// ---- dialogReward ----

bool dialogReward::isUnlocked(const Value& tier) {
    // Without a user or an invite table the count is 0, so a tier that asks for 0 invites, or
    // names no number, is still unlocked. Reaching the number exactly is enough: 3 accepted
    // invites unlock a tier of 3.
    auto user = data::models::sessionUser();
    const Value accepted = user ? user->data["acceptedInvites"] : Value();
    const double have = accepted.isTable() ? static_cast<double>(accepted.length()) : 0;
    return tier["invites"].toNumber(0) <= have;
}

// A locked tier gets one sentence with its invite count, in the singular form for exactly 1. An
// unlocked tier gets a text of its own, and a second sentence when it pays the alternative to a
// named reward.
std::string dialogReward::textFor(const Value& tier, bool unlocked) {
    const double invites = tier["invites"].toNumber(0);
    if (!unlocked)
        return util::formatv(L(invites == 1 ? "REWARD_SINGULAR_LOCKED_DIALOG_TEXT" : "REWARD_PLURAL_LOCKED_DIALOG_TEXT"),
                             N(Value(invites)));
    // The tuning table is keyed by the invite count as text; a count it does not list passes an
    // empty key to L.
    const Value keys = data::models::tuningValue("REWARD_UNLOCKED_TEXT");
    std::string text = L(keys[Value(invites).toString("0")].toString(""));
    const std::string reward = tier["reward"].toString("");
    if (!reward.empty() && tier["useAlternate"].truthy()) {
        // A reward without an entry among the alternate names uses its own id as the key to
        // translate.
        const Value names = data::models::tuningValue("REWARD_ALTERNATE_NAMES");
        text += " " + util::formatv(L("REWARD_ALT_DIALOG_TEXT"), L(names[reward].toString(reward)));
    }
    return text;
}

// createBody and its helpers read tier and unlocked, so both are settled before the base's init
// runs.
void dialogReward::init(const Value& options) {
    name = "dialogReward";
    // The fallback tier asks for 0 invites and is therefore unlocked, with 25 coins to picture.
    tier = options["tier"].isTable() ? options["tier"] : tbl({{"invites", 0}, {"coins", 25}});
    unlocked = isUnlocked(tier);
    dialogBase::init(options);
}

void dialogReward::createBackground() {
    dbg = disp::newImage(gui, "art/menus/bgdialog.png");
    dbg->name = "dbg";
    dbg->setScale(PANEL_SCALE, PANEL_SCALE);
    dbg->setPosition(AS().w50, centreY());
    calcBGDimensions();
}

// Needs the buttons to exist, since their top edge carries the signature: with the row's top at
// 600 and a text 30 high, the centre lies at 585. Without buttons it stands on the panel's bottom
// edge.
void dialogReward::createSignature() {
    signature = makeBodyText(Value(L("REWARD_UNLOCKED_DIALOG_SIGNATURE_TEXT")), 0, 0, std::nullopt, std::nullopt, 24);
    signature->name = "signature";
    // Above the button row (our row's y is its buttons' bottom edge).
    const double y = bui && !buttons.empty() ? bui->contentBounds().yMin : bottom;
    signature->setPosition(AS().w50, y - signature->height() / 2);
}

// The text is first made as a single line to learn its width. If it is wider than 80 percent of
// the content (512 of 640), that object is removed and a centred, wrapped one takes its place,
// with font and colour set by hand.
void dialogReward::createText() {
    const std::string text = textFor(tier, unlocked);
    body = makeBodyText(Value(text), 0, 0, std::nullopt, std::nullopt, 24);
    const double wrapAt = 0.8 * disp::content().contentWidth();
    if (body->width() > wrapAt) {
        body->removeSelf();
        platform::TextOptions to;
        to.text = text;
        to.font = popups::kit::fontAndes();
        to.fontSize = 24;
        to.width = wrapAt;
        to.align = "center";
        body = disp::newText(gui, to);
        body->setFillColor(0.243, 0.192, 0.467);
    }
    body->name = "body";
    // Without a banner the text starts 80 below the panel's top. With one, the middle plus half
    // the height is the banner's lower edge, and the text hangs directly under it.
    double y = top + 80 + body->height() / 2;
    if (banner && banner->ui) {
        auto b = banner->ui->contentBounds();
        y = (b.yMin + b.yMax) / 2 + b.height() / 2 + body->height() / 2;
    }
    body->setPosition(AS().w50, y);
}

// Draws the coin with its amount to the right. The number's x is a full picture width from the
// coin's centre, so on a coin 80 wide it is centred 40 beyond the edge, and its lower edge lines
// up with the coin's.
platform::GroupPtr dialogReward::createCoinImage(double coins) {
    auto g = disp::newGroup(pictures);
    g->name = "coins";
    // The coin the amount is counted in (the layout leaves this picture to its caller).
    auto picture = disp::newImage(g, "art/global_assets/icon/icon_coin.png");
    picture->setPosition(0, 0);
    const double pw = picture->width(), ph = picture->height();
    const std::string amount = N(Value(coins));
    auto text = [&](double dx, double dy, double r, double gr, double b) {
        auto t = disp::newText(g, amount, 0, 0, "native.systemFontBold", 44);
        t->setFillColor(r, gr, b);
        t->setPosition(pw + dx, ph / 2 - t->height() / 2 + dy);
        return t;
    };
    // Four white copies shifted by 3 along the diagonals form an outline. The black copy must come
    // last to lie on top, and it alone carries the name "amount".
    for (auto [dx, dy] : {std::pair{3, 3}, {3, -3}, {-3, -3}, {-3, 3}}) text(dx, dy, 1, 1, 1);
    text(0, 0, 0, 0, 0)->name = "amount";
    centreOnPicture(g, picture);
    return g;
}

platform::GroupPtr dialogReward::createRewardImage(const std::string& reward) {
    auto g = disp::newGroup(pictures);
    g->name = "reward";
    Value sheetOpts = RewardMeter::rewardIconSheet();
    auto sheet = disp::newImageSheet("art/menus/referral/RewardsSpriteSheet.png", sheetOpts);
    // A reward the frame table does not know shows frame 1.
    const double frame = RewardMeter::rewardIconFrames()[reward].toNumber(1);
    auto sprite = disp::newSprite(g, sheet, tbl({{"name", "reward"}, {"start", frame}, {"count", 1}}));
    platform::DisplayObjectPtr picture = sprite;
    // If no sprite could be made, the group is returned empty, so the caller still has an object
    // to measure and place.
    if (sprite) {
        sprite->setScale(1.3, 1.3);
        // The badge is the sprite's sibling and does not inherit its scale, so the 1.3 is
        // multiplied in here. A frame of 100 by 100 counts as 130, which puts the badge at 55, 45,
        // near the lower right corner.
        const double sw = sprite->width() * 1.3, sh = sprite->height() * 1.3;
        auto badge = disp::newImage(g, "art/menus/achievements/popup_checkmark.png");  // the reward is won
        badge->setScale(0.6, 0.6);
        badge->setPosition(sw / 2 - 10, sh / 2 - 20);
        centreOnPicture(g, sprite);
    }
    return g;
}

void dialogReward::createPlusSign() {
    plus = disp::newText(pictures, "+", 0, 0, "native.systemFontBold", 52);
    plus->name = "plus";
    plus->setFillColor(0, 0, 0);
}

// The order matters: the signature needs the button row, the text needs the banner if there is
// one, and the pictures need both text and signature to know their gap.
bool dialogReward::createBody(const Value&) {
    createBackground();
    if (unlocked) createTitleText(Value(L("REWARD_UNLOCKED_DIALOG_TITLE")));
    dialogBase::createButtons();
    createSignature();
    createText();
    pictures = disp::newGroup(gui);
    pictures->name = "pictures";
    const std::string reward = tier["reward"].toString("");
    // The normal case shows the tier's coins and, if a reward is named, a plus sign and its
    // picture. The alternate case shows altCoins alone, in place of both.
    if (!tier["useAlternate"].truthy()) {
        coinPicture = createCoinImage(tier["coins"].toNumber(0));
        if (!reward.empty()) {
            createPlusSign();
            rewardPicture = createRewardImage(reward);
            // Both sides are spaced by the wider picture, so neither can run into the plus sign.
            // With a width of 120 and a plus 30 wide, the coins stand 85 to its left and the
            // reward 105 to its right.
            const double W = std::max(coinPicture->contentBounds().width(), rewardPicture->contentBounds().width());
            const double pw = plus->width();
            coinPicture->setX(plus->x() - (pw + W) / 2 - 10);
            rewardPicture->setX(plus->x() + (pw + W) / 2 + 30);
        }
    } else {
        coinPicture = createCoinImage(tier["altCoins"].toNumber(0));
    }
    // Centred in the gap between the text and the signature, shrunk when it does not fit.
    const double gapTop = body->y() + body->height() / 2 + 10;
    const double gapBottom = signature->y() - signature->height() / 2 - 10;
    auto b = pictures->contentBounds();
    // The pictures' group has its origin at the plus sign or the coin, not in its middle, so the
    // middle of its bounds is subtracted from the target point.
    pictures->setPosition(AS().w50 - (b.xMin + b.xMax) / 2, (gapTop + gapBottom) / 2 - (b.yMin + b.yMax) / 2);
    if (b.height() > 0) {
        // Pictures may be up to 1.5 times as high as the gap before they shrink. In a gap of 100,
        // a height of 120 gives 1.25 and stays as drawn, while 200 gives 0.75.
        const double fit = 1.5 * (gapBottom - gapTop) / b.height();
        if (fit < 1) pictures->setScale(fit, fit);
    }
    return true;
}

// ---- dialogMinigameEnd ----

void dialogMinigameEnd::after(double ms, std::function<void(dialogMinigameEnd&)> fn) {
    // Timers hold the dialog weakly, so a pending one neither keeps it alive nor acts on it once
    // destroyed. Delays below 1 ms are raised to 1, which the first coin of emit relies on with
    // its delay of 0.
    std::weak_ptr<dialogMinigameEnd> weak = std::static_pointer_cast<dialogMinigameEnd>(shared_from_this());
    platform::engine().timers.performWithDelay(std::max(1.0, ms), [weak, fn](const Value&) {
        auto d = weak.lock();
        if (d && !d->destroyed()) fn(*d);
    });
}

// The host is kept as a weak pointer and only if it really is a CoinHost; otherwise host_ stays
// empty and stopAnim pays nobody. A negative amount becomes 0, and a missing background keeps the
// default one.
void dialogMinigameEnd::init(const Value& options) {
    name = "dialogMinigameEnd";
    if (options["host"].isObject()) {
        auto h = std::dynamic_pointer_cast<CoinHost>(options["host"].object());
        if (h) host_ = h;
    }
    coinAmount = std::max(0.0, options["coinAmount"].toNumber(0));
    if (options["customBG"].isString()) customBG = options["customBG"].str();
    dialogBase::init(options);
}

bool dialogMinigameEnd::createBody(const Value&) {
    dbg = disp::newImage(gui, customBG);
    dbg->name = "dbg";
    dbg->setPosition(AS().w50, centreY());
    calcBGDimensions();
    rows = disp::newGroup(gui);
    rows->name = "rows";
    layer = qvl1000::qv2DLayer::create(tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(rows))}}));
    layer->timek = 2.5;
    layer->sort = false;
    dialogBase::createButtons(platform::arr({"exitminigame", "playagain"}));
    if (bui && !buttons.empty()) {
        bui->setPosition(10, -10);
        const double n = static_cast<double>(buttons.size());
        const auto& second = buttons.size() > 1 ? buttons[1] : buttons[0];
        // One y, taken from the second button's scaled height, serves the whole row so that the
        // buttons stay level.
        const double y = bottom - second->height() * second->yScale() / 2 - 30;
        // Each button is centred in an equal share of the panel: two on a width of 600 stand 150
        // and 450 from the left edge.
        for (size_t i = 0; i < buttons.size(); ++i)
            buttons[i]->setPosition(left + (static_cast<double>(i) + 0.5) * (dw / n), y);
        // The row stays transparent until stopAnim fades it in.
        bui->setAlpha(0);
    }
    return true;
}

void dialogMinigameEnd::update() {
    dialogBase::update();
    if (layer) layer->update();
}

dialogMinigameEnd::FieldPtr dialogMinigameEnd::createTextField(const std::string& icon, const std::string& background,
                                                               double iconScale, bool hideBackground, double offset) {
    auto f = std::make_shared<NumberField>();
    // The offset is kept on the dialog and not in the field, so the last value given applies to
    // every later setGrpText.
    textOffset = offset;
    f->ui = disp::newGroup(rows);
    f->back = disp::newImage(f->ui, background.empty() ? "art/menus/bgnumber.png" : background);
    f->back->setPosition(0, 0);
    // A hidden background is still created, because its width places the icon and the number's
    // right edge.
    f->back->setVisible(!hideBackground);
    if (!icon.empty()) {
        f->icon = disp::newImage(f->ui, icon);
        f->icon->setScale(iconScale, iconScale);
        f->icon->setPosition(-f->back->width() / 2, 0);
    }
    f->text = disp::newText(f->ui, "0", 0, 0, "native.systemFontBold", 46);
    f->text->setFillColor(1, 1, 1);
    setGrpText(*f, 0);
    return f;
}

// The field keeps the exact value and shows it rounded down, so steps with fractions add up
// without drift: 33.9 is shown as 33.
void dialogMinigameEnd::setGrpText(NumberField& field, double value) {
    field.value = value;
    if (!field.text) return;
    field.text->setText(N(Value(std::floor(value))));
    // A long amount ("1,200") ran over the field's icon: it shrinks to the room right of it.
    const double right = field.back->width() / 2 - 20 + textOffset;
    double room = field.text->width();
    if (field.icon && field.icon->isVisible()) room = right - (field.icon->x() + field.icon->width() * field.icon->xScale() / 2) - 6;
    // With a background 200 wide, no offset and an icon ending at -70, the right edge is 80 and
    // the room 144. A number 180 wide is then scaled to 0.8 and centred at 8. Without a visible
    // icon, room equals the text's width and the scale stays 1.
    const double k = field.text->width() > room && room > 0 ? room / field.text->width() : 1;
    field.text->setScale(k, k);
    field.text->setPosition(right - field.text->width() * k / 2, -1);
}

// Shows one value and schedules the next, so it returns at once. A step of 0 or less, or a start
// at or below the target, jumps straight to the target and ends the chain.
void dialogMinigameEnd::countdownVal(const FieldPtr& field, double from, double to, double step) {
    if (!field) return;
    setGrpText(*field, from);
    if (step <= 0 || from <= to) {
        setGrpText(*field, to);
        return;
    }
    std::weak_ptr<NumberField> weakField = field;
    after(std::floor(0.9 * cointime), [weakField, to, step](dialogMinigameEnd& d) {
        // The next value is worked out from what the field holds when the timer fires. From 100 to
        // 0 in steps of 40 it shows 100, 60 and 20; then 20 - 40 falls below the target, so 0 is
        // passed with step 0, which stops it.
        if (auto f = weakField.lock()) d.countdownVal(f, std::max(to, f->value - step), to, f->value - step > to ? step : 0);
    });
}

// With either field missing there is no shower: the target, if given, shows the total and stopAnim
// pays and brings the buttons at once.
void dialogMinigameEnd::startWithDelay(double delayMs, const FieldPtr& from, const FieldPtr& to) {
    if (!from || !to) {
        if (to) setGrpText(*to, coinAmount);
        stopAnim();
        return;
    }
    // The fields were added to rows after the layer and would cover the coins, so the layer is
    // raised here.
    if (layer && layer->ui) layer->ui->toFront();
    source = from;
    destination = to;
    cvalue = 0;
    after(delayMs, [](dialogMinigameEnd& d) { d.startAnim(); });
}

// One coin per 500 won, held between 1 and 20. An amount of 2750 gives n = 5.5, coins worth 500
// each and an end after 302.5 ms; 20000 gives 20 coins of 1000.
void dialogMinigameEnd::startAnim() {
    const double n = std::clamp(coinAmount / 500, 1.0, 20.0);
    after(n * 55, [](dialogMinigameEnd& d) { d.stopAnim(); });
    emit(n, coinAmount / n);
}

void dialogMinigameEnd::emit(double n, double value) {
    // Rounding makes the coins' sum differ from the amount: 5.5 becomes 6 coins of 500, or 3000
    // for 2750, and 5.4 becomes 5, or 2500 for 2700. onCoinDone evens this out.
    const int count = static_cast<int>(std::floor(n + 0.5));
    emitted += count;
    const double x = source->ui->x() - 110, y = destination->ui->y() - 10, maxy = destination->ui->y() - 38;
    const double height = destination->ui->y() - source->ui->y();
    // The coins live in the dialog's own layer, so a strong pointer in their callback would form a
    // cycle that keeps the dialog alive.
    std::weak_ptr<dialogMinigameEnd> weak = std::static_pointer_cast<dialogMinigameEnd>(shared_from_this());
    for (int i = 0; i < count; ++i) {
        after(cointime * i, [weak, x, y, maxy, height, value](dialogMinigameEnd& d) {
            d.layer->add(fx::showerCoin(x, y, height, maxy, value, [weak, value] {
                if (auto dd = weak.lock(); dd && !dd->destroyed()) dd->onCoinDone(value);
            }));
        });
    }
}

void dialogMinigameEnd::onCoinDone(double value) {
    if (!destination) return;
    cvalue += value;
    popups::kit::playSound("coinpickup");
    ++landed;
    // Ends on the exact amount either way: a sum that overshoots is cut back, and the last coin to
    // land fills up a sum that fell short.
    if (cvalue > coinAmount || landed >= emitted) cvalue = coinAmount;
    setGrpText(*destination, cvalue);
}

// Runs once, however often it is reached. It pays coinAmount and not the counted cvalue, so coins
// still in flight do not lower the payout. As startAnim reaches it through after, a dialog
// destroyed before that timer fires pays nothing.
void dialogMinigameEnd::stopAnim() {
    if (stopped) return;
    stopped = true;
    if (coinAmount > 0)
        if (auto h = host_.lock()) h->rewardCoin(coinAmount, true);
    if (bui) {
        platform::TransitionOptions o;
        o.time = 300;
        o.delay = 500;
        platform::engine().transitions.to(bui, {{"alpha", 1}}, o);
    }
}

// The layer goes before the base's teardown, as it is drawn inside this dialog's rows, and is
// cleared so that a late update skips it.
void dialogMinigameEnd::teardown() {
    if (layer) layer->destroy();
    layer = nullptr;
    dialogBase::teardown();
}

// Can be called repeatedly, since a path already in the registry is left alone.
void registerRewardDialogs() {
    auto& reg = qvl1000::classes();
    if (!reg.has(dialogReward::kModulePath)) reg.add<dialogReward>(dialogReward::kModulePath);
    if (!reg.has(dialogMinigameEnd::kModulePath)) reg.add<dialogMinigameEnd>(dialogMinigameEnd::kModulePath);
}

namespace {
// Built at static initialisation, which hands the registration over without a scene having to name
// these classes.
const DialogKind kKind(registerRewardDialogs);
}  // namespace

}  // namespace comps

/*
 * Runs an on-screen wallet of two sliding panels, housec for coins and bankc for charms. A
 * "coinupdate" event reaches coinupdate(), which picks the panel, arms its auto-hide and either
 * sets the label, counts it down for a spending or floats a number for a gain. Showing and hiding
 * change flags and deadlines; layout() then turns the flags into positions, slides and a show or
 * hide event. update() watches the deadlines while there are some to watch. recreate() rebuilds
 * both panels when the sizes change, and teardown() undoes the registrations.
 */
#include "game/comps/hud/coinDisplay.h"

#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/qvGlobals.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/addons/addonAudio.h"
#include "game/widgets/fontNumbers.h"
#include "game/comps/hud/shelfServices.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/util/l10n.h"
#include "game/uiservices/replays.h"
#include "game/widgets/button.h"
#include "platform/app/services.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/display/display.h"

namespace comps {

using platform::tbl;
using platform::Value;

namespace {

constexpr const char* kWalletBg = "art/menus/inventory/bx_wallet.png";
constexpr const char* kPlus = "art/global_assets/buttons/btn_plus_small.png";
// Sizes of the wallet's pictures (the pictures may still be stand-ins).
constexpr double kPanelW = 250, kPanelH = 60, kBadge = 40, kPlusSize = 44, kIcon = 64;
// The badge stands this far in from the panel's left end.
constexpr double kBadgeInset = 8;
// In the nursery a hidden panel leaves its left end on the screen as a tab to tap: the rim and the
// whole badge with as much room again on its right, never a sliver of rim nor a cut number.
constexpr double kNurseryHideX = kPanelW - (kBadgeInset + kBadge + kBadgeInset);

// The slot only observes, so coind() gives null once the wallet is gone; it does not keep one
// alive.
std::weak_ptr<coinDisplay>& slot() {
    static std::weak_ptr<coinDisplay> w;
    return w;
}

// Tuning of `B`; downloaded data may hold anything, so only a finite number in range counts.
double tuning(const char* key, double shipped, double lo, double hi) {
    // A value outside the range gives the shipped one, not the nearest limit: 250 for a range of 0
    // to 100 and a shipped 10 gives 10.
    Value v = qvl1000::global("B")[key];
    double d = v.isNumber() ? v.toNumber() : shipped;
    return std::isfinite(d) && d >= lo && d <= hi ? d : shipped;
}

platform::Transitions& tweens() { return platform::engine().transitions; }
platform::Timers& timers() { return platform::engine().timers; }

// Objects, "user" and "house" mean coins; anything else, a missing source included, falls to the
// charms.
bool routesToCoins(const Value& source) {
    return source.isObject() || source == Value("user") || source == Value("house");
}

}  // namespace

std::shared_ptr<coinDisplay> coind() { return slot().lock(); }
void setCoind(const std::shared_ptr<coinDisplay>& wallet) { slot() = wallet; }

std::string coinDisplay::formatAmount(double amount) {
    // Casting NaN or infinity to an integer is undefined, so such amounts become 0 first.
    if (!std::isfinite(amount)) amount = 0;
    const long long n = static_cast<long long>(std::floor(amount));
    // Grouped with the text table's mark ("1.004" in German); a comma before the texts are loaded.
    if (auto l = util::localizer(); l && l->loaded) return l->N(Value(static_cast<double>(n)));
    bool neg = n < 0;
    std::string digits = std::to_string(neg ? -n : n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever a multiple of three digits is left: in 1234567 that is before
        // index 1 and index 4, giving 1,234,567.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return neg ? "-" + out : out;
}

// Bigger changes get more steps, in a straight line between the limits. With the shipped values
// 500 coins give t = 499 / 999, about 0.4995, and floor(2 + 0.4995 * 8) = 5 steps; 1000 and more
// stay at 10.
int coinDisplay::countSteps(double delta) {
    double minCoins = tuning("BANK_MIN_UPDATE_COINS", 1, 0, 1e12);
    double maxCoins = tuning("BANK_MAX_UPDATE_COINS", 1000, 0, 1e12);
    double minCount = tuning("BANK_MIN_UPDATE_COUNT", 2, 0, 100);
    // std::clamp needs its lower bound not to exceed the upper one, which separately tuned values
    // do not guarantee.
    double maxCount = std::max(minCount, tuning("BANK_MAX_UPDATE_COUNT", 10, 0, 100));
    double span = maxCoins - minCoins;
    // Equal or reversed coin limits would divide by zero or turn the slope round; they give the
    // maximum count instead.
    double t = span > 0 ? (std::fabs(delta) - minCoins) / span : 1;
    double n = std::floor(minCount + t * (maxCount - minCount));
    return static_cast<int>(std::clamp(n, minCount, maxCount));
}

void coinDisplay::init(const Value& options) {
    qvSpriteBase::init(options);
    coinhidetime = tuning("coinHideTime", 3000, 0, 600000);
    AS();  // its first refresh announces new sizes: before the wallet listens
    auto weak = weakSelf();
    auto& events = platform::runtime();
    coinListener_ = events.addEventListener("coinupdate", [weak](const Value& e) -> Value {
        if (auto me = weak.lock()) me->coinupdate(e);
        return {};
    });
    sizeListener_ = events.addEventListener("onAppSizesChanged", [weak](const Value&) -> Value {
        if (auto me = weak.lock()) me->recreate();
        return {};
    });
    replayListener_ = events.addEventListener("evtReplaysStoppedRecording", [weak](const Value&) -> Value {
        auto me = weak.lock();
        // With the recording over, nurseryMode() can hold again and hidex goes from 400 back to
        // the tab position; a new layout() brings the hidden panels out to it.
        if (me && me->nurseryMode())
            timers().performWithDelay(1, [weak](const Value&) {
                if (auto w = weak.lock()) w->layout();
            });
        return {};
    });
    recreate();
}

namespace {
std::shared_ptr<util::replays> recorder() {
    auto app = game::context();
    return app && app->replays && app->replays->isActive() ? app->replays : nullptr;
}
}  // namespace

bool coinDisplay::nurseryMode() const {
    // A screen recording shows the panels fully hidden.
    return data::models::appSession()["nurseryWallet"].truthy() && !recorder();
}

// Throws both panels away and builds them anew, hidden and with "0" on their labels until the next
// amount arrives; totals and running counts are lost. firsthouse and firstbank keep their values.
void coinDisplay::recreate() {
    for (Panel* p : {&housec, &bankc}) {
        if (p->slide) tweens().cancel(p->slide);
        // The timers hold the address of the Panel member, which survives the reset, so one left
        // running would act on the new panel.
        if (p->countTimer) timers().cancel(p->countTimer);
        if (p->gainTimer) timers().cancel(p->gainTimer);
    }
    if (cdg) cdg->removeSelf();
    housec = Panel();
    bankc = Panel();
    housevis = bankvis = false;
    cdg = platform::display::newGroup(group());
    cdg->name = "cdg";
    // Panel positions count from the content's right edge: x = 0 puts a panel's right end on it,
    // larger values push it out.
    cdg->setPosition(AS().content.right, AS().content.top);
    // At 400 the 250 wide panel begins 150 beyond the content's edge; at the nursery's 250 - 56 =
    // 194 its leftmost 56 stay inside.
    hidex = nurseryMode() ? kNurseryHideX : 400;
    createToast("house", housec);
    createToast("bank", bankc);
    housec.g->name = "housec";
    bankc.g->name = "bankc";
    auto weak = weakSelf();
    for (Panel* p : {&housec, &bankc}) {
        p->g->setPosition(hidex, hidey);
        p->targetX = hidex;
        p->g->addEventListener("touch", [weak](const Value& e) -> Value {
            auto me = weak.lock();
            return Value(me ? me->touch(e) : false);
        });
    }
    bgw = housec.bg->width() - 80;
    hitx = AS().width - housec.bg->width() - 10;
}

// Builds a panel or re-dresses an existing one: background, badge and plus button are replaced,
// while the group and the label with its text stay. "modify" takes its pictures from options, and
// an unknown kind returns the panel untouched.
coinDisplay::Panel& coinDisplay::createToast(const std::string& kind, Panel& p, const Value& options) {
    std::string bg, badge, icon, plus;
    if (kind == "house") {
        bg = kWalletBg, badge = "art/global_assets/icon/icon_coin_small.png", icon = "art/global_assets/icon/icon_coin.png";
        plus = kPlus;
    } else if (kind == "bank" || kind == "charm") {
        bg = kWalletBg, badge = "art/global_assets/icon/icon_charm_small.png", icon = "art/global_assets/icon/icon_charm.png";
        plus = kPlus;
    } else if (kind == "modify" && options.isTable()) {
        bg = options["bg"].toString(), badge = options["src"].toString(), icon = options["icon"].toString();
        plus = options["storeicon"].toString();
    } else {
        std::string why = "createToast: unknown type \"" + kind + "\"";
        if (auto app = qvl1100::APP()) app->error(Value(why));
        else Log::error("{}", why);
        return p;
    }
    double scale = options["scale"].toNumber(1);
    if (!p.g) p.g = platform::display::newGroup(cdg);
    if (p.bg) p.bg->removeSelf();
    p.bg = platform::display::newImageRect(p.g, bg, kPanelW, kPanelH);
    p.bg->setScale(scale, scale);
    p.bg->setAnchor(1, 0);
    p.bg->setPosition(options["offx"].toNumber(0), options["offy"].toNumber(0));
    // A new picture joins its group on top, so on a re-dress it would cover the label that is
    // already there.
    p.bg->toBack();
    double left = p.bg->x() - p.bg->width() * scale;
    if (p.badge) p.badge->removeSelf();
    if (!badge.empty()) {
        p.badge = platform::display::newImageRect(p.g, badge, kBadge, kBadge);
        p.badge->setScale(scale, scale);
        p.badge->setAnchor(0, 0.5);
        p.badge->setPosition(left + kBadgeInset, p.bg->y() + p.bg->height() * scale / 2);
    } else {
        p.badge = nullptr;
    }
    if (p.storeicon) p.storeicon->removeSelf();
    p.storeicon = nullptr;
    if (!plus.empty()) {
        std::string category = kind == "house" ? kCategoryCoins : kCategoryCharms;
        p.storeicon = widgets::Button::create(tbl({
            {"defaultFile", plus},
            {"width", kPlusSize},
            {"height", kPlusSize},
            {"hitBoxScaleX", 1.7},
            {"hitBoxScaleY", 1.3},
            {"parent", Value(std::static_pointer_cast<platform::Object>(p.g))},
            {"onRelease", platform::fn([category](const platform::Args&) -> Value {
                 // The store sells no charms: without a video service (the desktop's case) the
                 // player learns how charms are earned here instead of meeting a dead end.
                 if (category == kCategoryCharms && !data::shelfmenu::services().videoAvailable()) {
                     data::shelfmenu::videoPressed();
                     return {};
                 }
                 if (auto app = game::context())
                     app->showLoad([category] {
                         if (auto a = game::context()) a->gotoView(kStoreView, tbl({{"category", category}}));
                     });
                 return {};
             })},
        }));
    }
    if (p.storeicon) {
        p.storeicon->name = "storeicon";
        p.storeicon->setPosition(p.bg->x() - 4 - kPlusSize / 2, p.bg->y() + p.bg->height() * scale / 2);
        p.storeicon->setVisible(!shouldNotDisplayStoreButtons);
        p.storeicon->setEnabled(!shouldNotDisplayStoreButtons);
    }
    if (!p.label) {
        p.label = platform::display::newText(p.g, "0", 0, 0, kLabelFont, kLabelSize);
        p.label->setAnchor(1, 0.5);
        p.label->setY(p.bg->y() + p.bg->height() * scale / 2 + options["dy"].toNumber(0));
    }
    p.hidesrc = options["hidesrc"].truthy();
    if (p.badge) {
        p.badge->setVisible(!p.hidesrc);
        if (!p.hidesrc) p.badge->toFront();
    }
    p.h = p.g->contentBounds().height();
    if (!icon.empty()) p.icon = icon;
    updateToast(p);
    return p;
}

void coinDisplay::setLabelText(Panel& p, double amount) {
    if (!p.label) return;
    // The scale goes back to 1 first, or a short number after a long one would stay small. A text
    // 200 wide in a room of 170 gets the scale 0.85.
    p.label->setXScale(1);
    p.label->setYScale(1);
    p.label->setText(formatAmount(amount));
    if (bgw > 0 && p.label->width() > bgw) {
        double k = bgw / p.label->width();
        p.label->setXScale(k);
        p.label->setYScale(k);
    }
    updateToast(p);
}

void coinDisplay::updateToast(Panel& p) {
    if (!p.label || !p.bg) return;
    // The label's right end gives way to what stands beside it. With the background at 0 it lies
    // at -12, at -57 beside a visible plus button, and at -53 with a hidden badge and no button.
    double right = p.bg->x() - 12;
    if (p.storeicon && p.storeicon->isVisible()) right -= 45;
    else if (p.hidesrc) right -= 41;
    p.label->setX(right);
}

// force does two things: it repeats the work for an unchanged flag, and it stands in for the
// finished tutorial. It does not override the inhibition itself.
void coinDisplay::inhibitStoreButtons(bool flag, bool force) {
    if (flag == shouldNotDisplayStoreButtons && !force) return;
    shouldNotDisplayStoreButtons = flag;
    checkStoreButtonVisibility(force);
}

void coinDisplay::checkStoreButtonVisibility(bool force) {
    bool tutorialDone = false;
    if (auto u = data::models::sessionUser()) tutorialDone = u->sess("tutAll") == Value("done");
    showStoreButtons((force || tutorialDone) && !shouldNotDisplayStoreButtons);
}

void coinDisplay::showStoreButtons(bool flag) {
    for (Panel* p : {&housec, &bankc}) {
        if (!p->storeicon) continue;
        p->storeicon->setVisible(flag);
        p->storeicon->setEnabled(flag);
        updateToast(*p);
    }
}

// enabled gates coinupdate(), and with it showHouse() and showBank(); hiding works either way.
void coinDisplay::enable() {
    hideHouse();
    hideBank();
    enabled = true;
}

void coinDisplay::disable() {
    hideHouse();
    hideBank();
    enabled = false;
}

// Sends itself an update with the user's balance instead of setting the flags, so the visiting and
// enabled checks apply. Without a delta the amount appears with no gain or spending effect; an
// empty autoHide leaves the panel's setting as it is.
coinDisplay& coinDisplay::showHouse(std::optional<bool> autoHide) {
    if (autoHide) houseautohide = *autoHide;
    auto u = data::models::sessionUser();
    coinupdate(tbl({{"name", "coinupdate"}, {"src", "user"}, {"coins", u ? u->getCoins() : 0}}));
    return *this;
}

coinDisplay& coinDisplay::showBank(std::optional<bool> autoHide) {
    if (autoHide) bankautohide = *autoHide;
    auto u = data::models::sessionUser();
    coinupdate(tbl({{"name", "coinupdate"}, {"src", "bank"}, {"charms", u ? u->getCharms() : 0}}));
    return *this;
}

// Changes flags and the deadline only, so the caller has to follow with layout(). The result tells
// whether the panel was showing.
bool coinDisplay::markHidden(bool house) {
    bool& vis = house ? housevis : bankvis;
    bool was = vis;
    vis = false;
    (house ? houseautohide : bankautohide) = true;  // re-armed for the next update
    (house ? houseautohidetime : bankautohidetime).reset();
    return was;
}

coinDisplay& coinDisplay::hideHouse() {
    if (housevis && markHidden(true)) layout();
    return *this;
}

coinDisplay& coinDisplay::hideBank() {
    if (bankvis && markHidden(false)) layout();
    return *this;
}

// Each call with true sets a fresh deadline, so further updates keep the panel up: at gtime 5000
// with the shipped 3000 it becomes 8000. false clears the deadline, and the panel stays until
// something hides it.
void coinDisplay::armAutoHide(bool house, bool flag) {
    auto& autohide = house ? houseautohide : bankautohide;
    auto& when = house ? houseautohidetime : bankautohidetime;
    if (!flag) {
        autohide = false;
        when.reset();
        return;
    }
    autohide = true;
    auto app = qvl1100::APP();
    when = (app ? app->gtime : 0) + coinhidetime;
    if (!updating && app) {
        app->addUpdater(std::static_pointer_cast<coinDisplay>(shared_from_this()));
        updating = true;
    }
}

coinDisplay& coinDisplay::setHouseHide(bool flag) {
    armAutoHide(true, flag);
    return *this;
}

coinDisplay& coinDisplay::setBankHide(bool flag) {
    armAutoHide(false, flag);
    return *this;
}

// The callback comes a moment after the slide has started, not after it has ended, and at once on
// a destroyed wallet. With both onlyhouse and onlybank set neither panel is marked.
void coinDisplay::hide(std::function<void()> callback, const Value& options) {
    if (destroyed()) {
        if (callback) callback();
        return;
    }
    bool onlyhouse = options["onlyhouse"].truthy(), onlybank = options["onlybank"].truthy();
    if (!onlybank) markHidden(true);
    if (!onlyhouse) markHidden(false);
    layout();
    if (callback) timers().performWithDelay(1, [callback](const Value&) { callback(); });
}

void coinDisplay::playCoinSound() {
    // Through the game's sound service, which knows where the sounds live ("resource" is no folder).
    if (auto& audio = addons::addonAudio::service()) audio->play("coinpickup");
}

// A running count carries its own target, so it must move too, or it would end on an outdated
// total.
void coinDisplay::retarget(Panel& p, double total) {
    p.latest = total;
    if (p.spending) p.spending->targetCoins = total;
}

// total is the balance after the spending and spent is positive. With 900 left after spending 100
// and the shipped tuning there are 2 steps, and the label reads 1000, 950 and 900.
void coinDisplay::startCount(Panel& p, double total, double spent) {
    if (p.countTimer) timers().cancel(p.countTimer);
    int n = countSteps(spent);
    // One count per panel: a new spending takes over from the amount shown.
    double shown = p.spending ? std::floor(p.spending->targetCoins + p.spending->deltaCoins * p.spending->count /
                                                                         std::max(1, p.spending->steps))
                              : total + spent;
    p.spending = Panel::Count{total, shown - total, n, n};
    countStep(p);
}

void coinDisplay::countStep(Panel& p) {
    if (!p.spending) return;
    auto& c = *p.spending;
    playCoinSound();
    setLabelText(p, std::floor(c.targetCoins + c.deltaCoins * c.count / std::max(1, c.steps)));
    // A currency icon flies off the panel's left end.
    if (!p.icon.empty() && p.bg) {
        auto fly = platform::display::newImageRect(p.g, p.icon, kIcon, kIcon);
        double left = p.bg->x() - p.bg->width() * p.bg->xScale();
        fly->setPosition(left, p.bg->y() + p.bg->height() / 2);
        double t = tuning("BANK_ICON_FADE_TIME", 400, 0, 10000);
        // Fade, sideways and downward motion are separate tweens because their easings differ,
        // which bends the path; only the fade removes the icon.
        platform::TransitionOptions fade;
        fade.time = t;
        fade.onComplete = [](const platform::TweenablePtr& o) {
            if (auto d = std::dynamic_pointer_cast<platform::DisplayObject>(o)) d->removeSelf();
        };
        tweens().to(fly, {{"alpha", 0}}, fade);
        platform::TransitionOptions mx;
        mx.time = t;
        mx.easing = "outCubic";
        tweens().to(fly, {{"x", fly->x() - fly->width()}}, mx);
        platform::TransitionOptions my;
        my.time = t;
        my.easing = "inCubic";
        tweens().to(fly, {{"y", fly->y() + fly->height()}}, my);
    }
    if (c.count > 0) {
        --c.count;
        Panel* pp = &p;
        auto weak = weakSelf();
        p.countTimer = timers().performWithDelay(tuning("BANK_UPDATE_TIME", 80, 0, 10000), [weak, pp](const Value&) {
            if (auto me = weak.lock()) {
                pp->countTimer = nullptr;
                me->countStep(*pp);
            }
        });
        return;
    }
    // c refers into p.spending, so the target is copied out before the reset destroys it.
    double target = c.targetCoins;
    p.spending.reset();
    setLabelText(p, std::floor(target));
}

void coinDisplay::coinupdate(const Value& e) {
    if (data::models::appSession()["visiting"].truthy() || !enabled) return;
    checkStoreButtonVisibility(false);
    Value amountV = !e["coins"].isNil() ? e["coins"] : e["charms"];
    bool hasAmount = amountV.isNumber() && std::isfinite(amountV.toNumber());
    double amount = hasAmount ? amountV.toNumber() : 0;
    double wait = kDefaultDelay;
    // A delay that reads as a number counts ("400" too); anything else waits the default.
    if (double d = e["delay"].toNumber(std::nan("")); std::isfinite(d)) wait = std::max(0.0, d);
    Value source = !e["source"].isNil() ? e["source"] : e["src"];

    // Corrects the label without showing the panel or touching its auto-hide. A count in progress
    // is only given the new target and goes on. Here a source other than "bank" or "charm" means
    // coins.
    if (e["doitrightnow"].truthy()) {
        bool bank = source == Value("bank") || source == Value("charm");
        Panel& p = bank ? bankc : housec;
        if (hasAmount) {
            retarget(p, amount);
            if (!p.spending) setLabelText(p, std::floor(amount));
        }
        layout();
        return;
    }
    if (mgeventsonly && e["customsrc"] != Value("minigame")) return;

    bool house = routesToCoins(source);
    Panel& p = house ? housec : bankc;
    auto& autohide = house ? houseautohide : bankautohide;
    bool& firstFlag = house ? firsthouse : firstbank;
    // One "nohide" update lasts: it stores false, which later updates read here, until
    // markHidden() arms the auto-hide again.
    armAutoHide(house, !e["nohide"].truthy() && autohide != false);
    double delta = e["delta"].isNumber() && std::isfinite(e["delta"].toNumber()) ? e["delta"].toNumber() : 0;
    bool first = false;
    // The first known balance is not treated as a gain, as the label still holds its starting "0";
    // it is simply written. A spending may animate at once, since startCount() works back from
    // total plus spent.
    if (firstFlag && hasAmount && delta >= 0) {
        first = true;
        firstFlag = false;
    }
    (house ? housevis : bankvis) = true;

    if (!first && delta != 0) {
        if (delta > 0) {
            Panel* pp = &p;
            auto weak = weakSelf();
            // The panel's newest total is what the label ends on, whatever is still pending.
            if (hasAmount) retarget(p, amount);
            p.gainTimer = timers().performWithDelay(wait, [weak, pp, delta](const Value&) {
                auto me = weak.lock();
                if (!me) return;
                me->playCoinSound();
                double y = pp->g ? pp->g->y() + 30 : 30;
                me->hitCoin(delta, me->gainX(*pp), y);
                if (pp->latest && !pp->spending) me->setLabelText(*pp, std::floor(*pp->latest));
            });
        } else if (hasAmount) {
            // Only latest is set, not the running count's target: startCount() needs the old
            // target to find the amount it takes over from.
            p.latest = amount;
            startCount(p, amount, -delta);
        }
    } else if (hasAmount) {
        retarget(p, amount);
        if (!p.spending) setLabelText(p, std::floor(amount));
    }
    layout();
}

// Gives the right edge for the floating number, 8 left of the label's resting place when
// gainsInPanel is set. With cdg at 1000, targetX 0 and a 100 wide label at -57 that is 1000 - 57 -
// 100 - 8 = 835.
double coinDisplay::gainX(const Panel& p) const {
    if (!gainsInPanel || !p.g || !p.label) return hitx;
    // The panels stand in their own group at the content's right edge; where a panel rests, not
    // where its slide has got to.
    return (cdg ? cdg->x() : 0) + p.targetX + p.label->x() - p.label->width() * p.label->xScale() - 8;
}

void coinDisplay::hitCoin(double amount, double x, double y, const Value& tint) {
    double a = std::floor(amount);
    std::string text = a < 0 ? NumberFont::text(Value(a)) : "+" + NumberFont::text(Value(a));
    auto num = fontGreenNumbers().getNumber(Value(text), false, group());
    if (!num) return;
    auto b = num->contentBounds();
    // x is where the number's right edge goes and y its top, whatever its width.
    num->translate(x - b.xMax, y - b.yMin);
    if (a < 0) {
        Value c = tint.isTable() ? tint : qvl1000::global("B")["coinSubColor"];
        double r = c[1].toNumber(1), g = c[2].toNumber(0.3), bl = c[3].toNumber(0.3);
        for (int i = 1; i <= num->numChildren(); ++i) num->child(i)->setFillColor(r, g, bl);
    }
    platform::TransitionOptions o;
    o.delay = 250;
    o.time = 2000;
    o.onComplete = [](const platform::TweenablePtr& t) {
        if (auto d = std::dynamic_pointer_cast<platform::DisplayObject>(t)) d->removeSelf();
    };
    tweens().to(num, {{"alpha", 0}}, o);
}

void coinDisplay::layout() {
    if (!housec.g || !bankc.g) return;
    bool nursery = nurseryMode();
    hidex = nursery ? kNurseryHideX : 400;
    // A charms panel alone moves up to the first row, ts1, and drops to ts2 when the coins show. A
    // panel being hidden keeps its row while it slides out, except that the nursery's charms tab
    // belongs on ts2.
    if (housevis) housec.g->setY(ts1);
    if (bankvis) bankc.g->setY(housevis ? ts2 : ts1);
    else if (nursery) bankc.g->setY(ts2);
    double smallest = hidex;
    for (auto [p, vis] : {std::pair{&housec, housevis}, std::pair{&bankc, bankvis}}) {
        double x = vis ? ts0 : hidex;
        p->targetX = x;
        smallest = std::min(smallest, x);
        // A slide still running goes first, also when the panel is back where it should stay (a
        // hide and a show in one frame would otherwise slide it away).
        if (p->slide) tweens().cancel(p->slide);
        p->slide = {};
        if (p->g->x() == x) continue;
        platform::TransitionOptions o;
        o.time = 100;
        p->slide = tweens().to(p->g, {{"x", x}}, o);
    }
    // The recording indicator gives way to the wallet.
    if (auto r = recorder(); r && r->indicator) r->indicator->setVisible(!(housevis || bankvis));
    // Comes after the rows are set: y changes at once and only x slides, so the panels' lower
    // edges are already final when they are measured.
    moveShareSheet();
    // One show or hide event per 100 ms; the last layout decides which.
    if (eventFiredThisFrame) return;
    eventFiredThisFrame = true;
    auto weak = weakSelf();
    eventTimer_ = timers().performWithDelay(100, [weak](const Value&) {
        auto me = weak.lock();
        if (!me) return;
        me->eventFiredThisFrame = false;
        // Read when the timer fires, so a hide followed by a show within the 100 ms sends a single
        // show event.
        bool shown = std::min(me->housec.targetX, me->bankc.targetX) < me->hidex;
        platform::runtime().dispatchEvent(tbl({{"name", shown ? "evtCoinDisplayShow" : "evtCoinDisplayHide"}}));
    });
}

void coinDisplay::moveShareSheet(bool now) {
    if (!sharesheet || !sharebutton) return;
    double y;
    // The nursery's hidden panels stay on the screen as tabs, so the button keeps under them too.
    const bool tabs = nurseryMode();
    const double top = AS().screen.top;
    double lowest = -1e18;
    for (auto [p, vis] : {std::pair{&housec, housevis}, std::pair{&bankc, bankvis}})
        if (vis || (tabs && p->g->contentBounds().yMax > top)) lowest = std::max(lowest, p->g->contentBounds().yMax);
    if (lowest <= top) {
        auto parent = sharesheet->parent();
        y = -(parent ? parent->y() : 0);  // up to the top edge of the screen
    } else {
        // Moves the sheet by the distance the button lacks. With the panels ending at 120, the
        // button's top at 50 and the shipped 8, the sheet goes down by 78 and the button starts at
        // 128.
        y = sharesheet->y() + lowest - sharebutton->contentBounds().yMin + tuning("edgeBuffer", 8, -100, 100);
    }
    // An older slide would go on pulling the sheet to its own goal, also after an immediate move.
    if (shareSlide_) tweens().cancel(shareSlide_);
    shareSlide_ = {};
    if (now) {
        sharesheet->setY(y);
        return;
    }
    platform::TransitionOptions o;
    o.time = 100;
    shareSlide_ = tweens().to(sharesheet, {{"y", y}}, o);
}

// housevis alone decides: hide() takes both panels away, and otherwise both come in and stay with
// no deadline. The touch is used up in every phase and mode.
bool coinDisplay::touch(const Value& event) {
    if (nurseryMode() && event["phase"] == Value("ended")) {
        if (housevis) hide();
        else showHouse(false).showBank(false);
    }
    return true;
}

void coinDisplay::update() {
    auto app = qvl1100::APP();
    double now = app ? app->gtime : 0;
    if (houseautohidetime && now > *houseautohidetime) {
        houseautohidetime.reset();
        hide(nullptr, tbl({{"onlyhouse", true}}));
    }
    if (bankautohidetime && now > *bankautohidetime) {
        bankautohidetime.reset();
        hide(nullptr, tbl({{"onlybank", true}}));
    }
    // Nothing showing or no deadline left means there is nothing to wait for; the next
    // armAutoHide() with true registers the wallet again.
    if ((!housevis && !bankvis) || (!houseautohidetime && !bankautohidetime)) {
        if (app && updating) app->removeUpdater(std::static_pointer_cast<coinDisplay>(shared_from_this()));
        updating = false;
    }
}

void coinDisplay::teardown() {
    auto& events = platform::runtime();
    if (coinListener_) events.removeEventListener(coinListener_);
    if (sizeListener_) events.removeEventListener(sizeListener_);
    if (replayListener_) events.removeEventListener(replayListener_);
    coinListener_ = sizeListener_ = replayListener_ = 0;
    if (eventTimer_) timers().cancel(eventTimer_);
    if (shareSlide_) tweens().cancel(shareSlide_);
    for (Panel* p : {&housec, &bankc}) {
        if (p->countTimer) timers().cancel(p->countTimer);
        if (p->gainTimer) timers().cancel(p->gainTimer);
        if (p->slide) tweens().cancel(p->slide);
    }
    if (updating) {
        if (auto app = qvl1100::APP()) app->removeUpdater(std::static_pointer_cast<coinDisplay>(shared_from_this()));
        updating = false;
    }
    // A newer wallet may already have taken the slot, and that one must stay.
    if (coind().get() == this) setCoind(nullptr);
    qvSpriteBase::teardown();
}

}  // namespace comps

// The hatch scene's presentation of what the hatch earned: titles, badge, banner, bonus rows and
// their coin flights, the coin shower, unlocks, ray bursts and the continue button. The coins
// counted here are presentation only; the hatch dialog pays in finishHatch.
#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/ui/qv2DLayer.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "framework/qvl1100/qvApplicationBase.h"
#include "game/addons/addonAudio.h"
#include "game/art/sheets.h"
#include "game/comps/effects/BadgeReveal.h"
#include "game/comps/hud/BonusPanel.h"
#include "game/comps/effects/ExplodeRays.h"
#include "game/comps/hud/RewardBanner.h"
#include "game/comps/effects/SparkleText.h"
#include "game/data/tuning/TweakHatchSequence.h"
#include "game/data/icons.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelOwner.h"
#include "game/data/stats/stattables.h"
#include "game/fx/partspincoin.h"
#include "game/hatch/hatchscene.h"
#include "game/hatch/hatchscenedata.h"
#include "game/util/l10n.h"
#include "game/util/mathx.h"
#include "game/util/random.h"
#include "game/data/critters/critterData.h"
#include "game/comps/actor/critter.h"
#include "platform/core/engine.h"
#include "platform/core/seams.h"
#include "platform/display/display.h"

namespace hatch {

using platform::DisplayObjectPtr;
using platform::tbl;
using platform::Value;

namespace {

// Reads a tweak as a number. Tweaks that are not numbers, such as fonts and colours, go through
// tv, which hands back the Value as stored.
double tw(const char* key) { return ::data::tweak(key); }
Value tv(const char* key) { return ::data::TweakHatchSequence()[key]; }
using util::mathx::randRange;
Value objectValue(const std::shared_ptr<platform::Object>& o) { return Value(o); }

// Builds the options shared by the three titles. The key is a prefix: "CongratText" makes this
// read CongratTextFont, CongratTextSize and so on, so a new title needs the same six suffixes
// among the tweaks. The position is passed in by the caller. Mind the crossed names:
// TransitionColor feeds unrevealcolor, TransitionTime feeds time and UnrevealTime feeds colortime.
Value titleOptions(const platform::GroupPtr& parent, const std::string& text, const char* key, double x, double y) {
    auto k = [key](const char* what) { return std::string(key) + what; };
    return tbl({{"parent", objectValue(parent)},
                {"text", text},
                {"x", x},
                {"y", y},
                {"type", "filltoright"},
                {"fullscreenwipe", true},
                {"font", tv(k("Font").c_str())},
                {"size", tw(k("Size").c_str())},
                {"color", tv(k("Color").c_str())},
                {"unrevealcolor", tv(k("TransitionColor").c_str())},
                {"time", tw(k("TransitionTime").c_str())},
                {"colortime", tw(k("UnrevealTime").c_str())}});
}

// The room the share button's tooltip takes at the screen's top right (the titles keep as much clear
// on either side).
constexpr double kShareTipRoom = 250;

// True when an application exists and its environment ranks at ENV_DEV or above. Without an
// application it answers false, so the debug overrides stay off.
bool isDevelopment() {
    auto app = qvl1100::APP();
    return app && app->env >= qvl1100::qvApplicationBase::ENV_DEV;
}

}  // namespace

// Development overrides of the unlocks and bonus amounts (globals of the developer tools).
platform::Value& debugHatchUnlockValues() {
    // The static lives as long as the program and is returned by reference, so whatever a tool
    // stores here is what buildBonusRows reads. Until a table is stored, the isTable test there
    // fails and the scene's own unlocks stand.
    static Value v;
    return v;
}
platform::Value& debugHatchBonusValues() {
    // Shared in the same way. The table stored here maps care, teamwork, enchanted or golden
    // straight to a number, not to a table holding an amount.
    static Value v;
    return v;
}

// Creates the parts ahead of time, so the show and fade methods below merely drive them. Those
// methods test their pointer first, so a part that is absent is skipped without an error.
void hatchscene::loadComponents() {
    auto& as = AS();
    // Without a critter the id is empty and the title below looks up the bare key "critTitle_".
    std::string critterId = critter ? critter->def["id"].toString("") : "";
    CongratText = comps::SparkleText::create(titleOptions(ui, L("hatchCongrats"), "CongratText", tw("CongratTextPositionX"),
                                                  tw("CongratTextPositionY")));
    // The creature's title carries its personality's word in every language: it stands alone,
    // clear of the share button's tooltip at the top right (a longer language's line is drawn
    // smaller).
    const double hatchedX = tw("YouHatchedTextPositionX");
    Value hatched = titleOptions(ui, util::formatv(L("hatch_creature"), L("critTitle_" + critterId)), "YouHatchedText", hatchedX,
                                 tw("YouHatchedTextPositionY"));
    // The widest line centred on hatchedX that stays on screen, less the tooltip's room on both
    // sides. With a screen from 0 to 1024 and hatchedX at 512, that is 2 * 512 - 2 * 250 = 524. An
    // off-centre title is measured against its nearer edge.
    hatched.set("maxwidth", 2 * std::min(hatchedX - as.screen.left, as.screen.right - hatchedX) - 2 * kShareTipRoom);
    YouHatchedText = comps::SparkleText::create(hatched);
    RevealBadge = comps::BadgeReveal::create(tbl({{"parent", objectValue(ui)},
                                                  {"x", tw("GradeBadgePositionX")},
                                                  {"y", tw("GradeBadgePositionY")},
                                                  {"egg", egg ? Value(egg) : Value()},
                                                  {"badge", hatchbadge["final"]["grade"].toString("AA")}}));
    HatchRewardText = comps::SparkleText::create(titleOptions(ui, L("hatch_hatch_reward"), "HatchRewardText",
                                                      tw("HatchRewardTextPositionX"), tw("HatchRewardTextPositionY")));
    RewardBanner = comps::RewardBanner::create(tbl({{"parent", objectValue(ui)},
                                                    {"x", tw("RewardBannerPositionX")},
                                                    {"y", tw("RewardBannerPositionY")},
                                                    {"color", tv("RewardBannerTextColor")},
                                                    {"unrevealcolor", tv("RewardBannerTextTransitionColor")},
                                                    {"hitcolor", tv("RewardBannerTextHitColor")},
                                                    {"time", tw("RewardBannerTransitionTime")},
                                                    {"colortime", tw("RewardBannerTextUnrevealTime")}}));
    BonusPanel = comps::BonusPanel::create(
        tbl({{"parent", objectValue(ui)}, {"x", tw("BonusPanelPositionX")}, {"y", tw("BonusPanelPositionY")}}));
    buildBonusRows();
    const std::string file = "art/global_assets/buttons/btn_continue.png";
    // The button belongs to the scene and its handler to the button, so a strong pointer in the
    // handler would form a cycle and keep the scene alive. The weak one is locked at each press.
    std::weak_ptr<hatchscene> weak = weakSelf();
    ContinueButton = popups::kit::GameButton::create(tbl({{"defaultFile", file},
                                                          {"overFile", file},
                                                          {"onRelease", platform::fn([weak](const platform::Args&) -> Value {
                                                               if (auto s = weak.lock()) s->onContinue();
                                                               return {};
                                                           })}}));
    if (ContinueButton) {
        ContinueButton->name = "continuebutton";
        ui->insert(ContinueButton);
        const auto& sc = as.screen;
        const double edge = ::data::models::tuning("edgeBuffer", 8);
        // Places the button by its centre in the lower right corner, two edge buffers in from the
        // right and one up from the bottom. For a 1024 by 768 screen at 0, 0, a 200 by 80 button
        // and a buffer of 8, the centre lands at 908, 720.
        ContinueButton->setPosition(sc.left + sc.width - ContinueButton->width() / 2 - 2 * edge,
                                    sc.top / 2 + sc.height - ContinueButton->height() / 2 - edge);
        // Transparent and disabled until fadeInContinueButton, so an unseen button cannot be
        // pressed while the sequence runs.
        ContinueButton->setAlpha(0);
        ContinueButton->setEnabled(false);
    }
    // Both bursts start out under ui and hidden. layerMember moves one into a particle layer and
    // shows it when it is due.
    rayHatchExplosion = comps::ExplodeRays::create(tbl({{"parent", objectValue(ui)}, {"x", 0}, {"y", 0},
                                                        {"timescale", tw("HatchRayBurstTimeScale")}}),
                                                   data::hatchbursttimeline());
    rayUnlockExplosion = comps::ExplodeRays::create(tbl({{"parent", objectValue(ui)}, {"x", 0}, {"y", 0},
                                                         {"timescale", tw("UnlockRayBurstTimeScale")}}),
                                                    data::unlockbursttimeline());
    // The beams fade to black at their far ends: added to the sky, black adds nothing.
    for (auto* r : {rayHatchExplosion.get(), rayUnlockExplosion.get()}) {
        // The list holds raw pointers taken from the shared ones, so a burst that could not be
        // created turns up here as null.
        if (!r || !r->group) continue;
        r->group->setVisible(false);
        for (auto& beam : r->shellRays)
            if (beam && beam->rect) beam->rect->setBlendMode("add");
    }
}

// Turns the hatch rewards into the ordered rows that getNextBonusContent deals out. Amounts of 50
// for care and 20 for golden give three rows: care 50, golden 20 and a total of 70. It rebuilds
// the list and the sum from scratch, so calling it again does not double anything.
void hatchscene::buildBonusRows() {
    if (isDevelopment()) {
        if (debugHatchUnlockValues().isTable()) unlocks = debugHatchUnlockValues();
        if (Value b = debugHatchBonusValues(); b.isTable()) {
            // Copies before overriding, because a Value shares its table: writing in place would
            // also change the rewards for any other holder of that table. Keys without a numeric
            // override keep their earned amount.
            hatchrewards = Value(hatchrewards.table()->deepCopy());
            for (const char* k : {"care", "teamwork", "enchanted", "golden"})
                if (b[k].isNumber()) hatchrewards.set(k, tbl({{"amount", b[k]}}));
        }
    }
    bonuses = Value(platform::Table::make());
    totalBonuseEarned = 0;
    struct Row {
        const char* key;
        const char* kind;
    };
    // The order here is the order in which the rows are presented. The hatch reward itself is not
    // among them; getHatchReward reads that separately.
    for (const Row& r : {Row{"care", "reward_care"}, Row{"teamwork", "reward_teamwork"},
                         Row{"enchanted", "reward_enchantedcastle"}, Row{"golden", "reward_goldenbed"}}) {
        const double amount = hatchrewards[r.key]["amount"].toNumber(0);
        // A missing bonus reads as 0, so it is dropped here just like one that earned nothing.
        if (amount <= 0) continue;
        Value row = tbl({{"reward", r.kind}, {"amount", amount}});
        // The care row also carries the final grade, in the field "badge"; the other rows have no
        // such field.
        if (std::string(r.key) == "care") row.set("badge", hatchbadge["final"]["grade"]);
        bonuses.table()->append(row);
        totalBonuseEarned += amount;
    }
    // The total row is added even when no bonus was earned, so the list is never empty and its
    // last entry is the total. getNextBonusContent depends on both when asked for the last row.
    bonuses.table()->append(tbl({{"reward", "reward_total"}, {"amount", totalBonuseEarned}}));
}

// ---- Titles, badge, banner ----

namespace {
// Fades a title to transparent over a fixed 500 and leaves its objects in place. A title that is
// already destroyed or has lost its group is passed over, as there is nothing left to animate.
void fadeTitle(const std::shared_ptr<comps::SparkleText>& t) {
    if (!t || t->destroyed() || !t->group) return;
    platform::TransitionOptions o;
    o.time = 500;
    platform::engine().transitions.to(t->group, {{"alpha", 0}}, std::move(o));
}
}  // namespace

void hatchscene::showCongratText(V opts) {
    const platform::seams::Options checked("hatch.showCongratText", opts);
    if (CongratText) CongratText->start(opts, player());
}
void hatchscene::showYouHatchedText(V opts) {
    const platform::seams::Options checked("hatch.showYouHatchedText", opts);
    if (YouHatchedText) YouHatchedText->start(opts, player());
}
void hatchscene::showHatchRewardText(V opts) {
    const platform::seams::Options checked("hatch.showHatchRewardText", opts);
    if (HatchRewardText) HatchRewardText->start(opts, player());
}
void hatchscene::fadeOutCongratText(V opts) {
    const platform::seams::Options checked("hatch.fadeOutCongratText", opts);
    fadeTitle(CongratText);
}
void hatchscene::fadeOutYouHatchedText(V opts) {
    const platform::seams::Options checked("hatch.fadeOutYouHatchedText", opts);
    fadeTitle(YouHatchedText);
}
void hatchscene::fadeOutHatchRewardText(V opts) {
    const platform::seams::Options checked("hatch.fadeOutHatchRewardText", opts);
    // This title goes through its own hide, which takes the caller's time, where the other two use
    // fadeTitle.
    if (HatchRewardText) HatchRewardText->hide(tbl({{"time", opts["time"].toNumber(500)}}));
}
void hatchscene::showBadge(V opts) {
    const platform::seams::Options checked("hatch.showBadge", opts);
    // The reveal plays (glow, rays, ring, particles, then the badge); `show` would jump to its end.
    if (RevealBadge) RevealBadge->start();
}
void hatchscene::hideBadge(V opts) {
    const platform::seams::Options checked("hatch.hideBadge", opts);
    if (RevealBadge) RevealBadge->hide(opts["time"].toNumber(300));
}
void hatchscene::enableExtendedGradeButton(V opts) {
    const platform::seams::Options checked("hatch.enableExtendedGradeButton", opts);
    if (RevealBadge) RevealBadge->enableButton();
}
void hatchscene::showRewardBanner(V opts) {
    const platform::seams::Options checked("hatch.showRewardBanner", opts);
    if (!RewardBanner) return;
    const Value time = tbl({{"time", opts["time"].toNumber(500)}});
    // Two ways in, chosen by the wipe option: a wipe transition or a plain fade. Both get the same
    // time, 500 unless the caller gives one.
    if (opts["wipe"].truthy()) RewardBanner->startWipeTransition(time);
    else RewardBanner->fadein(time);
}
void hatchscene::fadeOutRewardBanner(V opts) {
    const platform::seams::Options checked("hatch.fadeOutRewardBanner", opts);
    if (RewardBanner) RewardBanner->fadeout(tbl({{"time", opts["time"].toNumber(500)}}));
}
void hatchscene::setRewardTotal(double total) {
    if (RewardBanner) RewardBanner->setTotal(total);
}
void hatchscene::animateRewardTotal(V opts) {
    const platform::seams::Options checked("hatch.animateRewardTotal", opts);
    // Left-out options count as a total of 0, no hit and a time of 0.
    if (RewardBanner)
        RewardBanner->animateTotal(tbl({{"total", opts["total"].toNumber(0)}, {"hit", opts["hit"].truthy()}, {"time", opts["time"].toNumber(0)}}));
}
double hatchscene::getHatchReward() const { return hatchrewards["hatch"]["amount"].toNumber(0); }
double hatchscene::bannerTotal() const {
    if (!RewardBanner) return 0;
    // Prefers endTotal whenever it is set and falls back to rewardTotal otherwise. Without a
    // banner the answer is 0, which callers cannot tell from an empty total.
    return RewardBanner->endTotal ? *RewardBanner->endTotal : RewardBanner->rewardTotal;
}
void hatchscene::showBonusPanel(V opts) {
    const platform::seams::Options checked("hatch.showBonusPanel", opts);
    if (BonusPanel) BonusPanel->fadein(opts["time"].toNumber(500));
}
void hatchscene::fadeOutBonusPanel(V opts) {
    const platform::seams::Options checked("hatch.fadeOutBonusPanel", opts);
    if (BonusPanel) BonusPanel->fadeout(opts["time"].toNumber(500));
}
void hatchscene::setBonusPanelContent(V row) {
    // Ignores anything but a table, so the nil that getNextBonusContent returns past the end
    // leaves the panel as it was.
    if (BonusPanel && row.isTable()) BonusPanel->setContent(row);
}

// ---- Rows and coins ----

Value hatchscene::getNextBonusContent(bool lastInstead) {
    // Rows are numbered from 1, so an index equal to the length is still valid. With three rows,
    // index 3 gives the total and index 4 gives nil.
    const int n = static_cast<int>(bonuses.length());
    if (BonusContentIndex > n) return {};
    // Asking for the last row returns the total but still moves the index on by just one; it does
    // not jump to the end of the list.
    Value row = lastInstead ? bonuses[n] : bonuses[BonusContentIndex];
    ++BonusContentIndex;
    return row;
}

void hatchscene::animateCoinsToTotal(V row) {
    // The total row sends no coins: its amount is the sum of rows that have flown theirs already,
    // and flying it too would count the bonuses twice on the banner.
    if (destroyed_ || !row.isTable() || !row["amount"].isNumber() || row["reward"] == Value("reward_total")) return;
    const double amount = row["amount"].toNumber();
    std::weak_ptr<hatchscene> weak = weakSelf();
    // The handle's name includes the reward, so the pending delays of different rows are stored
    // side by side and do not replace each other.
    timerHandles["animateCoinsToTotalDelay" + row["reward"].toString("")] =
        platform::engine().timers.performWithDelay(tw("RewardBannerBonusCoinFlyDelay"), [weak, amount](const Value&) {
            if (auto s = weak.lock(); s && !s->destroyed()) s->FlyCoinsToCounter(amount);
        });
}

// Sends one row's amount from the bonus panel to the banner, split over a flight of coins. Some
// coins carry a share and fly, the rest only decorate. The shares sit in coinplaneinfo under the
// emitter's name, where the repeated spawn calls pick them up one by one.
void hatchscene::FlyCoinsToCounter(double total) {
    auto l = layer(7);
    if (destroyed_ || !l) return;
    const auto from = BonusPanel ? BonusPanel->getEmitPosition() : platform::Point{AS().w50, AS().h85};
    const auto to = RewardBanner ? RewardBanner->getTargetPosition() : platform::Point{AS().w50, AS().h20};
    // The panel and banner positions are in content coordinates, while the coins live inside layer
    // 7's group, so both ends are converted to that group's space first.
    const auto start = l->group()->contentToLocal(from.x, from.y), target = l->group()->contentToLocal(to.x, to.y);
    ++coinplanecount;
    // The running number gives each flight its own entry and timer handle, so a second flight
    // started during the first does not overwrite its shares.
    const std::string emitter = "emitter_flycoins_" + std::to_string(coinplanecount);
    const int count = static_cast<int>(tw("FlyCoinsCount")), carriers = count - static_cast<int>(tw("FlyCoinsNoFlyCount"));
    Flight flight;
    flight.total = total;
    // Each carrier gets a whole number of coins and the first also takes the remainder, so the
    // shares add up to the total. With 103 coins on 10 carriers, whole is 10 and the first carries
    // 13. With 7 coins on 10 carriers, whole is 0 and the first carries all 7.
    const double whole = std::floor(total / carriers);
    for (int i = 0; i < carriers; ++i) flight.planes.push_back(whole);
    if (carriers > 0) flight.planes[0] += total - whole * carriers;
    coinplaneinfo[emitter] = flight;
    // Start delay and speed are drawn once for the flight and shared by its coins, while angle,
    // force and gravity are drawn anew for each coin.
    const double delay = randRange(tw("FlyCoinsStartMin"), tw("FlyCoinsStartMax"));
    const double speed = randRange(tw("FlyCoinsVelocityMin"), tw("FlyCoinsVelocityMax"));
    std::weak_ptr<hatchscene> weak = weakSelf();
    auto spawn = [weak, emitter, start, target, delay, speed](const Value&) {
        // Runs from a timer, so the scene or its layer may be gone by now; both are looked up
        // again at each coin.
        auto s = weak.lock();
        if (!s || s->destroyed()) return;
        auto lay = s->layer(7);
        if (!lay) return;
        const double angle = randRange(tw("FlyCoinsAngleMin"), tw("FlyCoinsAngleMax")) * M_PI / 180;
        const double force = randRange(tw("FlyCoinsForceMin"), tw("FlyCoinsForceMax"));
        auto coin = fx::partspincoin::create(tbl({{"x", start.x},
                                                  {"y", start.y},
                                                  {"vx", std::cos(angle) * force},
                                                  {"vy", std::sin(angle) * force},
                                                  {"gravity", randRange(tw("FlyCoinsGravityMin"), tw("FlyCoinsGravityMax"))},
                                                  {"pargs", tbl({{"notouch", true},
                                                                 {"scale", tw("FlyCoinsInitialScale")},
                                                                 {"scaleVelocityMin", tw("FlyCoinsScaleVelocityMin")},
                                                                 {"scaleVelocityMax", tw("FlyCoinsScaleVelocityMax")},
                                                                 {"noscaleduringfollow", true},
                                                                 {"spinsetting", "custom"},
                                                                 {"spinspeed", tw("VFXCoinSpinSpeed")},
                                                                 {"flytarget", tbl({{"x", target.x}, {"y", target.y}})},
                                                                 {"flystart", delay},
                                                                 {"flyvelocity", speed}})}}));
        auto& f = s->coinplaneinfo[emitter];
        // spawned is the number, counted from 1, of the coin being made, hence the minus one for
        // the index. Once the shares are used up, the remaining coins fall through to the branch
        // that does not fly.
        if (f.spawned <= static_cast<int>(f.planes.size())) {
            coin->flyCoins = f.planes[static_cast<size_t>(f.spawned - 1)];
            ++f.spawned;
        } else {
            coin->cancelFly();  // it only falls and bounces
        }
        // A share reaches the banner whether its coin arrives or is destroyed on the way, so
        // clearing the particles early does not lose part of the total. Arrival plays the hit and
        // the animated count.
        coin->report = [weak](fx::partspincoin& c, const std::string& what) {
            auto sc = weak.lock();
            if (!sc || sc->destroyed()) return;
            if (c.flyCoins > 0 && (what == "arrived" || what == "destroy")) {
                if (sc->RewardBanner && what == "arrived")
                    sc->RewardBanner->animateTotal(tbl({{"total", c.flyCoins}, {"hit", true}, {"time", tw("RewardBannerTextAnimateTime")}}));
                else if (sc->RewardBanner)  // at once, and kept by a count under way
                    sc->RewardBanner->animateTotal(tbl({{"total", c.flyCoins}, {"hit", false}, {"time", 1}}));
                // Marks the share as delivered. A coin that has arrived and is destroyed
                // afterwards fails the test above, so its share is not handed over twice.
                c.flyCoins = 0;
                return;
            }
            if (what == "settle") sc->shrinkAway(c);
        };
        lay->add(coin);
    };
    spawn(Value());  // the first coin at once, the others one a rate apart
    if (count > 1) timerHandles[emitter] = platform::engine().timers.performWithDelay(tw("FlyCoinsRate"), spawn, count - 1);
}

// Retires a coin that has come to rest: it shrinks to a tenth and dies when the transition
// completes. Coin and scene are held weakly, since either can go away during those 300.
void hatchscene::shrinkAway(fx::partspincoin& coin) {
    std::weak_ptr<hatchscene> weak = weakSelf();
    std::weak_ptr<fx::partspincoin> wc = std::static_pointer_cast<fx::partspincoin>(coin.shared_from_this());
    platform::TransitionOptions t;
    t.time = 300;
    t.onComplete = [weak, wc](const platform::TweenablePtr&) {
        auto s = weak.lock();
        if (auto c = wc.lock(); c && s && !s->destroyed()) c->die();
    };
    if (auto g = coin.group()) platform::engine().transitions.to(g, {{"xScale", 0.1}, {"yScale", 0.1}}, std::move(t));
}

void hatchscene::rewardCoin(V optsIn) {
    const platform::seams::Options checked("hatch.rewardCoin", optsIn);
    // When queued takes the call, nothing more happens here. doHatchExplosion and
    // doUnlockExplosion open with the same test.
    if (queued("rewardCoin", Value(), optsIn)) return;
    // Gives the lookups below a table to read when no options were passed. The count then defaults
    // to 0 and the call ends without a coin.
    Value opts = optsIn.isTable() ? optsIn : Value(platform::Table::make());
    const int count = static_cast<int>(opts["count"].toNumber(0));
    auto l = layer(static_cast<int>(opts["layer"].toNumber(4)));
    if (count <= 0 || destroyed_ || !l) return;
    auto& as = AS();
    // The default origin sits 160 below mid-height, shifted by a tenth of the screen's top offset.
    // With a height of 768 and a top of -40 that is 384 + 160 + 4 = 548. A display object passed
    // as target replaces it with that object's own origin.
    platform::Point origin{as.w50, as.height / 2 + 160 - as.screen.top * 0.1};
    if (auto t = opts["target"].as<platform::DisplayObject>()) origin = t->localToContent(0, 0);
    const auto at = l->group()->contentToLocal(origin.x, origin.y);
    std::weak_ptr<hatchscene> weak = weakSelf();
    auto spawn = [weak, at, l](const Value&) {
        auto s = weak.lock();
        if (!s || s->destroyed()) return;
        const double angle = randRange(tw("HatchCoinsAngleMin"), tw("HatchCoinsAngleMax")) * M_PI / 180;
        const double force = randRange(tw("HatchCoinsForceMin"), tw("HatchCoinsForceMax"));
        auto coin = fx::partspincoin::create(
            tbl({{"x", at.x + randRange(tw("HatchCoinsSpawnAreaXMin"), tw("HatchCoinsSpawnAreaXMax"))},
                 {"y", at.y + randRange(tw("HatchCoinsSpawnAreaYMin"), tw("HatchCoinsSpawnAreaYMax"))},
                 {"vx", std::cos(angle) * force},
                 {"vy", std::sin(angle) * force},
                 {"gravity", randRange(tw("HatchCoinsGravityMin"), tw("HatchCoinsGravityMax"))},
                 {"pargs", tbl({{"notouch", true},
                                {"grounddampening", tw("HatchCoinsGroundDampening")},
                                {"dampx", tw("HatchCoinsBounceDampeningX")},
                                {"dampy", tw("HatchCoinsBounceDampeningY")},
                                {"spinsetting", "custom"},
                                {"spinspeed", tw("VFXCoinSpinSpeed")}})}}));
        // These coins carry no share of any amount, so the banner is not involved; the report only
        // clears them away once they settle.
        coin->report = [weak](fx::partspincoin& c, const std::string& what) {
            auto sc = weak.lock();
            if (sc && !sc->destroyed() && what == "settle") sc->shrinkAway(c);
        };
        if (auto& audio = addons::addonAudio::service()) audio->play("coinpickup");
        l->add(coin);
    };
    const int rate = static_cast<int>(tw("HatchCoinsRate"));
    spawn(Value());
    // The direct call above made the first coin, so the timer makes the remaining count - 1. A
    // count of 5 gives one now and four from the timer.
    if (count > 1) timerHandles["rewardCoin"] = platform::engine().timers.performWithDelay(rate, spawn, count - 1);
}

// ---- Unlocks ----

Value hatchscene::getNextUnlock() {
    // Walks the list from UnlockIndex, counted from 1, until an unlock can be shown. The index
    // moves on before the checks, so a skipped entry is not tried again and the loop ends. Nil
    // means that no showable unlock is left.
    while (unlocks.isTable() && UnlockIndex <= static_cast<int>(unlocks.length())) {
        const std::string id = unlocks[UnlockIndex].toString("");
        ++UnlockIndex;
        const std::string type = ::data::stats::stattables::getEggType(id);
        Value icon = type.empty() ? Value() : ::data::icons::getEggIcon(type);
        auto frame = icon.isTable() ? art::getFrameIndex(art::eggIconTable(), icon["img"].toString()) : std::nullopt;
        if (type.empty() || !frame) {
            // Only egg-type products with an icon can be shown.
            Log::warn("hatchscene:getNextUnlock() - skipped unlock {}: no egg type or icon", id);
            continue;
        }
        // The record serves two readers: createUnlockItem takes the picture from imagesheet and
        // frames, and setUnlockContent takes the panel's text from loc.
        return tbl({{"id", id},
                    {"type", type},
                    {"imagesheet", tbl({{"filename", "art/iap/iapeggs"}})},
                    {"frames", platform::arr({*frame})},
                    {"loc", L(type + "EggType")}});
    }
    return {};
}

// Replaces the unlock picture. The previous one is removed before the record is looked at, so
// calling this with nil simply clears it.
void hatchscene::createUnlockItem(V record) {
    if (destroyed_) return;
    if (unlockedegg) {
        for (auto it = displayList.begin(); it != displayList.end(); ++it)
            if (it->second == unlockedegg) {
                // Erasing invalidates the iterator, so the loop has to stop right here.
                displayList.erase(it);
                break;
            }
        cancelObjectTransitions(unlockedegg);
        // updateLists is keyed by the object's address, so the entry must go while the pointer is
        // still held; later it would name an object that no longer exists.
        updateLists.erase(unlockedegg.get());
        unlockedegg->removeSelf();
        unlockedegg = nullptr;
    }
    if (!record.isTable()) return;
    platform::ImageObjectPtr pic;
    // A file name in "fn" takes precedence over the sheet. Otherwise the first entry of frames
    // selects the image, with frame 1 as the default.
    if (record["fn"].isString()) pic = platform::display::newImage(ui, record["fn"].str());
    else if (auto sheet = art::newSheet(record["imagesheet"]["filename"].toString("art/iap/iapeggs")))
        pic = platform::display::newImage(ui, sheet, static_cast<int>(record["frames"][1].toNumber(1)));
    if (!pic) return;
    pic->setScale(0.7, 0.7);
    pic->userData().set("eggName", "unlockegg");
    pic->userData().set("eggObjectType", "image");
    // The picture starts transparent and nothing in this method fades it in; it is registered
    // below as "unlockegg" for whatever animates it.
    pic->setAlpha(0);
    pic->setPosition(AS().w50, AS().h50);
    pic->toFront();
    unlockedegg = pic;
    AddToDisplayList("unlockegg", pic);
}

void hatchscene::setUnlockContent(V record) {
    if (BonusPanel && record.isTable()) BonusPanel->setContent(tbl({{"text", record["loc"]}}));
}

// ---- Bursts, particles, button ----

void hatchscene::layerMember(int n, const std::shared_ptr<comps::ExplodeRays>& rays) {
    auto l = layer(n);
    // Checked before anything is moved, so a missing layer leaves the burst hidden where it was.
    // Once inserted, the group belongs to the layer, and it is made visible before its timeline
    // starts.
    if (!l || !rays || !rays->group) return;
    l->group()->insert(rays->group);
    rays->group->setVisible(true);
    rays->start();
}

void hatchscene::doHatchExplosion(V opts) {
    const platform::seams::Options checked("hatch.doHatchExplosion", opts);
    if (queued("doHatchExplosion", Value(), opts)) return;
    layerMember(static_cast<int>(opts["layer"].toNumber(4)), rayHatchExplosion);
}

void hatchscene::doUnlockExplosion(V opts) {
    const platform::seams::Options checked("hatch.doUnlockExplosion", opts);
    if (queued("doUnlockExplosion", Value(), opts)) return;
    layerMember(static_cast<int>(opts["layer"].toNumber(4)), rayUnlockExplosion);
}

void hatchscene::clearLayerParticles(double n) {
    auto l = layer(static_cast<int>(n));
    // Layers are numbered from 1, so 0 or a negative number does nothing.
    if (n < 1 || !l) return;
    l->destroyAllParticles({}, true);
}

void hatchscene::fadeInContinueButton(V opts) {
    const platform::seams::Options checked("hatch.fadeInContinueButton", opts);
    if (!ContinueButton || destroyed_) return;
    // The event decides what a press will do. Left out, it is empty, and onContinue ignores
    // presses although the button looks active.
    continueEvent = opts["event"].toString("");
    // Enabled before the fade begins, so a press during the 300 of fading in already counts.
    ContinueButton->setEnabled(true);
    ContinueButton->setVisible(true);
    platform::TransitionOptions t;
    t.time = 300;
    platform::engine().transitions.to(std::static_pointer_cast<platform::Tweenable>(ContinueButton), {{"alpha", 1}}, std::move(t));
}

void hatchscene::fadeOutContinueButton(V opts) {
    const platform::seams::Options checked("hatch.fadeOutContinueButton", opts);
    if (!ContinueButton || destroyed_) return;
    // Unless the caller names a new event, this clears the old one. Together with disabling the
    // button at once, it keeps a press during the fade from continuing a second time.
    continueEvent = opts["event"].toString("");
    ContinueButton->setEnabled(false);
    platform::TransitionOptions t;
    t.time = opts["time"].toNumber(300);
    platform::engine().transitions.to(std::static_pointer_cast<platform::Tweenable>(ContinueButton), {{"alpha", 0}}, std::move(t));
}

Value hatchscene::getHideObjList() const { return Value(platform::Table::make()); }

// Raises the stored event on the host's player and, for kContinueEvent, then finishes the hatch.
// Other events stay stored, so the button can raise them again while it is enabled.
void hatchscene::onContinue() {
    if (destroyed_ || continueEvent.empty()) return;
    // The finish destroys the dialog, this scene and the button inside this handler: hold the
    // scene, and do nothing after the call.
    auto keep = shared_from_this();
    HatchHost* h = host_;
    // A copy, because the member is cleared on the next line and the handlers of the raised event
    // may set it anew, while the comparison after raiseEvent still needs the event that was
    // pressed.
    const std::string ev = continueEvent;
    if (ev == kContinueEvent) continueEvent.clear();  // a second press in the same frame finds nothing
    if (!h) return;
    // A missing player skips just the event; the finish below still runs.
    if (auto p = h->getPlayer()) p->raiseEvent(ev);
    if (ev == kContinueEvent) {
        // Counted before the call, since nothing may follow finishHatch.
        ++finishCalls;
        h->finishHatch();
    }
}

}  // namespace hatch

/*
 * Shows accepted invites as a bar with reward tiers, and pays each tier when the fill reaches it.
 * `init` checks the tuned tiers, builds the pictures and draws the stored progress without paying;
 * if the check fails, `usable` stays false and the meter remains idle. After the entry transition
 * `update` runs as an updater: it moves the fill towards the accepted count, and `setProgress`
 * hands newly reached tiers to `unlockReward`. Payment happens there at once, while the dialog is
 * queued in the session and opens only when the fill and spinners have been still for a while.
 */
#include "game/comps/meters/RewardMeter.h"

#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "game/context.h"
#include "game/services/hudCommon.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/widgets/popups/base.h"
#include "game/widgets/popups/toolkit.h"
#include "game/util/datatable.h"
#include "game/util/l10n.h"
#include "platform/core/engine.h"

namespace comps {

using platform::tbl;
using platform::Value;
namespace disp = platform::display;

namespace {

Value meterData() {
    static Value data;
    // Loaded once and shared by all meters; a load that gave no table is tried again on the next
    // call.
    if (!data.isTable()) data = util::loadDataTable("data.rewardMeter").data;
    return data;
}

double nowSeconds() { return platform::engine().clock.platformMs() / 1000; }

}  // namespace

Value RewardMeter::rewardIconSheet() { return meterData()["REWARD_ICON_SHEET"]; }
Value RewardMeter::rewardIconFrames() { return meterData()["REWARD_ICON_FRAMES"]; }

// Accepts the whole list or nothing, so no tier is paid from a partly bad table. The result is
// built from new tables, so a field added later, such as `useAlternate`, does not end up in the
// tuning data.
std::optional<Value> RewardMeter::checkedTiers(const Value& list) {
    // `markerX` divides by the tier count less one, so a single tier could not be placed.
    if (!list.isTable() || list.length() < 2) {
        Log::error("RewardMeter: REWARD_TIERS needs at least two tiers; the meter pays nothing");
        return std::nullopt;
    }
    Value out = platform::arr({});
    double previous = 0;
    for (size_t i = 1; i <= list.length(); ++i) {
        Value t = list[static_cast<int>(i)];
        auto invites = t.isTable() ? hud::boundedNumber(t["invites"], 1, 1e6) : std::nullopt;
        // Counts must rise strictly: 1, 3, 6 passes, while 1, 3, 3 fails at tier 3.
        // `inviteNumToPixel` divides by the difference between neighbouring counts, which must
        // therefore not be zero.
        if (!invites || *invites != std::floor(*invites) || *invites <= previous) {
            Log::error("RewardMeter: REWARD_TIERS tier {} has no whole invites above the tier before; the meter pays nothing", i);
            return std::nullopt;
        }
        previous = *invites;
        Value copy = tbl({{"invites", *invites}});
        for (const char* k : {"coins", "altCoins"}) {
            if (t[k].isNil()) continue;
            auto c = hud::boundedNumber(t[k], 0, 1e9);
            if (!c) {
                Log::error("RewardMeter: REWARD_TIERS tier {} has a bad {}; the meter pays nothing", i, k);
                return std::nullopt;
            }
            copy.set(k, std::floor(*c));
        }
        if (t["reward"].isString()) {
            // `init` picks the reward's picture by this frame number, so a name without one is
            // refused here.
            if (!rewardIconFrames()[t["reward"].str()].isNumber()) {
                Log::error("RewardMeter: REWARD_TIERS tier {} names an unknown reward; the meter pays nothing", i);
                return std::nullopt;
            }
            copy.set("reward", t["reward"]);
        }
        out.set(static_cast<int>(i), copy);
    }
    return out;
}

double RewardMeter::lastInvites() const { return tiers[static_cast<int>(tiers.length())]["invites"].toNumber(1); }

// Spaces the markers evenly whatever their invite counts, measured from the meter's centre. With
// an inner width of 600, both offsets at 50 and three tiers, they lie at -250, 0 and 250.
double RewardMeter::markerX(size_t i) const {
    const double w = innerW();
    const double n = static_cast<double>(tiers.length());
    return FIRST_MARKER_OFFSET + (w - LAST_MARKER_OFFSET - FIRST_MARKER_OFFSET) * (static_cast<double>(i) - 1) / (n - 1) - w / 2;
}

// Interpolates between neighbouring markers, measured from the bar's left edge, since equal
// spacing makes an invite worth a different width in each section. With counts 1, 3, 6 and markers
// at 50, 300 and 550, two invites give 50 + 250 * 1 / 2 = 175. The last count gives the full
// `WIDTH`, beyond its marker.
double RewardMeter::inviteNumToPixel(double n) const {
    if (n <= 0) return MIN_FILL_OFFSET;
    if (n == lastInvites()) return WIDTH;
    double px = 0, pn = 0, prevPx = MIN_FILL_OFFSET;
    for (size_t i = 1; i <= tiers.length(); ++i) {
        const double inv = tiers[static_cast<int>(i)]["invites"].toNumber();
        const double p = markerX(i) + innerW() / 2;
        if (inv >= n) return prevPx + (p - prevPx) * (n - pn) / (inv - pn);
        pn = inv, prevPx = p, px = p;
    }
    return px;  // beyond the last tier: no caller asks
}

// The inverse of `inviteNumToPixel`: in the same example, pixel 175 gives 1 + 2 * 125 / 250 = 2.
// Everything past the last marker counts as the last tier.
double RewardMeter::pixelToInviteNum(double x) const {
    if (x <= MIN_FILL_OFFSET) return 0;
    if (x == WIDTH) return lastInvites();
    double pn = 0, prevPx = MIN_FILL_OFFSET;
    for (size_t i = 1; i <= tiers.length(); ++i) {
        const double inv = tiers[static_cast<int>(i)]["invites"].toNumber();
        const double p = markerX(i) + innerW() / 2;
        if (p >= x) return pn + (inv - pn) * (x - prevPx) / (p - prevPx);
        pn = inv, prevPx = p;
    }
    return lastInvites();
}

void RewardMeter::init(const Value& options) {
    qvl1000::qvSpriteBase::init(options);
    auto g = group();
    auto board = disp::newImage(g, METER_BACKGROUND);
    // A stand-in board (art missing) keeps the designed size.
    if (board->width() > FIRST_MARKER_OFFSET + LAST_MARKER_OFFSET + 2 * OUTLINE_WIDTH) {
        WIDTH = board->width() - OUTLINE_WIDTH;
        HEIGHT = board->height() - OUTLINE_WIDTH;
    }
    auto checked = checkedTiers(data::models::tuningValue("REWARD_TIERS"));
    // Only the board is shown then; `usable` is still false, which makes `setProgress` and
    // `update` return early.
    if (!checked) return;
    tiers = *checked;
    usable = true;
    const double w = innerW(), h = innerH();
    // The bar's capsule: one mask, centred on the meter, over the fill and the markers (a mask
    // lies at the middle of a rectangle's box, so each is moved back to the meter's centre).
    for (size_t i = 1; i <= tiers.length(); ++i) {
        auto m = disp::newRect(g, markerX(i), 0, MARKER_WIDTH, h);
        m->setFillColor(0.45, 0.3, 0.18);
        if (auto mask = disp::newMask(METER_MASK)) {
            mask->x = -markerX(i);
            m->setMask(mask);
        }
    }
    fill = disp::newRect(g, -w / 2, 0, w, h);
    fill->setAnchorX(0);
    fill->setFillColor(0.42, 0.8, 0.47);
    fill->name = "fill";
    if (auto mask = disp::newMask(METER_MASK)) fill->setMask(mask);
    spinners = disp::newGroup(g);
    Value sheetOpts = rewardIconSheet();
    auto sheet = disp::newImageSheet("art/menus/referral/RewardsSpriteSheet.png", sheetOpts);
    auto locked = disp::newImageSheet("art/menus/referral/RewardsSpriteSheetLocked.png", sheetOpts);
    const double last = lastInvites();
    std::weak_ptr<RewardMeter> weak = std::static_pointer_cast<RewardMeter>(shared_from_this());
    for (size_t i = 1; i <= tiers.length(); ++i) {
        Value t = tiers[static_cast<int>(i)];
        const double x = markerX(i);
        // Eight dark copies shifted by 3 around the number form its outline. The light number has
        // to be added after them to lie on top.
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                if (!dx && !dy) continue;
                auto o = disp::newText(g, t["invites"].toString(), x + dx * 3, HEIGHT / 2 + TEXT_Y_OFFSET + dy * 3,
                                       "native.systemFontBold", 30);
                o->setFillColor(0.2, 0.12, 0.05);
            }
        auto num = disp::newText(g, t["invites"].toString(), x, HEIGHT / 2 + TEXT_Y_OFFSET, "native.systemFontBold", 30);
        num->setFillColor(1, 0.93, 0.6);
        Reward r;
        r.group = disp::newGroup(g);
        r.group->setPosition(x, 0);
        r.tier = t;
        // The share of the last tier's count at which this one unlocks: counts 1, 3, 6 give about
        // 0.167, 0.5 and 1.
        r.ratio = t["invites"].toNumber() / last;
        const bool castle = t["reward"].toString("") == kCastle;
        std::vector<platform::DisplayObjectPtr> on, off;
        // A castle tier shows no coin picture even if it has coins, though `unlockReward` still
        // pays them.
        if (t["coins"].isNumber() && !castle) {
            const bool withReward = t["reward"].isString();
            auto a = disp::newImage(r.group, withReward ? "art/menus/referral/CoinBag.png" : "art/global_assets/icon/icon_coin.png");
            auto b = disp::newImage(r.group, withReward ? "art/menus/referral/CoinBagLocked.png" : "art/menus/referral/CoinLocked.png");
            for (auto& p : {a, b}) {
                p->setPosition(5, withReward ? COIN_OFFSET_Y : 0);
                if (withReward) p->setScale(COIN_SCALE, COIN_SCALE);
            }
            on.push_back(a), off.push_back(b);
        }
        if (t["reward"].isString()) {
            const int frame = static_cast<int>(rewardIconFrames()[t["reward"].str()].toNumber(1));
            if (sheet) on.push_back(disp::newImage(r.group, sheet, frame));
            if (locked) off.push_back(disp::newImage(r.group, locked, frame));
        }
        // The castle is scaled to the meter's height; the test avoids a division by zero when its
        // picture has no height.
        if (castle && r.group->contentHeight() > 0) {
            const double s = HEIGHT / r.group->contentHeight();
            r.group->setScale(s, s);
        }
        // Just the unlocked set starts visible. `setProgress` flips every picture of a tier, which
        // swaps the two sets only as long as they start out opposite.
        for (auto& p : off) p->setVisible(false);
        r.pictures = on;
        r.pictures.insert(r.pictures.end(), off.begin(), off.end());
        const size_t index = rewards.size();
        // The listener keeps an index and a weak pointer: `rewards` can move its elements as it
        // grows, and the meter can be gone when a touch arrives.
        r.group->addEventListener("touch", [weak, index](const Value& e) -> Value {
            auto s = weak.lock();
            if (s && e["phase"].toString("") == "began" && !s->dialogOpen && index < s->rewards.size())
                s->openRewardDialog(s->rewards[index].tier, 0);
            return true;
        });
        rewards.push_back(std::move(r));
    }
    auto user = data::models::sessionUser();
    // Draws the progress stored on the user; tiers reached before were paid then, so this call
    // must not pay.
    setProgress(user ? user->data["rewardMeterPercentage"].toNumber(0) : 0, false);
    Value session = data::models::appSession();
    // Set once per session as the baseline for the coins per invited friend, so `update` pays only
    // for invites accepted after it.
    if (session["lastNumAcceptedInvites"].isNil() && user)
        session.set("lastNumAcceptedInvites", static_cast<double>(user->countAcceptedInvites()));
}

void RewardMeter::onTransitionInDone() {
    if (auto app = game::context()) app->addUpdater(std::dynamic_pointer_cast<qvl1000::qvUpdater>(shared_from_this()));
}

void RewardMeter::setProgress(double f, bool pay) {
    if (!usable) return;
    // The target passes 1 once there are more invites than the last tier needs: 9 against 6 gives
    // 1.5.
    f = std::clamp(f, 0.0, 1.0);
    if (fill) {
        const double width = std::max(0.0, progressToPixel(f));
        fill->setWidth(width);
        // The fill grows from its left edge, so its centre moves and the mask has to be shifted
        // back to the meter's centre. At an inner width of 600 and a fill of 200 the centre is at
        // -200 and the mask goes to +200.
        if (fill->mask()) fill->mask()->x = (innerW() - width) / 2;
    }
    const bool first = firstProgress_ || !pay;
    firstProgress_ = false;
    for (auto& r : rewards) {
        // The small tolerance lets a fraction that rounding left just short still unlock its tier:
        // for a ratio of 0.5, 0.49995 is enough and 0.4998 is not.
        const bool lock = f <= r.ratio - 0.0001;
        if (lock == r.locked) continue;
        if (first && !lock) continue;  // the first call only locks the tiers above the fraction
        for (auto& p : r.pictures) p->setVisible(!p->isVisible());
        r.locked = lock;
        if (!lock) unlockReward(r);
    }
}

bool RewardMeter::isAnimating() const {
    auto user = data::models::sessionUser();
    if (!usable || !user) return false;
    const double target = std::min(1.0, static_cast<double>(user->countAcceptedInvites()) / (lastInvites() + 1));
    return target > user->data["rewardMeterPercentage"].toNumber(0) || !spinnerList.empty();
}

// Starts the spinner, then gives the reward and queues its dialog. Without a user the spinner is
// all that happens.
void RewardMeter::unlockReward(Reward& r) {
    Value t = r.tier;
    const bool castle = t["reward"].toString("") == kCastle;
    auto spin = std::make_shared<Spinner>();
    spin->image = disp::newImage(spinners, "art/global_assets/animation/vfx_spinner.png");
    spin->image->setPosition(r.group->x(), r.group->y());
    spin->image->setScale(SPINNER_SCALE, SPINNER_SCALE);
    spin->image->setAlpha(0);
    spinnerList.push_back(spin);
    auto& tr = platform::engine().transitions;
    platform::TransitionOptions in;
    in.time = SPINNER_FADE_TIME;
    tr.to(spin->image, {{"alpha", 1}}, in);
    std::weak_ptr<Spinner> ws = spin;
    // A weak pointer, because `teardown` clears the spinner list and the timer may fire later. The
    // callback only starts the fade and clears `active`; `update` removes the image.
    platform::engine().timers.performWithDelay(castle ? CASTLE_SPINNER_DURATION : SPINNER_DURATION, [ws, castle](const Value&) {
        auto s = ws.lock();
        if (!s || !s->image) return;
        if (!castle) popups::kit::playSound("coinpickup");
        platform::TransitionOptions out;
        out.time = SPINNER_FADE_TIME;
        platform::engine().transitions.to(s->image, {{"alpha", 0}}, out);
        s->active = false;
    });
    auto user = data::models::sessionUser();
    if (!user) return;
    const std::string reward = t["reward"].toString("");
    // Must be asked before `unlockItem` below, or the item just given would count as already
    // owned. An owned item pays `altCoins` in place of `coins`, or nothing if the tier has none.
    const bool alt = !reward.empty() && user->isItemUnlocked(reward);
    t.set("useAlternate", alt);
    if (!reward.empty()) Log::debug("Referral system is unlocking {}", reward);
    else Log::debug("Referral system is unlocking {} coins", t["coins"].toNumber(0));
    if (!reward.empty()) user->unlockItem(reward);
    const double coins = alt ? t["altCoins"].toNumber(0) : t["coins"].toNumber(0);
    if (coins > 0) user->adjustCoins(tbl({{"coins", coins}, {"noevent", true}}));
    // Saved before the dialog is even queued, so the payment doesn't depend on the player seeing
    // it.
    hud::saveUserNow();
    Value session = data::models::appSession();
    if (!session["unlockedRewards"].isTable()) session.set("unlockedRewards", platform::arr({}));
    session["unlockedRewards"].table()->append(t);
}

// Only describes a reward and pays nothing. Without a tier table it builds one with 0 invites,
// which counts as unlocked for any accepted number and shows just the `coins` passed in; with a
// tier table that argument is unused.
void RewardMeter::openRewardDialog(const Value& tierIn, double coins) {
    Value tier = tierIn.isTable() ? tierIn : tbl({{"invites", 0}, {"coins", coins}});
    auto user = data::models::sessionUser();
    const double accepted = user && user->data["acceptedInvites"].isTable() ? static_cast<double>(user->data["acceptedInvites"].length()) : 0;
    const double invites = tier["invites"].toNumber(0);
    Value rewardsList = platform::arr({tbl({{"item", "coins"}, {"quantity", tier["coins"].toNumber(0)}})});
    if (tier["reward"].isString()) rewardsList.table()->append(tbl({{"item", tier["reward"]}, {"quantity", 1}}));
    std::string body, signature;
    if (invites <= accepted) {
        signature = L("REWARD_UNLOCKED_DIALOG_SIGNATURE_TEXT");
        body = L(data::models::tuningValue("REWARD_UNLOCKED_TEXT")[tier["invites"].toString()].toString("REWARD_UNLOCKED_TEXT"));
        // `unlockReward` set this mark when the item was already owned; the dialog then shows the
        // alternate coins alone, without the item.
        if (tier["reward"].isString() && tier["useAlternate"].truthy()) {
            body += " " + util::formatv(L("REWARD_ALT_DIALOG_TEXT"),
                                            L(data::models::tuningValue("REWARD_ALTERNATE_NAMES")[tier["reward"].str()].toString("")));
            rewardsList = platform::arr({tbl({{"item", "coins"}, {"quantity", tier["altCoins"].toNumber(0)}})});
        }
    } else {
        body = util::formatv(L(invites == 1 ? "REWARD_SINGULAR_LOCKED_DIALOG_TEXT" : "REWARD_PLURAL_LOCKED_DIALOG_TEXT"),
                                 static_cast<long long>(invites));
    }
    Value group = tbl({{"reward1", rewardsList[1]}});
    if (rewardsList.length() > 1) group.set("reward2", rewardsList[2]);
    std::weak_ptr<RewardMeter> weak = std::static_pointer_cast<RewardMeter>(shared_from_this());
    auto p = popups::openTemplate(rewardsList.length() > 1 ? "TwoReward" : "OneReward",
                                  tbl({{"title", tbl({{"text", L("REWARD_UNLOCKED_DIALOG_TITLE")}})},
                                       {"body", tbl({{"text", body}})},
                                       {"signature", tbl({{"text", signature}})},
                                       {"rewardGroup", group},
                                       {"onClose", platform::fn([weak](const platform::Args&) -> Value {
                                            if (auto s = weak.lock()) s->dialogOpen = false;
                                            return {};
                                        })}}));
    // Stays false when no popup was opened, so a failed one doesn't block the dialogs after it.
    dialogOpen = p != nullptr;
}

void RewardMeter::update() {
    qvl1000::qvSpriteBase::update();
    if (!usable) return;
    const double t = nowSeconds();
    // The first call only notes the time, so the fill doesn't jump by the time that passed before
    // updates began.
    if (!lastTime) {
        lastTime = t;
        return;
    }
    const double dt = t - *lastTime;
    // Noted before the user check, so time spent without a user isn't made up later in one large
    // step.
    lastTime = t;
    auto user = data::models::sessionUser();
    if (!user || !user->data.isTable()) return;
    const double accepted = static_cast<double>(user->countAcceptedInvites());
    const double target = accepted / lastInvites();
    double saved = user->data["rewardMeterPercentage"].toNumber(0);
    bool busy = false;
    if (saved < target) {
        busy = true;
        const double span = innerW() - MIN_FILL_OFFSET;
        // The step is in pixels and stops at the target. With a span of 500, stored 0.2 and target
        // 0.5, 150 pixels remain; a step of 10 adds 0.02. A step of 0.0001 or less sets the target
        // exactly, so a rounding remainder can't keep the meter busy.
        const double step = std::min(FILL_SPEED * dt, span * (target - saved));
        saved = step <= 0.0001 ? target : saved + step / span;
        if (!filledOnce) popups::kit::playSound("yeah1");
        filledOnce = true;
        // Stored before `setProgress`, because `unlockReward` saves the user from inside that
        // call. A save with the older progress would let a later meter reach the same tier and pay
        // it again.
        user->data.set("rewardMeterPercentage", saved);
        user->dirty = true;
        setProgress(saved);
    }
    for (auto it = spinnerList.begin(); it != spinnerList.end();) {
        busy = true;
        auto& s = *it;
        s->image->setRotation(s->image->rotation() + SPINNER_ROTATION_SPEED * dt);
        // Both tests are needed: an image also has alpha 0 at the start of its fade in, while
        // `active` is cleared only when the fade out begins.
        if (!s->active && s->image->alpha() <= 0) {
            s->image->removeSelf();
            it = spinnerList.erase(it);
        } else {
            ++it;
        }
    }
    // Any movement restarts the wait, so dialogs open only after `DIALOG_OPEN_DELAY` milliseconds
    // without filling or spinners.
    if (busy) {
        delayStart.reset();
        return;
    }
    if (!delayStart) delayStart = t;
    if ((t - *delayStart) * 1000 < DIALOG_OPEN_DELAY || dialogOpen) return;
    Value session = data::models::appSession();
    Value queue = session["unlockedRewards"];
    // One dialog per pass, oldest first. `dialogOpen` holds back the rest, and as the wait isn't
    // restarted, the next opens on the first quiet update after a close. The queue lives in the
    // session, so a later meter can show what this one did not.
    if (queue.isTable() && queue.length() > 0) {
        Value first = queue[1];
        queue.table()->remove(1);
        openRewardDialog(first, 0);
        return;
    }
    const double paid = session["lastNumAcceptedInvites"].toNumber(accepted);
    // Coins for each newly accepted friend, separate from the tiers: going from 2 to 5 invites at
    // 50 coins each pays 150. Moving the baseline up keeps the next update from paying them again.
    if (paid != accepted) {
        const double coins = (accepted - paid) * data::models::tuning("REFERRAL_INVITEE_REWARD", 0);
        if (coins > 0) user->adjustCoins(tbl({{"coins", coins}, {"noevent", true}}));
        session.set("lastNumAcceptedInvites", accepted);
        hud::saveUserNow();
        openRewardDialog(Value(), coins);
    }
}

void RewardMeter::teardown() {
    // Leaves the updater list first, so `update` isn't called on a meter being taken down.
    if (auto app = game::context()) app->removeUpdater(std::dynamic_pointer_cast<qvl1000::qvUpdater>(shared_from_this()));
    spinnerList.clear();
    qvl1000::qvSpriteBase::teardown();
}

}  // namespace comps

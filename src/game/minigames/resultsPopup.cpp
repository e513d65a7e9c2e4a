/*
 * Turns one game's result into an opened results popup. open() builds the argument table, has the
 * template opened, then works on the live display objects: it hides the earned parts, fits the
 * threshold texts, and asks tierLook() how each box should look. earned() applies the reached
 * look, either at once or through delayed transitions, and uses greenText() for the second
 * threshold text. Parts are found by name, and a missing one is skipped rather than treated as an
 * error.
 */
#include "game/minigames/resultsPopup.h"

#include "framework/Lumarind/lmLog.h"
#include "game/widgets/popups/layout.h"
#include "game/widgets/popups/toolkit.h"
#include "game/util/l10n.h"
#include "platform/core/engine.h"

namespace minigames::resultsPopup {

using platform::tbl;
using platform::Value;

namespace {

const platform::Color kBlue{0.059, 0.522, 0.725, 1};
const platform::Color kGreen{0.29, 0.627, 0.141, 1};
constexpr double kUnreachedAlpha = 0.5;
// The outer tier boxes stand 145 from the middle of a 460-wide sheet: their texts stay on it.
constexpr double kTextRoom = 110;

Value text(const std::string& s) { return tbl({{"text", s}}); }

// Scores, coins and thresholds share this formatting; charm counts are ints and go through
// std::to_string instead.
std::string grouped(double n) { return N(Value(n)); }

// Looks up in two steps, the box first and then the piece inside it, because names such as "text"
// and "check" repeat in each box. Gives null when the box is missing, so callers test the result.
platform::DisplayObjectPtr part(const popups::Popup& p, const std::string& group, const std::string& name) {
    auto g = p.childNamed(group);
    return g ? popups::child(*g, name) : nullptr;
}

// A null object is accepted and ignored, which lets earned() pass on lookups without testing each
// one. Times are in milliseconds.
void tween(const platform::DisplayObjectPtr& d, std::initializer_list<std::pair<const char*, double>> to, double delay, double time) {
    if (!d) return;
    platform::TransitionOptions t;
    t.delay = delay;
    t.time = time;
    std::vector<std::pair<std::string, double>> props;
    for (const auto& [k, v] : to) props.emplace_back(k, v);
    platform::engine().transitions.to(d, props, std::move(t));
}

void fadeTo(const platform::DisplayObjectPtr& d, double alpha, double delay, double time) { tween(d, {{"alpha", alpha}}, delay, time); }

// The threshold again, green, over the old one; made hidden.
platform::TextObjectPtr greenText(const popups::Popup& p, const std::string& box) {
    auto old = std::dynamic_pointer_cast<platform::TextObject>(part(p, box, "text"));
    auto g = p.childNamed(box);
    auto parent = std::dynamic_pointer_cast<platform::Group>(g);
    if (!old || !parent) return nullptr;
    platform::TextOptions o;
    o.text = old->text();
    o.font = popups::kit::fontAndes();
    o.fontSize = 25;
    o.align = old->align();
    auto t = platform::display::newText(parent, o);
    if (!t) return nullptr;
    t->name = "textEarned";
    popups::setField(*parent, "textEarned", Value(std::static_pointer_cast<platform::Object>(t)));
    // Anchor, position and scale are copied so that the green text covers the old one exactly,
    // including any scaling open() has already done to fit it.
    t->setAnchor(old->anchorX(), old->anchorY());
    t->setPosition(old->x(), old->y());
    t->setScale(old->xScale(), old->yScale());
    popups::kit::setTextColor(*t, kGreen);
    return t;
}

// The earned look: the earned picture for the unearned one, the box at full opacity, its check, the
// threshold in green and no charm count. At once for a tier reached before; a tier reached now
// turns at `delay` after the popup was made.
void earned(const popups::Popup& p, int i, double delay) {
    const std::string box = "box" + std::to_string(i);
    auto group = p.childNamed(box);
    auto unearned = part(p, box, "box"), won = part(p, box, "earned"), check = part(p, box, "check"), old = part(p, box, "text");
    auto count = p.childNamed("charmCount" + std::to_string(i));
    auto green = greenText(p, box);
    if (delay <= 0) {
        // open() dims only the boxes that are not reached before, so this sets full opacity
        // whatever the template gave.
        if (group) group->setAlpha(1);
        if (unearned) unearned->setVisible(false);
        for (const auto& shown : {won, check})
            if (shown) {
                shown->setVisible(true);
                shown->setAlpha(1);
            }
        if (old) old->setVisible(false);
        if (count) count->setVisible(false);
        return;
    }
    fadeTo(group, 1, delay, kBoxTurn);
    fadeTo(unearned, 0, delay, kTierTurn);
    fadeTo(count, 0, delay, kTierTurn);
    if (won) {
        // open() has hidden this picture, and a fade changes only alpha. It must be made visible
        // again, starting at alpha 0, or the fade would show nothing.
        won->setVisible(true);
        won->setAlpha(0);
        fadeTo(won, 1, delay, kTierTurn);
    }
    if (check) {
        check->setVisible(true);
        check->setAlpha(0);
        fadeTo(check, 1, delay, kCheckTurn);
    }
    fadeTo(old, 0, delay, kOldTextOut);
    if (green) {
        // Shrinks to its size from the popup's making, seen from its turn on.
        const double sx = green->xScale(), sy = green->yScale();
        // Two transitions run on the same text: the shrink starts now, the fade at the tier's
        // turn. For tier 3 the fade starts at 750 ms, so only the last 250 ms of the 1000 ms
        // shrink can be seen; for tier 1 it is the last 750 ms.
        green->setAlpha(0);
        green->setScale(sx * 1.5, sy * 2);
        tween(green, {{"xScale", sx}, {"yScale", sy}}, 0, kGreenShrink);
        fadeTo(green, 1, delay, kTierTurn);
    }
}

}  // namespace

// The tier counts from 1 to 3 while the array counts from 0; a tier of 0 would index out of range.
// Reaching a threshold exactly is enough. With thresholds 100, 200, 300, a best of 200 and a score
// of 300, two tiers were reached before, so tiers 1 and 2 give ReachedBefore and tier 3 gives
// ReachedNow.
TierLook tierLook(const Result& r, int tier) {
    const double need = r.tiers[static_cast<size_t>(tier - 1)].threshold;
    int before = 0;
    // A present 0 differs from an absent rank: it means no tier was reached, even if the best
    // score passes a threshold. Without a rank, counting stops at the first threshold above the
    // best, so the tiers must be in ascending order.
    if (r.prevRank) before = *r.prevRank;
    else
        while (before < 3 && r.tiers[static_cast<size_t>(before)].threshold <= r.best) ++before;
    // Tested before the score, so a tier held from earlier keeps its earned look even after a poor
    // game.
    if (tier <= before) return TierLook::ReachedBefore;
    if (r.score >= need) return TierLook::ReachedNow;
    return TierLook::NotReached;
}

popups::PopupPtr open(const Result& r) {
    // Strictly greater: equalling the best score is not a new best.
    const bool newBest = r.score > r.best;
    // The callback is captured by value because the button can be pressed after the caller's
    // Result is gone. An empty callback makes the press do nothing.
    auto press = [](std::function<void()> f) {
        return tbl({{"onRelease", platform::fn([f](const platform::Args&) -> Value {
                         if (f) f();
                         return Value();
                     })}});
    };
    Value a = tbl({{"title", text(L(newBest ? "MINIGAME_NEW_HIGH_SCORE" : "MINIGAME_GAME_OVER"))},
                   {"scoreVal", text(grouped(r.score))},
                   {"highScoreVal", text(grouped(std::max(r.score, r.best)))},
                   {"coinVal", text(grouped(r.coins))},
                   {"closeOnOutsideTap", false},
                   {"buttons", tbl({{"quit", press(r.onQuit)}, {"replay", press(r.onReplay)}})}});
    // without a new best the ribbon becomes an empty text, which shows nothing
    if (!newBest) a.set("ribbon", tbl({{"type", "text"}, {"text", ""}}));
    for (int i = 1; i <= 3; ++i) {
        const Tier& t = r.tiers[static_cast<size_t>(i - 1)];
        a.set("box" + std::to_string(i), tbl({{"text", text(grouped(t.threshold) + " " + r.scoreLabel)}}));
        a.set("charmCount" + std::to_string(i), text(std::to_string(t.charms)));
    }
    // Set last, so a hook whose key matches an argument above replaces it.
    if (r.hooks.isTable())
        r.hooks.table()->forEach([&a](const Value& k, const Value& v) {
            a.set(k, v);
            return true;
        });
    auto p = popups::openTemplate("GameOver", a);
    if (!p) return nullptr;

    if (newBest) {
        for (const char* n : {"score", "highScore", "scoreVal", "highScoreVal"})
            if (auto d = p->childNamed(n)) popups::kit::setTextColor(*d, kBlue);
        if (auto ribbon = p->childNamed("ribbon")) {
            platform::TransitionOptions t;
            t.time = 900;
            t.iterations = 0;
            t.easing = "continuousLoop";
            platform::engine().transitions.to(ribbon, {{"xScale", 1.08}, {"yScale", 1.08}}, std::move(t));
        }
    }
    int turning = 0;
    for (int i = 1; i <= 3; ++i) {
        const std::string box = "box" + std::to_string(i);
        // Both start hidden for each tier; earned() brings them back, so an unreached box needs
        // nothing more than its dimming.
        if (auto check = part(*p, box, "check")) check->setVisible(false);
        if (auto won = part(*p, box, "earned")) won->setVisible(false);
        // a long threshold is scaled down to the room under its box, short of the next one
        // (measured in the popup's own units: it is still growing in from its opening scale)
        if (auto t = part(*p, box, "text"); t && t->width() * t->xScale() > kTextRoom) {
            // One factor for both axes keeps the letters' proportions: a text 160 wide at scale 1
            // gets 110 / 160 = 0.6875. This has to come before earned(), since the green copy
            // takes over the scale found then.
            const double k = kTextRoom / (t->width() * t->xScale());
            t->setScale(t->xScale() * k, t->yScale() * k);
        }
        switch (tierLook(r, i)) {
            case TierLook::ReachedBefore:
                earned(*p, i, 0);
                break;
            case TierLook::ReachedNow:
                // The dimmed value is where the box's fade to full opacity in earned() begins.
                if (auto g = p->childNamed(box)) g->setAlpha(kUnreachedAlpha);
                earned(*p, i, kTierStep * i);
                ++turning;
                break;
            case TierLook::NotReached:
                if (auto g = p->childNamed(box)) g->setAlpha(kUnreachedAlpha);
                break;
        }
    }
    // The wait depends on how many tiers are new, not on which ones: with tiers 2 and 3 new,
    // turning is 2 and the row starts to fade in at (2 + 1) x 500 = 1500 ms. With none, the row is
    // left as the template made it.
    if (turning > 0)
        if (auto row = p->childNamed("buttons")) {
            row->setAlpha(0);
            fadeTo(row, 1, buttonsAt(turning), kButtonsFade);
        }
    return p;
}

}  // namespace minigames::resultsPopup

#include "game/minigames/resultsPopup.h"

#include "framework/Lumarind/lmLog.h"
#include "game/popups/layout.h"
#include "game/popups/toolkit.h"
#include "game/util/l10n.h"
#include "platform/core/engine.h"

namespace minigames::resultsPopup {

using platform::tbl;
using platform::Value;

namespace {

const platform::Color kBlue{0.153, 0.408, 0.78, 1};
const platform::Color kGreen{0.176, 0.557, 0.227, 1};
constexpr double kUnreachedAlpha = 0.5;
// The outer tier boxes stand 160 from the middle of a 460-wide sheet: their texts stay on it.
constexpr double kTextRoom = 110;

Value text(const std::string& s) { return tbl({{"text", s}}); }

std::string grouped(double n) { return N(Value(n)); }

platform::DisplayObjectPtr part(const popups::Popup& p, const std::string& group, const std::string& name) {
    auto g = p.childNamed(group);
    return g ? popups::child(*g, name) : nullptr;
}

void fadeTo(const platform::DisplayObjectPtr& d, double alpha, double delay, double time) {
    if (!d) return;
    platform::TransitionOptions t;
    t.delay = delay;
    t.time = time;
    platform::engine().transitions.to(d, {{"alpha", alpha}}, std::move(t));
}

// The earned look: full box, its check, a green text, no charm count.
void earned(const popups::Popup& p, int i, double delay) {
    const std::string box = "box" + std::to_string(i);
    const double time = delay > 0 ? kTierTurn : 0;
    if (auto g = p.childNamed(box)) {
        if (time > 0) fadeTo(g, 1, delay, time);
        else g->setAlpha(1);
    }
    if (auto check = part(p, box, "check")) {
        check->setVisible(true);
        if (time > 0) {
            check->setScale(0.01, 0.01);
            platform::TransitionOptions t;
            t.delay = delay;
            t.time = time;
            t.easing = "outBack";
            platform::engine().transitions.to(check, {{"xScale", 1}, {"yScale", 1}}, std::move(t));
        }
    }
    auto green = [&p, box] {
        if (auto t = part(p, box, "text")) popups::kit::setTextColor(*t, kGreen);
    };
    auto count = p.childNamed("charmCount" + std::to_string(i));
    if (time <= 0) {
        green();
        if (count) count->setVisible(false);
        return;
    }
    std::weak_ptr<popups::Popup> weak = std::static_pointer_cast<popups::Popup>(const_cast<popups::Popup&>(p).shared_from_this());
    platform::engine().timers.performWithDelay(delay, [weak, box](const Value&) {
        if (auto s = weak.lock(); s && !s->destroyed)
            if (auto t = part(*s, box, "text")) popups::kit::setTextColor(*t, kGreen);
    });
    if (count) fadeTo(count, 0, delay, time);
}

}  // namespace

TierLook tierLook(const Result& r, int tier) {
    const double need = r.tiers[static_cast<size_t>(tier - 1)].threshold;
    int before = 0;
    if (r.prevRank) before = *r.prevRank;
    else
        while (before < 3 && r.tiers[static_cast<size_t>(before)].threshold <= r.best) ++before;
    if (tier <= before) return TierLook::ReachedBefore;
    if (r.score >= need) return TierLook::ReachedNow;
    return TierLook::NotReached;
}

popups::PopupPtr open(const Result& r) {
    const bool newBest = r.score > r.best;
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
        if (auto check = part(*p, box, "check")) check->setVisible(false);
        // a long threshold is scaled down to the room under its box, short of the next one
        // (measured in the popup's own units: it is still growing in from its opening scale)
        if (auto t = part(*p, box, "text"); t && t->width() * t->xScale() > kTextRoom) {
            const double k = kTextRoom / (t->width() * t->xScale());
            t->setScale(t->xScale() * k, t->yScale() * k);
        }
        switch (tierLook(r, i)) {
            case TierLook::ReachedBefore:
                earned(*p, i, 0);
                break;
            case TierLook::ReachedNow:
                if (auto g = p->childNamed(box)) g->setAlpha(kUnreachedAlpha);
                earned(*p, i, kTierStep * ++turning);
                break;
            case TierLook::NotReached:
                if (auto g = p->childNamed(box)) g->setAlpha(kUnreachedAlpha);
                break;
        }
    }
    if (turning > 0)
        if (auto row = p->childNamed("buttons")) {
            row->setAlpha(0);
            fadeTo(row, 1, kTierStep * turning + kTierTurn, kTierTurn);
        }
    return p;
}

}  // namespace minigames::resultsPopup

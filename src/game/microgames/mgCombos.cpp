/*
 * Reads swipes on the egg as moves and strings them into combos that add to its growth. The
 * runtime's touch events build up a stroke in touch(), and strokeEnded judges it by the stage. A
 * swipe up out of Waiting starts a combo and sets Animating; evtComboAnimDone then opens
 * ComboWindow, where the next move goes through chainMove back to Animating. When the window's
 * timer runs out or the chain is full, calculateAndScore and finish close the combo, and after the
 * fade the stage is Waiting again. Strokes begun while Off or Animating are not tracked.
 */
#include "game/microgames/mgCombos.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/comps/meters/gaugeSupport.h"
#include "game/comps/hud/superNav.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/microgames/host.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"
#include "platform/display/display.h"
#include "platform/display/touch.h"

namespace microgames {

using platform::tbl;
using platform::Value;
namespace disp = platform::display;
namespace gauges = comps::gauges;

// Two opposite sideways legs with a vertical one between them make a roll. Turning
// counterclockwise on the screen (left, down, right or right, up, left) is left, clockwise is
// right; left, down, left is none.
std::string mgCombos::rollDirection(const std::vector<std::string>& r) {
    if (r.size() != 3) return "none";
    if (r[0] == "left" && r[1] == "down" && r[2] == "right") return "left";
    if (r[0] == "right" && r[1] == "down" && r[2] == "left") return "right";
    if (r[0] == "left" && r[1] == "up" && r[2] == "right") return "right";
    if (r[0] == "right" && r[1] == "up" && r[2] == "left") return "left";
    return "none";
}

// Judges by each direction's share of the path and not by where the stroke ends. Left 80, down 60
// and right 60 have shares of 40, 30 and 30: none is above a minPct of 60, but with the roll check
// left, down, right it is a roll to the left.
mgCombos::Move mgCombos::judge(const Stroke& s, bool starting, double minDist, double minPct) {
    std::array<std::pair<double, std::string>, 4> dirs = {
        {{s.up, "up"}, {s.down, "down"}, {s.left, "left"}, {s.right, "right"}}};
    std::stable_sort(dirs.begin(), dirs.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    double total = s.up + s.down + s.left + s.right;
    if (total == 0) total = 1;
    double pct[4];
    for (int i = 0; i < 4; ++i) pct[i] = std::floor(dirs[i].first / total * 100);
    const std::string roll = rollDirection(s.rollcheck);
    if (dirs[0].first < minDist) return {};
    const std::string& top = dirs[0].second;
    // Only a jump can start a combo. The share must be above minPct: exactly 60 with a minPct of
    // 60 is not enough.
    if (starting) return top == "up" && pct[0] > minPct ? Move{"jump", ""} : Move{};
    if (pct[0] > minPct) {
        if (top == "left" || top == "right") return {"rock", top};
        return {top == "up" ? "jump" : "duck", ""};
    }
    if (roll != "none" && pct[0] > 30 && pct[1] > 25 && pct[2] > 18 && pct[0] + pct[1] + pct[2] > 80) return {"roll", roll};
    return {};
}

void mgCombos::init(const Value& options) {
    microBase::init(options);
    name = "mgCombos";
    minDistance = gauges::positiveTuning("GESTURE_MIN_DISTANCE", 60);
    minPercentage = gauges::positiveTuning("GESTURE_MIN_PERCENTAGE", 60);
    endedDisplayTime = gauges::positiveTuning("GESTURE_GAME_ENDED_DISPLAY_TIME", 1500);
    reward = gauges::positiveTuning("GESTURE_COMBO_REWARD", 300);
    // The order jump, duck, rock, roll is the one windowFor reads.
    windows_[0] = gauges::positiveTuning("GESTURE_JUMP_COMBO_WINDOW", 1500);
    windows_[1] = gauges::positiveTuning("GESTURE_DUCK_COMBO_WINDOW", 1500);
    windows_[2] = gauges::positiveTuning("GESTURE_ROCK_COMBO_WINDOW", 1500);
    windows_[3] = gauges::positiveTuning("GESTURE_ROLL_COMBO_WINDOW", 1800);
    const double most = gauges::positiveTuning("GESTURE_MAX_COMBOS", 5);
    maxCombos = static_cast<int>(std::floor(most));
    if (maxCombos > kCounters) {
        Log::error("mgCombos: GESTURE_MAX_COMBOS {} is past the {} counters; {} used", most, kCounters, kCounters);
        maxCombos = kCounters;
    }
    Value list = data::models::tuningValue("GESTURE_COMBO_MULTIPLIER");
    if (list.isTable())
        for (int i = 1; i <= static_cast<int>(list.length()); ++i) {
            const double f = list[i].toNumber(NAN);
            if (!std::isfinite(f) || f < 0) {
                Log::error("mgCombos: GESTURE_COMBO_MULTIPLIER[{}] is no number; the list ends there", i);
                break;
            }
            multipliers_.push_back(f);
        }
    if (multipliers_.empty()) {
        if (!list.isNil()) Log::error("mgCombos: GESTURE_COMBO_MULTIPLIER is no list of numbers; the shipped one used");
        // growthFor indexes this list without asking whether it is empty, so it must hold at least
        // one factor.
        multipliers_ = {1, 1.5, 2, 3, 4, 5, 6, 7, 8, 10};
    }
    comboprompt = makeLabel("");
    comboended = makeLabel("Combo Ended!");
    combomaxed = makeLabel("Max Combos!");
    // The listeners hold the game weakly, so they neither keep it alive nor act on it once
    // destroyed.
    std::weak_ptr<mgCombos> weak = weakSelf<mgCombos>();
    touchListener_ = platform::runtime().addEventListener("touch", [weak](const Value& e) -> Value {
        if (auto s = weak.lock(); s && !s->destroyed()) s->touch(e);
        return {};
    });
    animListener_ = platform::runtime().addEventListener("evtComboAnimDone", [weak](const Value& e) -> Value {
        if (auto s = weak.lock(); s && !s->destroyed()) s->comboAnimDone(e);
        return {};
    });
}

// The label sits a quarter of the screen height above the centre, converted to the units of the
// scene's group. Without that group the result is null, which the users of the labels check for.
platform::TextObjectPtr mgCombos::makeLabel(const std::string& text) {
    auto h = host();
    auto ui = h ? h->mgUi() : nullptr;
    if (!ui) return nullptr;
    const auto& screen = AS().screen;
    auto local = ui->contentToLocal(screen.centerX, screen.centerY - screen.height / 4);
    auto t = disp::newText(ui, text, local.x, local.y, "native.systemFont", 48);
    t->setFillColor(1, 0, 1);
    t->setVisible(false);
    return t;
}

double mgCombos::windowFor(const std::string& action) const {
    if (action == "jump") return windows_[0];
    if (action == "duck") return windows_[1];
    if (action == "rock") return windows_[2];
    return windows_[3];
}

// A chain longer than the list uses its last factor. With the reward at 300 and the built-in list,
// a chain of 3 gives 300 * 2 = 600.
double mgCombos::growthFor(int n) const {
    if (n <= 0) return 0;
    n = std::min(n, maxCombos);
    const size_t i = std::min(static_cast<size_t>(n), multipliers_.size()) - 1;
    return reward * multipliers_[i];
}

void mgCombos::start() { stage = Waiting; }

// From any stage: a combo in progress is dropped unscored (its window timer would score it later).
void mgCombos::stop() {
    stage = Off;
    tracking = false;
    cancelComboTimer();
    chain = 0;
    movelist.clear();
    resetLabel(comboended);
    resetLabel(combomaxed);
}

void mgCombos::touchBegan() {
    startx = starty = lastx = lasty = endx = endy = 0;
    tracking = false;
    moved = {};
    rolldirection = "none";
}

// Asked only when a finger goes down. An egg without growthStage counts as stage 1, so with a
// minimum of 2 it is refused.
bool mgCombos::mayTrack() const {
    if (stage == Animating || stage == Off || !enabled) return false;
    auto h = host();
    if (!h || !actor || !egg || !egg->data.isTable()) return false;
    if (egg->data["growthStage"].toNumber(1) < gauges::tuningNumber("GESTURE_MIN_GROWTH_STAGE", 2)) return false;
    if (egg->data["eggtype"].toString() == "tutorial" || egg->isSleeping()) return false;
    if (auto nav = h->mgNav(); nav && nav->showing) return false;
    return !h->mgInMinigame();
}

bool mgCombos::touch(const Value& event) {
    const std::string phase = event["phase"].toString();
    const double x = event["x"].toNumber(), y = event["y"].toNumber();
    if (phase == "began") {
        const bool may = mayTrack();
        touchBegan();
        // The runtime hears every touch: a stroke is the egg's only where nothing in front of it
        // (an open shelf, a popup) took the touch.
        if (may && actor->isOver(x, y) && disp::input().isOwnPoint(actor->group(), x, y, false)) {
            startx = lastx = x;
            starty = lasty = y;
            tracking = true;
        }
        return false;
    }
    if (!tracking || (phase != "moved" && phase != "ended")) {
        if (phase == "cancelled") tracking = false;
        return false;
    }
    const double dx = x - lastx, dy = y - lasty;
    // Adds up the path by direction, so going 100 right and 100 back counts as 100 right and 100
    // left.
    if (dx > 0) moved.right += dx;
    else moved.left -= dx;
    if (dy > 0) moved.down += dy;
    else moved.up -= dy;
    if (phase == "moved") {
        lastx = x;
        lasty = y;
        // Notes the legs of a possible roll, at most three: sideways, vertical, sideways. A leg is
        // taken from the first move that leans its way, so moves of (-8, 1), (-1, 9) and (7, 2)
        // give left, down, right.
        auto& r = moved.rollcheck;
        if (r.empty() && std::abs(dy) < std::abs(dx)) r.push_back(dx > 0 ? "right" : "left");
        else if (r.size() == 1 && std::abs(dx) < std::abs(dy)) r.push_back(dy > 0 ? "down" : "up");
        else if (r.size() == 2 && std::abs(dy) < std::abs(dx)) r.push_back(dx > 0 ? "right" : "left");
        return false;
    }
    endx = x;
    endy = y;
    tracking = false;
    rolldirection = rollDirection(moved.rollcheck);
    strokeEnded();
    return false;
}

bool mgCombos::ownStroke() const {
    return actor && disp::input().isOwnPoint(actor->group(), startx, starty);
}

void mgCombos::strokeEnded() {
    // The window may have closed while the finger was down: such a stroke counts for nothing.
    if (stage == Waiting) {
        // A starting swipe has to leave the egg; one that ends on it is dropped. Moves inside the
        // window have no such condition.
        if (!actor || actor->isOver(endx, endy)) return;
        if (judge(moved, true, minDistance, minPercentage).action.empty() || !ownStroke()) return;
        // The opening jump is in movelist but not in chain, so movelist is one longer than chain
        // during a combo.
        movelist = {"jump"};
        // Set before the event goes out, so that a listener that ends the animation at once finds
        // Animating.
        stage = Animating;
        Value list = platform::arr({"jump"});
        platform::runtime().dispatchEvent(tbl({{"name", "evtComboStarted"}, {"action", "jump"}, {"movelist", list}}));
        return;
    }
    if (stage != ComboWindow) return;
    const Move m = judge(moved, false, minDistance, minPercentage);
    if (!m.action.empty() && ownStroke()) chainMove(m);
}

void mgCombos::chainMove(const Move& m) {
    stage = Animating;
    ++chain;
    movelist.push_back(m.action);
    // Stops the window's timer, which would otherwise score the combo while the new move is
    // animating.
    cancelComboTimer();
    Value list = platform::arr({});
    for (size_t i = 0; i < movelist.size(); ++i) list.set(static_cast<int>(i + 1), movelist[i]);
    platform::runtime().dispatchEvent(
        tbl({{"name", "evtComboChained"}, {"movelist", list}, {"action", m.action}, {"dir", m.dir}}));
}

void mgCombos::cancelComboTimer() {
    if (combotimer) platform::engine().timers.cancel(combotimer);
    combotimer = {};
    // Cancelling the fade can leave the prompt half faded on the screen, hence the reset.
    if (prompttimer) {
        platform::engine().transitions.cancel(prompttimer);
        prompttimer = {};
        resetLabel(comboprompt);
    }
}

void mgCombos::resetLabel(const platform::TextObjectPtr& label) {
    if (!label) return;
    label->setAlpha(1);
    label->setVisible(false);
}

void mgCombos::comboAnimDone(const Value& event) {
    if (stage != Animating) {
        stage = Waiting;
        return;
    }
    std::weak_ptr<mgCombos> weak = weakSelf<mgCombos>();
    if (chain >= maxCombos) {
        calculateAndScore();
        finish(combomaxed, false);
        return;
    }
    stage = ComboWindow;
    // The last move sets the length of the window: by default 1800 after a roll and 1500 after the
    // others.
    const double window = windowFor(movelist.empty() ? "jump" : movelist.back());
    (void)event;
    combotimer = platform::engine().timers.performWithDelay(window, [weak](const Value&) {
        auto s = weak.lock();
        if (!s || s->destroyed()) return;
        s->combotimer = {};
        if (s->prompttimer) platform::engine().transitions.cancel(s->prompttimer);
        s->prompttimer = {};
        s->resetLabel(s->comboprompt);
        // combos counts the opening jump too: a chain of 2 is reported as 3. A listener may
        // destroy the game here, hence the check that follows.
        platform::runtime().dispatchEvent(tbl({{"name", "evtComboEnded"}, {"combos", s->chain + 1}}));
        if (s->destroyed()) return;
        s->calculateAndScore();
        s->finish(s->comboended, true);
    });
    if (comboprompt) {
        char buf[48];
        std::snprintf(buf, sizeof buf, "x%d Combo!", chain + 1);
        comboprompt->setText(chain == 0 ? "Combo Started, Swipe Again!" : buf);
        comboprompt->setAlpha(1);
        comboprompt->setVisible(true);
        comboprompt->toFront();
        platform::TransitionOptions t;
        // The prompt fades over the same time as the window, so its fading shows how long is left.
        t.time = window;
        prompttimer = platform::engine().transitions.to(comboprompt, {{"alpha", 0}}, t);
    }
}

// The result label shows and fades; then the combos wait for the next starting swipe. With
// endedFirst the "evtComboEnded" went out already (the window closed), else it follows the fade.
void mgCombos::finish(const platform::TextObjectPtr& label, bool endedFirst) {
    // Animating keeps new strokes from being tracked while the label fades.
    stage = Animating;
    std::weak_ptr<mgCombos> weak = weakSelf<mgCombos>();
    auto after = [weak, endedFirst](const platform::TweenablePtr&) {
        auto s = weak.lock();
        if (!s || s->destroyed()) return;
        if (!endedFirst) platform::runtime().dispatchEvent(tbl({{"name", "evtComboEnded"}, {"combos", s->chain + 1}}));
        if (s->destroyed()) return;
        // A stop() during the fade has set Off, which must stay.
        if (s->stage == Animating) s->stage = Waiting;
        s->chain = 0;
        s->movelist.clear();
        s->resetLabel(s->comboended);
        s->resetLabel(s->combomaxed);
    };
    // Without a label there is no fade whose end could move the stage on, so the closing step runs
    // at once.
    if (!label) {
        after(nullptr);
        return;
    }
    label->setAlpha(1);
    label->setVisible(true);
    label->toFront();
    platform::TransitionOptions t;
    t.time = endedDisplayTime;
    t.onComplete = after;
    if (auto h = platform::engine().transitions.to(label, {{"alpha", 0}}, t)) fades_.push_back(h);
}

// Counts the combo in the user's session under its chain length, then adds the growth; a chain of
// 3 raises completed[3] by one. An opening jump that nothing followed has chain 0 and brings
// neither. The growth does not depend on there being a user.
void mgCombos::calculateAndScore() {
    const int n = std::min(chain, kCounters);
    if (n > 0) {
        if (auto u = data::models::sessionUser()) {
            Value rec = u->sess("mgCombos");
            if (!rec.isTable() || !rec["completed"].isTable()) {
                Value fresh = platform::arr({});
                for (int i = 1; i <= kCounters; ++i) fresh.set(i, 0);
                rec = tbl({{"completed", fresh}});
            }
            Value completed = rec["completed"];
            completed.set(n, completed[n].toNumber(0) + 1);
            u->sess("mgCombos", rec);
            u->dirty = true;
            u->save();
        }
    }
    const double g = growthFor(chain);
    if (g > 0 && egg) egg->addToGrowth(g);
}

void mgCombos::teardown() {
    // Timers and fades go before the labels they work on are removed.
    cancelComboTimer();
    for (auto& f : fades_)
        if (f) platform::engine().transitions.cancel(f);
    fades_.clear();
    if (animListener_) platform::runtime().removeEventListener(animListener_);
    animListener_ = 0;
    stop();
    if (touchListener_) platform::runtime().removeEventListener(touchListener_);
    touchListener_ = 0;
    for (auto* l : {&comboprompt, &comboended, &combomaxed})
        if (*l) {
            (*l)->removeSelf();
            l->reset();
        }
    microBase::teardown();
}

}  // namespace microgames

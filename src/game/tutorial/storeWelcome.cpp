/*
 * Shows a delayed, time-limited info bubble when one of two store views opens, provided the
 * session user's "tutAll" value is "done". create() registers listeners that hold the object
 * weakly; an opened view goes to viewOpened, which matches its name against the rule table and
 * starts the show timer. That timer builds the bubble and starts the hide timer, which ends in
 * finish(). Interrupting events, the next view and destroy() also go through finish(), so a
 * waiting tip and a visible one end the same way. The listeners stay registered until destroy()
 * runs.
 */
#include "game/tutorial/storeWelcome.h"

#include <string>

#include "framework/qvl1000/qvGlobals.h"
#include "framework/qvl1000/ui/qvViewBase.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/util/l10n.h"
#include "game/widgets/infobubble.h"
#include "platform/core/engine.h"

namespace tutorial {

using platform::tbl;
using platform::Value;

namespace {

struct Rule {
    const char* view;
    const char* text;
    double x, y;  // fractions of the screen
};
constexpr Rule kRules[] = {{"vMrZaruStore", "TOOLTIP_ZARU_STORE", 0.8, 0.6},
                           {"vSpellStore", "TUTORIAL_SPELL_STORE_WELCOME", 0.7, 0.6}};

bool afterTheTutorial() {
    auto u = data::models::sessionUser();
    return u && u->sess("tutAll") == Value("done");
}

std::shared_ptr<widgets::InfoBubble> showTip(const Rule& rule) {
    auto& as = AS();
    // Turns screen fractions into positions counted from the screen's own left and top edge, which
    // need not be zero: with left -20 and width 400, 0.8 gives x = 300.
    auto at = [&](double fx, double fy) {
        return tbl({{"x", as.screen.left + as.screen.width * fx}, {"y", as.screen.top + as.screen.height * fy}});
    };
    Value place = at(rule.x, rule.y);
    auto bubble = widgets::InfoBubble::create(tbl({{"parent", qvl1000::global("Tutorial")},
                                                   {"x", place["x"]},
                                                   {"y", place["y"]},
                                                   {"hidden", true},
                                                   {"tooltip", true},
                                                   {"target", at(0.75, 0.2)}}));
    if (!bubble) return nullptr;
    bubble->ui()->name = std::string("welcome:") + rule.view;
    bubble->setText(tbl({{"text", L(rule.text)},
                         {"fontSize", 24},
                         {"width", data::models::tuning("TUTORIAL_INFO_BUBBLE_STANDARD_WIDTH", 300)}}));
    bubble->fadeIn(true);
    return bubble;
}

}  // namespace

std::shared_ptr<storeWelcome> storeWelcome::create() {
    auto w = std::make_shared<storeWelcome>();
    std::weak_ptr<storeWelcome> weak = w;
    auto& events = platform::runtime();
    w->listeners_.push_back(events.addEventListener("evtViewOpened", [weak](const Value& e) -> Value {
        if (auto s = weak.lock()) s->viewOpened(e);
        return {};
    }));
    for (const char* cancel : {"evtLoadingStarted", "evtPopupOpened"})
        w->listeners_.push_back(events.addEventListener(cancel, [weak](const Value&) -> Value {
            if (auto s = weak.lock()) s->finish();
            return {};
        }));
    return w;
}

void storeWelcome::destroy() {
    finish();
    for (auto id : listeners_) platform::runtime().removeEventListener(id);
    listeners_.clear();
}

void storeWelcome::finish() {
    auto& timers = platform::engine().timers;
    if (showTimer_) timers.cancel(showTimer_);
    if (hideTimer_) timers.cancel(hideTimer_);
    showTimer_ = hideTimer_ = {};
    // A bubble already removed elsewhere is just let go of, not removed a second time.
    if (bubble && !bubble->removed()) bubble->removeSelf();
    bubble = nullptr;
}

void storeWelcome::viewOpened(const Value& event) {
    // Comes before the checks, so that a view without a rule also ends the previous tip or its
    // wait.
    finish();
    auto view = event["view"].as<qvl1000::qvViewBase>();
    if (!view || !afterTheTutorial()) return;
    for (const auto& rule : kRules) {
        if (view->name != rule.view) continue;
        // The table has static storage, so the timer may keep a plain pointer to its entry.
        const Rule* r = &rule;
        std::weak_ptr<storeWelcome> weak = shared_from_this();
        std::weak_ptr<qvl1000::qvViewBase> shown = view;
        showTimer_ = platform::engine().timers.performWithDelay(kShowDelayMs, [weak, shown, r](const Value&) {
            auto s = weak.lock();
            auto v = shown.lock();
            if (!s) return;
            // This timer has fired; the empty handle keeps finish() from cancelling it.
            s->showTimer_ = {};
            if (!v || v->destroyed()) return;
            s->bubble = showTip(*r);
            s->hideTimer_ = platform::engine().timers.performWithDelay(kShowForMs, [weak](const Value&) {
                if (auto s = weak.lock()) s->finish();
            });
        });
        return;
    }
}

}  // namespace tutorial

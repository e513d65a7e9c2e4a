/*
 * Runs a countdown as two timed steps: after waits and calls show, and show puts up the sprite,
 * starts the sound and sets the timer that clears everything and reports the end. lead_, end_ and
 * sprite tell which step is under way, and the guards at the top of both methods rely on them. The
 * timer callbacks reach the object only through a weak copy of self_.
 */
#include "game/minigames/countdown.h"

#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/addons/addonAudio.h"
#include "game/art/sheets.h"
#include "platform/core/engine.h"

namespace minigames {

using platform::Value;

namespace {

// The atlas's frames by name: 3, 2, 1, then "go" held for the last two fifths.
Value countSequence() {
    const Value table = art::loadTable(Countdown::kAtlas);
    Value frames = platform::arr({});
    const int fallback[] = {3, 2, 1, 4, 4};
    int k = 0;
    // The argument of value_or is evaluated on every pass, so k keeps step with the names: if only
    // countdown_1 is missing, it gets frame 1.
    for (const char* n : {"countdown_3", "countdown_2", "countdown_1", "countdown_go", "countdown_go"})
        frames.table()->append(art::getFrameIndex(table, n).value_or(fallback[k++]));
    return platform::tbl({{"name", "count"}, {"frames", frames}, {"time", Countdown::kLength}, {"loopCount", 1}});
}

}  // namespace

Countdown::~Countdown() { clear(); }

void Countdown::after(double lead, const platform::GroupPtr& parent, std::function<void()> onEnd) {
    if (lead_ || sprite) return;
    std::weak_ptr<Countdown*> weak = self_;
    std::weak_ptr<platform::Group> weakParent = parent;
    // Remembered now, because in the callback a null parent and one that has since been destroyed
    // both lock to null.
    const bool onStage = !parent;
    lead_ = platform::engine().timers.performWithDelay(lead, [weak, weakParent, onStage, onEnd = std::move(onEnd)](const Value&) {
        auto s = weak.lock();
        if (!s) return;
        Countdown& c = **s;
        c.lead_ = nullptr;
        auto p = weakParent.lock();
        // A parent taken down meanwhile means its game has gone.
        if (!onStage && (!p || p->isRemoved())) return;
        c.show(p, onEnd);
    });
}

void Countdown::show(const platform::GroupPtr& parent, std::function<void()> onEnd) {
    // end_ is tested too: without a picture it alone marks a countdown under way.
    if (sprite || end_) return;
    auto sheet = art::newSheet(kAtlas);
    sprite = sheet ? platform::display::newSprite(parent ? parent : platform::display::stage(), sheet, countSequence()) : nullptr;
    if (sprite) {
        const auto& as = AS();
        sprite->name = "countdown";
        sprite->setPosition(as.w50, as.h30 - 20);
        sprite->setSequence("count");
        sprite->play();
        if (auto app = game::context(); app && app->audio) app->audio->play(kSound, platform::tbl({{"channel", kChannel}}));
    }
    // Without its picture the game goes on at the next tick, never inside the caller's own step.
    std::weak_ptr<Countdown*> weak = self_;
    end_ = platform::engine().timers.performWithDelay(sprite ? kLength : 1, [weak, onEnd = std::move(onEnd)](const Value&) {
        auto s = weak.lock();
        if (!s) return;
        (*s)->end_ = nullptr;
        (*s)->clear();
        // Comes last, when sprite and end_ are already empty, so onEnd can start a new countdown;
        // nothing of this object is touched after it.
        if (onEnd) onEnd();
    });
}

void Countdown::clear() {
    auto& timers = platform::engine().timers;
    if (lead_) timers.cancel(lead_);
    if (end_) timers.cancel(end_);
    lead_ = end_ = nullptr;
    if (!sprite) return;
    sprite->removeSelf();
    sprite = nullptr;
    if (auto app = game::context(); app && app->audio) app->audio->stop(kChannel);
}

}  // namespace minigames

/*
 * Draws two looping effects: a pair of rings turned by a per-frame update, and a one-shot puff
 * that removes itself. A spinner is created idle; play starts it, update must then be called each
 * frame, and stop or destroy ends the turning. The puff needs no stepping by its caller: its
 * frames and a fade race each other, and whichever ends first cleans up for both. Puffs share one
 * sheet, loaded on demand and kept until unload.
 */
#include "game/comps/hud/spinner.h"

#include "game/art/sheets.h"
#include "platform/core/engine.h"
#include "platform/display/display.h"

namespace comps {

using platform::Value;
namespace disp = platform::display;

namespace {
constexpr const char* kSpinnerImage = "art/global_assets/animation/vfx_spinner.png";
constexpr const char* kPoofSheet = "art/global_assets/animation/vfx_thought_bubble";
}  // namespace

std::shared_ptr<spinner> spinner::create(const Value& o) {
    auto s = std::make_shared<spinner>();
    s->ui = platform::Group::create();
    s->ui->name = "spinner";
    if (auto parent = o["parent"].as<platform::Group>()) parent->insert(s->ui);
    s->small = disp::newImage(s->ui, kSpinnerImage);
    s->big = disp::newImage(s->ui, kSpinnerImage);
    const double ss = o["smallScale"].toNumber(1), bs = o["bigScale"].toNumber(1.25);
    s->small->setScale(ss, ss);
    s->big->setScale(bs, bs);
    s->smallSpeed = o["smallSpeed"].toNumber(3);
    s->bigSpeed = o["bigSpeed"].toNumber(-2);
    // Only a real boolean false hides the ring; a missing option leaves it visible.
    if (o["secondSpinner"].isBool() && !o["secondSpinner"].truthy()) s->small->setVisible(false);
    return s;
}

// Only the fade is cancelled here; taking the group off the screen is left to destroy or to the
// group's owner.
spinner::~spinner() {
    if (fade_) platform::engine().transitions.cancel(fade_);
}

void spinner::play(double fadeDelay, const Value& options) {
    if (!ui) return;
    // A fade still pending from an earlier play is dropped first, otherwise it would go on hiding
    // the group during the new showing.
    if (fade_) platform::engine().transitions.cancel(fade_);
    fade_.reset();
    if (fadeDelay > 0) {
        platform::TransitionOptions opts;
        opts.delay = fadeDelay;
        fade_ = platform::engine().transitions.to(ui, {{"alpha", 0}}, opts);
    }
    const Value level = options["effectLevel"];
    const bool both = level.isNil() || level.toString() == "high" || level.toString() == "medium";
    small->setVisible(true);
    big->setVisible(both);
    ui->setVisible(true);
    spinning = true;
}

void spinner::stop() { spinning = false; }

// Turning counts frames, not time: with the default speeds, 60 updates turn the small ring by 180
// degrees and the big one by -120.
void spinner::update() {
    if (!ui) return;
    if (ui->isRemoved()) {
        destroy();
        return;
    }
    if (!spinning || !ui->isVisible() || ui->alpha() <= 0) return;
    small->setRotation(small->rotation() + smallSpeed);
    big->setRotation(big->rotation() + bigSpeed);
}

void spinner::destroy() {
    if (fade_) platform::engine().transitions.cancel(fade_);
    fade_.reset();
    spinning = false;
    if (small) small->removeSelf();
    if (big) big->removeSelf();
    if (ui && !ui->isRemoved()) ui->removeSelf();
}

// ---- Poof ----

namespace poof {
namespace {
platform::ImageSheetPtr& sheet() {
    static platform::ImageSheetPtr s;
    return s;
}
}  // namespace

// A failed load leaves the pointer empty, so the next call tries again.
platform::ImageSheetPtr load() {
    if (!sheet()) sheet() = art::newSheet(kPoofSheet);
    return sheet();
}
void unload() { sheet().reset(); }
bool loaded() { return sheet() != nullptr; }
}  // namespace poof

platform::SpriteObjectPtr poofAnimation(const Value& o) { return poofAnimation(o, nullptr); }

// Answers null when the sheet or the sprite cannot be made; neither completion callback runs in
// that case.
platform::SpriteObjectPtr poofAnimation(const Value& o, std::function<void()> onComplete) {
    auto sheet = poof::load();
    if (!sheet) return nullptr;
    auto target = o["target"].as<platform::DisplayObject>();
    platform::GroupPtr parent = o["parent"].as<platform::Group>();
    if (!parent && target) parent = target->parent();
    // Six frames share the sequence time: about 70 ms each for "poof" and 22 ms each for
    // "creature".
    Value frames = platform::arr({11, 12, 13, 14, 15, 16});
    Value seqs = platform::arr({platform::tbl({{"name", "poof"}, {"frames", frames}, {"time", 417}, {"loopCount", 1}}),
                                platform::tbl({{"name", "creature"}, {"frames", frames}, {"time", 134}, {"loopCount", 1}})});
    auto s = disp::newSprite(parent, sheet, seqs);
    if (!s) return nullptr;
    s->name = "poof";
    s->setSequence(o["sequence"].toString("poof"));
    // One given coordinate is enough to set the target's position aside: x 30 alone, with a target
    // at (5, 8), puts the puff at (30, 0).
    if (o["x"].isNumber() || o["y"].isNumber()) s->setPosition(o["x"].toNumber(0), o["y"].toNumber(0));
    else if (target) s->setPosition(target->x(), target->y());
    s->setScale(o["xScale"].toNumber(1), o["yScale"].toNumber(1));
    // The fade takes the tween service's default length; the frames end first and take it away
    // (the fade's end does it where sprites are not stepped).
    // Held weakly: the transition keeps its callbacks, which must not keep the transition.
    auto handle = std::make_shared<std::weak_ptr<platform::TransitionRecord>>();
    Value hostDone = o["onComplete"];
    // Shared by all copies of finish, so the frames' end and the fade's end together still
    // complete the puff once. It is set before the cancel and the removal, which keeps anything
    // they trigger from entering again.
    auto done = std::make_shared<bool>(false);
    std::weak_ptr<platform::SpriteObject> weak = s;
    auto finish = [weak, handle, done, hostDone, onComplete] {
        if (*done) return;
        *done = true;
        if (auto h = handle->lock()) platform::engine().transitions.cancel(h);
        // The sprite is off the screen before the callbacks run, first onComplete, then the one
        // from the options.
        if (auto sp = weak.lock()) sp->removeSelf();
        if (onComplete) onComplete();
        if (hostDone.isFunction()) hostDone.call({});
    };
    platform::TransitionOptions fade;
    fade.easing = "inQuad";
    fade.onComplete = [finish](const platform::TweenablePtr&) { finish(); };
    *handle = platform::engine().transitions.to(s, {{"alpha", 0}}, fade);
    s->addEventListener("sprite", [finish](const Value& e) -> Value {
        if (e["phase"].toString() == "ended") finish();
        return {};
    });
    // Covers a sprite removed from outside, for example with its parent: the fade is stopped, and
    // this listener does not call finish.
    s->addEventListener("finalize", [handle](const Value&) -> Value {
        if (auto h = handle->lock()) platform::engine().transitions.cancel(h);
        return {};
    });
    s->play();
    return s;
}

}  // namespace comps

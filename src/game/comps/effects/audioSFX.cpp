/*
 * Runs one sound through a cycle of waiting, playing and ending. A timer started by startWait
 * calls play, and the audio service's completion callback leads to onPlayEnded, which either marks
 * the sound done or leaves it idle. An idle soundscape is picked up by the next update, which
 * starts a new wait, so without update calls it would play just once. The delayTimer and
 * playChannel fields tell the phases apart: a timer means waiting, a channel other than 0 means
 * playing.
 */
#include "game/comps/effects/audioSFX.h"

#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "game/addons/addonAudio.h"
#include "game/util/random.h"
#include "platform/core/engine.h"

namespace comps {

using platform::tbl;
using platform::Value;

std::shared_ptr<audioSFX> audioSFX::create(const Value& options) {
    auto p = std::shared_ptr<audioSFX>(new audioSFX());
    const Value o = options.isTable() ? options : Value(platform::Table::make());
    p->source = o["source"].toString("");
    if (o["sources"].isTable() && o["sources"].length() > 0) p->sourceList = o["sources"];
    p->delaymin = o["delaymin"].toNumber(0);
    p->delaymax = o["delaymax"].toNumber(0);
    p->isLooping = o["soundscape"].truthy();
    p->isStream = o["streaming"].truthy();
    p->assignedChannel = static_cast<int>(o["channel"].toNumber(0));
    p->soundoptions_ = tbl({});
    if (p->isLooping) p->soundoptions_.set("loops", 0);
    else if (o["loops"].isNumber()) p->soundoptions_.set("loops", o["loops"]);
    if (o["duration"].isNumber()) p->soundoptions_.set("duration", o["duration"]);
    if (o["fadein"].isNumber()) p->soundoptions_.set("fadein", o["fadein"]);
    // This needs the shared pointer to exist already, because startWait takes a weak reference to
    // the object; it could not be done in the constructor.
    p->startWait();
    return p;
}

audioSFX::~audioSFX() { destroy(); }

std::string audioSFX::pickrandomsound(const Value& list) {
    double total = 0;
    const size_t n = list.length();
    for (size_t i = 1; i <= n; ++i) total += list[static_cast<int>(i)]["weight"].toNumber(1);
    // With weights 1 and 3 the total is 4; a draw of 0.6 gives r = 2, the sums run 1 then 4, and
    // the second entry wins. The strict comparison below means an entry of weight 0 is not picked
    // here.
    const double r = std::floor(util::random() * total);
    double sum = 0;
    for (size_t i = 1; i <= n; ++i) {
        sum += list[static_cast<int>(i)]["weight"].toNumber(1);
        if (sum > r) return list[static_cast<int>(i)]["source"].toString("");
    }
    // Reached when no sum passes r, as when the weights are all 0: the first entry is used, or an
    // empty name for an empty list.
    return n ? list[1]["source"].toString("") : std::string();
}

void audioSFX::startWait() {
    delay = std::floor(util::random(delaymin, delaymax));
    // An empty or reversed range means a fixed wait of delaymin, whatever was drawn above.
    if (delaymax <= delaymin) delay = delaymin;
    std::weak_ptr<audioSFX> weak = weak_from_this();
    delayTimer = platform::engine().timers.performWithDelay(delay, [weak](const Value&) {
        auto self = weak.lock();
        if (!self || self->destroyed) return;
        // Cleared before play, so that if the play is refused update sees neither a timer nor a
        // channel and can start the next wait.
        self->delayTimer = nullptr;
        self->play();
    });
    if (paused) platform::engine().timers.pause(delayTimer);
}

void audioSFX::play() {
    if (destroyed) return;
    if (sourceList.isTable()) source = pickrandomsound(sourceList);
    ++plays;
    auto audio = addons::addonAudio::service();
    if (audio) {
        if (isStream) audio->loadStream(source);
        else audio->loadSound(source);
        if (!audio->isSoundLoaded(source)) Log::error("audiosfx:play - unable to load: {}", source);
    }
    const int channel = assignedChannel != 0 ? assignedChannel : (audio ? audio->findFreeEnvironmentChannel() : 0);
    int played = 0;
    if (audio && channel != 0) {
        const int serial = ++playSerial_;
        std::weak_ptr<audioSFX> weak = weak_from_this();
        // The channel and callback belong to this play alone, so they go into a copy and the
        // stored options stay as create made them.
        Value opts = Value(soundoptions_.table()->shallowCopy());
        opts.set("channel", channel);
        opts.set("onComplete", platform::fn([weak, serial](const platform::Args&) -> Value {
            // The first play has serial 1 and its end moves the counter to 2, so the next play has
            // 3. A late completion that still carries 1 is then ignored.
            if (auto self = weak.lock(); self && self->playSerial_ == serial) self->onPlayEnded();
            return {};
        }));
        played = audio->play(source, opts);
    }
    if (played == 0) {
        Log::warn("audiosfx:play - unable to play: {} Total channels available: {}", source, audio ? audio->totalChannels : 0);
        // Refused: as if it had ended at once.
        onPlayEnded();
        return;
    }
    playChannel = played;
}

void audioSFX::onPlayEnded() {
    playChannel = 0;
    ++playSerial_;
    if (!isLooping || destroyed) isDone = true;
}

void audioSFX::update() {
    if (destroyed || paused || isDone) return;
    if (!delayTimer && playChannel == 0) startWait();
}

void audioSFX::pause() {
    if (destroyed || paused) return;
    paused = true;
    if (delayTimer) platform::engine().timers.pause(delayTimer);
    if (playChannel != 0)
        if (auto audio = addons::addonAudio::service()) audio->pause(playChannel);
}

void audioSFX::resume() {
    if (destroyed || !paused) return;
    paused = false;
    if (delayTimer) platform::engine().timers.resume(delayTimer);
    if (playChannel != 0)
        if (auto audio = addons::addonAudio::service()) audio->resume(playChannel);
}

void audioSFX::destroy() {
    if (destroyed) return;
    destroyed = true;
    if (delayTimer) platform::engine().timers.cancel(delayTimer);
    delayTimer = nullptr;
    // The channel is cleared before the stop, so a completion arriving during that call finds the
    // object already marked destroyed and without a channel.
    const int ch = playChannel;
    playChannel = 0;
    isDone = true;
    if (ch != 0)
        if (auto audio = addons::addonAudio::service()) audio->stop(ch);
}

}  // namespace comps

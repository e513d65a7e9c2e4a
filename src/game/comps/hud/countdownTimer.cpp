/*
 * Turns the wall-clock seconds left until an end moment into a text and calls back when a whole
 * second is no longer left. The end is fixed at creation, and the time left is computed afresh
 * from the clock, so slow or skipped frames add no drift. The timer relies on its owner calling
 * update(), while the clock is a sprite with its own update(). Both go through TimeLeft::of and
 * countdownText.
 */
#include "game/comps/hud/countdownTimer.h"
#include "game/util/time/clock.h"

#include <cmath>
#include <cstdio>

#include "game/widgets/popups/toolkit.h"
#include "platform/core/engine.h"

namespace comps {

using platform::Value;
namespace disp = platform::display;

namespace {


platform::GroupPtr groupOf(const Value& v) { return std::dynamic_pointer_cast<platform::Group>(v.object()); }

// Call it before makeText, so that the text lies above the background. A display object passed in
// joins the group and leaves the screen with it.
platform::DisplayObjectPtr background(const platform::GroupPtr& g, const Value& bg) {
    if (auto obj = bg.as<platform::DisplayObject>()) {
        g->insert(obj);
        return obj;
    }
    if (bg.isString() && !bg.str().empty()) return disp::newImage(g, bg.str());
    return nullptr;
}

// The text starts empty and the caller fills it. Colour parts are indexed from 1; missing ones
// count as 0, a missing alpha as 1.
platform::TextObjectPtr makeText(const platform::GroupPtr& g, const Value& o) {
    const std::string font = o["font"].isString() ? o["font"].str() : popups::kit::fontAndes();
    auto t = disp::newText(g, "", 0, 0, font, o["fontSize"].toNumber(25));
    Value c = o["fontColor"];
    if (c.isTable()) t->setFillColor(c[1].toNumber(0), c[2].toNumber(0), c[3].toNumber(0), c[4].toNumber(1));
    else t->setFillColor(0, 0, 0, 1);
    t->name = "countdownText";
    return t;
}

}  // namespace

// Part seconds are dropped first: 3725.9 becomes 3725, which is 1 h, 2 min and 5 s. 0.4 becomes 0,
// so a countdown reaches zero up to one second before its end moment.
TimeLeft TimeLeft::of(double left) {
    TimeLeft t;
    // Written as a negation so that NaN also gives zero.
    if (!(left > 0)) return t;
    const double whole = std::floor(left);
    t.hours = static_cast<int>(std::floor(whole / 3600));
    const double rest = whole - t.hours * 3600.0;
    t.minutes = static_cast<int>(std::floor(rest / 60));
    t.seconds = static_cast<int>(rest - t.minutes * 60.0);
    return t;
}

// Both formats must take exactly two ints. With 3725 s left the pair is 1 and 2 and the seconds
// are not shown; with 125 s it is 2 and 5.
std::string countdownText(const TimeLeft& t, const char* hourFormat, const char* minuteFormat) {
    char buf[64];
    if (t.hours > 0) std::snprintf(buf, sizeof buf, hourFormat, t.hours, t.minutes);
    else std::snprintf(buf, sizeof buf, minuteFormat, t.minutes, t.seconds);
    return buf;
}

// ---- countdown timer ----

std::shared_ptr<countdownTimer> countdownTimer::create(const Value& o) {
    std::shared_ptr<countdownTimer> c(new countdownTimer());
    c->startTime = util::clock::wallTime();
    // One second back, so that the first update() passes its once-a-second check.
    c->lastTime = c->startTime - 1;
    c->callBack = o["callBack"];
    // With none of these options the end is the start time, and the first update() calls back.
    if (o["endTime"].isNumber()) c->endTime = o["endTime"].toNumber();
    else if (o["time"].isNumber()) c->endTime = c->startTime + o["time"].toNumber();
    else
        c->endTime = c->startTime + o["hours"].toNumber(0) * 3600 + o["minutes"].toNumber(0) * 60 + o["seconds"].toNumber(0);
    c->group = disp::newGroup(groupOf(o["parent"]));
    c->group->name = "countdownTimer";
    background(c->group, o["bg"]);
    c->text = makeText(c->group, o);
    c->group->setPosition(o["x"].toNumber(0), o["y"].toNumber(0));
    // Shows the right text before the first update(). An end already past does not call back here
    // but in update().
    c->calculateTime(c->endTime);
    c->refreshText();
    return c;
}

void countdownTimer::calculateTime(double end) {
    TimeLeft t = TimeLeft::of(end - util::clock::wallTime());
    hours = t.hours, minutes = t.minutes, seconds = t.seconds;
}

void countdownTimer::refreshText() {
    if (text) text->setText(countdownText(TimeLeft{hours, minutes, seconds}, "%02d:%02d", "%02d:%02d"));
}

void countdownTimer::update() {
    const double t = util::clock::wallTime();
    // Once the callback has fired the text stays at zero.
    if (t - lastTime < 1 || callBackFired) return;
    lastTime = t;
    calculateTime(endTime);
    refreshText();
    if (hours == 0 && minutes == 0 && seconds == 0 && !callBackFired) {
        // Set before the call, so that a callback that leads back into update() cannot fire it
        // twice.
        callBackFired = true;
        if (callBack.isFunction()) callBack.call({});
    }
}

void countdownTimer::destroy() {
    if (group) group->removeSelf();
    group = nullptr;
    text = nullptr;
}

// ---- countdown clock ----

void countdownClock::init(const Value& o) {
    qvl1000::qvSpriteBase::init(o);
    callBack = o["callBack"];
    timerformat = o["timerformat"].toNumber(1) == 2 ? 2 : 1;
    if (timerformat == 2) HourMinuteFormat = "%02dh %02dm", MinuteSecondFormat = "%02dm %02ds";
    if (o["endTime"].isNumber()) endTime = o["endTime"].toNumber();
    else if (o["time"].isNumber()) endTime = util::clock::wallTime() + o["time"].toNumber();
    else endTime = util::clock::wallTime();
    countdownTimer = disp::newGroup(group());
    countdownTimer->name = "countdownClock";
    bg = background(countdownTimer, o["bg"]);
    text = makeText(countdownTimer, o);  // the sprite's own x and y place it
    updateTime();
    updateTextString();
}

void countdownClock::updateTime() {
    TimeLeft t = TimeLeft::of(endTime - util::clock::wallTime());
    hours = t.hours, minutes = t.minutes, seconds = t.seconds;
    // A latch: moving endTime later brings the digits back but does not clear the flag.
    if (t.zero()) targetReached = true;
}

void countdownClock::updateTextString() {
    text_string = countdownText(TimeLeft{hours, minutes, seconds}, HourMinuteFormat.c_str(), MinuteSecondFormat.c_str());
    if (text) text->setText(text_string);
}

// Unlike the timer it recomputes on every call. The text is set before the callback, which
// therefore finds the zero already shown.
void countdownClock::update() {
    qvl1000::qvSpriteBase::update();
    updateTime();
    updateTextString();
    if (targetReached && callBack.isFunction() && !callBackFired) {
        callBackFired = true;
        callBack.call({});
    }
}

void countdownClock::teardown() {
    // Releases whatever the callback holds and keeps a late update() from calling it.
    callBack = Value();
    if (countdownTimer) countdownTimer->removeSelf();
    countdownTimer = nullptr;
    qvl1000::qvSpriteBase::teardown();
}

}  // namespace comps

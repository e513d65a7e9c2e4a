#pragma once
// Countdowns: the countdown timer (a text of the time left until a moment, refreshed at most once
// a second; "00:00" and the callback once at the end) and its richer twin the countdown clock (two
// text formats, a done flag, a callback at zero). Wall-clock seconds throughout.
//
// Timer options: endTime (seconds), else time (a duration), else hours, minutes, seconds; parent,
// x, y, bg (a display object or an image path), font (Andes), fontSize (25), fontColor, callBack.
// A timer given a duration counts down from its creation (the end is creation + duration).
// Clock options: callBack, timerformat (1 | 2), endTime or time, bg, x, y, font, fontSize,
// fontColor, parent.

#include <memory>
#include <string>

#include "framework/qvl1000/ui/qvSpriteBase.h"
#include "platform/display/display.h"
#include "platform/value/value.h"

namespace comps {

// Splits a number of seconds left (negative counts as 0) into whole hours, minutes, seconds.
struct TimeLeft {
    int hours = 0, minutes = 0, seconds = 0;
    static TimeLeft of(double secondsLeft);
    bool zero() const { return hours == 0 && minutes == 0 && seconds == 0; }
};
// The text of the time left: hours and minutes when hours > 0, else minutes and seconds.
std::string countdownText(const TimeLeft& t, const char* hourFormat, const char* minuteFormat);

class countdownTimer {
public:
    static constexpr const char* kModulePath = "com.vantorel.zariri.comps.countdownTimer";
    static std::shared_ptr<countdownTimer> create(const platform::Value& options);

    bool countDown = true;
    int hours = 0, minutes = 0, seconds = 0;
    double endTime = 0;
    double startTime = 0, lastTime = 0;
    platform::GroupPtr group;  // `countdownTimer`
    platform::TextObjectPtr text;
    platform::Value callBack;
    bool callBackFired = false;

    void calculateTime(double end);
    // Called by the owner every frame.
    void update();
    void destroy();

private:
    countdownTimer() = default;
    void refreshText();
};

class countdownClock : public qvl1000::qvSpriteBase {
public:
    static constexpr const char* kModulePath = "com.vantorel.zariri.comps.countdownClock";
    static std::shared_ptr<countdownClock> create(const platform::Value& options) { return make<countdownClock>(options); }
    const char* typeName() const override { return "countdownClock"; }

    int timerformat = 1;
    std::string HourMinuteFormat = "%02d:%02d", MinuteSecondFormat = "%02d:%02d";
    double endTime = 0;
    int hours = 0, minutes = 0, seconds = 0;
    platform::GroupPtr countdownTimer;
    platform::TextObjectPtr text;
    platform::DisplayObjectPtr bg;
    std::string text_string;
    bool targetReached = false;
    platform::Value callBack;
    bool callBackFired = false;

    void init(const platform::Value& options) override;
    bool done() const { return targetReached; }
    void updateTime();
    void updateTextString();
    void update() override;

protected:
    void teardown() override;
};

}  // namespace comps

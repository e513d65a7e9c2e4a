#pragma once
// The task bubble over a creature away on a gift task: who is away, the time left until the task's
// end, and a skip button that ends the task at once for CRITTER_SPEED_UP_COST charms (free once the
// time is up). Contents are laid out in a 384 by 196 frame.
//
// The skip takes the charms from the user before the task ends, and only when the user holds
// them; a free skip takes nothing. A failed payment ends nothing.

#include <functional>
#include <memory>
#include <string>

#include "platform/display/group.h"
#include "platform/display/textobject.h"
#include "platform/value/value.h"
#include "game/util/textBox.h"

namespace data::models {
class modelUser;
}

namespace comps {

class critterBubble : public std::enable_shared_from_this<critterBubble> {
public:
    static constexpr double kWidth = 384;
    static constexpr double kHeight = 196;

    struct Options {
        platform::GroupPtr parent;
        std::string name;     // the creature's name
        double endTime = 0;   // wall-clock second the task ends
        std::shared_ptr<data::models::modelUser> user;
        std::function<void()> onPurchase;
        // Analytics: (key, fields); none when not set.
        std::function<void(const std::string&, const platform::Value&)> analytics;
    };
    static std::shared_ptr<critterBubble> create(const Options& options);

    // "1h 5m": whole hours, the hour suffix, a blank, the minutes past the hour and the minute
    // suffix; a time left below zero counts as zero.
    static std::string timeText(double secondsLeft, const std::string& hourSuffix, const std::string& minuteSuffix);
    static double price();

    // Shows the time left until the end time with the localised suffixes; with no time left the
    // skip is open at no charge, else it charges the full price.
    void updateTime(double endTime);
    // A tap on the skip button: pays (unless free) and ends the task. False when nothing happened
    // (fewer charms than the price, or the button hidden).
    bool skip();

    platform::GroupPtr group;
    std::shared_ptr<util::textBox::FormattedText> body;  // rich text: the name in bold
    platform::TextObjectPtr time;
    platform::GroupPtr button;
    platform::TextObjectPtr priceText;
    bool free = false;      // the skip is open at no charge
    bool buttonShown = true;

private:
    void setFree(bool isFree);
    Options o_;
};

}  // namespace comps

#pragma once
// The task bubble over a creature away on a gift task: an info bubble (a tooltip: a touch that
// begins outside it fades it out) with who is away, the time left until the task's end, and the
// charm button "skip" that ends the task at once for CRITTER_SPEED_UP_COST charms. The skip asks
// for a second tap; with fewer charms than the price it leads to the charm store; once the time is
// up it is open at no charge. Contents are laid out in a 384 by 196 frame.
//
// The charm button takes the charms (only when held, once) and saves the player; the bubble's
// purchase step then ends the task. A tap on the bubble or a close from outside hides the wallet's
// charm panel. Shown with `fadeIn`, the bubble closes itself after the info bubble's delay, except
// while the skip waits for its second tap.

#include <functional>
#include <memory>
#include <string>

#include "platform/display/group.h"
#include "platform/display/textobject.h"
#include "platform/value/value.h"
#include "game/util/textBox.h"

namespace widgets {
class InfoBubble;
}

namespace comps {

class charmButton;

class critterBubble : public std::enable_shared_from_this<critterBubble> {
public:
    static constexpr double kWidth = 384;
    static constexpr double kHeight = 196;

    struct Options {
        platform::GroupPtr parent;
        std::string name;     // the creature's name
        double endTime = 0;   // wall-clock second the task ends
        double x = 0, y = 0;
        platform::Value target;  // {x, y} in the parent's frame: where the tail points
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
    // Fades the bubble in and arms its automatic close.
    void fadeIn();
    void fadeOut();
    // Whether this touch start is the one that just closed the bubble from outside (so it does not
    // open it again): the same id and point, within the same moment.
    bool closedBy(const platform::Value& touchEvent) const;

    platform::GroupPtr group;  // the info bubble's group
    std::shared_ptr<widgets::InfoBubble> bubble;
    std::shared_ptr<util::textBox::FormattedText> body;  // rich text: the name in bold
    platform::TextObjectPtr time;
    std::shared_ptr<charmButton> skip;
    platform::GroupPtr button;  // the skip button's group
    bool free = false;          // the skip is open at no charge
    bool buttonShown = true;
    bool armed = false;         // the skip waits for its second tap
    platform::Value closeTouch;  // {id, x, y, ms} of the last close from outside

private:
    void setFree(bool isFree);
    void purchased();
    Options o_;
};

}  // namespace comps

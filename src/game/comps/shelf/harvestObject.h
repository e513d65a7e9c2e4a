#pragma once
// A harvest tree: the neighbourhood's one or a yard's. Ready `readyTime` hours after its last
// harvest (the stamp: the user record's `harvestObject` for the neighbourhood tree, the yard
// record's for a yard tree; absent until first built, when it becomes 0); a tap on a ready tree pays
// its coins to the current house and, by a roll of 1..100, one charm (roll below charmChance) or one
// food item (below itemChance); a tap on a growing tree opens a bubble with the time still needed.
//
// Unlike a tree that judges its state only when built, a tap works the time left out afresh, so a
// tree that came due while its scene stayed open harvests, and the bubble never shows a time
// below zero.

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

namespace data::models {
class modelUser;
class modelHouse;
}

namespace comps {

class harvestObject : public std::enable_shared_from_this<harvestObject> {
public:
    static constexpr int kGrowing = 1;
    static constexpr int kReady = 2;
    static constexpr const char* kCharmEvent = "evtCharmCollectedFromHarvestTree";

    struct Options {
        platform::GroupPtr parent;  // required
        bool isNeighborHood = false;
        int yard = 0;                                    // 1..13 for a yard tree
        std::shared_ptr<data::models::modelUser> user;   // the stamp's owner, charms and items
        std::shared_ptr<data::models::modelHouse> house; // the coins (with its multiplier)
        bool visiting = false;                           // scenery only
        bool winter = false;
        // Plays a sound of the audio service by name; silent when not set.
        std::function<void(const std::string&)> sound;
        // Analytics: (key, fields); none when not set.
        std::function<void(const std::string&, const platform::Value&)> analytics;
    };

    // Null (with a log line) for a tree that is neither the neighbourhood's nor a yard's 1..13.
    static std::shared_ptr<harvestObject> create(const Options& options);

    // Seconds until a tree of readyHours is ready again after a stamp, seen at now (may be <= 0).
    static double timeLeft(double stamp, double now, double readyHours);
    // The extra reward of a roll: "charms", a food id (itemDraw in [0, 1) picks it) or "".
    static std::string extraReward(int roll, const platform::Value& settings, double itemDraw);
    static double wallNow();

    platform::GroupPtr group;
    int state = kGrowing;
    double readyTime = 24;
    platform::GroupPtr coinGroup;
    // The time-left bubble: an info bubble (tooltip) in the host's group whose tail points at the
    // tree; `bubble` is its group, `bubbleText` its current text.
    std::shared_ptr<widgets::InfoBubble> info;
    platform::GroupPtr bubble;
    std::shared_ptr<util::textBox::FormattedText> bubbleText;
    bool isEnabled = true;
    bool scenery = false;
    platform::Value settings;

    // A tap on the tree (the hit area's), with the touch that began on it {id, x, y, ms} (nil when
    // the tap came from no touch).
    void tap(const platform::Value& touchBegan = {});
    void displayInfoBubble();
    void closeBubble();
    // Open: shown and not fading out.
    bool bubbleOpen() const;
    // Pays a harvest; the extra reward given ("charms", an id or "").
    std::string addReward();
    double stamp() const;

private:
    void setStamp(double t);
    // A reward icon falling out of the tree and flying off.
    void showIcon(const std::string& what, double delay);
    platform::Value stampRecord() const;
    Options o_;
    platform::Value touchBegan_;  // the touch that began on the tree last: {id, x, y, ms}
    std::shared_ptr<class rewardicon> holder_;  // draws a food's icon while it flies
};

}  // namespace comps

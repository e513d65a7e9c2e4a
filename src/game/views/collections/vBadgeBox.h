#pragma once
// The badge box (`views.vBadgeBox`): the fifteen badges in a framed box of five columns that
// scrolls up and down. A badge not yet collected is a dark silhouette; one whose rewards the pig
// wizard handed out glows until a touch places it (pinned), with a pop and a burst of stars;
// tapping any other badge opens its popup with its goal or completion text and rewards.
// The page shows the states as they were when it opened; placing is the only change made here.

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/qvl1000/ui/qvViewBase.h"
#include "platform/core/transition.h"
#include "platform/display/display.h"
#include "platform/value/value.h"
#include "platform/widgets/scrollview.h"

namespace widgets {
class glowingcircle;
}
namespace popups {
class Popup;
}

namespace game::views {

class vBadgeBox : public qvl1000::qvViewBase {
public:
    static constexpr const char* kModule = "views.vBadgeBox";
    static constexpr int kColumns = 5;
    static std::shared_ptr<vBadgeBox> create(const platform::Value& options = {}) { return make<vBadgeBox>(options); }
    const char* typeName() const override { return "vBadgeBox"; }
    static void registerScene();

    // Row and column (from 0) of a badge's order (from 1).
    static std::pair<int, int> cellOf(int order) { return {(order - 1) / kColumns, (order - 1) % kColumns}; }

    struct Badge {
        std::string id;
        platform::Value achievement;
        platform::ImageObjectPtr button;
        platform::TextObjectPtr label;  // the badge's name under it
        platform::ImageObjectPtr glow;
        std::shared_ptr<widgets::glowingcircle> gc;
        platform::TransitionHandle glowTween;
        double startX = 0, startY = 0;
        bool moved = false;
    };

    platform::widgets::ScrollViewPtr scrollview;
    std::map<std::string, Badge> achievements;
    int newBadges = 0;
    double scrollHeight = 0;
    platform::DisplayObjectPtr bclose;
    std::shared_ptr<popups::Popup> popup;

    void init(const platform::Value& options) override;
    void openBadgePopup(const std::string& id);
    void spawnStars(double x, double y, int count = 0);
    // The badge of type "badge" whose order is the nearest above (below) the given one.
    static std::pair<std::string, platform::Value> findNextAchievementFromOrder(int order);
    static std::pair<std::string, platform::Value> findPrevAchievementFromOrder(int order);
    // A touch on a badge button (its phases as the page handles them).
    platform::Value badgeTouch(const std::string& id, const platform::Value& event);

protected:
    bool onStart() override;
    void teardown() override;

private:
    bool built_ = false;
    void place(const std::string& id);
    std::vector<platform::TransitionHandle> tweens_;
};

}  // namespace game::views

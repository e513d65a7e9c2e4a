#pragma once
// The bonus panel low on the hatch screen: one bonus after another (care grade, teamwork,
// enchanted castle, golden bed, then their total), each with its picture, title and amount, and
// later the unlocked egg types ("prog_unlock_body3"). Content changes cross-fade (400 ms out, 400
// in); a reward picture pops from 0.1 to 1.7 times its scale and settles. Completion handlers check
// that the panel still exists. It raises nothing (the hatch script times it).

#include <memory>
#include <string>

#include "framework/qvl1000/engines/qvUpdater.h"
#include "platform/core/transition.h"
#include "platform/display/group.h"
#include "platform/display/image.h"
#include "platform/display/textobject.h"

namespace comps {

class BonusPanel : public qvl1000::qvUpdater, public std::enable_shared_from_this<BonusPanel> {
public:
    // Options: parent, x, y.
    static std::shared_ptr<BonusPanel> create(const platform::Value& options);
    platform::GroupPtr group, content;
    platform::ImageObjectPtr background, picture;
    platform::TextObjectPtr title, amount, centredTitle, unlockText, centredAmount;
    double x = 0, y = 0;
    double normalScale = 1;
    bool scalingUp = false;

    void fadein(double time = 500);
    void fadeout(double time = 500);
    // {reward = kind, amount, badge} or {text = an egg type's name}.
    void setContent(const platform::Value& record);
    // Negative values take the defaults (tuning table, the picture's own scale).
    struct Hit {
        double scaleuptime = -1, scaledowntime = -1, initialscale = 0.1, initialalpha = 0.1, scale = -1;
        double normalScale = -1;
    };
    void hitreward() { hitreward(Hit{}); }
    void hitreward(const Hit& options);
    // Where flying coins start: the picture's centre, else the panel's, in content coordinates.
    platform::Point getEmitPosition() const;
    void update() override;
    void destroy();
    bool destroyed() const { return destroyed_; }

private:
    bool destroyed_ = false;
    platform::TransitionHandle fade_, contentFade_, pop_;
    void setUp(const platform::Value& record);
};

}  // namespace comps

#pragma once
// The grade badge's reveal: a glow collapses onto the spot and blows out again, four rays and a
// ring flare, 50 glowing blobs fly out and the grade badge comes into view, on a 14-track timeline
// (display binding, comps/EffectTimeline) that completes at 1700 ms. Later the badge is a button
// that opens the egg's report card ("dialogReportCard"). An updater of the application while it
// lives; it raises nothing (the hatch script times it).

#include <memory>
#include <string>

#include "framework/qvl1000/engines/qvUpdater.h"
#include "framework/qvl1000/ui/qv2DLayer.h"
#include "game/comps/effects/EffectTimeline.h"
#include "game/widgets/button.h"
#include "platform/core/transition.h"
#include "platform/display/group.h"
#include "platform/display/image.h"

namespace comps {

// The badge picture of a grade ("D" shows the F picture; an unknown or missing grade the AA one).
std::string gradeBadgeImage(const std::string& grade);

class BadgeReveal : public qvl1000::qvUpdater, public std::enable_shared_from_this<BadgeReveal> {
public:
    // Options: parent, x, y, egg (the report card's egg), badge (grade, "AA").
    static std::shared_ptr<BadgeReveal> create(const platform::Value& options);
    platform::GroupPtr group, buttonGroup, rayGroup;
    platform::ImageObjectPtr badge, ellipses, ring, glow;
    platform::ImageObjectPtr rays[4];
    std::shared_ptr<qvl1000::qv2DLayer> layer;
    std::shared_ptr<widgets::MadeButton> button;
    timeline::Timeline timeline;
    bool completedtimeline = false, updateparticles = false;
    double x = 0, y = 0;
    platform::Value egg;
    int reportCardOpened = 0;  // presses that opened the report card

    void start() { timeline.start(); }
    bool shouldStart() const { return !timeline.running() && !completedtimeline; }
    void show();
    void hide(double time = 300);
    void reseteffects();
    void enableButton();
    void startparticles();
    void update() override;
    // One frame of frameMs (the application's idiff in update).
    void step(double frameMs);
    void destroy();

private:
    timeline::DisplayBinding binding_;
    platform::TransitionHandle markFade_;
    bool destroyed_ = false;
    void makeParticles();
    void clearParticles();
};

}  // namespace comps

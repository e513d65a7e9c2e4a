#pragma once
// The first scene: the maker's logo (the animation when B.ENABLE_SPLASH_SCREEN is set, else the
// short logo screen, which the desktop skips), the shelf-menu rule for every later scene, the cloud
// sign-in, then the next scene: the title for a returning player, else the story popup and the
// opening cinematic with the two first-run mails.

#include "platform/core/timer.h"
#include "platform/display/image.h"
#include "platform/display/shapes.h"
#include "framework/qvl1000/ui/qvViewBase.h"

namespace game {
class Context;
}
namespace widgets {
class Button;
}

namespace game::views {

// The first run's path once the story popup closed: the check stamps, the meter sizes, the request
// engine paused, the tutorial flags, the two first-run mails (once ever), the opening cinematic.
void firstRunFrom(game::Context& app);

class vSplash : public qvl1000::qvViewBase {
public:
    static constexpr const char* kModulePath = "com.vantorel.zariri.views.vSplash";
    static constexpr const char* kTag = "splashTag";
    // When the animation advances by itself (ms from its start).
    static constexpr double kAnimationEndMs = 3666;

    static std::shared_ptr<vSplash> create(const platform::Value& options = {}) { return make<vSplash>(options); }
    const char* typeName() const override { return "vSplash"; }

    vSplash() { name = "vSplash"; }
    void init(const platform::Value& options) override;
    void gotoNextView();

    bool initd = false;
    bool langVisible = false;
    bool advancing = false;
    platform::ImageObjectPtr background, logo, shine, maker, logoscreen;
    platform::GroupPtr logoGroup;
    // The developer's language chooser of the logo animation (development builds only).
    std::shared_ptr<widgets::Button> langButton;
    platform::GroupPtr langGrid;

    // The shelf-menu rule, registered once for the run on "evtViewInitialization".
    static void installShelfRule();

protected:
    bool onStart() override;
    void teardown() override;

private:
    void buildLogoAnimation();
    void showLogoScreen();
    void addLanguageChooser();
    void chooseNextView();
    // The new player's story screen (the splash may be gone when it closes).
    static void showStory();
    platform::TimerHandle timer_;
};

}  // namespace game::views

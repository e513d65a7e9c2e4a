#pragma once
// The title screen: the gift box whose lid opens, the light ray, the tap line, the build version
// and the maker's notice; the start-up notices; a tap runs the start checks and the next-scene
// rule, then the opening animation and the loading overlay lead on.

#include <functional>
#include <optional>
#include <string>

#include "platform/display/image.h"
#include "platform/display/shapes.h"
#include "platform/display/textobject.h"
#include "framework/qvl1000/ui/qvViewBase.h"

namespace vfx {
class sparkleEffect;
namespace partrisingblob {
class Particle;
}
}  // namespace vfx
namespace widgets {
class Button;
}

namespace game::views {

class vTitle : public qvl1000::qvViewBase {
public:
    static constexpr const char* kModulePath = "com.vantorel.zariri.views.vTitle";
    static std::shared_ptr<vTitle> create(const platform::Value& options = {}) { return make<vTitle>(options); }
    const char* typeName() const override { return "vTitle"; }

    vTitle() { name = "vTitle"; }
    void init(const platform::Value& options) override;
    void update() override;

    // The sounds the front end loads once per run, in their order (one name twice).
    static const std::vector<std::string>& frontEndSounds();
    // The next-scene rule ("views.vNhood", ...); the reason does not change it.
    std::string getNextView(const std::string& reason = "touch");
    void onPlayTouch();
    void appStartCheck();
    void playAnimation();
    void changeViews();

    // The content check of a tap (where an asset downloader exists) and its answer table.
    void contentCheck();
    void onContentAnswer(const platform::Value& answer);
    // The download screen of the game popups: opened with what to do when it closes.
    using DownloadScreenFn = std::function<void(std::function<void()> onClosed)>;
    static DownloadScreenFn& downloadScreenHook();
    // A setting read as a number, be it stored as text or as a number (0 when neither).
    static double settingNumber(const platform::Value& v);

    std::optional<std::string> nextView;
    bool playingAnimation = false;
    bool updateStarted = false;
    platform::RectObjectPtr playArea, blackScreen;
    platform::ImageObjectPtr boxBottom, boxTop, lightRay;
    platform::GroupPtr openingGroup;
    platform::RectObjectPtr sparkleZone;
    platform::TextObjectPtr tapText, versionText, noticeText;
    // The sparkles over the box's opening and the rising ones of the sparkle layer.
    std::shared_ptr<vfx::sparkleEffect> sparkle;
    platform::GroupPtr gamelayer;
    std::vector<std::shared_ptr<vfx::partrisingblob::Particle>> risingSparkles;
    // Development builds: "Skip Tutorial" and the language grid.
    static const std::vector<std::string>& developerLanguages();
    std::shared_ptr<widgets::Button> skipButton, langButton;
    platform::GroupPtr langGrid;
    bool langVisible = false;
    void skipTutorial();
    void chooseLanguage(const std::string& code);

protected:
    bool onStart() override;
    void teardown() override;

private:
    void setUpAnimation();
    void makeSparkles();
    void addDeveloperButtons();
    void loadFrontEndAudio();
    void onlineRefresh();
    void startBackgroundDownload();
};

}  // namespace game::views

#pragma once
// A developer view that plays the egg's canned face animations (the files under
// "data/animations") on a live egg actor, one egg type after another, at slowed speeds. The
// shipped game never enters it; it sits in the first view tier with the title.

#include <memory>
#include <string>
#include <vector>

#include "framework/qvl1000/ui/buttons/qvImageButton.h"
#include "framework/qvl1000/ui/qvViewBase.h"
#include "platform/display/image.h"
#include "platform/display/textobject.h"

namespace comps {
class zaririactor;
}

namespace game::views {

// True when `extension` is found within the last `length` characters of `name`.
bool findExtension(const std::string& name, const std::string& extension, size_t length);
// Appends to `list` every entry of `folder` whose name ends with `extension` and is not listed
// yet, logging "Found file: " and the name. A folder that cannot be read adds nothing.
void getFiles(const std::string& folder, const std::string& extension, std::vector<std::string>& list);

class vAnimationTest : public qvl1000::qvViewBase {
public:
    static constexpr const char* kModulePath = "views.vAnimationTest";
    static constexpr const char* kFolder = "data/animations";
    static std::shared_ptr<vAnimationTest> create(const platform::Value& options = {}) {
        return make<vAnimationTest>(options);
    }
    const char* typeName() const override { return "vAnimationTest"; }
    vAnimationTest() { name = "vAnimationTest"; }

    void init(const platform::Value& options) override;
    bool onStart() override;
    void update() override;
    void teardown() override;

    void loadActor();
    void startAnimation();
    void prevAnimation();
    void nextAnimation();
    void nextPlaybackFactor();
    void prevEggType();
    void nextEggType();
    // Whether an animation is playing (the controls other than Start are ignored meanwhile).
    bool playing() const;

    // 1-based, as the lists are shown.
    size_t currentFileIndex = 1;
    size_t currentEggIndex = 1;
    int playbackFactor = 1;
    std::vector<std::string> fileList;
    std::vector<std::string> eggList;
    std::shared_ptr<comps::zaririactor> actor;
    platform::ImageObjectPtr indicator;
    std::shared_ptr<qvl1000::qvImageButton> startBtn;
    platform::TextObjectPtr animFileText, playbackFactorText, eggTypeText;
    bool benabled = false;
    bool started = false;

private:
    std::shared_ptr<qvl1000::qvImageButton> button(const std::string& label, double x, double y,
                                                   void (vAnimationTest::*action)(), bool always = false);
    void setStartLabel(const std::string& text);
    void refreshLabels();
    std::vector<std::shared_ptr<qvl1000::qvImageButton>> buttons_;
    std::vector<platform::TextObjectPtr> buttonLabels_;
};

void registerAnimationTestView();

}  // namespace game::views

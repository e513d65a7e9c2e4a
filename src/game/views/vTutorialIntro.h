#pragma once
// The scene a new player sees first, after the story: the opening cinematic, played by the intro
// script object in the view's group. When the script reports it is finished the view covers the
// screen with the loading overlay, marks the intro seen (the user's "tutIntro" becomes "done", as
// the first care would mark it) and hands over to the nursery, once. Egg requests stay paused.

#include <memory>

#include "framework/qvl1000/ui/qvViewBase.h"

namespace tutorial {
class tutorialintroscript;
}

namespace game::views {

class vTutorialIntro : public qvl1000::qvViewBase {
public:
    static constexpr const char* kModulePath = "com.vantorel.zariri.views.vTutorialIntro";
    static std::shared_ptr<vTutorialIntro> create(const platform::Value& options = {}) { return make<vTutorialIntro>(options); }
    const char* typeName() const override { return "vTutorialIntro"; }
    static void registerView();

    vTutorialIntro() { name = "vTutorialIntro"; }
    void init(const platform::Value& options) override;
    void update() override;

    std::shared_ptr<tutorial::tutorialintroscript> process;
    // Set when the hand-over to the nursery starts, so it starts only once.
    bool introSkipped = false;
    // The sounds the cinematic plays, loaded at init.
    static const char* const kSounds[];

protected:
    bool onStart() override;
    void teardown() override;
};

}  // namespace game::views

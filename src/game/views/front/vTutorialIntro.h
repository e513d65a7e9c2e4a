#pragma once
// The scene a new player sees first, after the story: it makes sure the first egg exists (making it
// in an empty house), then plays the opening cinematic through the intro script object in the
// view's group. When the script reports it is finished the view covers the screen with the loading
// overlay and hands over to the nursery, once. Egg requests stay paused. When the egg cannot be
// made no cinematic is built (it has no egg to draw): the error popup's OK returns to the title.

#include <functional>
#include <memory>

#include "framework/qvl1000/ui/qvViewBase.h"
#include "game/views/sceneTutorial.h"
#include "platform/display/display.h"

namespace widgets {
class Button;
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

    // The first egg: the house's first egg becomes the session egg; in a house without eggs one is
    // made (basket, personality, preferences, cleanliness, the user's egg count) and saved.
    enum class EggResult { Existing, Created, Failed };
    EggResult createIntroEgg();
    EggResult failed();

    std::shared_ptr<IntroScript> process;
    // Makes the opening cinematic's script in the view's group (set from the tutorial folder at start).
    using ScriptMaker = std::function<std::shared_ptr<IntroScript>(const platform::GroupPtr& parent, bool skipnaming)>;
    static ScriptMaker& scriptMaker();
    // Set when the hand-over to the nursery starts, so it starts only once.
    bool introSkipped = false;
    // Development builds only: the two shortcuts over the scene (the whole intro skipped to the
    // nursery, or the flight skipped to the egg's touch and naming).
    platform::GroupPtr buttonGroup;
    std::shared_ptr<widgets::Button> btnSkipIntro, btnSkipToNaming;
    void skipIntro();
    // The sounds the cinematic plays, loaded at init.
    static const char* const kSounds[];

protected:
    bool onStart() override;
    void addDeveloperButtons();
    void teardown() override;
};

}  // namespace game::views

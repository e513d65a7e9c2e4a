#pragma once
// The share button (`APP.sharesheet`): one small button in the top-right corner of the visible
// screen, made once at start-up on the `Tutorial` layer. Scenes show it with a share kind and the
// data of the moment; a press hands the data to the kind's share picture (util/sharePictures) or,
// for any other kind, shares a capture of the screen with the invitation text. Its tooltip bubble
// shows at a "screencapture" showing and while the tutorial is unfinished, never after the first
// press of the run.
//
// The group fades by its alpha; once faded out it is also made invisible, because on this
// platform an object with alpha 0 still takes touches (the corner under it must stay tappable).

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/core/transition.h"
#include "platform/display/display.h"
#include "platform/value/value.h"
#include "game/context.h"

namespace widgets {
class Button;
class InfoBubble;
}  // namespace widgets

namespace comps {

class sharesheetbutton : public platform::Object, public game::Context::ShareSheet {
public:
    static constexpr const char* kModulePath = "comps.sharesheetbutton";
    static constexpr const char* kImage = "art/global_assets/buttons/btn_share_small.png";
    static constexpr const char* kScreenshot = "screenshot.jpg";  // in the temporary folder
    const char* typeName() const override { return "sharesheetbutton"; }

    // What a press reaches; tests replace parts. Each kind with a share picture, by its id.
    struct Hooks {
        std::map<std::string, std::function<bool(const platform::Value&)>> shares;
        // A capture of the screen as it is now (an image object in front of the stage).
        std::function<platform::ImageObjectPtr()> captureScreen;
        std::function<void(const std::string& event, const platform::Value& data)> analytics;
    };
    static Hooks& hooks();
    static void resetHooks();

    // options: parent (required), hidden (shown at once only when exactly false).
    static std::shared_ptr<sharesheetbutton> create(const platform::Value& options);

    platform::GroupPtr group;
    std::shared_ptr<widgets::Button> button;
    std::shared_ptr<widgets::InfoBubble> bubble;
    bool enabled = false;

    // The showing (set by show, cleared by hide).
    std::string instanceId;
    platform::Value screencap;  // a display object captured by the caller
    platform::Value hideObjs;   // display objects hidden while the picture is taken
    platform::Value view, score, highScore, difficulty, hatchbadge, egg, hatchrewards, unlocks, rewards, badgeicon, gift;

    // {id (required), screencap, hideObjs, and the kind's data}: enabled, fades in over 100 ms;
    // the tooltip too at "screencapture" or before the tutorial is done.
    void show(const platform::Value& opts) override;
    // Disabled, the showing forgotten, button and tooltip fade out over ms (100 when absent or
    // negative; 0 at once).
    void hide(double ms = -1) override;
    // Fully faded in (false while a fade runs).
    bool isShown() const;
    // {parent (the group's own, else the stage), xOffset, yOffset}: the group's origin lands on the
    // content point (xOffset, yOffset), below the recording indicator while that shows.
    void position(const platform::Value& opts = {}) override;
    void resetGlobals();
    // The tooltip's words in the language now chosen, its top edge just under the button.
    void placeTooltip();
    // What a press does (public for the gallery and tests).
    void release();

    // The wallet and the hatch scene move the group by its y.
    double y() const { return group ? group->y() : 0; }
    void setY(double v) {
        if (group) group->setY(v);
    }
    platform::GroupPtr parent() const { return group ? group->parent() : nullptr; }
    platform::GroupPtr sheetGroup() const override { return group; }
    // Whether the tooltip may still show (false from the first press on).
    bool tooltipAllowed() const { return !tooltipRetired_; }

private:
    void fadeGroup(double to, double ms);
    platform::TransitionHandle fade_;
    bool tooltipRetired_ = false;
};

// The screen-capture share: the invitation text with the friend code and the showing's capture
// (or one of the screen taken now) saved as "screenshot.jpg" in the temporary folder, handed to
// the platform's share; the hidden objects are shown again.
void screenCaptureMode(sharesheetbutton& button);

}  // namespace comps

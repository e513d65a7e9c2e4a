#pragma once
// The egg's name banner: the ribbon with the egg's name at the top of the care scene and the
// nursery. By situation it carries the rename pencil (renameEnabled, the tutorial done, not
// visiting), the personality emblem and the camera button (the care scene), and for a shared egg
// in the nursery two ropes, the partner's plate and a send or take button.
//
// The tutorial counts as running while the session flag "tutBackyard" is not "done". An absent or
// empty name builds nothing. A shared egg outside the care scene needs btn_callback (logged at
// FATAL, nothing built). The pencil opens the rename popup (`popups::EggRenaming`), which renames
// and pays; the banner shows the new name and takes taps again when the popup has gone.
//
// Options: parent, x, y, text, egg, actor, isMultiplayer, filename, font, fontsize | fontSize,
// fontcolor | fontColor, textOffsetX, textOffsetY, renameEnabled, inCareRoom,
// enablePersonalityPopup, cameraCB, btn_callback, isReferral, hideButton.

#include <memory>
#include <string>

#include "game/comps/hud/cameraButton.h"
#include "game/widgets/button.h"
#include "game/widgets/personalityemblem.h"
#include "platform/display/display.h"
#include "platform/widgets/button.h"

namespace data::models {
class modelEgg;
}

namespace comps {

class EggNameBanner : public std::enable_shared_from_this<EggNameBanner> {
public:
    static constexpr const char* kModulePath = "com.vantorel.zariri.comps.EggNameBanner";
    static constexpr double DEFAULT_X = 0, DEFAULT_Y = -11, DEFAULT_FONT_SIZE = 35;
    static constexpr double TEXTBOX_PADDING = -150, DEFAULT_TEXT_OFFSET_X = 0, DEFAULT_TEXT_OFFSET_Y = 15;
    static constexpr double MP_BUTTON_OFFSET_X = -3, MP_BUTTON_OFFSET_Y = -3;
    static constexpr const char* kArtSingle = "art/menus/multiplayer/banner_1player.png";
    static constexpr const char* kArtShared = "art/menus/multiplayer/banner_2player.png";

    static std::shared_ptr<EggNameBanner> create(const platform::Value& options);

    platform::GroupPtr ui;        // the sprite's group (placed by the options or the defaults)
    platform::GroupPtr bannerui;  // art, name and pencil
    platform::ImageObjectPtr bannerImg;
    platform::TextObjectPtr label;  // the name
    platform::GroupPtr editGroup;   // the pencil
    std::shared_ptr<widgets::MadeButton> editButton;
    std::shared_ptr<widgets::personalityemblem> personalityEmblem;
    std::shared_ptr<comps::cameraButton> camera;
    platform::widgets::ButtonPtr cameraButton;  // camera->button
    widgets::ButtonPtr btn_action;
    platform::GroupPtr mpGroup;  // ropes and the partner plate
    platform::TextObjectPtr partnerText;
    bool allowInput = false;
    bool built = false;
    bool isShared = false;

    // Shows a new name fitted into the ribbon and moves the pencil after it.
    void updateText(const std::string& text);
    void positionEditIcon();
    // The pencil's release.
    void onEditRelease();
    void destroy();
    std::shared_ptr<platform::Object> renamePopup;  // the open rename popup (opened by name)

private:
    EggNameBanner() = default;
    void refresh(const platform::Value& options);
    void buildMultiplayer(const platform::Value& options);
    std::weak_ptr<data::models::modelEgg> egg_;
    platform::Value actor_;
};

}  // namespace comps

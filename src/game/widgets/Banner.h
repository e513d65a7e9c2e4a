#pragma once
// The ribbon with a fitted title text: the title of every dialog, of the popups' "ribbon" children
// and of list views. An empty text draws nothing (the banner stays an empty group).
//
// Options: text; font (BangoPro); fontsize or fontSize (40); fontcolor or fontColor ({r, g, b} or a
// list of three); filename (the ribbon, "art/global_assets/popup/bx_banner.png"); textOffsetX,
// textOffsetY; x (w50 by default), y (just below the top edge by default); the sprite options.

#include <memory>
#include <string>

#include "framework/qvl1100/ui/qvSpriteBase.h"
#include "platform/display/display.h"

namespace comps {

class Banner : public qvl1100::qvSpriteBase {
public:
    static constexpr const char* kModulePath = "com.vantorel.zariri.comps.Banner";
    static constexpr const char* DEFAULT_FILE = "art/global_assets/popup/bx_banner.png";
    static constexpr double DEFAULT_X = 0;
    static constexpr double DEFAULT_Y = -11;
    static constexpr double DEFAULT_FONT_SIZE = 40;
    static constexpr double DEFAULT_FONT_COLOR[3] = {0.392, 0.294, 0.212};
    static constexpr double TEXTBOX_PADDING = -100;

    static std::shared_ptr<Banner> create(const platform::Value& options = {}) { return make<Banner>(options); }
    const char* typeName() const override { return "Banner"; }

    platform::ImageObjectPtr ribbon;
    platform::TextObjectPtr text;

    void init(const platform::Value& options) override;
    // Draws the ribbon and its text; meant to run once (a second call adds a second ribbon).
    void refresh(const platform::Value& options);
    // Sets the text and scales it down to the ribbon's width less 200 when it is wider; a scale
    // once applied stays for shorter texts.
    void updateText(const std::string& value);
};

}  // namespace comps

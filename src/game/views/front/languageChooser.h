#pragma once
// The developer's language chooser of the splash and the title (development builds only): the
// "LANGUAGE" button in the bottom left corner and the hidden grid of the eleven codes.

#include <functional>
#include <memory>
#include <string>

#include "platform/display/group.h"

namespace widgets {
class Button;
}

namespace game::views {

struct LanguageChooser {
    std::shared_ptr<widgets::Button> button;  // "LANGUAGE", 300 by 150, label 40
    platform::GroupPtr grid;                  // "languageGrid": a button per code, hidden at first
};

// A developer's quick button: the "quickbtnbg" picture, a white label (black at half opacity while
// pressed); fn runs on release.
std::shared_ptr<widgets::Button> makeQuickButton(const platform::GroupPtr& parent, const std::string& label, double x, double y,
                                                 double w, double h, double fontSize, std::function<void()> fn);

// Built in parent: the grid's buttons (200 by 125, label 40) four to a row from (201, 125), 201
// apart across and 125 down. A press of "LANGUAGE" calls onLanguage, a code's press onChoose with
// the code; both only while alive() holds (the screen is still there).
LanguageChooser makeLanguageChooser(const platform::GroupPtr& parent, std::function<bool()> alive,
                                    std::function<void()> onLanguage, std::function<void(const std::string&)> onChoose);

}  // namespace game::views

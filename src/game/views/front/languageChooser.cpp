/*
 * Builds the language button and a hidden grid with a button per language code, both from the same
 * quick-button helper. The caller supplies the reactions and shows the grid itself; a press is
 * passed on only after alive() has held.
 */
#include "game/views/front/languageChooser.h"

#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/addons/addonL10N.h"
#include "game/widgets/button.h"
#include "platform/display/display.h"

namespace game::views {

using platform::tbl;
using platform::Value;

std::shared_ptr<widgets::Button> makeQuickButton(const platform::GroupPtr& parent, const std::string& label, double x, double y,
                                                 double w, double h, double fontSize, std::function<void()> fn) {
    return widgets::Button::create(tbl({
        {"defaultFile", "art/menus/quickbtnbg.png"},
        {"x", x},
        {"y", y},
        {"width", w},
        {"height", h},
        {"label", label},
        {"fontSize", fontSize},
        {"labelColor", tbl({{"default", platform::arr({1, 1, 1, 1})}, {"over", platform::arr({0, 0, 0, 0.5})}})},
        {"parent", Value(std::static_pointer_cast<platform::Object>(parent))},
        {"onRelease", platform::fn([fn](const platform::Args&) -> Value {
             fn();
             return {};
         })},
    }));
}

LanguageChooser makeLanguageChooser(const platform::GroupPtr& parent, std::function<bool()> alive,
                                    std::function<void()> onLanguage, std::function<void(const std::string&)> onChoose) {
    auto& as = qvl1000::AppSize();
    LanguageChooser c;
    // The offsets 150 and 75 are half the button's width and height, measured from the left and
    // bottom edges.
    c.button = makeQuickButton(parent, "LANGUAGE", as.screen.left + 150, as.content.bottom - 75, 300, 150, 40, [alive, onLanguage] {
        if (alive()) onLanguage();
    });
    c.grid = platform::display::newGroup(parent);
    c.grid->name = "languageGrid";
    c.grid->setVisible(false);
    const auto& codes = addons::addonL10N::languageCodes();
    for (size_t i = 0; i < codes.size(); ++i) {
        // Copied into the press handler, which runs long after this loop has ended.
        const std::string code = codes[i];
        // The remainder picks the column and the whole-number division the row: i = 5 is column 1,
        // row 1, so x = 402 and y = 250.
        auto b = makeQuickButton(parent, code, 201 + 201 * static_cast<double>(i % 4), 125 + 125 * static_cast<double>(i / 4), 200,
                                 125, 40, [alive, onChoose, code] {
                                 if (alive()) onChoose(code);
                             });
        // Moved into the grid so that showing or hiding the grid does the same to its buttons.
        if (b) c.grid->insert(b);
    }
    return c;
}

}  // namespace game::views

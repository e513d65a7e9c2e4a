#include "game/comps/shelfmenu.h"

#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/Application.h"
#include "game/addons/addonDialog.h"
#include "game/popups/base.h"
#include "game/util/l10n.h"
#include "game/widgets/button.h"

namespace comps::shelfmenu {

using platform::tbl;
using platform::Value;

namespace {

// A settings button that covers the screen with the loading overlay, then opens its view.
void addViewButton(const platform::GroupPtr& g, const char* id, const char* label, double y, const char* view) {
    std::string target = view;
    auto b = widgets::Button::create(tbl({
        {"id", id},
        {"x", 0},
        {"y", y},
        {"width", 200},
        {"height", 64},
        {"shape", "roundedRect"},
        {"cornerRadius", 18},
        {"fillColor", tbl({{"default", platform::arr({1, 0.965, 0.894, 1})}, {"over", platform::arr({1, 0.788, 0.235, 1})}})},
        {"strokeColor", tbl({{"default", platform::arr({0.231, 0.165, 0.302, 1})}, {"over", platform::arr({0.231, 0.165, 0.302, 1})}})},
        {"strokeWidth", 4},
        {"label", L(label)},
        {"labelColor", tbl({{"default", platform::arr({0.231, 0.165, 0.302, 1})}, {"over", platform::arr({0.231, 0.165, 0.302, 1})}})},
        {"fontSize", 30},
        {"parent", Value(std::static_pointer_cast<platform::Object>(g))},
        {"onRelease", platform::fn([target](const platform::Args&) -> Value {
             if (auto app = game::APP()) {
                 std::weak_ptr<game::Application> weak = app;
                 app->showLoad([weak, target] {
                     if (auto a = weak.lock()) a->gotoView(target);
                 });
             }
             return {};
         })},
    }));
    (void)b;
}

}  // namespace

platform::GroupPtr create(const Value& options) {
    auto g = platform::display::newGroup(options["parent"].as<platform::Group>());
    g->userData().set("onOpened", options["onOpened"]);
    // The settings' licence and credits buttons; the rest of the settings come with the HUD.
    // Bottom right until the sliding shelf places them.
    auto buttons = platform::display::newGroup(g);
    buttons->setPosition(AS().content.width - 140, AS().content.height - 160);
    addViewButton(buttons, "credits", "shelfCreditsButton", 0, kCreditsView);
    addViewButton(buttons, "licence", "shelfLicenceButton", 80, kLicenceView);
    // The shelf lies above the modal layer: it steps aside while a popup or dialog is up, so it
    // never covers their buttons.
    auto id = std::make_shared<platform::ListenerId>(0);
    std::weak_ptr<platform::Group> weak = buttons;
    *id = platform::runtime().addEventListener("enterFrame", [weak, id](const Value&) -> Value {
        auto b = weak.lock();
        if (!b || b->isRemoved()) {
            platform::runtime().removeEventListener(*id);
            return {};
        }
        b->setVisible(!popups::getActivePopup() && !addons::addonDialog::topDialog());
        return {};
    });
    return g;
}

}  // namespace comps::shelfmenu

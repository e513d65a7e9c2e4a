/*
 * Serves as one placeholder class for the sub-views of the room table that have no class
 * registered, acting as a room or as a minigame according to the table. Registration only ties a
 * module path to the class; init learns which room it stands for from the roomKey option. A room
 * merely dresses the scene, while a minigame covers it, takes its touches and leads back out
 * through quit.
 */
#include "game/views/care/svStandIn.h"

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/data/rooms.h"
#include "game/widgets/popups/toolkit.h"
#include "platform/display/display.h"
#include "platform/render/log.h"

namespace game::views {

using platform::tbl;
using platform::Value;
namespace disp = platform::display;

void svStandIn::registerAll() {
    auto& reg = qvl1000::classes();
    for (const auto& k : data::rooms::keys()) {
        const std::string path = game::Context::viewModule(data::rooms::moduleOf(k));
        // Only free paths are filled, so a room's own class has to be registered first if it gives
        // way to a taken path, as svWardrobe::registerClass does.
        if (reg.has(path)) continue;
        reg.add(path, [](const Value& o) -> std::shared_ptr<qvl1000::qvClassBase> { return create(o); });
    }
}

void svStandIn::init(const Value& options) {
    qvl1100::qvSpriteBase::init(options);
    key = options["roomKey"].toString();
    name = key;
    minigame = data::rooms::isMinigame(key);
    platform::render::noteStandIn((minigame ? "minigame " : "room ") + key);
    auto h = options["host"].as<vGame>();
    host = h;
    auto g = group();
    g->name = "sv_" + key;
    auto& as = AS();
    // Without a host the label is still made, and a minigame still gets its button, but quit then
    // has nowhere to go and returns.
    if (h) {
        if (!minigame) {
            h->setBG();
            h->setShelfMenu(data::rooms::shelfTabs(key));
        } else {
            h->trackMinigamePlays(key);
            Value art = data::rooms::minigameBackground(key);
            // A minigame covers the room; its panel takes the touches meant for the game.
            auto cover = disp::newRect(g, as.content.centerX, as.content.centerY, as.screen.width, as.screen.height);
            cover->setFillColor(0.20, 0.24, 0.40);
            cover->addEventListener("touch", [](const Value&) -> Value { return Value(true); });
            if (art.isTable()) {
                auto bgi = h->setBG(art["source"].toString(), art["folder"].toString(), art["jpg"].truthy(), art["centred"].truthy());
                if (bgi) {
                    // Drawn inside the minigame, above the scene's layers.
                    g->insert(bgi);
                    bgi->toFront();
                }
            } else {
                h->setBG("", key);
            }
        }
    }
    const std::string text = key + (minigame ? " (minigame stand-in)" : " (stand-in room)");
    label = disp::newText(g, text, as.content.centerX, minigame ? as.content.centerY : as.screen.top + 150,
                          popups::kit::fontAndesExtraBold(), minigame ? 40 : 22);
    if (minigame) label->setFillColor(1, 1, 1);
    else label->setFillColor(0.23, 0.16, 0.30);
    label->name = "svLabel";
    if (minigame) {
        // The view owns the button and the button owns this callback. A strong pointer here would
        // close a ring, and none of them would be freed.
        std::weak_ptr<svStandIn> weak = std::static_pointer_cast<svStandIn>(shared_from_this());
        quitButton = platform::widgets::Button::create(tbl({
            {"label", "Back"},
            {"shape", "roundedRect"},
            {"width", 180},
            {"height", 64},
            {"fontSize", 28},
            {"x", as.content.centerX},
            {"y", as.content.centerY + 90},
            {"parent", Value(std::static_pointer_cast<platform::Object>(g))},
            {"onRelease", platform::fn([weak](const platform::Args&) -> Value {
                 if (auto s = weak.lock(); s && !s->destroyed()) s->quit();
                 return {};
             })},
        }));
        if (quitButton) quitButton->name = "svQuit";
    }
    // Lifts the overlay (or the switch's blocker); an immediate switch has none up.
    if (auto app = game::context(); app && app->isLoading()) app->hideLoad();
}

void svStandIn::quit() {
    auto h = host.lock();
    if (!h || h->destroyed()) return;
    // With no previous room recorded the way back leads to the playroom.
    h->gotoRoom(h->prevroom.empty() ? "playroom" : h->prevroom);
}

}  // namespace game::views

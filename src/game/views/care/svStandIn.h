#pragma once
// Rooms and minigames of the care scene that are not built yet: one sub-view class registered
// under each sub-view module of the room table ("views.svKitchen", "views.svRirevIde" ...) that keeps
// the scene's contract. A room sets its background, asks for its shelf tabs and lifts the loading
// overlay; a minigame counts its play, draws its own background (or none) with a labelled panel
// and a button (and the back key) that return to the room it came from through the blocker. The
// helper that builds a room or minigame replaces its registration.

#include <memory>
#include <string>

#include "framework/qvl1100/ui/qvSpriteBase.h"
#include "game/views/care/vGame.h"
#include "platform/widgets/button.h"

namespace game::views {

class svStandIn : public qvl1100::qvSpriteBase, public careSubView {
public:
    static std::shared_ptr<svStandIn> create(const platform::Value& options = {}) { return make<svStandIn>(options); }
    const char* typeName() const override { return "svStandIn"; }
    // Registers the class under every sub-view module of the room table that has no class yet.
    static void registerAll();

    // Options: host (the care scene), parent, roomKey.
    void init(const platform::Value& options) override;
    bool hasHandleABK() const override { return minigame; }
    void handleABK() override { quit(); }

    std::string key, name;
    bool minigame = false;
    std::weak_ptr<vGame> host;
    platform::TextObjectPtr label;
    platform::widgets::ButtonPtr quitButton;
    // A room's shelf of its own (the wardrobe's, when built); none here.
    std::shared_ptr<careShelf> ownShelf;

    // Back to the room the minigame came from.
    virtual void quit();
};

}  // namespace game::views

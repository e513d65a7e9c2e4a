#pragma once
// The care scene's shelf: the inventory panel (comps::inventory) in the scene's iui, closed by any
// touch but one on the egg's request bubble, holding the care item tables.

#include <memory>

#include "game/comps/shelf/inventory.h"
#include "game/views/care/vGame.h"

namespace game::views {

class careInventory : public careShelf {
public:
    static std::shared_ptr<careShelf> make(vGame& host);
    std::shared_ptr<comps::inventory> panel;

    void setMenu(const platform::Value& tabs) override { panel->setMenu(tabs); }
    void show(bool infoDisabled) override;
    void hide() override { panel->hide(); }
    void close() override { panel->close(); }
    void selectIdx(int tab) override { panel->selectIdx(tab); }
    std::string state() const override;
    bool isVisible() const override;
    void update() override { panel->update(); }
    void destroy() override { panel->destroy(); }
    void endDrag(const platform::Value& touchEvent) override { panel->endDrag(touchEvent); }
    bool isOpen() const override { return panel->isopen; }
    platform::GroupPtr group() const override { return panel->group(); }
    double firstTabRight() const override;
};

}  // namespace game::views

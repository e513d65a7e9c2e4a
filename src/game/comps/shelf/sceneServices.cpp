#include "game/comps/shelf/sceneServices.h"

#include "framework/qvl1000/ui/qvViewBase.h"
#include "framework/qvl1100/qvApplicationBase.h"
#include "game/views/vGame.h"

namespace comps {

namespace {
std::shared_ptr<qvl1000::qvViewBase> view() {
    auto app = qvl1100::APP();
    return app ? app->currentView : nullptr;
}
}  // namespace

namespace {
// The care scene answers both from its own operations (its saved "pzGame" table, its rooms).
class CareScene : public ItemBadgeRule, public CareSceneRooms {
public:
    std::weak_ptr<game::views::vGame> scene;
    bool needsBadge(const std::string& id) override {
        auto s = scene.lock();
        return s && s->needsBadge(id);
    }
    bool getBeenThere(const std::string& id) override {
        auto s = scene.lock();
        return s && s->getBeenThere(id);
    }
    void setBeenThere(const std::string& id) override {
        if (auto s = scene.lock()) s->setBeenThere(id);
    }
    bool minigameAvailable() override {
        auto s = scene.lock();
        return s && s->minigameAvailable();
    }
    void gotoRoom(const std::string& room, bool flag) override {
        if (auto s = scene.lock()) s->gotoRoom(room, flag);
    }
};

CareScene* careScene() {
    auto care = std::dynamic_pointer_cast<game::views::vGame>(view());
    if (!care) return nullptr;
    static CareScene adapter;
    adapter.scene = care;
    return &adapter;
}
}  // namespace

ItemBadgeRule* currentBadgeRule() {
    if (auto* rule = dynamic_cast<ItemBadgeRule*>(view().get())) return rule;
    return careScene();
}
CareSceneRooms* currentCareRooms() {
    if (auto* rooms = dynamic_cast<CareSceneRooms*>(view().get())) return rooms;
    return careScene();
}
std::string currentViewName() {
    auto v = view();
    return v ? v->name : "";
}

}  // namespace comps

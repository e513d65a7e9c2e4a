/*
 * Gives gallery pages a backdrop to draw on and a way into the care scene. A page that shows an
 * effect calls stage and puts its objects in the returned group, whose removal is also the signal
 * to clean up. A page that needs the real scene passes an egg to careWith.
 */
#include "game/galleries/galleryStage.h"

#include "framework/qvl1000/ui/qvViewBase.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelSession.h"
#include "platform/display/display.h"

namespace game::views::galleryStage {

platform::GroupPtr stage() {
    auto app = game::context();
    auto view = app ? app->getCurrentView() : nullptr;
    if (!view || !view->group()) return nullptr;
    // Held weakly, so a stage that went away with its view is not kept alive here. The old stage
    // is removed before the new group is made, so its finalize listeners run before the next page
    // builds anything.
    static std::weak_ptr<platform::Group> current;
    if (auto old = current.lock()) old->removeSelf();
    auto g = platform::display::newGroup(view->group());
    current = g;
    const auto& sc = AS().screen;
    auto bg = platform::display::newRect(g, sc.centerX, sc.centerY, sc.width, sc.height);
    bg->setFillColor(0.16, 0.12, 0.3);
    return g;
}

std::shared_ptr<data::models::modelEgg> firstEgg() {
    auto app = game::context();
    auto house = data::models::sessionHouse();
    if (!app || !house) return nullptr;
    auto egg = house->getEggByIndex(1);
    if (!egg && app->manager)
        app->manager->createEgg(platform::tbl({{"houseid", house->_id}, {"basketid", 1}, {"name", "Pip"}, {"eggtype", "normal"}}),
                                [&](const platform::Value&, const std::shared_ptr<data::models::modelBase>& e, const platform::Value&) {
                                    egg = std::dynamic_pointer_cast<data::models::modelEgg>(e);
                                });
    return egg;
}

void careWith(const std::shared_ptr<data::models::modelEgg>& egg) {
    auto app = game::context();
    if (!egg || !app) return;
    // The egg goes into the session before the view change is requested, and the context is
    // fetched again in the callback because it may be gone by then.
    app->session.set("egg", platform::Value(egg));
    app->showLoad([] {
        if (auto a = game::context()) a->gotoView("views.vGame");
    });
}

}  // namespace game::views::galleryStage

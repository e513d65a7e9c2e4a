// The doctor's popup over the hub: a tap on each of its tabs selects that tab and runs nothing of
// the hub beneath it (its tap box, the player's card, lies under the tabs' corner).
#include <gtest/gtest.h>

#include "game/dialogs/app_fixture.h"
#include "game/popups/nrDoctor.h"
#include "game/views/vNestaraCentral.h"
#include "game/widgets/popups/base.h"
#include "platform/display/dump.h"

namespace {

using game::views::vNestaraCentral;
using platform::tbl;
using platform::Value;

struct DoctorOverTheHub : testdialogs::AppFixture {};

TEST_F(DoctorOverTheHub, ATapOnATabSelectsItAndNothingBeneath) {
    auto house = data::models::sessionHouse();
    ASSERT_TRUE(house);
    for (int basket = 2; basket <= 4; ++basket)
        app->manager->createEgg(tbl({{"houseid", house->_id}, {"basketid", basket}, {"name", "Egg" + std::to_string(basket)}, {"eggtype", "normal"}}),
                                [](const Value&, const std::shared_ptr<data::models::modelBase>&, const Value&) {});
    app->gotoView("views.vNestaraCentral", tbl({{"noRegister", true}}));
    run(600);
    auto hub = std::dynamic_pointer_cast<vNestaraCentral>(app->getCurrentView());
    ASSERT_TRUE(hub);
    auto p = popups::nrDoctor::create();
    ASSERT_TRUE(p);
    run(800);
    int tapped = 0;
    for (int i = 1; i <= 6; ++i) {
        auto tab = platform::display::findByName(p, "tab" + std::to_string(i));
        if (!tab || !tab->isVisible()) continue;
        SCOPED_TRACE("tab " + std::to_string(i));
        const auto b = tab->contentBounds();
        tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
        run(1500);
        ++tapped;
        EXPECT_EQ(popups::nrDoctor::currentTab(), i);
        EXPECT_EQ(app->getCurrentView(), hub) << "the hub stays, its card unopened";
        EXPECT_EQ(popups::getActivePopup(), p);
    }
    EXPECT_GE(tapped, 3);
}

}  // namespace

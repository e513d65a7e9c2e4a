// The haunted house's nursery during a haunting, on the running game: the phantom egg and the
// started popup, and a haunting that runs out while the game is away.
#include "game/dialogs/app_fixture.h"

#include "game/data/HauntingEvents.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelUser.h"
#include "game/widgets/popups/base.h"
#include "game/util/l10n.h"
#include "game/views/nursery/vNursery.h"
#include "platform/core/engine.h"
#include "platform/display/textobject.h"

namespace {

using platform::tbl;
using platform::Value;
namespace HE = data::HauntingEvents;

struct HauntedNursery : testdialogs::AppFixture {
    std::shared_ptr<data::models::modelBase> house;
    void SetUp() override {
        AppFixture::SetUp();
        auto u = user();
        for (const char* f : {"tutIntro", "tutNursery", "tutGame", "tutAll", "tutBackyard"}) u->sess(f, "done");
        u->unlockBasket(1);
        u->unlockBasket(2);
        house = HE::hauntedHouse();
        ASSERT_TRUE(house);
        house->data.set("state", "normal");  // owned
        u->setHouseType("haunted");
    }
    std::shared_ptr<game::views::vNursery> nursery() const {
        return std::dynamic_pointer_cast<game::views::vNursery>(app->currentView);
    }
    static std::string popupTitle() {
        auto p = std::dynamic_pointer_cast<popups::Popup>(popups::getActivePopup());
        return p ? p->args["title"]["text"].toString() : "";
    }
};

TEST_F(HauntedNursery, APhantomAndThePopupThenAHauntingThatRanOutWhileAway) {
    // A haunting due in a second, as the developer menu's "Start Haunt Event" makes it.
    house->data.set("haunting", tbl({{"nextHauntTime", HE::timeNow() + 1}}));
    app->gotoView("views.vNursery");
    run(2500);
    auto v = nursery();
    ASSERT_TRUE(v);
    EXPECT_TRUE(HE::isHauntingEventActive(house));
    EXPECT_TRUE(v->phantomEggActor) << "the phantom waits in the free basket";
    EXPECT_EQ(popupTitle(), L("HAUNT_EVENT_STARTED_DIALOG_TITLE"));
    auto p = std::dynamic_pointer_cast<popups::Popup>(popups::getActivePopup());
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->args["icon"]["imagesheet"].isTable()) << "the shadow egg's icon";
    if (p->close) p->close(Value());
    run(1000);
    // Away past the haunting's end.
    platform::runtime().dispatchEvent(tbl({{"name", "system"}, {"type", "applicationSuspend"}}));
    platform::engine().clock.setWallOffset(platform::engine().clock.wallOffset() + HE::duration() + 60);
    platform::runtime().dispatchEvent(tbl({{"name", "system"}, {"type", "applicationResume"}}));
    run(1500);
    EXPECT_FALSE(HE::isHauntingEventActive(house));
    EXPECT_FALSE(nursery() && nursery()->phantomEggActor) << "the phantom is gone";
    EXPECT_NE(popupTitle(), L("HAUNT_EVENT_STARTED_DIALOG_TITLE"));
    // The next haunting, after the viewed delay and its random part, is in the saved record.
    const double next = house->data["haunting"]["nextHauntTime"].toNumber(0);
    const double viewed = data::models::tuning("HAUNTING_VIEWED_DELAY", 0), offset = data::models::tuning("HAUNTING_DELAY_OFFSET", 0);
    EXPECT_GE(next, HE::timeNow() + viewed - 5);
    EXPECT_LE(next, HE::timeNow() + viewed + offset + 5);
}

}  // namespace

namespace {

// The phantom adopted (the pen makes a shadow egg in the haunted house and opens the care scene
// with `hauntingAdoption`): the haunting ends with the adopted delay and the nursery offers no
// second free egg; also when the game was left before the care scene opened.
TEST_F(HauntedNursery, ThePhantomAdoptedEndsItsHauntingAndNoSecondOneWaits) {
    for (const bool careOpened : {true, false}) {
        SCOPED_TRACE(careOpened ? "the care scene opened" : "left before the care scene");
        // Started now, as the developer menu's "Start Haunt Event" does.
        HE::debugStartNow(house);
        app->gotoView("views.vNursery");
        run(2500);
        ASSERT_TRUE(nursery() && nursery()->phantomEggActor);
        if (auto p = std::dynamic_pointer_cast<popups::Popup>(popups::getActivePopup()); p && p->close) p->close(Value());
        run(500);
        std::shared_ptr<data::models::modelEgg> egg;
        app->manager->createEgg(tbl({{"houseid", house->_id}, {"basketid", 1}, {"name", "Boo"}, {"eggtype", "shadow"}}),
                                [&egg](const Value&, const std::shared_ptr<data::models::modelBase>& m, const Value&) {
                                    egg = std::dynamic_pointer_cast<data::models::modelEgg>(m);
                                });
        ASSERT_TRUE(egg);
        if (careOpened) {
            app->session.set("egg", Value(egg));
            app->gotoView("views.vGame", tbl({{"hauntingAdoption", true}, {"fromView", "vAdoptionPen"}}));
            run(2500);
        }
        app->gotoView("views.vNursery");
        run(2500);
        EXPECT_FALSE(HE::isHauntingEventActive(house));
        const double next = house->data["haunting"]["nextHauntTime"].toNumber(0);
        const double adopted = data::models::tuning("HAUNTING_ADOPTED_DELAY", 0), offset = data::models::tuning("HAUNTING_DELAY_OFFSET", 0);
        EXPECT_GE(next, HE::timeNow() + adopted - 10) << "the next haunting after the adopted delay";
        EXPECT_LE(next, HE::timeNow() + adopted + offset + 10);
        ASSERT_TRUE(nursery());
        EXPECT_FALSE(nursery()->phantomEggActor) << "a second free egg waits";
        if (auto h = std::dynamic_pointer_cast<data::models::modelHouse>(house)) h->removeEggById(tbl({{"id", egg->_id}}));
    }
}

}  // namespace

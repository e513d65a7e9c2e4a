// The shop-keeper's mail truck on the started game with the shipped rule table: the neighbourhood
// opened with a package waiting, and left at each moment of the truck's visit.
#include <gtest/gtest.h>

#include "game/addons/addonTutorial.h"
#include "game/data/items/dbmanager.h"
#include "game/data/store/storeBuy.h"
#include "game/views/stores/vMrZaruStore.h"
#include "support/display_find.h"
#include "game/dialogs/app_fixture.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/views/nhood/vNhood.h"
#include "platform/display/display.h"

namespace {

using platform::tbl;
using platform::Value;
using game::views::vNhood;

struct MailTruck : testdialogs::AppFixture {
    bool startsInCare() const override { return false; }
    void SetUp() override {
        addons::addonTutorial::registersGameRules() = true;
        AppFixture::SetUp();
    }
    void TearDown() override {
        AppFixture::TearDown();
        addons::addonTutorial::registersGameRules() = false;
    }
    std::shared_ptr<data::models::modelUser> user() const { return app->manager->sessionUser(); }
    double held(const std::string& id) const {
        const Value e = user()->getItem(id, true);
        return e.isTable() ? e[3].toNumber(0) : 0.0;
    }
};

// Left before the truck shows, while it drives in, while it talks and while it drives off: the
// package is given once, at the opening; nothing of the visit runs in the scene that follows, the
// controls are unlocked, and a later visit to the neighbourhood brings no second truck.
TEST_F(MailTruck, LeftDuringTheVisitTheScenesAfterRunNothingOfItAndThePackageCameOnce) {
    user()->sess("tutAll", "done");
    for (const double at : {500.0, 1600.0, 4000.0, 7600.0}) {
        SCOPED_TRACE(at);
        app->gotoView("views.vNursery");
        run(1500);
        const double before = held("fdtangelo");
        user()->packageItemForDelivery(tbl({{"itemID", "fdtangelo"}, {"count", 2}, {"db", "food"}}));
        app->gotoView("views.vNhood");
        run(at);
        auto v = std::dynamic_pointer_cast<vNhood>(app->getCurrentView());
        ASSERT_TRUE(v);
        std::weak_ptr<platform::DisplayObject> truck = testsupport::findNamed(platform::display::stage(), "mailtruck");
        EXPECT_FALSE(truck.expired()) << "the truck is on its way";
        EXPECT_EQ(held("fdtangelo"), before + 2) << "given at the opening";
        std::weak_ptr<vNhood> scene = v;
        v = nullptr;
        app->gotoView("views.vNursery");
        run(12000);  // every step of the visit would have run by now
        EXPECT_EQ(app->getCurrentViewName(), "vNursery");
        EXPECT_TRUE(scene.expired());
        auto t = truck.lock();
        EXPECT_TRUE(!t || t->isRemoved()) << "the truck went with the scene";
        EXPECT_FALSE(app->tutorial->controlsLocked()) << "the visit's lock does not outlive it";
        EXPECT_EQ(held("fdtangelo"), before + 2) << "given once";
        EXPECT_EQ(user()->numPackagesForDelivery(), 0u);
        app->gotoView("views.vNhood");
        run(3000);
        auto again = std::dynamic_pointer_cast<vNhood>(app->getCurrentView());
        ASSERT_TRUE(again);
        EXPECT_FALSE(testsupport::findNamed(platform::display::stage(), "mailtruck")) << "nothing left to deliver";
        EXPECT_EQ(held("fdtangelo"), before + 2);
    }
}

// Bought in the shop-keeper's store (which holds its purchases for the truck), the game ended and
// started again, the neighbourhood left while the truck drives in: the purchase is paid once and
// given once, and a later start brings no second one.
TEST_F(MailTruck, BoughtInTheStoreItComesOnceAfterARestartEvenWhenTheNeighbourhoodIsLeft) {
    user()->sess("tutAll", "done");
    app->gotoView(game::views::vMrZaruStore::kModulePath);
    run(1500);
    auto store = std::dynamic_pointer_cast<game::views::vMrZaruStore>(app->getCurrentView());
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->holdPurchases);
    auto db = comps::dbmanager::instance();
    if (!db->isLoaded("food")) db->load(std::vector<std::string>{"food"});
    auto tangelo = db->getById("fdtangelo", "food");
    ASSERT_TRUE(tangelo);
    tangelo->setData(user()->getItem("fdtangelo", true));
    const double before = held("fdtangelo"), coins = user()->getCoins();
    const auto bought = comps::storeBuy::buyItem(*tangelo, 2, comps::storeBuy::priceOf(*tangelo), store->holdPurchases);
    ASSERT_EQ(bought.result, comps::storeBuy::Result::Bought);
    ASSERT_GT(bought.charged, 0);
    EXPECT_EQ(user()->getCoins(), coins - bought.charged);
    EXPECT_EQ(held("fdtangelo"), before) << "held for the truck";
    EXPECT_EQ(user()->numPackagesForDelivery(), 1u);
    store = nullptr;
    tangelo = nullptr;

    restart();
    EXPECT_EQ(user()->numPackagesForDelivery(), 1u) << "the package outlived the restart";
    app->gotoView("views.vNhood");
    run(1600);
    EXPECT_EQ(held("fdtangelo"), before + 2) << "given at the opening";
    app->gotoView("views.vNursery");
    run(12000);
    EXPECT_EQ(user()->numPackagesForDelivery(), 0u);

    restart();
    app->gotoView("views.vNhood");
    run(3000);
    EXPECT_FALSE(testsupport::findNamed(platform::display::stage(), "mailtruck")) << "nothing left to deliver";
    EXPECT_EQ(held("fdtangelo"), before + 2) << "given once";
    EXPECT_EQ(user()->getCoins(), coins - bought.charged) << "paid once";
}

// The neighbourhood takes a tap on the house as soon as the truck has flown off (8.3 s into the
// visit), and not while the truck is there.
TEST_F(MailTruck, TheHouseTakesATapOnceTheTruckIsGone) {
    user()->sess("tutAll", "done");
    app->gotoView("views.vNursery");
    run(1500);
    user()->packageItemForDelivery(tbl({{"itemID", "fdtangelo"}, {"count", 1}, {"db", "food"}}));
    app->gotoView("views.vNhood");
    run(5000);
    auto v = std::dynamic_pointer_cast<vNhood>(app->getCurrentView());
    ASSERT_TRUE(v);
    ASSERT_TRUE(v->houseObj);
    tapOn(*v->houseObj);
    run(2000);
    EXPECT_EQ(app->getCurrentViewName(), "vNhood") << "a tap while the truck talks is not taken";
    run(1400);  // 8.4 s: the truck has just gone
    EXPECT_FALSE(testsupport::findNamed(platform::display::stage(), "mailtruck"));
    EXPECT_FALSE(app->tutorial->controlsLocked()) << "the lock outlives the truck";
    tapOn(*v->houseObj);
    v = nullptr;
    run(3000);
    EXPECT_EQ(app->getCurrentViewName(), "vNursery") << "the tap after the truck left was ignored";
}

}  // namespace

#pragma once
// The nursery's fixture: the started game past its tutorials with baskets 1 and 2 owned.
#include <gtest/gtest.h>

#include "game/dialogs/app_fixture.h"
#include "game/views/nursery/vNursery.h"
#include "platform/display/touch.h"

namespace {

using game::views::vNursery;
using platform::tbl;
using platform::Value;

struct NurseryTest : testdialogs::AppFixture {
    void SetUp() override {
        AppFixture::SetUp();
        auto u = user();
        for (const char* f : {"tutIntro", "tutNursery", "tutGame", "tutAll"}) u->sess(f, "done");
        u->unlockBasket(1);
        u->unlockBasket(2);
    }
    // The fixture's care scene needs an egg; tests of a house without eggs take it away first.
    void noEggs() {
        auto e = app->session["egg"].as<data::models::modelEgg>();
        app->gotoView("views.vNhood");
        run(300);
        if (e) e->delete_();
        app->session.set("egg", Value());
    }
    std::shared_ptr<data::models::modelEgg> eggIn(int basket, const char* name = "Pip") {
        auto e = watchedEgg();
        e->data.set("slot", basket);
        e->data.set("name", name);
        return e;
    }
    std::shared_ptr<vNursery> enter(Value options = {}) {
        app->gotoView("views.vNursery", options);
        run(300);
        auto v = std::dynamic_pointer_cast<vNursery>(app->currentView);
        EXPECT_TRUE(v);
        return v;
    }
    // A tap at a point of the stage, as the runner sends it.
    static void touch(double x, double y, const char* phase) {
        platform::display::TouchPhase p;
        platform::display::touchPhaseFromName(phase, p);
        platform::display::input().touch(p, x, y, 1);
    }
    static void tap(double x, double y) {
        touch(x, y, "began");
        run(40);
        touch(x, y, "ended");
        run(40);
    }
    std::string currentName() const {
        auto v = app->currentView;
        return v ? v->name : "";
    }
};

}  // namespace

#pragma once
// The backyard on the fully started game: a player past the start tutorial, yards stocked with
// creature records, the scene entered, and the game quit and started again on the same documents.
#include <string>
#include <utility>
#include <vector>

#include "game/addons/addonTutorial.h"
#include "game/dialogs/app_fixture.h"
#include "game/views/nhood/vBackyard.h"
#include "platform/display/touch.h"

namespace testbackyard {

using game::views::vBackyard;
using platform::arr;
using platform::tbl;
using platform::Value;

struct Backyard : testdialogs::AppFixture {
    void SetUp() override {
        AppFixture::SetUp();
        user()->sess("tutAll", "done");
    }
    // Yard k gets the records {id, slot} (yards are added as needed).
    void stock(int yard, const std::vector<std::pair<std::string, int>>& recs) {
        while (static_cast<int>(user()->getBackyard().length()) < yard) user()->addBackyard();
        for (const auto& [id, slot] : recs) {
            Value r = data::models::modelHouse::makeCritterData(
                tbl({{"id", id}, {"yard", yard}, {"slot", slot}, {"egg_id", "e" + std::to_string(++n_)}, {"name", "C"}}));
            r.set("rewarded", true);
            user()->addCritter(r);
        }
    }
    std::shared_ptr<vBackyard> enter(const Value& options = tbl()) {
        app->gotoView("views.vBackyard", options);
        run(50);
        return std::dynamic_pointer_cast<vBackyard>(app->getCurrentView());
    }
    Value record(const std::string& eggId) {
        for (size_t k = 1; k <= user()->getBackyard().length(); ++k)
            for (size_t i = 1; i <= user()->getBackyard(Value(static_cast<int>(k)))["critters"].length(); ++i) {
                Value r = user()->getBackyard(Value(static_cast<int>(k)))["critters"][static_cast<int>(i)];
                if (r["egg_id"].toString() == eggId) return r;
            }
        return {};
    }
    // Quits and starts the game again on the same documents (without a last save: as the system
    // ends a suspended game).
    void restart(bool save = true) {
        if (save) user()->save(true);
        stopGame();
        startAgain();
    }
    bool locked() const { return app->tutorial && app->tutorial->controlsLocked(); }
    static void touch(platform::display::TouchPhase p, double x, double y) { platform::display::input().touch(p, x, y); }
    int n_ = 0;
};

}  // namespace testbackyard

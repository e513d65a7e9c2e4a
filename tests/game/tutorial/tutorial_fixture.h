#pragma once
// The started game (the dialog fixture's care scene) with the tutorial engine as the game made it,
// on the engine's virtual clock: rules registered here run against the real local settings, the
// real runtime events and the real display.

#include "game/dialogs/app_fixture.h"

#include <string>
#include <vector>

#include "framework/qvl1000/ui/qvViewBase.h"
#include "game/addons/addonTutorial.h"
#include "game/data/items/ItemBase.h"
#include "game/data/items/dbmanager.h"
#include "game/comps/shelf/invitem.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelSession.h"
#include "game/tutorial/objectpaths.h"
#include "game/tutorial/tutorialactions.h"
#include "game/tutorial/tutorialobjects.h"
#include "platform/core/seams.h"

namespace testtutorial {

using platform::arr;
using platform::tbl;
using platform::Value;

// The fixture's own rule events: plain notices, declared so the checks know them.
inline const bool kFixtureEventsDeclared = platform::seams::declareEvents("tests/game/tutorial/tutorial_fixture.h", {
    {"evtAgain", "x?:num y?:num egg?:obj item?:any view?:any room?:text"},
    {"evtBad", "x?:num y?:num egg?:obj item?:any view?:any room?:text"},
    {"evtCancelMe", "x?:num y?:num egg?:obj item?:any view?:any room?:text"},
    {"evtDataLock", "x?:num y?:num egg?:obj item?:any view?:any room?:text"},
    {"evtLate", "x?:num y?:num egg?:obj item?:any view?:any room?:text"},
    {"evtLater", "x?:num y?:num egg?:obj item?:any view?:any room?:text"},
    {"evtLong", "x?:num y?:num egg?:obj item?:any view?:any room?:text"},
    {"evtMarker", "x?:num y?:num egg?:obj item?:any view?:any room?:text"},
    {"evtOne", "x?:num y?:num egg?:obj item?:any view?:any room?:text"},
    {"evtOuter", "x?:num y?:num egg?:obj item?:any view?:any room?:text"},
    {"evtPass", "x?:num y?:num egg?:obj item?:any view?:any room?:text"},
    {"evtPassC", "x?:num y?:num egg?:obj item?:any view?:any room?:text"},
    {"evtPrio", "x?:num y?:num egg?:obj item?:any view?:any room?:text"},
    {"evtProbeSpaced", "x?:num y?:num egg?:obj item?:any view?:any room?:text"},
    {"evtRegistrar", "x?:num y?:num egg?:obj item?:any view?:any room?:text"},
    {"evtStartC", "x?:num y?:num egg?:obj item?:any view?:any room?:text"},
    {"evtStepOne", "x?:num y?:num egg?:obj item?:any view?:any room?:text"},
    {"evtStepTwo", "x?:num y?:num egg?:obj item?:any view?:any room?:text"},
    {"evtStopC", "x?:num y?:num egg?:obj item?:any view?:any room?:text"},
    {"evtTouchish", "x?:num y?:num egg?:obj item?:any view?:any room?:text"},
    {"evtTwice", "x?:num y?:num egg?:obj item?:any view?:any room?:text"},
    {"evtTwo", "x?:num y?:num egg?:obj item?:any view?:any room?:text"},
    {"evtUnrelated", "x?:num y?:num egg?:obj item?:any view?:any room?:text"},
    {"evtZero", "x?:num y?:num egg?:obj item?:any view?:any room?:text"},
});

struct TutorialFixture : testdialogs::AppFixture {
    std::shared_ptr<addons::addonTutorial> tut;
    std::vector<std::string> seen;  // completion events and verb marks, in order
    std::vector<std::shared_ptr<comps::InventoryItem>> icons;  // the drag proxies a test made

    void SetUp() override {
        AppFixture::SetUp();
        tut = app->tutorial;
        ASSERT_TRUE(tut);
        if (auto u = app->manager->sessionUser()) u->data["sess"].set("tutAll", Value());
        tutorial::forgetLoggedPaths();
        Log::debugLevel = Log::LEVEL_DEBUG;
    }
    // The care scene opens for a player past the first run, so the game's own first-run rules stay
    // quiet and each test starts on a still stage (the flag is cleared again once it is open).
    bool quietHints() const override { return false; }
    bool startsInCare() const override {
        if (auto u = game::APP() && game::APP()->manager ? game::APP()->manager->sessionUser() : nullptr)
            u->sess("tutAll", "done");
        return true;
    }
    void TearDown() override {
        for (auto& icon : icons) icon->destroy();
        icons.clear();
        tut = nullptr;
        AppFixture::TearDown();
    }
    // The game's item of that table, as the shelves and rooms hold it.
    comps::ItemPtr item(const char* id, const char* table) const {
        app->items->load(std::vector<std::string>{table});
        auto it = app->items->getById(id, table);
        EXPECT_TRUE(it) << id;
        return it;
    }
    // The shelf's drag proxy of an item: what the tutorial's drag relay (tGame) hands on in
    // "evtInvPickSuccess" and "evtInvItemDropped".
    Value shelfIcon(const char* id, const char* table) {
        auto icon = comps::InventoryItem::create(tbl({{"item", Value(std::static_pointer_cast<platform::Object>(item(id, table)))},
                                                     {"hidden", true}}));
        icons.push_back(icon);
        return Value(std::static_pointer_cast<platform::Object>(icon));
    }
    // "evtViewOpened" as the application sends it once a view is up: the view itself. The
    // current view when it has that name, else a view of that name standing for it.
    Value viewOpened(const std::string& name) const {
        std::shared_ptr<qvl1000::qvViewBase> v = app->currentView;
        if (!v || v->name != name) {
            v = qvl1000::qvViewBase::create();
            v->name = name;
        }
        return tbl({{"name", "evtViewOpened"}, {"view", Value(std::static_pointer_cast<platform::Object>(v))}});
    }
    // "evtEggAdopted" as the adoption pen sends it: the house and the new egg.
    Value eggAdopted() {
        auto egg = watchedEgg();
        return tbl({{"name", "evtEggAdopted"},
                    {"house", Value(std::static_pointer_cast<platform::Object>(data::models::sessionHouse()))},
                    {"egg", Value(std::static_pointer_cast<platform::Object>(egg))}});
    }
    static double ls(const std::string& key) { return addons::addonTutorial::progressOf(key); }
    static void fire(const std::string& name, Value fields = tbl()) {
        fields.set("name", name);
        platform::runtime().dispatchEvent(fields);
    }
    // Records every dispatch of the event under its name.
    void watch(const std::string& event) {
        platform::runtime().addEventListener(event, [this, event](const Value&) -> Value {
            seen.push_back(event);
            return {};
        });
    }
    // An action that only records its call.
    Value mark(const std::string& what) {
        return platform::fn([this, what](const platform::Args&) -> Value {
            seen.push_back(what);
            return {};
        });
    }
    // An action that keeps the rule running for ms (a `wait` verb).
    static Value waits(double seconds) {
        return platform::fn([seconds](const platform::Args&) -> Value {
            tutorial::tutorialactions::call("wait", tbl({{"delay", seconds}}));
            return {};
        });
    }
    void add(const Value& rule) { tut->registerHandlers(arr({rule})); }
    static void frame(int n = 1) { platform::engine().stepFrames(n); }
    size_t count(const std::string& what) const { return static_cast<size_t>(std::count(seen.begin(), seen.end(), what)); }
};

}  // namespace testtutorial

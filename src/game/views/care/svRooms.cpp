/*
 * Sets up and takes down the bathroom and bedroom sub-views of the care scene, and registers them
 * with two other classes so they can be built by module name. Each room holds its host scene
 * weakly, so helpers and teardown lock it again and check it. The bathroom may end the first-run
 * tutorial on entry, and does so before choosing its stock because that choice reads the flag
 * being cleared. The bedroom gives the scene a foreground and a sleep microgame and takes both
 * away when it leaves.
 */
#include "game/views/care/svRooms.h"

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/addons/addonGameCenter.h"
#include "game/addons/addonAudio.h"
#include "game/art/sheets.h"
#include "game/comps/hud/coinDisplay.h"
#include "game/data/items/dbmanager.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelOwner.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/microgames/mgSleep.h"
#include "game/util/require.h"
#include "game/views/care/svPlayroom.h"
#include "platform/core/engine.h"
#include "platform/core/runtime.h"

namespace game::views {

using platform::tbl;
using platform::Value;
namespace disp = platform::display;

namespace {

// endTutorial writes "done" under each of these in one pass; a tutorial key left out of the list
// would stay at its earlier stage.
const char* const kTutorialKeys[] = {"tutNursery", "tutAll", "tutGame", "tutHood", "tutHouse", "tutIntro", "tutBackyard"};

bool inTutorial() {
    auto app = game::context();
    return app && app->session["intutorial"].truthy();
}

void hideLoadSoon() {
    if (auto app = game::context(); app && app->isLoading()) app->hideLoad(nullptr, data::models::tuning("appMinLoadSpinTime", 300));
}

// lightCandles indexes straight into the result, so with no house it relies on the empty value
// leading to something that is not a table.
Value houseData() {
    auto house = data::models::sessionHouse();
    return house ? data::models::modelHouse::getHouseData(*house).first : Value();
}

}  // namespace

void svPlayroom::registerClasses() {
    auto& reg = qvl1000::classes();
    auto add = [&](const char* module, auto maker) {
        const std::string path = std::string(util::kGameNamespace) + "." + module;
        // A path that is already taken keeps its class, so a second call adds nothing and the
        // earlier registration wins.
        if (!reg.has(path)) reg.add(path, maker);
    };
    add("views.svPlayroom", [](const Value& o) -> std::shared_ptr<qvl1000::qvClassBase> { return svPlayroom::create(o); });
    add("views.svBathroom", [](const Value& o) -> std::shared_ptr<qvl1000::qvClassBase> { return svBathroom::create(o); });
    add("views.svBedroom", [](const Value& o) -> std::shared_ptr<qvl1000::qvClassBase> { return svBedroom::create(o); });
    add(microgames::mgSleep::kModule, [](const Value& o) -> std::shared_ptr<qvl1000::qvClassBase> {
        return microgames::mgSleep::create(o);
    });
}

// ---- Bathroom ----

void svBathroom::init(const Value& options) {
    qvl1100::qvSpriteBase::init(options);
    auto h = options["host"].as<vGame>();
    host = h;
    group()->name = "sv_bathroom";
    // Without a scene the room stays a bare named group, since the steps below work on the scene.
    if (!h) return;
    auto app = game::context();
    if (h->ticklemg) h->ticklemg->enable(true);
    lightCandles();
    h->setBG();
    if (app && app->audio)
        for (const char* s : kSounds) app->audio->loadSound(s);
    // Has to run before the flag is read below: if the tutorial ends here, this same visit already
    // loads the stock and offers the minigames tab.
    endTutorial();
    const bool tutorial = inTutorial();
    if (!tutorial) comps::dbmanager::instance()->load(std::vector<std::string>{"medicine", "hygene"});
    h->setShelfMenu(tutorial ? platform::arr({"hygene", "medicine"}) : platform::arr({"hygene", "medicine", "minigames"}));
    h->showMeters();
    if (app) app->AT("svbathroom");
    // teardown shows the props again, so the two calls must stay paired.
    if (h->actor) h->actor->hideProps();
    hideLoadSoon();
}

void svBathroom::lightCandles() {
    auto h = host.lock();
    if (!h || !h->gamelayer || !h->gamelayer->group()) return;
    Value list = houseData()["roomFX"]["candles"]["bathroom"];
    // Script tables count from 1. A candle that cannot be built is passed over without stopping
    // the ones after it.
    for (int i = 1; list.isTable() && i <= static_cast<int>(list.length()); ++i) {
        Value c = list[i];
        std::string img = c["img"].toString();
        // Sheets are looked up without the extension: "flame.png" has 9 characters, ends in ".png"
        // and is cut to "flame". A bare ".png" fails the size test and stays whole.
        if (img.size() > 4 && img.compare(img.size() - 4, 4, ".png") == 0) img.resize(img.size() - 4);
        // The sheet is the art tool's table beside the picture; `frames` picks its frames.
        auto sheet = art::newSheet(img);
        if (!sheet || !c["sequence"].isTable()) {
            Log::warn("svBathroom: candle {} has no sheet or sequence ({})", i, c["img"].toString());
            continue;
        }
        auto sprite = disp::newSprite(h->gamelayer->group(), sheet, c["sequence"]);
        if (!sprite) continue;
        sprite->name = "candleFlame";
        sprite->setSequence("idle");
        sprite->play();
        sprite->setPosition(c["x"].toNumber(0), c["y"].toNumber(0));
        // The flames hang in the scene's game layer and not in this room's group, so teardown
        // needs this list to remove them.
        roomFX.push_back(sprite);
    }
}

void svBathroom::endTutorial() {
    auto app = game::context();
    auto user = data::models::sessionUser();
    // Needs both the session flag and exactly "doneStage2". The loop below overwrites that key and
    // the flag is then cleared, so a later visit stops here.
    if (!app || !user || !inTutorial() || user->sess("tutNursery").toString() != "doneStage2") return;
    for (const char* k : kTutorialKeys) user->sess(k, "done");
    user->save();
    app->session.set("housetut", Value());
    app->session.set("intutorial", false);
    Log::info("svBathroom: the tutorial is done");
    // The game network's sign-in waits for the end of the tutorial.
    if (app->gamecenter) app->gamecenter->signIn();
    if (app->coind) app->coind->enable();
    tutorialEnded = true;
    auto h = host.lock();
    platform::runtime().dispatchEvent(
        tbl({{"name", "evtTutorialFinished"}, {"egg", h && h->egg ? Value(h->egg) : Value()}}));
}

void svBathroom::teardown() {
    // Locked once at the top, which keeps the scene alive until the props are shown again after
    // the base teardown.
    auto h = host.lock();
    // No bubbles outlive the room.
    if (h && h->gamelayer) h->gamelayer->completeAllEmitters(true);
    qvl1100::qvSpriteBase::teardown();
    if (h && h->actor) h->actor->showProps();
    for (auto& s : roomFX)
        if (s) s->removeSelf();
    roomFX.clear();
    host.reset();
}

// ---- Bedroom ----

void svBedroom::init(const Value& options) {
    qvl1100::qvSpriteBase::init(options);
    auto h = options["host"].as<vGame>();
    host = h;
    group()->name = "sv_bedroom";
    if (!h) return;
    auto app = game::context();
    h->setFG();
    h->setBG();
    if (!inTutorial()) comps::dbmanager::instance()->load(std::vector<std::string>{"books", "medicine"});
    h->setShelfMenu(platform::arr({"books", "medicine"}));
    if (app) app->AT("svbedroom");
    if (h->actor) {
        h->actor->y = AS().height - 30;
        h->actor->update();
    }
    h->showMeters();
    setupMG();
    hideLoadSoon();
}

void svBedroom::setupMG() {
    auto h = host.lock();
    // A sleep microgame that is already in place is left running, so repeated calls do not restart
    // it. loadingmg turns away a second entry while the old microgame is cleared and the new one
    // is made.
    if (destroyed() || !h || h->destroyed() || loadingmg || (h->mg && h->mg->name == "mgSleep")) return;
    loadingmg = true;
    h->clearMG();
    h->mg = microgames::mgSleep::create(tbl({{"host", Value(std::static_pointer_cast<platform::Object>(h))}}));
    h->mgName = microgames::mgSleep::kModule;
    loadingmg = false;
}

void svBedroom::teardown() {
    auto h = host.lock();
    qvl1100::qvSpriteBase::teardown();
    if (h) {
        // Clears whichever microgame the scene holds by now, which need not be the one setupMG
        // made.
        if (h->mg) h->clearMG();
        if (h->fg) h->fg->removeSelf();
        h->fg.reset();
    }
    host.reset();
}

}  // namespace game::views

/*
 * Runs the backyard scene: a scrolling, zoomable row of yards with creatures, props, harvest
 * trees, gifts and runaway eggs. init gathers the models and chooses the sheets, onStart builds
 * the row and places a hatched creature, and update then moves things each frame and decides which
 * yards to load or unload. A hatch that finds a slot is saved at once; one that does not enters
 * the release flow, with a copy of the yards in the session that teardown puts back if the scene
 * is left. Callbacks hold the scene weakly and check it, since they can fire after it is gone.
 * Things in the cui group are layered by depthSort, which reads marks in their user data.
 */
#include "game/views/nhood/vBackyard.h"

#include <cstdio>

#include <algorithm>
#include <cmath>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/ClassRegistry.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "platform/core/engine.h"
#include "platform/display/display.h"
#include "platform/display/textobject.h"
#include "platform/native/accelerometer.h"
#include "platform/native/device.h"
#include "game/context.h"
#include "game/addons/addonAudio.h"
#include "game/addons/addonEnvEffects.h"
#include "game/art/palette.h"
#include "game/comps/weather/weatherVFX.h"
#include "game/online/addonNestara.h"
#include "game/addons/addonTutorial.h"
#include "game/art/sheets.h"
#include "game/comps/actor/critterBubble.h"
#include "game/data/items/dbmanager.h"
#include "game/comps/actor/feralEggGameActor.h"
#include "game/comps/meters/feralGameMeter.h"
#include "game/comps/actor/zaririactor.h"
#include "game/comps/shelf/harvestObject.h"
#include "game/data/HouseData.h"
#include "game/data/tuning/balancing.h"
#include "game/data/critters/critterData.h"
#include "game/data/eggs/eggmanager.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelSession.h"
#include "game/data/models/modelUser.h"
#include "game/data/store/storedata.h"
#include "game/fx/particles.h"
#include "game/views/care/deathRules.h"
#include "game/util/l10n.h"
#include "game/uiservices/pinchZoom.h"
#include "game/util/random.h"
#include "game/comps/hud/spinner.h"
#include "game/util/require.h"
#include "game/widgets/infobubble.h"
#include "game/widgets/radialmenu.h"
#include "game/views/nhood/backyardCommon.h"

namespace game::views {

using namespace backyardCommon;

using platform::arr;
using platform::tbl;
using platform::Value;
namespace display = platform::display;

namespace {

constexpr const char* kCommon = "art/backyard/backyard_common";
constexpr double kRowY = 114;  // the tiles' centre below the content's middle

using data::balancing::number;

Value obj(const std::shared_ptr<platform::Object>& o) { return Value(o); }

using addons::playSound;

}  // namespace

void vBackyard::registerScene() {
    auto& reg = qvl1000::classes();
    const std::string path = std::string(util::kGameNamespace) + ".views.vBackyard";
    reg.add(path, [](const Value& options) -> std::shared_ptr<qvl1000::qvClassBase> { return create(options); });
}

// Wraps the current pinch object anew on each call and frees the wrapper made before, so the
// returned pointer is good only until the next call on this thread. Don't store it.
widgets::PinchSwitch* vBackyard::pinchZoom() {
    static thread_local std::unique_ptr<util::pinchZoomSwitch> sw;
    sw = std::make_unique<util::pinchZoomSwitch>(pinch);
    return sw.get();
}

// Names that start with "fence_" come from the house type's fence sheet, all others from the
// season's sheet. A frame that is in neither is tried as a single picture under the sheet's path,
// so the caller still gets its result from newImage.
platform::ImageObjectPtr vBackyard::seasonImage(const platform::GroupPtr& g, const std::string& frame) {
    const std::string* sheetPath = &seasonSheet_;
    std::string fence;
    if (frame.rfind("fence_", 0) == 0) sheetPath = &fenceSheet_;
    auto sheet = art::newSheet(*sheetPath);
    auto index = art::getFrameIndex(art::loadTable(*sheetPath), frame);
    if (!sheet || !index) {
        Log::warn("vBackyard: no frame {} in {}", frame, *sheetPath);
        return display::newImage(g, *sheetPath + "/" + frame + ".png");
    }
    return display::newImage(g, sheet, *index);
}

platform::ImageObjectPtr vBackyard::commonImage(const platform::GroupPtr& g, const std::string& frame) {
    auto sheet = art::newSheet(kCommon);
    auto index = art::getFrameIndex(art::loadTable(kCommon), frame);
    if (!sheet || !index) return display::newImage(g, std::string(kCommon) + "/" + frame + ".png");
    return display::newImage(g, sheet, *index);
}

// ---------------------------------------------------------------------------------------------
// Building and starting

void vBackyard::init(const Value& options) {
    // A second init must not add another set of buttons, timers and groups to the view.
    if (built_) return;
    built_ = true;
    name = "vBackyard";
    qvl1000::qvViewBase::init(options);
    auto app = game::context();
    Value session = data::models::appSession();
    if (auto e = options["egg"].as<data::models::modelEgg>()) egg = e;
    // Set on the way back from the store; onStart then offers the yard again.
    buyMoreSpace = options["buyMoreSpace"].truthy();
    hasConnection = options["hasConnection"].truthy();
    user = data::models::sessionUser();
    house = data::models::sessionHouse();
    visiting = data::models::isVisiting();
    if (egg) {
        // The hatch hands over its egg; the yard draws its own low-resolution creature of it.
        critter = data::critters::getCritterFromEgg(egg.get(), false);
        // With no creature the scene goes on as an ordinary visit, because onStart starts the
        // placing only when critter is set.
        if (!critter) Log::error("vBackyard: egg {} has no creature", egg->_id);
    }
    winter = app && app->getSeason() == "winter";
    seasonSheet_ = winter ? "art/backyard/backyard_winter" : "art/backyard/backyard";
    const std::string type = user ? user->getHouseType() : "standard";
    fenceSheet_ = type == "enchanted" ? "art/backyard/fence_enchanted"
                  : type == "haunted" ? "art/backyard/fence_haunted"
                                      : "art/backyard/fence_standard";
    auto& as = AS();
    // Needs the house type found just above. The list counts from 0 while template numbers count
    // from 1, so template 3 is templates[2].
    templates = data::backyardTemplates::make(session["houseMonth"].toString(), type, as.content.width, as.content.height);

    for (const char* s : {"backyard_shake_screen_01", "backyard_shake_screen_02"})
        if (auto& audio = addons::addonAudio::service()) audio->loadSound(s);
    for (int i = 1; i <= kAmbientLayers; ++i)
        if (auto& audio = addons::addonAudio::service()) audio->loadSound(ambientLayer(i));
    {
        // The first layer loops under the scene; the others come now and then on top of it.
        auto weakAmb = std::weak_ptr<vBackyard>(std::static_pointer_cast<vBackyard>(shared_from_this()));
        // Kept in timers_ so that teardown can cancel it; the callback also checks destroyed()
        // before it starts any sound.
        timers_.push_back(platform::engine().timers.performWithDelay(1, [weakAmb](const Value&) {
            auto self = weakAmb.lock();
            if (!self || self->destroyed()) return;
            if (auto& audio = addons::addonAudio::service())
                audio->play(ambientLayer(1), tbl({{"loops", -1}, {"fadein", 500}, {"rewind", false}}));
            self->setupNextAmbient();
        }));
    }

    auto g = group();
    auto weak = std::weak_ptr<vBackyard>(std::static_pointer_cast<vBackyard>(shared_from_this()));
    topGroup = display::newGroup(g);
    const double eb = number("edgeBuffer", 8);
    btnBack = widgets::Button::create(tbl({
        {"defaultFile", "art/global_assets/buttons/btn_back.png"},
        {"x", as.screen.left + eb + 40},
        {"y", as.screen.bottom - eb - 40},
        {"width", 80},
        {"height", 80},
        {"parent", obj(topGroup)},
        {"onRelease", platform::fn([weak](const platform::Args&) -> Value {
             if (auto app = game::context()) app->showLoad([] {
                     if (auto a = game::context()) a->gotoView("PREV");
                 });
             return {};
         })},
    }));
    // A screen-covering catcher, three times the screen each way so no edge is left open. It is
    // invisible but still hit-testable, so it hears touches without being drawn.
    critscrim = display::newRect(topGroup, as.content.centerX, as.content.centerY, as.width * 3, as.height * 3);
    critscrim->setVisible(false);
    critscrim->setHitTestable(true);
    critscrim->addEventListener("touch", [weak](const Value& e) -> Value {
        auto self = weak.lock();
        if (!self || !self->tcrit || !self->tcrit->hitbox) return false;
        // The touch is turned into the hitbox's own space, so the test holds at any scroll or
        // zoom. Half sizes are compared because the box is measured from its centre. A touch
        // outside lets go of the touched creature, and the listener returns false either way, so
        // the touch goes on to whatever lies beneath.
        auto p = self->tcrit->hitbox->contentToLocal(e["x"].toNumber(), e["y"].toNumber());
        double hw = self->tcrit->hitbox->width() / 2, hh = self->tcrit->hitbox->height() / 2;
        if (std::abs(p.x) > hw || std::abs(p.y) > hh) self->clearTouchedCrit();
        return false;
    });
    // Limited devices are phones of old systems; a desktop never is one.
    properDevice = true;
    // The tables the creatures' gifts and the harvest trees' foods name, and the shiny sparkles.
    if (app && app->items) {
        // Only tables that are not loaded yet are asked for, and load is not called with an empty
        // list.
        std::vector<std::string> tables;
        for (const char* t : {"books", "clothes", "food", "hygene", "medicine"})
            if (!app->items->isLoaded(t)) tables.emplace_back(t);
        if (!tables.empty()) app->items->load(tables);
    }
    fx::preload("sparkle");
}

// One slot for the whole program, filled from outside the scene. While it is empty onStart makes
// no tutorial, and the yard runs without one.
vBackyard::TutorialMaker& vBackyard::tutorialMaker() {
    static TutorialMaker m;
    return m;
}

bool vBackyard::onStart() {
    auto app = game::context();
    // Has to come first: it makes mgui and cui, in which the creatures, the tutorial's yard and
    // the gifts are placed.
    loadInitialBackyards();
    const bool tutorialDone = user && user->sess("tutAll") == Value("done");
    // The tutorial is made before the hatched creature is placed, because placeHatched hands over
    // to it when it exists and otherwise shows the buttons itself.
    if (!tutorialDone) {
        if (auto& make = tutorialMaker()) tut = make(std::static_pointer_cast<vBackyard>(shared_from_this()));
        if (tut) tut->start();
    }
    if (critter) {
        hidebuttons();
        placeHatched();
    } else if (tut) {
        hidebuttons();
    }
    checkCritters();
    checkForRewards();
    // Sorted once here, so the row is in order before the loading screen lifts.
    depthSort(cui);
    if (app) app->hideLoad(nullptr, number("appMinLoadSpinTime", 300));
    auto weak = std::weak_ptr<vBackyard>(std::static_pointer_cast<vBackyard>(shared_from_this()));
    // The id is kept for teardown to remove the listener. Gifts can come due while the app is in
    // the background, so they are checked again on resume.
    systemListener_ = platform::runtime().addEventListener("system", [weak](const Value& e) -> Value {
        auto self = weak.lock();
        if (!self) return {};
        if (e["type"].toString() == "applicationResume") self->checkForRewards();
        return {};
    });
    // The device's readings arrive as the runtime's "accelerometer" events.
    platform::native::accelerometer().setInterval(50);
    // Teardown removes this listener as well and sets the accelerometer's interval to 10.
    accelListener_ = platform::runtime().addEventListener("accelerometer", [weak](const Value& e) -> Value {
        if (auto self = weak.lock()) self->accelerometer(e);
        return {};
    });
    islistening = true;
    // The runaway eggs start once the hatched creature has its place (or the release flow its panel).
    if (!visiting) {
        initFeralEggs();
        depthSort(cui);
    }
    // Back from the charm store: the purchase is offered again (a waiting hatch offered it itself).
    if (buyMoreSpace && !releasing) buyYard();
    if (app) {
        // Counts the creatures in the saved yards, not those on screen, since yards load only as
        // they come into view.
        int creatures = 0;
        for (const Value& y : items(user ? user->getBackyard() : Value()))
            creatures += static_cast<int>(y["critters"].length());
        app->AT("viewbackyard", tbl({{"numBackyards", numYards()}, {"numCreatures", creatures}}));
    }
    // A start position left in the session is used once and then cleared, so the next visit opens
    // at the normal place. A missing scale counts as 1.
    Value ys = data::models::appSession()["yardStart"];
    if (ys.isTable()) {
        mgui->setPosition(ys["x"].toNumber(), ys["y"].toNumber());
        mgui->setScale(ys["scale"].toNumber(1), ys["scale"].toNumber(1));
        data::models::appSession().set("yardStart", Value());
    }
    return false;
}

// Between 1 and kMaxYards whatever is stored: a user without yards still gets one yard to draw.
int vBackyard::numYards() const {
    Value yards = user ? user->getBackyard() : Value();
    return std::clamp(static_cast<int>(yards.length()), 1, kMaxYards);
}

// Tiles count from 1 with a filler tile at each end, so tile 2 is yard 1 and is centred on the
// screen, and tile 3 stands one island width further right. templateNumber only feeds the
// developer label, and 0 leaves it out.
void vBackyard::buildTile(int tileIndex, const data::backyardTemplates::YardTemplate& t, int templateNumber) {
    auto tile = display::newGroup(mgui);
    tile->setPosition(AS().w50 + (tileIndex - 2) * W, AS().h50 + kRowY);
    auto island = seasonImage(tile, t.island);
    island->setPosition(0, 0);
    auto fence = seasonImage(tile, t.fence);
    fence->setAnchor(0.5, 1);
    fence->setPosition(0, -250);
    if (tileIndex == 2) {
        // The fountain leads to the graveyard once an egg was lost.
        auto app = game::context();
        const bool on = !visiting && death::graveyardHasEggs();
        auto sheet = art::newSheet(seasonSheet_);
        auto index = art::getFrameIndex(art::loadTable(seasonSheet_),
                                        std::string("btn_fountain_") + (on ? "true" : "false") + (winter ? "_winter" : ""));
        auto weak = std::weak_ptr<vBackyard>(std::static_pointer_cast<vBackyard>(shared_from_this()));
        // Shared between press and release. The release passes the touch on to the bubble, which
        // can then tell whether that same touch has just closed it.
        auto pressed = std::make_shared<Value>();  // the touch that began on the fountain
        fountain = widgets::Button::create(tbl({
            {"sheet", obj(sheet)},
            {"defaultFrame", index.value_or(1)},
            {"x", -100},
            {"y", -370},
            {"parent", obj(tile)},
            {"onPress", platform::fn([pressed](const platform::Args& a) -> Value {
                 const Value e = a.empty() ? Value() : a[0];
                 *pressed = tbl({{"id", e["id"]}, {"x", e["x"]}, {"y", e["y"]}, {"ms", platform::engine().clock.platformMs()}});
                 return {};
             })},
            {"onRelease", platform::fn([weak, on, pressed](const platform::Args&) -> Value {
                 auto self = weak.lock();
                 if (!self) return {};
                 if (on) {
                     if (auto app = game::context()) app->showLoad([] {
                             if (auto a = game::context()) a->gotoView("views.vGraveyard");
                         });
                 } else {
                     self->showFountainBubble(*pressed);
                 }
                 return {};
             })},
        }));
        if (fountain) fountain->name = "fountain";
        // The fountain was added after the fence, so the fence is raised again to stand in front
        // of it.
        fence->toFront();
        if (!on && !visiting && fountain) {
            // A dry fountain explains itself: an info bubble that closes by itself, on a tap on it
            // and on a touch elsewhere.
            const auto at = tile->localToContent(-100, -370), below = tile->localToContent(-100, -370 + 80);
            // The fountain lies in the tile and the bubble in cui, so both points go through
            // content coordinates. The bubble's anchor is 80 points below the fountain's centre
            // and its target is the centre itself.
            const auto p = cui->contentToLocal(below.x, below.y), f = cui->contentToLocal(at.x, at.y);
            fountainInfo = widgets::InfoBubble::create(tbl({{"parent", obj(cui)},
                                                            {"x", p.x},
                                                            {"y", p.y},
                                                            {"target", tbl({{"x", f.x}, {"y", f.y}})},
                                                            {"hidden", true},
                                                            {"tooltip", true},
                                                            {"hideWhenFaded", true}}));
            fountainInfo->setText(tbl({{"text", L("TUTORIAL_GRAVEYARD")},
                                       {"fontSize", 17},
                                       {"width", 330},
                                       {"strokeWidth", 0},
                                       {"fontColor", art::inkList()}}));
            fountainBubble = fountainInfo->ui();
            fountainBubble->name = "fountainBubble";
            // Keeps the bubble in front of the creatures and props when depthSort reorders cui.
            fountainBubble->userData().set("ignoreSort", true);
            fountainBubble->setVisible(false);
            // Taps on the bubble end here: the creatures and trees beneath listen to taps.
            fountainBubble->addEventListener("tap", [](const Value&) -> Value { return true; });
        }
    }
    if (templateNumber > 0 && game::context() && game::context()->env >= qvl1100::qvApplicationBase::ENV_DEV) {
        auto txt = display::newText(tile, "Template " + std::to_string(templateNumber), 0, 180, "native.systemFont", 28);
        // A deep magenta, readable on the grass and the snow alike.
        txt->setFillColor(0.45, 0, 0.45);
    }
    // The left filler is left out, so bgTiles[0] is yard 1. The right filler is kept as the last
    // entry, and update stops before it.
    if (tileIndex >= 2) bgTiles.push_back(tile);
}

// Builds the row once, at start. The sky lies in bbg and stays put, while tiles, hedges and
// markers lie in mgui with cui inside it, so moving or scaling mgui carries the whole row along.
void vBackyard::loadInitialBackyards() {
    auto g = group();
    auto& as = AS();
    if (!bgui) bgui = display::newGroup(g);
    if (!bbg) {
        bbg = display::newGroup(g);
        // The plain sky lies under the weather layer's, for a game without the weather service.
        auto sky = display::newImageRect(bbg, winter ? "art/backyard/sky_winter.png" : "art/backyard/sky.png",
                                         as.screen.width, as.screen.height);
        sky->setPosition(as.content.centerX, as.content.centerY);
        if (auto app = game::context(); app && app->enveffects && app->enveffects->vfx) app->enveffects->vfx->addBGEffects(bbg, "byard");
    }
    if (!mgui) mgui = display::newGroup(bgui);
    if (!cui) cui = display::newGroup(mgui);
    critterRadialGroup = display::newGroup(cui);
    critterRadialGroup->userData().set("ignoreSort", true);
    // Returns before the pinch object is made, so later code has to expect pinch to be null.
    if (templates.empty()) {
        Log::error("vBackyard: no yard templates; the row stays empty");
        return;
    }
    const int N = numYards();
    Value yards = user ? user->getBackyard() : Value();
    // Yard 1 has template 1 whatever is stored. A missing or out-of-range number gives 3 for odd
    // yards and 2 for even ones, so yard 4 without a template gets 2. loadProps and
    // loadHarvestObject repeat this rule and must agree with it, or props would stand on the wrong
    // island.
    auto templateOf = [&](int yard) {
        if (yard == 1) return 1;
        int t = yards[yard]["template"].toInt(0);
        return t >= 1 && t <= static_cast<int>(templates.size()) ? t : (yard % 2 ? 3 : 2);
    };
    // W has to be set before the first buildTile, which spaces the tiles by it.
    W = kIslandWidth;
    marginWidth = (as.content.width - W) / 2;
    for (int i = 1; i <= N + 2; ++i) {
        // The filler tiles at both ends show the third template and pass 0 as its number.
        if (i == 1 || i == N + 2) buildTile(i, templates[2], 0);
        else {
            int t = templateOf(i - 1);
            buildTile(i, templates[static_cast<size_t>(t - 1)], t);
        }
    }
    // The hedges close both ends of the row.
    const double by = as.h50 + 54;
    // Their yard-side edges stay 329 points from the first and last yard's centres, however wide
    // the hedge's picture.
    leftBuffer = seasonImage(mgui, templates[0].buffer);
    const double hedge = leftBuffer->width();
    leftBuffer->setPosition(as.w50 - 329 - hedge / 2, by);
    rightBuffer = seasonImage(mgui, templates[0].buffer);
    // The same hedge picture, mirrored for the right end. With three yards it stands two island
    // widths further right than with one.
    rightBuffer->setXScale(-1);
    rightBuffer->setPosition(as.w50 + 329 + hedge / 2 + (N - 1) * W, by);
    const std::string ht = user ? user->getHouseType() : "standard";
    for (int k = 1; k <= N; ++k) {
        buildSlotMarkers(k);
        // Cleared before loadProps, which adds two spots for each prop.
        hidingSpots[k].clear();
        loadHarvestObject(k);
        loadProps(k);
    }
    const bool tutorialDone = user && user->sess("tutAll") == Value("done");
    // The purchase is offered only in the player's own yard, after the tutorial, while the row can
    // still grow and the store has a next yard to sell.
    if (!visiting && tutorialDone && N < kMaxYards && data::storedata::offersYard(N)) {
        auto sheet = art::newSheet(kCommon);
        auto weak = std::weak_ptr<vBackyard>(std::static_pointer_cast<vBackyard>(shared_from_this()));
        bnBuyYard = widgets::Button::create(tbl({
            {"sheet", obj(sheet)},
            {"defaultFrame", art::getFrameIndex(art::loadTable(kCommon), "btn_purchase").value_or(1)},
            // On the hedge that closes the row, clear of the last yard's slots and harvest tree
            // (and above the top row's creature).
            {"x", rightBuffer->x() - 79},
            {"y", rightBuffer->y() - 270},
            {"parent", obj(cui)},
            {"onRelease", platform::fn([weak](const platform::Args&) -> Value {
                 if (auto self = weak.lock()) self->buyYard();
                 return {};
             })},
        }));
        // It stands on the hedge, so it sorts at the hedge's foot: in front of the trees and
        // props of the last yard that reach up over it (a pine of one template hid it).
        if (bnBuyYard) bnBuyYard->userData().set("sortY", rightBuffer->y());
    }
    mgui->setX(0);
    // topGroup was made in init, before these groups, so without these moves the row and the sky
    // would cover the back button. The sky goes back last and so ends up behind the row.
    mgui->toBack();
    bgui->toBack();
    bbg->toBack();
    cui->toFront();
    fgGroup = display::newGroup(group());
    if (auto app = game::context(); app && app->enveffects && app->enveffects->vfx) {
        app->enveffects->vfx->addFGEffects(display::newGroup(group()), "byard");
        app->enveffects->resumeWeather("byard");
    }
    auto weak = std::weak_ptr<vBackyard>(std::static_pointer_cast<vBackyard>(shared_from_this()));
    util::pinchZoom::Options o;
    o.scrollObject = mgui;
    o.host = group();
    o.overscroll = true;
    // The limits are asked for through a function because they change with the zoom, the number of
    // yards and the homelands panel.
    o.getBounds = [weak](util::pinchZoom&) {
        auto self = weak.lock();
        return self ? self->getBounds() : std::pair<double, double>{0, 0};
    };
    o.boundsCheck = [weak](util::pinchZoom&) {
        if (auto self = weak.lock()) self->checkBounds();
    };
    o.fn = [weak](const Value& e) -> bool {
        auto self = weak.lock();
        if (!self) return false;
        const std::string st = e["state"].toString();
        if (st == "scroll") return self->bumping || self->selected || self->shaking;
        if (st == "pinchstart") self->clearTouchedCrit();
        return false;
    };
    pinch = util::pinchZoom::create(o);
    if (pinch) {
        // With a single yard there is no row to look over, so only zooming is switched off.
        if (N == 1) pinch->pinchEnabled = false;
        pinch->enable();
    }
}

// The points are for the yard at its unscrolled place in the middle of the screen;
// buildSlotMarkers adds the yard's shift along the row. The vector counts from 0, so slot 1 is at
// index 0.
std::vector<std::pair<double, double>> vBackyard::getSlotPositions(int yard) const {
    std::vector<std::pair<double, double>> out;
    const std::string type = user ? user->getHouseType() : "standard";
    auto& as = AS();
    for (int s = 1; s <= kSlots; ++s) {
        Value p = data::HouseData::slotPoint(type, yard, s, as.content.width, as.content.height);
        out.emplace_back(p["x"].toNumber(), p["y"].toNumber());
    }
    return out;
}

void vBackyard::buildSlotMarkers(int yard) {
    auto& markers = slotCircles[yard];
    auto pts = getSlotPositions(yard);
    for (int s = 1; s <= kSlots && s <= static_cast<int>(pts.size()); ++s) {
        // Markers are indexed by slot number, so entry 0 stays unused, while pts counts from 0.
        Marker& m = markers[static_cast<size_t>(s)];
        m.x = pts[static_cast<size_t>(s - 1)].first + (yard - 1) * W;
        m.y = pts[static_cast<size_t>(s - 1)].second;
        m.outline = commonImage(mgui, "creature_placement_outline");
        m.outline->setPosition(m.x, m.y);
        // Both pictures start fully transparent. They lie in mgui and not in cui, which is raised
        // over them, so they show beneath the creatures.
        m.outline->setAlpha(0);
        m.glow = commonImage(mgui, "creature_placement_glow");
        m.glow->setPosition(m.x, m.y - 38);
        m.glow->setAlpha(0);
    }
}

std::pair<int, int> vBackyard::getFreeSlot() {
    // Until the tutorial is done the answer is fixed to yard 1, slot 2, whatever the yards hold.
    if (!user || user->sess("tutAll") != Value("done")) return {1, 2};
    Value yards = user->getBackyard();
    // Takes the first yard with room, so later yards fill only when the earlier ones are full. {0,
    // 0} means there is no room at all, or no stored yard.
    for (size_t k = 1; k <= yards.length(); ++k) {
        std::vector<int> free;
        for (int s = 1; s <= kSlots; ++s) {
            bool taken = false;
            for (const Value& c : items(yards[static_cast<int>(k)]["critters"]))
                if (c["slot"].toInt(0) == s) taken = true;
            if (!taken) free.push_back(s);
        }
        if (!free.empty()) {
            // The draw counts from 1 and is clamped to the list before 1 is taken off, so the
            // index stays inside it. With slots 2 and 3 free, a draw of 2 gives slot 3.
            auto i = static_cast<size_t>(util::random(static_cast<double>(free.size())));
            return {static_cast<int>(k), free[std::clamp<size_t>(i, 1, free.size()) - 1]};
        }
    }
    return {0, 0};
}

// Returns the largest and the smallest x of mgui, in that order. At scale 1 without the panel they
// come to 0 and -(yards - 1) * W, so three yards scroll from 0 to -2W, which matches the targets
// of goToYard.
std::pair<double, double> vBackyard::getBounds() const {
    const double s = mgui ? mgui->xScale() : 1;
    // With the homelands panel shown the row goes further right, so yard 1's left slots can come
    // out from under it.
    const double panel = creatureHomelandActive && drelease ? drelease->width() : 0;
    const double left = (1 - s) * marginWidth + panel;
    const double rowWidth = (numYards() + 2) * W * s;
    const double right = AS().content.width - (rowWidth + 2 * (marginWidth - W * s));
    // The smaller value is taken so that a row zoomed down to less than the screen does not get a
    // right limit above its left one. The panel's width is taken off first, as it widens only the
    // left end.
    return {left, std::min(left - panel, right)};
}

void vBackyard::checkBounds() {
    if (!mgui) return;
    auto [left, right] = getBounds();
    double x = mgui->x();
    if (x > left || x < right) {
        mgui->setX(x > left ? left : right);
        // Leftover scroll speed and a running automatic scroll would carry the row out again on
        // the next frame, so both are stopped along with the correction.
        if (pinch) pinch->vx = 0;
        if (autoMoveTransition) platform::engine().transitions.cancel(autoMoveTransition);
        autoMoveTransition = nullptr;
    }
}

// The handle is kept so that checkBounds can cancel the move at the edge of the row. Zoom goes
// back to 1 together with the scroll.
void vBackyard::scrollToPosition(double x) {
    platform::TransitionOptions t;
    t.time = 300;
    autoMoveTransition = platform::engine().transitions.to(mgui, {{"x", x}, {"y", 0}, {"xScale", 1}, {"yScale", 1}}, t);
}

// Yard 3 gives x = -2W. For yards 1 to numYards() the targets lie within the limits of getBounds
// at scale 1, and no handle is kept.
void vBackyard::goToYard(int yard) {
    platform::engine().transitions.to(mgui, {{"x", -(yard - 1) * W}, {"y", 0}, {"xScale", 1}, {"yScale", 1}}, {});
}

void vBackyard::loadProps(int yard) {
    Value rec = user ? user->getBackyard(Value(yard)) : Value();
    // The same template rule as in loadInitialBackyards.
    int t = yard == 1 ? 1 : rec["template"].toInt(0);
    if (t < 1 || t > static_cast<int>(templates.size())) t = yard % 2 ? 3 : 2;
    const auto& tp = templates[static_cast<size_t>(t - 1)];
    const double dx = (yard - 1) * W;
    for (const auto& p : tp.props) {
        auto img = seasonImage(cui, p.img);
        // Anchored at the foot, so y is where the prop meets the ground and depthSort can compare
        // it with the creatures.
        img->setAnchor(0.5, 1);
        img->setPosition(p.x + dx, p.y);
        if (!visiting) {
            const double hw = img->width() / 2;
            // One hiding spot at each side edge, moved by the template's offsets; the last field
            // tells right from left. A prop at x 100 that is 60 wide, with leftX 5 and rightX -5,
            // gives spots at 75 and 125. Visited yards get none.
            hidingSpots[yard].push_back({p.x + dx - hw + p.leftX, p.y + p.leftY, yard, "", false});
            hidingSpots[yard].push_back({p.x + dx + hw + p.rightX, p.y + p.rightY, yard, "", true});
        }
    }
    for (const auto& tr : tp.trees) {
        auto img = seasonImage(cui, tr.img);
        img->setAnchor(0.5, 1);
        img->setPosition(tr.x + dx, tr.y);
    }
}

void vBackyard::loadHarvestObject(int yard) {
    Value rec = user ? user->getBackyard(Value(yard)) : Value();
    // The same template rule again, so the tree stands where this yard's island has its place for
    // it.
    int t = yard == 1 ? 1 : rec["template"].toInt(0);
    if (t < 1 || t > static_cast<int>(templates.size())) t = yard % 2 ? 3 : 2;
    const auto& tp = templates[static_cast<size_t>(t - 1)];
    comps::harvestObject::Options o;
    o.parent = cui;
    o.yard = yard;
    o.user = user;
    o.house = house;
    o.visiting = visiting;
    o.winter = winter;
    // Sound and analytics are passed in as functions, so the tree needs no knowledge of the scene.
    o.sound = [](const std::string& s) { playSound(s); };
    o.analytics = [](const std::string& k, const Value& f) {
        if (auto app = game::context()) app->AT(k, f);
    };
    auto tree = comps::harvestObject::create(o);
    // The yard then has no entry in harvestObjects, so a lookup there has to allow for that.
    if (!tree) return;
    tree->group->setPosition(tp.harvestX + (yard - 1) * W, tp.harvestY);
    harvestObjects[yard] = tree;
}

// Children marked ignoreSort last, reward icons after the rest, then by y (ties by running id).
void vBackyard::depthSort(const platform::GroupPtr& g) {
    if (!g) return;
    // Each child's sort fields are read once, so the sort itself compares plain numbers: the
    // frame sorts every creature, prop and tree of the row.
    struct Entry {
        int rank = 0;  // 2 ignoreSort (in front), 1 a gift, 0 the rest
        double y = 0;
        bool hasNid = false;
        double nid = 0;
        platform::DisplayObject* obj = nullptr;
    };
    // Kept between frames, so a frame allocates nothing here.
    thread_local std::vector<Entry> order;
    // The list lives on between calls and holds plain pointers, so last frame's entries are
    // dropped before anything reads them. The group owns the children for the length of the call.
    order.clear();
    order.reserve(g->children().size());
    for (const auto& o : g->children()) {
        Entry e;
        e.obj = o.get();
        // One walk over the user data's fields (a handful) instead of a lookup per name; a name's
        // length tells which of the five it can be.
        bool ignoreSort = false, gift = false, dust = false, hasSortY = false;
        double sortY = 0;
        for (const auto& [k, v] : o->userData().table()->keyedPart()) {
            if (v.isNil() || !k.isString()) continue;
            const std::string_view name = k.str();
            switch (name.size()) {
                case 10:
                    if (name == std::string_view("ignoreSort")) ignoreSort = v.truthy();
                    break;
                case 6:
                    if (name == std::string_view("isgift")) gift = v.truthy();
                    break;
                case 4:
                    if (name == std::string_view("dust")) dust = v.truthy();
                    break;
                case 5:
                    if (name == std::string_view("sortY")) {
                        hasSortY = v.isNumber();
                        sortY = v.toNumber();
                    }
                    break;
                case 3:
                    if (name == std::string_view("nid")) {
                        e.hasNid = v.isNumber();
                        e.nid = v.toNumber();
                    }
                    break;
                default: break;
            }
        }
        e.rank = ignoreSort ? 2 : gift ? 1 : 0;
        // An explicit sortY replaces the position altogether. Otherwise dust sorts 21 points lower
        // than it stands: at y 300 it counts as 321 and is drawn in front of a creature at 310.
        e.y = hasSortY ? sortY : o->y() + (dust ? 21 : 0);
        order.push_back(e);
    }
    const auto before = [](const Entry& a, const Entry& b) {
        if (a.rank != b.rank) return a.rank < b.rank;
        if (a.y != b.y) return a.y < b.y;
        // Two things at the same y are ordered by id, so they do not swap places from frame to
        // frame. Without ids on both sides they count as equal.
        if (a.hasNid && b.hasNid) return a.nid < b.nid;
        return false;
    };
    // Last frame's order mostly stands: then there is nothing to sort and nothing to move.
    if (std::is_sorted(order.begin(), order.end(), before)) return;
    // Stable, so children that compare equal keep the order they already have in the group.
    std::stable_sort(order.begin(), order.end(), before);
    std::vector<platform::DisplayObject*> objs;
    objs.reserve(order.size());
    for (const auto& e : order) objs.push_back(e.obj);
    g->reorderChildren(objs);
}

bool vBackyard::isYardVisible(int yard) const {
    // visibleYards is refilled by update, so between frames this answers for the last frame drawn.
    for (const auto& v : visibleYards)
        if (v.second == yard) return true;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Each frame

void vBackyard::update() {
    qvl1000::qvViewBase::update();
    // Tested after the base update, and before anything touches mgui, which does not exist until
    // onStart.
    if (destroyed_ || !mgui) return;
    updateFeralEggs();
    if (spin) spin->update();
    // During the tap game only the eggs move.
    if (microGameActive) return;
    auto app = game::context();
    const double gtime = app ? app->gtime : 0;
    auto& as = AS();
    // Shared snapshot: the online side sends it when the user's share flag asks for it.
    if (!visiting && user && user->isShareRequired() && app && app->nestara) app->nestara->sendSharedData(false);
    // One hop in any yard counts for the whole scene, as it decides below where all creatures take
    // their position from.
    bool hopping = false;
    for (const auto& [yard, m] : slotCircles)
        for (int s = 1; s <= kSlots; ++s)
            if (yard <= kMaxYards && bouncing[static_cast<size_t>(yard)][static_cast<size_t>(s)]) hopping = true;
    const double nowMs = platform::engine().clock.platformMs();
    for (auto& r : rewards)
        if (r->icon) r->icon->setY(r->oy + kRewardBob * std::sin((nowMs + r->rd) / (200.0 + r->wd)));
    // Each icon swings about its fixed height oy, so no error builds up over time. rd shifts the
    // phase and wd stretches the period, which keeps the icons out of step; with wd = 0 one swing
    // takes about 1257 ms.
    for (const auto& c : critters) {
        // The dragged creature follows the finger and must not be set back to its resting place.
        if (c == selected) continue;
        if (!hopping && !bumping) {
            // At rest the place comes from ox and oy in the user data; a missing one leaves the
            // coordinate as it is.
            const platform::TablePtr& u = c->ui->userData().table();
            c->x = u->get("ox").toNumber(c->x);
            c->y = u->get("oy").toNumber(c->y);
        } else {
            // A hop or a push moves the group itself.
            c->x = c->ui->x();
            c->y = c->ui->y();
        }
        c->update();
    }
    // Edge scroll while dragging.
    if (selected && pinch) {
        const double speed = number("CRITTER_EDGE_SCROLL_SPEED", 10);
        auto [left, right] = getBounds();
        // The row moves by a full step only when that step stays inside the limits, so a drag
        // never pushes it past either end. The creature's x is compared with the 10 and 90 percent
        // marks of the width.
        if (selected->ui->x() > as.w90 && mgui->x() - speed > right) mgui->translate(-speed, 0);
        else if (selected->ui->x() < as.w10 && mgui->x() + speed < left) mgui->translate(speed, 0);
    }
    visibleYards.clear();
    const double scale = mgui->xScale();
    // bgTiles ends with the right filler tile, so the loop stops one short: two yards give three
    // entries, and k runs over 1 and 2.
    for (int k = 1; k < static_cast<int>(bgTiles.size()); ++k) {
        auto c = bgTiles[static_cast<size_t>(k - 1)]->localToContent(0, 0);
        const double half = W * scale / 2;
        // A yard counts as visible as soon as any part of its scaled width is on the screen.
        if (c.x - half < as.screen.right && c.x + half > as.screen.left) visibleYards.emplace_back(c.x, k);
    }
    // Nearest to the middle first. That makes the front entry the current yard and lets the yard
    // the player looks at load before its neighbours.
    std::stable_sort(visibleYards.begin(), visibleYards.end(), [&](const auto& a, const auto& b) {
        return std::abs(a.first - as.content.centerX) < std::abs(b.first - as.content.centerX);
    });
    if (!visibleYards.empty()) currentYard = visibleYards.front().second;
    bool startLoading = false;
    for (const auto& [cx, yard] : visibleYards) {
        if (isYardLoaded(yard)) continue;
        // While the row still moves quickly nothing is queued; the yards are found again on a
        // later frame.
        if (!stillEnough()) break;
        // Has to be read before the push. Only a queue that was empty needs a start; one that is
        // already being worked off takes the new yard along.
        if (critterLoadQueue.empty()) startLoading = true;
        pushYardToLoadQueue(yard, std::ceil(cx) >= as.content.centerX ? "leftToRight" : "rightToLeft");
        // Marked when queued and not when finished, so the next frame does not queue the same yard
        // again.
        loadedYards[yard] = true;
    }
    const int excess = critcount - creatureBudget();
    // Rounds up to whole yards: one creature over the budget already asks for one yard, and kSlots
    // + 1 over asks for two.
    if (excess > 0) unloadYards((excess + kSlots - 1) / kSlots);
    if (startLoading && !loadingCritters) popCritterLoadQueue();
    pickUp();
    if (bnBuyYard) {
        // No purchase while things are moving, while a yard creature other than the hatched one is
        // picked for release, while the new creature is being dragged, or while the homelands
        // panel is open.
        const bool off = bumping || shaking || (releasing && critToRelease && critToRelease != critter) ||
                         (selected && selected == newCrit) || creatureHomelandActive;
        if (off) disableYardButton();
        else enableYardButton();
    }
    if (confirmButton && panelInUse()) {
        const bool off = bumping || shaking;
        confirmButton->setEnabled(!off);
        confirmButton->setAlpha(off ? 0.5 : 1);
    }
    // Shake.
    if (shaking) {
        // The next sound waits for a random pause, by default between 300 and 700, so a long shake
        // does not play one on every frame.
        if (gtime > shakeSfxTime) {
            playSound(util::random(2) == 1 ? "backyard_shake_screen_01" : "backyard_shake_screen_02");
            shakeSfxTime = gtime + util::random(number("BACKYARD_SHAKE_SFX_MIN", 300), number("BACKYARD_SHAKE_SFX_MAX", 700));
        }
        if (shakeTimeStart > 0) {
            // Vibration lasts only for the first part of a shake. With a start of 1000 and the
            // default 600 it runs up to 1600; after that the start is set to 0, which keeps it off
            // until it is set again.
            if (gtime <= shakeTimeStart + number("DEVICE_VIBRATE_TIME_MAX", 600)) platform::native::device().vibrate();
            else shakeTimeStart = 0;
        }
        // The shake ends once more than the bounce time has passed since shakeTime, and the gift
        // icons come back into view.
        if (gtime - shakeTime > number("CRITTER_BOUNCE_TIME", 400)) {
            shaking = false;
            shakeTime = 0;
            for (auto& r : rewards) platform::engine().transitions.to(r->icon, {{"alpha", 1}}, ms(25));
        } else if (!hopping && !bumping && !loadingCritters) {
            // Reached only when no creature hops or is pushed and no loading runs, so a new round
            // of hops does not start over an unfinished one.
            hideSpin();
            for (int k = 1; k <= numYards(); ++k) shakeYard(k);
        }
    }
}

std::optional<std::string> vBackyard::handleABK() {
    // During the release flow no target is given, so the back key does not lead out of an
    // unfinished hatch. Otherwise it goes where the back button goes.
    if (releasing) return std::nullopt;
    return std::string("PREV");
}

void vBackyard::teardown() {
    if (!destroyed_) {
        // Set before anything is taken down, so callbacks that fire meanwhile see a destroyed
        // scene and return. A second teardown skips this block and only reaches the base class.
        destroyed_ = true;
        endLoading();
        // Left in the middle of a hatch without room (to the store for charms, say): the yards go
        // back to what they were; the hatch starts over when the egg comes back.
        Value session = data::models::appSession();
        if (releasing && session["originalBackYardData"].truthy() && user) {
            Value original = session["originalBackYardData"];
            // A copy goes back into the user's data, and the session entry is then cleared so that
            // it cannot be applied a second time to yards that have changed since.
            user->data.set("backyard", Value(original.table()->deepCopy()));
            user->dirty = true;
            session.set("originalBackYardData", Value());
        }
        if (tut) tut->destroy();
        tut = nullptr;
        // Done while the view's group still exists, as the effects are looked up by it; the base
        // teardown comes last.
        if (auto app = game::context(); app && app->enveffects && app->enveffects->vfx) app->enveffects->vfx->releaseEffects(group().get());
        cancelNextAmbient();
        // The ambient and the game timer are not in this list and are cancelled on their own.
        for (auto& t : timers_) platform::engine().timers.cancel(t);
        platform::native::accelerometer().setInterval(10);
        if (accelListener_) platform::runtime().removeEventListener(accelListener_);
        if (systemListener_) platform::runtime().removeEventListener(systemListener_);
        accelListener_ = systemListener_ = 0;
        islistening = false;
        if (pinch) pinch->destroy();
        pinch = nullptr;
        if (creatureTasksMenu) creatureTasksMenu->close();
        creatureTasksMenu = nullptr;
        // A hatched creature that found no yard goes with the scene; the hatch starts over when
        // the egg comes back.
        if (critter) critter->destroy();
        critter = nullptr;
        for (auto& c : critters) c->destroy();
        critters.clear();
        if (newCrit) newCrit->destroy();
        newCrit = nullptr;
        critToRelease = nullptr;
        if (gameTimer) platform::engine().timers.cancel(gameTimer);
        gameTimer = nullptr;
        // Only eggs that have a decoy own a creature that needs destroying.
        for (auto& e : feralEggs)
            if (e->decoy) e->decoy->destroy();
        feralEggs.clear();
        rewards.clear();
        harvestObjects.clear();
        loadedYards.clear();
        fx::unload("sparkle");
    }
    qvl1000::qvViewBase::teardown();
}

void vBackyard::showFountainBubble(const Value& pressed) {
    if (!fountainInfo || !fountainBubble || !fountain) return;
    // The touch that closed the bubble from outside does not open it again.
    if (pressed.isTable() && fountainInfo->closedByTouch(pressed["id"], pressed["x"].toNumber(),
                                                              pressed["y"].toNumber(), pressed["ms"].toNumber()))
        return;
    // Its left edge edgeBuffer from the screen's left edge, but never left of the fountain.
    const double w = fountainInfo->bg->contentWidth();
    const auto at = fountain->localToContent(0, 0);
    // The bubble is placed by its centre, so half its width is added to the left edge. With the
    // screen's left at 0, a buffer of 8 and a width of 330, a fountain at x 120 gives a centre of
    // 285, and one scrolled to -50 gives 173.
    const double left = std::max(AS().screen.left + number("edgeBuffer", 8), at.x);
    const auto p = cui->contentToLocal(left + w / 2, fountainBubble->localToContent(0, 0).y);
    fountainBubble->setX(p.x);
    // A fade-out still running would hide the bubble again after it was opened.
    fountainInfo->cancelFadeOut();
    fountainBubble->toFront();
    fountainInfo->fadeIn();
}

// ---------------------------------------------------------------------------------------------
// The hatched creature

void vBackyard::markEggHatched() {
    if (!egg) return;
    // Moves the creation time so that the egg is exactly its full hatch time old: with a hatchtime
    // of 3600 and a clock of 10000 it becomes 6400. The true creation time is lost here, so
    // anything that needs it has to read it before.
    egg->data.set("created", comps::critter::wallNow() - egg->bodydata["hatchtime"].toNumber(0));
    egg->setStatus("hatched", true);
    egg->dirty = true;
}

// outOfGame comes in as the whole time since the egg was made, and the active time is taken off
// for the event: 5000 with 1200 active reports 3800. Has to run before finishHatch, which clears
// both the egg and the creature.
void vBackyard::sendHatchEvent(double outOfGame) {
    auto app = game::context();
    if (!app || !egg || !critter) return;
    const double active = egg->data["activeTime"].toNumber(0);
    app->AT("hatchegg", tbl({{"creatureType", critter->def["id"]},
                             {"grade", egg->getNewOverallGrade()},
                             {"shiny", critter->data["shiny"].truthy()},
                             {"timeInGame", active},
                             {"timeOutOfGame", outOfGame - active},
                             {"numEggsInHouse", user ? static_cast<double>(user->numEggs()) : 0}}));
}

void vBackyard::finishHatch() {
    if (egg) {
        // nodelete is passed because the egg is still needed: it is saved on the next line, now
        // with its hatched status.
        if (house) house->removeEggById(tbl({{"id", egg->_id}, {"nodelete", true}, {"reason", "hatched"}}));
        egg->save(true);
    }
    if (user) user->save(true);
    Value session = data::models::appSession();
    session.set("egg", Value());
    session.set("critter", Value());
    // Dropping both pointers ends the hatch. The creature lives on in critters, and teardown no
    // longer takes it for one that found no place.
    egg = nullptr;
    critter = nullptr;
}

void vBackyard::placeHatched() {
    Log::info("Adding newly hatched critter!");
    auto [yard, slot] = getFreeSlot();
    if (yard == 0 || slot == 0) {
        // No room: the player releases a creature or buys a yard; the stored yards stay as they
        // are until one of the two completes the hatch.
        bready = false;
        releasing = true;
        Value yards = user ? user->getBackyard() : Value();
        // A deep copy, since the release flow can change the stored yards. Teardown restores it if
        // the player leaves before the hatch is complete.
        data::models::appSession().set("originalBackYardData", yards.isTable() ? Value(yards.table()->deepCopy()) : Value());
        createHomelandsDialog(false);
        critToRelease = critter;
        // The purchase is offered straight away only while the row has fewer than kMaxYards; with
        // a full row a creature has to be released.
        if (numYards() - 1 < kMaxYards - 1) buyYard();
        bready = true;
        return;
    }
    const double now = comps::critter::wallNow();
    // An egg with an original creation time is measured from that one. This comes before
    // markEggHatched, which overwrites created. With neither time the difference is 0.
    Value created = egg->data["originalcreated"].isNumber() ? egg->data["originalcreated"] : egg->data["created"];
    const double outOfGame = now - created.toNumber(now);
    markEggHatched();
    // Yard and slot are stored first, because addCritterToUser looks for a new place when the slot
    // is missing.
    critter->data.set("yard", yard);
    critter->data.set("slot", slot);
    addCritterToUser(critter);
    sendHatchEvent(outOfGame);
    finishHatch();
    // During the tutorial the script goes on from here and the buttons stay hidden.
    if (tut) tut->farewellegg(true);
    else showbuttons();
}

void vBackyard::addCritterToUser(const comps::critterPtr& crit, bool fade) {
    const int s0 = crit->data["slot"].toInt(0);
    // Slot 0 means no place yet, and kSlots + 1 is the place on the homelands panel; neither is a
    // slot in a yard, so a free one is looked up.
    if (s0 == 0 || s0 == kSlots + 1) {
        auto [yard, slot] = getFreeSlot();
        crit->data.set("yard", yard);
        crit->data.set("slot", slot);
    }
    crit->data.set("offset", tbl({{"x", 0}, {"y", 0}}));
    const int yard = crit->data["yard"].toInt(1);
    loadedYards[yard] = true;
    // A creature already in the list must not be placed again, or it would be updated and would
    // answer touches twice.
    const bool listed = std::find(critters.begin(), critters.end(), crit) != critters.end();
    if (listed) {
        // The panel's creature, already in a yard: it keeps its one entry and listener.
        if (Marker* m = marker(yard, crit->data["slot"].toInt(1))) m->crit = crit;
        // update reads ox and oy as the resting place, so without these lines the creature would
        // jump back to where it stood before.
        crit->ui->userData().set("ox", crit->x);
        crit->ui->userData().set("oy", crit->y);
    } else {
        if (fade) crit->ui->setAlpha(0);
        placeCritter(crit);
    }
    if (user) user->addCritter(crit->data);
    if (egg && house) house->removeEggById(tbl({{"id", egg->_id}, {"nodelete", true}, {"reason", "hatched"}}));
    goToYard(yard);
    highlightNewCritter(crit);
    auto app = game::context();
    if (egg && app && app->manager) app->manager->addHatchedEggToEncyclopedia(Value(std::static_pointer_cast<platform::Object>(egg)));
    if (user) user->setShareRequired(true);
    if (!fade) crit->ui->setAlpha(1);
    depthSort(cui);
}

comps::critterPtr vBackyard::critterOfEgg(const std::string& eggId) const {
    // Searches only the creatures in the scene's list, so one whose yard is not loaded gives null.
    for (const auto& c : critters)
        if (c->data["egg_id"].toString() == eggId) return c;
    return nullptr;
}

vBackyard::Marker* vBackyard::marker(int yard, int slot) {
    // The panel counts as an extra slot of yard 1, numbered kSlots + 1. It exists only while the
    // panel is in use and the release did not start from a creature's menu.
    if (yard == 1 && slot == kSlots + 1) return panelInUse() && !releaseFromMenu ? &panelMarker : nullptr;
    // find and not the index operator, which would add an empty set of markers for an unknown
    // yard. Slots outside 1 to kSlots give null.
    auto it = slotCircles.find(yard);
    if (it == slotCircles.end() || slot < 1 || slot > kSlots) return nullptr;
    return &it->second[static_cast<size_t>(slot)];
}

// ---- The new creature's highlight ----

void vBackyard::highlightNewCritter(const comps::critterPtr& crit) {
    // Only one creature is highlighted at a time, so an earlier spinner is stopped before the
    // member is replaced.
    hideSpin();
    if (!crit || !crit->hitbox || !cui) return;
    spin = comps::spinner::create(tbl({{"parent", Value(std::static_pointer_cast<platform::Object>(cui))}}));
    if (!spin || !spin->ui) return;
    spin->play(0, tbl({{"effectLevel", "high"}}));
    auto& u = spin->ui;
    u->setScale(0.4, 0.4);
    // The hitbox's offset is added so that the glow sits behind the middle of the body and not at
    // the creature's feet.
    u->setPosition(crit->x + crit->hitbox->x(), crit->y + crit->hitbox->y());
    // Just behind the creature in the depth sort.
    u->userData().set("sortY", crit->y - 1);
    u->userData().set("nid", 0);
    u->setAlpha(0);
    std::weak_ptr<platform::Group> weakUi = u;
    auto weak = std::weak_ptr<vBackyard>(std::static_pointer_cast<vBackyard>(shared_from_this()));
    platform::TransitionOptions in;
    in.delay = 300;
    in.time = 1000;
    // The second fade is started from the end of the first, so the two never act on alpha
    // together. With the delay the whole highlight lasts 300 + 1000 + 10000 ms, about 11.3
    // seconds.
    in.onComplete = [weak, weakUi](const platform::TweenablePtr&) {
        auto self = weak.lock();
        auto g = weakUi.lock();
        if (!self || self->destroyed() || !g || g->isRemoved()) return;
        platform::TransitionOptions out;
        out.time = 10000;
        out.onComplete = [weak, weakUi](const platform::TweenablePtr&) {
            auto self = weak.lock();
            auto g = weakUi.lock();
            if (!self || self->destroyed() || !g) return;
            // By now another creature may have its own highlight, so the member is cleared only
            // when it still holds this one.
            if (self->spin && self->spin->ui == g) self->spin = nullptr;
            g->removeSelf();
        };
        platform::engine().transitions.to(g, {{"alpha", 0}}, out);
    };
    platform::engine().transitions.to(u, {{"alpha", 1}}, in);
}

void vBackyard::hideSpin() {
    if (!spin) return;
    if (spin->ui) {
        // Cancelled first, so that the fades do not go on changing a spinner that has been
        // stopped.
        platform::engine().transitions.cancel(spin->ui);
        spin->ui->setVisible(false);
    }
    spin->stop();
}

// ---- Ambient sounds ----

std::string vBackyard::ambientLayer(int n) {
    char name[32];
    // Pads to two digits, so layer 3 becomes backyard_amb_layer_03.
    std::snprintf(name, sizeof name, "backyard_amb_layer_%02d", n);
    return name;
}

void vBackyard::setupNextAmbient() {
    // At most one ambient timer waits at a time, so a second call changes nothing.
    if (ambientTimer || destroyed()) return;
    // Draws from 1 to 14 give a pause of 8 to 21 seconds.
    const double wait = 7000 + 1000 * static_cast<int>(util::random(1, 14));
    auto weak = std::weak_ptr<vBackyard>(std::static_pointer_cast<vBackyard>(shared_from_this()));
    ambientTimer = platform::engine().timers.performWithDelay(wait, [weak](const Value&) {
        auto self = weak.lock();
        if (!self || self->destroyed()) return;
        // Cleared before the next one is set up, or the check at the top would end the chain after
        // one sound.
        self->ambientTimer = nullptr;
        // Starts at 2 because layer 1 is already looping under the scene.
        const int layer = static_cast<int>(util::random(2, kAmbientLayers));
        ++self->ambientPlays;
        if (auto& audio = addons::addonAudio::service()) audio->play(ambientLayer(layer));
        self->setupNextAmbient();
    });
}

// Clearing the handle also lets setupNextAmbient start a new chain later; with no timer waiting
// the call does nothing.
void vBackyard::cancelNextAmbient() {
    if (ambientTimer) platform::engine().timers.cancel(ambientTimer);
    ambientTimer = nullptr;
}

}  // namespace game::views

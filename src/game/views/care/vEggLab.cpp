/*
 * Sets up a test room with a sample egg and wires taps on its rows to calls on the egg's actor.
 * init() makes the egg first, because the main actor is fetched from it, then the second actor,
 * the rows and a runtime touch listener; update() steps both actors and teardown() undoes the
 * set-up. The callbacks hold the view weakly and check that it still has an actor. careLook()
 * takes another way: it writes values into the egg's record and announces a request by an event,
 * and leaves the drawing to whatever reacts to them.
 */
#include "game/views/care/vEggLab.h"

#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/data/items/dbmanager.h"
#include "game/comps/actor/zaririactor.h"
#include "game/data/models/modelEgg.h"
#include "game/data/models/modelSession.h"
#include "platform/core/runtime.h"
#include "platform/display/display.h"

namespace game::views {

using platform::Value;
namespace disp = platform::display;

namespace {

// A labelled row the player (or a script) taps.
void row(const platform::GroupPtr& g, double x, double y, const std::string& label, std::function<void()> fn) {
    auto r = disp::newRoundedRect(g, x, y, 130, 36, 10);
    r->setFillColor(0.98, 0.93, 0.80);
    r->setStrokeColor(0.45, 0.30, 0.20);
    r->setStrokeWidth(2);
    auto t = disp::newText(g, label, x, y, "native.systemFontBold", 16);
    t->setFillColor(0.30, 0.20, 0.15);
    r->addEventListener("touch", [fn](const Value& e) -> Value {
        // Acts on "ended", so one press runs fn once, on release. The handler returns true in all
        // phases, which claims the touch for the row.
        if (e["phase"].toString() == "ended") fn();
        return Value(true);
    });
}

}  // namespace

void vEggLab::init(const Value& options) {
    qvl1000::qvViewBase::init(options);
    auto g = group();
    auto& as = AS();
    // The room: a wall and a floor.
    auto wall = disp::newRect(g, as.content.centerX, as.content.centerY, as.width, as.height);
    wall->setFillColor(0.93, 0.84, 0.72);
    // Centred at 560 and 160 high, the floor spans y 480 to 640, so both eggs, placed at y 520,
    // stand on it.
    auto floor = disp::newRect(g, as.content.centerX, 560, as.width, 160);
    floor->setFillColor(0.72, 0.55, 0.40);
    auto title = disp::newText(g, "Egg lab", as.content.centerX, 30, "native.systemFontBold", 24);
    title->setFillColor(0.30, 0.20, 0.15);

    const std::string type = options["eggtype"].toString("normal");
    Value def = data::models::modelEgg::getCopyOfDefault();
    def.set("eggtype", type);
    egg = data::models::modelEgg::create(platform::tbl({{"ornew", true}, {"_id", kEggId}, {"default", def}}));
    // The record is read in before watch() and getActor(), which both need a filled egg.
    egg->loadFromTable();
    egg->watch();
    actor = egg->getActor(false, platform::tbl({{"parent", Value(g)}, {"x", 400}, {"y", 520}}));
    // Gets an egg type but no egg, so the changes careLook() makes to the record are not made for
    // it.
    second = comps::zaririactor::create(platform::tbl({{"parent", Value(g)}, {"eggtype", type}, {"x", 640}, {"y", 520},
                                                       {"scale", 0.6}, {"bodyTextureId", 2}}));

    std::weak_ptr<vEggLab> weak = std::static_pointer_cast<vEggLab>(shared_from_this());
    // m is captured as a pointer, not as text, so moods passed here must outlive the row, as
    // string literals do.
    auto mood = [weak](const char* m) {
        return [weak, m] {
            if (auto v = weak.lock(); v && v->actor) v->actor->setMood(m);
        };
    };
    const char* moods[] = {"default", "jealous", "eatHappy", "dizzy", "sleep", "expHyper", "crying", "pokeLeft"};
    // Eight rows 48 apart run from y 90 to 426; at 36 high they leave gaps of 12.
    double y = 90;
    for (const char* m : moods) {
        row(g, 860, y, m, mood(m));
        y += 48;
    }
    row(g, 100, 90, "lean left", [weak] {
        if (auto v = weak.lock(); v && v->actor) v->actor->poseInv(false);
    });
    row(g, 100, 138, "upright", [weak] {
        if (auto v = weak.lock(); v && v->actor) v->actor->poseNormal();
    });
    row(g, 100, 186, "rock", [weak] {
        if (auto v = weak.lock(); v && v->actor) v->actor->impulse(150);
    });
    row(g, 100, 234, "look here", [weak] {
        // The target is this row's own centre, so the egg looks at the button just tapped. Move
        // the two together.
        if (auto v = weak.lock(); v && v->actor) v->actor->trackTarget2D(100, 234);
    });
    row(g, 100, 282, "care look", [weak] {
        if (auto v = weak.lock()) v->careLook();
    });
    row(g, 100, 330, "hit circles", [weak] {
        auto v = weak.lock();
        if (!v || !v->actor) return;
        // tgroup tells whether the circles are showing, which makes the row a toggle.
        if (v->actor->tgroup) v->actor->hideHit();
        else v->actor->showHit();
    });
    touchListener = platform::runtime().addEventListener("touch", [weak](const Value& e) {
        auto v = weak.lock();
        // True when the actor took the touch. destroyed() is tested too, since a held pointer does
        // not prove that the actor is still on the display.
        return Value(v && v->actor && !v->actor->destroyed() && v->actor->eggPrefTapped(e));
    });
}

void vEggLab::careLook() {
    if (!egg || !actor) return;
    // Shown as after the first-care tutorial, which hides rashes.
    data::models::appSession().set("intutorial", false);
    Value d = egg->data;
    d.set("clean1", 20000);  // dirty
    d.set("clean2", 64000);  // over-clean: a rash
    d.set("clean3", 61500);  // freshly washed: a sparkle
    d.set("clean4", 40000);
    // Taken from the egg's own body table, so the haze follows that table's steps and not a fixed
    // number.
    d.set("jealousy", egg->bodydata["jealousy"]["steps"][3]["val"]);
    Value r = d["request"];
    r.set("name", "sleep");
    r.set("kind", "minigame");
    r.set("trigger", "");
    r.set("expiry", data::models::modelEgg::now() + 3600);
    // The request was written straight into the record, so it is announced by hand, once all its
    // fields are set and listeners can read a complete one.
    platform::runtime().dispatchEvent(platform::tbl({{"name", "evtEggPrefActivated"}, {"egg", Value(egg)},
                                                     {"eggid", egg->_id}, {"request", r}}));
    // And a hat, worn as the wardrobe puts it on (saved with the egg).
    if (!egg->hasVisual("htpartyhat")) {
        // The items are loaded before the lookup by id. The test above keeps a second press from
        // adding the hat again.
        comps::dbmanager::instance()->load(std::vector<std::string>{"clothes"});
        if (auto hat = comps::dbmanager::instance()->getById("htpartyhat", "clothes")) actor->addProp(hat);
    }
}

void vEggLab::update() {
    qvl1000::qvViewBase::update();
    if (actor) actor->update();
    if (second) second->update();
}

void vEggLab::teardown() {
    // The listener goes first, so no touch can reach an actor that is being destroyed. Zero then
    // marks that none is registered.
    if (touchListener) platform::runtime().removeEventListener(touchListener);
    touchListener = 0;
    if (actor) actor->destroy();
    if (second) second->destroy();
    actor.reset();
    second.reset();
    // The watch that init() began is ended while the egg is still held.
    if (egg) egg->unwatch();
    egg.reset();
    qvl1000::qvViewBase::teardown();
}

}  // namespace game::views

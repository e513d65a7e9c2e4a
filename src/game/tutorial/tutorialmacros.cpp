#include "game/tutorial/tutorialmacros.h"

#include <algorithm>
#include <optional>

#include "framework/Lumarind/lmLog.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/context.h"
#include "game/addons/addonDisplayEffects.h"
#include "game/addons/addonTutorial.h"
#include "game/art/sheets.h"
#include "game/data/models/modelOwner.h"
#include "game/comps/shelf/menus/shelfmenu.h"
#include "game/tutorial/tBase.h"
#include "game/tutorial/tutorialactions.h"
#include "game/tutorial/tutorialobjects.h"
#include "platform/core/engine.h"
#include "game/util/l10n.h"
#include "game/widgets/infobubble.h"
#include "platform/display/display.h"
#include "platform/display/sprite.h"

namespace tutorial::tutorialmacros {

bool meet(const platform::Bounds& a, const platform::Bounds& b) {
    return std::min(a.xMax, b.xMax) > std::max(a.xMin, b.xMin) && std::min(a.yMax, b.yMax) > std::max(a.yMin, b.yMin);
}

using platform::tbl;
using platform::Value;

namespace {

using data::models::tuning;

Value obj(const std::shared_ptr<platform::Object>& o) { return o ? Value(o) : Value(); }

Value point(double x, double y) { return tbl({{"x", x}, {"y", y}}); }

void verb(const char* name, Value o) { tutorialactions::call(name, o); }

// Where he stands once his entrance is over: the big cloud under him (its last scale 0.96, a little
// below his point) and his bust in the lower middle of its square picture.
platform::Bounds footprint(const tutorialobjects& objects, double x, double y) {
    platform::Bounds box;
    const auto& z = *objects.zaru;
    if (auto it = z.clouds.find("centreBig"); it != z.clouds.end() && it->second) {
        const double hw = it->second->width() * 0.48, hh = it->second->height() * 0.48;
        box.add(platform::Bounds::box(x - 1 - hw, y + 20 - hh, x - 1 + hw, y + 20 + hh));
    }
    if (z._sprite) {
        const double w = z._sprite->width(), h = z._sprite->height();
        box.add(platform::Bounds::box(x - w / 4, y - h * 0.65, x + w / 4, y));
    }
    return box;
}

// His corner of the screen may hold the scene's own control (the nursery's exit): he rises, on his
// cloud, to the nearest height in the lower half where he covers nothing the player taps or reads;
// where none is, just clear of what he covered at first, else of what he hid the most of at first.
void standClearOfControls(const tutorialobjects& objects, Placement& at) {
    const auto& sc = AS().screen;
    const auto screen = platform::Bounds::box(sc.left, sc.top, sc.right, sc.bottom);
    std::vector<platform::Bounds> avoid;
    widgets::InfoBubble::thingsToKeepOff(*platform::display::stage(), objects.group.get(), screen, avoid);
    auto covered = [&](double y) {
        std::vector<platform::Bounds> met;
        const auto f = footprint(objects, at.zaruX, y);
        if (!f.empty())
            for (const auto& a : avoid)
                if (meet(f, a)) met.push_back(a);
        return met;
    };
    const auto first = covered(at.zaruY);
    if (first.empty()) return;
    // What he hides more than half of at first (a button under his cloud) the player cannot reach;
    // what he only overlaps (a basket beside him) is still there to tap.
    std::vector<platform::Bounds> hidden;
    const auto start = footprint(objects, at.zaruX, at.zaruY);
    for (const auto& b : first) {
        const double w = std::min(b.xMax, start.xMax) - std::max(b.xMin, start.xMin);
        const double h = std::min(b.yMax, start.yMax) - std::max(b.yMin, start.yMin);
        if (b.width() > 0 && b.height() > 0 && w * h > b.width() * b.height() / 2) hidden.push_back(b);
    }
    constexpr double kStep = 8;
    const double top = sc.top + screen.height() / 2;
    std::optional<double> clearOfFirst, clearOfHidden;
    auto clearOf = [&](const std::vector<platform::Bounds>& these, double y) {
        const auto f = footprint(objects, at.zaruX, y);
        for (const auto& b : these)
            if (meet(f, b)) return false;
        return true;
    };
    for (double y = at.zaruY - kStep; y >= top; y -= kStep) {
        if (covered(y).empty()) {
            at.zaruY = y;
            return;
        }
        if (!clearOfFirst && clearOf(first, y)) clearOfFirst = y;
        if (!clearOfHidden && !hidden.empty() && clearOf(hidden, y)) clearOfHidden = y;
    }
    if (clearOfFirst) at.zaruY = *clearOfFirst;
    else if (clearOfHidden) at.zaruY = *clearOfHidden;
}

// His clouds fly in above the controls under his standing place (the nursery's exit below his
// corner), never across them: each part whose way in meets one starts higher (what his standing
// place itself meets, a basket beside him, is no reason to).
void keepEntranceOffControls(const tutorialobjects& objects, const Placement& at) {
    const auto& sc = AS().screen;
    const auto screen = platform::Bounds::box(sc.left, sc.top, sc.right, sc.bottom);
    std::vector<platform::Bounds> taps, under;
    widgets::InfoBubble::thingsToKeepOff(*platform::display::stage(), objects.group.get(), screen, taps, false);
    const auto stands = footprint(objects, at.zaruX, at.zaruY);
    for (const auto& b : taps)
        if (b.yMin >= at.zaruY && !meet(b, stands)) under.push_back(b);
    objects.zaru->riseClearOf(under, at.zaruX, at.zaruY, at.left);
}

void showMrZaru(const Value& oIn) {
    const Value o = oIn.isTable() ? oIn : tbl();
    auto objects = tutorialobjects::load();
    if (!objects || !objects->zaru || !objects->zaru->group) return;
    auto& zaru = *objects->zaru;
    auto g = zaru.group;
    const double d = o["delay"].toNumber(0);
    double e = 0;
    const Placement at = placement(o);
    Value bubble = o["object"];
    if (bubble.isNil()) bubble = obj(objects->zaruBubble);
    g->setXScale(at.left ? -1 : 1);
    const bool hidden = g->alpha() == 0 || !g->isVisible();
    const bool busy = zaru.animateCount > 0;
    bool enter = false;
    if (hidden && !busy) {
        enter = true;
    } else if (g->x() != at.zaruX || (g->y() != at.zaruY && g->userData()["_standsFor"] != Value(at.zaruY))) {
        enter = true;
        if (busy) e = std::max(0.0, zaru.animationDoneTime - platform::engine().clock.wallSeconds() - d);
        verb("hideMrZaru", tbl({{"delay", d + e}}));
        e += 0.25;
    }
    // A hint that sends the player to a video says how charms are earned where none ever comes
    // (a key, localised here: the verb call localises only `text`).
    const Value text = o["textWithoutVideos"].isString() && !data::shelfmenu::services().videoAvailable()
                           ? Value(L(o["textWithoutVideos"].str()))
                           : o["text"];
    if (text.isString()) verb("setText", tbl({{"object", bubble}, {"text", text}, {"width", at.width}, {"delay", d + e}}));
    const Value sequence = o["sequence"].isString() ? o["sequence"] : Value("idle");
    if (enter) {
        verb("setSequence", tbl({{"object", obj(objects->zaru)}, {"sequence", sequence}, {"delay", d + e}}));
        Value place = point(at.zaruX, at.zaruY);
        // Judged as he comes, over the scene as it then stands; his show reads the same place.
        const double asked = at.zaruY;
        const bool placed = !o["position"].isNil();
        std::weak_ptr<tutorialobjects> wo = objects;
        verb("wait", tbl({{"delay", d + e + 0.05}, {"fn", platform::fn([wo, at, place, asked, placed](const platform::Args&) -> Value {
                              auto set = wo.lock();
                              if (!set || !set->zaru || !set->zaru->group) return {};
                              Placement p = at;
                              if (!placed) {
                                  standClearOfControls(*set, p);
                                  Value(place).set("y", p.zaruY);
                                  set->zaru->group->userData().set("_standsFor", asked);
                              }
                              keepEntranceOffControls(*set, p);
                              return {};
                          })}}));
        verb("show", tbl({{"object", obj(objects->zaru)}, {"position", place}, {"time", 0.1},
                          {"delay", d + e + 0.15}}));
        verb("playSound", tbl({{"sound", "pig_enters"}, {"delay", d + e + 0.12}}));
        e += zaru.playIntroSequence(d + e + 0.12);
    }
    verb("setSequence", tbl({{"object", obj(objects->zaru)}, {"sequence", sequence}, {"delay", d + e}}));
    if (text.isString()) {
        verb("show", tbl({{"object", bubble}, {"position", point(at.bubbleX, at.bubbleY)}, {"time", 0}, {"delay", d + e},
                          {"standClear", true}}));
        if (!busy) verb("applyEffect", tbl({{"object", bubble}, {"effect", "bounce"}, {"delay", d + e}}));
    } else {
        verb("move", tbl({{"object", bubble}, {"target", point(at.bubbleX, at.bubbleY)}, {"time", 0}, {"delay", d + e}}));
    }
    // Rules pass long durations to hold themselves open.
    verb("wait", tbl({{"delay", d + o["duration"].toNumber(0)}}));
}

void hideMrZaru(const Value& oIn) {
    const Value o = oIn.isTable() ? oIn : tbl();
    auto objects = tutorialobjects::load();
    if (!objects) return;
    const double d = o["delay"].toNumber(0);
    for (const Value& thing : {obj(objects->zaruBubble), obj(objects->zaruBubbleButton), obj(objects->zaru)})
        if (!thing.isNil()) verb("hide", tbl({{"object", thing}, {"time", 0.25}, {"delay", d}}));
}

// The delivery visit: the truck drives in beside the house, hovers while the bubble speaks, and
// leaves; the controls stay locked meanwhile.
void showRaVudezMailTruck(const Value& oIn) {
    const Value o = oIn.isTable() ? oIn : tbl();
    auto engine = game::context() ? game::context()->tutorial : nullptr;
    auto view = o["view"];
    auto gui = view["gui"].as<platform::Group>();
    auto house = view["houseObj"].as<platform::DisplayObject>();
    if (!engine || !gui || !house) {
        Log::warn("** TUTORIAL ** showRaVudezMailTruck needs the neighbourhood's gui and house");
        return;
    }
    const Value frames = art::loadTable("data/mailtruck");
    auto sheet = frames.isTable() ? platform::display::newImageSheet("art/npc/mrpeeg/mailtruck.png", tbl({{"frames", frames}}))
                                  : nullptr;
    if (!sheet) return;
    const Value seqs = platform::arr({tbl({{"name", "drive"}, {"start", 2}, {"count", 1}, {"time", 1}, {"loopCount", 1}}),
                                      tbl({{"name", "talk"}, {"start", 1}, {"count", 1}, {"time", 1}, {"loopCount", 1}})});
    auto truck = platform::display::newSprite(gui, sheet, seqs);
    if (!truck) return;
    truck->name = "mailtruck";
    truck->setVisible(false);
    truck->setAlpha(0);
    const double sx = house->x() + 240, sy = house->y() - 70;
    const Value t = obj(truck);
    std::weak_ptr<platform::SpriteObject> wt = truck;
    auto trail = [wt](double distance) {
        auto tr = wt.lock();
        auto fx = displayEffects();
        if (!tr || !fx) return;
        auto id = fx->sparkle(tbl({{"target", obj(tr)}, {"rotatevel", 12}, {"group", "showRaVudezMailTruck"},
                                   {"subgroup", "sparkle"}, {"usetrailmode", true}, {"minlife", 500}, {"maxlife", 1500},
                                   {"emitregionwidth", 150}, {"emitregionheight", 150}, {"emittype", "distance"},
                                   {"distance", distance}, {"cancelwhenfinished", true}}));
        tr->userData().set("sparkleId", id ? Value(*id) : Value());
    };
    auto stopTrail = [wt] {
        auto tr = wt.lock();
        auto fx = displayEffects();
        if (!tr || !fx) return;
        if (tr->userData()["sparkleId"].isNumber())
            fx->SetEmitType(static_cast<int>(tr->userData()["sparkleId"].toNumber()), addons::addonDisplayEffects::NullType);
        tr->userData().set("sparkleId", Value());
    };
    auto at = [](double s, std::function<void()> fn) {
        verb("wait", tbl({{"delay", s}, {"fn", platform::fn([fn](const platform::Args&) -> Value {
                              fn();
                              return {};
                          })}}));
    };
    verb("lockControls", tbl({{"delay", 1.0}}));
    verb("setSequence", tbl({{"object", t}, {"sequence", "drive"}, {"delay", 1.0}}));
    verb("show", tbl({{"object", t}, {"position", point(500, -500)}, {"delay", 1.0}}));
    verb("move", tbl({{"object", t}, {"target", point(sx, sy)}, {"time", 1.2}, {"delay", 1.1}}));
    at(1.1, [trail] {
        if (auto fx = displayEffects()) fx->CancelGroup("showRaVudezMailTruck", "hover");
        trail(75);
    });
    verb("setSequence", tbl({{"object", t}, {"sequence", "talk"}, {"delay", 2.7}}));
    at(2.7, [wt, stopTrail] {
        stopTrail();
        auto tr = wt.lock();
        if (auto fx = displayEffects(); fx && tr)
            fx->hover(tbl({{"object", obj(tr)}, {"amplitude", 10}, {"frequency", 4}, {"group", "showRaVudezMailTruck"},
                           {"subgroup", "hover"}, {"norestore", true}}));
    });
    auto objects = tutorialobjects::load();
    const Value bubble = objects ? obj(objects->zaruBubble) : Value();
    auto& as = AS();
    verb("setText", tbl({{"object", bubble}, {"text", L("ZARU_DELIVERY_MESSAGE")},
                         {"width", tuning("TUTORIAL_INFO_BUBBLE_STANDARD_WIDTH", 320)}, {"delay", 3.2}}));
    verb("show", tbl({{"object", bubble}, {"position", point(as.width * 0.7, as.height * 0.35)}, {"delay", 3.2}}));
    verb("hide", tbl({{"object", bubble}, {"delay", 6.2}}));
    verb("setSequence", tbl({{"object", t}, {"sequence", "drive"}, {"delay", 6.3}}));
    verb("move", tbl({{"object", t}, {"target", point(-500, -500)}, {"time", 1.0}, {"delay", 7.3}}));
    at(7.3, [trail] {
        if (auto fx = displayEffects()) fx->CancelGroup("showRaVudezMailTruck", "hover");
        trail(73);
    });
    at(8.3, [wt, stopTrail] {
        // The rule's own clean-up may have taken the truck already.
        auto tr = wt.lock();
        if (!tr || tr->isRemoved()) return;
        stopTrail();
        tr->removeSelf();
    });
    // The controls come back with the truck's going: a tap in the 0.6 s the rule still runs would be
    // lost for nothing on screen.
    verb("unlockControls", tbl({{"delay", 8.3}}));
    verb("wait", tbl({{"delay", 8.9}}));
}

bool firstRun() {
    auto app = game::context();
    return app && app->session["intutorial"].truthy();
}

}  // namespace

Placement placement(const Value& o) {
    auto& as = AS();
    Placement p;
    p.left = o["zaru"] == Value("left");
    const Value pos = o["position"];
    if (p.left) {
        // Lower and nearer the edge than on the right: his cloud stays off the hatch meter's pill.
        p.zaruX = pos["x"].toNumber(as.width * 0.10 - 20);
        p.zaruY = pos["y"].toNumber(as.height * 0.85 + 40);
    } else {
        p.zaruX = pos["x"].toNumber(as.width * 0.90 - 20);
        p.zaruY = pos["y"].toNumber(as.height * 0.85);
    }
    const bool low = o["bubble"].isNil() || o["bubble"] == Value("low");
    if (low) {
        p.bubbleX = p.left ? as.width * 0.60 + 5 : as.width * 0.40 - 5;
        p.bubbleY = as.height * 0.90;
        p.width = tuning("TUTORIAL_INFO_BUBBLE_LARGE_WIDTH", 420);
    } else {
        p.bubbleX = p.left ? as.width * 0.30 : as.width * 0.75 + 2;
        // On the left a high bubble stands below the scene's top-left buttons (the insta-hatch).
        p.bubbleY = p.left ? as.height * 0.47 : as.height * 0.25;
        p.width = tuning("TUTORIAL_INFO_BUBBLE_STANDARD_WIDTH", 320);
        // The first run hides those buttons: there the bubble keeps to the left of the egg (its
        // request cloud too) and above the kitchen's growth icon, in a long language as well.
        if (p.left && firstRun()) {
            p.width -= 20;
            p.bubbleX = as.width * 0.185;
            p.bubbleY = as.height * 0.38;
        }
    }
    auto objects = tutorialobjects::load();
    const Value object = o["object"];
    if (objects && objects->zaruBubbleButton && object.isObject() &&
        object.object() == std::static_pointer_cast<platform::Object>(objects->zaruBubbleButton)) {
        p.width = tuning("TUTORIAL_INFO_BUBBLEBUTTON_WIDTH", 360);
        p.bubbleY = as.height * 0.80 + 10;
    }
    return p;
}

void apply(Value verbs) {
    auto add = [&verbs](const char* name, void (*f)(const Value&)) {
        verbs.set(name, platform::fn([f](const platform::Args& a) -> Value {
            f(a.empty() ? Value() : a[0]);
            return {};
        }));
    };
    add("showMrZaru", showMrZaru);
    add("hideMrZaru", hideMrZaru);
    add("showRaVudezMailTruck", showRaVudezMailTruck);
}

}  // namespace tutorial::tutorialmacros

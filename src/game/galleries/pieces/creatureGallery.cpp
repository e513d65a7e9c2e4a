/*
 * Lays out creatures, yard trees and a task bubble on one fixed 960 by 640 screen, each in a
 * chosen state. show builds everything into one group and returns a Shown that owns the pieces;
 * place makes each creature and records it there. The gallery row keeps that Shown in current
 * until a tap on the background takes it down.
 */
#include "game/galleries/pieces/creatureGallery.h"

#include "framework/Lumarind/lmLog.h"
#include "platform/core/engine.h"
#include "platform/display/display.h"
#include "game/comps/actor/critter.h"
#include "game/comps/actor/critterBubble.h"
#include "game/comps/shelf/harvestObject.h"
#include "game/widgets/infobubble.h"
#include "game/data/critters/critterData.h"
#include "game/data/models/modelHouse.h"
#include "game/data/models/modelUser.h"
#include "game/galleries/vDevGallery.h"
#include "game/vfx/sparkleEffect.h"

namespace game::views::creatureGallery {

using platform::tbl;
using platform::Value;

namespace {

// Builds a full creature record from the id, then lays the extra fields over it, so an extra such
// as onTask or shiny replaces a value the record already had. An extra that is no table is
// ignored. Gives null, with a warning logged, when no creature can be made.
std::shared_ptr<comps::critter> place(Shown& s, const std::string& id, const Value& extra, bool hires, double x, double y) {
    Value rec = data::models::modelHouse::makeCritterData(tbl({{"id", id}}));
    if (extra.isTable())
        extra.table()->forEach([&](const Value& k, const Value& v) {
            rec.set(k, v);
            return true;
        });
    auto c = data::critters::getCritter(rec, hires, tbl({{"parent", s.group}, {"x", x}, {"y", y}}));
    if (!c) {
        Log::warn("creature gallery: no creature {}", id);
        return nullptr;
    }
    c->update();
    s.critters.push_back(c);
    return c;
}

std::shared_ptr<Shown>& current() {
    static std::shared_ptr<Shown> s;
    return s;
}

}  // namespace

std::shared_ptr<Shown> show(const platform::GroupPtr& parent, std::shared_ptr<data::models::modelUser> user) {
    auto s = std::make_shared<Shown>();
    s->group = platform::display::newGroup(parent);
    // The background has to stay the group's first child: it lies behind all the rest, and the
    // gallery row finds it with children().front() to attach the closing tap.
    auto bg = platform::display::newRect(s->group, 480, 320, 960, 640);
    bg->setFillColor(0.72, 0.88, 0.62);
    if (!user) {
        user = data::models::modelUser::create(tbl({{"ornew", true}, {"_id", "gallery"}}));
        user->loadFromTable();
    }
    const double now = comps::critter::wallNow();
    place(*s, "normalcute", {}, false, 90, 230)->play();
    // The sequence is chosen before its last frame is set, and play is not called, so the creature
    // holds that pose.
    if (auto c = place(*s, "galaxypretty", {}, false, 270, 230); c && c->isAnimated()) {
        c->animatedSprite()->setSequence("idle2");
        c->animatedSprite()->setFrame(c->animatedSprite()->numFrames());
    }
    place(*s, "emberathletic", tbl({{"onTask", true}}), false, 450, 230);
    if (auto c = place(*s, "coraldark", tbl({{"shiny", true}}), false, 620, 230)) c->play();
    place(*s, "sugarnerdy", {}, true, 820, 130);
    for (auto [id, x] : {std::pair{"coralnormal", 70.0}, std::pair{"sproutcute", 160.0}, std::pair{"tutorial", 260.0}})
        if (auto c = place(*s, id, {}, false, x, 450)) c->play();

    comps::harvestObject::Options o;
    o.parent = s->group;
    o.user = user;
    Value yards = user->data["backyard"];
    // Yards are taken in rising order because append adds at the end: with an empty list, yard 1
    // becomes entry 1 and yard 2 entry 2. The stamps are written into the user's own data, so a
    // user passed in has its harvest times for both yards replaced.
    for (int yard : {1, 2}) {
        if (yards.isTable() && !yards[yard].isTable()) yards.table()->append(tbl({{"critters", platform::arr()}, {"template", yard}}));
        // Yard 1 ready, yard 2 harvested an hour and a half ago.
        if (yards.isTable()) yards[yard].set("harvestObject", yard == 1 ? 0.0 : now - 5400);
        o.yard = yard;
        auto t = comps::harvestObject::create(o);
        if (!t) continue;
        t->group->setPosition(yard == 1 ? 420 : 620, 600);
        t->group->setScale(0.6, 0.6);
        s->trees.push_back(t);
    }
    // A tree that could not be made is left out of the list, so trees[1] is certain to be yard 2
    // only when both are there.
    if (s->trees.size() == 2) {
        s->trees[1]->displayInfoBubble();
        if (s->trees[1]->info) s->trees[1]->info->cancelTimer();  // held on the showcase
    }
    comps::critterBubble::Options bo;
    bo.parent = s->group;
    bo.name = "PIP";
    // Seconds, like the wall clock: 3900 puts the end 65 minutes ahead.
    bo.endTime = now + 3900;
    s->bubble = comps::critterBubble::create(bo);
    s->bubble->group->setPosition(820, 440);
    s->bubble->group->setScale(0.6, 0.6);
    s->bubble->group->setAlpha(1);  // shown and held: no automatic close on the showcase
    // Not every creature has a sparkle, so each is checked before one is spawned.
    for (const auto& c : s->critters)
        if (c->sparkle) c->sparkle->spawn();
    return s;
}

void addGalleryRow() {
    vDevGallery::addRow("Creatures", [] {
        auto s = show(nullptr);
        current() = s;
        // A tap on the background closes the screen.
        s->group->children().front()->addEventListener("tap", [](const Value&) {
            // cur is a copy of the pointer, so the Shown outlives the reset of current until the
            // handler returns. A further tap finds current empty and does nothing.
            if (auto cur = current()) {
                for (const auto& c : cur->critters) c->destroy();
                if (cur->group) cur->group->removeSelf();
                current().reset();
            }
            return Value(true);
        });
    });
}

}  // namespace game::views::creatureGallery

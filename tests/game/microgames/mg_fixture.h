#pragma once
// The care scene on the started game with the care shelf: items given to the player, a room
// opened, and drags from a shelf tab onto the egg made of real touches.

#include <functional>
#include <vector>

#include "game/care/care_fixture.h"
#include "game/data/items/ItemBase.h"
#include "game/comps/shelf/inventory.h"
#include "game/comps/shelf/invitem.h"
#include "game/comps/actor/zaririactor.h"
#include "game/microgames/microBase.h"
#include "game/views/care/careInventory.h"

namespace testmg {

using platform::tbl;
using platform::Value;
using platform::display::TouchPhase;

struct MgFixture : testcare::CareFixture {
    std::shared_ptr<game::views::vGame> s;
    std::vector<Value> events;
    std::vector<platform::ListenerId> listeners;

    void TearDown() override {
        for (auto id : listeners) platform::runtime().removeEventListener(id);
        listeners.clear();
        s = nullptr;
        CareFixture::TearDown();
    }
    // Records the runtime events of these names.
    void record(std::initializer_list<const char*> names) {
        for (const char* n : names)
            listeners.push_back(platform::runtime().addEventListener(n, [this](const Value& e) -> Value {
                events.push_back(e);
                return {};
            }));
    }
    int seen(const std::string& name) const {
        int n = 0;
        for (const auto& e : events) n += e["name"].toString() == name;
        return n;
    }
    void give(const std::string& id, const std::string& src, double n) {
        user()->adjustItem(tbl({{"id", id}, {"src", src}, {"count", n}}));
    }
    double countOf(const std::string& id) const {
        for (const auto& it : user()->getInv(platform::arr({"food", "hygene", "medicine", "books", "sleep", "spells"})))
            if (it->id == id) return it->getCount();
        return 0;
    }
    // Opens the scene in a room (its shelf shown, closed).
    void enter(const std::string& room) {
        s = open();
        ASSERT_TRUE(s);
        if (s->curroom != room) {
            s->gotoRoom(room, true);
            run(400);
        }
        ASSERT_EQ(s->curroom, room);
        ASSERT_TRUE(shelf()) << "the care scene has its shelf";
    }
    game::views::careInventory* shelf() const { return s ? dynamic_cast<game::views::careInventory*>(s->inv.get()) : nullptr; }
    // Opens the tab whose id is tid and lets it slide open.
    void openTab(const std::string& tid) {
        auto p = shelf()->panel;
        for (const auto& t : p->tabs)
            if (t.tid == tid) p->selectIdx(t.idx);
        run(700);
        ASSERT_TRUE(p->isopen) << tid;
    }
    platform::Point iconCentre(const std::string& id) const {
        auto icon = shelf()->panel->getItem(id);
        EXPECT_TRUE(icon) << id;
        if (!icon) return {0, 0};
        return icon->ui->localToContent(icon->dw / 2, icon->dh / 2);
    }
    // A point over the egg's body (its middle).
    platform::Point eggPoint() const {
        const double x = s->actor->group()->x();
        double top = 0, bottom = 0;
        for (double y = 640; y > 0; y -= 4)
            if (s->actor->isOver(x, y)) {
                if (bottom == 0) bottom = y;
                top = y;
            }
        return {x, (top + bottom) / 2};
    }
    platform::Point mouthPoint() const { return {s->actor->getMouthX(), s->actor->getMouthY()}; }
    static void step(TouchPhase p, double x, double y) {
        platform::display::input().touch(p, x, y, 1);
        run(17);
    }
    // Takes the item out of the open tab and carries it to the first point (the shelf closes), then
    // through the rest; released at the last one unless told not to.
    void dragItem(const std::string& id, const std::vector<platform::Point>& path, bool release = true) {
        auto c = iconCentre(id);
        step(TouchPhase::Began, c.x, c.y);
        const auto first = path.front();
        for (int i = 1; i <= 12; ++i) step(TouchPhase::Moved, c.x + (first.x - c.x) * i / 12, c.y + (first.y - c.y) * i / 12);
        for (size_t i = 1; i < path.size(); ++i) step(TouchPhase::Moved, path[i].x, path[i].y);
        if (release) step(TouchPhase::Ended, path.back().x, path.back().y);
    }
};

}  // namespace testmg

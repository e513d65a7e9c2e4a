#pragma once
// Steps of play that several tests of the started game take: a wardrobe item found on the shelf
// and carried off it, a creature's gift laid out in the backyard, the first sticker of a page of
// the sticker book.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/comps/actor/critter.h"
#include "game/comps/shelf/inventory.h"
#include "game/comps/shelf/invitem.h"
#include "game/views/care/svWardrobe.h"
#include "game/views/nhood/vBackyard.h"
#include "game/views/collections/vStickerbook.h"
#include "game/data/stats/stattables.h"
#include "platform/core/engine.h"

namespace testplay {

using platform::tbl;

inline void wait(double ms) { platform::engine().stepFrames(static_cast<int64_t>(std::ceil(ms / platform::engine().frames.frameMs())) + 1); }

// The wardrobe shelf's icon of the item, looked for tab by tab; null when no tab holds it.
inline comps::InventoryItemPtr shelfIcon(game::views::svWardrobe& w, const std::string& id) {
    for (int tab = 1; tab <= 5; ++tab) {
        w.inv->selectIdx(tab);
        wait(50);
        for (const auto& i : w.inv->list)
            if (i && i->item && i->item->id == id) return i;
    }
    return nullptr;
}

// The icon taken at the shelf's edge and carried out to x, level with the shelf's middle, where
// it is let go.
inline void dragOff(game::views::svWardrobe& w, const comps::InventoryItemPtr& icon, double x) {
    const auto panel = w.inv->touchbg->contentBounds();
    const double y = panel.yMin + panel.height() / 2;
    w.inv->startDrag(icon, tbl({{"phase", "moved"}, {"x", panel.xMax - 20}, {"y", y}}));
    wait(20);
    w.inv->onDragTouch(tbl({{"phase", "moved"}, {"x", x}, {"y", y}}));
    w.inv->onDragTouch(tbl({{"phase", "ended"}, {"x", x}, {"y", y}}));
    wait(50);
}

// The creature's gift task, over at once, and its gift (coins) shown in the yard, faded in.
inline void layGift(game::views::vBackyard& s, const comps::critterPtr& a) {
    s.creatureGift(a);
    wait(300);
    a->data.set("timestamp", comps::critter::wallNow() - 1);
    a->data.set("reward", "coins");
    s.checkForRewards();
    wait(400);
}

// The first sticker slot of the egg type's page, the page loaded.
inline game::views::vStickerbook::Slot* firstSlot(game::views::vStickerbook& b, const std::string& eggtype) {
    const int page = data::stats::stattables::getEggIndex(eggtype);
    EXPECT_TRUE(b.isLoaded(page)) << eggtype;
    if (!b.isLoaded(page) || b.pages[page].stickers.empty()) return nullptr;
    return &b.pages[page].stickers[0];
}

}  // namespace testplay

/*
 * Supplies the hatch scene's tables in two ways. The object list is built afresh on each call
 * because it holds screen measures, while the sparkle layers and crack masks sit in function-local
 * statics, built on first use and handed out by const reference. Both burst timelines come from
 * the same shared builder.
 */
#include "game/hatch/hatchscenedata.h"

#include <cstdio>

#include "framework/qvl1000/utils/qvAppSize.h"
#include "game/comps/effects/ExplodeRays.h"

namespace hatch::data {

using platform::arr;
using platform::tbl;
using platform::Value;

Value Scene() {
    auto& as = AS();
    return arr({
        tbl({{"type", "overlay"}, {"name", "BG"}, {"image", "art/menus/hatch/bghatch.png"}}),
        tbl({{"type", "image"},
             {"name", "god_rays"},
             {"image", "art/menus/multiplayer/god_rays.png"},
             {"pos", arr({as.w50, as.height / 2 + as.screen.top})}}),
        tbl({{"type", "image"}, {"name", "unlockegg_glow"}, {"image", "art/menus/hatch/egg_unlock_glow.png"}}),
    });
}

const std::vector<RisingSystem>& HatchRisingSystem() {
    static const std::vector<RisingSystem> systems = {
        {20, {2, 4, 5}, 1, 0, 1, 0, -45.714285714285715},
        {15, {1, 2, 3, 4, 5}, 1, 1, 1, 0, -256},
        {7, {1, 2, 3, 4, 5}, 2, 1, 1, 0, -1066.6666666666667},
    };
    return systems;
}

std::vector<comps::timeline::Track> hatchbursttimeline() { return comps::burstTimeline(); }
std::vector<comps::timeline::Track> unlockbursttimeline() { return comps::burstTimeline(); }

const CrackMasks& eggcrackmasks() {
    static const CrackMasks masks = [] {
        CrackMasks m;
        // File numbers run from 1 and list positions from 0: i = 4 gives crackmask04.png at index
        // 3, which is moved to {47, -160} below. Pieces not set below keep {0, 0}.
        for (int i = 1; i <= 24; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "art/eggmain/hatch/crackmask%02d.png", i);
            m.masknames.emplace_back(name);
            m.localpos.emplace_back(0, 0);
        }
        m.localpos[3] = {47, -160};
        m.localpos[4] = {2, -126};
        m.localpos[9] = {1, 117};
        m.localpos[10] = {28, 90};
        // These 24 pairs must stay in the order of the names, since the three lists share one
        // index.
        m.localorigin = {{148, 35},  {122, -72}, {98, -115}, {48, -159}, {-13, -165}, {-68, -119},
                         {-122, -51}, {-121, 69}, {-75, 139}, {-18, 158}, {50, 142},  {118, 107},
                         {48, 82},   {-8, 92},   {-24, 87},  {-45, 65},  {-49, 27},   {-39, -29},
                         {8, -67},   {58, -74},  {60, -3},   {88, 24},   {84, 60},    {96, -41}};
        return m;
    }();
    return masks;
}

}  // namespace hatch::data

/*
 * Builds one table of the pig-wizard figures and answers lookups of sprites and stills from it.
 * The table is made on the first lookup and kept for later ones. A sprite is made by taking the
 * figure's "full" entry, loading its frame table, cutting the sheet by that table and playing the
 * shared sequences on it.
 */
#include "game/comps/pigwizard/pigWizardObjects.h"

#include "game/art/sheets.h"
#include "platform/display/sprite.h"

namespace comps::pigWizardObjects {

using platform::arr;
using platform::tbl;
using platform::Value;

namespace {

// Every figure gets the same sequences, so their sheets must keep the same frame numbering.
Value full(const char* sheet, const char* table) { return tbl({{"sheet", sheet}, {"data", table}, {"sequence", sequences()}}); }

const Value& figures() {
    static Value f;
    if (f.isNil()) {
        // A figure lists just the stills it has; "rezidida" has only "default", and "birthday"
        // flies with the sheet of "zaru" but has its own busts.
        f = tbl({{"zaru", tbl({{"full", full("art/npc/mrpeeg/zaru_wizard_flyby_land_idle.png", "zaru_wizard_flyby_land_idle")},
                                {"celebrate", "art/npc/mrpeeg/zaru_wizard_bust_celebrate_still.png"},
                                {"default", "art/npc/mrpeeg/zaru_wizard_bust_still.png"},
                                {"didyouknow", "art/npc/mrpeeg/zaru_wizard_bust_didyouknow_still.png"},
                                {"negative", "art/npc/mrpeeg/zaru_wizard_bust_negative_still.png"}})},
                 {"rezidida", tbl({{"full", full("art/npc/rezidida/rezidida_wizard_flyby_land_idle.png", "rezidida_wizard_flyby_land_idle")},
                                   {"default", "art/npc/rezidida/still1.png"}})},
                 {"birthday", tbl({{"full", full("art/npc/mrpeeg/zaru_wizard_flyby_land_idle.png", "zaru_wizard_flyby_land_idle")},
                                   {"celebrate", "art/npc/mrpeeg/bust_celebrate_birthday.png"},
                                   {"default", "art/npc/mrpeeg/bust_default_birthday.png"}})}});
    }
    return f;
}

}  // namespace

Value sequences() {
    // The 3 is divided into a double, giving about 266.67; integer division would cut it to 266.
    const double t = 800.0 / 3;
    // Frames 1 to 4 fly, 9 to 12 land and 5 to 8 idle. "land" has a loopCount of 1, while the
    // other two have 0.
    return arr({tbl({{"name", "fly"}, {"frames", arr({1, 1, 2, 2, 3, 3, 4, 4})}, {"time", t}, {"loopCount", 0}, {"loopDirection", "bounce"}}),
                tbl({{"name", "land"}, {"frames", arr({9, 9, 10, 10, 11, 11, 12, 12})}, {"time", t}, {"loopCount", 1}, {"loopDirection", "forward"}}),
                tbl({{"name", "idle"}, {"frames", arr({5, 5, 6, 6, 7, 7, 8, 8})}, {"time", t}, {"loopCount", 0}, {"loopDirection", "bounce"}})});
}

Value figure(const std::string& name) { return figures()[Value(name)]; }

std::string still(const std::string& figureName, const std::string& stillName) {
    const Value f = figure(figureName);
    // The string test also refuses "full", which is a table: still("zaru", "full") gives "", as
    // does still("rezidida", "celebrate").
    return f.isTable() && f[Value(stillName)].isString() ? f[Value(stillName)].str() : "";
}

platform::SpriteObjectPtr newSprite(const platform::GroupPtr& parent, const std::string& figureName) {
    const Value f = figure(figureName);
    if (!f.isTable()) return nullptr;
    // The frame table comes first because the sheet's options are derived from it.
    const Value table = art::loadTable("data/" + f["full"]["data"].str());
    auto sheet = platform::display::newImageSheet(f["full"]["sheet"].str(), art::sheetOptions(table));
    if (!sheet) return nullptr;
    auto s = platform::display::newSprite(parent, sheet, f["full"]["sequence"]);
    // The caller has to make the sprite visible when its flight starts.
    if (s) s->setVisible(false);
    return s;
}

}  // namespace comps::pigWizardObjects

/*
 * Turns a scene object and a part name into the value a tutorial rule can point at. gameField
 * tries the object's dynamic type one kind after another, passes the care scene and the nursery to
 * their own helpers, and answers nil for whatever it does not recognise. A display part comes back
 * through valueOf, a game object comes back as itself so that a further gameField call can go
 * deeper (care scene, funnel, growth meter), and a thing made of several parts comes back as a
 * FieldSet. Sets are built anew for each call, so they show the scene as it was at that moment.
 */
#include "game/tutorial/viewfields.h"

#include <map>

#include "game/comps/meters/CareFunnel.h"
#include "game/comps/meters/CareGrowth.h"
#include "game/comps/hud/EggNameBanner.h"
#include "game/comps/shelf/shelfmenu.h"
#include "game/microgames/mgSleep.h"
#include "game/tutorial/objectpaths.h"
#include "game/views/care/careInventory.h"
#include "game/views/care/svPlayroom.h"
#include "game/views/nhood/vBackyard.h"
#include "game/views/care/vGame.h"
#include "game/views/online/vNestaraCentral.h"
#include "game/views/nhood/vNhood.h"
#include "game/views/nursery/vNursery.h"
#include "game/widgets/button.h"
#include "game/widgets/personalityemblem.h"

namespace tutorial {

using platform::Value;

namespace {

// A named set of parts standing for something that is not an object itself (a basket, the
// shelf's tabs); `ui` is its display object.
class FieldSet : public platform::Object, public NamedFields {
public:
    const char* typeName() const override { return "tutorialFields"; }
    std::map<std::string, Value> fields;
    // Looks up with find because the method is const and an unknown name has to answer nil, not
    // add an entry.
    Value tutorialField(const std::string& name) const override {
        auto it = fields.find(name);
        return it == fields.end() ? Value() : it->second;
    }
};

Value set(std::map<std::string, Value> fields) {
    auto s = std::make_shared<FieldSet>();
    s->fields = std::move(fields);
    return Value(std::static_pointer_cast<platform::Object>(s));
}

// A null pointer becomes nil here, so a path stops at a part the scene does not have.
template <class T>
Value obj(const std::shared_ptr<T>& p) {
    return p ? Value(std::static_pointer_cast<platform::Object>(p)) : Value();
}

Value basketFields(const game::views::vNursery::Basket& b) {
    return set({{"ui", valueOf(b.g)}, {"singlePlayer", valueOf(b.singlePlayer)}, {"multiplayer", valueOf(b.multiplayer)}});
}

Value careField(game::views::vGame& g, const std::string& name) {
    if (name == "careFunnel") return g.meters() ? Value(g.meters()->careFunnel) : Value();
    if (name == "growButton") return g.meters() ? valueOf(g.meters()->growButton) : Value();
    if (name == "sv") return obj(g.sv);
    if (name == "mg") return obj(g.mg);
    if (name == "navButton") return valueOf(g.navButton);
    // Without a banner the test fails and the name falls through to the nil at the end. A banner
    // without an emblem still answers its `ui`, with a nil `personalityEmblem`.
    if (name == "banner" && g.banner) {
        Value emblem;
        if (auto e = g.banner->personalityEmblem) emblem = set({{"ui", valueOf(e->group)}});
        return set({{"ui", valueOf(g.banner->ui)}, {"personalityEmblem", emblem}});
    }
    if (name == "inv") {
        // The scene's inventory may be another kind of object; the cast gives null for those, and
        // then there are no tabs to point at.
        auto shelf = std::dynamic_pointer_cast<game::views::careInventory>(g.inv);
        if (!shelf || !shelf->panel) return {};
        Value tabs = platform::arr({});
        // Rules count tabs from 1, so tabs[0] is stored under 1 and tabs[2] under 3.
        for (size_t i = 0; i < shelf->panel->tabs.size(); ++i) tabs.set(static_cast<int64_t>(i + 1), valueOf(shelf->panel->tabs[i].group));
        return set({{"ui", valueOf(shelf->panel->group())}, {"tabs", tabs}});
    }
    return {};
}

Value nurseryField(game::views::vNursery& n, const std::string& name) {
    if (name == "baskets") {
        // Keys are slot numbers, not positions: with slot 2 empty the list still holds its baskets
        // under 1 and 3.
        Value list = platform::tbl();
        for (int i = 1; i <= game::views::nursery::kSlots; ++i)
            if (auto* b = n.basketAt(i)) list.set(static_cast<int64_t>(i), basketFields(*b));
        return list;
    }
    if (name == "basket") {
        auto* b = n.basketAt(n.basketidx);
        return b ? basketFields(*b) : Value();
    }
    if (name == "btn_back") return valueOf(n.btnBack);
    if (name == "BackDoor") return valueOf(n.backDoor);
    return {};
}

}  // namespace

Value gameField(const Value& from, const std::string& name) {
    if (!from.isObject()) return {};
    const auto o = from.object();
    // Each recognised kind returns from its own branch, so an unknown name on a known scene gives
    // nil without trying the kinds below.
    if (auto g = std::dynamic_pointer_cast<game::views::vGame>(o)) return careField(*g, name);
    if (auto n = std::dynamic_pointer_cast<game::views::vNursery>(o)) return nurseryField(*n, name);
    if (auto h = std::dynamic_pointer_cast<game::views::vNhood>(o)) {
        if (name == "nestaraObj") return valueOf(h->nestaraObj);
        if (name == "houseObj") return valueOf(h->houseObj);
        if (name == "gui") return valueOf(h->gui);
        return {};
    }
    if (auto y = std::dynamic_pointer_cast<game::views::vBackyard>(o)) return name == "fountain" ? valueOf(y->fountain) : Value();
    // The hub's buildings by their picture's name in the table ("btn_rainbowlake"), whatever the season.
    if (auto h = std::dynamic_pointer_cast<game::views::vNestaraCentral>(o)) {
        if (name != "tappables") return {};
        std::map<std::string, Value> byFrame;
        // Keyed by the row's frame name; if two buildings share a frame, the later one in
        // `tappables` is kept.
        for (const auto& b : h->tappables) byFrame[b.row["frame"].toString("")] = valueOf(b.picture);
        return set(std::move(byFrame));
    }
    if (auto f = std::dynamic_pointer_cast<comps::CareFunnel>(o)) return name == "careGrowth" ? obj(f->careGrowth) : Value();
    if (auto c = std::dynamic_pointer_cast<comps::CareGrowth>(o)) {
        if (name == "meterBack") return valueOf(c->meterBack);
        if (name == "instahatch") return valueOf(c->instahatch);
        return {};
    }
    if (auto p = std::dynamic_pointer_cast<game::views::svPlayroom>(o)) return name == "lamp" ? valueOf(p->lamp) : Value();
    if (auto s = std::dynamic_pointer_cast<microgames::mgSleep>(o)) return name == "btnSleepMinigame" ? valueOf(s->dreamButton) : Value();
    if (auto m = std::dynamic_pointer_cast<comps::ShelfMenu>(o)) {
        // The hamburger is reached through the button's set, so a menu without its button offers
        // neither.
        if (name == "button" && m->button)
            return set({{"ui", valueOf(m->button)}, {"hamburger", valueOf(m->hamburger)}});
        return {};
    }
    return {};
}

}  // namespace tutorial

/*
 * Builds one row on a bar image, with a short text, a name and an icon picked by category:
 * "critter", "hatch", or an egg type for any other value. init stores the options before it calls
 * texts and useNormal, because both read them. The icon is destroyed by hide and made again by
 * show through useNormal, while the bar and texts stay. Clicks on the remove button and the thumb
 * are passed on as events on the row's group, and the row does not remove itself.
 */
#include "game/comps/shelf/encitem.h"

#include <algorithm>

#include "framework/Lumarind/lmLog.h"
#include "game/art/sheets.h"
#include "game/comps/shelf/zooitem.h"
#include "game/data/tuning/balancing.h"
#include "game/data/db/DBTypes.h"
#include "game/data/icons.h"
#include "game/util/l10n.h"
#include "game/widgets/button.h"

namespace comps {

using platform::tbl;
using platform::Value;
namespace display = platform::display;

namespace {

Value obj(const platform::GroupPtr& g) { return Value(std::static_pointer_cast<platform::Object>(g)); }

}  // namespace

void encitem::init(const Value& options) {
    qvl1000::qvSpriteBase::init(options);
    item = options["item"];
    category = options["category"].toString("egg");
    eggType = options["eggType"].toString("");
    hasHatched = options["hasHatched"].truthy();
    large = options["large"].truthy();
    nohide = options["nohide"].truthy();
    tagfontsize = data::balancing::number("itemCountFontSize", 24);
    auto g = group();
    if (!g) return;
    bg = display::newImage(g, kBar);
    if (bg) {
        dw = bg->width();
        dh = bg->height();
        // Puts the bar's left edge at x = 166, whatever its width.
        bg->setPosition(dw / 2 + 166, 20);
    }
    // Works out the same left edge of 166 when the bar image is missing, so the texts can still be
    // placed.
    const double left = (bg ? bg->x() : dw / 2 + 166) - dw / 2, cy = bg ? bg->y() : 20;
    const auto [number, label] = texts();
    auto text = [&](const std::string& t, double x, double size) {
        auto r = util::textBox::createTextWithShadow(tbl({{"obj", obj(g)}, {"text", t}, {"x", x}, {"y", cy}, {"font", "native.systemFontBold"},
                                                          {"fontSize", size}, {"color", platform::arr({1, 1, 1})}}));
        // Either the text or its shadow may be missing; both get the same centre anchor so that
        // they stay aligned.
        for (auto& o : {r.txt, r.shadow})
            if (o) o->setAnchor(0.5, 0.5);
        return r;
    };
    // The number column of a hatch row holds a date, so it uses a smaller font and sits slightly
    // further right. On a bar 400 wide it is centred at x = 200, against 198 for the others.
    txtNumber = text(number, left + (category == "hatch" ? 0.085 : 0.08) * dw, category == "hatch" ? 18 : 30);
    txtName = text(label, left + 0.65 * dw, 30);
    useNormal();
}

// A critter that has not hatched keeps its number but shows the undiscovered label. A hatch row
// shows its date and given name, and an egg row its hatching time and type.
std::pair<std::string, std::string> encitem::texts() const {
    if (category == "critter") {
        // appended, not "#" + text: GCC 12 warns falsely (-Wrestrict) on that form when optimising
        std::string number = "#";
        number += item["critterno"].toString("");
        return {number, hasHatched ? L("critTitle_" + item["id"].toString("")) : L("undiscoveredEggType")};
    }
    if (category == "hatch") return {zooitem::dateText(item["timestamp"].toNumber(0)), item["name"].toString("")};
    return {zooitem::durationToString(item["hatchtime"].toNumber(0)), L(eggType + "EggType")};
}

// Makes a picture without a parent; useNormal inserts it into the row. Returns null for a source
// other than "local" (a missing source counts as local), for an empty image path and for an
// unknown sheet or frame.
platform::DisplayObjectPtr encitem::getIcon() const {
    if (item["source"].toString("local") != "local") return nullptr;
    if (category == "critter")
        return display::newImage(nullptr, hasHatched ? "art/critters/" + item["img"].toString("") + ".png" : kUndiscovered);
    if (category == "hatch") {
        const std::string path = zooitem::imagePath(item);
        return path.empty() ? nullptr : display::newImage(nullptr, path);
    }
    const Value def = data::icons::getEggIcon(eggType);
    const auto frame = art::getFrameIndex(art::eggIconTable(), def["img"].toString());
    auto sheet = art::newSheet("art/iap/iapeggs");
    return sheet && frame ? display::newImage(nullptr, sheet, *frame) : nullptr;
}

// Replaces the icon with the given picture, or with the one from getIcon. The old icon goes first,
// so if there is no picture the row is left without one.
void encitem::useNormal(platform::DisplayObjectPtr given) {
    removeIcon(icon);
    removeIcon(overicon);
    auto g = group();
    auto pic = given ? given : getIcon();
    if (!g || !pic) return;
    const double w = pic->contentWidth(), h = pic->contentHeight(), fit = 0.9 * dh;
    if (w > fit || h > fit) {
        // Shrinks to 90% of the bar's height and never enlarges. With a bar 100 high, a picture of
        // 180 by 120 gets the smaller of 0.5 and 0.75 and ends up 90 by 60. The lower bound of 1
        // avoids dividing by zero.
        const double s = std::min(fit / std::max(w, 1.0), fit / std::max(h, 1.0));
        pic->setScale(s, s);
    }
    pic->setPosition((bg ? bg->x() : 0) - dw / 2 + 0.24 * dw, bg ? bg->y() : 0);
    // Goes in directly above the bar, and so below the texts; without a bar it becomes the first
    // child.
    g->insert(bg ? g->indexOf(bg.get()) + 1 : 1, pic);
    icon = pic;
    owned = false;
    if (removeButton) removeButton->toFront();
}

// Puts the existing icon back above the bar and drops the overlay icon. The flag is cleared at the
// end, so a second call does nothing to the icons unless forced.
void encitem::showNonOwned(bool force) {
    if ((owned || force) && icon) {
        removeIcon(overicon);
        if (auto g = group()) g->insert(bg ? g->indexOf(bg.get()) + 1 : 1, icon);
    }
    owned = false;
}

// Takes the pointer by reference so that the caller's field is emptied too; an empty one is fine.
void encitem::removeIcon(platform::DisplayObjectPtr& o) {
    if (o) o->removeSelf();
    o = nullptr;
}

void encitem::hide(bool force) {
    // nohide wins even over force, while force repeats the removal on a row that is already
    // hidden.
    if (nohide || (hidden && !force)) return;
    hidden = true;
    removeIcon(icon);
    removeIcon(overicon);
}

// Builds a new icon, since hide destroyed the old one. With force, a visible row gets a fresh icon
// as well.
void encitem::show(bool force) {
    if (!hidden && !force) return;
    hidden = false;
    useNormal();
}

void encitem::select() {
    // An existing glow is kept, so selecting twice does not stack two of them.
    if (hg || !group()) return;
    hg = display::newImage(group(), "art/menus/inventory/itemglow.png");
    if (!hg) return;
    hg->setPosition(bg ? bg->x() : 0, bg ? bg->y() : 0);
    // Moved to just above the bar, so the glow lies behind the icon and texts already there.
    group()->insert(bg ? group()->indexOf(bg.get()) + 1 : 1, hg);
}

void encitem::deselect() { removeIcon(hg); }

void encitem::showRemove() {
    if (removeButton || !group()) return;
    const uint32_t type = static_cast<uint32_t>(item["type"].toNumber(0));
    // The type is a set of bits, and having either of these two is enough to go without a remove
    // button.
    if (type & (data::db::DBTypes::EYES | data::db::DBTypes::MOUTH)) return;
    // The button belongs to the row, so its callback holds the row weakly to avoid a cycle.
    std::weak_ptr<encitem> weak = std::static_pointer_cast<encitem>(shared_from_this());
    auto b = widgets::Button::create(tbl({{"defaultFile", "art/menus/bcancel.png"}, {"parent", obj(group())},
                                          {"onRelease", platform::fn([weak](const platform::Args&) -> Value {
                                               if (auto s = weak.lock()) s->click();
                                               return true;
                                           })}}));
    if (!b) return;
    b->setScale(0.7, 0.7);
    b->setPosition(dw / 2, dh);
    removeButton = b;
}

void encitem::click() {
    Log::info("InvItem click called");
    if (auto g = group()) g->dispatchEvent(tbl({{"name", "remove"}, {"target", obj(g)}}));
}

void encitem::onThumbClick(const Value& event) {
    Log::info("InvItem onThumbClick called");
    auto g = group();
    if (!g || !event.isTable()) return;
    // Works on a deep copy, so the extra fields do not show up in the caller's event. The copy
    // keeps the event's own name and is sent again from the row's group, with the icon as "focus"
    // if there is one.
    Value e(event.table()->deepCopy());
    e.set("thumb", true);
    if (icon) e.set("focus", Value(std::static_pointer_cast<platform::Object>(icon)));
    g->dispatchEvent(e);
}

double encitem::top(double offset) const { return (ui ? ui->y() : 0) + offset; }
// Adds the bar's height to top: a row at y 40 with offset 5 and a bar 100 high ends at 145.
double encitem::bottom(double offset) const { return top(offset) + dh; }

// Builds a new row from the same data under the same parent. The copy is large whatever this row
// is, and nohide, hidden and selected states are not carried over.
std::shared_ptr<encitem> encitem::clone(double x, double y) const {
    auto parent = ui ? ui->parent() : nullptr;
    return create(tbl({{"item", item}, {"category", category}, {"eggType", eggType}, {"hasHatched", hasHatched}, {"large", true},
                       {"parent", obj(parent)}, {"x", x}, {"y", y}}));
}

void encitem::teardown() {
    // A second call returns here, so the icons and the base class are torn down once.
    if (gone_) return;
    gone_ = true;
    removeIcon(icon);
    removeIcon(overicon);
    qvl1000::qvSpriteBase::teardown();
}

}  // namespace comps

/*
 * Builds one list row inside a single display group: a background image, three shadowed texts and
 * a creature picture, all placed from the background's left edge and size. The setup loads the
 * background first, because the texts and the picture's fitting both use its measured width and
 * height. The picture's path is looked up from the creature record, and a row without one still
 * shows its texts. A weak link in the group's user data leads from the group back to the entry
 * until teardown clears it.
 */
#include "game/comps/shelf/zooitem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/clock.h"
#include "game/comps/actor/critter.h"
#include "game/data/critters/critterData.h"
#include "game/widgets/popups/toolkit.h"
#include "game/util/l10n.h"
#include "game/util/textBox.h"

namespace comps {

using platform::tbl;
using platform::Value;
namespace display = platform::display;

namespace {

constexpr double kIconAt = 0.2;  // the icon's centre, as a fraction of the background's width
// The group's link back to its entry, held weakly: a strong one would keep both alive.
class OwnerLink : public platform::Object {
public:
    const char* typeName() const override { return "zooitemOwner"; }
    std::weak_ptr<zooitem> owner;
};
}  // namespace

// Null when the group carries no link, and also when the entry behind the link has already been
// freed.
std::shared_ptr<zooitem> zooitem::ownerOf(platform::DisplayObject& group) {
    auto link = group.userData()["ownerView"].as<OwnerLink>();
    return link ? link->owner.lock() : nullptr;
}

std::string zooitem::durationToString(double seconds) {
    // Fractions are dropped, and zero or negative input gives an empty text. Parts that are zero
    // are skipped, so 3605.9 becomes 3605 and then "1h5s".
    long long s = seconds > 0 ? static_cast<long long>(std::floor(seconds)) : 0;
    const long long parts[4] = {s / 86400, (s % 86400) / 3600, (s % 3600) / 60, s % 60};
    const char units[4] = {'d', 'h', 'm', 's'};
    std::string out;
    for (int i = 0; i < 4; ++i)
        if (parts[i] > 0) out += std::to_string(parts[i]) + units[i];
    return out;
}

std::string zooitem::dateText(double seconds) {
    auto d = platform::localDate(seconds);
    return std::to_string(d.year - 2000) + "/" + std::to_string(d.month) + "/" + std::to_string(d.day);
}

std::string zooitem::imagePath(const Value& record) {
    // The creature is made only to read its art name, which is copied into img before the creature
    // is destroyed.
    auto crit = data::critters::getCritter(record, true);
    std::string img = crit ? crit->def["img"].toString("") : "";
    if (crit) crit->destroy();
    return img.empty() ? "" : "art/critters/" + img + ".png";
}

void zooitem::init(const Value& options) {
    qvl1000::qvSpriteBase::init(options);
    item = options["item"];
    auto g = group();
    auto link = std::make_shared<OwnerLink>();
    link->owner = std::static_pointer_cast<zooitem>(shared_from_this());
    g->userData().set("ownerView", Value(std::static_pointer_cast<platform::Object>(link)));
    bg = display::newImage(g, kBackground);
    dw = bg->width();
    dh = bg->height();
    // Puts the left edge at x = 166 whatever the width: with dw = 400 the centre is 366, and the
    // date lands at 166 + 34 = 200.
    bg->setPosition(dw / 2 + 166, 20);
    const double left = bg->x() - dw / 2;
    auto text = [&](const std::string& t, double x, double y, const std::string& font, double size, double ax) {
        auto r = util::textBox::createTextWithShadow(
            tbl({{"obj", Value(std::static_pointer_cast<platform::Object>(g))}, {"text", t}, {"x", x}, {"y", y}, {"font", font}, {"fontSize", size},
                 {"color", platform::arr({1, 1, 1})}}));
        for (auto& o : {r.txt, r.shadow})
            if (o) o->setAnchor(ax, 0.5);
    };
    text(dateText(item["timestamp"].toNumber(0)), left + 0.085 * dw, bg->y(), popups::kit::fontAndes(), 18, 0.5);
    text(item["name"].toString(""), left + 0.65 * dw, bg->y() - 0.2 * dh, popups::kit::fontBangoPro(), 30, 0.5);
    text(L("critTitle_" + item["id"].toString("")), left + 0.65 * dw, bg->y() + 0.2 * dh, popups::kit::fontAndes(), 25, 0.5);
    useNormal();
}

platform::GroupPtr zooitem::getIcon() const {
    const std::string src = item["source"].toString("local");
    if (src != "local") return nullptr;
    const std::string path = imagePath(item);
    if (path.empty()) return nullptr;
    auto holder = platform::Group::create();
    display::newImage(holder, path);
    return holder;
}

// Can be called again, since the old picture goes first; if getIcon gives none, icon stays null.
void zooitem::useNormal() {
    removeIcon(icon);
    auto g = getIcon();
    if (!g) return;
    group()->insert(g);
    const double w = g->contentWidth(), h = g->contentHeight(), fit = 0.9 * dh;
    // Only shrinks, keeping proportions: with dh = 100 the limit is 90, so a 180 x 120 picture
    // takes min(0.5, 0.75) and becomes 90 x 60.
    if (w > fit || h > fit) {
        const double s = std::min(fit / std::max(w, 1.0), fit / std::max(h, 1.0));
        g->setScale(s, s);
    }
    // A fifth of the width in, clear of the hatch date at the left end.
    g->setPosition(bg->x() - dw / 2 + kIconAt * dw, bg->y());
    icon = g;
}

// Takes the pointer by reference so that the caller's own copy is cleared too.
void zooitem::removeIcon(platform::DisplayObjectPtr& obj) {
    if (obj) obj->removeSelf();
    obj = nullptr;
}

double zooitem::top(double offset) const { return (ui ? ui->y() : 0) + offset; }
double zooitem::bottom(double offset) const { return top(offset) + dh; }

// Only the record, parent and position carry over; critIndex and selectionIndex start again at 0.
std::shared_ptr<zooitem> zooitem::clone(double x, double y) const {
    auto parent = ui ? ui->parent() : nullptr;
    return create(tbl({{"item", item}, {"parent", Value(std::static_pointer_cast<platform::Object>(parent))}, {"x", x}, {"y", y}}));
}

void zooitem::teardown() {
    // A repeated call does nothing.
    if (gone_) return;
    gone_ = true;
    removeIcon(icon);
    // The group names its entry; the link goes with it.
    if (ui) ui->userData().set("ownerView", Value());
    qvl1000::qvSpriteBase::teardown();
}

}  // namespace comps

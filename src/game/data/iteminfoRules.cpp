/*
 * Computes what the item popup shows from plain numbers and definition records, without touching a
 * display object. The functions keep no state and do not depend on a call order; the closest link
 * is attributeMeter, whose Meter then names its own icon files. Definition fields may be absent or
 * of the wrong type, so most readers test for a number first and fall back to a default.
 */
#include "game/data/iteminfoRules.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/util/l10n.h"

namespace popups::iteminfoRules {

using platform::Value;

double shrinkToFit(double w, double h, double W, double H) {
    // Written as !(x > 0) so that NaN is caught along with zero and negative sizes, ahead of the
    // divisions below.
    if (!(w > 0) || !(h > 0) || !(W > 0) || !(H > 0)) return 1;
    const bool wide = w > W, tall = h > H;
    if (!wide && !tall) return 1;
    if (wide && !tall) return W / w;
    if (tall && !wide) return H / h;
    // A 300 x 200 picture in 100 x 100 exceeds by 200 and 100 points, so the width decides: scale
    // 1/3, drawn about 100 x 67.
    return (w - W) > (h - H) ? W / w : H / h;
}

PropPlace propPlacement(const Value& placement, const Value& def, double fx, double fy, double mScale, double mHeight) {
    // Each field falls back on its own: a placement that sets only x still takes y, scale and
    // angle from the definition.
    auto pick = [&](const char* p, const char* d, double fallback) {
        if (placement[p].isNumber()) return placement[p].toNumber();
        return def[d].isNumber() ? def[d].toNumber() : fallback;
    };
    const double dx = pick("x", "dx", 0), dy = pick("y", "dy", 0), scale = pick("scale", "scale", 1),
                 angle = pick("angle", "rot", 0);
    PropPlace out;
    out.scale = scale * mScale * 0.589473;
    // Offsets are multiplied by the final scale, so they shrink and grow with the piece; out.scale
    // has to be set before these two lines. With dx 10, fx 0 and both scales 1 the result is 10 *
    // 0.589473 * 0.5, about 2.95.
    out.dx = (dx + fx) * out.scale * 0.5;
    out.y = (dy + fy) * out.scale * 0.5 - mHeight / 2;
    out.angle = angle;
    return out;
}

namespace {
const char* iconName(const std::string& attribute) {
    if (attribute == "food") return "icon_hunger";
    if (attribute == "mood") return "icon_mood";
    if (attribute == "energy") return "icon_energy";
    return "icon_cleanliness";
}
}  // namespace

std::vector<std::string> Meter::icons() const {
    std::vector<std::string> out;
    if (attribute.empty()) return out;
    // Level 2 in green for food gives two icon_hunger_green files followed by two icon_hunger_gray
    // ones.
    for (int i = 1; i <= 4; ++i)
        out.push_back(i <= level ? util::formatv("art/menus/meter/%s_%s.png", iconName(attribute), color)
                                 : util::formatv("art/menus/meter/%s_gray.png", iconName(attribute)));
    return out;
}

Meter attributeMeter(const Value& def, const std::string& table, const Value& scales) {
    std::vector<std::string> names = table == "food" ? std::vector<std::string>{"food"}
                                                     : std::vector<std::string>{"food", "mood", "energy", "clean"};
    Meter best;
    const bool hasUses = def["uses"].isNumber();
    for (const auto& n : names) {
        if (!def[n].isNumber()) continue;
        double v = def[n].toNumber();
        // The value of an item with a number of uses is multiplied by 100 before it meets the
        // thresholds: 0.25 is compared as 25.
        if (hasUses) v *= 100;
        Meter m;
        m.attribute = n;
        m.color = v < 0 ? "red" : "green";
        // Stands when no threshold reaches the value. With thresholds 10, 20, 30, 40 a value of
        // -25 stops at 30, the third, giving level 3 in red; -60 passes them all and stays at 4.
        m.level = 4;
        Value list = scales[n];
        for (size_t i = 1; list.isTable() && i <= list.length(); ++i)
            if (list[static_cast<int>(i)].toNumber() >= std::fabs(v)) {
                m.level = static_cast<int>(i);
                break;
            }
        // Highest level first; an equal level keeps the earlier attribute.
        if (best.attribute.empty() || m.level > best.level) best = m;
    }
    return best;
}

std::vector<std::string> personalityStamps(const Value& person) {
    static const char* const kOrder[] = {"normal", "pretty", "athletic", "dark", "cute", "nerdy"};
    std::vector<std::pair<std::string, double>> found;
    if (!person.isTable()) return {};
    for (const char* n : kOrder)
        if (person[n].isNumber()) found.emplace_back(n, std::fabs(person[n].toNumber()));
    // Weights are compared by size without sign, and the stable sort keeps kOrder for ties: normal
    // 5, dark -8 and cute 5 give dark, then normal.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    std::vector<std::string> out;
    for (size_t i = 0; i < found.size() && i < 2; ++i) out.push_back("art/particles/stamps/stamp_" + found[i].first + ".png");
    return out;
}

UnitPrice unitPrice(const Value& def, bool saleNow) {
    UnitPrice p;
    // The mere presence of charms decides the currency, even if its value is no number; the amount
    // is then 0.
    p.charms = !def["charms"].isNil();
    p.amount = p.charms ? def["charms"].toNumber(0) : def["cost"].isNumber() ? def["cost"].toNumber() : 1000000;
    // Only the amount changes in a sale; the charms flag stays, so salePrice counts in the same
    // currency as the regular price.
    if (saleNow && def["salePrice"].isNumber()) p.amount = def["salePrice"].toNumber();
    if (!std::isfinite(p.amount) || p.amount < 0) p.amount = 1000000;
    return p;
}

std::string restockText(double s) {
    if (!std::isfinite(s) || s < 0) s = 0;
    // Each part is taken from what the larger units leave: 3725 seconds give 1 hour, 2 minutes and
    // 5 seconds, shown as hours and minutes. 125 seconds give 0 hours and are shown as 2 minutes
    // and 5 seconds.
    const double h = std::floor(s / 3600), m = std::floor((s - 3600 * h) / 60), r = std::floor(s - 3600 * h - 60 * m);
    if (h <= 0) return util::formatv(L("ITEMINFO_RESTOCK_MINUTES"), m, r);
    return util::formatv(L("ITEMINFO_RESTOCK_HOURS"), h, m);
}

// The wait shrinks as the button is held: 500 ms after the first step, 50 ms after the tenth.
// Testing for 0 first also avoids a division by zero.
double counterDelay(int stepsDone) { return stepsDone <= 0 ? 1 : 500.0 / stepsDone; }

double shakeOffset(double ms) {
    // The negated comparison sends NaN to 0 as well as negative times. The cut-off is at 501 ms, a
    // whole number of periods, so the sine is back at 0 there and the row does not jump.
    if (!(ms >= 0) || ms >= kShakePeriod * kShakePeriods) return 0;
    const double frac = std::fmod(ms, kShakePeriod) / kShakePeriod;
    return 10 * std::sin(2 * std::numbers::pi * frac);
}

DaysLabel daysLabel(double days) {
    // Only exactly 1 takes the singular key; 0 uses the plural one and is red.
    return {days == 1 ? "INVITE_OVERLAY_DAY_REMAINING" : "INVITE_OVERLAY_DAYS_REMAINING", days <= 2};
}

Badge countBadge(bool owns, double count) {
    if (!owns || !(count > 0)) return {};
    if (count > 99) return {"99+", 25};
    return {util::formatv("%d", count), 30};
}

}  // namespace popups::iteminfoRules

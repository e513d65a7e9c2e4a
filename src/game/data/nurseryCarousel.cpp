/*
 * Places baskets on an ellipse, turns drag, flick and settle input into speeds, and seats eggs in
 * baskets. An angle goes through place(), whose sx and sy then feed settleSpeed and turnVelocity,
 * while its y can feed drawOrder. The rows for the speed functions come from rowsFrom. These
 * functions keep no state; the one shared value is the data table, loaded on the first table()
 * call and held until resetTable(). Seating is separate: seatEggs reads each stored slot through
 * storedSlot.
 */
#include "game/data/nurseryCarousel.h"

#include <cmath>
#include <numbers>

#include "framework/Lumarind/lmLog.h"
#include "game/util/datatable.h"

namespace game::views::nursery {

using platform::Value;

std::optional<Geometry> geometryFor(const std::string& housetype, double w50, double h50) {
    if (housetype != "standard" && housetype != "enchanted" && housetype != "haunted") return std::nullopt;
    Geometry g;
    g.cx = w50;
    g.cy = h50 + 98;
    return g;
}

Place place(const Geometry& g, double degrees) {
    const double r = degrees * std::numbers::pi / 180.0;
    Place p;
    p.rot = degrees;
    p.sx = g.scale * std::cos(r);
    p.sy = g.scale * std::sin(r);
    p.x = g.cx + p.sx * g.width;
    p.y = g.cy + p.sy * g.height;
    // Depth follows sy, which runs from -1.5 to 1.5 at the default scale: a basket at the front
    // gets 0.7 + 0.3 * 2.5 / 2 = 1.075, one at the back 0.7 - 0.3 * 0.5 / 2 = 0.625.
    p.scale = 0.7 + 0.3 * (p.sy + 1) / 2;
    return p;
}

double flickVelocity(double rot, const std::vector<double>& samples) {
    if (samples.empty()) return 0;
    double sum = 0;
    for (double s : samples) sum += s;
    // With rot 100 and samples 100, 97 and 94 the mean is 97, so the flick is 20 * 3 = 60 degrees
    // a second.
    return 20 * (rot - sum / static_cast<double>(samples.size()));
}

void pushSample(std::vector<double>& samples, double rot) {
    samples.insert(samples.begin(), rot);
    if (samples.size() > 3) samples.resize(3);
}

// Factors multiply over split steps: two steps of 1/60 second give 0.9^0.5 twice, the same 0.9 as
// one step of 1/30.
double dampOver(double seconds) { return std::pow(kDamp, seconds * kDesignFps); }

Rows rowsFrom(const Value& list) {
    Rows rows;
    if (!list.isTable()) return rows;
    // Value lists count from 1. The rows keep the list's order, which matters because the lookups
    // below stop at the first match.
    for (size_t i = 1; i <= list.length(); ++i) {
        const Value row = list[static_cast<int>(i)];
        if (row.isTable() && row[1].isNumber() && row[2].isNumber()) rows.emplace_back(row[1].toNumber(), row[2].toNumber());
        else Log::warn("nursery: a table row that is not two numbers is left out");
    }
    return rows;
}

std::optional<double> settleSpeed(const Rows& table, double sy) {
    // At the default scale this covers baskets roughly 6.6 to 29.9 degrees off the front. The
    // negated test also turns away NaN.
    if (!(sy > 1.3 && sy < 1.49)) return std::nullopt;
    for (const auto& [bound, speed] : table)
        if (sy < bound) return speed;
    return std::nullopt;
}

std::optional<double> turnVelocity(const Rows& back, const Rows& front, double sx, double sy, bool ownedEmpty) {
    std::optional<double> k;
    for (const auto& [bound, value] : back)
        if (sy <= bound) {
            k = value;
            break;
        }
    if (!k && ownedEmpty)
        for (const auto& [bound, value] : front)
            if (sy <= bound) {
                k = value;
                break;
            }
    if (!k) return std::nullopt;
    // With k = 2 and sx = -0.5 this gives (2 - 0.5) * 300 * -1 = -450.
    return (*k - std::fabs(sx)) * 300 * (sx < 0 ? -1 : 1);
}

std::vector<int> drawOrder(const std::vector<std::pair<int, double>>& indexY) {
    std::vector<std::pair<int, double>> order;
    for (const auto& entry : indexY) {
        // For (1, 10), (2, 20), (3, 10) the third entry stops before the first, giving the order
        // 3, 1, 2.
        auto at = order.begin();
        while (at != order.end() && at->second < entry.second) ++at;
        order.insert(at, entry);
    }
    std::vector<int> out;
    out.reserve(order.size());
    for (const auto& e : order) out.push_back(e.first);
    return out;
}

namespace {
Value& cached() {
    static Value t;
    return t;
}
}  // namespace

const Value& table() {
    Value& t = cached();
    if (t.isNil()) {
        util::DataTableResult r = util::loadDataTable("data.nursery");
        if (!r.data.isTable()) {
            Log::error("nursery: the table data.nursery cannot be read: " + r.error);
            // An empty table is no longer nil, so a failed load is logged once and not tried again
            // until resetTable().
            t = Value(platform::Table::make());
        } else {
            t = r.data;
        }
    }
    return t;
}

void resetTable() { cached() = Value(); }

}  // namespace game::views::nursery

namespace game::views::nursery {

int storedSlot(const Value& slot) {
    Value s = slot.isTable() ? slot[1] : slot;
    if (s.isNil()) return 1;
    if (!s.isNumber()) return 0;
    const double n = s.toNumber();
    // The first comparison catches fractions and NaN; the range check keeps the result usable as
    // an index into taken in seatEggs.
    if (n != std::floor(n) || n < 1 || n > kSlots) return 0;
    return static_cast<int>(n);
}

std::vector<int> seatEggs(const std::vector<Value>& slots, const std::vector<bool>& owned) {
    std::vector<int> seat(slots.size(), 0);
    // One element more than there are baskets, so basket numbers index it directly and element 0
    // stays unused.
    bool taken[kSlots + 1] = {};
    std::vector<size_t> homeless;
    for (size_t i = 0; i < slots.size(); ++i) {
        const int s = storedSlot(slots[i]);
        if (s && !taken[s]) {
            taken[s] = true;
            seat[i] = s;
        } else {
            homeless.push_back(i);
        }
    }
    // A second pass, so that an egg without a basket can't take one that a later egg names. With
    // stored slots 0 and 1 and all baskets owned, the second egg keeps basket 1 and the first goes
    // to 2. Ownership is checked only here, and baskets beyond the end of owned count as not
    // owned.
    for (size_t i : homeless) {
        for (int b = 1; b <= kSlots; ++b)
            if (!taken[b] && b - 1 < static_cast<int>(owned.size()) && owned[static_cast<size_t>(b - 1)]) {
                taken[b] = true;
                seat[i] = b;
                break;
            }
    }
    return seat;
}

}  // namespace game::views::nursery

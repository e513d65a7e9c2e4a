/*
 * Keeps one shared table of the content area's size, percentages of it and the screen's edges. The
 * first access creates and fills it; later accesses return it as it stands, and new sizes come in
 * only through another refresh. A refresh that finds a new width recomputes everything and then
 * announces the change. Lookup by name and reset both walk one list of fields, while the scaling
 * helpers use none of this state.
 */
#include "framework/qvl1000/utils/qvAppSize.h"

#include "framework/Lumarind/lmLog.h"
#include "platform/core/runtime.h"
#include "platform/display/content.h"

namespace qvl1000 {

using platform::Value;

namespace {

// Percent comes first: frac(35, 960) is 960 * 35 / 100 = 336.
double frac(double percent, double of) { return of * percent / 100; }

struct Named {
    const char* name;
    double qvAppSize::*member;
};

// field finds, and forget clears through this list, just the members named here, so a new size
// needs an entry as well as its line in refresh.
const Named kFields[] = {
        {"width", &qvAppSize::width}, {"height", &qvAppSize::height},
        {"w1", &qvAppSize::w1}, {"h1", &qvAppSize::h1},
        {"w5", &qvAppSize::w5}, {"h5", &qvAppSize::h5},
        {"w10", &qvAppSize::w10}, {"h10", &qvAppSize::h10},
        {"w15", &qvAppSize::w15}, {"h15", &qvAppSize::h15},
        {"w20", &qvAppSize::w20}, {"h20", &qvAppSize::h20},
        {"w25", &qvAppSize::w25}, {"h25", &qvAppSize::h25},
        {"w30", &qvAppSize::w30}, {"h30", &qvAppSize::h30},
        {"w35", &qvAppSize::w35}, {"h35", &qvAppSize::h35},
        {"w40", &qvAppSize::w40}, {"h40", &qvAppSize::h40},
        {"w45", &qvAppSize::w45}, {"h45", &qvAppSize::h45},
        {"w50", &qvAppSize::w50}, {"h50", &qvAppSize::h50},
        {"w55", &qvAppSize::w55}, {"h55", &qvAppSize::h55},
        {"w60", &qvAppSize::w60}, {"h60", &qvAppSize::h60},
        {"w65", &qvAppSize::w65}, {"h65", &qvAppSize::h65},
        {"w70", &qvAppSize::w70}, {"h70", &qvAppSize::h70},
        {"w75", &qvAppSize::w75}, {"h75", &qvAppSize::h75},
        {"w80", &qvAppSize::w80}, {"h80", &qvAppSize::h80},
        {"w85", &qvAppSize::w85}, {"h85", &qvAppSize::h85},
        {"w90", &qvAppSize::w90}, {"h90", &qvAppSize::h90},
        {"w95", &qvAppSize::w95}, {"h95", &qvAppSize::h95},
        {"w100", &qvAppSize::w100}, {"h100", &qvAppSize::h100},
};

qvAppSize::Area area(double left, double top, double right, double bottom) {
    qvAppSize::Area a;
    a.left = left;
    a.top = top;
    a.right = right;
    a.bottom = bottom;
    a.width = right - left;
    a.height = bottom - top;
    a.centerX = (right + left) / 2;
    a.centerY = (bottom + top) / 2;
    return a;
}

}  // namespace

std::function<void()>& qvAppSize::configLoader() {
    static std::function<void()> loader;
    return loader;
}

qvAppSize& qvAppSize::refresh() {
    auto& c = platform::display::content();
    if (c.contentWidth() == width) return *this;
    // Runs before the sizes are read, as it may change them; that is why the width is fetched
    // again below.
    if (auto& load = configLoader()) load();
    width = c.contentWidth();
    height = c.contentHeight();
    w1 = frac(1, width);
    h1 = frac(1, height);
    w5 = frac(5, width);
    h5 = frac(5, height);
    w10 = frac(10, width);
    h10 = frac(10, height);
    w15 = frac(15, width);
    h15 = frac(15, height);
    w20 = frac(20, width);
    h20 = frac(20, height);
    w25 = frac(25, width);
    h25 = frac(25, height);
    w30 = frac(30, width);
    h30 = frac(30, height);
    w35 = frac(35, width);
    h35 = frac(35, height);
    w40 = frac(40, width);
    h40 = frac(40, height);
    w45 = frac(45, width);
    h45 = frac(45, height);
    w50 = frac(50, width);
    h50 = frac(50, height);
    w55 = frac(55, width);
    h55 = frac(55, height);
    w60 = frac(60, width);
    h60 = frac(60, height);
    w65 = frac(65, width);
    h65 = frac(65, height);
    w70 = frac(70, width);
    h70 = frac(70, height);
    w75 = frac(75, width);
    h75 = frac(75, height);
    w80 = frac(80, width);
    h80 = frac(80, height);
    w85 = frac(85, width);
    h85 = frac(85, height);
    w90 = frac(90, width);
    h90 = frac(90, height);
    w95 = frac(95, width);
    h95 = frac(95, height);
    w100 = frac(100, width);
    h100 = frac(100, height);
    // The visible screen: its origin, and the whole screen's size in content units.
    double left = c.screenOriginX(), top = c.screenOriginY();
    // The screen can reach beyond the content area: with left -88 and an actual width of 1136,
    // right is 1048 and centerX (1048 - 88) / 2 = 480.
    screen = area(left, top, left + c.actualContentWidth(), top + c.actualContentHeight());
    double cx = c.contentCenterX(), cy = c.contentCenterY();
    content = area(cx - width / 2, cy - height / 2, cx + width / 2, cy + height / 2);
    Log::console("AppSize: " + platform::numberToString(width) + " x " + platform::numberToString(height));
    // Sent last, so listeners read finished values; a refresh called from a listener finds the
    // width equal and returns at once.
    platform::runtime().dispatchEvent(platform::tbl({{"name", CHANGED_EVENT}}));
    return *this;
}

void qvAppSize::forget() {
    // A width of 0 makes the next refresh see a difference and fill everything again.
    for (const auto& f : kFields) this->*f.member = 0;
    screen = Area{};
    content = Area{};
}

Value qvAppSize::field(std::string_view name) const {
    for (const auto& f : kFields)
        if (name == f.name) return Value(this->*f.member);
    return {};
}

std::pair<double, double> qvAppSize::scaleTo(platform::DisplayObject* obj, std::optional<double> from,
                                             std::optional<double> to, std::optional<double> max) {
    if (!from || !to) return {1, 1};
    // From 100 to 300 gives 3, which a max of 2 lowers to 2; from 200 to 100 gives 0.5, which that
    // max leaves alone.
    double f = *to / *from;
    if (max && f > *max) f = *max;
    if (obj) obj->setScale(f, f);
    return {f, f};
}

std::pair<double, double> qvAppSize::scaleTo(const platform::Args& args) {
    // A missing or non-numeric argument counts as absent, so a call without a usable from or to
    // ends in (1, 1).
    auto num = [&](size_t i) -> std::optional<double> {
        if (i < args.size() && args[i].isNumber()) return args[i].toNumber();
        return std::nullopt;
    };
    if (!args.empty() && args[0].isNumber()) return scaleTo(nullptr, num(0), num(1), num(2));
    platform::DisplayObject* obj = nullptr;
    // An object that is not a display object casts to null: the factor is still returned, with
    // nothing scaled.
    if (!args.empty()) obj = dynamic_cast<platform::DisplayObject*>(args[0].object().get());
    return scaleTo(obj, num(1), num(2), num(3));
}

const std::shared_ptr<qvAppSize>& AppSizePtr() {
    // Built once, on the first call, even if several threads arrive together.
    static std::shared_ptr<qvAppSize> table = [] {
        auto t = std::make_shared<qvAppSize>();
        t->refresh();
        return t;
    }();
    return table;
}

qvAppSize& AppSize() { return *AppSizePtr(); }

}  // namespace qvl1000

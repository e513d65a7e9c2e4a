/*
 * Frames the content area with four black strips kept as a list in the application's addons map.
 * Applying first takes down the strips of an earlier run, found through that map entry, then
 * builds new ones from the current content size and the thickness option. The strips are not
 * resized later, so a changed size needs another apply.
 */
#include "framework/qvl1000/addons/qvAOColorBorders.h"

#include "framework/Lumarind/lmLog.h"
#include "platform/display/display.h"
#include "platform/display/shapes.h"
#include "framework/qvl1000/qvApplicationBase.h"
#include "framework/qvl1000/qvOptions.h"
#include "framework/qvl1000/utils/qvAppSize.h"
#include "framework/qvl1100/qvApplicationBase.h"

namespace qvl1000::qvAOColorBorders {

using platform::Value;

namespace {
// The application's `addons` map, or nil.
Value addonsOf(const std::shared_ptr<qvClassBase>& app) {
    if (auto* a = dynamic_cast<qvl1100::qvApplicationBase*>(app.get())) return a->addons;
    if (auto* a = dynamic_cast<qvApplicationBase*>(app.get())) return a->addons;
    return {};
}
}  // namespace

void apply(const std::shared_ptr<qvClassBase>& app, const Value& options) {
    Value addons = addonsOf(app);
    if (!addons.isTable()) {
        Log::error("qvAOColorBorders: the application has no addons map");
        return;
    }
    Value old = addons.get(kEntry);
    if (old.isTable()) {
        // Lists count from 1; an entry that is not a display object is passed over.
        for (size_t i = 1, n = old.length(); i <= n; ++i)
            if (auto r = old.get(static_cast<int>(i)).as<platform::DisplayObject>()) r->removeSelf();
    }
    addons.set(kEntry, Value());

    double t = kDefaultThick;
    opt::number(options, "thick", t);
    const double W = AS().width, H = AS().height;
    // With t = 100 and a 320 x 480 area the right strip is {320, 0, 100, 480} and the top one {0,
    // -100, 320, 100}; the outer corner squares stay uncovered.
    const double boxes[4][4] = {{-t, 0, t, H}, {0, -t, W, t}, {W, 0, t, H}, {0, H, W, t}};
    auto list = platform::Table::make();
    for (const auto& b : boxes) {
        auto r = platform::display::newRect(nullptr, b[0], b[1], b[2], b[3]);
        // The top-left anchor makes the position below the strip's corner, as the table gives it,
        // not its centre.
        r->setAnchor(0, 0);
        r->setPosition(b[0], b[1]);
        r->setFillColor(0, 0, 0, 1);
        r->name = "qvCBorder";
        list->append(Value(r));
    }
    addons.set(kEntry, Value(list));
}

}  // namespace qvl1000::qvAOColorBorders

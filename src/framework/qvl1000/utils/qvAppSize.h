#pragma once
// Screen metrics (`AS`, the table `AppSize` of module "com.qorvath.qvl1000.utils.qvAppSize"):
// the content area's size and fractions of it, for layout by fractions rather than by fixed
// coordinates. The game runs in landscape, so the running game sees 960 x 640.

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/display/object.h"
#include "platform/value/value.h"

namespace qvl1000 {

class qvAppSize : public platform::Object {
public:
    static constexpr const char* kModulePath = "com.qorvath.qvl1000.utils.qvAppSize";
    static constexpr const char* CHANGED_EVENT = "onAppSizesChanged";

    const char* typeName() const override { return "AppSize"; }

    struct Area {
        double left = 0, top = 0, right = 0, bottom = 0, width = 0, height = 0, centerX = 0, centerY = 0;
    };

    double width = 0, height = 0;
    double w1 = 0, h1 = 0;  // 1 %
    // 5 %, 10 % ... 100 % of width and of height.
    double w5 = 0, w10 = 0, w15 = 0, w20 = 0, w25 = 0, w30 = 0, w35 = 0, w40 = 0, w45 = 0, w50 = 0,
           w55 = 0, w60 = 0, w65 = 0, w70 = 0, w75 = 0, w80 = 0, w85 = 0, w90 = 0, w95 = 0, w100 = 0;
    double h5 = 0, h10 = 0, h15 = 0, h20 = 0, h25 = 0, h30 = 0, h35 = 0, h40 = 0, h45 = 0, h50 = 0,
           h55 = 0, h60 = 0, h65 = 0, h70 = 0, h75 = 0, h80 = 0, h85 = 0, h90 = 0, h95 = 0, h100 = 0;
    Area screen;   // the visible screen in content coordinates (left, top < 0 in the margins)
    Area content;  // the content area

    // Recomputes everything when the platform's content width differs from `width` (0 before the
    // first refresh): loads the content-area configuration, reads the sizes, writes them to the
    // console and dispatches "onAppSizesChanged". Nothing when the width is unchanged.
    qvAppSize& refresh();
    // Back to the state before the first refresh (tests).
    void forget();

    // A field by its name ("w35", "h1", "width"); nil for any other name ("w7", "w105").
    platform::Value field(std::string_view name) const;

    // The factor to / from, lowered to max when one is given and the factor exceeds it; both scale
    // factors of obj (when given) are set to it. (1, 1) and nothing changed when from or to is
    // absent. Returns the factor twice.
    static std::pair<double, double> scaleTo(platform::DisplayObject* obj, std::optional<double> from,
                                             std::optional<double> to, std::optional<double> max = std::nullopt);
    static std::pair<double, double> scaleTo(std::optional<double> from, std::optional<double> to,
                                             std::optional<double> max = std::nullopt) {
        return scaleTo(nullptr, from, to, max);
    }
    // The game's argument form: (object, from, to, max), or (from, to, max) when the first
    // argument is a number.
    static std::pair<double, double> scaleTo(const platform::Args& args);

    // What refresh loads before reading the sizes (the game's content configuration).
    static std::function<void()>& configLoader();
};

// The module's table, refreshed once when first reached (as loading the module does).
qvAppSize& AppSize();
const std::shared_ptr<qvAppSize>& AppSizePtr();

}  // namespace qvl1000

// `AS` of the game.
inline qvl1000::qvAppSize& AS() { return qvl1000::AppSize(); }

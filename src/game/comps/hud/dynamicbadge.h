#pragma once
// "dynamicbadge" {parent, badge, width, scale, allowDesaturation, ignoreProgress}: one badge drawn
// as a medal in `ui`: the frame tells no progress, some or complete; a green sector fills the
// ring clockwise with the progress; the badge's icon (or its title) in the middle; a ribbon with a
// star below. Unless ignoreProgress, it redraws 100 ms after "evtAchBadgeProgress" or
// "evtAchBadgeComplete" of its badge, and only when the fraction changed.

#include <memory>
#include <string>
#include <vector>

#include "framework/qvl1100/ui/qvSpriteBase.h"
#include "platform/core/runtime.h"
#include "platform/display/display.h"

namespace comps {

class dynamicbadge : public qvl1100::qvSpriteBase {
public:
    static constexpr const char* kModulePath = "dynamicbadge";
    static constexpr double resolution = 256;
    static std::shared_ptr<dynamicbadge> create(const platform::Value& options) {
        return make<dynamicbadge>(options);
    }
    const char* typeName() const override { return "dynamicbadge"; }

    std::string badge;
    bool allowDesaturation = false;
    double lastProgress = -1;
    platform::ImageObjectPtr bg, dimmed, ribbon;
    platform::MaskPtr mask;
    platform::DisplayObjectPtr icon;
    platform::PolygonObjectPtr polygon;
    std::vector<platform::ImageObjectPtr> emptyStars, filledStars;

    void init(const platform::Value& options) override;
    void recreateBadge();
    // The sector's points for progress p over a frame of half sizes hx, hy (centre first).
    static std::vector<double> sectorPoints(double p, double hx, double hy);

protected:
    void teardown() override;

private:
    std::vector<platform::ListenerId> listeners_;
    void createBackground(double p);
    void createIcon(const platform::Value& definition);
    void createRibbon(double p);
    void createProgressPolygon(double p);
    void desaturateBadge();
};

}  // namespace comps

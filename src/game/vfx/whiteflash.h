#pragma once
// The white flash: a lightning-like flash of the whole screen at random intervals, the weather
// layer's ambient effect "whiteflash". A white rectangle 1140 x 720 at the content's centre x and
// the centre y raised by half the screen's top offset, in front of its group, at alpha 0. Cycle:
// wait delayMin..delayMax ms (10000..30000), alpha 1 and "distance_flash", hold
// flashDurationMin..Max (100), fade out over fadeOutMin..Max (250), again. destroy cancels the wait,
// the fade and the rectangle (logged "whiteflash destroyed").

#include <memory>

#include "framework/qvl1000/ui/qvSpriteBase.h"
#include "platform/core/timer.h"
#include "platform/core/transition.h"
#include "platform/display/display.h"

namespace vfx {

class whiteflash : public qvl1000::qvSpriteBase {
public:
    static constexpr const char* kModulePath = "vfx.whiteflash";
    static std::shared_ptr<whiteflash> create(const platform::Value& options = {}) { return make<whiteflash>(options); }
    const char* typeName() const override { return "whiteflash"; }

    double delayMin = 10000, delayMax = 30000, flashDurationMin = 100, flashDurationMax = 100;
    double fadeOutMin = 250, fadeOutMax = 250;
    std::string flashAudio = "distance_flash";
    platform::RectObjectPtr flash;
    int flashes = 0;

    void init(const platform::Value& options) override;
    // Registers the class under its path for the weather layer (once).
    static void registerClass();

protected:
    void teardown() override;

private:
    void wait();
    void strike();
    platform::TimerHandle timer_;
    std::weak_ptr<platform::TransitionRecord> fade_;
};

}  // namespace vfx

#pragma once
// The loading overlay (`APP.eggload`, class "Eggload"): a dark scrim that takes every touch, a
// spinning loading egg in the bottom right corner and a line of text beside it. Scenes reach it
// through the application's showLoad / hideLoad. Fades are counted in frames (`ain` 0.08 and `aout`
// 0.15 of opacity a frame: a fade-in from transparent ends on the 13th frame, a fade-out from
// opaque on the 7th). A fast load blocks touches at once with nothing drawn.
//
// After an end the overlay is hidden and takes no touch, whatever order the calls came in; a fade
// started while the other runs reverses it and drops the other's callback.
//
// A load lives as long as the road that raised it: `road` is the owner's number of that road (the
// application's view switch count at the start), and a load that nothing ends within `timeoutMs`
// of its start ends by itself and runs `onTimedOut` (the owner says so to the player).

#include <functional>
#include <memory>
#include <string>

#include "platform/core/timer.h"
#include "platform/display/image.h"
#include "platform/display/shapes.h"
#include "platform/display/textobject.h"
#include "framework/qvl1100/ui/qvSpriteBase.h"

namespace comps {

class eggload : public qvl1100::qvSpriteBase {
public:
    static constexpr const char* kModulePath = "com.vantorel.zariri.comps.eggload";
    static constexpr const char* kEggImage = "art/menus/loading/loading.png";
    static constexpr const char* kFont = "BangoPro";
    static constexpr double kFontSize = 40;
    static constexpr double kMaxTextWidth = 600;
    static constexpr double kEdge = 10;
    static constexpr const char* kTwiceStarted =
        "eggload:startLoading() - LOADING ALREADY STARTED!!!(was APP:showLoad() called twice?)";
    static constexpr const char* kTwiceEnded =
        "eggload:endLoading() - LOADING ALREADY ENDED!!! (was APP:hideLoad() called twice?)";

    using Callback = std::function<void()>;

    static std::shared_ptr<eggload> create(const platform::Value& options = {}) { return make<eggload>(options); }
    const char* typeName() const override { return "Eggload"; }

    platform::RectObjectPtr bgScrim;
    platform::ImageObjectPtr egg;
    platform::TextObjectPtr text;
    double ain = 0.08;
    double aout = 0.15;
    double faderate = 0;
    Callback infn, outfn;
    bool isLoading = false;
    bool isFastLoad = false;
    platform::TimerHandle timer;
    // Development builds warn about calls out of order.
    bool devBuild = false;
    double timeoutMs = 0;  // 0: no time-out
    Callback onTimedOut;
    // True while the road still waits on something with a time-out of its own (a request out to
    // the online world): the time-out then waits another round.
    std::function<bool()> stillWaiting;
    int road = 0;
    platform::TimerHandle watchdog;

    // options: text, parent, dev (warnings of calls out of order).
    void init(const platform::Value& options) override;

    void setText(const std::string& text);
    // {r, g, b, a} as fractions; anything else is refused with an error line.
    bool setScrimColor(const platform::Value& colour);
    void fadein(Callback cb = nullptr);
    void fadeout(Callback cb = nullptr);
    void hideFastLoad();
    bool getLoading() const { return isLoading; }
    bool getFastLoad() const { return isFastLoad; }
    void startLoading(bool fast, const std::string& text = "", Callback cb = nullptr);
    void endLoading(double delayMs = 0, Callback cb = nullptr);
    // Per frame: the egg turns 3 degrees; a running fade moves on by faderate.
    void update() override;

protected:
    void teardown() override;

private:
    void placeText();
    void cancelTimer();
    void startWatchdog();
    void cancelWatchdog();
};

}  // namespace comps

#pragma once
// The loading overlay (comps.eggload): a full-screen black scrim at alpha 0.6 that swallows
// touches, the turning loading image at the bottom right, 10 points in from the edges, and a white
// text to its left (at most 600 points wide). It starts invisible. Its owner calls update once a
// frame: the image turns 3 degrees and a fade under way moves on (in by 0.08 a frame, out by 0.15).
//
// A fast start shows it at once at full alpha with only the scrim (still catching touches) and
// calls back at once; its end calls back, hides it and shows the parts again.

#include <functional>
#include <memory>
#include <string>

#include "framework/qvl1000/ui/qvSpriteBase.h"
#include "platform/core/timer.h"
#include "platform/display/display.h"

namespace comps {

class eggload : public qvl1000::qvSpriteBase {
public:
    static constexpr const char* kModulePath = "comps.eggload";
    static constexpr const char* kImage = "art/menus/loading/loading.png";
    static constexpr double kFadeIn = 0.08, kFadeOut = 0.15, kTurn = 3, kMaxTextWidth = 600;
    using Callback = std::function<void()>;

    static std::shared_ptr<eggload> create(const platform::Value& options = {}) { return make<eggload>(options); }
    const char* typeName() const override { return "eggload"; }

    platform::RectObjectPtr scrim;
    platform::ImageObjectPtr image;
    platform::TextObjectPtr text;
    // Development builds warn of a second start or end.
    bool development = false;

    void init(const platform::Value& options) override;
    void update() override;

    void setText(const std::string& text);
    void fadein(Callback done = nullptr);
    void fadeout(Callback done = nullptr);
    void startLoading(bool fast, const std::string& text, Callback done = nullptr);
    // delay in ms (0: none): fades out after it, replacing a pending one.
    void endLoading(double delayMs, Callback done = nullptr);
    bool getLoading() const { return loading_; }
    bool isFast() const { return fast_; }

protected:
    void teardown() override;

private:
    void layoutText();
    bool loading_ = false, fast_ = false;
    int fading_ = 0;  // 1 in, -1 out
    Callback fadeDone_;
    platform::TimerHandle delay_;
};

}  // namespace comps

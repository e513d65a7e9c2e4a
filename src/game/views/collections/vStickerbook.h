#pragma once
// The sticker book (`views.vStickerbook`, opened with {eggtype}): one page per egg type of the
// egg-type cost list, each with the egg sticker in the middle and the six creature stickers around
// it, laid out by the page layouts of "data.stickerbookdata". A collected sticker glows until a touch
// on its glow places it (state 3); all seven placed, the page plays its finale and offers the share
// button. Swipes and the corner arrow turn the pages; a sticker's tap opens its description. The back button opens the
// scrapbook.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/qvl1000/ui/qvViewBase.h"
#include "platform/core/timer.h"
#include "platform/core/transition.h"
#include "platform/display/display.h"
#include "platform/value/value.h"

namespace comps {
class Sticker;
class confettivfx;
}
namespace widgets {
class glowingcircle;
}

namespace game::views {

class vStickerbook : public qvl1000::qvViewBase {
public:
    static constexpr const char* kModule = "views.vStickerbook";
    static constexpr int kPages = 13;
    static std::shared_ptr<vStickerbook> create(const platform::Value& options = {}) { return make<vStickerbook>(options); }
    const char* typeName() const override { return "vStickerbook"; }
    static void registerScene();

    // The page layouts: 6 lists of 7 slots {x, y, rotation, diameter}.
    static const platform::Value& layouts();
    // The layout (1..6) of page p (1..13).
    static int layoutOf(int page) { return (page - 1) % 6 + 1; }
    // The personality of slot i (1 "egg", 2..7 the creatures in personality order).
    static std::string personalityOfSlot(int slot);

    struct Slot {
        std::shared_ptr<comps::Sticker> sticker;
        platform::ImageObjectPtr glow;
        std::shared_ptr<widgets::glowingcircle> gc;
        platform::TransitionHandle glowTween;
        double diameter = 0;
    };
    struct Page {
        int index = 0;
        std::string eggtype;
        platform::GroupPtr group, stickerui;
        platform::ImageObjectPtr image, turnHint;
        std::vector<Slot> stickers;
    };

    std::map<int, Page> pages;
    int currentPage = 1;
    bool blockInput = false, swiped = false;
    platform::DisplayObjectPtr btnBack;
    std::shared_ptr<comps::confettivfx> confetti;
    platform::TimerHandle confettiTimer;
    platform::GroupPtr bookui;

    void init(const platform::Value& options) override;
    void update() override;
    void loadPage(int p);
    void turnPageRight();
    void turnPageLeft();
    void spawnStars(double x, double y, int count = 0);
    void playPageFinishedSequence(int page, int placedSlot);
    // A "began" touch on the glow of slot i of page p: places its sticker.
    void placeSticker(int p, int i);
    // The sticker info popup of slot i of page p.
    void openInfo(int p, int i);
    // Pages whose groups exist (tests and the gallery).
    bool isLoaded(int p) const { return pages.count(p) > 0; }

protected:
    bool onStart() override;
    void teardown() override;

private:
    bool built_ = false;
    platform::Value pageTouch(const platform::Value& event);
    std::vector<platform::TransitionHandle> tweens_;
    std::vector<platform::TimerHandle> timers_;
};

}  // namespace game::views

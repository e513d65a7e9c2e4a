#pragma once
// The bathroom and the bedroom of the care scene: thin rooms that set the room's look and the
// shelf's tabs and leave the care to the microgames the dragged items start.
//
// Bathroom: the house type's candle flames (roomFX.candles.bathroom), the cleaning sounds, the end
// of the first-run tutorial (after the adoption pen's "doneStage2" every tutorial key becomes
// "done"), and the egg shown without its worn props (eyes and mouth stay) until it leaves.
// Bedroom: its foreground, the egg 30 points above the bottom, and the sleep microgame without a
// lamp, so an awake egg cannot be rocked to sleep there while a sleeping one stays asleep.

#include <memory>
#include <string>
#include <vector>

#include "framework/qvl1100/ui/qvSpriteBase.h"
#include "game/views/care/vGame.h"
#include "platform/display/display.h"

namespace comps {
class zaririactor;
}

namespace game::views {

class svBathroom : public qvl1100::qvSpriteBase, public careSubView {
public:
    static std::shared_ptr<svBathroom> create(const platform::Value& options = {}) { return make<svBathroom>(options); }
    const char* typeName() const override { return "svBathroom"; }
    static constexpr const char* kSounds[] = {"pop1",
                                              "pop2",
                                              "pop3",
                                              "clean_scrub_bubbles_01",
                                              "clean_scrub_bubbles_02",
                                              "clean_scrub_bubbles_03",
                                              "clean_item_consumed",
                                              "clean_scrub_left",
                                              "clean_scrub_right"};

    std::string name = "svBathroom";
    std::weak_ptr<vGame> host;
    std::vector<platform::SpriteObjectPtr> roomFX;
    bool tutorialEnded = false;

    void init(const platform::Value& options) override;

protected:
    void teardown() override;

private:
    void endTutorial();
    void lightCandles();
};

class svBedroom : public qvl1100::qvSpriteBase, public careSubView {
public:
    static std::shared_ptr<svBedroom> create(const platform::Value& options = {}) { return make<svBedroom>(options); }
    const char* typeName() const override { return "svBedroom"; }

    std::string name = "svBedroom";
    std::weak_ptr<vGame> host;
    bool loadingmg = false;

    void init(const platform::Value& options) override;
    void setupMG();

protected:
    void teardown() override;
};

}  // namespace game::views

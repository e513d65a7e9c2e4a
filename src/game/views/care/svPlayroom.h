#pragma once
// The playroom of the care scene (room keys "playroom" and "nursery"): the house type's books and
// floor lamp, the light switch (the lamp: lights out arms the sleep microgame, in which the player
// rocks the egg to sleep; lights on wakes it), the sleeping egg's snoring and the spell bottles
// other players sent to this egg (a tap shows the sender's greeting and plays the spell).
//
// Lights: a darkness overlay in the scene's foreground (its userData `fadeOn` is true while the
// lights are out); lights out moves the lamp and its glow in front of it, so the lamp stays lit,
// and pauses the music on channel 1; lights on fades it back in. Received spell records come from
// outside and are checked first (data/spellRecords); an opened bottle's record is removed from
// the user's list and the user marked changed, so the removal reaches the file.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/qvl1000/ui/particles/qvParticleEmitterBase.h"
#include "framework/qvl1100/ui/qvSpriteBase.h"
#include "game/comps/shelf/invitem.h"
#include "game/views/care/vGame.h"
#include "platform/core/timer.h"
#include "platform/core/transition.h"
#include "platform/display/display.h"

namespace vfx {
class spellAnimation;
}
namespace util::textBox {
class FormattedText;
}

namespace game::views {

class svPlayroom : public qvl1100::qvSpriteBase, public careSubView {
public:
    static constexpr const char* kBanner = "art/nestara/spells/bx_spell_message.png";
    static constexpr int kMaxBottles = 5;
    static std::shared_ptr<svPlayroom> create(const platform::Value& options = {}) { return make<svPlayroom>(options); }
    const char* typeName() const override { return "svPlayroom"; }
    // Registers the playroom, bathroom and bedroom under their room modules.
    static void registerClasses();

    std::string name = "svPlayroom";
    std::weak_ptr<vGame> host;
    platform::Value housedata;
    platform::DisplayObjectPtr books, lamp, lampGlow;
    platform::RectObjectPtr lampFade;
    platform::TimerHandle bgmPauseTimer, bgmResumeTimer;
    double snoretime = 0;
    bool loadingmg = false, visiting = false;
    // Spells.
    platform::GroupPtr spellBannerGroup, spellBottleGrp;
    platform::DisplayObjectPtr spellBanner;
    std::shared_ptr<util::textBox::FormattedText> spellMessageText, spellSenderText;
    platform::TransitionHandle spellBannerTrans;
    struct Bottle {
        platform::DisplayObjectPtr icon;
        platform::Value spellInfo;
        std::shared_ptr<vfx::spellAnimation> animation;
    };
    std::vector<Bottle> spellBottles;
    // The feeding gesture (food dragged in the playroom): clockwise circles inside the ring around
    // (cx, cy) open the mouth (svPlayroom_feed.cpp).
    double cx = 0, cy = 0, inc = 60, outc = 320, inc2 = 3600, outc2 = 102400;
    int dir = 1, circmax = 2, circcur = 0, rounds = 0;
    comps::InventoryItemPtr selected;
    std::optional<double> startr, lastr, lasttr, curdeg, oldcurd;
    double readytimer = 0;
    bool wasDizzy = false, waspuking = false;
    std::shared_ptr<qvl1000::qvParticleEmitterBase> eatemit;
    platform::ImageObjectPtr swirl;

    void init(const platform::Value& options) override;
    void update() override;
    bool fadeOn() const;
    void lightsOn();
    void lightsOut();
    // The light switch; acts on phase "ended".
    void setSleepMode(const platform::Value& touch);
    void setupMG();
    void eggWakeupEvent(const platform::Value& e);
    void evtEggAsleep(const platform::Value& e);
    // A bottle's touch; never consumes it.
    void onSpellTouch(size_t bottle, const platform::Value& touch);
    // careSubView: the scene cleared the sleep microgame; with the lights out they come back on.
    void sleepMicrogameCleared() override;
    // One drag event of a food item; always true.
    bool onSelectedMove(const platform::Value& event);
    void resetMotion(bool quiet = false);
    void showSwirl();
    void hideSwirl();

protected:
    void teardown() override;

private:
    std::shared_ptr<vGame> scene() const;
    void buildSpells();
    double nextSnoreTime() const;
    void feedMoved(const platform::Value& ev);
    void feedCircle();
    void feedDropped(const platform::Value& ev, bool cancelled);
    void updateFeeding();
    std::vector<platform::ListenerId> listeners_;
    std::vector<platform::TimerHandle> timers_;
};

}  // namespace game::views

#pragma once
// The wallet (`APP.coind`): the coin panel and the charm panel in the top right corner. It never
// reads the purse itself: it follows the runtime event "coinupdate" that the user model sends with
// every change of coins or charms {coins | charms (the new total), delta, delay, source | src,
// customsrc, nohide, doitrightnow}. A gain floats up in green after `delay` (260 ms); a spending
// counts the label down in steps with flying currency icons; a panel slides out again
// `B.coinHideTime` ms after its last update unless it is held.
//
// One spending count runs per panel: a new spending, or a gain, arriving while one runs takes it
// over from the amount shown, and the label always ends on the newest total.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/runtime.h"
#include "platform/core/timer.h"
#include "platform/core/transition.h"
#include "platform/display/group.h"
#include "platform/display/image.h"
#include "platform/display/textobject.h"
#include "framework/qvl1100/ui/qvSpriteBase.h"
#include "game/services/hudCommon.h"
#include "game/widgets/button.h"

namespace comps {

class coinDisplay : public qvl1100::qvSpriteBase {
public:
    static constexpr const char* kModulePath = "com.vantorel.zariri.comps.coinDisplay";
    static constexpr const char* kStoreView = hud::kStoreView;
    static constexpr const char* kCategoryCoins = hud::kCategoryCoins;
    static constexpr const char* kCategoryCharms = hud::kCategoryCharms;
    static constexpr const char* kLabelFont = "AndesExtraBold";
    static constexpr double kLabelSize = 36;
    static constexpr double kDefaultDelay = 260;

    struct Panel {
        platform::GroupPtr g;
        platform::ImageObjectPtr bg, badge;
        // The "+" button to the store (the game's button widget).
        std::shared_ptr<widgets::Button> storeicon;
        platform::TextObjectPtr label;
        std::string icon;
        bool hidesrc = false;
        double h = 0;
        // The running spending count.
        struct Count {
            double targetCoins = 0, deltaCoins = 0;
            int count = 0, steps = 0;
        };
        std::optional<Count> spending;
        platform::TimerHandle countTimer, gainTimer;
        platform::TransitionHandle slide;
        double targetX = 0;
        std::optional<double> latest;  // the newest total announced
    };

    static std::shared_ptr<coinDisplay> create(const platform::Value& options = {}) {
        return make<coinDisplay>(options);
    }
    const char* typeName() const override { return "coinDisplay"; }

    std::string name = "coinDisplay";
    bool enabled = false;
    bool mgeventsonly = false;
    Panel housec, bankc;
    bool housevis = false, bankvis = false;
    std::optional<bool> houseautohide, bankautohide;
    std::optional<double> houseautohidetime, bankautohidetime;
    double coinhidetime = 3000;
    bool updating = false;
    bool firsthouse = true, firstbank = true;
    bool shouldNotDisplayStoreButtons = false;
    double hitx = 0;
    // Gains drawn inside their own panel, just left of its total, instead of left of the panels
    // (a popup standing beside the wallet, as the minigames' results do, keeps them off itself).
    bool gainsInPanel = false;
    // Where a gain's number ends on the right (the wallet's own frame).
    double gainX(const Panel& p) const;
    // The share button under the panels shown (and the nursery's tabs; at the top edge when none) at
    // once, not sliding: for a holder that has just moved it.
    void placeShareSheetNow() { moveShareSheet(true); }
    platform::GroupPtr cdg;
    double hidex = 400, hidey = -80;
    double ts0 = 0, ts1 = 3, ts2 = 67, ts3 = 131;
    double bgw = 0;
    bool eventFiredThisFrame = false;
    // The share button (`APP.sharesheet`) the panels push down, when the game has one: its group,
    // which the wallet moves, and the button image whose top it keeps under the lowest panel.
    platform::GroupPtr sharesheet;
    platform::DisplayObjectPtr sharebutton;

    void init(const platform::Value& options) override;
    void recreate();
    // kind: "house", "bank" / "charm", or "modify" with options; an unknown kind stops the game
    // with "createToast: unknown type \"kind\"".
    Panel& createToast(const std::string& kind, Panel& panel, const platform::Value& options = {});
    void setLabelText(Panel& panel, double amount);
    void updateToast(Panel& panel);
    void inhibitStoreButtons(bool flag, bool force = false);
    bool areButtonsInhibited() const { return shouldNotDisplayStoreButtons; }
    void checkStoreButtonVisibility(bool force = false);
    void showStoreButtons(bool flag);
    void enable();
    void disable();
    coinDisplay& showHouse(std::optional<bool> autoHide = std::nullopt);
    coinDisplay& showBank(std::optional<bool> autoHide = std::nullopt);
    coinDisplay& hideHouse();
    coinDisplay& disableHouse() { return hideHouse(); }
    coinDisplay& hideBank();
    coinDisplay& setHouseHide(bool flag);
    coinDisplay& setBankHide(bool flag);
    // options: onlyhouse, onlybank; the callback runs 1 ms later (at once on a destroyed wallet).
    void hide(std::function<void()> callback = nullptr, const platform::Value& options = {});
    void coinupdate(const platform::Value& event);
    void layout();
    void hitCoin(double amount, double x, double y, const platform::Value& tint = {});
    bool touch(const platform::Value& event);
    void update() override;

    // Whether hidden panels peek in from the edge (the nursery, no screen recording).
    bool nurseryMode() const;
    // The amount a label shows now.
    static std::string formatAmount(double amount);
    // Steps of a spending count of |delta| within the B bounds.
    static int countSteps(double delta);

protected:
    void teardown() override;

private:
    void startCount(Panel& p, double total, double spent);
    void countStep(Panel& p);
    void retarget(Panel& p, double total);
    void armAutoHide(bool house, bool flag);
    // Marks a panel not shown with auto-hide re-armed; whether it was shown.
    bool markHidden(bool house);
    void playCoinSound();
    platform::ListenerId coinListener_ = 0, sizeListener_ = 0, replayListener_ = 0;
    platform::TimerHandle eventTimer_;
    platform::TransitionHandle shareSlide_;
    void moveShareSheet(bool now = false);
    std::weak_ptr<coinDisplay> weakSelf() { return std::static_pointer_cast<coinDisplay>(shared_from_this()); }
};

// `APP.coind` as the game's addon made it; null before start-up or after its destroy.
std::shared_ptr<coinDisplay> coind();
void setCoind(const std::shared_ptr<coinDisplay>& wallet);

}  // namespace comps

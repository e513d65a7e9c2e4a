#pragma once
// The insta-hatch button: hatches an egg at once for the charm price of "PZ_PID_InstaHatch".
// A release calls onRelease, then opens the store purchase popup (no item, price not taken by
// the popup). A shared egg first needs the connection and the egg's server lock.
//
// The purchase: confirming sends "forcehatch" {id, instahatch, skipGrow}; once the stats engine
// has made the egg ready to hatch, the price is taken at once and saved with the egg's mark
// `instaHatchPaid`, and the hatch dialog, finding the mark, charges nothing more when the
// sequence ends. So a suspend or an exit during the sequence leaves the price taken and the egg
// ready to hatch, never a free hatch, and the price is never taken twice. `onPaid` runs with the
// charge, before the saves, so what its owner records of the purchase reaches the disk with it.
// A hatch cut short is finished at the next start (hatch/paidHatch); a tap on an egg already
// marked (after the tutorial) asks no price again and plays its hatch at once.
//
// Options: parent, x (AS.w50), y (AS.h50), alpha (1), egg, onRelease, onPaid.

#include <functional>
#include <memory>

#include "game/data/models/modelEgg.h"
#include "game/widgets/popups/base.h"
#include "game/widgets/button.h"
#include "platform/value/value.h"

namespace comps {

class ButtonInstaHatch : public std::enable_shared_from_this<ButtonInstaHatch> {
public:
    static constexpr const char* kModulePath = "com.vantorel.zariri.comps.ButtonInstaHatch";
    static constexpr const char* kProduct = "PZ_PID_InstaHatch";
    static constexpr const char* kImage = "art/global_assets/buttons/btn_instahatch_small.png";
    static constexpr const char* kPaidMark = "instaHatchPaid";

    static std::shared_ptr<ButtonInstaHatch> create(const platform::Value& options);

    widgets::ButtonPtr button;
    std::weak_ptr<data::models::modelEgg> egg;
    std::weak_ptr<popups::Popup> popup;  // the open purchase popup

    void onTap(const platform::Value& event);
    // The single-egg purchase popup (tutorial settings while the tutorial runs).
    void openPurchase(bool tutorialRules);
    // The confirmed purchase: the hatch and the charge, once.
    static bool confirm(const std::shared_ptr<data::models::modelEgg>& egg, const platform::Value& onPaid = {});
    // The connection test of a shared egg (the online addon's probe unless replaced; tests).
    using ConnectionCheck = std::function<void(std::function<void(bool)>)>;
    static ConnectionCheck& connectionCheck();

private:
    ButtonInstaHatch() = default;
    platform::Value onRelease_, onPaid_;
    void sharedEggFlow(const std::shared_ptr<data::models::modelEgg>& e);
};

}  // namespace comps

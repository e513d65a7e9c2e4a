#pragma once
// The two-tap charm button: a closed button shows the price, its tap opens a confirm button 25
// points above, and a tap on that buys; a tap anywhere else (caught by a screen-wide scrim while
// open) closes it again. With too few charms the red button leads to the store's charm category.
//
// The purse is tested again at the confirming tap: short of `charms`, the button turns red and
// nothing is taken (the user model floors the balance at 0, so a bare subtraction would sell for
// less). A purchase saves the player at once.
//
// Options: charms (price), parent, buttonType ("standard" | "continue" | "skip"), onOpen, onClose,
// onPurchase (functions). An unknown buttonType is a programming error (logged at FATAL, null).

#include <memory>
#include <string>

#include "game/widgets/button.h"
#include "platform/display/display.h"
#include "platform/value/value.h"

namespace comps {

class charmButton : public std::enable_shared_from_this<charmButton> {
public:
    static constexpr const char* kModulePath = "com.vantorel.zariri.comps.charmButton";
    static constexpr const char* kArtDir = "art/global_assets/buttons/";
    struct Art {
        const char* red;
        const char* closed;
        const char* open;
    };
    // The art of a button type; none for an unknown one.
    static const Art* artFor(const std::string& buttonType);

    static std::shared_ptr<charmButton> create(const platform::Value& options);

    platform::GroupPtr group;
    widgets::ButtonPtr btnRed, btnClosed, btnOpen;
    platform::DisplayObjectPtr scrim;
    double charms = 0;  // what the open button takes
    double price = 0;   // the price given at creation: label and affordability
    std::string state;

    // "closed", "open" or "red"; anything else only logs at debug level.
    void setState(const std::string& s);
    void setCharms(double n) { charms = n; }
    // What the red/closed choice says now.
    bool affordable() const;

private:
    charmButton() = default;
    platform::Value onOpen_, onClose_, onPurchase_;
    int64_t closingTouch_ = -1;  // the touch that closed the button: swallowed until it lifts
    void purchase();
    platform::Value scrimTouch(const platform::Value& event);
};

}  // namespace comps

#pragma once
// The heart button of a visited egg in the care scene: shows the egg's heart count, shakes while a
// heart is on its way to the online world, bursts into hearts when it arrives and, once the egg is
// hearted, tells the count in a popup. The eggs the player hearted are remembered in the online
// record's `heartedEggs` (heart key -> sequence number), at most 1024 of them; `heartingEggs` of
// the visit holds the hearts on their way.
//
// Outside values are checked: a basket count that is not a whole number from 0 to 10^12 counts as
// absent (logged), a `heartedEggs` map that is not a map starts empty, and an entry whose sequence
// number is not a number is dropped.
//
// Options: parent, gamelayer, egg (the visited egg), x, y.

#include <memory>
#include <optional>
#include <string>

#include "framework/qvl1000/ui/qv2DLayer.h"
#include "game/data/models/modelEgg.h"
#include "game/widgets/button.h"
#include "platform/core/timer.h"
#include "platform/text/text.h"
#include "platform/value/value.h"

namespace comps {

class heartButton : public std::enable_shared_from_this<heartButton> {
public:
    static constexpr const char* kModulePath = "com.vantorel.zariri.comps.heartButton";
    static constexpr const char* kImage = "art/global_assets/buttons/btn_heart.png";
    static constexpr size_t kMaxHearted = 1024;

    static std::shared_ptr<heartButton> create(const platform::Value& options);
    ~heartButton();

    // The label's text for a count: n below 1000, else thousands or millions with their word.
    static std::string countText(double n);
    // The largest scale, at most 1, at which a centred text of this layout keeps every line inside
    // a circle of radius r about its centre.
    static double fitScale(const platform::text::Layout& layout, double r);
    // The label's circle: the button's face inside its outline.
    double labelRadius() const;
    // The popup body key for a count.
    static const char* popupBodyKey(double n);
    // Enters a key into a hearted map, forgetting the oldest when 1024 are held.
    static void remember(const platform::Value& hearted, const std::string& key);

    widgets::ButtonPtr button;
    platform::TextObjectPtr label;
    std::shared_ptr<qvl1000::qv2DLayer> gamelayer;
    std::weak_ptr<data::models::modelEgg> egg;
    std::string key;       // "<visited user>#<egg id>"
    std::string countKey;  // "visitB<slot>H"
    double ox = 0, oy = 0;
    bool wasPressed = false;
    bool destroyed = false;

    void setHeartCount(double n);
    void heartParticles(std::optional<double> x, std::optional<double> y, bool big);
    void heartEggCallback(const platform::Value& result);
    void onRelease();
    void destroy();

    // The count the visit reported for this egg (checked), if any.
    std::optional<double> basketCount() const;

private:
    heartButton() = default;
    platform::TimerHandle shakeTimer_;
    void startShaking();
    void stopShaking();
};

// The online record's hearted map, checked (a map of numbers); made when absent.
platform::Value heartedEggs();

}  // namespace comps

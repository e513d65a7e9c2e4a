#pragma once
// The hatch meter: how far the egg has grown in its current stage (a fill over a dark background),
// turning into a grow button when a stage is full and more remain, and into a hatch button when
// the last stage is full (or the button is forced). A press dispatches "forcegrow" / "forcehatch"
// {id} or calls the host's callback; a shared (multiplayer) egg first checks the connection by a
// real request: refused opens "Ok" with MULTIPLAYER_NO_INTERNET and does nothing else; connected
// hides the loading overlay before the event goes out (the receiver of a grow never took it down).
// It also keeps the hatch timer and writes time texts in the meter's glyphs. A stage growth of 0
// counts as full; the fill stays within 0..1.

#include <functional>
#include <memory>
#include <string>

#include "platform/display/group.h"
#include "platform/display/image.h"
#include "platform/display/sprite.h"
#include "platform/value/value.h"

namespace data::models {
class modelEgg;
}

namespace comps {

class meterHatch : public std::enable_shared_from_this<meterHatch> {
public:
    static constexpr const char* kName = "meterHatch";
    // Options: parent, x, y, hatchbuttonscale (1), ingame.
    static std::shared_ptr<meterHatch> create(const platform::Value& options = {});

    std::shared_ptr<data::models::modelEgg> egg;
    platform::Value stats, bdata;
    bool timerenabled = true, forcedtime = false, forcebutton = false, ingame = false;
    std::function<void()> hatchcallback, growcallback;
    double hatchbuttonscale = 1, growbuttonscale = 1;
    platform::Value createtime, hatchtime, lasttime;
    platform::Value growthPoints, growthStage, maxGrowthStage, maxGrowthPoints;
    platform::GroupPtr ui, timeg;
    platform::ImageObjectPtr bg, bgOverlay, hatchEggButton, growButton;
    platform::SpriteObjectPtr hatchEggAnimation, growAnimation;
    double left = 0, top = 0, right = 0, bottom = 0, width = 0;
    double fill = 0.01;  // the overlay mask's vertical scale

    void setEgg(const std::shared_ptr<data::models::modelEgg>& egg);
    void forceButton(bool flag, std::function<void()> callback = nullptr);
    void hatchButtonPressed();
    void growButtonPressed();
    void hide();
    void show();
    void enableTimer(const platform::Value& hatchTime = {}, bool forced = false);
    void disableTimer();
    void update();
    void setTime();
    platform::GroupPtr writeTime(const std::string& text);
    void destroy();
    bool destroyed() const { return destroyed_; }

private:
    bool destroyed_ = false;
    void init(const platform::Value& options);
    void showButton(bool hatch, bool on);
    void press(bool hatch);
    void dispatch(bool hatch);
    platform::SpriteObjectPtr makeAnimation(const std::string& sheet, double y, double scale, bool hatch);
};

}  // namespace comps

#pragma once
// The care scene's room navigation bar (`superNav`): five room buttons (playroom, wardrobe,
// kitchen, bathroom, nursery) in the house type's art over a darkening scrim. While closed, the
// bar and its invisible scrim rest in the owner's background layer, so a double tap or a
// tap-and-hold on any part of the room that nothing in front takes opens it; open, both move to
// the owner's root group and cover the screen. The owner's callback gets the chosen room; the owner
// clears the bar. Rooms and their places come from "data.rooms" (`navRooms`).
//
// Marks of a room: setCurrentRoom shows the occupied art with its button disabled (you are here);
// enableRoom shows it enabled (the one room the tutorial or sleep lets you choose).

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/runtime.h"
#include "platform/core/timer.h"
#include "platform/core/transition.h"
#include "platform/display/display.h"
#include "platform/widgets/button.h"

namespace comps {

class superNav : public std::enable_shared_from_this<superNav> {
public:
    struct Options {
        std::string housetype = "standard";  // "standard", "enchanted" or "haunted"
        platform::GroupPtr parent;           // where the bar rests while closed
        platform::GroupPtr parentui;         // where the open bar lies
        std::function<void(const std::string& room)> callback;
    };
    // Null (logged at FATAL) for a house type without bar art: a programming error.
    static std::shared_ptr<superNav> create(const Options& options);
    ~superNav();

    // The five rooms in their order, with the button places relative to the bar's centre.
    struct RoomPlace {
        std::string room;
        double x = 0, y = 0;
    };
    static const std::vector<RoomPlace>& rooms();
    static bool isNavRoom(const std::string& room);
    // "standard" -> "mushroom", "enchanted" -> "enchantedcastle", "haunted" -> "hauntedhouse"; "" else.
    static std::string artName(const std::string& housetype);

    platform::GroupPtr group;  // the bar
    platform::RectObjectPtr scrim;
    std::map<std::string, platform::ImageObjectPtr> bgs, bgsOccupied;
    std::map<std::string, platform::widgets::ButtonPtr> buttons, buttonsOccupied;
    platform::ImageObjectPtr border;

    bool showing = false, enabled = true, transitioning = false, taphold = true;
    bool clearFlag = false, preventclosing = false;
    double lastTapTime = 0;
    double lastTapX = 0, lastTapY = 0;
    std::string currentRoom;
    platform::TimerHandle timer;

    void show();
    void hide();
    void clear();
    void cancelTimer();
    // The scrim's touch handler; true when the touch is consumed.
    bool onNavTouch(const platform::Value& event);
    // With rooms: every room disabled, then each listed one of the five enabled.
    void enable(const std::vector<std::string>& rooms = {});
    void disable() { enabled = false; }
    void enableTapHold();
    void disableTapHold();
    void setCurrentRoom(const std::string& room);
    void turnOff(const std::string& room = "");
    void disableRoom(const std::string& room);
    void enableRoom(const std::string& room);
    void tutorialEnableButtons(bool on);
    void sleepMode();
    void normalMode();
    void toFront();
    // Removes the bar and its scrim: timers, fades and listeners end.
    void removeSelf();
    bool removed() const { return removed_; }

private:
    superNav() = default;
    void build();
    void choose(const std::string& room, bool pressedRoomButton);
    void cancelFades();
    double now() const;

    Options opts_;
    std::string art_;
    platform::TransitionHandle barFade_, scrimFade_, barScale_;
    std::vector<platform::ListenerId> listeners_;
    bool removed_ = false;
};

}  // namespace comps

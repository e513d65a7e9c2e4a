#pragma once
// The house mail icon: a letter that slides up in the bottom-left corner while the player has
// unread mail (`APP.mailIconPresent`, kept in the session as "mailIconPresent"), wiggles every
// B.MAIL_ICON_WIGGLE_INTERVAL ms, steps aside while a shelf, minigame or overlay is open (each hide
// event waits for its show event; the same hide twice needs its show twice) and leads to the
// mailbox when tapped. Removing it removes its listeners and its wiggle timer.
//
// Options: parent, events (a list of {hide = event name, show = event name}).

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/widgets/button.h"
#include "platform/core/runtime.h"
#include "platform/core/timer.h"
#include "platform/value/value.h"

namespace comps {

class housemailicon : public std::enable_shared_from_this<housemailicon> {
public:
    static constexpr const char* kModulePath = "com.vantorel.zariri.comps.housemailicon";
    static constexpr const char* kImage = "art/menus/mailbox/icon_attention_message.png";
    static constexpr const char* kMailbox = "com.vantorel.zariri.views.vMailbox";
    static std::shared_ptr<housemailicon> create(const platform::Value& options);
    ~housemailicon();

    static bool mailPresent();
    static void setMailPresent(bool on);

    widgets::ButtonPtr button;
    double x = 0, oy = 0, toY = 0;
    platform::TimerHandle timer;
    std::vector<std::string> blockers;
    std::map<std::string, std::string> events;  // hide -> show

    void show(const std::string& event = "");
    void hide(const std::string& event = "");
    void roomOpened();
    void remove();

private:
    housemailicon() = default;
    std::vector<platform::ListenerId> listeners_;
    void slideTo(double y, double time, double delay = 0);
    void release();
};

}  // namespace comps

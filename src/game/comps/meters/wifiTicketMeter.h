#pragma once
// The online ticket meter: tickets held, the count-down to the next one (or "full"), the online or
// offline icon and a plus button, in a top corner of the visible screen. It only shows and
// refreshes the ticket record (the user model's refreshTickets regenerates).
//
// A record whose next ticket time lies more than one regeneration period ahead (the clock set back)
// is brought within one period by the user model (boundTicketWait) and counts down from there; one that is
// no number shows the period and is left to the user model.

#include <memory>
#include <optional>
#include <string>

#include "platform/display/display.h"
#include "platform/value/value.h"

namespace widgets {
class Button;
}

namespace comps {

class wifiTicketMeter : public platform::Object {
public:
    static constexpr const char* kModulePath = "comps.wifiTicketMeter";
    const char* typeName() const override { return "wifiTicketMeter"; }

    // options: parent (required), align ("right", default, or "left"). Lives until its parent
    // removes its group.
    static std::shared_ptr<wifiTicketMeter> create(const platform::Value& options);

    // "%02d:%02d" of whole minutes and seconds (more minute digits from 100 minutes on).
    static std::string clockText(double seconds);
    // The seconds last written into any meter's clock (shared by all meters), or none.
    static std::optional<double>& lastDisplayed();

    platform::GroupPtr group, box, icons;
    platform::TextObjectPtr count, clock;
    std::shared_ptr<widgets::Button> plus;
    platform::DisplayObjectPtr online, offline;
    bool showsFull = false;
    double shownCount = -1;

    // One frame at the given wall-clock second.
    void step(double now);

private:
    platform::ListenerId frameListener_ = 0;
    double seconds(double now);
    void showClock(double s);
};

}  // namespace comps

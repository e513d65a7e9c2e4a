#pragma once
// The online world's hub island (`views.vNestaraCentral`): the player's own house floating behind
// an island of buildings (assets/data/nestara/hubBuildings.json, pictures by season from the day's
// weather) between the borrowed weather layers, dragged sideways and pinched by the scene's pinch
// zoom with the house following as a parallax child (0.8 of the island's distance from the centre,
// half the island's zoom). The buildings open the doctor and the newsstand, the house browser behind the
// train (after a content-version check), the rainbow lake, the spell store (a remembered island
// position) and the rewarded-video offer. While it is the last scene it runs the background
// refresh (nestaraRefresh). A player without an online name signs up first (option `register`,
// or on entering without one), then goes on to the scene after sign-up (the house browser).
//
// Options: register, event, postRegistrationView, postRegistrationArgs.

#include <memory>
#include <string>
#include <vector>

#include "framework/qvl1000/ui/qvViewBase.h"
#include "game/views/online/nestaraHub.h"
#include "game/widgets/button.h"
#include "platform/display/display.h"

namespace comps {
class wifiTicketMeter;
}
namespace util {
class pinchZoom;
}

namespace game::views {

class vNestaraCentral : public qvl1000::qvViewBase, public widgets::GestureView {
public:
    static constexpr const char* kModule = "views.vNestaraCentral";
    static std::shared_ptr<vNestaraCentral> create(const platform::Value& options = {}) { return make<vNestaraCentral>(options); }
    const char* typeName() const override { return "vNestaraCentral"; }
    static void registerScene();

    // A touch that moves farther than this from where it began is a drag, never a building tap.
    static constexpr double kTapSlop = nestaraHub::kTapSlop;
    static constexpr double kHouseSlop = 10;

    struct Building {
        platform::Value row;  // the table's row
        platform::DisplayObjectPtr picture;
    };

    void init(const platform::Value& options) override;
    // The island's x range {smallest, largest} for a margin.
    std::pair<double, double> getBounds(double margin) const;
    // The building under a content point, or null.
    const Building* buildingAt(double x, double y) const;
    // What a building's row does, as a tap (the doctor, the station, the store, a scene, a notice).
    void tapBuilding(const Building& b);
    const Building* building(const std::string& frame) const;
    void moveIsland(double x);
    // The house's place and zoom for the island's: 0.8 of its distance from the centre, and
    // s + (1 - s) / 2 of its zoom s.
    static double houseX(double islandX);
    static double houseScale(double islandScale);
    widgets::PinchSwitch* pinchZoom() override;
    // A touch of the scene (content coordinates, phases began, moved, ended, cancelled).
    platform::Value touch(const platform::Value& e);

    bool doRegister = false;
    std::string season;
    std::vector<Building> tappables;
    platform::GroupPtr houseGroup, islandGroup, buttons;
    platform::DisplayObjectPtr house, island, avatarBox;
    platform::RectObjectPtr touchArea;
    std::shared_ptr<comps::wifiTicketMeter> ticketMeter;
    widgets::ButtonPtr backButton;
    std::shared_ptr<util::pinchZoom> pinch;
    // Development builds: "Pos" logs the island's place, "Use TX" spends a visit ticket.
    widgets::ButtonPtr posButton, useTicketButton;
    void logPosition() const;
    void spendTicket();
    // The line under the ticket meter that says no online world answers (a signed-up player's
    // arrival: closed at once, else when the connection probe fails); it takes no touch and goes
    // once the world answers. Empty key: none.
    platform::GroupPtr worldNotice;
    platform::TextObjectPtr worldNoticeText;
    std::string worldNoticeKey;
    void showWorldNotice(const std::string& key);

protected:
    bool onStart() override;
    void teardown() override;

private:
    bool torn_ = false;
    bool started_ = false;
    bool refreshAtStart_ = false;
    // The touch under way: where it began, its building, whether it may still be a tap of the house.
    // The pinch zoom moves the island; a pinch drops both.
    struct Touch {
        bool active = false;
        double x0 = 0, y0 = 0;
        const Building* target = nullptr;
        bool onHouse = false;
    } touch_;
    void addDeveloperButtons();
    void stationTapped(const std::string& view, bool train);
    void checkContentVersion();
};

}  // namespace game::views

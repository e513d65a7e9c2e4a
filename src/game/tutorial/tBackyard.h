#pragma once
// The backyard's tutorial machine: made while "tutAll" is not "done" and started without an id.
// `goodbye` asks the shop-keeper for his farewell ("evtUpdatesAvailable" with flag false; his
// bubble's button calls thend); `farewellegg`, when the hatched creature has its place, marks
// "tutGame" and "tutBackyard" done and saves the user at once; `thend` sends the player to the
// nursery, with the neighbourhood put into the history (after the title, else the splash) so that
// going back from the nursery leads there.

#include <memory>
#include <string>

#include "game/tutorial/tBase.h"

namespace game::views {
class vBackyard;
}

namespace tutorial {

class tBackyard : public tScene<game::views::BackyardTutorial> {
public:
    static std::shared_ptr<tBackyard> create(const std::shared_ptr<game::views::vBackyard>& host);
    void farewellegg(bool entering) override { enter("farewellegg", entering); }
    void thend(bool entering) { enter("thend", entering); }
    // The shop-keeper's bubble button when no rule shows it: calls thend on the current view's
    // tutorial (the backyard's).
    static void showFarewellButton();

protected:
    std::string unknownIdWarning() const override { return "Unable to continue tBackyard with id \"{}\"!"; }
    std::string defaultStep() const override { return "goodbye"; }

private:
    void build();
};

}  // namespace tutorial

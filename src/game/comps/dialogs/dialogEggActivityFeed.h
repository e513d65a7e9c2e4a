#pragma once
// "dialogEggActivityFeed": the report of a shared egg, what the other players did with it since the
// player last looked (the egg's MultiEggFeed newer than lastFeedCheck, newest first), filled up to
// five lines with made-up idle activities of the egg. Built directly by its opener with the egg
// model (not through the dialog stack), drawn above everything on the screen; it closes itself on
// a tap of the dimming rectangle, the take button or the back key, or when its owner destroys it. When the egg
// hatched elsewhere (MultiplayerHatch), closing opens the hatch dialog.
//
// Names and values in the feed come from other players: they go into the lines as plain text, so
// "*", "{" and "<" in them never switch bold, outline or colour.

#include <memory>
#include <string>
#include <vector>

#include "game/comps/dialogs/dialogBase.h"
#include "platform/widgets/scrollview.h"

namespace data::models {
class modelEgg;
}

namespace comps {

class dialogEggActivityFeed : public dialogBase {
public:
    static constexpr const char* kModulePath = "dialogEggActivityFeed";
    static constexpr int MIN_LINES = 5;
    static constexpr int FAKE_ACTIVITIES = 20;
    static constexpr double LINE_SPACING = 15;
    static constexpr double INDENT = 80;

    // Builds and shows the report of the egg.
    static std::shared_ptr<dialogEggActivityFeed> open(const std::shared_ptr<data::models::modelEgg>& egg);
    static std::shared_ptr<dialogEggActivityFeed> create(const platform::Value& options = {}) {
        return make<dialogEggActivityFeed>(options);
    }
    const char* typeName() const override { return "dialogEggActivityFeed"; }

    std::shared_ptr<data::models::modelEgg> egg;
    platform::ImageObjectPtr background;
    platform::RectObjectPtr dim;
    platform::widgets::ScrollViewPtr list;
    platform::GroupPtr header, subtitle, takeButton;
    // The lines in their final order (the texts shown, mark-up of the peers' values escaped).
    std::vector<std::string> lines;
    // How many of them are made up.
    int fakeLines = 0;

    // The line of one feed entry; "UNKNOWN ACTIVITY" for a kind without text.
    static std::string setUpActivityText(const platform::Value& activityId, const platform::Value& user,
                                         const platform::Value& eggName, const platform::Value& extra);
    void AddActivtyToList(const platform::widgets::ScrollViewPtr& list, const std::string& text, int lineNumber);
    // Closes the report when a touch ends on the dimming rectangle.
    bool scrimTouch(const platform::Value& event);
    // The take button's press: the report closes, then the connection probe and the take.
    void takeEgg();
    // Closes the report (once): the hatch dialog first when the egg hatched elsewhere.
    void closeReport();
    // The back key: an open report, drawn in front of everything, closes as a tap on its dimming
    // does; false when none is open.
    static bool closeOpenByBackKey();

    void init(const platform::Value& options) override;
    bool createBody(const platform::Value& options) override;
    dialogBase& createButtons(const platform::Value& = {}, double = 200, double = 0) override { return *this; }

protected:
    void teardown() override;

private:
    double nextLineY_ = 0;
    bool closing_ = false;
    void buildTakeButton();
};

void registerEggActivityFeedDialog();

}  // namespace comps

#pragma once
// The egg stats page (`views.vEggStats`, opened with {egg}, a past egg the scrapbook loaded): two
// pages of a book. On top the egg's facts: its name, favourite book, food and game, personality
// with its picture and emblem, past names, the date it hatched and how long it took. A swipe left
// turns it away to the egg's report card beneath; a swipe right brings it back. The back button
// opens the scrapbook.

#include <memory>
#include <string>
#include <utility>

#include "framework/qvl1000/ui/qvViewBase.h"
#include "platform/core/transition.h"
#include "platform/display/display.h"
#include "platform/value/value.h"

namespace data::models {
class modelEgg;
}
namespace comps::ReportCard {
struct Card;
}

namespace game::views {

class vEggStats : public qvl1000::qvViewBase {
public:
    static constexpr const char* kModule = "views.vEggStats";
    static constexpr const char* kSheet = "art/books/scrapbook/statbook";
    static std::shared_ptr<vEggStats> create(const platform::Value& options = {}) { return make<vEggStats>(options); }
    const char* typeName() const override { return "vEggStats"; }
    static void registerScene();

    // How long an egg took to hatch, from seconds: the number and its unit ("minute", "minutes",
    // "hour", "hours"); the hour test comes before the rounding.
    static std::pair<long, std::string> hatchTime(double seconds);
    // "SCRAPBOOK_PAST_NAMES" and the names (older first) or "SCRAPBOOK_NONE".
    static std::string pastNamesLine(const platform::Value& names);

    std::shared_ptr<data::models::modelEgg> egg;
    std::string personality = "normal";
    platform::GroupPtr factsui, gradeui;
    platform::DisplayObjectPtr btnBack;
    std::shared_ptr<comps::ReportCard::Card> card;
    bool blockInput = false;
    // The favourites' plates and their first label lines (book, food, game).
    platform::DisplayObjectPtr favoriteIcon[3];
    platform::TextObjectPtr favoriteLine[3];
    platform::TextObjectPtr statsLine[3];

    void init(const platform::Value& options) override;

protected:
    bool onStart() override;
    void teardown() override;

private:
    bool built_ = false;
    platform::TransitionHandle turn_;
    platform::Value pageTouch(const platform::Value& event);
};

}  // namespace game::views

#pragma once
// The egg's report card: a grade or a count for each of eight kinds of care, the final grade as a
// stamp, the egg's picture with its personality emblem and the player's avatar; for a shared egg
// two columns (the player's own on the right) and both avatars, the partner's with a tooltip of
// their name. `create` builds the card as a display group and returns it; the caller places it.
//
// The score records, owners and friends come from the saved game and the online world: a grade
// that is not text of at most 3 bytes shows "?", a count that is no whole number from 0 shows
// "x0", a colour that is not three fractions is grey, names are plain text of at most 32 bytes
// ("???" otherwise).
//
// Options: egg (the egg model), parent (optional).

#include <memory>
#include <string>
#include <vector>

#include "platform/display/display.h"
#include "platform/value/value.h"

namespace data::models {
class modelEgg;
}
namespace widgets {
class InfoBubble;
}

namespace comps::ReportCard {

constexpr const char* kModulePath = "com.vantorel.zariri.comps.ReportCard";
constexpr const char* kSheet = "art/books/scrapbook/statbook";
inline const std::vector<std::string>& kinds() {
    static const std::vector<std::string> k{"mood", "energy", "food", "clean", "sick", "tantrum", "feral", "death"};
    return k;
}
// Red: the red part exceeds twice the green and twice the blue.
bool isRed(const platform::Value& color);
// The text of one cell: "x" and the count for death, tantrum and feral, else the grade.
std::string cellText(const std::string& kind, const platform::Value& record);

struct Card {
    platform::GroupPtr group;
    std::vector<platform::TextObjectPtr> labels;             // the eight row labels
    std::vector<platform::TextObjectPtr> ownCells, partnerCells;
    platform::DisplayObjectPtr stamp, partnerFrame;
    // The single- or shared-egg frame: what the card measures (the avatars stand out above it).
    platform::DisplayObjectPtr frame;
    std::string stampGrade, partnerName;
    std::shared_ptr<widgets::InfoBubble> bubble;
    bool multiplayer = false;
    std::shared_ptr<void> actor;  // the egg's fresh actor, alive with the card
};

std::shared_ptr<Card> create(const platform::Value& options);

}  // namespace comps::ReportCard

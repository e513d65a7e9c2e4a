#pragma once
// The exerciser's checks over the live records a streamed run answers with (util::stepReport) and
// the saved game read back: each answers the failure's text, empty when the check holds. Kept apart
// from the driver so a test can hand them a record that breaks each rule on purpose.

#include <string>
#include <vector>

#include "platform/value/value.h"

namespace exercise {

// One answer: the coins and charms moved only by the wallet changes the game reported with it
// ("moved"), and never below zero.
std::string moneyFault(const platform::Value& was, const platform::Value& is);

// The wallet changes of one input step (each answer's "moved" appended, in order): one input
// charges or pays once. Two changes of the same amount from the same place (the code that
// changed the wallet and its caller) within one step are a double charge or a double payout,
// unless the place pays per piece (a list of its own, each with why).
class StepMoney {
public:
    void add(const platform::Value& answer);
    std::string fault() const;
    // The changes gathered: {"coins": [...], "charms": [...]}.
    const platform::Value& changes() const { return changes_; }
    void clear() { changes_ = platform::Value(); }

private:
    platform::Value changes_;
};

// A kill: the saved game (its summary, util::stepReport::summary) holds what the game showed
// before it: coins, charms, item counts and wear, each egg's status, stage and needs, the eggs
// gone, the creatures and the tutorials' flags.
std::string killFault(const platform::Value& shown, const platform::Value& saved);

// A kill during a visit (`shown` names it: "visit", util::stepReport::line): the saved game itself
// (`saved`, the record read back) holds nothing the visit showed of the visited player alone: none
// of its eggs (records or the user's list), houses or creatures. What the player did there is
// killFault's, as anywhere (`shown` holds the player's own then).
std::string visitFault(const platform::Value& shown, const platform::Value& saved);

// A scene the exerciser's jumps open (--jumps): by the developer gallery's page and row, or the
// visit by the player's own road; reached when the game reports its view (and shows the part named).
struct Scene {
    const char* name;  // as the reports say it
    const char* page;  // the gallery's page and row (none for the visit)
    const char* row;
    bool visit;          // a visit of another player's house: the game reports one ("visit")
    const char* view;    // the view the game reports there
    const char* shows;   // a part the scene shows, by name (none: the view alone)
    const char* then;    // after the row: what the player taps next, by name (the graveyard's fountain; "dead egg": its basket)
};
extern const std::vector<Scene> kScenes;
// Why the game (its last answer and the tree dump after the jump) is not in the scene; empty when it is.
std::string sceneMissed(const Scene& scene, const platform::Value& answer, const platform::Value& tree);

// The money one input step took (the wallet changes of its answers, as StepMoney gathers them)
// and the game before it (its last answer): a paid step a kill may cut short. Nothing taken, no
// `before`.
struct Paid {
    double coins = 0, charms = 0;
    platform::Value before;
};
Paid paidStep(const platform::Value& before, const platform::Value& changes);

// A paid insta-hatch (an egg of `shown` marked `hatchPaid`) at the next start (`now`, once the
// first scene is reached): delivered when the egg hatched with its creature, its hatch plays
// ("hatching" names it), or its mark is gone with its price back. A mark that merely outlived the
// kill is no delivery. Empty when each holds.
std::string paidHatchFault(const platform::Value& shown, const platform::Value& now);

// The game started again on that save (seconds later) holds the same, an egg's status and its
// needs moved on only by the game's own rules: the status as it likes (a feral egg found dead), a
// need by at most kNeedDrift, and no egg, item, creature or flag gained or lost.
// After a paid step (`paid`), the money it took is back with the game as before it, or what it
// bought is in the game: the item, the stage, the paid hatch done or playing (paidHatchFault).
std::string restartFault(const platform::Value& shown, const platform::Value& now, const Paid& paid = {});
constexpr double kNeedDrift = 2000;  // of 100000: a few minutes of the fastest need's decay

// A popup on the screen (the tree dump): a point of its body away from its controls; false when
// no popup is open.
bool popupBodyTap(const platform::Value& tree, double& x, double& y);
// What the clock alone moves an egg's need by while a step lasts: its decay ticks, a band's
// transfer into another need, a sleeping egg's energy gain, at the fastest the shipped tables
// allow. Nothing by default: the check is then strict.
struct ClockDrift {
    double perTick = 0;       // the most one tick moves a need by
    double tickSeconds = 15;  // the shortest time between two ticks
    double over(double seconds) const;
};
// From the shipped tables under the sources (assets/data/stats/bodies.json, balancing.json).
ClockDrift clockDrift(const std::string& sources);

// That tap changes nothing behind the popup: the scene and wallet shown (the dumps before and
// after it), the scene the game reports, what the game holds (its answers before and after).
// The eggs' needs may move as the clock moves them meanwhile (the answers' "wall" seconds apart),
// and by nothing more; everything else the clock does not move is held exactly.
std::string popupTapFault(const platform::Value& treeBefore, const platform::Value& treeAfter, const platform::Value& before,
                          const platform::Value& after, const ClockDrift& clock = {});

}  // namespace exercise

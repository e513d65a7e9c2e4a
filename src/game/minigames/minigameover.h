#pragma once
// The scored minigames' results popup (`popups.minigameover`): the results look of
// minigames/resultsPopup on the "GameOver" template, and the payment. The coins and the charms of
// each tier reached now above the tier reached before are paid when the popup opens (at once, or
// when it leaves the queue), once, with the "minigame" tag the wallet shows in a minigame; the
// wallet is lifted into the popup layer while it is open and put back where it was on close, and
// its store buttons are held back only when the popup was the one to hold them. The analytics
// event goes when the popup is built, even when it waits in the queue.

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "game/widgets/popups/base.h"
#include "platform/value/value.h"

namespace popups::minigameover {

struct Args {
    std::string gamename;  // required: the game's room key
    double score = 0, highScore = 0, prevHighScore = 0, coinReward = 0;
    std::array<double, 3> tiers{};
    std::array<int, 3> charms{};
    std::optional<int> rank, prevHighestRank;  // by the thresholds when absent
    std::string difficulty, label, analyticEvent;
    platform::Value analyticData;  // numbers and texts only
    std::function<void()> onQuitRelease, onReplayRelease;
};

// What a results popup pays.
struct Pay {
    int rank = 0, prevRank = 0, charms = 0;
    double coins = 0;
};
Pay payOf(const Args& a);

// Builds the popup (open or queued); null, with the error logged, without a game name.
PopupPtr open(const Args& a);

}  // namespace popups::minigameover

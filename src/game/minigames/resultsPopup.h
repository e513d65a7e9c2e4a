#pragma once
// The minigames' results popup in its first form: the "GameOver" template filled from one game's
// result. It shows the score and the best score (blue, with the high-score ribbon pulsing, when the
// score beats the best; no ribbon otherwise), each reward tier's threshold and charms, and the
// coins earned; then gives each tier box its look: a tier neither reached now nor before is half
// transparent without its check, one reached before shows its earned picture, its check and a
// green text without its charm count, one reached now turns to that look, tier i at i x 250 ms.
// The button row fades in after the new tiers (at once when there are none). Paying the coins and charms is the
// minigame's own business: the popup only shows them.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "game/widgets/popups/base.h"

namespace minigames::resultsPopup {

struct Tier {
    double threshold = 0;  // the score that reaches it
    int charms = 0;        // what it pays
};

struct Result {
    double score = 0;
    double best = 0;  // the best score before this game
    double coins = 0;
    std::array<Tier, 3> tiers{};
    std::string scoreLabel;  // put after each threshold ("points")
    std::function<void()> onQuit, onReplay;
    // The tier reached before this game; the tier of `best` when absent.
    std::optional<int> prevRank;
    // Laid over the popup's arguments (the engine's onOpened and onFinishOpen hooks).
    platform::Value hooks;
};

// Tier i turns i x kTierStep after the popup is made; its pictures and texts cross-fade over
// kTierTurn, its check fades in and its box goes to full opacity over kCheckTurn and kBoxTurn, its
// old text fades out over kOldTextOut; the green text shrinks from 1.5 x 2 to its size over
// kGreenShrink from the popup's making (ms).
constexpr double kTierStep = 250;
constexpr double kTierTurn = 250;
constexpr double kCheckTurn = 500;
constexpr double kBoxTurn = 500;
constexpr double kOldTextOut = 25;
constexpr double kGreenShrink = 1000;
// With n new tiers the button row fades in over kButtonsFade from (n + 1) x 500 ms (at once: 0).
constexpr double kButtonsFade = 250;
constexpr double buttonsAt(int newTiers) { return newTiers > 0 ? (newTiers + 1) * 500.0 : 0; }

// How a tier box looks, and whether it turns to the earned look now.
enum class TierLook { NotReached, ReachedBefore, ReachedNow };
TierLook tierLook(const Result& r, int tier);

// Opens (or queues) the popup; null when it cannot be built.
popups::PopupPtr open(const Result& r);

}  // namespace minigames::resultsPopup

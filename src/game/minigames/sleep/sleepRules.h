#pragma once
// The rules of the sleep minigame as plain functions and tables, without a display: where a swipe
// step cuts a rope, what a severed rope is worth in its swipe's combo and which text the swipe
// shows, the kind a wave draws, the tier tables read from the tuning table and checked, the
// dominant personality, and the book that keeps each cut's amount with its own bundle until that
// bundle falls out of the screen.

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/value/value.h"

namespace minigames::sleep {

struct Point {
    double x = 0, y = 0;
};

// The line of a rope a swipe step from p1 to p2 crosses, or 0. centres[k] is the centre of segment
// k + 1 (nullopt once that segment is gone); line i (2 to N) runs from segment i - 1 to segment i.
// A step without x movement, a segment end outside the step's x range, parallel lines or a
// crossing outside the line's 64 by 64 box (the top line's reaching 32 higher, the bottom line's 32
// lower) cut nothing; the first line hit is the answer.
int crossedLine(Point p1, Point p2, const std::vector<std::optional<Point>>& centres);

// The combo of one swipe.
struct Combo {
    int sliceCount = 0;
    int firstStyle = 0;
    bool sameBindle = true;
    bool middleRope = false;
};

struct Amounts {
    double perSmall = 0, perBig = 0, perPersonality = 0;
    double perfectMultiplier = 1, matchMultiplier = 1;
};

// The middle line of a rope of n segments.
int middleLine(int numSegments);
// A rope of a bundle of the style severed on line `index`: the combo moves on and the amount the cut
// is worth is returned; a bomb's rope counts for nothing and leaves the combo as it was (nullopt).
std::optional<double> severed(Combo& combo, int style, int index, int numSegments, const Amounts& amounts);

enum class ComboText { None, Perfect, Mixed, Matched };
ComboText comboTextOf(const Combo& combo);
// The combo text in the formatted-text form (braces mark the outlined part), from the text lookup;
// empty for none.
std::string comboText(const Combo& combo, const std::function<std::string(const std::string&)>& lookup);

// One tier of waves: its start (ms from the start of play), the wave length range (ms), the bundles a
// wave (range) and the chances of the four kinds in percent.
struct Tier {
    double time = 0, waveMin = 1000, waveMax = 2000;
    int sheepMin = 1, sheepMax = 1;
    int small = 100, big = 0, personality = 0, bomb = 0;
};

struct Tiers {
    int numTiers = 7;
    std::array<Tier, 7> tier;
};

// The tier tables of the table, each value checked (a tier's four chances whole numbers from 0 that
// add to 100, the number of tiers 1 to 7, minimums at most maximums, times and counts above 0); a
// value that breaks a rule keeps the shipped one, with a WARN line "sleep minigame tuning: ...".
Tiers checkTiers(const platform::Value& table, const platform::Value& shipped);
// From the game's B.
Tiers tiers();

// The kind a draw r (1 to 100) gives with the tier's chances; SMALL above their sum (a checked table
// never leaves one).
int drawKind(int r, const Tier& tier);

// The personality with strictly the most points, walking the table from "normal" with 0.
std::string dominantPersonality(const platform::Value& person);

// The amounts waiting for their bundles to leave the screen, each kept with the bundle whose rope was
// cut. A bundle that falls takes its own amount; one without an amount (cut by no swipe, or queued
// before the book was started) takes nothing.
class PayoutBook {
public:
    void queue(int bundle, double amount);
    // The bundle's amount, which leaves the book.
    std::optional<double> take(int bundle);
    size_t size() const { return amounts_.size(); }
    void clear() { amounts_.clear(); }

private:
    std::map<int, double> amounts_;
};

}  // namespace minigames::sleep

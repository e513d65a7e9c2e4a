#pragma once
// The online world's hub (`vNestaraCentral`) as far as its buildings open the game popups: the
// building table's doctor (needs an egg) and newsstand with their pictures by season, and what a
// tap on them does. The hub scene (vNestaraCentral) places them from its building table.
//
// A tap on a building that needs an egg shows "nestaraNeedEggTitle" / "NESTARA_DR_NEED_EGG_BODY"
// while the egg manager has no healthy egg (numHealthyEggs 0), else opens the building's popup with
// {host = the hub, onComplete = a log line}. A touch on the newsstand counts as a tap only when it
// ends within 48 points of where it began.

#include <functional>
#include <string>
#include <vector>

#include "game/popups/base.h"
#include "platform/display/group.h"
#include "platform/value/value.h"

namespace game::views::nestaraHub {

constexpr double kTapSlop = 48;

struct Building {
    std::string name;             // "doctor", "newsstand"
    std::string img, winterImg;   // frames of art/nestara/central and central_winter
    std::string module;           // the popup it opens
    bool needsEgg = false;
    std::function<popups::PopupPtr(const platform::Value& args)> open;
};

const std::vector<Building>& buildings();
const Building* building(const std::string& name);
// The building's picture: the winter frame of central_winter in winter, else its frame of central.
std::pair<std::string, std::string> pictureOf(const Building& b, const std::string& season);
// Whether a touch that began at (x0, y0) and ended at (x1, y1) is a tap.
bool isTap(double x0, double y0, double x1, double y1);
// The tap on a building: the popup it opened, or null (the need-an-egg message, or no popup).
popups::PopupPtr tapBuilding(const std::string& name, const platform::Value& host = {});

// ---- The hub's background answers, kept in the user's online record (`nestara`) ----
// Each takes a successful answer and the wall-clock second, and sets the list's lastUpdate.
// Entries with a name (UN, text) and a time stamp (TS, number) only; at most kMaxAnswerEntries
// of an answer are read.
constexpr size_t kMaxAnswerEntries = 100;
// The friends' feed {FEED = {{UN, TS, ACT}...}}: merged into friendsFeed.list in ascending TS, an
// entry with the same TS, UN and ACT as a kept one dropped, then cut to the newest eight.
constexpr size_t kMaxFeed = 8;
void takeFriendsFeed(platform::Value online, const platform::Value& answer, double now);
// The philanthropists {PHILS = {{UN, TS}...}}: merged the same way (same TS and UN is a
// duplicate) into phils.list, kept to the newest kMaxPhils.
constexpr size_t kMaxPhils = 100;
void takePhilanthropists(platform::Value online, const platform::Value& answer, double now);
// The news {NT, popularEgg, popularItem1..3, spotlight1..3}: with NT, vantorelNews takes the
// popular egg (kept when the answer has none), the popular items and the spotlight eggs.
void takeNews(platform::Value online, const platform::Value& answer, double now);

}  // namespace game::views::nestaraHub

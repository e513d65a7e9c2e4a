#pragma once
// The online world's hub (`vNestaraCentral`): its building table
// (assets/data/nestara/hubBuildings.json: frames by season, place, what a tap does), the rule that
// tells a tap from a drag, and the buildings that open game popups: the doctor (needs an egg) and
// the newsstand.
//
// A tap on a building that needs an egg shows "nestaraNeedEggTitle" / "NESTARA_DR_NEED_EGG_BODY"
// while the egg manager has no healthy egg (numHealthyEggs 0), else opens the building's popup with
// {host = the hub, onComplete = a log line}.

#include <functional>
#include <string>
#include <vector>

#include "game/widgets/popups/base.h"
#include "platform/display/group.h"
#include "platform/value/value.h"

namespace game::views::nestaraHub {

// A touch that moves farther than this along either axis from where it began is a drag.
constexpr double kTapSlop = 48;
bool isTap(double dx, double dy);

// The building table's rows, in the order the hub makes them.
const platform::Value& buildingTable();
// Whether a row does something when tapped (a popup, a scene, the video offer, a notice); decor
// does not, and passes its touches on.
bool acts(const platform::Value& row);
// The row of a building by its summer frame ("btn_doctor"), or nil.
platform::Value buildingRow(const std::string& frame);
// A row's popup ("popups.nrDoctor", "popups.nrNewsLocal"): the popup it opened, or null (the
// need-an-egg message, or no popup).
popups::PopupPtr openBuildingPopup(const platform::Value& row, const platform::Value& host = {});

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

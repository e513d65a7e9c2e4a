#pragma once
// Leaving one scene for another where more than a view switch is needed: moving into a house
// (asking first when its type differs), and leaving while a screen recording runs (asking, a
// limited number of times, whether to stop it).
//
// The questions are asked through Nav::confirm; the popup engine answers with ok true for OK and
// false for Cancel *and for any other close* (an outside tap, the back key), so a dismissed
// question never leaves the caller's loading overlay up or moves anything.

#include <functional>
#include <memory>
#include <string>

#include "platform/value/value.h"

namespace util::navHelpers {

struct Question {
    std::string title, body, icon;  // texts already looked up; icon a picture
    std::string iconSheet;          // an art table: icon is then the name of one of its frames
    std::string banner;             // a picture the title is drawn on, in titleColor
    double titleColor[3] = {0, 0, 0};
    bool centreBody = false;
    bool cancel = true;  // false: OK only
    std::function<void(bool ok)> answer;
};

// What the helpers use of the game; the defaults reach the application object.
struct Nav {
    std::function<void(const Question&)> confirm;
    std::function<void(std::function<void()> shown)> showLoad;
    std::function<void()> hideLoad;
    std::function<void(const std::string& view, const platform::Value& options)> gotoView;
    std::function<std::string()> currentViewName;
    std::function<bool()> isVisiting;
    std::function<std::string()> userHouseType;
    std::function<bool()> takeJustPurchasedHouse;  // true once after a house was bought at the dock
    std::function<void()> clearCareScenePlace;      // room, inventoryIdx, inventoryScrollY, inventoryInfo
    std::function<bool()> recording;
    std::function<void()> stopRecording;
    std::function<int()> confirmCount;              // "recordingConfirmationDisplayCount"
    std::function<void(int)> setConfirmCount;
    std::function<std::string()> userName;          // the online name, "" until registered
};
Nav& nav();
void resetNav();

constexpr const char* kNhood = "views.vNhood";
constexpr const char* kNestara = "views.vNestaraCentral";
// The online world's island sheet, whose frames picture the houses in the move question.
constexpr const char* kIslands = "art/nestara/online/islands";

// house type and a way to make the house current; view a module name, or act (then no switch).
void gotoHouse(const std::string& houseType, const std::function<void()>& makeCurrent, const std::string& view,
               const std::function<void()>& act, const std::string& housetype, platform::Value viewArgs);
void displayReplayConfirmationAndCallFunction(const std::function<void()>& callback, bool disableCancel = false,
                                              const std::function<void()>& onCancel = nullptr);
void displayReplayConfirmationAndGotoView(const std::string& view = kNhood, const platform::Value& viewArgs = {},
                                          const std::function<void()>& callback = nullptr, bool disableCancel = false);
void gotoNeighborhood(const platform::Value& viewArgs = {}, bool disableCancel = false);
void gotoNestara(platform::Value viewArgs = {}, bool disableCancel = false);

// Title key, banner, colour and body keys of the move question for a house type.
struct MoveText {
    const char *title, *banner, *body, *island;
    double r, g, b;
};
MoveText moveTextFor(const std::string& houseType);

}  // namespace util::navHelpers

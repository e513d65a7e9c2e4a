#pragma once
// The online world's newspaper (template "NrNewsLocal"): three pages leafed through with two
// arrows in a ring (local news, international news, the maker's news), closed by a close button
// on each page (or the back key); a tap outside does nothing.
//
//  - local: the friends' feed of the user's online record (known activity codes only, in stored
//    order, the friend's name as plain text) and the weather of today, tomorrow and the day after
//    (UTC dates, their weekday in the game's language and the environmental effects' weather of that date);
//  - international: the first eight philanthropists, the world's egg population
//    (NESTARA_NEWS_INITIAL_POPULATION plus one every two seconds since 12:00 local time of the
//    start date) renewed every 2 to 5 s with a continent lighting up, and the popular header
//    with, when three popular items are known, the popular egg type and the first item;
//  - the maker's: the content banner and the spotlight header with up to three small eggs of
//    the spotlight's types (destroyed with the newspaper).
// The population timer and the fades stop however the newspaper closes; the close button reports
// {state "cancelled"} after the shown page's close hook (args lnews/inews/vtnews {cancel {onRelease}}).

#include <string>
#include <vector>

#include "game/widgets/popups/base.h"
#include "platform/core/clock.h"
#include "platform/value/value.h"

namespace comps {
class zaririactor;
}

namespace popups::nrNewsLocal {

constexpr const char* kTemplate = "NrNewsLocal";
constexpr const char* kPages[] = {"lnews", "inews", "vtnews"};
constexpr const char* kContinents[] = {"africa", "asia", "australia", "europe", "north_america", "south_america"};
constexpr size_t kMaxPhils = 8;
constexpr size_t kMaxSpotlight = 3;
constexpr double kSpotlightScale = 0.4;

// The feed entry's line ("" for an unknown activity code); the name is put in as plain text.
std::string activityText(const platform::Value& entry);
// Whether the feed's activity code is one the newspaper tells ("adopted", "hatched", ...).
bool isKnownActivity(const std::string& code);
// The lines of the friends' feed, in stored order, unknown codes left out.
std::vector<std::string> friendLines(const platform::Value& feedList);
// The popular-now line of the news record {popularEgg, popularItems}: "" unless three items are
// known and both names have texts.
std::string popularLine(const platform::Value& news);
// The spotlight's egg types (records {eggtype}), playable types only, at most three.
std::vector<std::string> spotlightTypes(const platform::Value& news);
// Where the index-th of count spotlight eggs stands, in widths of the area from its centre.
double spotlightOffset(size_t index, size_t count);
// The names of the first eight philanthropists.
std::vector<std::string> philNames(const platform::Value& philList);
// The population at a wall-clock time (seconds).
double getCurrentPopulation(double now);
// 12:00 local time of the start date, in seconds.
double startSeconds();
// The short weekday of a date in the game's language ("Sun" .. "Sat" in English).
std::string weekday(const platform::DateRecord& date);
// The icon frame of a weather name ("" for an unknown one).
std::string iconOf(const std::string& weather);
struct Day {
    std::string label, weather, icon;
};
// Today, tomorrow and the day after, by UTC date.
std::vector<Day> forecast();
// A continent (1..6) by weight, the way the tick draws it.
int pickRandomContinent();
// The next page of an arrow ("next" or "prev") from a page.
std::string toPage(const std::string& page, bool next);

PopupPtr create(const platform::Value& args = {});
PopupPtr current();
// Operations on the open newspaper (tests, the gallery).
bool changePage(const std::string& page);
std::string visiblePage();
bool paging();
bool timerArmed();
std::string populationText();
std::vector<std::string> listedFriends();
std::vector<std::string> listedPhils();
std::string popularShown();
std::vector<std::shared_ptr<comps::zaririactor>> spotlightActors();

}  // namespace popups::nrNewsLocal

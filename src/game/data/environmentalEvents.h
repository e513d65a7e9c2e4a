#pragma once
// The sky events (lightning, rainbows, shooting stars, a flying saucer ...) that the environmental
// effects may draw and the weather layer shows: the event table in its fixed order (the order
// decides draws and the fallback), the filters that keep an event away at some moments, and the
// weighted draw of an event of a type with its delay.

#include <optional>
#include <string>
#include <vector>

#include "platform/core/clock.h"
#include "platform/value/value.h"

namespace data::environmentalEvents {

// The moment a filter is asked about: its hour, the day's weather, the season and the calendar day.
struct Moment {
    platform::DateRecord date;
    std::string weather, season;
};

// The event table (`EventLookup`): a list of records {name, type, weight, decor, decor_options,
// background, tappable, filter, sfx, triggerdelay, starttime, endtime}; built once.
const platform::Value& EventLookup();
// 1-based position of a named event, 0 when it is not in the table.
int NameToIndex(const std::string& name);
// The ambient effects a weather record names: name to {source (a decor module), options (with an
// optional filter)}.
const platform::Value& EnvironmentalEventsLookup();

// True when the record's filter keeps it away at that moment (no filter or an empty one: false).
// Day is 07:00 to 17:59; "day" excludes those hours, "night" every other.
bool isEventFiltered(const platform::Value& record, const Moment& at);

struct Drawn {
    platform::Value event;  // nil when nothing of the type is allowed now
    double delayMs = 0;
};
// Draws an event of the type ("common" or "rare") among those the filters allow, by weight
// (a missing weight counts 0; all zero takes the first allowed), and its delay: within the
// event's triggerdelay, else within the window of minutes. Uses the game's generator.
Drawn spawnEvent(const std::string& type, double windowMinutes, const Moment& at);

}  // namespace data::environmentalEvents

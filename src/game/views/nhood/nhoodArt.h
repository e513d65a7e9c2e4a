#pragma once
// Which picture each piece of the neighbourhood shows: a pure function of the house type record,
// the house state, the month key, the time and the moon phase. The standard type's record stands in
// for missing islands, decorations and house pictures; a building record missing from a downloaded
// table falls back to the standard type's with a log line, so a damaged download never stops the
// scene.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/value/value.h"

namespace game::views::nhoodArt {

struct Choice {
    std::string img;  // "" when there is nothing to show
    double scale = 1, offsetX = 0, offsetY = 0;
    bool hasOffsets = false;  // both offsets were given
    explicit operator bool() const { return !img.empty(); }
};

// The record of an image entry.
Choice fromEntry(const platform::Value& entry);

// T the type record, S the standard type's, m the month key ("m01" .. "m12").
Choice houseBackground(const platform::Value& T, const platform::Value& S, const std::string& m);
Choice houseDetails(const platform::Value& T, const platform::Value& S, const std::string& m, int index);
// The station decoration's record (a copy), nil when neither type has it.
platform::Value stationDetails(const platform::Value& T, const platform::Value& S, const std::string& m, int index);
Choice houseImage(const platform::Value& T, const platform::Value& S, const std::string& state, const std::string& m);
// key: "mailBox", "backyard", "zaruStore", "nestaraDock", "nestaraDockVisiting".
Choice building(const platform::Value& T, const platform::Value& S, const std::string& key, const std::string& m);
Choice nestaraDock(const platform::Value& T, const platform::Value& S, const std::string& m, bool visiting);

// "normal" inside a full-moon window (phase "full", before the window's end), else "locked".
std::string moonState(double time, const std::string& phase, std::optional<std::pair<double, double>> window);
// The moon state at a wall-clock second, from the moon-phase table.
std::string moonStateAt(double time);
// The type's moon for a moon state; none when the type has no such record or moon.
Choice houseMoon(const platform::Value& T, const std::string& moonState, const std::string& m);

// "night" from 19:00 to 05:59 local time, else "day".
std::string timeOfDay(double wallSeconds);

// (largest, smallest) x of the world group: C the content centre's x, s the world's x-scale, W the
// first island's displayed width.
std::pair<double, double> bounds(double C, double s, double W);

// The types the dock picture shows from a house of `current`: every other type of the table that
// has island art, in alphabetical order.
std::vector<std::string> dockTypes(const platform::Value& htypes, const std::string& current);

// Whether the sky of a month has drifting clouds (the standard type's `normal` skies).
bool cloudsIn(const platform::Value& S, const std::string& m);

}  // namespace game::views::nhoodArt

#pragma once
// The 13 yard templates of the backyard (data table "data.backyardTemplates",
// assets/data/backyardTemplates.json): per template the base names of its island and fence art,
// four props, one or two trees and the foot of its harvest tree, with positions as fractions of the
// content area (`{w = percent, d = points}`, `{h = percent, d = points}`) in yard 1's coordinates.
//
// `make` turns the table into drawable templates for a house month and house type: the season
// suffix "_winter" (December to February) goes on islands, buffer, props and trees, the house type
// on fences. A downloaded table that does not hold MAX_BACKYARD_EXPANSIONS + 1 templates is refused
// (a log line) and the shipped one used, so a broken download never stops the game.

#include <string>
#include <vector>

#include "platform/value/value.h"

namespace data::backyardTemplates {

constexpr const char* kModule = "data.backyardTemplates";

struct Placed {
    std::string kind;  // "rock1", "plant3", "tree2" ...
    std::string img;   // frame name with the season suffix
    double x = 0, y = 0;
    double leftX = 0, leftY = 0, rightX = 0, rightY = 0;  // hiding-spot offsets (props only)
};

struct YardTemplate {
    int number = 0;
    std::string parity;  // "odd" / "even"
    std::string island, fence, buffer;
    std::vector<Placed> props, trees;
    double harvestX = 0, harvestY = 0;
};

// "_winter" when the house month ("m01".."m12") modulo 12 is at most 2, else "".
std::string seasonSuffix(const std::string& houseMonth);
// The templates for a month and house type ("standard" when empty), positions in points of a
// content area of that size.
std::vector<YardTemplate> make(const std::string& houseMonth, const std::string& houseType, double contentWidth,
                               double contentHeight);
// Whether a table {templates, propKinds} holds every template and prop kind the backyard needs.
bool goodTable(const platform::Value& table, std::string* why = nullptr);
// The table in use: the shipped one with a good download laid over it.
const platform::Value& table();
void reset();

}  // namespace data::backyardTemplates

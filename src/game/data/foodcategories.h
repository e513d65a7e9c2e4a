#pragma once
// The food categories (module "data.foodcategories", assets/data/foodcategories.json: {version,
// categories = [name, ...]}): the ordered names a food's `categories` set draws from and from which
// each egg gets one liked and one disliked category.

#include <string>
#include <vector>

namespace data::foodcategories {

constexpr const char* kModule = "data.foodcategories";

// The names in order. A list that is missing or damaged (a download over it may be anything) gives
// the shipped thirteen with a log line: names must be distinct non-empty texts, at least two, so a
// liked and a disliked one can always be drawn.
std::vector<std::string> list();
bool isCategory(const std::string& name);

}  // namespace data::foodcategories

/*
 * Checks that split cuts at any single character of the separator text, drops empty pieces and
 * takes numbers and booleans by their text form.
 */
#include "framework/qvl1000/utils/qvUString.h"

#include <gtest/gtest.h>

using namespace platform;
using qvl1000::qvUString::split;

namespace {

TEST(QvUString, SplitsAtEachSeparatorCharacter) {
    struct Case {
        Value v;
        const char* sep;
        std::vector<std::string> expect;
    } cases[] = {
        {"a:b::c", ":", {"a", "b", "c"}},
        {":::", ":", {}},
        {"", ":", {}},
        {":lead:trail:", ":", {"lead", "trail"}},
        {"a,b;c d", ",; ", {"a", "b", "c", "d"}},
        {12.5, ".", {"12", "5"}},
        {true, "r", {"t", "ue"}},
        {"no separators", ":", {"no separators"}},
    };
    for (const auto& c : cases) EXPECT_EQ(split(c.v, c.sep), c.expect) << c.v.describe();
    EXPECT_EQ(split(Value("x:y")), (std::vector<std::string>{"x", "y"}));  // ":" by default
}

}  // namespace

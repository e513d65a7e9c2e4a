#include <gtest/gtest.h>

#include "platform/value/value.h"

using namespace platform;

TEST(Value, TablesShareByReference) {
    Value a = tbl({{"x", 1}});
    Value b = a;
    b.set("x", 2);
    EXPECT_EQ(a["x"].toNumber(), 2);
}

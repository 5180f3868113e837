#include "twStringConv.h"

#include <gtest/gtest.h>

TEST(StringConv, placeholder) { EXPECT_EQ(twWideToUtf8(L"a"), "a"); }

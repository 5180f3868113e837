#include "twStringConv.h"

#include <gtest/gtest.h>

TEST(FileUtil, placeholder) { EXPECT_EQ(twWideToUtf8(L"a"), "a"); }

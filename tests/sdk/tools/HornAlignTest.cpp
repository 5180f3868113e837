#include "twHornAlign.h"

#include <gtest/gtest.h>

TEST(HornAlign, placeholder) { SUCCEED(); }

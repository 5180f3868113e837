// The nearest-neighbour chain of one slice.

#include "twSliceChainOrder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Points = std::vector<twVec3f>;

TEST(SliceChainOrder, StepsToTheNearestAndLaterPointsWinTies)
{
  // (2,0) and (1,1) are equally near (1,0); (2,0) is later in x order.
  EXPECT_EQ(twSliceChainOrder::Order(Points{{0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {1, 1, 0}}),
            (Points{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 1, 0}}));
  // From (10,0), (7,4) behind it in x and (15,0) ahead are both 5 away.
  EXPECT_EQ(twSliceChainOrder::Order(Points{{7, 4, 0}, {15, 0, 0}, {10, 0, 0}, {0, -30, 0}}),
            (Points{{0, -30, 0}, {10, 0, 0}, {15, 0, 0}, {7, 4, 0}}));
}

TEST(SliceChainOrder, WalksAContourAndDropsWhatCannotBeOrdered)
{
  // A circle given in scrambled order comes back as a walk round it.
  Points circle;
  for (int k : {0, 5, 2, 7, 1, 4, 6, 3})
    circle.push_back({std::cos(k * 0.785398f) * 10, std::sin(k * 0.785398f) * 10, 0});
  const Points chain = twSliceChainOrder::Order(circle);
  ASSERT_EQ(chain.size(), 8u);
  for (size_t i = 1; i < chain.size(); ++i) {
    const float dx = chain[i].x - chain[i - 1].x, dy = chain[i].y - chain[i - 1].y;
    EXPECT_LT(dx * dx + dy * dy, 60.0f) << "step " << i << " jumps across the circle";
  }

  EXPECT_TRUE(twSliceChainOrder::Order(Points{}).empty());
  EXPECT_EQ(twSliceChainOrder::Order(Points{{1, 1, 1}, {1, 1, 1}, {NAN, 0, 0}, {0, INFINITY, 0}, {1e30f, -1e30f, 0}}),
            (Points{{1, 1, 1}, {1e30f, -1e30f, 0}}))
      << "duplicates once, non-finite points out, far points still reached";
}

}  // namespace

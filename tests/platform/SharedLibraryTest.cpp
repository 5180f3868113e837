/*
 * Checks a shared library wrapper: a failed open leaves an error text and null lookups, while an
 * opened library yields symbols that can be called.
 */
#include "twSharedLibrary.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

TEST(SharedLibrary, ResolvesExportsAndReportsFailures)
{
  twSharedLibrary missing;
  EXPECT_FALSE(missing.Open("/nonexistent/twNothing.so"));
  EXPECT_FALSE(missing.Error().empty());
  EXPECT_EQ(missing.Symbol("GetTWVersion"), nullptr);

  twSharedLibrary libm;
  ASSERT_TRUE(libm.Open("libm.so.6")) << libm.Error();
  auto cosine = libm.Function<double (*)(double)>("cos");
  ASSERT_NE(cosine, nullptr);
  EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
  EXPECT_EQ(libm.Symbol("GetTWVersion"), nullptr) << "a missing export is null, not an error";

  // Moving hands over the open library, so the source must then report closed.
  twSharedLibrary moved = std::move(libm);
  EXPECT_TRUE(moved.IsOpen());
  EXPECT_FALSE(libm.IsOpen());
}

}  // namespace

// Corner merging on facets parsed from bytes built in the tests.

#include "StlBytes.h"
#include "twPositionHash.h"
#include "twStlParser.h"
#include "twStlWelder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <limits>
#include <set>
#include <string>
#include <tuple>

namespace {

// Parses the bytes (kept alive by the caller: binary facets point into
// them) and merges with the options.
twStlMesh Weld(const std::string& bytes, twStlWelder::Options options = {})
{
  twStlFacets facets;
  EXPECT_EQ(twStlParser::Read(bytes, facets), twStlParser::Status::Ok);
  twStlMesh mesh;
  EXPECT_TRUE(twStlWelder::Weld(facets, options, mesh));
  return mesh;
}

// The merge on binary records as they stand, past the parser, which leaves
// out facets with a corner that is not finite: the merge must survive such
// corners all the same.
twStlMesh WeldRecords(const std::string& bytes, twStlWelder::Options options)
{
  twStlFacets facets;
  facets.binary = true;
  facets.count = static_cast<uint32_t>((bytes.size() - twStlBinary::kFirstRecord) / twStlBinary::kRecordSize);
  facets.first = bytes.data() + twStlBinary::kFirstRecord + offsetof(twStlBinaryRecord, corners);
  facets.stride = twStlBinary::kRecordSize;
  twStlMesh mesh;
  EXPECT_TRUE(twStlWelder::Weld(facets, options, mesh));
  return mesh;
}

twStlWelder::Options Tolerance(double t)
{
  twStlWelder::Options options;
  options.tolerance = t;
  return options;
}

// Two facets over the square (0,0)-(s,s) in z = 0, sharing its diagonal.
std::vector<StlFacet> Square(float s)
{
  return {StlBytes::Facet(0, 0, 0, s, 0, 0, s, s, 0), StlBytes::Facet(0, 0, 0, s, s, 0, 0, s, 0)};
}

std::set<std::tuple<float, float, float>> PositionSet(const twStlMesh& mesh)
{
  std::set<std::tuple<float, float, float>> out;
  for (const twVec3f& p : mesh.positions)
    out.emplace(p.x, p.y, p.z);
  return out;
}

TEST(StlWelderTest, MergesSharedCornersOnlyWithATolerance)
{
  const std::string bytes = StlBytes::Binary(Square(1.0f));
  const twStlMesh merged = Weld(bytes);
  EXPECT_EQ(merged.positions.size(), 4u);
  ASSERT_EQ(merged.triangles.size(), 2u);
  EXPECT_EQ(merged.triangles[1][0], merged.triangles[0][0]);
  EXPECT_EQ(merged.triangles[1][1], merged.triangles[0][2]);

  for (double t : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
    const twStlMesh apart = Weld(bytes, Tolerance(t));
    EXPECT_EQ(apart.positions.size(), 6u) << t;
    EXPECT_EQ(apart.triangles.size(), 2u) << t;
  }
}

TEST(StlWelderTest, KeepsTheFilesPositionsOfSmallAndLargeModels)
{
  // A diagonal of 10 is merged at 100 times its size, one of 1e5 as it is.
  for (float size : {0.001f, 7.07106781f, 1e5f}) {
    SCOPED_TRACE(size);
    const auto cube = StlBytes::Cube(size, 0.1f, -3.3f, 1.7f);
    const std::string bytes = StlBytes::Binary(cube);
    const twStlMesh mesh = Weld(bytes);
    EXPECT_EQ(mesh.positions.size(), 8u);
    EXPECT_EQ(mesh.triangles.size(), 12u);
    std::set<std::tuple<float, float, float>> expected;
    for (const StlFacet& f : cube)
      for (const auto& c : f.corners)
        expected.emplace(c[0], c[1], c[2]);
    EXPECT_EQ(PositionSet(mesh), expected);
  }
}

TEST(StlWelderTest, MergesFarOffModelsWhoseKeysAllCoincide)
{
  // At 1e12 the position key saturates: every corner shares one key.
  const std::string bytes = StlBytes::Binary(StlBytes::Grid(40, 0.5f));
  const twStlMesh near = Weld(bytes);

  std::vector<StlFacet> far = StlBytes::Grid(40, 0.5f);
  for (StlFacet& f : far)
    for (auto& c : f.corners)
      c[0] += 1e12f, c[1] += 1e12f;
  const std::string farBytes = StlBytes::Binary(far);
  const twStlMesh shifted = Weld(farBytes);
  EXPECT_EQ(near.positions.size(), 41u * 41u);
  // 0.5 steps vanish in floats at 1e12 (spacing 65536): the grid
  // collapses onto one point and no facet survives.
  EXPECT_EQ(shifted.positions.size(), 1u);
  EXPECT_TRUE(shifted.triangles.empty());

  const std::string cube = StlBytes::Binary(StlBytes::Cube(1e6f, 1e12f, -1e12f, 1e12f));
  const twStlMesh farCube = Weld(cube);
  EXPECT_EQ(farCube.positions.size(), 8u);
  EXPECT_EQ(farCube.triangles.size(), 12u);
}

TEST(StlWelderTest, MergesAcrossSearchCellsWhenTheKeysAgree)
{
  // With t = 0.5 the search cells are one unit wide; the two corners lie on
  // either side of x = 1, within t of each other and under one key.  The far
  // facet keeps the model at its own scale.
  const float a = 1.0f - 1e-6f;
  const float b = 1.0f + 1e-6f;
  ASSERT_EQ(twPositionHash::Key(twVec3f(a, 0, 0)), twPositionHash::Key(twVec3f(b, 0, 0)));
  const std::string bytes = StlBytes::Binary({StlBytes::Facet(a, 0, 0, 0, 5, 0, 0, 0, 5),
                                              StlBytes::Facet(b, 0, 0, 0, -5, 0, 0, 0, -5),
                                              StlBytes::Facet(2000, 2000, 2000, 2001, 2000, 2000, 2000, 2001, 2000)});
  const twStlMesh mesh = Weld(bytes, Tolerance(0.5));
  EXPECT_EQ(mesh.positions.size(), 8u);
  EXPECT_EQ(mesh.triangles[1][0], 0) << "the second facet's corner joins the first vertex";
  EXPECT_EQ(mesh.positions[0], twVec3f(a, 0, 0));

  // Under different keys the same distance merges nothing.
  const std::string apart = StlBytes::Binary({StlBytes::Facet(0.9f, 0, 0, 0, 5, 0, 0, 0, 5),
                                              StlBytes::Facet(1.1f, 0, 0, 0, -5, 0, 0, 0, -5),
                                              StlBytes::Facet(2000, 2000, 2000, 2001, 2000, 2000, 2000, 2001, 2000)});
  EXPECT_EQ(Weld(apart, Tolerance(0.5)).positions.size(), 9u);
}

TEST(StlWelderTest, NormalAwareMergingSplitsSharpEdges)
{
  // Two facets meeting at a right angle along the edge (0,0,0)-(0,1,0).
  const std::string bytes = StlBytes::Binary(
      {StlBytes::Facet(0, 0, 0, 1, 0, 0, 0, 1, 0), StlBytes::Facet(0, 0, 0, 0, 1, 0, 0, 0, 1)});
  twStlWelder::Options options;
  options.normalAngle = 30.0;
  const twStlMesh split = Weld(bytes, options);
  ASSERT_EQ(split.positions.size(), 6u);
  ASSERT_EQ(split.normals.size(), 6u);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(split.normals[split.triangles[0][k]], twVec3f(0, 0, 1));
    EXPECT_EQ(split.normals[split.triangles[1][k]], twVec3f(1, 0, 0));
  }

  for (double angle : {0.0, 179.0, 95.0}) {
    options.normalAngle = angle;
    const twStlMesh merged = Weld(bytes, options);
    EXPECT_EQ(merged.positions.size(), 4u) << angle;
    EXPECT_EQ(merged.normals.empty(), angle != 95.0) << angle;
  }
}

TEST(StlWelderTest, ColoursVerticesFromTheAttributeWord)
{
  struct Case {
    int layout;
    uint16_t word;
    uint8_t r, g, b;
  };
  const Case cases[] = {
      {4, 0x7C00, 248, 0, 0}, {5, 0x7C00, 0, 0, 248}, {4, 0x801F, 0, 0, 248}, {5, 0x03E0, 0, 248, 0},
      {4, 0x0421, 8, 8, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "layout " << c.layout << " word " << c.word);
    const std::string bytes = StlBytes::Binary({StlBytes::Facet(0, 0, 0, 1, 0, 0, 0, 1, 0, c.word)});
    twStlWelder::Options options;
    options.colourLayout = c.layout;
    for (double t : {1e-8, 0.0}) {
      options.tolerance = t;
      const twStlMesh mesh = Weld(bytes, options);
      ASSERT_EQ(mesh.colours.size(), 3u);
      for (const TData32& colour : mesh.colours) {
        EXPECT_EQ(colour.rgba.r, c.r);
        EXPECT_EQ(colour.rgba.g, c.g);
        EXPECT_EQ(colour.rgba.b, c.b);
        EXPECT_EQ(colour.rgba.a, 255);
      }
    }
  }
  // Other layouts, and text files, give no colours.
  const std::string bytes = StlBytes::Binary({StlBytes::Facet(0, 0, 0, 1, 0, 0, 0, 1, 0, 0x7C00)});
  twStlWelder::Options options;
  options.colourLayout = 1;
  EXPECT_TRUE(Weld(bytes, options).colours.empty());
  options.colourLayout = 4;
  EXPECT_TRUE(Weld(StlBytes::CadText({StlBytes::Facet(0, 0, 0, 1, 0, 0, 0, 1, 0)}), options).colours.empty());
}

TEST(StlWelderTest, LaterFacetsRecolourSharedVertices)
{
  auto square = Square(1.0f);
  square[0].attribute = 0x7C00;
  square[1].attribute = 0x001F;
  const std::string bytes = StlBytes::Binary(square);
  twStlWelder::Options options;
  options.colourLayout = 4;
  const twStlMesh mesh = Weld(bytes, options);
  ASSERT_EQ(mesh.colours.size(), 4u);
  EXPECT_EQ(mesh.colours[mesh.triangles[0][0]].rgba.b, 248) << "shared: the second facet's colour";
  EXPECT_EQ(mesh.colours[mesh.triangles[0][1]].rgba.r, 248) << "the first facet's own corner";
}

TEST(StlWelderTest, SurvivesDegenerateAndNonFiniteCorners)
{
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    std::vector<StlFacet> facets;
    size_t vertices;
    size_t triangles;
    // Past the parser, which would leave the facets out.
    bool unparsed = false;
  };
  const Case cases[] = {
      {"every corner in one point", {StlBytes::Facet(3, 3, 3, 3, 3, 3, 3, 3, 3), StlBytes::Facet(3, 3, 3, 3, 3, 3, 3, 3, 3)},
       1, 0},
      {"a facet with two equal corners", {StlBytes::Facet(0, 0, 0, 1, 0, 0, 1, 0, 0), StlBytes::Facet(0, 0, 0, 1, 0, 0, 0, 1, 0)},
       3, 1},
      {"NaN corners never merge", {StlBytes::Facet(nan, 0, 0, nan, 0, 0, 0, 1, 0)}, 3, 1, true},
      {"infinite corners never merge", {StlBytes::Facet(inf, 0, 0, inf, 0, 0, -inf, 1, 0)}, 3, 1, true},
      {"huge and tiny together", {StlBytes::Facet(3e38f, 0, 0, -3e38f, 0, 0, 1e-45f, 1e-45f, 0)}, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = StlBytes::Binary(c.facets);
    for (double angle : {0.0, 30.0}) {
      twStlWelder::Options options;
      options.normalAngle = angle;
      const twStlMesh mesh = c.unparsed ? WeldRecords(bytes, options) : Weld(bytes, options);
      EXPECT_EQ(mesh.positions.size(), c.vertices);
      EXPECT_EQ(mesh.triangles.size(), c.triangles);
      for (const twVec3f& n : mesh.normals)
        EXPECT_FALSE(std::isnan(n.x) || std::isnan(n.y) || std::isnan(n.z));
    }
  }
  // The one-point model: its position comes back untouched.
  const std::string point = StlBytes::Binary({StlBytes::Facet(3, 3, 3, 3, 3, 3, 3, 3, 3)});
  const twStlMesh one = Weld(point);
  ASSERT_EQ(one.positions.size(), 1u);
  EXPECT_EQ(one.positions[0], twVec3f(3, 3, 3));
  EXPECT_EQ(twStlWelder::MergeScale(twStlFacets()), 1.0);
}

}  // namespace

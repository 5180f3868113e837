// The map generators of plain meshes on the real kernel with the built
// twImageMgr (tag editor, hole filling and image manager all real): the
// table that turns a requested map into a generator, the kinds read off
// meshes built here, and what the generators draw: vertex colours in an
// atlas tile, a texture carried from corner UVs to vertex UVs, seam and
// wrap copies, the UV length test, displacement values, and a second bake
// of the same mesh.

#include "MeshMapMakerFixture.h"

#include "theCreateMapFunc.h"
#include "twAppearance.h"
#include "twImageImpl.h"
#include "twMeshMapMaker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <vector>

using namespace MeshMapMakerFixtureDetail;

// --- The resolution table ------------------------------------------------------------------------

TEST(MeshMapMakerTable, RequestedMapsResolveByUVKindAndColourKind)
{
  // Rows: requested mode; per UV kind 0..4 the generator for colour kinds
  // 0..4 (-1 none).
  struct Row {
    int requested;
    int byKind[5][5];
  };
  const Row rows[] = {
      {0,
       {{-1, -1, -1, -1, -1},
        {-1, 6, 9, 3, 3},
        {-1, 6, 9, 3, 3},
        {-1, -1, 10, 4, 4},
        {-1, 8, 11, 5, 5}}},
      {1,
       {{-1, -1, -1, -1, -1},
        {-1, 6, 12, 3, 3},
        {-1, 6, 12, 3, 3},
        {-1, -1, 13, 4, 4},
        {-1, 8, -1, 5, 5}}},
      {15,
       {{-1, -1, -1, -1, -1},
        {16, 16, 16, 16, 16},
        {16, 16, 16, 16, 16},
        {17, 17, 17, 17, 17},
        {18, 18, 18, 18, 18}}},
      {23,
       {{-1, -1, -1, -1, -1},
        {-1, -1, -1, -1, -1},
        {-1, -1, -1, -1, -1},
        {23, 23, 23, 23, 23},
        {23, 23, 23, 23, 23}}},
      {49,
       {{-1, -1, -1, -1, -1},
        {50, 50, 50, 50, 50},
        {50, 50, 50, 50, 50},
        {51, 51, 51, 51, 51},
        {52, 52, 52, 52, 52}}},
  };
  for (const Row& row : rows)
    for (int uv = 0; uv < 5; ++uv)
      for (int colour = 0; colour < 5; ++colour)
        EXPECT_EQ(twMeshMapMaker::ResolveMode(row.requested, uv, colour), row.byKind[uv][colour])
            << "requested " << row.requested << ", UV kind " << uv << ", colour kind " << colour;

  // Generator modes asked for directly stand for themselves on a mesh with
  // UVs; the rest, and any mode on a mesh without UVs, give nothing.
  const std::set<int> direct = {2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 16, 17, 18, 25, 50, 51, 52};
  for (int mode = 2; mode <= 60; ++mode) {
    if (mode == 15 || mode == 23 || mode == 49)
      continue;
    for (int uv = 1; uv < 5; ++uv)
      EXPECT_EQ(twMeshMapMaker::ResolveMode(mode, uv, 4), direct.count(mode) ? mode : -1) << mode;
    EXPECT_EQ(twMeshMapMaker::ResolveMode(mode, 0, 4), -1) << mode;
  }
}

// --- Kinds of real meshes ----------------------------------------------------------------------------

TEST_F(MeshMapMakerFixture, KindsAreReadOffTheMeshAndTheColourAttributeIsTheOneFound)
{
  struct Case {
    const char* what;
    std::vector<int> vertexAttributes;
    std::vector<int> faceAttributes;
    int uvKind;
    int colourKind;
    int colourAttribute;  // 0: not looked at
  };
  const Case cases[] = {
      {"nothing", {}, {}, 0, 0, 0},
      {"one layer, colours", {474, 33}, {}, 1, 4, 33},
      {"two layers, second colours", {474, 475, 34}, {}, 2, 3, 34},
      {"both colours: 34 wins", {474, 33, 34}, {}, 1, 3, 34},
      {"layer and set A corners", {474, 33}, {40}, 1, 1, 0},
      {"colour layers first", {474, 33, 355}, {40}, 1, 2, 0},
      {"set A only, colours", {33}, {40}, 3, 4, 33},
      {"set A and B: B", {33}, {40, 41}, 4, 1, 0},
      {"set B only", {33}, {41}, 4, 4, 33},
  };
  int index = 1;
  for (const Case& c : cases) {
    twTriMesh* mesh = Grid(index, 2);
    for (int id : c.vertexAttributes)
      mesh->GetPointSetSlot(0)->CreateAttribute(id);
    for (int id : c.faceAttributes)
      mesh->GetTriSet()->CreateAttribute(id);
    twMeshMapMaker maker(App());
    const int uvKind = maker.GetUVKind(index);
    EXPECT_EQ(uvKind, c.uvKind) << c.what;
    EXPECT_EQ(maker.GetColorKind(index, uvKind), c.colourKind) << c.what;
    if (c.colourAttribute) {
      EXPECT_EQ(maker.ColorAttribute(), c.colourAttribute) << c.what;
    }
    ++index;
  }
  twMeshMapMaker maker(App());
  EXPECT_EQ(maker.GetUVKind(99), 0) << "no mesh";
  EXPECT_EQ(maker.CreateMeshMap(99, 0, 8, 8, Folder(), "x", false, true, 0.0f), -1);
}

TEST_F(MeshMapMakerFixture, RefusedRequestsMakeNoImage)
{
  twTriMesh* mesh = Grid(1, 4);
  AddVertexUVs(mesh, 474);
  Paint(mesh, 33, 0xFF102030u);
  const int before = ImageCount();
  twMeshMapMaker maker(App());
  EXPECT_EQ(maker.CreateMeshMap(1, 0, 0, 8, Folder(), "m", false, true, 0.0f), -1) << "width 0";
  EXPECT_EQ(maker.CreateMeshMap(1, 0, 8, 16001, Folder(), "m", false, true, 0.0f), -1) << "too high";
  EXPECT_EQ(maker.CreateMeshMap(1, 23, 8, 8, Folder(), "m", false, true, 0.0f), -1) << "displacement on UV kind 1";
  EXPECT_EQ(maker.CreateMeshMap(1, 17, 8, 8, Folder(), "m", false, true, 0.0f), -1) << "no set A";
  EXPECT_EQ(maker.CreateMeshMap(1, 7, 8, 8, Folder(), "m", false, true, 0.0f), -1) << "no such mode";
  EXPECT_EQ(maker.CreateMeshMap(1, 12, 8, 8, Folder(), "m", false, true, 0.0f), -1) << "no colour layer";
  EXPECT_EQ(ImageCount(), before);
}

// --- Vertex colours ----------------------------------------------------------------------------------

TEST_F(MeshMapMakerFixture, AColourMapOfOneLayerIsOneTilePlacedByTheLayerAndBoundToIt)
{
  twTriMesh* mesh = Grid(1, 8);
  AddVertexUVs(mesh, 474);
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  const float scale[2] = {0.5f, 0.25f};
  const float offset[2] = {0.25f, 0.5f};
  vertices->SetLayerScale(474, scale);
  vertices->SetLayerOffset(474, offset);
  Paint(mesh, 33, 0xFF3264C8u);

  twMeshMapMaker maker(App());
  const int colour = maker.CreateMeshMap(1, 0, 64, 64, Folder(), "c_", false, true, 0.0f);
  ASSERT_NE(colour, -1);
  EXPECT_EQ(vertices->GetLayerTextureId(474), colour);
  const std::vector<uint32_t> words = Words(colour);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const bool inTile = x >= 16 && x < 48 && y >= 32 && y < 48;
      ASSERT_EQ(words[size_t(y) * 64 + x], inTile ? 0xFF3264C8u : 0u) << x << ", " << y;
    }
  // Published under the prefix and the mesh index.
  EXPECT_EQ(NameOf(colour), L"c_1");

  // A layer map of the same mesh is the same generator.
  twMeshMapMaker second(App());
  const int layer = second.CreateMeshMap(1, 1, 64, 64, Folder(), "l_", false, true, 0.0f);
  ASSERT_NE(layer, -1);
  EXPECT_EQ(Words(layer), words);
}

TEST_F(MeshMapMakerFixture, ColourKind3ReadsTheColoursOfAttribute34)
{
  twTriMesh* mesh = Grid(1, 4);
  AddVertexUVs(mesh, 474);
  Paint(mesh, 34, 0xFF0A141Eu);
  twMeshMapMaker maker(App());
  const int map = maker.CreateMeshMap(1, 0, 16, 16, Folder(), "k", false, true, 0.0f);
  ASSERT_NE(map, -1);
  for (uint32_t word : Words(map))
    ASSERT_EQ(word, 0xFF0A141Eu);
}

TEST_F(MeshMapMakerFixture, CornerIndicesOutsideTheUVSetLeaveTheirFacesOut)
{
  twTriMesh* mesh = Grid(1, 4);
  AddCornerUVs(mesh, SetB);
  Paint(mesh, 33, 0xFF00FF00u);
  twTriSet* faces = mesh->GetTriSet();
  // The texture-coordinate task leaves -1 behind; a file may hold anything.
  twLong3 broken = *faces->GetValueLong3(41, 0);
  broken[1] = -1;
  faces->SetValueLong3(41, 0, broken);
  broken = *faces->GetValueLong3(41, 1);
  broken[2] = 1 << 28;
  faces->SetValueLong3(41, 1, broken);

  twMeshMapMaker maker(App());
  const int map = maker.CreateMeshMap(1, 5, 32, 32, Folder(), "b", false, true, 0.0f);
  ASSERT_NE(map, -1);
  const std::vector<uint32_t> words = Words(map);
  // Faces 0 and 1 are the first cell, (0..0.25, 0..0.25): nothing there.
  EXPECT_EQ(words[size_t(3) * 32 + 3], 0u);
  EXPECT_EQ(words[size_t(20) * 32 + 20], 0xFF00FF00u);
  EXPECT_EQ(mesh->GetExtraPointSetB()->GetLayerTextureId(474), map);
}

// --- Faces tested before drawing -----------------------------------------------------------------

TEST_F(MeshMapMakerFixture, AFaceWithALongUVEdgeIsLeftOutOnlyUnderALimit)
{
  Triangle(1, {{0.3f, 0.3f}, {0.5f, 0.3f}, {0.4f, 0.45f}});
  for (const auto& [limit, drawn] : std::vector<std::pair<float, bool>>{{0.1f, false}, {0.0f, true}, {0.3f, true}}) {
    twMeshMapMaker maker(App());
    const int map = maker.CreateMeshMap(1, 50, 40, 40, Folder(), "o", false, true, limit);
    ASSERT_NE(map, -1);
    size_t covered = 0;
    for (uint32_t word : Words(map))
      covered += word != 0 ? 1 : 0;
    EXPECT_EQ(covered > 0, drawn) << "limit " << limit;
  }
}

TEST(MeshMapMakerCopies, SeamFacesAndWrapCopies)
{
  using Tri = twMeshMapMaker::UVTriangle;
  auto tri = [](std::array<float, 3> u, std::array<float, 3> v) {
    Tri t;
    for (int k = 0; k < 3; ++k) {
      t.u[k] = u[k];
      t.v[k] = v[k];
    }
    return t;
  };
  const float half[4] = {0.0f, 0.0f, 0.5f, 1.0f};
  const float quarter[4] = {0.0f, 0.0f, 0.5f, 0.5f};
  // u spreads over 0.4, more than half the rectangle's width; v over 0.4,
  // less than half its height.
  const Tri seam = tri({0.05f, 0.45f, 0.05f}, {0.3f, 0.5f, 0.7f});
  const Tri first = tri({0.55f, 0.45f, 0.55f}, {0.3f, 0.5f, 0.7f});
  const Tri second = tri({0.05f, -0.05f, 0.05f}, {0.3f, 0.5f, 0.7f});
  const Tri firstRight = tri({1.05f, 0.95f, 1.05f}, {0.3f, 0.5f, 0.7f});
  // Long in u (0.4) but short once moved across the seam.
  const Tri flat = tri({0.05f, 0.45f, 0.05f}, {0.5f, 0.5f, 0.55f});
  const Tri flatFirst = tri({0.55f, 0.45f, 0.55f}, {0.5f, 0.5f, 0.55f});
  const Tri corner = tri({0.52f, 0.6f, 0.52f}, {0.52f, 0.56f, 0.6f});
  auto moved = [](const Tri& t, float du, float dv) {
    Tri m = t;
    for (int k = 0; k < 3; ++k) {
      m.u[k] += du;
      m.v[k] += dv;
    }
    return m;
  };
  struct Case {
    const char* what;
    int mode;
    bool seamFace;
    bool wrap;
    const float* rectangle;
    float limit;
    Tri face;
    std::vector<Tri> expected;
  };
  const Case cases[] = {
      {"seam face: both sides, the first repeated across the map", 2, true, true, half, 0.0f, seam,
       {first, second, firstRight, second}},
      {"mode 6 draws the first copy only", 6, true, true, half, 0.0f, seam, {first}},
      {"an outline ignores seams and wrapping", 50, true, true, half, 0.0f, seam, {seam}},
      {"no wrapping: a seam face is left out", 2, true, false, half, 0.0f, seam, {}},
      {"no wrapping: blends draw it where it lies", 9, true, false, half, 0.0f, seam, {seam}},
      {"the unit square wraps nothing", 2, false, true, nullptr, 0.0f, corner, {corner}},
      {"a quarter: copies that touch the map", 3, false, true, quarter, 0.0f, corner,
       {corner, moved(corner, -0.5f, -0.5f), moved(corner, -0.5f, 0.0f), moved(corner, 0.0f, -0.5f)}},
      {"vertex colours test the length before moving", 2, true, true, half, 0.15f, flat, {}},
      {"mode 6 tests it after moving", 6, true, true, half, 0.15f, flat, {flatFirst}},
      {"blends test before and after", 12, true, true, half, 0.15f, flat, {}},
      {"a long face is left out", 16, false, true, nullptr, 0.1f, tri({0.3f, 0.5f, 0.4f}, {0.3f, 0.3f, 0.35f}), {}},
  };
  for (const Case& c : cases) {
    std::vector<Tri> got = twMeshMapMaker::FaceCopies(c.mode, c.seamFace, c.wrap, c.rectangle, c.limit, c.face);
    ASSERT_EQ(got.size(), c.expected.size()) << c.what;
    // Order aside: each expected copy drawn once.
    std::vector<bool> used(got.size(), false);
    for (const Tri& e : c.expected) {
      bool found = false;
      for (size_t i = 0; i < got.size() && !found; ++i) {
        bool same = !used[i];
        for (int k = 0; k < 3 && same; ++k)
          same = std::fabs(got[i].u[k] - e.u[k]) < 1e-6f && std::fabs(got[i].v[k] - e.v[k]) < 1e-6f;
        if (same)
          used[i] = found = true;
      }
      EXPECT_TRUE(found) << c.what << ": copy at u " << e.u[0] << ", " << e.u[1] << ", " << e.u[2];
    }
  }
}

TEST_F(MeshMapMakerFixture, ASeamFaceWithoutWrappingLeavesTheMapEmpty)
{
  twTriMesh* mesh = Triangle(1, {{0.05f, 0.4f}, {0.45f, 0.15f}, {0.05f, 0.6f}});
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  const float rectangle[4] = {0.0f, 0.0f, 0.5f, 1.0f};
  vertices->SetLayerValue(474, 1);
  vertices->SetLayerRange(474, rectangle);
  mesh->GetTriSet()->SetElementFlagBit(0, 5);
  Paint(mesh, 33, 0xFF808080u);
  for (const bool wrap : {false, true}) {
    twMeshMapMaker maker(App());
    const int map = maker.CreateMeshMap(1, 2, 64, 64, Folder(), "s", false, wrap, 0.0f);
    ASSERT_NE(map, -1);
    size_t drawn = 0;
    for (uint32_t word : Words(map))
      drawn += word != 0 ? 1 : 0;
    EXPECT_EQ(drawn > 0, wrap) << "wrap " << wrap;
  }
}

// The hole filling that follows these generators spreads drawn pixels up
// and to the right without bound, but only ten pixels down and to the
// left: the pixel checked lies where only the copy named can put colour.
TEST_F(MeshMapMakerFixture, AFaceOfASmallRectangleIsRepeatedAcrossTheMap)
{
  constexpr int kMap = 400;
  // In the rectangle's upper right; the diagonal copy lands lower left.
  twTriMesh* mesh = Triangle(1, {{0.52f, 0.52f}, {0.6f, 0.56f}, {0.52f, 0.6f}});
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  const float rectangle[4] = {0.0f, 0.0f, 0.5f, 0.5f};
  vertices->SetLayerValue(474, 1);
  vertices->SetLayerRange(474, rectangle);
  Paint(mesh, 33, 0xFF406080u);
  const size_t lowerLeft = size_t(0.06f * kMap) * kMap + size_t(0.045f * kMap);
  for (const bool wrap : {true, false}) {
    twMeshMapMaker maker(App());
    const int map = maker.CreateMeshMap(1, 2, kMap, kMap, Folder(), "w", false, wrap, 0.0f);
    ASSERT_NE(map, -1);
    EXPECT_EQ(Words(map)[lowerLeft], wrap ? 0xFF406080u : 0u) << "wrap " << wrap;
  }
}

// Large maps are drawn in horizontal bands on threads: the maps are the
// ones drawn in one pass, bit for bit, for every generator that bands its
// drawing (colour with holes filled, normals, outline, and a layer's
// rectangle with seam and wrap copies), on uneven bands too.
TEST_F(MeshMapMakerFixture, MapsDrawnInBandsAreTheMapsDrawnInOnePass)
{
  // 4,608 faces on a bumpy grid whose UVs wobble past the unit square's
  // edges, with colours that change from vertex to vertex.
  twTriMesh* mesh = Grid(1, 48);
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  vertices->CreateAttribute(474);
  vertices->CreateAttribute(33);
  for (int v = 0; v < vertices->GetNumElements(); ++v) {
    const twVec3f p = *vertices->GetPoint(v);
    vertices->SetPointXYZ(v, p.x, p.y, 0.08f * std::sin(7.0f * p.x) * std::cos(5.0f * p.y));
    vertices->SetValueVec2f(474, v, twVec2f(1.02f * p.x - 0.01f + 0.015f * std::sin(9.0f * p.y),
                                            1.03f * p.y - 0.02f + 0.015f * std::sin(11.0f * p.x)));
    TData32 colour;
    colour.word = 0xFF000000u | uint32_t(v * 37 % 256) | uint32_t(v * 11 % 256) << 8 | uint32_t(v % 256) << 16;
    vertices->SetValueTData32(33, v, colour);
  }
  mesh->UpdateNormals(false, false, false);
  ASSERT_TRUE(vertices->HasNormals(0));

  const auto bake = [&](int mode, int threads) {
    twImageImpl::SetRasterThreads(threads);
    twMeshMapMaker maker(App());
    const int map = maker.CreateMeshMap(1, mode, 640, 601, Folder(), "b", false, true, 0.0f);
    twImageImpl::SetRasterThreads(twImageImpl::kMaxRasterThreads);
    return map == -1 ? std::vector<uint32_t>{} : Words(map);
  };
  const auto compare = [&](int mode, const char* what) {
    SCOPED_TRACE(what);
    const std::vector<uint32_t> onePass = bake(mode, 1);
    ASSERT_FALSE(onePass.empty());
    EXPECT_EQ(bake(mode, 3), onePass);
    EXPECT_EQ(bake(mode, twImageImpl::kMaxRasterThreads), onePass);
  };
  compare(0, "colour");
  compare(15, "normal");
  compare(49, "outline");

  // The left half of the map as the layer's rectangle: the left half of
  // the grid squeezed into its left half, the right half moved past it, so
  // that the middle faces straddle it; every fifth face tagged a seam face.
  const float rectangle[4] = {0.0f, 0.0f, 0.5f, 1.0f};
  vertices->SetLayerValue(474, 1);
  vertices->SetLayerRange(474, rectangle);
  for (int v = 0; v < vertices->GetNumElements(); ++v) {
    const twVec2f uv = *vertices->GetValueVec2f(474, v);
    vertices->SetValueVec2f(474, v, twVec2f(0.5f * uv.x + (uv.x > 0.5f ? 0.25f : 0.0f), uv.y));
  }
  twTriSet* faces = mesh->GetTriSet();
  for (int f = 0; f < faces->GetNumElements(); f += 5)
    faces->SetElementFlagBit(f, 5);
  compare(2, "seam and wrap copies");
}

// --- Textures carried over ------------------------------------------------------------------------

TEST_F(MeshMapMakerFixture, ACheckerboardCarriedToVertexUVsReappearsAtTheMappedPixels)
{
  constexpr int kSource = 64;
  constexpr int kCell = 8;
  constexpr int kMap = 128;
  twTriMesh* mesh = Grid(1, 16);
  // Set A holds the grid's own (a, b); the vertex layer places the grid in
  // the middle 80 % of the map.
  AddCornerUVs(mesh, SetA);
  AddVertexUVs(mesh, 474, 0.1f, 0.8f);
  const int checker = Checkerboard(kSource, kCell);
  mesh->GetExtraPointSetA()->SetLayerTextureId(352, checker);
  const std::vector<uint32_t> source = Words(checker);

  twMeshMapMaker maker(App());
  const int map = maker.CreateMeshMap(1, 0, kMap, kMap, Folder(), "t", false, true, 0.0f);
  ASSERT_NE(map, -1);
  EXPECT_EQ(mesh->GetPointSetSlot(0)->GetLayerTextureId(474), map);
  EXPECT_TRUE(Images()->HasImage(checker)) << "the source stays";
  const std::vector<uint32_t> words = Words(map);
  size_t compared = 0, equal = 0;
  for (int y = 0; y < kMap; ++y)
    for (int x = 0; x < kMap; ++x) {
      const float a = ((x + 0.5f) / kMap - 0.1f) / 0.8f;
      const float b = ((y + 0.5f) / kMap - 0.1f) / 0.8f;
      if (a < 0.02f || a > 0.98f || b < 0.02f || b > 0.98f)
        continue;
      const float sx = a * (kSource - 1);
      const float sy = b * (kSource - 1);
      // Away from the cells' edges by more than a map pixel in source units.
      const float margin = 1.5f * kSource / (0.8f * kMap);
      auto nearEdge = [&](float s) {
        const float r = std::fmod(s + 0.5f, float(kCell));
        return r < margin || r > kCell - margin;
      };
      if (nearEdge(sx) || nearEdge(sy))
        continue;
      ++compared;
      const uint32_t expected = source[size_t(std::lround(sy)) * kSource + size_t(std::lround(sx))];
      equal += words[size_t(y) * kMap + x] == expected ? 1 : 0;
    }
  ASSERT_GT(compared, 1000u);
  EXPECT_GE(double(equal), 0.99 * double(compared)) << equal << " of " << compared;
}

TEST_F(MeshMapMakerFixture, SourceCoordinatesBelowZeroAreSampledAtTheirDistanceFromIt)
{
  // Set A at (-a, -b) samples where (a, b) does: the same map (a and b
  // below 1, which would wrap to 0).
  std::vector<uint32_t> maps[2];
  for (int negated = 0; negated < 2; ++negated) {
    twTriMesh* mesh = Grid(1 + negated, 16);
    AddCornerUVs(mesh, SetA);
    AddVertexUVs(mesh, 474);
    twPointSet* setA = mesh->GetExtraPointSetA();
    const float scale = negated ? -0.9f : 0.9f;
    for (int k = 0; k < setA->GetNumElements(); ++k) {
      const twVec2f uv = *setA->GetValueVec2f(352, k);
      setA->SetValueVec2f(352, k, twVec2f(scale * uv.x, scale * uv.y));
    }
    setA->SetLayerTextureId(352, Checkerboard(64, 8));
    twMeshMapMaker maker(App());
    const int map = maker.CreateMeshMap(1 + negated, 6, 64, 64, Folder(), "w", false, true, 0.0f);
    ASSERT_NE(map, -1);
    maps[negated] = Words(map);
  }
  size_t equal = 0;
  for (size_t i = 0; i < maps[0].size(); ++i)
    equal += maps[0][i] == maps[1][i] ? 1 : 0;
  EXPECT_GE(double(equal), 0.99 * double(maps[0].size()));
}

TEST_F(MeshMapMakerFixture, SetBTakesTheSelectedImageWhenTheMeshHasNoTexture)
{
  twTriMesh* mesh = Grid(1, 8);
  AddCornerUVs(mesh, SetA);
  AddCornerUVs(mesh, SetB);
  const int red = Solid(4, 4, 0xFF0000FFu);
  Images()->SelectObject(red, false);
  twMeshMapMaker maker(App());
  // UV kind 4 with set A corners: colour kind 1, generator 8.
  const int map = maker.CreateMeshMap(1, 0, 16, 16, Folder(), "b", false, true, 0.1f);
  ASSERT_NE(map, -1);
  EXPECT_EQ(mesh->GetExtraPointSetA()->GetLayerTextureId(352), red) << "the source found is kept on set A";
  EXPECT_EQ(mesh->GetExtraPointSetB()->GetLayerTextureId(474), map);
  for (uint32_t word : Words(map))
    ASSERT_EQ(word, 0xFF0000FFu) << "no length test for this generator";
}

TEST_F(MeshMapMakerFixture, ASecondBakeReplacesTheFirstMapAndKeepsTheSource)
{
  // Faces small enough for the functor's UV length limit of 0.1.
  twTriMesh* mesh = Grid(1, 16);
  AddCornerUVs(mesh, SetA);
  AddVertexUVs(mesh, 474, 0.1f, 0.8f);
  const int checker = Checkerboard(32, 4);
  mesh->GetExtraPointSetA()->SetLayerTextureId(352, checker);

  theCreateMapFunc bake;
  bake.app = App();
  bake.mode = 0;
  bake.width = bake.height = 32;
  bake.folder = Folder();
  bake.prefix = "bake_";
  bake.Apply(1);
  EXPECT_FALSE(bake.failed);
  const int first = mesh->GetAppearance()->GetTextureId(0);
  ASSERT_NE(first, -1);
  EXPECT_EQ(mesh->GetPointSetSlot(0)->GetLayerTextureId(474), first);
  const int count = ImageCount();
  const std::vector<uint32_t> firstWords = Words(first);

  bake.Apply(1);
  const int second = mesh->GetAppearance()->GetTextureId(0);
  ASSERT_NE(second, -1);
  EXPECT_EQ(mesh->GetPointSetSlot(0)->GetLayerTextureId(474), second);
  EXPECT_EQ(ImageCount(), count) << "the first map went with the second";
  EXPECT_TRUE(Images()->HasImage(checker));
  EXPECT_EQ(Words(second), firstWords);
}

TEST_F(MeshMapMakerFixture, AMapDrawnFromTheMeshTextureKeepsItsSource)
{
  // No image on set A: the source is texture 0 of the mesh, which the
  // colour map then takes over.
  twTriMesh* mesh = Grid(1, 16);
  AddCornerUVs(mesh, SetA);
  AddVertexUVs(mesh, 474, 0.1f, 0.8f);
  const int checker = Checkerboard(32, 4);
  mesh->GetAppearance()->SetTextureId(0, checker);
  const std::vector<uint32_t> checkerWords = Words(checker);

  theCreateMapFunc bake;
  bake.app = App();
  bake.mode = 0;
  bake.width = bake.height = 32;
  bake.folder = Folder();
  bake.prefix = "tex_";
  bake.Apply(1);
  const int first = mesh->GetAppearance()->GetTextureId(0);
  ASSERT_NE(first, checker);
  ASSERT_TRUE(Images()->HasImage(checker)) << "the source of the bake";
  EXPECT_EQ(Words(checker), checkerWords);

  // Baked again, the first map is the source now: it is read, not deleted.
  bake.Apply(1);
  const int second = mesh->GetAppearance()->GetTextureId(0);
  ASSERT_NE(second, first);
  ASSERT_TRUE(Images()->HasImage(first));
  size_t drawn = 0;
  for (uint32_t word : Words(second))
    drawn += word != 0 ? 1 : 0;
  EXPECT_GT(drawn, 0u);
}

// --- Other generators ------------------------------------------------------------------------------

TEST_F(MeshMapMakerFixture, DisplacementValuesAreDrawnAsFloatsThroughTheCornerUVs)
{
  twTriMesh* mesh = Grid(1, 4);
  AddCornerUVs(mesh, SetB);
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  vertices->CreateAttribute(50);
  for (int v = 0; v < vertices->GetNumElements(); ++v)
    vertices->SetValueFloat(50, v, -2.5f);
  twMeshMapMaker maker(App());
  const int map = maker.CreateMeshMap(1, 23, 16, 16, Folder(), "d", false, true, 0.0f);
  ASSERT_NE(map, -1);
  EXPECT_TRUE(Images()->GetImage(map)->IsFloatMode());
  for (float value : Floats(map))
    ASSERT_FLOAT_EQ(value, -2.5f);
  vertices->DeleteAttribute(50);
  twMeshMapMaker without(App());
  EXPECT_EQ(without.CreateMeshMap(1, 23, 16, 16, Folder(), "d", false, true, 0.0f), -1) << "no values";
}

TEST_F(MeshMapMakerFixture, NormalsAreEncodedPerComponent)
{
  twTriMesh* mesh = Grid(1, 4);
  AddCornerUVs(mesh, SetA);
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  vertices->CreateAttribute(58);
  const twVec3f up(0.0f, 0.0f, 1.0f);
  for (int v = 0; v < vertices->GetNumElements(); ++v)
    vertices->SetNormal(v, &up);
  twMeshMapMaker maker(App());
  const int map = maker.CreateMeshMap(1, 15, 16, 16, Folder(), "n", false, true, 0.0f);
  ASSERT_NE(map, -1);
  // (0, 0, 1) -> 127, 127, 255.
  for (uint32_t word : Words(map))
    ASSERT_EQ(word, 0xFFFF7F7Fu);
}

TEST_F(MeshMapMakerFixture, ColourLayersBlendByTheirWeights)
{
  twTriMesh* mesh = Grid(1, 4);
  AddCornerUVs(mesh, SetA);
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  // Two layers over the whole face, one white, one black; weights 1 and 3.
  const int white = Solid(4, 4, 0xFFFFFFFFu);
  const int black = Solid(4, 4, 0xFF000000u);
  for (const auto& [layer, image, weight] : std::vector<std::tuple<int, int, int>>{{353, white, 51}, {354, black, 153}}) {
    vertices->CreateAttribute(layer);
    vertices->CreateAttribute(layer + 61);
    for (int v = 0; v < vertices->GetNumElements(); ++v) {
      vertices->SetValueVec2f(layer, v, twVec2f(0.5f, 0.5f));
      vertices->SetValueUChar(layer + 61, v, static_cast<uint8_t>(weight));
    }
    vertices->SetLayerTextureId(layer, image);
  }
  twMeshMapMaker maker(App());
  const int map = maker.CreateMeshMap(1, 0, 16, 16, Folder(), "blend", false, true, 0.0f);
  ASSERT_NE(map, -1);
  EXPECT_EQ(maker.ColorLayers(), (std::vector<int>{353, 354}));
  // (0.2 x 255 + 0.6 x 0) / 0.8 = 63.75.
  for (uint32_t word : Words(map))
    ASSERT_EQ(word, 0xFF3F3F3Fu);
  EXPECT_EQ(mesh->GetExtraPointSetA()->GetLayerTextureId(352), map);
  EXPECT_TRUE(Images()->HasImage(white));
  EXPECT_TRUE(Images()->HasImage(black));
}

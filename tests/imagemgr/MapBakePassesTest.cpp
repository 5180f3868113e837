// The constrained-point passes and fillers of map baking as the baking task
// runs them: control meshes drawn in their UV layout into the base file,
// each covered pixel projected onto the base mesh, then colours, normals
// and displacements read back from the base mesh's points.  Scenes are
// height-field grids over the unit square with UVs u = x, v = y, so a map
// pixel (i, j) shows the base surface near x = (i + 0.5) / 32,
// y = (j + 0.5) / 32.

#include "MapBakeScene.h"
#include "tw2DImageMgr.h"
#include "twAppearance.h"
#include "twImage.h"
#include "twPointMgr.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace MapBakePassesTestDetail {

constexpr int kControl = 2;
constexpr int kSize = 32;

// Red = 255 x, green = 255 y: a colour the base mesh interpolates linearly.
uint32_t Ramp(const twVec3f& p)
{
  const auto byte = [](float v) { return uint32_t(std::lround(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255.0f)); };
  return byte(p.x) | byte(p.y) << 8 | 0xFF000000u;
}

std::vector<uint32_t> Words(twImage* image)
{
  std::vector<uint32_t> words(size_t(image->GetWidth()) * size_t(image->GetHeight()));
  std::memcpy(words.data(), image->GetPixels(), words.size() * 4);
  return words;
}

}  // namespace MapBakePassesTestDetail

using namespace MapBakePassesTestDetail;

class MapBakePassesTest : public MapBakeScene {
protected:
  // A bumpy base grid with the colour ramp and a coarse control grid over
  // it, selected; vertex UVs are the caller's.
  twTriMesh* ColouredScene(int controlQuads = 4)
  {
    twTriMesh* base = Grid(kBase, 24, 1.0f, Bumps, kMeshes, false);
    EXPECT_NE(base, nullptr);
    Colours(base, Ramp);
    twTriMesh* control = Grid(kControl, controlQuads, 1.0f, Bumps, kControlMeshes, true);
    EXPECT_NE(control, nullptr);
    Constrain(control, kBase);
    return control;
  }
  bool ColourBake()
  {
    return Bake([](Record& r) {
      r.autoSyncLOD = false;
      r.uvLayoutMap = false;
    });
  }
  twImage* Map(const wchar_t* name)
  {
    const int id = Images()->FindImageByPath(name);
    return id == -1 ? nullptr : Images()->GetImage(id);
  }
  // Pixels whose alpha is not 0.
  static int Covered(const std::vector<uint32_t>& words)
  {
    int n = 0;
    for (uint32_t w : words)
      n += (w >> 24) != 0;
    return n;
  }
};

TEST_F(MapBakePassesTest, ColourMapShowsTheBaseColourUnderEveryPixelAndBecomesTheTexture)
{
  twTriMesh* control = ColouredScene();
  ASSERT_NO_FATAL_FAILURE(VertexUVs(control, 1.0f));
  ASSERT_TRUE(ColourBake());
  const int id = Images()->FindImageByPath(L"x_color_map");
  ASSERT_NE(id, -1);
  const std::vector<uint32_t> words = Words(Images()->GetImage(id));
  // The rim's projections may leave the base; the rest is covered.
  for (int j = 1; j < kSize - 1; ++j)
    for (int i = 1; i < kSize - 1; ++i) {
      const uint32_t w = words[size_t(j) * kSize + size_t(i)];
      ASSERT_NE(w >> 24, 0u) << "pixel " << i << ", " << j << " is covered";
      // The projection lands near the pixel's point; the ramp rises 8 per
      // pixel.
      EXPECT_NEAR(double(w & 0xFF), 255.0 * (i + 0.5) / kSize, 6.0) << i << ", " << j;
      EXPECT_NEAR(double((w >> 8) & 0xFF), 255.0 * (j + 0.5) / kSize, 6.0) << i << ", " << j;
    }
  EXPECT_EQ(control->GetAppearance()->GetTextureId(0), id);
  EXPECT_EQ(control->GetPointSetSlot(0)->GetLayerTextureId(474), id);
}

// UV kinds: one vertex layer, several (drawn with 474 only), corner UVs of
// set A (not drawn) and of set B (drawn, also when set A is there), none.
TEST_F(MapBakePassesTest, EachUVKindIsDrawnThroughItsOwnCoordinates)
{
  enum Kind { kNone, kOneLayer, kTwoLayers, kSetA, kSetB };
  // Covered pixels of the 32 x 32 map: all, or the lower left quarter, but for
  // the rim, where a projection may leave the base.
  struct Row {
    Kind kind;
    int least;
    int most;
    bool bound;
  };
  const int all = kSize * kSize, inner = (kSize - 2) * (kSize - 2);
  const Row rows[] = {{kNone, 0, 0, false},
                      {kOneLayer, inner, all, true},
                      {kTwoLayers, (kSize / 2 - 1) * (kSize / 2 - 1), all / 4, true},
                      {kSetA, 0, 0, false},
                      {kSetB, inner, all, true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(int(row.kind));
    host.Meshes()->ClearSelection();
    for (int index : {kBase, kControl})
      if (host.Meshes()->GetMesh(index))
        host.Meshes()->DeleteObject(index, false);
    for (int id = Images()->FindImageByPath(L"x_color_map"); id != -1; id = Images()->FindImageByPath(L"x_color_map"))
      Images()->DeleteObject(id, false);
    twTriMesh* control = ColouredScene();
    twPointSet* vertices = control->GetPointSetSlot(0);
    twTriSet* faces = control->GetTriSet();
    if (row.kind == kOneLayer)
      VertexUVs(control, 1.0f);
    if (row.kind == kTwoLayers) {
      // Layer 474 over the lower left quarter, 475 over the whole map.
      VertexUVs(control, 2.0f, 474);
      VertexUVs(control, 1.0f, 475);
    }
    if (row.kind == kSetA || row.kind == kSetB) {
      twPointSet* uvs = host.Points()->CreatePointSet(twPointSetRequest{40, kMeshes, nullptr, nullptr});
      ASSERT_NE(uvs, nullptr);
      uvs->SetNumElements(uint32_t(vertices->GetNumElements()));
      const int uvAttribute = row.kind == kSetA ? 352 : 474;
      ASSERT_TRUE(uvs->CreateAttribute(uvAttribute));
      for (int i = 0; i < vertices->GetNumElements(); ++i) {
        const twVec3f p = *vertices->GetPoint(i);
        uvs->SetValueVec2f(uvAttribute, i, twVec2f(p.x, p.y));
      }
      ASSERT_TRUE(faces->CreateAttribute(40));
      if (row.kind == kSetA)
        control->SetExtraPointSetA(40);
      else {
        ASSERT_TRUE(faces->CreateAttribute(41));
        control->SetExtraPointSetB(40);
      }
      for (int corners : row.kind == kSetA ? std::vector<int>{40} : std::vector<int>{40, 41}) {
        int32_t* table = faces->GetAttributeArrayLong(corners);
        ASSERT_NE(table, nullptr);
        for (int f = 0; f < faces->GetNumElements(); ++f)
          for (int c = 0; c < 3; ++c)
            table[3 * f + c] = faces->GetFaceVertices(f)[c];
      }
    }
    ASSERT_TRUE(ColourBake());
    twImage* map = Map(L"x_color_map");
    ASSERT_NE(map, nullptr);
    const int covered = Covered(Words(map));
    EXPECT_GE(covered, row.least);
    EXPECT_LE(covered, row.most);
    EXPECT_EQ(control->GetAppearance()->GetTextureId(0) != -1, row.bound);
  }
}

// Faces the texture-coordinate task could not place: a -1 coordinate of a
// vertex layer, a corner index outside set B, a -1 coordinate in set B.
// None is drawn; the rest of the map is.
TEST_F(MapBakePassesTest, FacesWithoutUsableCoordinatesLeaveTheirPixelsEmpty)
{
  for (int variant = 0; variant < 3; ++variant) {
    SCOPED_TRACE(variant);
    host.Meshes()->ClearSelection();
    for (int index : {kBase, kControl})
      if (host.Meshes()->GetMesh(index))
        host.Meshes()->DeleteObject(index, false);
    twTriMesh* control = ColouredScene(2);
    twPointSet* vertices = control->GetPointSetSlot(0);
    twTriSet* faces = control->GetTriSet();
    // Vertex 0 is the corner (0, 0): the faces touching it cover the
    // lower left quad of the 2 x 2 grid.
    if (variant == 0) {
      VertexUVs(control, 1.0f);
      vertices->SetValueVec2f(474, 0, twVec2f(-1.0f, 0.0f));
    } else {
      twPointSet* uvs = host.Points()->CreatePointSet(twPointSetRequest{41, kMeshes, nullptr, nullptr});
      uvs->SetNumElements(uint32_t(vertices->GetNumElements()));
      ASSERT_TRUE(uvs->CreateAttribute(474));
      for (int i = 0; i < vertices->GetNumElements(); ++i) {
        const twVec3f p = *vertices->GetPoint(i);
        uvs->SetValueVec2f(474, i, twVec2f(p.x, p.y));
      }
      control->SetExtraPointSetB(41);
      ASSERT_TRUE(faces->CreateAttribute(41));
      int32_t* table = faces->GetAttributeArrayLong(41);
      for (int f = 0; f < faces->GetNumElements(); ++f)
        for (int c = 0; c < 3; ++c) {
          const int v = faces->GetFaceVertices(f)[c];
          table[3 * f + c] = v == 0 && variant == 1 ? 1000000 : v;
        }
      if (variant == 2)
        uvs->SetValueVec2f(474, 0, twVec2f(0.0f, -1.0f));
    }
    ASSERT_TRUE(ColourBake());
    twImage* map = Map(L"x_color_map");
    ASSERT_NE(map, nullptr);
    const std::vector<uint32_t> words = Words(map);
    // The lower left quad's inner pixels stay empty, the upper right
    // quad's are drawn.
    for (int j = 2; j < kSize / 2 - 2; ++j)
      for (int i = 2; i < kSize / 2 - 2; ++i)
        EXPECT_EQ(words[size_t(j) * kSize + size_t(i)], 0u) << i << ", " << j;
    for (int j = kSize / 2; j < kSize; ++j)
      for (int i = kSize / 2; i < kSize; ++i)
        EXPECT_NE(words[size_t(j) * kSize + size_t(i)] >> 24, 0u) << i << ", " << j;
  }
}

// A cap of the unit sphere as a height field: its normal map matches the
// sphere's normals at the pixels' points within 2 degrees.
TEST_F(MapBakePassesTest, NormalMapOfASphereFollowsTheAnalyticNormals)
{
  const auto sphere = [](float x, float y) {
    const float u = x - 0.5f, v = y - 0.5f;
    return std::sqrt(1.0f - u * u - v * v);
  };
  ASSERT_NE(Grid(kBase, 48, 1.0f, sphere, kMeshes, false), nullptr);
  twTriMesh* control = Grid(kControl, 6, 1.0f, sphere, kControlMeshes, true);
  ASSERT_NE(control, nullptr);
  Constrain(control, kBase);
  VertexUVs(control, 1.0f);
  ASSERT_TRUE(Bake([](Record& r) {
    r.autoSyncLOD = false;
    r.uvLayoutMap = false;
    r.compositeColorMap = false;
    r.globalNormalMap = true;
  }));
  EXPECT_TRUE(Files().count("x_normal_map.tif"));
  twImage* map = Map(L"x_normal_map");
  ASSERT_NE(map, nullptr);
  const std::vector<uint32_t> words = Words(map);
  // A pixel whose projection finds no base point stays empty (the normal
  // map has no hole filling); a few on the control grid's diagonals do.
  int uncovered = 0;
  double worst = 0.0;
  for (int j = 1; j < kSize - 1; ++j)
    for (int i = 1; i < kSize - 1; ++i) {
      const uint32_t w = words[size_t(j) * kSize + size_t(i)];
      if (w >> 24 == 0) {
        ++uncovered;
        continue;
      }
      twVec3f n(float(w & 0xFF) / 127.5f - 1.0f, float((w >> 8) & 0xFF) / 127.5f - 1.0f,
                float((w >> 16) & 0xFF) / 127.5f - 1.0f);
      const float x = (float(i) + 0.5f) / kSize - 0.5f, y = (float(j) + 0.5f) / kSize - 0.5f;
      twVec3f want(x, y, std::sqrt(1.0f - x * x - y * y));
      const double cosine = double(n.x * want.x + n.y * want.y + n.z * want.z) /
                            std::sqrt(double(n.x * n.x + n.y * n.y + n.z * n.z));
      worst = std::fmax(worst, std::acos(std::fmin(1.0, cosine)) * 180.0 / M_PI);
    }
  EXPECT_LT(worst, 2.0);
  EXPECT_LE(uncovered, (kSize - 2) * (kSize - 2) / 100);
}

// A flat control grid half a unit below (above) a flat base: every pixel's
// displacement is +0.5 (-0.5), as its statistics say.
TEST_F(MapBakePassesTest, ALevelBelowItsBaseIsPositiveAndAboveNegative)
{
  for (const float offset : {-0.5f, 0.5f}) {
    SCOPED_TRACE(offset);
    host.Meshes()->ClearSelection();
    for (int index : {kBase, kControl})
      if (host.Meshes()->GetMesh(index))
        host.Meshes()->DeleteObject(index, false);
    ASSERT_NE(Grid(kBase, 8, 1.0f, Flat, kMeshes, false), nullptr);
    twTriMesh* control = Grid(kControl, 4, 1.0f, [&](float, float) { return offset; }, kControlMeshes, true);
    Constrain(control, kBase);
    VertexUVs(control, 1.0f);
    ASSERT_TRUE(Bake([](Record& r) {
      r.autoSyncLOD = false;
      r.compositeColorMap = false;
      r.uvLayoutMap = false;
      r.displacementMapFloat = true;
    }));
    const std::string info = Text("x_0.info");
    const std::string value = offset < 0 ? "0.500000" : "-0.500000";
    EXPECT_NE(info.find("Displacement num valid pixel " + std::to_string(kSize * kSize) + "\n"), std::string::npos)
        << info;
    EXPECT_NE(info.find("Displacement mean value " + value + "\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Displacement min value " + value + "\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Displacement max value " + value + "\n"), std::string::npos) << info;
    EXPECT_TRUE(Files().count("x_lod_0_float_disp_map.tif"));
  }
}

// A control grid reaching past its base mesh: the pixels at the rim find no
// base point and stay empty, the middle is drawn, the bake succeeds.
TEST_F(MapBakePassesTest, AControlGridWiderThanItsBaseLeavesItsRimEmpty)
{
  ASSERT_NE(Grid(kBase, 16, 1.0f, Flat, kMeshes, false), nullptr);
  Colours(host.Meshes()->GetMesh(kBase), Ramp);
  twTriMesh* control = Grid(kControl, 4, 2.0f, [](float, float) { return 0.1f; }, kControlMeshes, true, -0.5f);
  ASSERT_NE(control, nullptr);
  Constrain(control, kBase);
  VertexUVs(control, 2.0f, 474, -0.5f);
  ASSERT_TRUE(ColourBake());
  twImage* map = Map(L"x_color_map");
  ASSERT_NE(map, nullptr);
  const std::vector<uint32_t> words = Words(map);
  // UV 0.25 .. 0.75 lies over the base.
  for (int j = 10; j < 22; ++j)
    for (int i = 10; i < 22; ++i)
      EXPECT_NE(words[size_t(j) * kSize + size_t(i)] >> 24, 0u) << i << ", " << j;
  for (int k = 0; k < kSize; ++k) {
    EXPECT_EQ(words[size_t(k)], 0u) << "bottom row " << k;
    EXPECT_EQ(words[size_t(k) * kSize], 0u) << "left column " << k;
  }
}

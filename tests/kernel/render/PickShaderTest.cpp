// The mesh picking shader of the real twKernel in real frames, with the
// real image module keeping the index pictures: the pictures are read back
// from the image manager and checked number by number at the faces'
// centres; the framebuffer-object way, the back-buffer way, the kept and
// the direct drawings must give the same bytes.

#include "IndexPicture.h"
#include "PickFixture.h"
#include "RenderHost.h"
#include "RenderScenes.h"
#include "tw2DImageMgr.h"
#include "twAlignmentField.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twImage.h"
#include "twPointMgr.h"
#include "twPointSet.h"
#include "twRenderCache.h"
#include "twShaderDataContext.h"
#include "twShaderDataTriMeshIndex.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twVec2.h"
#include "twViewFlags.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kCulledWhenPicking = 0x10113;
constexpr int kUVSetIndex = 500;

// The centroid of face f of a grid made by RenderHost::AddGrid.
twVec3d GridFaceCentre(const twVec3f& corner, float size, int n, int face)
{
  const int square = face / 2;
  const double s = double(size) / n;
  const double x0 = corner.x + s * (square % n), y0 = corner.y + s * (square / n);
  return face % 2 == 0 ? twVec3d(x0 + 2 * s / 3, y0 + s / 3, 0) : twVec3d(x0 + s / 3, y0 + 2 * s / 3, 0);
}

class PickShaderTest : public PickFixture {
protected:
  IndexPicture Read(int view, int channel = kMeshChannel) { return IndexPicture::Read(images, view, channel); }
  IndexPicture Pick(const twShaderDataTriMeshIndex& record, int view = 0, int channel = kMeshChannel)
  {
    return FreshPicture(record, view, channel);
  }

  int32_t NumberAt(const IndexPicture& picture, const twVec3d& p, int view = 0)
  {
    return picture.At(host.PixelOf(view, p));
  }

  // The depth the view's own framebuffer holds at a point, after a frame.
  float DepthAt(const twVec3d& p, int view = 0)
  {
    const auto [x, y] = host.PixelOf(view, p);
    float depth = -1.0f;
    glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    return depth;
  }

  twTriSet* Faces(int mesh) { return host.meshes()->FindMesh(mesh)->GetTriSet(); }

  void Hide(int mesh, int face)
  {
    twTriSet* faces = Faces(mesh);
    static_cast<uint8_t*>(faces->GetAttributeData(0))[face] |= 0x04;
    faces->MarkChanged();
  }

  // Corner UVs (set A) laid over [0, 1]^2 as the grid lies over its square.
  void GridCornerUVs(twTriMesh* mesh)
  {
    twPointSet* vertices = mesh->GetPointSetSlot(0);
    const twPointSetRequest request{kUVSetIndex, 0x12000000, nullptr, nullptr};
    twPointSet* uvs = host.app().GetDataBaseMgr()->GetPointMgr()->CreatePointSet(request);
    ASSERT_NE(uvs, nullptr);
    const int count = vertices->GetNumElements();
    uvs->SetNumElements(uint32_t(count));
    uvs->CreateAttribute(352);
    for (int v = 0; v < count; ++v) {
      const twVec3f p = *vertices->GetPoint(v);
      uvs->SetValueVec2f(352, v, twVec2f((p.x - RenderScenes::kCorner) / RenderScenes::kSize,
                                         (p.y - RenderScenes::kCorner) / RenderScenes::kSize));
    }
    uvs->MarkChanged();
    mesh->SetExtraPointSetA(kUVSetIndex);
    twTriSet* faces = mesh->GetTriSet();
    faces->CreateAttribute(40);
    auto* corners = static_cast<int*>(faces->GetAttributeData(40));
    for (int f = 0; f < faces->GetNumElements(); ++f)
      std::memcpy(corners + 3 * f, faces->GetFaceVertices(f), 3 * sizeof(int));
    faces->MarkChanged();
  }

  static twVec3d UVCentre(int face)
  {
    const twVec3d p = RenderScenes::FaceCentre(face);
    return {(p.x - RenderScenes::kCorner) / RenderScenes::kSize, (p.y - RenderScenes::kCorner) / RenderScenes::kSize,
            0};
  }

  twShaderDataTriMeshIndex record;
};

// --- Numbering ------------------------------------------------------------------------------------

TEST_F(PickShaderTest, TwoMeshesAreNumberedOneAfterTheOtherAndADeletedSlotShiftsNothing)
{
  const twVec3f left(-2.2f, -1.0f, 0.0f), right(0.2f, -1.0f, 0.0f);
  host.AddGrid(0, left, 2.0f, 2);
  host.AddGrid(1, right, 2.0f, 2);
  ASSERT_TRUE(Faces(0)->DeleteElement(3));
  Faces(0)->MarkChanged();

  const IndexPicture picture = Pick(record);
  ASSERT_TRUE(picture.valid);
  for (int f = 0; f < 8; ++f) {
    EXPECT_EQ(NumberAt(picture, GridFaceCentre(left, 2.0f, 2, f)), f == 3 ? -1 : f) << "left mesh, face " << f;
    EXPECT_EQ(NumberAt(picture, GridFaceCentre(right, 2.0f, 2, f)), 8 + f) << "right mesh, face " << f;
  }
  std::set<int32_t> expected;
  for (int n = 0; n < 16; ++n)
    if (n != 3)
      expected.insert(n);
  EXPECT_EQ(picture.Numbers(), expected);

  // Pick mode 1 draws again what the first picture showed: the same bytes.
  twShaderDataTriMeshIndex seen;
  seen.pickMode = 1;
  const IndexPicture again = Pick(seen);
  EXPECT_TRUE(again.valid);
  EXPECT_EQ(again.values, picture.values);
}

TEST_F(PickShaderTest, AHiddenFaceIsAbsentInModelSpaceAndPresentInTextureSpace)
{
  RenderScenes::Grid(host);
  twTriMesh* mesh = RenderScenes::Mesh(host);
  GridCornerUVs(mesh);
  Hide(0, 9);
  // A deleted slot whose corners name entries that are not there.
  twTriSet* faces = mesh->GetTriSet();
  ASSERT_TRUE(faces->DeleteElement(12));
  auto* corners = static_cast<int*>(faces->GetAttributeData(40));
  corners[36] = 999999, corners[37] = -5, corners[38] = 123456;
  faces->MarkChanged();

  const IndexPicture model = Pick(record);
  ASSERT_TRUE(model.valid);
  EXPECT_EQ(NumberAt(model, RenderScenes::FaceCentre(9)), -1);
  EXPECT_EQ(NumberAt(model, RenderScenes::FaceCentre(12)), -1);
  EXPECT_EQ(NumberAt(model, RenderScenes::FaceCentre(8)), 8);
  EXPECT_EQ(model.Numbers().count(9), 0u);

  host.app().SetLongFlag(twViewFlag::kMeshGeometrySource, 5, false);
  const IndexPicture layout = Pick(record);
  ASSERT_TRUE(layout.valid);
  EXPECT_EQ(NumberAt(layout, UVCentre(9)), 9);
  EXPECT_EQ(NumberAt(layout, UVCentre(8)), 8);
  EXPECT_EQ(NumberAt(layout, UVCentre(12)), -1);
  std::set<int32_t> expected;
  for (int n = 0; n < 32; ++n)
    if (n != 12)
      expected.insert(n);
  EXPECT_EQ(layout.Numbers(), expected);
}

// --- Pixel formats, culling and angles -----------------------------------------------------------

TEST_F(PickShaderTest, ASixteenBitViewIsRefusedWithTheMessageAndLeavesThePictureInvalid)
{
  RenderScenes::Grid(host);
  twShaderDataContext* info = host.display()->GetViewInfo(0);
  ASSERT_NE(info, nullptr);
  info->redBits = 5, info->greenBits = 6, info->blueBits = 5;

  testing::internal::CaptureStdout();
  const IndexPicture picture = Pick(record);
  std::fflush(stdout);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Unsupported color mode (5 6 5), contact TWI for support request\n"), std::string::npos) << out;
  EXPECT_FALSE(picture.valid);
  EXPECT_FLOAT_EQ(DepthAt(RenderScenes::FaceCentre(5)), 1.0f);
}

TEST_F(PickShaderTest, PickModesThreeAndFourKeepOnlyFacesWithinTheAngleOfTheViewingAxis)
{
  // One triangle per tilt: normal (0, -sin t, cos t), t degrees from the
  // axis; faces turned away count by the same angle.
  struct Tilt {
    double degrees;
    bool withinFortyFive;
  };
  const std::vector<Tilt> tilts = {{0, true},     {30, true},   {40, true},  {50, false},
                                   {60, false},   {90, false},  {130, false}, {150, true}};
  std::vector<twVec3f> positions;
  std::vector<std::array<int, 3>> faces;
  std::vector<twVec3d> centres;
  const float w = 0.5f, h = 1.2f;
  for (size_t i = 0; i < tilts.size(); ++i) {
    const float x0 = -2.3f + 0.58f * float(i);
    const double t = tilts[i].degrees * M_PI / 180.0;
    const int v = int(positions.size());
    positions.push_back({x0, 0, 0});
    positions.push_back({x0 + w, 0, 0});
    positions.push_back({x0, float(h * std::cos(t)), float(h * std::sin(t))});
    faces.push_back({v, v + 1, v + 2});
    centres.push_back({x0 + w / 3.0, h * std::cos(t) / 3.0, h * std::sin(t) / 3.0});
  }
  host.AddMesh(0, positions, faces, false);

  for (const int mode : {2, 3, 4}) {
    record.pickMode = mode;
    record.angle = 45.0f;
    const IndexPicture picture = Pick(record);
    ASSERT_TRUE(picture.valid) << "mode " << mode;
    for (size_t i = 0; i < tilts.size(); ++i) {
      const bool expected = tilts[i].degrees != 90 && (mode == 2 || tilts[i].withinFortyFive);
      EXPECT_EQ(picture.Numbers().count(int(i)), expected ? 1u : 0u)
          << "mode " << mode << ", tilt " << tilts[i].degrees;
      if (tilts[i].degrees != 90) {
        EXPECT_EQ(NumberAt(picture, centres[i]), expected ? int(i) : -1)
            << "mode " << mode << ", tilt " << tilts[i].degrees;
      }
    }
  }
}

TEST_F(PickShaderTest, CullingWhilePickingDropsBackFacesWhateverThePickMode)
{
  // Face 0 counter-clockwise seen from the camera, face 1 clockwise.
  host.AddMesh(0, {{-2, -1, 0}, {-0.5f, -1, 0}, {-2, 1, 0}, {0.5f, -1, 0}, {0.5f, 1, 0}, {2, -1, 0}},
               {{0, 1, 2}, {3, 4, 5}}, false);
  const twVec3d front(-1.5, -0.4, 0), back(1.0, -0.4, 0);

  struct Row {
    const char* name;
    bool culled;
    int pickMode;
    int32_t front, back;
  };
  const Row rows[] = {
      {"mode 0, no culling", false, 0, 0, 1},
      {"mode 0, culling", true, 0, 0, -1},
      {"a mode that draws nothing, culling", true, 9, 0, -1},
  };
  for (const Row& row : rows) {
    host.app().SetBooleanFlag(kCulledWhenPicking, row.culled, false);
    record.pickMode = row.pickMode;
    const IndexPicture picture = Pick(record);
    ASSERT_TRUE(picture.valid) << row.name;
    EXPECT_EQ(NumberAt(picture, front), row.front) << row.name;
    EXPECT_EQ(NumberAt(picture, back), row.back) << row.name;
  }
}

TEST_F(PickShaderTest, FrontFacesOnlyLeavesOutFacesTurnedAwayAndMakesTheFaceNormals)
{
  // Face 0 counter-clockwise seen from the camera, face 1 clockwise, face 2
  // deleted.
  twTriMesh* mesh = host.AddMesh(0, {{-2, -1, 0}, {-0.5f, -1, 0}, {-2, 1, 0}, {0.5f, -1, 0}, {0.5f, 1, 0}, {2, -1, 0}},
                                 {{0, 1, 2}, {3, 4, 5}, {0, 2, 1}}, false);
  twTriSet* faces = mesh->GetTriSet();
  ASSERT_TRUE(faces->DeleteElement(2));
  ASSERT_FALSE(faces->HasAttribute(29));

  record.pickFlag = true;
  const IndexPicture picture = Pick(record);
  ASSERT_TRUE(picture.valid);
  EXPECT_EQ(picture.Numbers(), std::set<int32_t>{0});
  EXPECT_EQ(NumberAt(picture, {-1.5, -0.4, 0}), 0);
  EXPECT_EQ(NumberAt(picture, {1.0, -0.4, 0}), -1);
  ASSERT_TRUE(faces->HasAttribute(29));
  const auto* normals = static_cast<const twVec3f*>(faces->GetAttributeData(29));
  EXPECT_FLOAT_EQ(normals[0].z, 1.0f);
  EXPECT_FLOAT_EQ(normals[1].z, -1.0f);
}

TEST_F(PickShaderTest, ATurnedCameraMakesThePictureAnewWithTheFacesNowInSight)
{
  RenderScenes::Grid(host);
  // The grid's right half out of the view.
  host.Aim(0, {-2.5, 0, 0});
  images->InvalidateMeshTextures(8);
  host.Frame(0, record);
  const size_t before = Read(0).Numbers().size();
  EXPECT_LT(before, 32u);
  EXPECT_GT(before, 0u);
  // Frames under the same camera keep the picture and draw nothing; the
  // kept drawing outlasts them.
  for (int k = 0; k < 4; ++k)
    host.Frame(0, record);
  twRenderCache* cache = host.kernelCache();
  ASSERT_NE(cache, nullptr);
  const uint64_t builds = cache->GetCounters().builds;

  // No invalidation: the picture of the other camera is stale by itself.
  host.Aim(0);
  EXPECT_FALSE(images->HasMeshImage(0, kMeshChannel));
  host.Frame(0, record);
  const IndexPicture after = Read(0);
  EXPECT_TRUE(after.valid);
  EXPECT_EQ(after.Numbers().size(), 32u);
  EXPECT_EQ(cache->GetCounters().builds, builds) << "a turn makes no drawing anew";
}

// A mesh that comes or goes renumbers the pick channel: the pictures are
// stale, and the next one shows the new mesh.
TEST_F(PickShaderTest, AMeshAddedOrDeletedMakesThePicturesStale)
{
  RenderScenes::Grid(host);
  host.Frame(0, record);
  ASSERT_TRUE(images->HasMeshImage(0, kMeshChannel));
  host.AddGrid(1, {-0.5f, -0.5f, 0.3f}, 1.0f, 2);
  EXPECT_FALSE(images->HasMeshImage(0, kMeshChannel));
  host.Frame(0, record);
  EXPECT_TRUE(images->HasMeshImage(0, kMeshChannel));
  host.meshes()->DeleteObject(1, false);
  EXPECT_FALSE(images->HasMeshImage(0, kMeshChannel));
}

// --- Views ----------------------------------------------------------------------------------------

TEST_F(PickShaderTest, TheAlignmentViewsDrawByTagAndAnUnnamedViewGetsAValidEmptyPicture)
{
  RenderScenes::Grid(host);
  dynamic_cast<twAlignmentField*>(RenderScenes::Mesh(host))->SetTag(1);
  ASSERT_TRUE(host.OpenView(2));
  ASSERT_TRUE(host.OpenView(3));
  host.app().SetLongFlag(twViewFlag::kDisplayMode, 1, false);
  // The display manager has four views, all named by default: the
  // stationary view moves away, so that view 3 is the fifth, unnamed one.
  host.app().SetLongFlag(twViewFlag::kStationaryView, 7, false);

  // View 2 shows the moving (tag 1) objects.
  const IndexPicture moving = Pick(record, 2);
  ASSERT_TRUE(moving.valid);
  EXPECT_EQ(NumberAt(moving, RenderScenes::FaceCentre(6), 2), 6);

  const IndexPicture unnamed = Pick(record, 3);
  ASSERT_TRUE(unnamed.valid);
  ASSERT_EQ(unnamed.values.size(), size_t(RenderHost::kWidth) * RenderHost::kHeight);
  EXPECT_TRUE(unnamed.Numbers().empty());
}

TEST_F(PickShaderTest, PerViewDisplayModeDrawsMeshesInItsViewAndConstrainedMeshesAtTheirSecondPositions)
{
  // A constrained mesh of two faces whose second positions lie 1.2 to the
  // right.
  twTriMesh* mesh = host.AddMesh(0, {{-1.5f, -1, 0}, {-0.5f, -1, 0}, {-1.5f, 0, 0}, {-0.5f, 0, 0}},
                                 {{0, 1, 3}, {0, 3, 2}}, false, 0x1A000000);
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  vertices->CreateAttribute(28);
  auto* second = static_cast<float*>(vertices->GetAttributeData(28));
  for (int v = 0; v < 4; ++v) {
    const twVec3f p = *vertices->GetPoint(v);
    second[3 * v] = p.x + 1.2f, second[3 * v + 1] = p.y, second[3 * v + 2] = p.z;
  }
  vertices->MarkChanged();
  host.AddGrid(1, {0.5f, 0.2f, 0}, 1.0f, 1);
  ASSERT_TRUE(host.OpenView(2));
  ASSERT_TRUE(host.OpenView(3));
  host.app().SetLongFlag(twViewFlag::kDisplayMode, 8, false);

  const twVec3d first(-0.8, -0.8, 0), shifted(0.4, -0.8, 0);
  twShaderDataTriMeshIndex constrained;
  constrained.targetKind = 1;
  const IndexPicture plain = Pick(constrained, 0, 2);
  ASSERT_TRUE(plain.valid);
  EXPECT_EQ(NumberAt(plain, first), 0);
  EXPECT_EQ(NumberAt(plain, shifted), -1);
  // The view of the second positions (long flag 0x2008B, 2 by default).
  const IndexPicture moved = Pick(constrained, 2, 2);
  ASSERT_TRUE(moved.valid);
  EXPECT_EQ(NumberAt(moved, first, 2), -1);
  EXPECT_EQ(NumberAt(moved, shifted, 2), 0);

  // Plain meshes only in their view (long flag 0x2008C, 3 by default);
  // elsewhere nothing is drawn or captured.
  const twVec3d grid(0.8, 0.4, 0);
  const IndexPicture own = Pick(record, 3);
  ASSERT_TRUE(own.valid);
  EXPECT_EQ(NumberAt(own, grid, 3), 0);
  EXPECT_FALSE(Pick(record, 0).valid);
}

// --- Numbers beyond 24 bits -----------------------------------------------------------------------

TEST_F(PickShaderTest, NumbersAcrossTwentyFourBitsAreMergedFromASecondDrawing)
{
  RenderScenes::Grid(host);
  // The grid's 32 faces numbered across 0x1000000.
  const uint32_t offset = 0x1000000 - 10;
  for (const bool backBuffer : {false, true}) {
    settings->backBuffer = backBuffer;
    settings->numberOffset = offset;
    const IndexPicture picture = Pick(record);
    ASSERT_TRUE(picture.valid);
    for (int f = 0; f < 32; ++f)
      EXPECT_EQ(uint32_t(NumberAt(picture, RenderScenes::FaceCentre(f))), offset + uint32_t(f))
          << (backBuffer ? "back buffer" : "framebuffer object") << ", face " << f;
  }
}

// --- The two targets and the two drawings ---------------------------------------------------------

TEST_F(PickShaderTest, FramebufferObjectAndBackBufferGiveTheSameBytesKeptOrDirect)
{
  RenderScenes::Grid(host);
  RenderScenes::Bumps(host);
  GridCornerUVs(RenderScenes::Mesh(host));
  // A second mesh in front of part of the first: depth decides.
  host.AddGrid(1, {-0.5f, -0.5f, 0.3f}, 1.5f, 3);
  Hide(0, 3);

  struct Row {
    const char* name;
    std::function<void(twShaderDataTriMeshIndex&)> record;
    int geometrySource = 0;
  };
  const Row rows[] = {
      {"all faces", [](twShaderDataTriMeshIndex&) {}},
      {"front faces only", [](twShaderDataTriMeshIndex& r) { r.pickFlag = true; }},
      {"within 20 degrees", [](twShaderDataTriMeshIndex& r) { r.pickMode = 3, r.angle = 20.0f; }},
      {"texture space", [](twShaderDataTriMeshIndex&) {}, 5},
  };
  twRenderCache* cache = host.kernelCache();
  ASSERT_NE(cache, nullptr);
  for (const Row& row : rows) {
    host.app().SetLongFlag(twViewFlag::kMeshGeometrySource, row.geometrySource, false);
    twShaderDataTriMeshIndex r;
    row.record(r);
    std::vector<IndexPicture> pictures;
    for (const bool backBuffer : {false, true})
      for (const auto mode : {twRenderCache::Mode::Direct, twRenderCache::Mode::Cached}) {
        settings->backBuffer = backBuffer;
        cache->SetMode(mode);
        // Twice: the second draws what was kept.
        Pick(r);
        pictures.push_back(Pick(r));
      }
    ASSERT_TRUE(pictures[0].valid) << row.name;
    EXPECT_GT(pictures[0].Numbers().size(), 4u) << row.name;
    for (size_t k = 1; k < pictures.size(); ++k)
      EXPECT_EQ(pictures[k].values, pictures[0].values) << row.name << ", way " << k;
  }
  EXPECT_EQ(cache->GetCounters().mismatches, 0u);
}

TEST_F(PickShaderTest, AResizedViewGetsAPictureOfItsNewSizeBothWays)
{
  RenderScenes::Grid(host);
  Pick(record);
  ASSERT_TRUE(host.display()->OnResize(0, 120, 90));
  std::vector<IndexPicture> pictures;
  for (const bool backBuffer : {false, true}) {
    settings->backBuffer = backBuffer;
    pictures.push_back(Pick(record));
    const IndexPicture& picture = pictures.back();
    ASSERT_TRUE(picture.valid);
    EXPECT_EQ(picture.width, 120);
    EXPECT_EQ(picture.height, 90);
    EXPECT_EQ(picture.Numbers().size(), 32u);
  }
  EXPECT_EQ(pictures[0].values, pictures[1].values);
}

TEST_F(PickShaderTest, TheViewsDepthIsLeftClearedOnEveryPath)
{
  RenderScenes::Grid(host);
  host.Frame(0, record);
  const twVec3d inside = RenderScenes::FaceCentre(10);
  // The record alone onto the shown picture, whose depth is not 1.0 before.
  auto pickOverDepth = [&] {
    host.display()->ActivateContext(0, nullptr);
    glClearDepth(0.25);
    glClear(GL_DEPTH_BUFFER_BIT);
    glClearDepth(1.0);
    host.Records(0, {&record}, false);
  };
  for (const bool backBuffer : {false, true}) {
    settings->backBuffer = backBuffer;
    const char* way = backBuffer ? "back buffer" : "framebuffer object";
    images->InvalidateMeshTextures(8);
    pickOverDepth();
    EXPECT_FLOAT_EQ(DepthAt(inside), 1.0f) << way << ", fresh picture";
    ASSERT_TRUE(images->HasMeshImage(0, kMeshChannel)) << way;
    pickOverDepth();
    EXPECT_FLOAT_EQ(DepthAt(inside), 1.0f) << way << ", valid picture kept";
  }
}

}  // namespace

// Per-face coordinates projected from the analytic primitives: the set
// variants (a flood fill that splits the texture seam), the update
// variants (one point per vertex) and the re-projection of moved vertices.
#include "TexCoordFixture.h"

#include "twAnalyticCylinder.h"
#include "twAnalyticPlane.h"
#include "twCylinder3d.h"
#include "twPlane3d.h"

#include <map>
#include <set>

using namespace TexCoord;

namespace PerFaceProjectionTestDetail {

constexpr int kColumns = 8, kRows = 3;

// The band's vertical edges on the +y side (column 2 of 8): where a
// cylinder about z with u = x, v = y has its seam.
std::map<int, int> SeamEdges()
{
  std::map<int, int> seams;
  for (int j = 0; j < kRows; ++j)
    seams[j * kColumns + 2] = (j + 1) * kColumns + 2;
  return seams;
}

}  // namespace PerFaceProjectionTestDetail

using namespace PerFaceProjectionTestDetail;

class PerFaceProjectionTest : public TexCoordTest {
protected:
  void SetUp() override
  {
    band_ = host_.AddMesh(1, QuadBand(kColumns, kRows));
    ASSERT_NE(band_, nullptr);
    cylinder_ = twCylinder3d({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1.0, 1.0, 4.0);
    Primitives()->GetCylinder(kCylinderId)->SetCylinder3d(cylinder_);
    App().SetLongFlag(0x27004, kCylinderId, false);
  }

  // Spread of a face's corners in s.
  float SpreadS(int face)
  {
    const auto st = CornersB(band_, face);
    return std::max({st[0].x, st[1].x, st[2].x}) - std::min({st[0].x, st[1].x, st[2].x});
  }

  static constexpr int kCylinderId = 0x4000001;
  twTriMesh* band_ = nullptr;
  twCylinder3d cylinder_;
};

TEST_F(PerFaceProjectionTest, TheCylinderFloodSplitsTheSeamAndNoFaceSpansTheTexture)
{
  band_->SetTextureSeamEdges(SeamEdges());
  ASSERT_TRUE(Run(15));
  twTriSet* faces = band_->GetTriSet();
  twPointSet* setB = band_->GetExtraPointSetB();
  ASSERT_NE(setB, nullptr);
  ASSERT_EQ(setB->GetNumClipPlanes(), 1);
  EXPECT_EQ(setB->GetClipPlaneId(0), 1) << "the cylinder is kept for updates";

  std::map<int, std::set<int>> pointsOf;
  for (int f = 0; f < faces->GetNumElements(); ++f) {
    const int* v = faces->GetFaceVertices(f);
    const auto st = CornersB(band_, f);
    for (int k = 0; k < 3; ++k) {
      ASSERT_TRUE(Finite(st[k])) << f;
      pointsOf[v[k]].insert((*faces->GetValueLong3(41, f))[k]);
      // Every corner reads the cylinder's coordinates up to whole turns.
      const twVec2d plain = cylinder_.GetCylindricalTexCoords(twVec3d(*band_->GetPointSetSlot(0)->GetPoint(v[k])), 0);
      EXPECT_NEAR(st[k].x - std::round(st[k].x - plain.x), plain.x, 1e-5) << f;
      EXPECT_NEAR(st[k].y, plain.y, 1e-5) << f;
    }
    EXPECT_LT(SpreadS(f), 0.5f) << "face " << f;
  }
  for (const auto& [v, points] : pointsOf)
    EXPECT_EQ(points.size(), v % kColumns == 2 ? 2u : 1u) << "vertex " << v;
  EXPECT_FALSE(band_->GetPointSetSlot(0)->HasAttribute(12)) << "scratch removed";
  EXPECT_TRUE(CheckTopology(*band_));
}

TEST_F(PerFaceProjectionTest, AMeshOfSeamVerticesOnlyGetsNoCoordinates)
{
  std::map<int, int> everyEdge;
  for (int v = 0; v + kColumns < kColumns * (kRows + 1); ++v)
    everyEdge[v] = v + kColumns;
  band_->SetTextureSeamEdges(everyEdge);
  ASSERT_TRUE(Run(15));
  EXPECT_EQ(band_->GetExtraPointSetB()->GetNumElements(), 0);
  twTriSet* faces = band_->GetTriSet();
  for (int f = 0; f < faces->GetNumElements(); ++f)
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ((*faces->GetValueLong3(41, f))[k], -1) << f;
}

TEST_F(PerFaceProjectionTest, MovedVerticesAreReprojectedNearTheirOldCoordinates)
{
  band_->SetTextureSeamEdges(SeamEdges());
  ASSERT_TRUE(Run(15));
  twPointSet* setB = band_->GetExtraPointSetB();
  std::vector<twVec2f> before;
  for (int i = 0; i < setB->GetNumElements(); ++i)
    before.push_back(*setB->GetValueVec2f(474, i));

  // A turn of 9 degrees about the axis moves every s by 0.025 the same way.
  twPointSet* vertices = band_->GetPointSetSlot(0);
  const float c = std::cos(0.15707963f), s = std::sin(0.15707963f);
  for (int v = 0; v < vertices->GetNumElements(); ++v) {
    const twVec3f p = *vertices->GetPoint(v);
    const twVec3f turned(c * p.x - s * p.y, s * p.x + c * p.y, p.z);
    vertices->SetPointV(v, &turned);
  }
  ASSERT_TRUE(Run(22, [](twTaskDataMeshTextureCoordinateEditor& r) { r.faceSelector = 2; }));
  EXPECT_EQ(*setB->GetValueVec2f(474, 0), before[0]) << "selector 2 changes nothing";
  ASSERT_TRUE(Run(22, [](twTaskDataMeshTextureCoordinateEditor& r) { r.faceSelector = 1; }));
  ASSERT_EQ(setB->GetNumElements(), static_cast<int>(before.size()));
  for (int i = 0; i < setB->GetNumElements(); ++i) {
    const twVec2f st = *setB->GetValueVec2f(474, i);
    EXPECT_NEAR(std::fabs(st.x - before[i].x), 0.025f, 1e-4f) << i;
    EXPECT_NEAR(st.y, before[i].y, 1e-5f) << i;
  }
  for (int f = 0; f < band_->GetTriSet()->GetNumElements(); ++f)
    EXPECT_LT(SpreadS(f), 0.5f) << "face " << f;
}

TEST_F(PerFaceProjectionTest, PlaneSetAndUpdateVariants)
{
  const int planeId = 0x100001;
  twPlane3d plane;
  plane.origin = {0, 0, 1.5};
  plane.normal = {0, -1, 0};
  plane.uAxis = {1, 0, 0};
  plane.vAxis = {0, 0, 1};
  plane.umin = -1, plane.umax = 1, plane.vmin = -1.5, plane.vmax = 1.5;
  Primitives()->GetPlane(planeId)->SetPlane3d(plane);
  App().SetLongFlag(0x27000, planeId, false);
  twPointSet* vertices = band_->GetPointSetSlot(0);
  twTriSet* faces = band_->GetTriSet();

  struct Row {
    const char* name;
    int mode;
  };
  for (const Row row : {Row{"set", 14}, Row{"update", 17}}) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(Run(row.mode));
    for (int f = 0; f < faces->GetNumElements(); ++f) {
      const int* v = faces->GetFaceVertices(f);
      const auto st = CornersB(band_, f);
      for (int k = 0; k < 3; ++k) {
        const twVec2d expected = plane.GetTexCoords(twVec3d(*vertices->GetPoint(v[k])));
        EXPECT_NEAR(st[k].x, expected.x, 1e-5) << f;
        EXPECT_NEAR(st[k].y, expected.y, 1e-5) << f;
      }
    }
  }
  // The update variant keeps one point per vertex: the corners are the
  // faces' own vertices.
  for (int f = 0; f < faces->GetNumElements(); ++f)
    for (int k = 0; k < 3; ++k)
      EXPECT_EQ((*faces->GetValueLong3(41, f))[k], faces->GetFaceVertices(f)[k]);
  EXPECT_TRUE(CheckTopology(*band_));
}

// An id that holds another kind of primitive projects nothing, and the
// corners the faces have stay with the points they name.
TEST_F(PerFaceProjectionTest, AnIdHoldingAnotherKindLeavesTheCornersAsTheyWere)
{
  ASSERT_TRUE(Run(15));
  twTriSet* faces = band_->GetTriSet();
  std::vector<std::array<twVec2f, 3>> before;
  for (int f = 0; f < faces->GetNumElements(); ++f)
    before.push_back(CornersB(band_, f));
  const int points = band_->GetExtraPointSetB()->GetNumElements();

  // The cylinder's id under every flag: neither a plane nor a sphere; and a
  // sphere under the cylinder's flag.
  const int sphereId = 0x4000002;
  ASSERT_NE(Primitives()->GetSphere(sphereId), nullptr);
  struct Row {
    const char* name;
    int mode;
    int flag;
    int id;
  };
  const Row rows[] = {{"set, plane", 14, 0x27000, kCylinderId},   {"set, cylinder", 15, 0x27004, sphereId},
                      {"set, sphere", 16, 0x27006, kCylinderId},  {"update, plane", 17, 0x27000, kCylinderId},
                      {"update, cylinder", 18, 0x27004, sphereId}, {"update, sphere", 19, 0x27006, kCylinderId}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const int kept = static_cast<int>(App().GetLongFlag(row.flag));
    App().SetLongFlag(row.flag, row.id, false);
    Run(row.mode);
    App().SetLongFlag(row.flag, kept, false);
    EXPECT_TRUE(Primitives()->IsCylinder(kCylinderId));
    EXPECT_TRUE(Primitives()->IsSphere(sphereId));
    EXPECT_EQ(band_->GetExtraPointSetB()->GetNumElements(), points);
    for (int f = 0; f < faces->GetNumElements(); ++f) {
      const auto st = CornersB(band_, f);
      for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(st[k].x, before[static_cast<size_t>(f)][k].x) << f;
        EXPECT_EQ(st[k].y, before[static_cast<size_t>(f)][k].y) << f;
      }
    }
  }
  EXPECT_FALSE(band_->GetPointSetSlot(0)->HasAttribute(12)) << "the scratch goes all the same";
  EXPECT_TRUE(CheckTopology(*band_));
}

// Set B remembers the primitive its points came from: the re-projection of
// moved vertices follows the cylinder only while the last writer of set B
// was a cylinder projection, never one of an earlier run.
TEST_F(PerFaceProjectionTest, MovedVerticesFollowOnlyTheLastProjectionsCylinder)
{
  const int planeId = 0x100001, sphereId = 0x4000002;
  Primitives()->GetPlane(planeId);
  Primitives()->GetSphere(sphereId);
  App().SetLongFlag(0x27000, planeId, false);
  App().SetLongFlag(0x27006, sphereId, false);
  twPointSet* vertices = band_->GetPointSetSlot(0);
  std::vector<twVec3f> rest;
  for (int v = 0; v < vertices->GetNumElements(); ++v)
    rest.push_back(*vertices->GetPoint(v));

  struct Row {
    const char* name;
    int mode;
    int kind;  // recorded with set B, -1 none
    bool follows;
  };
  const Row rows[] = {{"plane, set", 14, 0, false},     {"plane, update", 17, 0, false},
                      {"sphere, set", 16, 2, false},    {"sphere, update", 19, 2, false},
                      {"cylinder, update", 18, 1, true}, {"quad layout", 13, -1, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (int v = 0; v < vertices->GetNumElements(); ++v)
      vertices->SetPointV(v, &rest[static_cast<size_t>(v)]);
    band_->SetTextureSeamEdges(SeamEdges());
    ASSERT_TRUE(Run(15));
    // The layout walks the meshes with selected faces, from one of them:
    // on the band, whose faces are paired into no quads, it lays out
    // nothing but still empties set B.
    if (row.mode == 13)
      band_->GetTriSet()->SelectElement(0, false);
    ASSERT_TRUE(Run(row.mode));
    twPointSet* setB = band_->GetExtraPointSetB();
    ASSERT_NE(setB, nullptr);
    if (row.kind < 0) {
      EXPECT_EQ(setB->GetNumClipPlanes(), 0);
    } else {
      ASSERT_EQ(setB->GetNumClipPlanes(), 1);
      EXPECT_EQ(setB->GetClipPlaneId(0), row.kind);
    }
    std::vector<twVec2f> before;
    for (int i = 0; i < setB->GetNumElements(); ++i)
      before.push_back(*setB->GetValueVec2f(474, i));

    // A turn of 9 degrees about the cylinder's axis.
    const float c = std::cos(0.15707963f), s = std::sin(0.15707963f);
    for (int v = 0; v < vertices->GetNumElements(); ++v) {
      const twVec3f p = rest[static_cast<size_t>(v)];
      const twVec3f turned(c * p.x - s * p.y, s * p.x + c * p.y, p.z);
      vertices->SetPointV(v, &turned);
    }
    ASSERT_TRUE(Run(22));
    int moved = 0;
    for (int i = 0; i < setB->GetNumElements(); ++i)
      moved += *setB->GetValueVec2f(474, i) != before[static_cast<size_t>(i)];
    if (row.follows)
      EXPECT_GT(moved, 0);
    else
      EXPECT_EQ(moved, 0);
  }
}

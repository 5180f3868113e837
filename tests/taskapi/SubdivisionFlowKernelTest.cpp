// Subdivision and texture coordinates as a script of the command library
// drives them, on the real kernel and modules: a closed sphere is
// imported, selected, refined twice and given spherical texture
// coordinates.  What comes back is compared with the sphere it was made
// from: the refined levels stay closed and manifold and keep the imported
// facets' surface, and every vertex's texture coordinates are its
// longitude and latitude.

#include "KernelCommandTest.h"
#include "MeshTopologyChecker.h"
#include "SphereStl.h"
#include "twApi.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskApi.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <string>

namespace SubdivisionFlowKernel {

constexpr int kMeshSelectionTool = 0x3000;
constexpr double kRadius = 10;
constexpr int kRings = 16, kSegments = 32;

using Point = std::array<double, 3>;

Point SpherePoint(int ring, int segment) { return ::SpherePoint(kRings, kSegments, kRadius, ring, segment); }

// Distance from p to the triangle abc (closest point by regions).
double DistanceToTriangle(const Point& p, const Point& a, const Point& b, const Point& c)
{
  auto sub = [](const Point& x, const Point& y) { return Point{x[0] - y[0], x[1] - y[1], x[2] - y[2]}; };
  auto dot = [](const Point& x, const Point& y) { return x[0] * y[0] + x[1] * y[1] + x[2] * y[2]; };
  auto at = [&](double v, double w) {
    const Point ab = sub(b, a), ac = sub(c, a);
    return Point{a[0] + v * ab[0] + w * ac[0], a[1] + v * ab[1] + w * ac[1], a[2] + v * ab[2] + w * ac[2]};
  };
  const Point ab = sub(b, a), ac = sub(c, a), ap = sub(p, a);
  const double d1 = dot(ab, ap), d2 = dot(ac, ap);
  Point q;
  if (d1 <= 0 && d2 <= 0) {
    q = a;
  } else {
    const Point bp = sub(p, b);
    const double d3 = dot(ab, bp), d4 = dot(ac, bp);
    const Point cp = sub(p, c);
    const double d5 = dot(ab, cp), d6 = dot(ac, cp);
    const double vc = d1 * d4 - d3 * d2, vb = d5 * d2 - d1 * d6, va = d3 * d6 - d5 * d4;
    if (d3 >= 0 && d4 <= d3)
      q = b;
    else if (d6 >= 0 && d5 <= d6)
      q = c;
    else if (vc <= 0 && d1 >= 0 && d3 <= 0)
      q = at(d1 / (d1 - d3), 0);
    else if (vb <= 0 && d2 >= 0 && d6 <= 0)
      q = at(0, d2 / (d2 - d6));
    else if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) {
      const double w = (d4 - d3) / ((d4 - d3) + (d5 - d6));
      q = {b[0] + w * (c[0] - b[0]), b[1] + w * (c[1] - b[1]), b[2] + w * (c[2] - b[2])};
    } else {
      const double denom = 1 / (va + vb + vc);
      q = at(vb * denom, vc * denom);
    }
  }
  const Point d = sub(p, q);
  return std::sqrt(dot(d, d));
}

// Distance from p to the nearest facet of the sphere as imported.
double DistanceToFacets(const Point& p)
{
  double best = 1e300;
  for (int ring = 0; ring < kRings; ++ring)
    for (int segment = 0; segment < kSegments; ++segment) {
      const Point a = SpherePoint(ring, segment), b = SpherePoint(ring + 1, segment),
                  c = SpherePoint(ring + 1, segment + 1), d = SpherePoint(ring, segment + 1);
      if (ring > 0)
        best = std::min(best, DistanceToTriangle(p, a, b, d));
      if (ring < kRings - 1)
        best = std::min(best, DistanceToTriangle(p, b, c, d));
    }
  return best;
}

class SubdivisionFlowKernelTest : public KernelCommandTest {
protected:
  SubdivisionFlowKernelTest()
      : KernelCommandTest({{TW_BASIC_PLUGIN, "Plugins/twBasic.so"},
                           {TW_KERNEL_PLUGIN, "Plugins/twKernel.so"},
                           {TW_STL_PLUGIN, "FileIO/twStlFileIO.so"},
                           {TW_ANALYTIC_PLUGIN, "Plugins/twAnalyticSurfaceMgr.so"},
                           {TW_MESH_PLUGIN, "Plugins/twMesh.so"},
                           {TW_MESH_SELECTION_PLUGIN, "Plugins/twMeshSelection.so"},
                           {TW_ADV_MESH_PLUGIN, "Plugins/twAdvMesh.so"}},
                          160, 120)
  {
  }

  // Waits for the worker, then lets the kernel report the run's end.
  static void Finish()
  {
    while (twApi_IsTaskComplete() != 1) {
    }
    twApi_OnTimer(0);
  }

  // The visible mesh: the refined level once a subdivision has run.
  twTriMesh* VisibleMesh(twSurfaceMgr* meshes, int* index)
  {
    for (bool more = meshes->GetFirstObjectIndex(index); more; more = meshes->GetNextObjectIndex(index))
      if (meshes->GetMesh(*index)->IsVisible())
        return meshes->GetMesh(*index);
    return nullptr;
  }
};

TEST_F(SubdivisionFlowKernelTest, ARefinedSphereStaysOnTheSphereAndMapsByLongitudeAndLatitude)
{
  ASSERT_TRUE(twApi_SetTool(kMeshSelectionTool) == 1 || twApi_GetCurrentToolID() == kMeshSelectionTool);
  ASSERT_TRUE(ImportText("sphere.stl", SphereStl(kRings, kSegments, kRadius)));
  twSurfaceMgr* meshes = app_->GetDataBaseMgr()->GetSurfaceMgr();
  int index = -1;
  twTriMesh* mesh = VisibleMesh(meshes, &index);
  ASSERT_NE(mesh, nullptr);
  const int faces = mesh->GetTriSet()->GetNumLiveElements();
  ASSERT_EQ(faces, 2 * kSegments * (kRings - 1));

  for (int level = 1; level <= 2; ++level) {
    SCOPED_TRACE(level);
    meshes->ClearSelection();
    meshes->SelectObject(index, false);
    const int lower = index;
    ASSERT_TRUE(doSubdivideSelectedMesh());
    Finish();
    mesh = VisibleMesh(meshes, &index);
    ASSERT_NE(mesh, nullptr);
    ASSERT_NE(index, lower) << "the refined level is a mesh of its own";
    EXPECT_EQ(mesh->GetIntA(), lower);
    EXPECT_FALSE(meshes->GetMesh(lower)->IsVisible());
    EXPECT_EQ(mesh->GetTriSet()->GetNumLiveElements(), faces << (2 * level));
    EXPECT_TRUE(CheckTopology(*mesh));
    // Closed: every edge has two faces, so V - E + F = 2 with E = 3F / 2.
    const int liveFaces = mesh->GetTriSet()->GetNumLiveElements();
    EXPECT_EQ(mesh->GetPointSetSlot(0)->GetNumLiveElements() - 3 * liveFaces / 2 + liveFaces, 2);

    // The split refines without moving the surface: every vertex of the
    // new level lies on the sphere's facets as imported, none outside the
    // sphere, and the deepest (the midpoint of the longest chord) sags no
    // more than that chord does.
    twPointSet* vertices = mesh->GetPointSetSlot(0);
    double low = kRadius, high = 0, offFacets = 0;
    for (int v = 0; v < vertices->GetNumElements(); ++v) {
      const twVec3f p = *vertices->GetPoint(v);
      const double r = std::sqrt(double(p.x) * p.x + double(p.y) * p.y + double(p.z) * p.z);
      low = std::min(low, r);
      high = std::max(high, r);
      offFacets = std::max(offFacets, DistanceToFacets({p.x, p.y, p.z}));
    }
    EXPECT_LE(high, kRadius * (1 + 1e-6));
    EXPECT_GE(low, kRadius * std::cos(std::numbers::pi / kRings));
    EXPECT_LT(offFacets, kRadius * 1e-6);
    std::printf("level %d: %d faces, radius %.5f .. %.5f, off the facets %.2g\n", level, liveFaces, low, high, offFacets);
  }

  meshes->ClearSelection();
  meshes->SelectObject(index, false);
  ASSERT_TRUE(doCreateTextureUVOnSelectedMeshSphericalProjection());
  Finish();
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  ASSERT_TRUE(vertices->HasAttribute(474));
  // Latitude runs along one texture axis, longitude along the other.
  double worstY = 0, worstLongitude = 0, firstTurn = -1;
  for (int v = 0; v < vertices->GetNumElements(); ++v) {
    const twVec3f p = *vertices->GetPoint(v);
    const twVec2f uv = *vertices->GetValueVec2f(474, v);
    ASSERT_TRUE(uv.x >= -1e-6 && uv.x <= 1 + 1e-6 && uv.y >= -1e-6 && uv.y <= 1 + 1e-6) << v;
    const double r = std::sqrt(double(p.x) * p.x + double(p.y) * p.y + double(p.z) * p.z);
    const double latitude = std::asin(std::clamp(p.z / r, -1.0, 1.0)) / std::numbers::pi + 0.5;
    worstY = std::max(worstY, std::abs(uv.y - latitude));
    if (std::hypot(p.x, p.y) > 1e-3 * kRadius) {
      double longitude = std::atan2(double(p.y), double(p.x)) / (2 * std::numbers::pi);
      longitude -= std::floor(longitude);
      // The projection's own frame starts the longitude where it likes:
      // the same turn for every vertex.
      double turn = uv.x - longitude;
      turn -= std::floor(turn);
      if (firstTurn < 0)
        firstTurn = turn;
      const double d = std::abs(turn - firstTurn);
      worstLongitude = std::max(worstLongitude, std::min(d, 1 - d));
    }
  }
  std::printf("v off the latitude %.2g, u off the longitude %.2g (turned by %.4f)\n", worstY, worstLongitude,
              firstTurn);
  EXPECT_LT(worstY, 1e-5) << "v is the latitude";
  EXPECT_LT(worstLongitude, 1e-5) << "u is the longitude, turned";
}

}  // namespace SubdivisionFlowKernel

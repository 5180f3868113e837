// The plane cut task (0x2017) on what a scan gives: open frames with a
// rim and a dropout, their rows at exact heights, several frames as meshes
// of their own.  Whatever the plane meets (a whole row lying in it, the
// top of the frames touched, the plane turned over), a cut must leave the
// faces wholly on the kept side as they were, make no face without area,
// add no face lying in the plane and keep exactly the area on the kept side.

#include "MeshTaskHelpers.h"
#include "MeshTaskHost.h"
#include "MeshTopologyChecker.h"
#include "twPlane3f.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskDataPlaneCutMesh.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twXformf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

// Named: the tests of this program share unity batches.
namespace plane_cut_frames_test {

constexpr int kPlaneCut = 0x2017;
// Rows a quarter apart: every height is exact in floats, as the rows of a
// scan all share one height each.
constexpr float kPitch = 0.25f;
constexpr int kRows = 9, kColumns = 12;
constexpr float kTop = kPitch * (kRows - 1);

// One open frame: a band of a cylinder seen from one side, rows kPitch
// apart from y = 0, quads split alternately as a scan grid is, with one
// quad dropped inside (a dropout, so the frame has a rim and a hole).
MeshShape Frame(float fromDegrees, float toDegrees, float radius)
{
  MeshShape shape;
  for (int row = 0; row < kRows; ++row)
    for (int column = 0; column < kColumns; ++column) {
      const float a = (fromDegrees + (toDegrees - fromDegrees) * float(column) / float(kColumns - 1)) *
                      3.14159265f / 180.0f;
      shape.points.push_back({radius * std::cos(a), kPitch * float(row), radius * std::sin(a)});
    }
  const auto at = [](int row, int column) { return row * kColumns + column; };
  for (int row = 0; row + 1 < kRows; ++row)
    for (int column = 0; column + 1 < kColumns; ++column) {
      if (row == kRows / 2 && column == kColumns / 2)
        continue;
      const int p = at(row, column), q = at(row, column + 1), r = at(row + 1, column + 1), s = at(row + 1, column);
      if ((row + column) % 2 == 0) {
        shape.faces.push_back({p, r, q});
        shape.faces.push_back({p, s, r});
      } else {
        shape.faces.push_back({p, s, q});
        shape.faces.push_back({q, s, r});
      }
    }
  return shape;
}

twPlane3f Level(float height, bool turned)
{
  twPlane3f plane(twVec3f(0, height, 0), twVec3f(0, turned ? -1.0f : 1.0f, 0));
  plane.umin = plane.vmin = -100;
  plane.umax = plane.vmax = 100;
  return plane;
}

double SignedDistance(const twPlane3f& plane, const twVec3f& p)
{
  return (double(p.x) - plane.origin.x) * plane.normal.x + (double(p.y) - plane.origin.y) * plane.normal.y +
         (double(p.z) - plane.origin.z) * plane.normal.z;
}

using Corners = std::array<twVec3f, 3>;

double Area(const Corners& c)
{
  const double ux = double(c[1].x) - c[0].x, uy = double(c[1].y) - c[0].y, uz = double(c[1].z) - c[0].z;
  const double vx = double(c[2].x) - c[0].x, vy = double(c[2].y) - c[0].y, vz = double(c[2].z) - c[0].z;
  const double x = uy * vz - uz * vy, y = uz * vx - ux * vz, z = ux * vy - uy * vx;
  return 0.5 * std::sqrt(x * x + y * y + z * z);
}

// The part of a triangle on one side of the plane (the side's closure), as
// an exact polygon clip in doubles.
double AreaOnSide(const Corners& c, const twPlane3f& plane, int side)
{
  struct P {
    double x, y, z, d;
  };
  std::vector<P> polygon;
  for (const twVec3f& p : c)
    polygon.push_back({p.x, p.y, p.z, side * SignedDistance(plane, p)});
  std::vector<P> kept;
  for (size_t i = 0; i < polygon.size(); ++i) {
    const P& a = polygon[i];
    const P& b = polygon[(i + 1) % polygon.size()];
    if (a.d >= 0)
      kept.push_back(a);
    if ((a.d > 0 && b.d < 0) || (a.d < 0 && b.d > 0)) {
      const double t = a.d / (a.d - b.d);
      kept.push_back({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z), 0});
    }
  }
  double x = 0, y = 0, z = 0;
  for (size_t i = 1; i + 1 < kept.size(); ++i) {
    const double ux = kept[i].x - kept[0].x, uy = kept[i].y - kept[0].y, uz = kept[i].z - kept[0].z;
    const double vx = kept[i + 1].x - kept[0].x, vy = kept[i + 1].y - kept[0].y, vz = kept[i + 1].z - kept[0].z;
    x += uy * vz - uz * vy, y += uz * vx - ux * vz, z += ux * vy - uy * vx;
  }
  return 0.5 * std::sqrt(x * x + y * y + z * z);
}

// The corners of a face turned to start at its smallest corner, so that a
// face made anew on the same corners in the same turn compares equal.
Corners Canonical(Corners c)
{
  const auto less = [](const twVec3f& a, const twVec3f& b) {
    return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z);
  };
  while (less(c[1], c[0]) || less(c[2], c[0]))
    std::rotate(c.begin(), c.begin() + 1, c.end());
  return c;
}

// Where the mesh's placement (its transform under key 0) puts vertex v, as
// the mesh is drawn.
twVec3f Placed(twTriMesh* mesh, int v)
{
  twXformf placement;
  mesh->GetTransform(placement.m, 0);
  return placement.TransformAffinePoint(*mesh->GetPointSetSlot(0)->GetPoint(v));
}

std::vector<Corners> FacesOf(twTriMesh* mesh)
{
  std::vector<Corners> out;
  for (int f : LiveFaces(mesh)) {
    const auto t = Triple(mesh, f);
    out.push_back(Canonical({Placed(mesh, t[0]), Placed(mesh, t[1]), Placed(mesh, t[2])}));
  }
  return out;
}

struct CornersLess {
  bool operator()(const Corners& a, const Corners& b) const
  {
    for (int k = 0; k < 3; ++k) {
      if (std::tie(a[k].x, a[k].y, a[k].z) != std::tie(b[k].x, b[k].y, b[k].z))
        return std::tie(a[k].x, a[k].y, a[k].z) < std::tie(b[k].x, b[k].y, b[k].z);
    }
    return false;
  }
};

bool Runs(MeshTaskHost& host, const twPlane3f& plane, int deleteSide)
{
  auto* record = static_cast<twTaskDataPlaneCutMesh*>(host.NewRecord(kPlaneCut));
  if (!record)
    return false;
  record->plane = plane;
  record->fineCut = true;
  record->deleteSide = deleteSide;
  const bool ok = host.Run(kPlaneCut, record);
  record->Release();
  return ok;
}

// Everything a cut must leave, checked on one mesh against its faces
// before the cut, both where the mesh is placed.  `deleteSide` as the
// record's: 0 keeps both sides.  `onPlane`: how far from the plane a new
// corner may lie, rounding of the placement included.
void ExpectCleanCut(twTriMesh* mesh, const std::vector<Corners>& before, const twPlane3f& plane, int deleteSide,
                    double onPlane = 1e-6)
{
  const double kOnPlane = onPlane;
  EXPECT_TRUE(CheckTopology(*mesh));
  const std::vector<Corners> after = FacesOf(mesh);
  const std::multiset<Corners, CornersLess> afterSet(after.begin(), after.end());
  const std::multiset<Corners, CornersLess> beforeSet(before.begin(), before.end());
  // The kept sides: +1 the positive, -1 the negative.
  const std::vector<int> kept = deleteSide == 0 ? std::vector<int>{1, -1} : std::vector<int>{deleteSide == 1 ? -1 : 1};

  double keptArea = 0;
  int wholeKept = 0, lost = 0;
  for (const Corners& c : before) {
    for (int side : kept)
      keptArea += AreaOnSide(c, plane, side);
    // Wholly on a kept side: no corner beyond the plane, and not lying in
    // it (a face in the plane belongs to the negative side).
    for (int side : kept) {
      bool whole = true, inPlane = true;
      for (const twVec3f& p : c) {
        const double d = side * SignedDistance(plane, p);
        whole &= d >= 0;
        inPlane &= d == 0;
      }
      if (whole && !(inPlane && side > 0)) {
        ++wholeKept;
        lost += afterSet.count(c) == 0 ? 1 : 0;
        break;
      }
    }
  }
  EXPECT_EQ(lost, 0) << "of " << wholeKept << " faces wholly on the kept side";

  double areaAfter = 0;
  int noArea = 0, newInPlane = 0, beyond = 0;
  for (const Corners& c : after) {
    const double area = Area(c);
    areaAfter += area;
    noArea += area <= 1e-12 ? 1 : 0;
    bool inPlane = true, above = false, below = false;
    for (const twVec3f& p : c) {
      const double d = SignedDistance(plane, p);
      inPlane &= std::fabs(d) <= kOnPlane;
      above |= d > kOnPlane;
      below |= d < -kOnPlane;
    }
    newInPlane += inPlane && beforeSet.count(c) == 0 ? 1 : 0;
    if (deleteSide == 1)
      beyond += above ? 1 : 0;
    else if (deleteSide == 2)
      beyond += below ? 1 : 0;
    else
      beyond += above && below ? 1 : 0;
  }
  EXPECT_EQ(noArea, 0) << "faces without area";
  EXPECT_EQ(newInPlane, 0) << "new faces lying in the plane";
  EXPECT_EQ(beyond, 0) << "faces reaching past the plane";
  EXPECT_NEAR(areaAfter, keptArea, 1e-5 * std::max(keptArea, 1e-3));

  if (deleteSide == 0) {
    // The sides part: no vertex is a corner of faces of both sides.
    std::set<int> positive, negative;
    for (int f : LiveFaces(mesh)) {
      const auto t = Triple(mesh, f);
      bool up = false;
      for (int v : t)
        up |= SignedDistance(plane, Placed(mesh, v)) > kOnPlane;
      for (int v : t)
        (up ? positive : negative).insert(v);
    }
    for (int v : positive)
      EXPECT_EQ(negative.count(v), 0u) << "vertex " << v << " on both sides";
  }
}

struct Case {
  const char* name;
  float height;
  bool turned;
  int deleteSide;
};

// A level plane through a row, at the top row and between rows, either
// way up, each side deleted or both kept.
const Case kLevelCases[] = {
    {"through a row, above deleted", 4 * kPitch, false, 1},
    {"through a row, below deleted", 4 * kPitch, false, 2},
    {"through a row, both kept", 4 * kPitch, false, 0},
    {"through a row, turned, above deleted", 4 * kPitch, true, 1},
    {"touching the top, above deleted", kTop, false, 1},
    {"touching the top, both kept", kTop, false, 0},
    {"touching the top, turned, below deleted", kTop, true, 1},
    {"touching the top, turned, above deleted", kTop, true, 2},
    {"touching the bottom, turned, below deleted", 0.0f, true, 1},
    {"between rows", 3.4f * kPitch, false, 1},
};

TEST(PlaneCutOnFrames, ALevelPlaneThroughRowsCutsCleanly)
{
  for (const Case& c : kLevelCases) {
    SCOPED_TRACE(c.name);
    MeshTaskHost host;
    twTriMesh* mesh = host.AddMesh(1, Frame(-40, 50, 3.0f));
    const std::vector<Corners> before = FacesOf(mesh);
    const twPlane3f plane = Level(c.height, c.turned);
    ASSERT_TRUE(Runs(host, plane, c.deleteSide));
    ExpectCleanCut(mesh, before, plane, c.deleteSide);
  }
}

// A plane touching the top of a frame with its positive side up finds
// nothing above: the cut changes no face.  Turned over it takes all.
TEST(PlaneCutOnFrames, APlaneTouchingTheTopTakesNothingOrEverything)
{
  for (const bool turned : {false, true}) {
    SCOPED_TRACE(turned ? "turned" : "up");
    MeshTaskHost host;
    twTriMesh* mesh = host.AddMesh(1, Frame(-40, 50, 3.0f));
    const std::vector<Corners> before = FacesOf(mesh);
    ASSERT_TRUE(Runs(host, Level(kTop, turned), 1));
    const std::vector<Corners> after = FacesOf(mesh);
    if (turned) {
      EXPECT_TRUE(after.empty()) << after.size() << " faces left";
    } else {
      using Faces = std::multiset<Corners, CornersLess>;
      EXPECT_TRUE(Faces(after.begin(), after.end()) == Faces(before.begin(), before.end()));
    }
  }
}

// Frames of a scan kept as meshes of their own, each stored as the scanner
// saw it and placed in the scene by its own transform: turned about the
// table's axis, raised or lowered a little, one tipped.  The plane is met
// where the frames are drawn, not where their stored coordinates lie.
twXformf Placement(float degrees, float rise, float tipDegrees)
{
  const float a = degrees * 3.14159265f / 180.0f, b = tipDegrees * 3.14159265f / 180.0f;
  twXformf turn, tip;
  turn(0, 0) = std::cos(a), turn(0, 2) = std::sin(a), turn(2, 0) = -std::sin(a), turn(2, 2) = std::cos(a);
  turn(1, 3) = rise;
  tip(1, 1) = std::cos(b), tip(1, 2) = -std::sin(b), tip(2, 1) = std::sin(b), tip(2, 2) = std::cos(b);
  return turn * tip;
}

TEST(PlaneCutOnFrames, FramesAsMeshesOfTheirOwnAreCutWherePlaced)
{
  struct Placing {
    float degrees, rise, tip;
  };
  const Placing placings[] = {{10, 0.05f, 0}, {130, 0.1f, 0}, {250, -0.3f, 4}};
  struct Cut {
    const char* name;
    float height;
    bool turned;
    int deleteSide;
  };
  const Cut cuts[] = {{"through the middle, above deleted", 4 * kPitch, false, 1},
                      {"through the middle, below deleted", 4 * kPitch, false, 2},
                      {"through the middle, both kept", 4 * kPitch, false, 0},
                      {"touching the top, turned, below deleted", kTop, true, 1}};
  for (const Cut& c : cuts) {
    SCOPED_TRACE(c.name);
    MeshTaskHost host;
    std::vector<twTriMesh*> frames;
    std::vector<std::vector<Corners>> before;
    for (size_t i = 0; i < std::size(placings); ++i) {
      twTriMesh* mesh = host.AddMesh(int(i) + 1, Frame(-40, 50, 3.0f));
      const twXformf placement = Placement(placings[i].degrees, placings[i].rise, placings[i].tip);
      mesh->SetTransform(0, placement.m);
      frames.push_back(mesh);
      before.push_back(FacesOf(mesh));
    }
    const twPlane3f plane = Level(c.height, c.turned);
    ASSERT_TRUE(Runs(host, plane, c.deleteSide));
    for (size_t i = 0; i < frames.size(); ++i) {
      SCOPED_TRACE(i);
      twXformf placement;
      frames[i]->GetTransform(placement.m, 0);
      EXPECT_FALSE(placement.IsIdentity()) << "the placement stays";
      ExpectCleanCut(frames[i], before[i], plane, c.deleteSide, 1e-5);
    }
  }
}

}  // namespace plane_cut_frames_test

/*
 * Builds test frames, placements and level planes, and judges a finished plane cut by measuring
 * the mesh itself. A test takes PlacedFaces before the cut, runs it, then passes that list with
 * the same plane and delete side to ExpectCleanCut, which reports what CleanCutFaults finds. Faces
 * are compared by exact placed coordinates in a canonical corner order, so the placement must be
 * the same before and after. Areas come from clipping the old faces in double precision,
 * independently of how the cut divided them.
 */
#include "PlaneCutOracle.h"

#include "MeshTopologyChecker.h"
#include "twPointSet.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <tuple>

namespace {

constexpr float kDegree = 3.14159265f / 180.0f;

bool Less(const twVec3f& a, const twVec3f& b) { return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z); }

// Rotates the smallest corner to the front. Rotation keeps the winding, so a face stored from
// another corner matches, while the same face turned over does not. The comparison is strict, so
// equal corners cannot keep the loop going.
PlaneCutOracle::Corners Canonical(PlaneCutOracle::Corners c)
{
  while (Less(c[1], c[0]) || Less(c[2], c[0]))
    std::rotate(c.begin(), c.begin() + 1, c.end());
  return c;
}

// Orders faces corner by corner on exact coordinates. Equal faces must give false both ways, or
// the multisets below could not find them.
struct CornersLess {
  bool operator()(const PlaneCutOracle::Corners& a, const PlaneCutOracle::Corners& b) const
  {
    for (int k = 0; k < 3; ++k) {
      if (Less(a[k], b[k]))
        return true;
      if (Less(b[k], a[k]))
        return false;
    }
    return false;
  }
};

}  // namespace

PlaneCutOracle::Shape PlaneCutOracle::Frame(float fromDegrees, float toDegrees, float radius)
{
  Shape shape;
  for (int row = 0; row < kRows; ++row)
    for (int column = 0; column < kColumns; ++column) {
      // Dividing by kColumns - 1 puts the first column at fromDegrees and the last exactly at
      // toDegrees, so both rims are included.
      const float a = (fromDegrees + (toDegrees - fromDegrees) * float(column) / float(kColumns - 1)) * kDegree;
      shape.points.push_back({radius * std::cos(a), kPitch * float(row), radius * std::sin(a)});
    }
  const auto at = [](int row, int column) { return row * kColumns + column; };
  for (int row = 0; row + 1 < kRows; ++row)
    for (int column = 0; column + 1 < kColumns; ++column) {
      // Leaves out one middle cell, which gives the open frame an inner hole besides its outer
      // rim.
      if (row == kRows / 2 && column == kColumns / 2)
        continue;
      const int p = at(row, column), q = at(row, column + 1), r = at(row + 1, column + 1), s = at(row + 1, column);
      // The diagonal alternates from cell to cell like a chequerboard. Both branches wind their
      // faces so that normals point away from the y axis when the angles increase.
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

std::string PlaneCutOracle::Stl(const Shape& shape)
{
  std::string text = "solid frames\n";
  char line[160];
  for (const auto& f : shape.faces) {
    text += "facet normal 0 0 0\nouter loop\n";
    for (const int v : f) {
      const twVec3f& p = shape.points[size_t(v)];
      // Nine significant digits are enough for a float to read back as the same value.
      std::snprintf(line, sizeof line, "vertex %.9g %.9g %.9g\n", double(p.x), double(p.y), double(p.z));
      text += line;
    }
    text += "endloop\nendfacet\n";
  }
  return text + "endsolid frames\n";
}

PlaneCutOracle::Shape PlaneCutOracle::Placed(const Shape& shape, const twXformf& placement)
{
  Shape placed = shape;
  for (twVec3f& p : placed.points)
    p = placement.TransformAffinePoint(p);
  return placed;
}

// Tips about x first, then turns about y and raises. A positive angle lowers a point's angle in
// Frame's sense: at 90 degrees a point on +z lands on +x. Only the changed entries are set, so
// both matrices must start as identity.
twXformf PlaneCutOracle::Placement(float degrees, float rise, float tipDegrees)
{
  const float a = degrees * kDegree, b = tipDegrees * kDegree;
  twXformf turn, tip;
  turn(0, 0) = std::cos(a), turn(0, 2) = std::sin(a), turn(2, 0) = -std::sin(a), turn(2, 2) = std::cos(a);
  turn(1, 3) = rise;
  tip(1, 1) = std::cos(b), tip(1, 2) = -std::sin(b), tip(2, 1) = std::sin(b), tip(2, 2) = std::cos(b);
  return turn * tip;
}

twPlane3f PlaneCutOracle::Level(float height, bool turned)
{
  // Turning flips the normal and not the height, so the positive side becomes the one below.
  twPlane3f plane(twVec3f(0, height, 0), twVec3f(0, turned ? -1.0f : 1.0f, 0));
  plane.umin = plane.vmin = -100;
  plane.umax = plane.vmax = 100;
  return plane;
}

twVec3f PlaneCutOracle::PlacedVertex(twTriMesh* mesh, int v)
{
  twXformf placement;
  mesh->GetTransform(placement.m, 0);
  return placement.TransformAffinePoint(*mesh->GetPointSetSlot(0)->GetPoint(v));
}

std::vector<PlaneCutOracle::Corners> PlaneCutOracle::PlacedFaces(twTriMesh* mesh)
{
  std::vector<Corners> out;
  twTriSet* faces = mesh->GetTriSet();
  for (int f = 0; f < faces->GetNumElements(); ++f) {
    if (!faces->IsElementUsed(f))
      continue;
    const int* t = faces->GetFaceVertices(f);
    out.push_back(Canonical({PlacedVertex(mesh, t[0]), PlacedVertex(mesh, t[1]), PlacedVertex(mesh, t[2])}));
  }
  return out;
}

// This is a true distance only for a unit normal. For a turned level plane at height 2, a point at
// y = 3 gives -1.
double PlaneCutOracle::SignedDistance(const twPlane3f& plane, const twVec3f& p)
{
  return (double(p.x) - plane.origin.x) * plane.normal.x + (double(p.y) - plane.origin.y) * plane.normal.y +
         (double(p.z) - plane.origin.z) * plane.normal.z;
}

double PlaneCutOracle::Area(const Corners& c)
{
  const double ux = double(c[1].x) - c[0].x, uy = double(c[1].y) - c[0].y, uz = double(c[1].z) - c[0].z;
  const double vx = double(c[2].x) - c[0].x, vy = double(c[2].y) - c[0].y, vz = double(c[2].z) - c[0].z;
  const double x = uy * vz - uz * vy, y = uz * vx - ux * vz, z = ux * vy - uy * vx;
  return 0.5 * std::sqrt(x * x + y * y + z * z);
}

double PlaneCutOracle::AreaOnSide(const Corners& c, const twPlane3f& plane, int side)
{
  struct P {
    double x, y, z, d;
  };
  // Multiplying by side makes the wanted part the one with d >= 0, whichever side is asked for.
  std::vector<P> polygon;
  for (const twVec3f& p : c)
    polygon.push_back({p.x, p.y, p.z, side * SignedDistance(plane, p)});
  // The triangle clipped to the side's closure.
  std::vector<P> kept;
  for (size_t i = 0; i < polygon.size(); ++i) {
    const P& a = polygon[i];
    const P& b = polygon[(i + 1) % polygon.size()];
    if (a.d >= 0)
      kept.push_back(a);
    // Strict signs on both ends keep a corner lying in the plane from being added again as a
    // crossing. With distances 1, -1, -1 both crossings fall at t = 0.5, leaving a triangle of a
    // quarter of the area.
    if ((a.d > 0 && b.d < 0) || (a.d < 0 && b.d > 0)) {
      const double t = a.d / (a.d - b.d);
      kept.push_back({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z), 0});
    }
  }
  double x = 0, y = 0, z = 0;
  // Fans out from the first kept point; fewer than three points give zero area.
  for (size_t i = 1; i + 1 < kept.size(); ++i) {
    const double ux = kept[i].x - kept[0].x, uy = kept[i].y - kept[0].y, uz = kept[i].z - kept[0].z;
    const double vx = kept[i + 1].x - kept[0].x, vy = kept[i + 1].y - kept[0].y, vz = kept[i + 1].z - kept[0].z;
    x += uy * vz - uz * vy, y += uz * vx - ux * vz, z += ux * vy - uy * vx;
  }
  return 0.5 * std::sqrt(x * x + y * y + z * z);
}

// Returns an empty string for a clean cut, otherwise the faults with their counts. deleteSide 0
// keeps both sides, 1 deletes the positive and 2 the negative. onPlane is the distance within
// which a corner of the result counts as lying in the plane.
std::string PlaneCutOracle::CleanCutFaults(twTriMesh* mesh, const std::vector<Corners>& before, const twPlane3f& plane,
                                           int deleteSide, double onPlane)
{
  std::string faults;
  const auto fault = [&](const std::string& what, long long count) {
    if (count != 0)
      faults += std::to_string(count) + " " + what + "; ";
  };
  if (const ::testing::AssertionResult topology = CheckTopology(*mesh); !topology)
    faults += std::string("topology: ") + topology.message() + "; ";
  const std::vector<Corners> after = PlacedFaces(mesh);
  const std::multiset<Corners, CornersLess> afterSet(after.begin(), after.end());
  const std::multiset<Corners, CornersLess> beforeSet(before.begin(), before.end());
  // The kept sides: +1 the positive, -1 the negative.
  const std::vector<int> kept = deleteSide == 0 ? std::vector<int>{1, -1} : std::vector<int>{deleteSide == 1 ? -1 : 1};

  double keptArea = 0;
  int lost = 0;
  // Faces across the plane without a corner inside its rectangle are not
  // the cut's: they stay whole.
  std::multiset<Corners, CornersLess> outside;
  for (const Corners& c : before) {
    bool above = false, below = false, inside = false;
    for (const twVec3f& p : c) {
      const double d = SignedDistance(plane, p);
      above |= d > 0;
      below |= d <= 0;
      inside |= plane.InsideRect(p);
    }
    if (above && below && !inside) {
      outside.insert(c);
      keptArea += Area(c);
      lost += afterSet.count(c) == 0 ? 1 : 0;
      continue;
    }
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
        lost += afterSet.count(c) == 0 ? 1 : 0;
        break;
      }
    }
  }
  fault("faces wholly on the kept side, or across the plane outside its rectangle, changed or gone", lost);

  double areaAfter = 0;
  int noArea = 0, newInPlane = 0, beyond = 0;
  for (const Corners& c : after) {
    const double area = Area(c);
    areaAfter += area;
    noArea += area <= 1e-12 ? 1 : 0;
    // Erasing one entry per match pairs repeated faces one for one, and spares these faces the
    // side checks below.
    if (const auto whole = outside.find(c); whole != outside.end()) {
      outside.erase(whole);
      continue;
    }
    bool inPlane = true, above = false, below = false;
    for (const twVec3f& p : c) {
      const double d = SignedDistance(plane, p);
      inPlane &= std::fabs(d) <= onPlane;
      above |= d > onPlane;
      below |= d < -onPlane;
    }
    // A face that already lay in the plane before the cut is not counted as new.
    newInPlane += inPlane && beforeSet.count(c) == 0 ? 1 : 0;
    if (deleteSide == 1)
      beyond += above ? 1 : 0;
    else if (deleteSide == 2)
      beyond += below ? 1 : 0;
    else
      beyond += above && below ? 1 : 0;
  }
  fault("faces without area", noArea);
  fault("new faces lying in the plane", newInPlane);
  fault("faces reaching past the plane", beyond);
  // The tolerance is relative, with a floor: when nothing should remain, up to 1e-8 of area is
  // still accepted.
  if (std::fabs(areaAfter - keptArea) > 1e-5 * std::max(keptArea, 1e-3))
    faults += "area " + std::to_string(areaAfter) + " instead of " + std::to_string(keptArea) + "; ";

  if (deleteSide == 0) {
    // The sides part: no vertex is a corner of faces of both sides.
    std::set<int> positive, negative;
    twTriSet* faces = mesh->GetTriSet();
    for (int f = 0; f < faces->GetNumElements(); ++f) {
      if (!faces->IsElementUsed(f))
        continue;
      const int* t = faces->GetFaceVertices(f);
      // Vertices are compared by index, so the cut needs separate vertices for each side even
      // where they share a position. A face with no corner above the tolerance counts as negative.
      bool up = false;
      for (int k = 0; k < 3; ++k)
        up |= SignedDistance(plane, PlacedVertex(mesh, t[k])) > onPlane;
      for (int k = 0; k < 3; ++k)
        (up ? positive : negative).insert(t[k]);
    }
    int shared = 0;
    for (int v : positive)
      shared += negative.count(v) ? 1 : 0;
    fault("vertices on both sides", shared);
  }
  return faults;
}

void PlaneCutOracle::ExpectCleanCut(twTriMesh* mesh, const std::vector<Corners>& before, const twPlane3f& plane,
                                    int deleteSide, double onPlane)
{
  // Comparing with an empty string makes a failure print the whole fault list, and the test goes
  // on to its next case.
  EXPECT_EQ(CleanCutFaults(mesh, before, plane, deleteSide, onPlane), "");
}

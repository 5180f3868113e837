#pragma once
// What a plane cut must leave on scan-like meshes, and the open frames to
// cut.  A frame is a band of a cylinder seen from one side, its rows at
// exact heights (as the rows of a scan share one height each), quads split
// alternately as a scan grid is, one quad dropped inside (a dropout).
//
//   const auto before = PlaneCutOracle::PlacedFaces(mesh);
//   ... cut with `plane`, deleting side 1 ...
//   PlaneCutOracle::ExpectCleanCut(mesh, before, plane, 1);
//
// Faces are read where the mesh's placement (its transform under key 0)
// puts them, as the mesh is drawn.

#include "twPlane3f.h"
#include "twVec3.h"
#include "twXformf.h"

#include <array>
#include <string>
#include <vector>

class twTriMesh;

class PlaneCutOracle {
public:
  // Rows a quarter apart: every row height is exact in floats.
  static constexpr float kPitch = 0.25f;
  static constexpr int kRows = 9, kColumns = 12;
  static constexpr float kTop = kPitch * (kRows - 1);

  using Corners = std::array<twVec3f, 3>;

  // Positions and vertex triples, as a mesh fixture holds them.
  struct Shape {
    std::vector<twVec3f> points;
    std::vector<std::array<int, 3>> faces;
  };

  // One open frame from `fromDegrees` to `toDegrees` around the y axis at
  // `radius`, rows from y = 0 up to kTop.
  static Shape Frame(float fromDegrees, float toDegrees, float radius);
  // The shape's facets as ASCII STL, positions exact.
  static std::string Stl(const Shape& shape);
  // The shape with every point moved by the placement.
  static Shape Placed(const Shape& shape, const twXformf& placement);
  // Turned `degrees` about the y axis after tipping `tipDegrees` about x,
  // then raised by `rise`.
  static twXformf Placement(float degrees, float rise, float tipDegrees);
  // A level plane at `height`, its normal down when `turned`, its
  // rectangle far larger than the frames.
  static twPlane3f Level(float height, bool turned);

  // The mesh's faces where its placement puts them, each turned to start
  // at its smallest corner.
  static std::vector<Corners> PlacedFaces(twTriMesh* mesh);
  static twVec3f PlacedVertex(twTriMesh* mesh, int v);

  // Checks the mesh after a cut with the plane against its faces before:
  // the faces wholly on a kept side, and those across the plane without a
  // corner inside its rectangle, are there as they were, no face is
  // without area, no new face lies in the plane, none reaches past it,
  // the area on the kept sides is what it was, the topology is sound and,
  // with both sides kept, no vertex is a corner on both.  `deleteSide` as
  // the cut record's (0 keeps both).  `onPlane`: how far from the plane a
  // new corner may lie.
  static void ExpectCleanCut(twTriMesh* mesh, const std::vector<Corners>& before, const twPlane3f& plane,
                             int deleteSide, double onPlane = 1e-6);
  // The same checks, their faults named and counted; empty when clean.
  static std::string CleanCutFaults(twTriMesh* mesh, const std::vector<Corners>& before, const twPlane3f& plane,
                                    int deleteSide, double onPlane = 1e-6);

  static double SignedDistance(const twPlane3f& plane, const twVec3f& p);
  static double Area(const Corners& c);
  // The area of the triangle's part on one side (+1 or -1) of the plane.
  static double AreaOnSide(const Corners& c, const twPlane3f& plane, int side);
};

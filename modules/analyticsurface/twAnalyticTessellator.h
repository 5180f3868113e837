#pragma once
// Turns a plane, cylinder or sphere into a triangle mesh of the surface
// manager, at the primitive's resolution and from its frame as it is now.
//
// Resolutions are taken at no less than plane 1 x 1, cylinder 3 x 1 and
// sphere 3 x 2: below, a grid divides by zero, indexes before its first
// vertex or folds into faces lying on each other.  A grid of more than
// kMaxCells cells makes nothing.

#include <cstdint>

class twAnalyticObject;

class twAnalyticTessellator {
public:
  // 1024 x 1024 cells: two million triangles, under 200 MB at the peak with
  // the topology built over them.  The default grid is 64 x 64.
  static constexpr int64_t kMaxCells = int64_t(1) << 20;

  // A new mesh for the primitive; its index, or -1 when nothing was made
  // (a disk or trapezoid, a grid above the cap, no surface manager).
  static int CreateMesh(twAnalyticObject& object);
};

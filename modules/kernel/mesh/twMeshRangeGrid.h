#pragma once
// Range-grid triangulation: a scan arrives as a raster of points, each
// vertex carrying its column and row (vertex attribute 39: column in the low
// 16 bits, row in the high 16; attribute 40: the halves swapped).  Every
// grid cell (f, i) with corners c00 = (f, i), c01 = (f, i + 1),
// c11 = (f', i + 1), c10 = (f', i) becomes two triangles split along the
// shorter diagonal (c01-c10 on a tie), or one triangle when a corner is
// missing; with the face set's quad links the two halves of a cell are a
// quad pair.  f' is f + 1; after the grid's last column (row length - 1)
// it is column 0 on a wrapped grid (mode 2) and no cell on an open one.
//
// Invariants the method keeps:
// - Nothing is touched (face set, faces, holes) until the grid has been
//   validated: the grid attributes, the mode, the row length against every
//   column.  An unusable grid leaves the mesh exactly as it was.
// - A vertex whose position is not finite or reaches the invalid-point
//   marker (a coordinate of magnitude 1e20) is not a corner, so no face is
//   ever built on it.
// - The lookup is keyed by (row, column) itself, not by the 32-bit
//   column + row x row length: a key never overflows or aliases a cell of
//   another row, and only cells touched by a vertex are visited, so a sparse
//   grid spanning the whole 16-bit raster costs its vertices, not its area.
// - The corners of a cell keep the quad convention in both orientations:
//   the diagonal is edge 2 (corner 2 to corner 0) of each half, so reversing
//   swaps corners 0 and 2 (the same oriented triangle as swapping 1 and 2,
//   but the first face's corner 1 stays the quad's off-diagonal corner).
//
// Faces are appended in row-major cell order; the face set is emptied
// first, so a triangulated mesh holds only the grid's faces.  Topology and
// normals are left to the caller (BuildTopology, UpdateNormals).

#include "twVec3.h"

#include <cstdint>
#include <utility>
#include <vector>

class twPointSet;
class twTriMeshImpl;
class twTriSetImpl;

class twMeshRangeGrid {
public:
  explicit twMeshRangeGrid(twTriMeshImpl& mesh) : mesh_(mesh) {}
  twMeshRangeGrid(const twMeshRangeGrid&) = delete;
  twMeshRangeGrid& operator=(const twMeshRangeGrid&) = delete;

  // filter: drop triangles whose unit normal meets the unit view direction
  // below minDot (unless minDot >= 1 or the direction is null or has no
  // length), whose smallest angle is below minAngle (radians), or whose
  // longest / shortest edge is above maxAspect.  The filter judges the
  // triangle before `reverse` turns it, so both orientations keep the same
  // faces.
  // True when the grid was triangulated, and also for a vertex set that is
  // no grid (no grid attributes: its grid mode becomes -1) or whose mode
  // asks for no faces (neither 0 nor 2).  False, with the mesh untouched,
  // when the mesh has no vertex or face set or the grid index cannot be
  // built (no positions, row length not above every column); the latter
  // prints "Create range index failed\n".
  bool Triangulate(bool filter, const double viewDirection[3], double minDot, double minAngle, double maxAspect,
                   bool reverse);

private:
  // (row << 16 | column) -> vertex, sorted by key, one vertex per key.
  using GridIndex = std::vector<std::pair<uint32_t, int>>;

  struct Limits;

  // Fills index_; false when the grid cannot be indexed.
  bool BuildIndex(twPointSet& vertices, int rowLength);
  int FindCorner(int column, int row) const;
  // The face id, or -1 when the filter rejects the triangle.
  int AddTriangle(twTriSetImpl& faces, const int corners[3], const Limits& limits);

  twTriMeshImpl& mesh_;
  // Scratch of one call, kept for its capacity.
  GridIndex index_;
  std::vector<uint32_t> cells_;
  const twVec3f* positions_ = nullptr;
};

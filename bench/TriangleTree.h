#pragma once
// Distance from points to the nearest of a set of triangles: a bounding-box
// tree over the triangles (median split on the longest axis, a few
// triangles per leaf), searched nearest-first with pruning by box distance.
// Exact, and indifferent to the triangles' sizes: a fill may span a hole
// with long slivers, which a uniform grid would copy into thousands of
// cells.

#include "HoledSurface.h"
#include "twBox.h"
#include "twVec3.h"

#include <vector>

class TriangleTree {
public:
  explicit TriangleTree(std::vector<HoledSurface::Triangle> triangles);

  bool Empty() const { return triangles_.empty(); }
  // Distance to the nearest triangle; 1e20 when there is none.
  double Distance(const twVec3d& p) const;

  // Distance from p to one triangle: to its plane's foot when that lies
  // on it, else to the nearest of its sides.
  static double PointTriangleDistance(const twVec3d& p, const HoledSurface::Triangle& t);

private:
  struct Node {
    twBox3d box;
    int first = 0, count = 0;  // a leaf's triangles
    int left = -1, right = -1;
  };

  int Build(int first, int count);
  static double BoxDistanceSquared(const twBox3d& box, const twVec3d& p);

  std::vector<HoledSurface::Triangle> triangles_;
  std::vector<Node> nodes_;
};

#pragma once
// Triangle soups of the mesh tool tests, and the binary STL writer that
// turns them into files the STL module imports (it welds shared corners,
// so each file becomes one connected mesh).  Every surface faces outwards:
// corners counter-clockwise seen from the side the normal points to.

#include "twVec3.h"

#include <array>
#include <filesystem>
#include <vector>

class MeshFixtures {
public:
  using Triangle = std::array<twVec3f, 3>;
  using Soup = std::vector<Triangle>;

  // A rectangle of missing cells in a grid: first cell (i, j) and its size
  // in cells.  Its boundary loop has 2 * (width + height) edges and corners.
  struct Hole {
    int i, j, width, height;
  };

  static bool WriteStl(const std::filesystem::path& file, const Soup& triangles);

  // A closed latitude-longitude sphere: `rings` bands from pole to pole,
  // `segments` around; poles on the y axis.
  static Soup Sphere(const twVec3f& centre, float radius, int rings = 24, int segments = 48);
  // A flat grid in the plane z = origin.z facing +z: nx by ny square cells
  // of side `cell`, two triangles each, from `origin` towards +x and +y.
  static Soup Grid(const twVec3f& origin, float cell, int nx, int ny, const std::vector<Hole>& holes = {});
  // A closed axis-aligned box between two corners, two triangles a side.
  static Soup Box(const twVec3f& low, const twVec3f& high);
};

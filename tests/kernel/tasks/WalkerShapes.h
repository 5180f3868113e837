#pragma once
// Tiny meshes for the plane walker and section tests: two triangles, a
// strip of quads, an open tube and a closed sphere, each with the vertex
// and face numbering the tests name elements by.

#include "MeshFixture.h"

struct WalkerShapes {
  // The unit square as faces (0, 1, 2) and (0, 2, 3); the diagonal 0-2
  // is shared.
  static MeshShape TwoTriangles();
  // A row of n unit quads along x in z = 0 (vertices 0..n at y = 0 and
  // n+1..2n+1 at y = 1); quad k is faces (2k, 2k + 1).
  static MeshShape Strip(int n);
  // An open tube about the z axis: `segments` around, `rings` + 1 rows of
  // vertices from z = 0 to z = height, faces outwards.
  static MeshShape Cylinder(float radius, float height, int segments, int rings);
  // A closed UV sphere about the origin: the north pole 0, rings - 1 rows
  // of `segments` vertices, the south pole last; faces outwards.
  static MeshShape Sphere(float radius, int segments, int rings);
};

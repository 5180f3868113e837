#pragma once
// Shapes of the mesh task tests beside MeshShapes: closed and open surfaces
// whose curvature is known, faces counter-clockwise seen from outside.

#include "MeshFixture.h"

struct MeshTaskShapes {
  // A closed UV sphere about the origin: two pole vertices, `rings` - 1
  // rings of `segments` vertices.
  static MeshShape Sphere(float radius, int rings, int segments);
  // An open cylinder around the z axis from z = 0 to `height`: `rows` + 1
  // rings of `segments` vertices, two holes at its ends.
  static MeshShape OpenCylinder(float radius, float height, int rows, int segments);
  // A torus around the z axis (tube radius `minor` about a circle of radius
  // `major`), n x m vertices.
  static MeshShape Torus(float major, float minor, int n, int m);
  // A strip of `faces` triangles in z = 0, numbered along the strip: face i
  // shares an edge with faces i - 1 and i + 1 only.
  static MeshShape Strip(int faces);
};

#pragma once
// The workload of the mesh benchmarks: a noisy scan of a sphere as a
// triangle soup.  A UV-sphere triangulation (pole fans, two triangles per
// quad between the rings) whose vertices are jittered by a fixed-seed
// generator, with a few round patches of faces cut out to leave holes.  The
// patches are grown until every vertex has a single fan, and unreferenced
// vertices are dropped, so the soup is a clean oriented manifold with
// boundary, counter-clockwise seen from outside.  The same seed gives the
// same soup on every run.

#include "twVec3.h"

#include <array>
#include <cstdint>
#include <vector>

class NoisySphere {
public:
  // faces = 2 * segments * (rings - 1) before the holes.  Without
  // cutHoles the sphere stays closed (same points, no boundary).
  static NoisySphere Make(int rings, int segments, uint32_t seed, bool cutHoles = true);
  // About `faces` faces before the holes: twice as many segments as rings.
  static NoisySphere OfFaces(int faces, uint32_t seed, bool cutHoles = true);

  std::vector<twVec3f> points;            // millimetres, on a 100 mm sphere
  std::vector<std::array<int, 3>> faces;  // vertex triples
  int holes = 0;                          // boundary loops
  int interiorVertex = -1;                // far from every hole and from the poles
  int boundaryVertex = -1;                // on a hole
  double area = 0;                        // sum of the face areas
};

// The area of a triangle, in doubles.
double TriangleArea(const twVec3f& a, const twVec3f& b, const twVec3f& c);

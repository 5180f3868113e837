/*
 * Generates small test meshes as plain point and face lists. The parametric builders append points
 * row by row, then compute face indices from that same layout, so both loops must change together.
 * Each quad becomes two triangles with matching winding, split along its a-d diagonal.
 */
#include "WalkerShapes.h"

#include <cmath>
#include <numbers>

MeshShape WalkerShapes::TwoTriangles()
{
  return {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}}};
}

MeshShape WalkerShapes::Strip(int n)
{
  MeshShape strip;
  for (int y = 0; y <= 1; ++y)
    for (int x = 0; x <= n; ++x)
      strip.points.emplace_back(float(x), float(y), 0.0f);
  for (int k = 0; k < n; ++k) {
    // With n = 4, k = 1 gives a = 1, b = 2, c = 6, d = 7: faces (1, 2, 7) and (1, 7, 6).
    const int a = k, b = k + 1, c = n + 1 + k, d = c + 1;
    strip.faces.push_back({a, b, d});
    strip.faces.push_back({a, d, c});
  }
  return strip;
}

MeshShape WalkerShapes::Cylinder(float radius, float height, int segments, int rings)
{
  MeshShape tube;
  for (int r = 0; r <= rings; ++r)
    for (int s = 0; s < segments; ++s) {
      const double angle = 2 * std::numbers::pi * s / segments;
      tube.points.emplace_back(float(radius * std::cos(angle)), float(radius * std::sin(angle)),
                               height * float(r) / float(rings));
    }
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      // The modulo closes the ring without duplicate seam vertices: with 8 segments, s = 7 joins
      // vertex 7 to vertex 0.
      const int a = r * segments + s, b = r * segments + (s + 1) % segments;
      const int c = a + segments, d = b + segments;
      tube.faces.push_back({a, b, d});
      tube.faces.push_back({a, d, c});
    }
  return tube;
}

MeshShape WalkerShapes::Sphere(float radius, int segments, int rings)
{
  MeshShape sphere;
  sphere.points.emplace_back(0.0f, 0.0f, radius);  // north pole, 0
  for (int r = 1; r < rings; ++r) {
    const double polar = std::numbers::pi * r / rings;
    for (int s = 0; s < segments; ++s) {
      const double angle = 2 * std::numbers::pi * s / segments;
      sphere.points.emplace_back(float(radius * std::sin(polar) * std::cos(angle)),
                                 float(radius * std::sin(polar) * std::sin(angle)), float(radius * std::cos(polar)));
    }
  }
  const int south = static_cast<int>(sphere.points.size());
  sphere.points.emplace_back(0.0f, 0.0f, -radius);
  // Valid for r from 1 to rings - 1; s may equal segments and wraps, so with 8 segments at(2, 8)
  // is 9, the same as at(2, 0).
  auto at = [segments](int r, int s) { return 1 + (r - 1) * segments + (s % segments); };
  for (int s = 0; s < segments; ++s)
    sphere.faces.push_back({0, at(1, s), at(1, s + 1)});
  // With rings = 2 this adds nothing, and both pole fans share the single row.
  for (int r = 1; r + 1 < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      const int a = at(r, s), b = at(r, s + 1), c = at(r + 1, s), d = at(r + 1, s + 1);
      sphere.faces.push_back({a, c, d});
      sphere.faces.push_back({a, d, b});
    }
  // The rim order is reversed from the north fan so these faces also point outwards.
  for (int s = 0; s < segments; ++s)
    sphere.faces.push_back({south, at(rings - 1, s + 1), at(rings - 1, s)});
  return sphere;
}

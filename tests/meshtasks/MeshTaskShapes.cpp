/*
 * Computes each test surface as a list of points plus triangles that index into it. The round
 * shapes write their points ring by ring, and a small lambda then maps a ring and a column to a
 * point index. That formula must match the order of the point loops, or the faces join the wrong
 * points. Wrapping the column with a modulo makes the last column share vertices with the first,
 * so no seam is left open.
 */
#include "MeshTaskShapes.h"

#include <cmath>
#include <numbers>

MeshShape MeshTaskShapes::Sphere(float radius, int rings, int segments)
{
  MeshShape s;
  const double pi = std::numbers::pi;
  s.points.emplace_back(0.0f, 0.0f, radius);
  for (int i = 1; i < rings; ++i) {
    const double theta = pi * i / rings;
    for (int j = 0; j < segments; ++j) {
      const double phi = 2 * pi * j / segments;
      s.points.emplace_back(float(radius * std::sin(theta) * std::cos(phi)),
                            float(radius * std::sin(theta) * std::sin(phi)), float(radius * std::cos(theta)));
    }
  }
  s.points.emplace_back(0.0f, 0.0f, -radius);
  const int south = static_cast<int>(s.points.size()) - 1;
  // Ring 1 starts at index 1 because the north pole holds index 0. With 4 segments, at(2, 4) is 1
  // + 4 + 0 = 5, the first vertex of ring 2.
  auto at = [&](int ring, int j) { return 1 + (ring - 1) * segments + (j % segments); };
  for (int j = 0; j < segments; ++j)
    s.faces.push_back({0, at(1, j), at(1, j + 1)});
  for (int i = 1; i < rings - 1; ++i)
    for (int j = 0; j < segments; ++j) {
      const int a = at(i, j), b = at(i, j + 1), c = at(i + 1, j), d = at(i + 1, j + 1);
      s.faces.push_back({a, c, d});
      s.faces.push_back({a, d, b});
    }
  // The fan runs j + 1 before j, the reverse of the northern one, to keep the faces
  // counter-clockwise from outside.
  for (int j = 0; j < segments; ++j)
    s.faces.push_back({south, at(rings - 1, j + 1), at(rings - 1, j)});
  return s;
}

MeshShape MeshTaskShapes::OpenCylinder(float radius, float height, int rows, int segments)
{
  MeshShape s;
  const double pi = std::numbers::pi;
  for (int i = 0; i <= rows; ++i)
    for (int j = 0; j < segments; ++j) {
      const double phi = 2 * pi * j / segments;
      s.points.emplace_back(float(radius * std::cos(phi)), float(radius * std::sin(phi)), height * i / rows);
    }
  auto at = [&](int i, int j) { return i * segments + (j % segments); };
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < segments; ++j) {
      const int a = at(i, j), b = at(i, j + 1), c = at(i + 1, j), d = at(i + 1, j + 1);
      s.faces.push_back({a, b, d});
      s.faces.push_back({a, d, c});
    }
  return s;
}

MeshShape MeshTaskShapes::Torus(float major, float minor, int n, int m)
{
  MeshShape s;
  const double pi = std::numbers::pi;
  for (int i = 0; i < n; ++i) {
    const double u = 2 * pi * i / n;
    for (int j = 0; j < m; ++j) {
      const double v = 2 * pi * j / m;
      const double r = major + minor * std::cos(v);
      s.points.emplace_back(float(r * std::cos(u)), float(r * std::sin(u)), float(minor * std::sin(v)));
    }
  }
  // Both directions wrap, so at(n, j) equals at(0, j) and the surface closes without a rim.
  auto at = [&](int i, int j) { return (i % n) * m + (j % m); };
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < m; ++j) {
      const int a = at(i, j), b = at(i + 1, j), c = at(i, j + 1), d = at(i + 1, j + 1);
      s.faces.push_back({a, b, d});
      s.faces.push_back({a, d, c});
    }
  return s;
}

MeshShape MeshTaskShapes::Strip(int faces)
{
  MeshShape s;
  const int columns = faces / 2 + 2;
  for (int x = 0; x < columns; ++x) {
    s.points.emplace_back(float(x), 0.0f, 0.0f);
    s.points.emplace_back(float(x), 1.0f, 0.0f);
  }
  // Even faces end on the edge that the next odd face starts with: face 0 is (0, 2, 1), face 1 is
  // (1, 2, 3) and face 2 is (2, 4, 3), sharing edges 1-2 and 2-3.
  for (int i = 0; i < faces; ++i) {
    const int x = i / 2;
    const int a = 2 * x, b = 2 * x + 1, c = 2 * x + 2, d = 2 * x + 3;
    if (i % 2 == 0)
      s.faces.push_back({a, c, b});
    else
      s.faces.push_back({b, c, d});
  }
  return s;
}

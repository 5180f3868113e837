#pragma once
// A UV sphere around the origin as ASCII STL, for the script-style kernel
// tests that import one: rings x segments quads split into two triangles
// each (one at the poles), poles on z, facing outwards.

#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

inline std::array<double, 3> SpherePoint(int rings, int segments, double radius, int ring, int segment)
{
  const double theta = std::numbers::pi * ring / rings, phi = 2.0 * std::numbers::pi * (segment % segments) / segments;
  return {radius * std::sin(theta) * std::cos(phi), radius * std::sin(theta) * std::sin(phi),
          radius * std::cos(theta)};
}

inline std::string SphereStl(int rings, int segments, double radius = 1)
{
  std::string text = "solid sphere\n";
  char line[200];
  const auto facet = [&](std::array<double, 3> a, std::array<double, 3> b, std::array<double, 3> c) {
    text += "facet normal 0 0 0\nouter loop\n";
    for (const auto& p : {a, b, c}) {
      std::snprintf(line, sizeof line, "vertex %.9f %.9f %.9f\n", p[0], p[1], p[2]);
      text += line;
    }
    text += "endloop\nendfacet\n";
  };
  for (int i = 0; i < rings; ++i)
    for (int j = 0; j < segments; ++j) {
      const auto a = SpherePoint(rings, segments, radius, i, j), b = SpherePoint(rings, segments, radius, i + 1, j),
                 c = SpherePoint(rings, segments, radius, i + 1, j + 1),
                 d = SpherePoint(rings, segments, radius, i, j + 1);
      if (i > 0)
        facet(a, b, d);
      if (i < rings - 1)
        facet(d, b, c);
    }
  return text + "endsolid sphere\n";
}

/*
 * Builds triangle lists for a sphere, a flat grid with holes and a box, and writes such a list as
 * binary STL. Each builder gets its corners from one small function of whole-number indices, so
 * triangles that share a corner get exactly equal coordinates, which welding relies on. The corner
 * order carries the facing, since the writer derives its normals from it.
 */
#include "MeshFixtures.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>

namespace {

constexpr double kPi = 3.14159265358979323846;

void PutFloat(std::ofstream& out, float f)
{
  char bytes[4];
  std::memcpy(bytes, &f, 4);
  out.write(bytes, 4);
}

// The ranges are half-open: a hole {2, 1, 3, 2} covers i from 2 to 4 and j from 1 to 2.
bool InHole(int i, int j, const std::vector<MeshFixtures::Hole>& holes)
{
  for (const MeshFixtures::Hole& h : holes)
    if (i >= h.i && i < h.i + h.width && j >= h.j && j < h.j + h.height)
      return true;
  return false;
}

}  // namespace

bool MeshFixtures::WriteStl(const std::filesystem::path& file, const Soup& triangles)
{
  std::ofstream out(file, std::ios::binary);
  if (!out)
    return false;
  char header[80] = {};
  std::strncpy(header, "mesh tool fixture", sizeof header);
  out.write(header, sizeof header);
  const auto count = static_cast<uint32_t>(triangles.size());
  // The layout is 80 + 4 bytes, then 50 per triangle, so the 12 triangles of a box make 684 bytes.
  out.write(reinterpret_cast<const char*>(&count), 4);
  for (const Triangle& t : triangles) {
    const twVec3f a = t[1] - t[0], b = t[2] - t[0];
    twVec3f n(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    // A triangle without area keeps a zero normal instead of dividing by zero.
    if (length > 0)
      n = twVec3f(n.x / length, n.y / length, n.z / length);
    PutFloat(out, n.x);
    PutFloat(out, n.y);
    PutFloat(out, n.z);
    for (const twVec3f& p : t) {
      PutFloat(out, p.x);
      PutFloat(out, p.y);
      PutFloat(out, p.z);
    }
    const uint16_t attribute = 0;
    out.write(reinterpret_cast<const char*>(&attribute), 2);
  }
  return static_cast<bool>(out);
}

MeshFixtures::Soup MeshFixtures::Sphere(const twVec3f& centre, float radius, int rings, int segments)
{
  // Corners by ring (0 = north pole) and segment; the poles are single
  // points so the welded mesh is closed.
  const auto at = [&](int ring, int segment) {
    const double theta = kPi * ring / rings;
    // The modulo sends segment `segments` back to 0, so the seam closes on identical points.
    const double phi = 2.0 * kPi * (segment % segments) / segments;
    if (ring == 0)
      return twVec3f(centre.x, centre.y + radius, centre.z);
    if (ring == rings)
      return twVec3f(centre.x, centre.y - radius, centre.z);
    return twVec3f(centre.x + static_cast<float>(radius * std::sin(theta) * std::cos(phi)),
                   centre.y + static_cast<float>(radius * std::cos(theta)),
                   centre.z - static_cast<float>(radius * std::sin(theta) * std::sin(phi)));
  };
  Soup soup;
  for (int r = 0; r < rings; ++r) {
    for (int s = 0; s < segments; ++s) {
      const twVec3f a = at(r, s), b = at(r + 1, s), c = at(r + 1, s + 1), d = at(r, s + 1);
      // In the first band a and d are both the north pole, in the last b and c the south pole; the
      // triangle without area is dropped there. That leaves 2 * segments * (rings - 1) triangles,
      // 2208 by default.
      if (r > 0)
        soup.push_back({a, b, d});
      if (r < rings - 1)
        soup.push_back({d, b, c});
    }
  }
  return soup;
}

MeshFixtures::Soup MeshFixtures::Grid(const twVec3f& origin, float cell, int nx, int ny,
                                      const std::vector<Hole>& holes)
{
  Soup soup;
  const auto at = [&](int i, int j) { return twVec3f(origin.x + cell * i, origin.y + cell * j, origin.z); };
  for (int j = 0; j < ny; ++j) {
    for (int i = 0; i < nx; ++i) {
      if (InHole(i, j, holes))
        continue;
      soup.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
      soup.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
    }
  }
  return soup;
}

MeshFixtures::Soup MeshFixtures::Box(const twVec3f& low, const twVec3f& high)
{
  // Bits 0, 1 and 2 of i pick the high x, y and z, so corner 5 is (high.x, low.y, high.z).
  const auto corner = [&](int i) {
    return twVec3f(i & 1 ? high.x : low.x, i & 2 ? high.y : low.y, i & 4 ? high.z : low.z);
  };
  // Each face by its four corners, counter-clockwise seen from outside.
  const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  Soup soup;
  for (const auto& f : faces) {
    soup.push_back({corner(f[0]), corner(f[1]), corner(f[2])});
    soup.push_back({corner(f[0]), corner(f[2]), corner(f[3])});
  }
  return soup;
}

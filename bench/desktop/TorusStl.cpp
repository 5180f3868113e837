/*
 * Samples a torus on a grid of rings by tubes points and writes it as binary STL, two facets for
 * each grid cell. Write() computes all points first, then sends the header and one buffer of
 * facets per ring, packed by PutFacet() with a normal from UnitNormal(). Indices wrap around in
 * both directions, which closes the surface without a second set of points at the seam.
 */
#include "TorusStl.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct Point {
  float x, y, z;
};

Point Minus(const Point& a, const Point& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

Point UnitNormal(const Point& a, const Point& b, const Point& c)
{
  const Point u = Minus(b, a), v = Minus(c, a);
  Point n{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
  const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  // A facet without area keeps the zero vector instead of dividing by zero.
  if (length > 0)
    n = {n.x / length, n.y / length, n.z / length};
  return n;
}

// Little-endian on disk; this port only runs on little-endian machines, so
// the floats go out as they are in memory.
void PutFacet(unsigned char* at, const Point& a, const Point& b, const Point& c)
{
  // Fills 50 bytes at `at`: twelve floats make 48, and two zero bytes follow.
  const Point n = UnitNormal(a, b, c);
  const Point corners[4] = {n, a, b, c};
  std::memcpy(at, corners, sizeof corners);
  at[48] = at[49] = 0;
}

}  // namespace

bool TorusStl::Write(const std::string& path, int rings, int tubes)
{
  static_assert(sizeof(Point) == 12);
  constexpr double kPi = 3.14159265358979323846;
  constexpr double kMajor = 60.0, kMinor = 22.0;  // millimetres, a hand-sized part

  // Every corner is computed once, so that the facets sharing it carry the
  // same bits and a merging reader finds it.
  std::vector<Point> grid(static_cast<size_t>(rings) * tubes);
  for (int i = 0; i < rings; ++i) {
    const double u = 2 * kPi * i / rings;
    for (int j = 0; j < tubes; ++j) {
      const double v = 2 * kPi * j / tubes;
      const double r = kMajor + kMinor * std::cos(v);
      grid[static_cast<size_t>(i) * tubes + j] = {static_cast<float>(r * std::cos(u)), static_cast<float>(r * std::sin(u)),
                                                  static_cast<float>(kMinor * std::sin(v))};
    }
  }

  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!file)
    return false;
  unsigned char header[84] = {};
  std::snprintf(reinterpret_cast<char*>(header), 80, "torus %d x %d", rings, tubes);
  // For 100 rings and 50 tubes this is 10000 facets, and the file has 84 + 10000 * 50 = 500084
  // bytes.
  const uint32_t facets = 2u * static_cast<uint32_t>(rings) * static_cast<uint32_t>(tubes);
  std::memcpy(header + 80, &facets, 4);
  if (std::fwrite(header, 1, sizeof header, file.get()) != sizeof header)
    return false;

  std::vector<unsigned char> row(static_cast<size_t>(tubes) * 2 * 50);
  for (int i = 0; i < rings; ++i) {
    const Point* here = &grid[static_cast<size_t>(i) * tubes];
    const Point* next = &grid[static_cast<size_t>((i + 1) % rings) * tubes];
    for (int j = 0; j < tubes; ++j) {
      const int k = (j + 1) % tubes;
      unsigned char* at = &row[static_cast<size_t>(j) * 100];
      // Both facets share the diagonal from here[j] to next[k] and run the same way round, so that
      // their normals point out of the torus.
      PutFacet(at, here[j], next[j], next[k]);
      PutFacet(at + 50, here[j], next[k], here[k]);
    }
    if (std::fwrite(row.data(), 1, row.size(), file.get()) != row.size())
      return false;
  }
  // Flushed here because the result of the fclose in the deleter is lost, and a full disk may show
  // only now.
  return std::fflush(file.get()) == 0;
}

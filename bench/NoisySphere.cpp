#include "NoisySphere.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>

double TriangleArea(const twVec3f& a, const twVec3f& b, const twVec3f& c)
{
  const double ux = double(b.x) - a.x, uy = double(b.y) - a.y, uz = double(b.z) - a.z;
  const double vx = double(c.x) - a.x, vy = double(c.y) - a.y, vz = double(c.z) - a.z;
  const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
  return 0.5 * std::sqrt(nx * nx + ny * ny + nz * nz);
}

namespace {

uint64_t EdgeKey(int from, int to) { return uint64_t(uint32_t(from)) << 32 | uint32_t(to); }

// The directed boundary edges (those whose reverse no face has), sorted.
std::vector<uint64_t> BoundaryEdges(const std::vector<std::array<int, 3>>& faces)
{
  std::vector<uint64_t> edges;
  edges.reserve(faces.size() * 3);
  for (const auto& f : faces)
    for (int k = 0; k < 3; ++k)
      edges.push_back(EdgeKey(f[k], f[(k + 1) % 3]));
  std::sort(edges.begin(), edges.end());
  if (std::adjacent_find(edges.begin(), edges.end()) != edges.end()) {
    std::fprintf(stderr, "the generated soup repeats a directed edge\n");
    std::abort();
  }
  std::vector<uint64_t> boundary;
  for (uint64_t e : edges)
    if (!std::binary_search(edges.begin(), edges.end(), e << 32 | e >> 32))
      boundary.push_back(e);
  return boundary;
}

}  // namespace

// Points in millimetres: a 100 mm sphere, jitter well below the point
// spacing (no face folds over), radial noise like a scanner's.
NoisySphere NoisySphere::Make(int rings, int segments, uint32_t seed, bool cutHoles)
{
  constexpr float kRadius = 100.0f;
  constexpr double kPi = 3.14159265358979323846;
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  const float ringSpacing = float(kPi) * kRadius / rings;

  std::vector<twVec3f> points;
  points.reserve(size_t(segments) * (rings - 1) + 2);
  auto add = [&](double theta, double phi, float spacing) {
    const twVec3f dir(float(std::sin(theta) * std::cos(phi)), float(std::sin(theta) * std::sin(phi)),
                      float(std::cos(theta)));
    const float r = kRadius + 0.25f * ringSpacing * unit(rng);
    const float j = 0.15f * spacing;
    points.push_back({dir.x * r + j * unit(rng), dir.y * r + j * unit(rng), dir.z * r + j * unit(rng)});
  };
  add(0.0, 0.0, ringSpacing);  // north pole, vertex 0
  for (int i = 1; i < rings; ++i) {
    const double theta = kPi * i / rings;
    const float spacing = std::min(ringSpacing, float(2.0 * kPi * kRadius * std::sin(theta) / segments));
    for (int j = 0; j < segments; ++j)
      add(theta, 2.0 * kPi * j / segments, spacing);
  }
  add(kPi, 0.0, ringSpacing);  // south pole, the last vertex
  const int south = int(points.size()) - 1;

  // Counter-clockwise seen from outside: theta grows southwards and phi
  // eastwards, and south x east points out.
  auto at = [&](int ring, int j) { return 1 + (ring - 1) * segments + (j % segments); };
  std::vector<std::array<int, 3>> faces;
  faces.reserve(size_t(2) * segments * (rings - 1));
  for (int j = 0; j < segments; ++j)
    faces.push_back({0, at(1, j), at(1, j + 1)});
  for (int i = 1; i < rings - 1; ++i)
    for (int j = 0; j < segments; ++j) {
      const int a = at(i, j), b = at(i, j + 1), c = at(i + 1, j), d = at(i + 1, j + 1);
      faces.push_back({a, c, d});
      faces.push_back({a, d, b});
    }
  for (int j = 0; j < segments; ++j)
    faces.push_back({south, at(rings - 1, j + 1), at(rings - 1, j)});

  // Round patches cut out: every face with a vertex inside.
  struct Patch {
    twVec3f centre;
    float radius;
  };
  std::normal_distribution<float> gauss;
  std::uniform_real_distribution<float> patchRadius(0.03f * kRadius, 0.08f * kRadius);
  std::vector<Patch> patches;
  for (int k = 0; k < (cutHoles ? 6 : 0); ++k) {
    const twVec3f dir = twVec3f(gauss(rng), gauss(rng), gauss(rng)).Normalized();
    patches.push_back({dir * kRadius, patchRadius(rng)});
  }
  std::vector<char> cut(points.size(), 0);
  for (size_t v = 0; v < points.size(); ++v)
    for (const Patch& p : patches)
      if ((points[v] - p.centre).Length() < p.radius)
        cut[v] = 1;

  // A vertex with two boundary edges leaving it would have two fans (a
  // pinch): cut its faces too, until none is left.
  std::vector<uint64_t> boundary;
  for (;;) {
    std::erase_if(faces, [&](const std::array<int, 3>& f) { return cut[f[0]] || cut[f[1]] || cut[f[2]]; });
    boundary = BoundaryEdges(faces);
    bool pinched = false;
    for (size_t k = 1; k < boundary.size(); ++k)
      if (boundary[k] >> 32 == boundary[k - 1] >> 32) {
        cut[boundary[k] >> 32] = 1;
        pinched = true;
      }
    if (!pinched)
      break;
  }

  // Only referenced vertices, in their old order.
  std::vector<int> remap(points.size(), -1);
  for (const auto& f : faces)
    for (int v : f)
      remap[v] = 0;
  NoisySphere soup;
  for (size_t v = 0; v < points.size(); ++v)
    if (remap[v] == 0) {
      remap[v] = int(soup.points.size());
      soup.points.push_back(points[v]);
    }
  for (auto& f : faces)
    for (int& v : f)
      v = remap[v];
  for (uint64_t& e : boundary)
    e = EdgeKey(remap[e >> 32], remap[uint32_t(e)]);
  soup.faces = std::move(faces);

  // Count the boundary loops: with one boundary edge leaving each boundary
  // vertex, the edges chain into disjoint cycles.
  std::map<int, int> next;
  for (uint64_t e : boundary)
    next[int(e >> 32)] = int(uint32_t(e));
  std::map<int, bool> seen;
  for (const auto& [start, unused] : next) {
    if (seen[start])
      continue;
    ++soup.holes;
    for (int v = start; !seen[v]; v = next.at(v))
      seen[v] = true;
  }
  if (!boundary.empty())
    soup.boundaryVertex = int(boundary.front() >> 32);

  // An equator vertex far from every patch (and from the merged cuts around
  // it, which stay within a few point spacings of the patch).
  for (int j = 0; j < segments && soup.interiorVertex < 0; ++j) {
    const int v = at(rings / 2, j);
    bool clear = remap[v] >= 0;
    for (const Patch& p : patches)
      clear = clear && (points[v] - p.centre).Length() > p.radius + 20 * ringSpacing;
    if (clear)
      soup.interiorVertex = remap[v];
  }
  for (const auto& f : soup.faces)
    soup.area += TriangleArea(soup.points[f[0]], soup.points[f[1]], soup.points[f[2]]);
  return soup;
}
NoisySphere NoisySphere::OfFaces(int faces, uint32_t seed, bool cutHoles)
{
  // faces = 2 * segments * (rings - 1) with segments = 2 * rings.
  const int rings = std::max(4, int(std::lround(std::sqrt(faces / 4.0))));
  return Make(rings, 2 * rings, seed, cutHoles);
}

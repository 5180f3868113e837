/*
 * Makes pairs of partly overlapping synthetic scans whose correct alignment is known, and measures
 * how far an alignment is from it. Make builds one closed bumpy mesh, roughens it, cuts out the
 * faces seen from two directions 60 degrees apart, and displaces a copy of the second cut by a
 * known turn and shift. One seeded random engine runs through these steps in order, so adding or
 * moving a draw changes everything drawn later. ErrorOfDiagonal compares by index, so the moving
 * points must keep the order of the truth scan.
 */
#include "AlignScanGenerator.h"

#include <cmath>
#include <map>
#include <random>

namespace AlignScanGeneratorDetail {

constexpr float kPi = 3.14159265358979f;

twVec3f Cross(const twVec3f& a, const twVec3f& b)
{
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Dot(const twVec3f& a, const twVec3f& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// A zero-length vector, as from a degenerate face, yields the z axis instead of a division by
// zero.
twVec3f Unit(const twVec3f& v)
{
  const float n = std::sqrt(Dot(v, v));
  return n > 0 ? v * (1.0f / n) : twVec3f(0, 0, 1);
}

// Stretched and bumped so that no symmetry lets a wrong pose fit.
twVec3f Surface(float theta, float phi)
{
  // The three waves add up to at most 0.25, so r stays between 0.75 and 1.25 and the surface never
  // reaches the centre.
  const float r = 1.0f + 0.12f * std::sin(3 * theta) * std::cos(2 * phi) + 0.08f * std::sin(5 * phi + 1.0f) +
                  0.05f * std::cos(7 * theta + 2 * phi);
  return {1.4f * r * std::sin(theta) * std::cos(phi), 0.9f * r * std::sin(theta) * std::sin(phi),
          1.0f * r * std::cos(theta) + 0.2f * std::sin(theta) * std::cos(phi)};
}

struct Shape {
  std::vector<twVec3f> points;
  std::vector<std::array<int, 3>> faces;
};

Shape Build(int rings, int segments)
{
  Shape s;
  // Each pole is a single vertex taken at phi = 0. The radius varies with phi even there, so
  // sampling it per segment would give several heights for one point.
  s.points.push_back(Surface(0, 0));
  for (int i = 1; i <= rings; ++i)
    for (int j = 0; j < segments; ++j)
      s.points.push_back(Surface(kPi * i / (rings + 1), 2 * kPi * j / segments));
  s.points.push_back(Surface(kPi, 0));
  const int south = int(s.points.size()) - 1;
  // Rings count from 1, after the north pole at index 0, and j wraps to close the seam: with 4
  // segments at(2, 4) is 5, the same as at(2, 0).
  const auto at = [segments](int i, int j) { return 1 + (i - 1) * segments + (j % segments); };
  for (int j = 0; j < segments; ++j)
    s.faces.push_back({0, at(1, j), at(1, j + 1)});
  for (int i = 1; i < rings; ++i)
    for (int j = 0; j < segments; ++j) {
      s.faces.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
      s.faces.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
    }
  // The corners run the other way round than in the north cap, so these faces also point outwards;
  // Cut relies on that to tell front from back.
  for (int j = 0; j < segments; ++j)
    s.faces.push_back({south, at(rings, j + 1), at(rings, j)});
  return s;
}

std::vector<twVec3f> VertexNormals(const Shape& s)
{
  std::vector<twVec3f> n(s.points.size(), twVec3f(0, 0, 0));
  for (const auto& f : s.faces) {
    // Left unnormalised: its length is twice the face area, so larger faces weigh more in the
    // vertex normal.
    const twVec3f c = Cross(s.points[f[1]] - s.points[f[0]], s.points[f[2]] - s.points[f[0]]);
    for (const int v : f)
      n[v] = n[v] + c;
  }
  for (auto& v : n)
    v = Unit(v);
  return n;
}

AlignScan Cut(const Shape& s, const std::vector<twVec3f>& normals, const twVec3f& view, float noise,
              std::mt19937& random)
{
  std::normal_distribution<float> gauss(0.0f, noise);
  AlignScan scan;
  std::map<int, int> renumber;
  for (const auto& f : s.faces) {
    const twVec3f n = Unit(Cross(s.points[f[1]] - s.points[f[0]], s.points[f[2]] - s.points[f[0]]));
    // Keeps faces turned less than about 78 degrees from the view direction (cosine above 0.2).
    // Only the facing counts; hidden parts are not looked for.
    if (Dot(n, view) <= 0.2f)
      continue;
    std::array<int, 3> face;
    for (int k = 0; k < 3; ++k) {
      // The size before the push is the new point's index. A vertex already seen keeps its first
      // index and noise, so neighbouring faces stay joined.
      auto [it, added] = renumber.emplace(f[k], int(scan.points.size()));
      if (added) {
        scan.points.push_back(s.points[f[k]] + normals[f[k]] * gauss(random));
        scan.normals.push_back(normals[f[k]]);
      }
      face[k] = it->second;
    }
    scan.faces.push_back(face);
  }
  return scan;
}

// Rotation by Rodrigues' formula; the axis must have unit length. Turning (1, 0, 0) by 90 degrees
// about z gives (0, 1, 0).
twVec3f Rotate(const twVec3f& p, const twVec3f& axis, float angle)
{
  const float c = std::cos(angle), s = std::sin(angle);
  return p * c + Cross(axis, p) * s + axis * (Dot(axis, p) * (1 - c));
}

}  // namespace AlignScanGeneratorDetail

AlignScanPair AlignScanGenerator::Make(const AlignScanSettings& settings)
{
  using namespace AlignScanGeneratorDetail;
  std::mt19937 random(settings.seed);
  Shape shape = Build(settings.rings, settings.segments);
  twVec3f lo = shape.points[0], hi = shape.points[0];
  for (const auto& p : shape.points) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  AlignScanPair pair;
  pair.diagonal = std::sqrt(Dot(hi - lo, hi - lo));
  // Taken before the roughening below, so the normals stored in the scans are those of the smooth
  // shape.
  const std::vector<twVec3f> normals = VertexNormals(shape);
  std::normal_distribution<float> gauss(0.0f, settings.shapeNoise * pair.diagonal);
  for (size_t i = 0; i < shape.points.size(); ++i)
    shape.points[i] = shape.points[i] + normals[i] * gauss(random);

  const twVec3f viewA = Unit({1.0f, 0.2f, 0.3f});
  // Perpendicular to viewA, so turning about it moves the view by the full 60 degrees.
  const twVec3f up = Unit(Cross(viewA, {0, 0, 1}));
  const twVec3f viewB = Rotate(viewA, up, 60.0f * kPi / 180.0f);
  pair.fixed = Cut(shape, normals, viewA, settings.scanNoise * pair.diagonal, random);
  pair.truth = Cut(shape, normals, viewB, settings.scanNoise * pair.diagonal, random);

  std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
  // Braces fix the evaluation order from left to right, which keeps the three draws repeatable for
  // a given seed.
  pair.axis = Unit({uniform(random), uniform(random), uniform(random)});
  const twVec3f shiftDir = Unit({uniform(random), uniform(random), uniform(random)});
  pair.angleDegrees = settings.angleDegrees;
  pair.translation = shiftDir * (settings.shiftOfDiagonal * pair.diagonal);
  twVec3f c(0, 0, 0);
  for (const auto& p : pair.truth.points)
    c = c + p;
  pair.centroid = c * (1.0f / float(pair.truth.points.size()));
  pair.moving = pair.truth;
  const float angle = settings.angleDegrees * kPi / 180.0f;
  for (size_t i = 0; i < pair.moving.points.size(); ++i) {
    // Turning about the centroid leaves it in place, so the scan's centre moves by exactly the
    // translation, whatever the angle.
    pair.moving.points[i] = Rotate(pair.truth.points[i] - pair.centroid, pair.axis, angle) + pair.centroid +
                            pair.translation;
    pair.moving.normals[i] = Rotate(pair.truth.normals[i], pair.axis, angle);
  }
  return pair;
}

double AlignScanGenerator::ErrorOfDiagonal(const AlignScanPair& pair, const std::vector<twVec3f>& movingNow)
{
  double sum = 0.0;
  const size_t n = std::min(movingNow.size(), pair.truth.points.size());
  for (size_t i = 0; i < n; ++i) {
    const twVec3f d = movingNow[i] - pair.truth.points[i];
    sum += double(d.x) * d.x + double(d.y) * d.y + double(d.z) * d.z;
  }
  // Root mean square distance as a fraction of the diagonal: points all off by 0.02 on a diagonal
  // of 2 give 0.01. With nothing to compare the answer is a huge error, not a perfect 0.
  return n ? std::sqrt(sum / double(n)) / pair.diagonal : 1e9;
}

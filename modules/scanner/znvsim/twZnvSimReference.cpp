#include "twZnvSimReference.h"

#include "twStlFacets.h"
#include "twStlParser.h"
#include "twWholeFile.h"
#include "twZnvSimSection.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Wall radius of the vase at height y: a belly low down, a neck above.
double WallRadius(double y)
{
  const double u = (y - twZnvSimReference::kVaseBottom) / (twZnvSimReference::kVaseTop - twZnvSimReference::kVaseBottom);
  return 1.15 + 0.35 * std::sin(std::numbers::pi * 1.3 * u);
}

}  // namespace

void twZnvSimReference::Add(const twVec3d& a, const twVec3d& b, const twVec3d& c)
{
  Triangle t{a, b, c, (b - a).Cross(c - a), 0, 0};
  const double len = t.normal.Length();
  t.normal = len > 0 ? t.normal / len : twVec3d(0, 0, 0);
  t.minY = std::min({a.y, b.y, c.y});
  t.maxY = std::max({a.y, b.y, c.y});
  triangles_.push_back(t);
}

void twZnvSimReference::Finish()
{
  std::sort(triangles_.begin(), triangles_.end(), [](const Triangle& l, const Triangle& r) { return l.minY < r.minY; });
  maxHeight_ = 0;
  for (const Triangle& t : triangles_) maxHeight_ = std::max(maxHeight_, t.maxY - t.minY);
}

twZnvSimReference twZnvSimReference::Vase()
{
  constexpr int kSegments = 96;
  constexpr int kRings = 80;
  constexpr int kDomeRings = 8;
  twZnvSimReference ref;
  // Rings of the surface of revolution from the floor up over the dome;
  // the last ring has radius 0 and closes the top.
  std::vector<std::pair<double, double>> profile;  // (radius, y)
  profile.emplace_back(0.0, kVaseBottom);
  for (int k = 0; k <= kRings; ++k) {
    const double y = kVaseBottom + (kVaseTop - kVaseBottom) * k / kRings;
    profile.emplace_back(WallRadius(y), y);
  }
  const double topRadius = WallRadius(kVaseTop);
  for (int k = 1; k <= kDomeRings; ++k) {
    const double phi = std::numbers::pi / 2 * k / kDomeRings;
    profile.emplace_back(k == kDomeRings ? 0.0 : topRadius * std::cos(phi), kVaseTop + kDomeHeight * std::sin(phi));
  }
  auto at = [](double r, double y, int s) {
    const double a = 2 * std::numbers::pi * s / kSegments;
    return twVec3d(std::sin(a) * r, y, std::cos(a) * r);
  };
  for (size_t k = 0; k + 1 < profile.size(); ++k) {
    const auto [r0, y0] = profile[k];
    const auto [r1, y1] = profile[k + 1];
    for (int s = 0; s < kSegments; ++s) {
      const twVec3d a = at(r0, y0, s), b = at(r0, y0, s + 1), c = at(r1, y1, s + 1), d = at(r1, y1, s);
      if (r0 > 0) ref.Add(a, b, c);
      if (r1 > 0) ref.Add(a, c, d);
    }
  }
  // The lug: a block standing out of the wall on the +x side.
  const twVec3d lo(1.25, 2.4, -0.2), hi(1.85, 3.0, 0.2);
  auto corner = [&](int i) { return twVec3d(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z); };
  static constexpr int kFaces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
  for (const auto& f : kFaces) {
    ref.Add(corner(f[0]), corner(f[1]), corner(f[2]));
    ref.Add(corner(f[0]), corner(f[2]), corner(f[3]));
  }
  ref.Finish();
  return ref;
}

bool twZnvSimReference::LoadStl(const std::string& utf8Path)
{
  twWholeFile file;
  if (!file.Read(utf8Path)) return false;
  twStlFacets facets;
  if (twStlParser::Read(file.Bytes(), facets) != twStlParser::Status::Ok || facets.count == 0) return false;
  triangles_.clear();
  triangles_.reserve(facets.count);
  for (uint32_t i = 0; i < facets.count; ++i) {
    const twVec3d a(facets.Corner(i, 0)), b(facets.Corner(i, 1)), c(facets.Corner(i, 2));
    if (std::isfinite(a.Dot(a) + b.Dot(b) + c.Dot(c))) Add(a, b, c);
  }
  Finish();
  return !triangles_.empty();
}

void twZnvSimReference::Slice(double y, twZnvSimSection& out) const
{
  out.Clear();
  // Corners at or above y count as above: a triangle lying in the plane and
  // a corner touching it give no segment, two neighbours never both give one.
  auto first = std::lower_bound(triangles_.begin(), triangles_.end(), y - maxHeight_,
                                [](const Triangle& t, double v) { return t.minY < v; });
  for (auto it = first; it != triangles_.end() && it->minY <= y; ++it) {
    const Triangle& t = *it;
    if (t.maxY < y) continue;
    const twVec3d* v[3] = {&t.a, &t.b, &t.c};
    double px[2], pz[2];
    int n = 0;
    for (int e = 0; e < 3 && n < 2; ++e) {
      // Each edge is cut from its lower corner up, so that the two triangles
      // sharing it get bit-identical points and the outline has no gaps.
      const twVec3d* p = v[e];
      const twVec3d* q = v[(e + 1) % 3];
      if ((p->y >= y) == (q->y >= y)) continue;
      if (q->y < p->y) std::swap(p, q);
      const double s = (y - p->y) / (q->y - p->y);
      px[n] = p->x + s * (q->x - p->x);
      pz[n] = p->z + s * (q->z - p->z);
      ++n;
    }
    if (n == 2) out.Add({px[0], pz[0], px[1], pz[1], t.normal});
  }
}

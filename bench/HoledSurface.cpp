#include "HoledSurface.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <unordered_map>
#include <utility>

namespace {

constexpr double kPi = 3.14159265358979323846;

[[noreturn]] void FailSurface(const std::string& what)
{
  std::fprintf(stderr, "HoledSurface: %s\n", what.c_str());
  std::exit(1);
}

// The faces around each vertex, as compressed rows.
struct Fans {
  std::vector<int> start, faces;
};

Fans BuildFans(size_t vertexCount, const std::vector<std::array<int, 3>>& faces)
{
  Fans fans;
  fans.start.assign(vertexCount + 1, 0);
  for (const auto& f : faces)
    for (int v : f)
      ++fans.start[v + 1];
  for (size_t v = 0; v < vertexCount; ++v)
    fans.start[v + 1] += fans.start[v];
  fans.faces.resize(fans.start.back());
  std::vector<int> at(fans.start.begin(), fans.start.end() - 1);
  for (size_t f = 0; f < faces.size(); ++f)
    for (int v : faces[f])
      fans.faces[at[v]++] = int(f);
  return fans;
}

// One trial cut: the faces it removes (marked in `removed`, listed in
// `list`), its boundary loops and edges, and a vertex on the loop.
struct Cut {
  std::vector<int> list;
  int edges = 0;
  int loops = 0;
  int loopVertex = -1;
  // The cut reaches the surface's border or an earlier hole: too large.
  bool touchesBorder = false;
  bool touchesHole = false;
};

class Cutter {
public:
  Cutter(const std::vector<twVec3f>& points, const std::vector<std::array<int, 3>>& faces)
      : points_(points), faces_(faces), fans_(BuildFans(points.size(), faces)), removed_(faces.size(), 0),
        taken_(faces.size(), 0), inside_(points.size(), 0)
  {
  }

  // The face across the edge a -> b of a face, -1 on the border.
  int Across(int a, int b) const
  {
    for (int i = fans_.start[b]; i < fans_.start[b + 1]; ++i) {
      const auto& t = faces_[fans_.faces[i]];
      for (int k = 0; k < 3; ++k)
        if (t[k] == b && t[(k + 1) % 3] == a)
          return fans_.faces[i];
    }
    return -1;
  }

  int NearestVertex(const twVec3d& c) const
  {
    int best = 0;
    double bestD = 1e300;
    for (size_t v = 0; v < points_.size(); ++v) {
      const double d = (twVec3d(points_[v]) - c).LengthSquared();
      if (d < bestD) {
        bestD = d;
        best = int(v);
      }
    }
    return best;
  }

  Cut Try(const twVec3d& centre, int seed, double radius)
  {
    Cut cut;
    auto remove = [&](int f) {
      if (taken_[f]) {
        cut.touchesHole = true;
      } else if (!removed_[f]) {
        removed_[f] = 1;
        cut.list.push_back(f);
      }
    };
    // The vertices inside, reached from the seed: the cap is one piece.
    std::vector<int> inside;
    if ((twVec3d(points_[seed]) - centre).Length() < radius) {
      inside.push_back(seed);
      inside_[seed] = 1;
    }
    for (size_t head = 0; head < inside.size(); ++head) {
      const int u = inside[head];
      for (int i = fans_.start[u]; i < fans_.start[u + 1]; ++i) {
        const int f = fans_.faces[i];
        remove(f);
        for (int w : faces_[f])
          if (!inside_[w] && (twVec3d(points_[w]) - centre).Length() < radius) {
            inside_[w] = 1;
            inside.push_back(w);
          }
      }
    }
    for (int v : inside)
      inside_[v] = 0;

    // Loops round the cut, the kept side's edges b -> a chained; a vertex
    // with two of them leaving it is a pinch and loses its fan.
    std::unordered_map<int, int> next;
    for (;;) {
      next.clear();
      std::vector<int> pinched;
      for (size_t i = 0; i < cut.list.size(); ++i) {
        const auto& t = faces_[cut.list[i]];
        for (int k = 0; k < 3; ++k) {
          const int a = t[k], b = t[(k + 1) % 3];
          const int g = Across(a, b);
          if (g < 0) {
            cut.touchesBorder = true;
            continue;
          }
          if (taken_[g])
            cut.touchesHole = true;
          if (removed_[g] || taken_[g])
            continue;
          if (!next.emplace(b, a).second)
            pinched.push_back(b);
        }
      }
      if (pinched.empty())
        break;
      for (int v : pinched)
        for (int i = fans_.start[v]; i < fans_.start[v + 1]; ++i)
          remove(fans_.faces[i]);
    }
    cut.edges = int(next.size());
    std::unordered_map<int, char> seen;
    for (const auto& [start, unused] : next) {
      if (seen.count(start))
        continue;
      ++cut.loops;
      cut.loopVertex = start;
      for (int v = start; !seen.count(v);) {
        seen[v] = 1;
        const auto found = next.find(v);
        if (found == next.end()) {
          cut.touchesHole = true;  // only an earlier hole breaks a loop
          break;
        }
        v = found->second;
      }
    }
    return cut;
  }

  bool TooLarge(const Cut& cut) const { return cut.touchesBorder || cut.touchesHole; }

  // Forgets a trial cut.
  void Undo(const Cut& cut)
  {
    for (int f : cut.list)
      removed_[f] = 0;
  }

  // Keeps a cut: later ones stop at it.
  void Accept(const Cut& cut)
  {
    for (int f : cut.list) {
      removed_[f] = 0;
      taken_[f] = 1;
    }
  }

  double MeanEdge() const
  {
    double sum = 0;
    for (const auto& f : faces_)
      for (int k = 0; k < 3; ++k)
        sum += (twVec3d(points_[f[k]]) - twVec3d(points_[f[(k + 1) % 3]])).Length();
    return faces_.empty() ? 0 : sum / double(3 * faces_.size());
  }

private:
  const std::vector<twVec3f>& points_;
  const std::vector<std::array<int, 3>>& faces_;
  Fans fans_;
  std::vector<uint8_t> removed_;
  std::vector<uint8_t> taken_;
  std::vector<uint8_t> inside_;
};

}  // namespace

void HoledSurface::CutHoles(const std::vector<twVec3d>& centres, const std::vector<int>& holeEdges)
{
  Cutter cutter(points, faces);
  const double step = cutter.MeanEdge();
  meanEdge = step;
  std::vector<uint8_t> faceCut(faces.size(), 0), vertexCut(points.size(), 0);
  std::vector<int> loopVertices;
  for (size_t h = 0; h < holeEdges.size(); ++h) {
    const int target = holeEdges[h];
    const twVec3d& centre = centres[h];
    const int seed = cutter.NearestVertex(centre);
    auto reaches = [&](double r) {
      const Cut cut = cutter.Try(centre, seed, r);
      cutter.Undo(cut);
      return cut.edges >= target || cutter.TooLarge(cut);
    };
    // The smallest radius whose loop reaches the target: it grows with the
    // radius, up to the ripple of the grid, which the bisection ignores.
    double lo = 0, hi = step;
    while (!reaches(hi)) {
      lo = hi;
      hi *= 1.5;
      if (hi > diagonal)
        FailSurface("no radius reaches " + std::to_string(target) + " boundary edges");
    }
    for (int i = 0; i < 30; ++i) {
      const double mid = 0.5 * (lo + hi);
      (reaches(mid) ? hi : lo) = mid;
    }
    Cut cut;
    for (int tries = 0;; ++tries) {
      if (tries > 400)
        FailSurface("no single loop near " + std::to_string(target) + " boundary edges");
      cut = cutter.Try(centre, seed, hi + 0.05 * step * tries);
      if (cut.loops == 1 && cut.edges >= target && !cutter.TooLarge(cut))
        break;
      cutter.Undo(cut);
    }
    cutter.Accept(cut);
    // Holes stay apart: no vertex of this cut belongs to an earlier one.
    for (int f : cut.list)
      for (int v : faces[f])
        if (vertexCut[v] == 1)
          FailSurface("the holes of " + std::to_string(target) + " edges and an earlier one touch");
    Hole hole;
    hole.targetEdges = target;
    hole.edges = cut.edges;
    for (int f : cut.list) {
      faceCut[f] = 1;
      const auto& t = faces[f];
      hole.cap.push_back({twVec3d(points[t[0]]), twVec3d(points[t[1]]), twVec3d(points[t[2]])});
    }
    for (int f : cut.list)
      for (int v : faces[f])
        vertexCut[v] = 1;
    loopVertices.push_back(cut.loopVertex);
    holes.push_back(std::move(hole));
  }

  // Only referenced vertices, in their old order.
  std::vector<int> remap(points.size(), -1);
  std::vector<std::array<int, 3>> kept;
  kept.reserve(faces.size());
  for (size_t f = 0; f < faces.size(); ++f)
    if (!faceCut[f]) {
      kept.push_back(faces[f]);
      for (int v : faces[f])
        remap[v] = 0;
    }
  std::vector<twVec3f> used;
  for (size_t v = 0; v < points.size(); ++v)
    if (remap[v] == 0) {
      remap[v] = int(used.size());
      used.push_back(points[v]);
    }
  for (auto& f : kept)
    for (int& v : f)
      v = remap[v];
  for (size_t h = 0; h < holes.size(); ++h)
    holes[h].boundaryVertex = remap[loopVertices[h]];
  points = std::move(used);
  faces = std::move(kept);

  // The soup's own boundary: every loop simple, one per hole plus the
  // border, each hole's loop as long as its cut said.
  std::vector<std::pair<int, int>> directed;
  directed.reserve(faces.size() * 3);
  for (const auto& f : faces)
    for (int k = 0; k < 3; ++k)
      directed.emplace_back(f[k], f[(k + 1) % 3]);
  std::sort(directed.begin(), directed.end());
  std::map<int, int> next;
  for (const auto& [a, b] : directed)
    if (!std::binary_search(directed.begin(), directed.end(), std::make_pair(b, a)))
      if (!next.emplace(b, a).second)
        FailSurface("a boundary vertex with two loops through it");
  std::map<int, int> loopOf;
  int loops = 0;
  for (const auto& [start, unused] : next) {
    if (loopOf.count(start))
      continue;
    for (int v = start; !loopOf.count(v); v = next.at(v))
      loopOf[v] = loops;
    ++loops;
  }
  if (loops != int(holes.size()) + borderLoops)
    FailSurface("the holed surface has " + std::to_string(loops) + " boundary loops");
  for (const Hole& hole : holes) {
    int length = 0;
    for (int v = hole.boundaryVertex;;) {
      ++length;
      v = next.at(v);
      if (v == hole.boundaryVertex)
        break;
    }
    if (length != hole.edges)
      FailSurface("a hole's loop is not the loop that was cut");
  }
}

HoledSurface HoledSurface::Sphere(int faceCount, const std::vector<int>& holeEdges)
{
  HoledSurface s;
  s.kind_ = Kind::kSphere;
  s.radius_ = 100.0;
  s.name = "sphere";
  const int n = std::max(1, int(std::lround(std::sqrt(faceCount / 20.0))));

  // The icosahedron: its 12 corners, and its 20 faces as the triples of
  // corners two apart (its edge length), turned to face outwards.
  const double phi = (1 + std::sqrt(5.0)) / 2;
  std::vector<twVec3d> corners;
  for (double a : {-1.0, 1.0})
    for (double b : {-phi, phi}) {
      corners.push_back({0, a, b});
      corners.push_back({a, b, 0});
      corners.push_back({b, 0, a});
    }
  auto adjacent = [&](int i, int j) { return std::fabs((corners[i] - corners[j]).Length() - 2.0) < 1e-9; };
  std::vector<std::array<int, 3>> ico;
  for (int i = 0; i < 12; ++i)
    for (int j = i + 1; j < 12; ++j)
      for (int k = j + 1; k < 12; ++k)
        if (adjacent(i, j) && adjacent(j, k) && adjacent(i, k)) {
          const twVec3d normal = (corners[j] - corners[i]).Cross(corners[k] - corners[i]);
          if (normal.Dot(corners[i]) > 0)
            ico.push_back({i, j, k});
          else
            ico.push_back({i, k, j});
        }

  // Grid vertex (i, j) of a face (A, B, C) weighs B by i and C by j out of
  // n.  A vertex on an icosahedron edge or corner is shared: it is found by
  // its corners and weights, listed by corner.
  std::map<std::array<int, 4>, int> shared;
  auto vertex = [&](const std::array<int, 3>& f, int i, int j) {
    const int w[3] = {n - i - j, i, j};
    std::vector<std::pair<int, int>> parts;
    for (int k = 0; k < 3; ++k)
      if (w[k] > 0)
        parts.emplace_back(f[k], w[k]);
    std::sort(parts.begin(), parts.end());
    const twVec3d p = (corners[f[0]] * w[0] + corners[f[1]] * w[1] + corners[f[2]] * w[2]) / double(n);
    auto add = [&] {
      const twVec3d q = p.Normalized() * s.radius_;
      s.points.push_back(twVec3f(q));
      return int(s.points.size()) - 1;
    };
    if (parts.size() == 3)
      return add();
    const std::array<int, 4> key{parts[0].first, parts[0].second, parts.size() > 1 ? parts[1].first : -1,
                                 parts.size() > 1 ? parts[1].second : 0};
    const auto found = shared.find(key);
    if (found != shared.end())
      return found->second;
    const int v = add();
    shared.emplace(key, v);
    return v;
  };
  for (const auto& f : ico) {
    std::vector<int> grid(size_t(n + 1) * (n + 1), -1);
    for (int i = 0; i <= n; ++i)
      for (int j = 0; i + j <= n; ++j)
        grid[size_t(i) * (n + 1) + j] = vertex(f, i, j);
    auto at = [&](int i, int j) { return grid[size_t(i) * (n + 1) + j]; };
    // Both kinds of small triangle keep the orientation of (A, B, C).
    for (int i = 0; i < n; ++i)
      for (int j = 0; i + j < n; ++j) {
        s.faces.push_back({at(i, j), at(i + 1, j), at(i, j + 1)});
        if (i + j < n - 1)
          s.faces.push_back({at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
      }
  }
  s.facesBeforeHoles = int(s.faces.size());
  s.diagonal = 2 * s.radius_ * std::sqrt(3.0);

  // Far apart: the largest hole round the north pole (its loop reaches
  // some 60 degrees down), the others below the equator on opposite sides.
  const twVec3d directions[] = {{-1, 0, -0.2}, {0.3, 0.2, -1}, {0, 0, 1}};
  std::vector<twVec3d> centres;
  for (size_t h = 0; h < holeEdges.size(); ++h)
    centres.push_back(directions[h % 3].Normalized() * s.radius_);
  s.CutHoles(centres, holeEdges);
  return s;
}

HoledSurface HoledSurface::WavyField(int faceCount, const std::vector<int>& holeEdges)
{
  HoledSurface s;
  s.kind_ = Kind::kWavy;
  s.name = "wavy field";
  s.amplitude_ = 10.0;
  s.lambda_ = 20.0;
  s.mu_ = 25.0;
  s.borderLoops = 1;
  constexpr double kHalfWidth = 100.0;
  const int n = std::max(2, int(std::lround(std::sqrt(faceCount / 2.0))));
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) {
      const double x = -kHalfWidth + 2 * kHalfWidth * i / n, y = -kHalfWidth + 2 * kHalfWidth * j / n;
      s.points.push_back(twVec3f(twVec3d(x, y, s.FieldHeight(x, y))));
    }
  auto at = [&](int i, int j) { return j * (n + 1) + i; };
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      s.faces.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
      s.faces.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
    }
  s.facesBeforeHoles = int(s.faces.size());
  const double side = 2 * kHalfWidth;
  s.diagonal = std::sqrt(2 * side * side + 4 * s.amplitude_ * s.amplitude_);

  // The largest hole reaches some 40 mm from its centre; all stay clear of
  // the border and of each other.
  const double spots[][2] = {{0.55, -0.5}, {0.55, 0.5}, {-0.4, 0.0}};
  std::vector<twVec3d> centres;
  for (size_t h = 0; h < holeEdges.size(); ++h) {
    const double x = spots[h % 3][0] * kHalfWidth, y = spots[h % 3][1] * kHalfWidth;
    centres.push_back({x, y, s.FieldHeight(x, y)});
  }
  s.CutHoles(centres, holeEdges);
  return s;
}

double HoledSurface::FieldHeight(double x, double y) const
{
  return amplitude_ * std::sin(x / lambda_) * std::cos(y / mu_);
}

double HoledSurface::DistanceToSurface(const twVec3d& p) const
{
  if (kind_ == Kind::kSphere)
    return std::fabs(p.Length() - radius_);

  // The field: the foot point (x, y, f(x, y)) minimising
  //   D(x, y) = (x - px)^2 + (y - py)^2 + (f(x, y) - pz)^2.
  // The vertical distance d0 bounds the true one, so the foot lies within
  // d0 of (px, py).  The field bends over 40 mm at least (lambda^2 / A), so
  // from within a millimetre the vertical foot is in the right basin;
  // farther out a 9 x 9 sampling of that square picks the basin.  Damped
  // Newton steps on grad D = 0 settle in it.
  const double A = amplitude_, l = lambda_, m = mu_;
  auto D = [&](double x, double y) {
    const double dz = FieldHeight(x, y) - p.z;
    return (x - p.x) * (x - p.x) + (y - p.y) * (y - p.y) + dz * dz;
  };
  const double d0 = std::fabs(FieldHeight(p.x, p.y) - p.z);
  double x = p.x, y = p.y, best = D(x, y);
  if (d0 > 1.0)
    for (int i = -4; i <= 4; ++i)
      for (int j = -4; j <= 4; ++j) {
        const double sx = p.x + d0 * i / 4, sy = p.y + d0 * j / 4;
        const double d = D(sx, sy);
        if (d < best) {
          best = d;
          x = sx;
          y = sy;
        }
      }
  for (int iteration = 0; iteration < 30; ++iteration) {
    const double sx = std::sin(x / l), cx = std::cos(x / l), sy = std::sin(y / m), cy = std::cos(y / m);
    const double f = A * sx * cy - p.z;
    const double fx = A / l * cx * cy, fy = -A / m * sx * sy;
    const double fxx = -A / (l * l) * sx * cy, fyy = -A / (m * m) * sx * cy, fxy = -A / (l * m) * cx * sy;
    // Half the gradient and half the Hessian of D.
    const double gx = (x - p.x) + f * fx, gy = (y - p.y) + f * fy;
    const double hxx = 1 + fx * fx + f * fxx, hyy = 1 + fy * fy + f * fyy, hxy = fx * fy + f * fxy;
    const double det = hxx * hyy - hxy * hxy;
    double dx, dy;
    if (hxx > 0 && det > 1e-12) {
      dx = -(hyy * gx - hxy * gy) / det;
      dy = -(hxx * gy - hxy * gx) / det;
    } else {
      dx = -0.5 * gx;  // not convex here: go downhill instead
      dy = -0.5 * gy;
    }
    double t = 1;
    while (t > 1e-6 && D(x + t * dx, y + t * dy) > best)
      t *= 0.5;
    if (t <= 1e-6)
      break;
    x += t * dx;
    y += t * dy;
    best = D(x, y);
    if (std::fabs(t * dx) + std::fabs(t * dy) < 1e-12)
      break;
  }
  return std::sqrt(best);
}

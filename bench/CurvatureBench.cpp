// Principal curvatures of a 1M-vertex sphere and torus: the curvature task
// (0x2030) through the task manager on the task tests' kernel host with the
// real twMesh module, against CGAL's jet fitting (Monge_via_jet_fitting,
// fitting and Monge degree 2) on each vertex's 2-ring in the same run.
//
// Both surfaces are made as real kernel meshes, their topology and vertex
// normals built untimed, as a loaded model has them; CGAL gets a
// Surface_mesh of the same soup, also built untimed.  Timed on our side:
// the task's run (corner areas, frames, per-face fits, diagonalisation,
// statistics).  Timed on CGAL's: for every vertex, gathering its 2-ring
// through the halfedge structure and fitting it.  The fitted Monge normal
// has no side of its own, and a surface bending away from it has negative
// curvature in its form; its curvatures are negated where it points
// outwards, which puts both methods in one convention: a sphere with
// outward normals bends by +1/r.
//
// Error against the exact values at every vertex: the mean curvature
// relative to the exact one; the Gaussian curvature relative to its
// largest magnitude on the surface (on the torus it passes through 0).
// The sphere is a UV sphere, whose pole fans are a known hard case for
// normal-based estimates (the stored area-weighted normals tilt there), so
// its errors are also printed apart for the vertices more than 30 degrees
// from the poles; a geodesic sphere of the same size (no poles) follows
// the torus for the same reason.  Nothing here asserts anything about
// time; the goal printed beside each ratio is "faster at equal or better
// error".
//
// Quick runs: TW_BENCH_FACES=N makes surfaces of about N faces (default
// 2M, about 1M vertices); TW_BENCH_REPEATS=N times our task at most N
// times (default 3, best time printed; CGAL runs once, it is the slow one).
// Without CGAL (TW_HAVE_CGAL) only our figures are printed.

#include "BenchRun.h"
#include "SoupMesh.h"
#include "MeshFixture.h"
#include "TaskHost.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskData.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#if TW_HAVE_CGAL
#include <CGAL/Monge_via_jet_fitting.h>
#include <CGAL/Simple_cartesian.h>
#include <CGAL/Surface_mesh.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace {

using bench_run::Clock;
using bench_run::EnvInt;
using bench_run::MillisSince;

constexpr const char* kBench = "twCurvatureBench";
constexpr int kDefaultFaces = 2000000;
constexpr int kDefaultRepeats = 3;
constexpr int kCurvatureTask = 0x2030;
constexpr int kMeshKind = 0x12000000;
constexpr int kGaussian = 54;
constexpr int kMean = 55;

struct Exact {
  double mean;
  double gaussian;
};

struct Surface {
  std::string name;
  MeshShape shape;
  // Exact curvatures at a point of the surface (outward normals).
  std::function<Exact(const twVec3f&)> exact;
  double largestGaussian;
  // Whether the point counts for the errors printed apart (the sphere's
  // vertices away from the poles); null: no such line.
  std::function<bool(const twVec3f&)> inner;
};

Surface Sphere(int faces)
{
  constexpr double r = 1.0;
  const int rings = std::max(4, static_cast<int>(std::lround(std::sqrt(faces / 4.0))));
  const int segments = 2 * rings;
  Surface s;
  s.name = "sphere";
  const double pi = std::numbers::pi;
  MeshShape& m = s.shape;
  m.points.emplace_back(0.0f, 0.0f, float(r));
  for (int i = 1; i < rings; ++i) {
    const double theta = pi * i / rings;
    for (int j = 0; j < segments; ++j) {
      const double phi = 2 * pi * j / segments;
      m.points.emplace_back(float(r * std::sin(theta) * std::cos(phi)), float(r * std::sin(theta) * std::sin(phi)),
                            float(r * std::cos(theta)));
    }
  }
  m.points.emplace_back(0.0f, 0.0f, float(-r));
  const int south = static_cast<int>(m.points.size()) - 1;
  auto at = [&](int ring, int j) { return 1 + (ring - 1) * segments + (j % segments); };
  for (int j = 0; j < segments; ++j)
    m.faces.push_back({0, at(1, j), at(1, j + 1)});
  for (int i = 1; i < rings - 1; ++i)
    for (int j = 0; j < segments; ++j) {
      const int a = at(i, j), b = at(i, j + 1), c = at(i + 1, j), d = at(i + 1, j + 1);
      m.faces.push_back({a, c, d});
      m.faces.push_back({a, d, b});
    }
  for (int j = 0; j < segments; ++j)
    m.faces.push_back({south, at(rings - 1, j + 1), at(rings - 1, j)});
  s.exact = [](const twVec3f&) { return Exact{1.0 / r, 1.0 / (r * r)}; };
  s.largestGaussian = 1.0 / (r * r);
  const double polar = std::cos(pi / 6.0) * r;
  s.inner = [polar](const twVec3f& p) { return std::fabs(p.z) <= polar; };
  return s;
}

// A geodesic sphere: each face of an icosahedron cut into f x f triangles,
// every point pushed onto the sphere.  No poles: its vertices all have
// valence 6 but the twelve of the icosahedron's corners (valence 5).
Surface Geodesic(int faces)
{
  constexpr double r = 1.0;
  const int f = std::max(1, static_cast<int>(std::lround(std::sqrt(faces / 20.0))));
  const double t = (1.0 + std::sqrt(5.0)) / 2.0;
  const twVec3d corners[12] = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                               {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
  const int triangles[20][3] = {{0, 11, 5}, {0, 5, 1}, {0, 1, 7}, {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                                {11, 10, 2}, {10, 7, 6}, {7, 1, 8}, {3, 9, 4}, {3, 4, 2}, {3, 2, 6}, {3, 6, 8},
                                {3, 8, 9}, {4, 9, 5}, {2, 4, 11}, {6, 2, 10}, {8, 6, 7}, {9, 8, 1}};
  Surface s;
  s.name = "geodesic sphere";
  MeshShape& m = s.shape;
  // Points on a shared edge are made from the same two corners with the
  // same weights in every face, so they come out bit for bit equal and
  // the map joins them.
  std::map<std::array<float, 3>, int> index;
  auto point = [&](const twVec3d& p) {
    const twVec3f q(p.Normalized() * r);
    const auto [it, fresh] = index.try_emplace({q.x, q.y, q.z}, static_cast<int>(m.points.size()));
    if (fresh)
      m.points.push_back(q);
    return it->second;
  };
  std::vector<int> row, next;
  for (const auto& tri : triangles) {
    const twVec3d a = corners[tri[0]], b = corners[tri[1]], c = corners[tri[2]];
    auto at = [&](int i, int j) {  // i steps from a towards b, j from a towards c
      const int k = f - i - j;
      return point((a * double(k) + b * double(i) + c * double(j)) / double(f));
    };
    for (int j = 0; j < f; ++j)
      for (int i = 0; i < f - j; ++i) {
        const int p0 = at(i, j), p1 = at(i + 1, j), p2 = at(i, j + 1);
        m.faces.push_back({p0, p1, p2});
        if (i + j + 2 <= f)
          m.faces.push_back({p1, at(i + 1, j + 1), p2});
      }
  }
  s.exact = [](const twVec3f&) { return Exact{1.0 / r, 1.0 / (r * r)}; };
  s.largestGaussian = 1.0 / (r * r);
  return s;
}

Surface Torus(int faces)
{
  constexpr double R = 3.0, r = 1.0;
  // Around the axis twice as many vertices as around the tube.
  const int m = std::max(4, static_cast<int>(std::lround(std::sqrt(faces / 4.0))));
  const int n = 2 * m;
  Surface s;
  s.name = "torus";
  const double pi = std::numbers::pi;
  MeshShape& shape = s.shape;
  for (int i = 0; i < n; ++i) {
    const double u = 2 * pi * i / n;
    for (int j = 0; j < m; ++j) {
      const double v = 2 * pi * j / m;
      const double rho = R + r * std::cos(v);
      shape.points.emplace_back(float(rho * std::cos(u)), float(rho * std::sin(u)), float(r * std::sin(v)));
    }
  }
  auto at = [&](int i, int j) { return (i % n) * m + (j % m); };
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < m; ++j) {
      const int a = at(i, j), b = at(i + 1, j), c = at(i, j + 1), d = at(i + 1, j + 1);
      shape.faces.push_back({a, b, d});
      shape.faces.push_back({a, d, c});
    }
  s.exact = [](const twVec3f& p) {
    const double rho = std::hypot(double(p.x), double(p.y));
    const double c = std::clamp((rho - R) / r, -1.0, 1.0);
    return Exact{(R + 2.0 * r * c) / (2.0 * r * (R + r * c)), c / (r * (R + r * c))};
  };
  s.largestGaussian = 1.0 / (r * (R + r));
  return s;
}

struct Errors {
  double sumMean = 0, maxMean = 0, sumGaussian = 0, maxGaussian = 0;
  int count = 0;
  void Add(double mean, double gaussian)
  {
    sumMean += mean * mean;
    sumGaussian += gaussian * gaussian;
    maxMean = std::max(maxMean, std::fabs(mean));
    maxGaussian = std::max(maxGaussian, std::fabs(gaussian));
    ++count;
  }
  double RmsMean() const { return count ? std::sqrt(sumMean / count) : 0; }
  double RmsGaussian() const { return count ? std::sqrt(sumGaussian / count) : 0; }
};

struct Verdict {
  Errors all, inner;
};

// Errors of per-vertex mean and Gaussian curvature; a value that is not a
// number counts as an infinite error.
Verdict Judge(const Surface& s, const std::vector<double>& mean, const std::vector<double>& gaussian)
{
  Verdict v;
  for (size_t i = 0; i < s.shape.points.size(); ++i) {
    const twVec3f& p = s.shape.points[i];
    const Exact e = s.exact(p);
    double dm = (mean[i] - e.mean) / std::fabs(e.mean);
    double dg = (gaussian[i] - e.gaussian) / s.largestGaussian;
    if (!std::isfinite(dm))
      dm = HUGE_VAL;
    if (!std::isfinite(dg))
      dg = HUGE_VAL;
    v.all.Add(dm, dg);
    if (s.inner && s.inner(p))
      v.inner.Add(dm, dg);
  }
  return v;
}

twTriMesh* MakeMesh(TaskHost& host, const MeshShape& shape)
{
  twTriMesh* mesh = SoupMesh::Load(*host.Meshes(), 1, shape.points, shape.faces);
  if (!mesh)
    bench_run::Fail(kBench, "no mesh could be made");
  host.Meshes()->SelectObject(1, false);
  return mesh;
}

struct Outcome {
  double ms = 0;
  Verdict verdict;
  bool ran = false;
};

Outcome RunOurs(const Surface& s, int repeats)
{
  TaskHost host(64, 64, {TW_MESH_PLUGIN});
  if (!host.Started())
    bench_run::Fail(kBench, "the host did not start");
  twTriMesh* mesh = MakeMesh(host, s.shape);
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  if (vertices->GetNumElements() != static_cast<int>(s.shape.points.size()))
    bench_run::Fail(kBench, "the mesh does not keep the shape's vertices in order");
  Outcome out;
  out.ms = HUGE_VAL;
  for (int k = 0; k < repeats; ++k) {
    twTaskData* record = host.NewRecord(kCurvatureTask);
    if (!record)
      bench_run::Fail(kBench, "twMesh registers no curvature task");
    const Clock::time_point start = Clock::now();
    const bool ok = host.Run(kCurvatureTask, record);
    out.ms = std::min(out.ms, MillisSince(start));
    record->Release();
    if (!ok)
      bench_run::Fail(kBench, "the curvature task failed");
  }
  const float* mean = vertices->GetAttributeArrayFloat(kMean);
  const float* gaussian = vertices->GetAttributeArrayFloat(kGaussian);
  if (!mean || !gaussian)
    bench_run::Fail(kBench, "the curvature task wrote no curvatures");
  const size_t n = s.shape.points.size();
  out.verdict = Judge(s, std::vector<double>(mean, mean + n), std::vector<double>(gaussian, gaussian + n));
  out.ran = true;
  return out;
}

#if TW_HAVE_CGAL
using Kernel = CGAL::Simple_cartesian<double>;
using Point = Kernel::Point_3;
using Mesh = CGAL::Surface_mesh<Point>;
using Fitting = CGAL::Monge_via_jet_fitting<Kernel>;

Outcome RunCgal(const Surface& s)
{
  Mesh mesh;
  std::vector<Mesh::Vertex_index> handles;
  handles.reserve(s.shape.points.size());
  for (const twVec3f& p : s.shape.points)
    handles.push_back(mesh.add_vertex(Point(p.x, p.y, p.z)));
  for (const auto& f : s.shape.faces)
    if (mesh.add_face(handles[f[0]], handles[f[1]], handles[f[2]]) == Mesh::null_face())
      bench_run::Fail(kBench, "CGAL refused a face of the soup");
  // The outward side: the area-weighted vertex normal of the soup, as our
  // mesh keeps it (only its side is used).
  std::vector<twVec3d> outward(s.shape.points.size());
  for (const auto& f : s.shape.faces) {
    const twVec3d a(s.shape.points[f[0]]), b(s.shape.points[f[1]]), c(s.shape.points[f[2]]);
    const twVec3d n = (b - a).Cross(c - a);
    for (int k = 0; k < 3; ++k)
      outward[f[k]] += n;
  }

  const size_t n = s.shape.points.size();
  std::vector<double> mean(n), gaussian(n);
  std::vector<Point> ring;
  std::vector<unsigned> stamp(n, 0);
  std::vector<Mesh::Vertex_index> first;
  Fitting fitting;
  Outcome out;
  const Clock::time_point start = Clock::now();
  unsigned visit = 0;
  for (Mesh::Vertex_index v : mesh.vertices()) {
    ++visit;
    ring.clear();
    first.clear();
    // The fit is centred on the first point of the range: the vertex.
    ring.push_back(mesh.point(v));
    stamp[v] = visit;
    for (Mesh::Vertex_index w : mesh.vertices_around_target(mesh.halfedge(v))) {
      if (stamp[w] == visit)
        continue;
      stamp[w] = visit;
      ring.push_back(mesh.point(w));
      first.push_back(w);
    }
    for (Mesh::Vertex_index w : first)
      for (Mesh::Vertex_index x : mesh.vertices_around_target(mesh.halfedge(w))) {
        if (stamp[x] == visit)
          continue;
        stamp[x] = visit;
        ring.push_back(mesh.point(x));
      }
    const Fitting::Monge_form form = fitting(ring.begin(), ring.end(), 2, 2);
    const Kernel::Vector_3 normal = form.normal_direction();
    const twVec3d& o = outward[v];
    // Our convention: a surface bending away from its outward normal (a
    // sphere) has positive curvature.
    const double side = normal.x() * o.x + normal.y() * o.y + normal.z() * o.z > 0.0 ? -1.0 : 1.0;
    const double k1 = side * form.principal_curvatures(0);
    const double k2 = side * form.principal_curvatures(1);
    mean[v] = 0.5 * (k1 + k2);
    gaussian[v] = k1 * k2;
  }
  out.ms = MillisSince(start);
  out.verdict = Judge(s, mean, gaussian);
  out.ran = true;
  return out;
}
#endif

void PrintErrors(const char* who, const char* where, const Errors& e)
{
  std::printf("  %-6s %-22s mean RMS %9.3e max %9.3e   Gaussian RMS %9.3e max %9.3e\n", who, where, e.RmsMean(),
              e.maxMean, e.RmsGaussian(), e.maxGaussian);
}

}  // namespace

int main()
{
  const int faces = EnvInt("TW_BENCH_FACES", kDefaultFaces);
  const int repeats = EnvInt("TW_BENCH_REPEATS", kDefaultRepeats);
  std::printf("Curvature: task 0x2030 against CGAL Monge_via_jet_fitting (d = d' = 2, 2-ring)\n");
  for (const Surface& s : {Sphere(faces), Torus(faces), Geodesic(faces)}) {
    std::printf("%s: %zu vertices, %zu faces\n", s.name.c_str(), s.shape.points.size(), s.shape.faces.size());
    const Outcome ours = RunOurs(s, repeats);
    std::printf("  ours   %10.1f ms (best of %d)\n", ours.ms, repeats);
    PrintErrors("ours", "all vertices", ours.verdict.all);
    if (s.inner)
      PrintErrors("ours", ">30 deg from poles", ours.verdict.inner);
#if TW_HAVE_CGAL
    const Outcome cgal = RunCgal(s);
    std::printf("  CGAL   %10.1f ms\n", cgal.ms);
    PrintErrors("CGAL", "all vertices", cgal.verdict.all);
    if (s.inner)
      PrintErrors("CGAL", ">30 deg from poles", cgal.verdict.inner);
    std::printf("  ratio ours / CGAL %.3fx (goal: below 1.0x at equal or better error)\n", ours.ms / cgal.ms);
#else
    std::printf("  CGAL   not built (TW_HAVE_CGAL off)\n");
#endif
  }
  return 0;
}

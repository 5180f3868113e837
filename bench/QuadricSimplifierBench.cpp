// The quadric simplifier against the public simplifiers on the same
// surfaces in the same run: a closed noisy sphere and an open noisy height
// grid, each taken to a tenth of its faces.  Every run is made in a child
// process, so that its peak memory is its own; the parent judges what it
// gives back: time, faces, Hausdorff and RMS distance to the original
// (both directions, one sampler and seed, exact distances through a
// triangle tree) over the bounding-box diagonal, doubled faces, edges of
// more than two faces and faces turned against a neighbour.
//
// TW_BENCH_FACES=N sets the surfaces' size (default 1.2 million).

#include "BenchRun.h"
#include "HoledSurface.h"
#include "NoisySphere.h"
#include "TriangleTree.h"
#include "twQuadricEdgeCollapse.h"
#include "twStdModel.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#if TW_HAVE_MESHOPTIMIZER
#include <meshoptimizer.h>
#endif
#if TW_HAVE_CGAL
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Surface_mesh.h>
#include <CGAL/Surface_mesh_simplification/Policies/Edge_collapse/Count_stop_predicate.h>
#include <CGAL/Surface_mesh_simplification/Policies/Edge_collapse/GarlandHeckbert_policies.h>
#include <CGAL/Surface_mesh_simplification/edge_collapse.h>
#endif
#if TW_HAVE_OPENMESH
#include <OpenMesh/Core/Mesh/TriMesh_ArrayKernelT.hh>
#include <OpenMesh/Tools/Decimater/DecimaterT.hh>
#include <OpenMesh/Tools/Decimater/ModQuadricT.hh>
#endif

namespace QuadricSimplifierBench {

using bench_run::Clock;
using bench_run::MillisSince;

struct Soup {
  std::string name;
  std::vector<float> xyz;
  std::vector<uint32_t> tri;
  size_t Faces() const { return tri.size() / 3; }
  size_t Vertices() const { return xyz.size() / 3; }
};

Soup SphereSoup(int faces) {
  const NoisySphere sphere = NoisySphere::OfFaces(faces, 20240611u, false);
  Soup s;
  s.name = "closed noisy sphere";
  for (const auto& p : sphere.points)
    s.xyz.insert(s.xyz.end(), {p.x, p.y, p.z});
  for (const auto& f : sphere.faces)
    s.tri.insert(s.tri.end(), {uint32_t(f[0]), uint32_t(f[1]), uint32_t(f[2])});
  return s;
}

// A 200 mm square of gentle waves with 0.05 mm of scanner noise.
Soup HeightGridSoup(int faces) {
  const int n = std::max(2, int(std::lround(std::sqrt(faces / 2.0))));
  std::mt19937 random(7u);
  std::normal_distribution<float> noise(0.0f, 0.05f);
  Soup s;
  s.name = "open noisy height grid";
  const float step = 200.0f / n;
  for (int y = 0; y <= n; ++y)
    for (int x = 0; x <= n; ++x) {
      const float px = x * step, py = y * step;
      s.xyz.insert(s.xyz.end(), {px, py, 8.0f * std::sin(px / 23.0f) * std::cos(py / 31.0f) + noise(random)});
    }
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const uint32_t a = y * (n + 1) + x, b = a + 1, c = a + n + 1, d = c + 1;
      s.tri.insert(s.tri.end(), {a, b, d, a, d, c});
    }
  return s;
}

// What a child hands back: its time, its peak memory above what it
// inherited, and the faces it made (indices into its own vertex array).
struct Output {
  double ms = 0;
  long peakKb = 0;
  bool ok = false;
  Soup soup;
};

using Simplifier = std::function<bool(const Soup& in, size_t targetFaces, Soup& out)>;

long ResidentKb() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
      resident = 0;
    std::fclose(f);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

bool WriteAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = write(fd, p, size);
    if (n <= 0)
      return false;
    p += n;
    size -= size_t(n);
  }
  return true;
}

bool ReadAll(int fd, void* data, size_t size) {
  char* p = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = read(fd, p, size);
    if (n <= 0)
      return false;
    p += n;
    size -= size_t(n);
  }
  return true;
}

Output RunInChild(const Simplifier& simplify, const Soup& in, size_t targetFaces) {
  int fds[2];
  Output out;
  if (pipe(fds) != 0)
    return out;
  const long inherited = ResidentKb();
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    Soup result;
    const auto start = Clock::now();
    const bool ok = simplify(in, targetFaces, result);
    const double ms = MillisSince(start);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const long peak = std::max(0L, usage.ru_maxrss - inherited);
    const uint64_t sizes[2] = {result.xyz.size(), result.tri.size()};
    const char okByte = ok ? 1 : 0;
    const bool sent = WriteAll(fds[1], &ms, sizeof ms) && WriteAll(fds[1], &peak, sizeof peak) &&
                      WriteAll(fds[1], &okByte, 1) && WriteAll(fds[1], sizes, sizeof sizes) &&
                      WriteAll(fds[1], result.xyz.data(), sizes[0] * sizeof(float)) &&
                      WriteAll(fds[1], result.tri.data(), sizes[1] * sizeof(uint32_t));
    _exit(sent ? 0 : 1);
  }
  close(fds[1]);
  uint64_t sizes[2] = {0, 0};
  char okByte = 0;
  bool read = ReadAll(fds[0], &out.ms, sizeof out.ms) && ReadAll(fds[0], &out.peakKb, sizeof out.peakKb) &&
              ReadAll(fds[0], &okByte, 1) && ReadAll(fds[0], sizes, sizeof sizes);
  if (read) {
    out.soup.xyz.resize(sizes[0]);
    out.soup.tri.resize(sizes[1]);
    read = ReadAll(fds[0], out.soup.xyz.data(), sizes[0] * sizeof(float)) &&
           ReadAll(fds[0], out.soup.tri.data(), sizes[1] * sizeof(uint32_t));
  }
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  out.ok = read && okByte && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return out;
}

// ---- the simplifiers ----

bool Ours(const Soup& in, size_t targetFaces, Soup& out) {
  twStdModel model(int(in.Vertices()), int(in.Faces()));
  for (size_t v = 0; v < in.Vertices(); ++v)
    model.NewVertex(in.xyz[3 * v], in.xyz[3 * v + 1], in.xyz[3 * v + 2]);
  for (size_t f = 0; f < in.Faces(); ++f)
    model.NewFace(int(in.tri[3 * f]), int(in.tri[3 * f + 1]), int(in.tri[3 * f + 2]), true);
  bool reached = false;
  {
    twQuadricEdgeCollapse simplifier(model);
    simplifier.Setup();
    reached = simplifier.ReduceTo(int(targetFaces));
  }
  std::vector<int> faces;
  model.CollectSurface(out.xyz, faces);
  out.tri.assign(faces.begin(), faces.end());
  return reached;
}

#if TW_HAVE_MESHOPTIMIZER
bool Meshoptimizer(const Soup& in, size_t targetFaces, Soup& out) {
  std::vector<unsigned int> result(in.tri.size());
  float error = 0;
  const size_t count = meshopt_simplify(result.data(), in.tri.data(), in.tri.size(), in.xyz.data(), in.Vertices(),
                                        3 * sizeof(float), 3 * targetFaces, 1.0f, 0, &error);
  result.resize(count);
  out.xyz = in.xyz;
  out.tri.assign(result.begin(), result.end());
  return true;
}
#endif

#if TW_HAVE_CGAL
bool Cgal(const Soup& in, size_t targetFaces, Soup& out) {
  using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
  using Mesh = CGAL::Surface_mesh<Kernel::Point_3>;
  namespace SMS = CGAL::Surface_mesh_simplification;
  Mesh mesh;
  std::vector<Mesh::Vertex_index> vertices;
  vertices.reserve(in.Vertices());
  for (size_t v = 0; v < in.Vertices(); ++v)
    vertices.push_back(mesh.add_vertex(Kernel::Point_3(in.xyz[3 * v], in.xyz[3 * v + 1], in.xyz[3 * v + 2])));
  for (size_t f = 0; f < in.Faces(); ++f)
    mesh.add_face(vertices[in.tri[3 * f]], vertices[in.tri[3 * f + 1]], vertices[in.tri[3 * f + 2]]);
  SMS::Count_stop_predicate<Mesh> stop(targetFaces * 3 / 2); // edges of a surface ~ 1.5 x faces
  SMS::GarlandHeckbert_plane_policies<Mesh, Kernel> policies(mesh);
  SMS::edge_collapse(mesh, stop,
                     CGAL::parameters::get_cost(policies.get_cost()).get_placement(policies.get_placement()));
  mesh.collect_garbage();
  for (auto v : mesh.vertices()) {
    const auto& p = mesh.point(v);
    out.xyz.insert(out.xyz.end(), {float(p.x()), float(p.y()), float(p.z())});
  }
  for (auto f : mesh.faces())
    for (auto v : CGAL::vertices_around_face(mesh.halfedge(f), mesh))
      out.tri.push_back(uint32_t(v.idx()));
  return true;
}
#endif

#if TW_HAVE_OPENMESH
bool OpenMeshQuadric(const Soup& in, size_t targetFaces, Soup& out) {
  using Mesh = OpenMesh::TriMesh_ArrayKernelT<>;
  Mesh mesh;
  std::vector<Mesh::VertexHandle> vertices;
  vertices.reserve(in.Vertices());
  for (size_t v = 0; v < in.Vertices(); ++v)
    vertices.push_back(mesh.add_vertex(Mesh::Point(in.xyz[3 * v], in.xyz[3 * v + 1], in.xyz[3 * v + 2])));
  for (size_t f = 0; f < in.Faces(); ++f)
    mesh.add_face(vertices[in.tri[3 * f]], vertices[in.tri[3 * f + 1]], vertices[in.tri[3 * f + 2]]);
  OpenMesh::Decimater::DecimaterT<Mesh> decimater(mesh);
  OpenMesh::Decimater::ModQuadricT<Mesh>::Handle quadric;
  decimater.add(quadric);
  decimater.module(quadric).unset_max_err();
  decimater.initialize();
  decimater.decimate_to_faces(0, targetFaces);
  mesh.garbage_collection();
  for (auto v : mesh.vertices()) {
    const auto& p = mesh.point(v);
    out.xyz.insert(out.xyz.end(), {p[0], p[1], p[2]});
  }
  for (auto f : mesh.faces())
    for (auto v : mesh.fv_range(f))
      out.tri.push_back(uint32_t(v.idx()));
  return true;
}
#endif

// ---- the verdict ----

struct Verdict {
  size_t faces = 0;
  size_t doubled = 0;
  size_t overfull = 0; // edges of more than two faces
  size_t turned = 0;   // faces sharing a directed edge with another face
  double hausdorff = 0;
  double rms = 0;
};

std::vector<HoledSurface::Triangle> Triangles(const Soup& s) {
  std::vector<HoledSurface::Triangle> t(s.Faces());
  for (size_t f = 0; f < s.Faces(); ++f)
    for (int k = 0; k < 3; ++k) {
      const float* p = &s.xyz[3 * size_t(s.tri[3 * f + k])];
      t[f][k] = twVec3d(p[0], p[1], p[2]);
    }
  return t;
}

// Area-weighted points on the triangles, fixed seed.
std::vector<twVec3d> Sample(const std::vector<HoledSurface::Triangle>& triangles, int count) {
  std::vector<double> cumulative(triangles.size());
  double total = 0;
  for (size_t i = 0; i < triangles.size(); ++i) {
    const auto& t = triangles[i];
    const twVec3d u = t[1] - t[0], v = t[2] - t[0];
    const twVec3d n(u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x);
    total += 0.5 * std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    cumulative[i] = total;
  }
  std::mt19937_64 random(12345u);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<twVec3d> points;
  points.reserve(count);
  for (int i = 0; i < count && total > 0; ++i) {
    const double at = unit(random) * total;
    const size_t f = std::min(size_t(std::lower_bound(cumulative.begin(), cumulative.end(), at) - cumulative.begin()),
                              triangles.size() - 1);
    double a = unit(random), b = unit(random);
    if (a + b > 1) {
      a = 1 - a;
      b = 1 - b;
    }
    const auto& t = triangles[f];
    points.push_back(t[0] + (t[1] - t[0]) * a + (t[2] - t[0]) * b);
  }
  return points;
}

Verdict Judge(const Soup& original, const TriangleTree& originalTree, const std::vector<twVec3d>& originalSamples,
              const Soup& result, double diagonal, int samples) {
  Verdict v;
  v.faces = result.Faces();
  std::vector<std::array<uint32_t, 3>> sorted(v.faces);
  std::unordered_map<uint64_t, int> undirected, directed;
  undirected.reserve(3 * v.faces);
  directed.reserve(3 * v.faces);
  for (size_t f = 0; f < v.faces; ++f) {
    const uint32_t* t = &result.tri[3 * f];
    sorted[f] = {t[0], t[1], t[2]};
    std::sort(sorted[f].begin(), sorted[f].end());
    for (int k = 0; k < 3; ++k) {
      const uint64_t a = t[k], b = t[(k + 1) % 3];
      ++undirected[(std::min(a, b) << 32) | std::max(a, b)];
      ++directed[(a << 32) | b];
    }
  }
  std::sort(sorted.begin(), sorted.end());
  for (size_t i = 1; i < sorted.size(); ++i)
    v.doubled += sorted[i] == sorted[i - 1];
  for (const auto& [key, count] : undirected)
    v.overfull += count > 2;
  for (size_t f = 0; f < v.faces; ++f) {
    const uint32_t* t = &result.tri[3 * f];
    bool turned = false;
    for (int k = 0; k < 3; ++k)
      turned |= directed[(uint64_t(t[k]) << 32) | t[(k + 1) % 3]] > 1;
    v.turned += turned;
  }

  const auto resultTriangles = Triangles(result);
  const TriangleTree resultTree(resultTriangles);
  double worst = 0, squares = 0;
  size_t n = 0;
  for (const auto& p : Sample(resultTriangles, samples)) {
    const double d = originalTree.Distance(p);
    worst = std::max(worst, d);
    squares += d * d;
    ++n;
  }
  for (const auto& p : originalSamples) {
    const double d = resultTree.Distance(p);
    worst = std::max(worst, d);
    squares += d * d;
    ++n;
  }
  (void)original;
  v.hausdorff = worst / diagonal;
  v.rms = n ? std::sqrt(squares / n) / diagonal : 0;
  return v;
}

double Diagonal(const Soup& s) {
  float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
  for (size_t i = 0; i < s.xyz.size(); ++i) {
    lo[i % 3] = std::min(lo[i % 3], s.xyz[i]);
    hi[i % 3] = std::max(hi[i % 3], s.xyz[i]);
  }
  return std::sqrt(double(hi[0] - lo[0]) * (hi[0] - lo[0]) + double(hi[1] - lo[1]) * (hi[1] - lo[1]) +
                   double(hi[2] - lo[2]) * (hi[2] - lo[2]));
}

struct Peer {
  const char* name;
  Simplifier run;
};

void Measure(const Soup& soup, const std::vector<Peer>& peers, int samples) {
  const size_t target = soup.Faces() / 10;
  const double diagonal = Diagonal(soup);
  std::printf("\n== %s: %zu faces, %zu vertices, to %zu faces; diagonal %.1f mm\n", soup.name.c_str(), soup.Faces(),
              soup.Vertices(), target, diagonal);
  const auto originalTriangles = Triangles(soup);
  const TriangleTree originalTree(originalTriangles);
  const auto originalSamples = Sample(originalTriangles, samples);
  std::printf("  %-26s %9s %7s %9s %9s %9s %8s %8s %8s %9s\n", "simplifier", "ms", "ratio", "faces", "Hd/diag %",
              "RMS/diag %", "doubled", ">2-face", "turned", "peak MB");
  double reference = 0;
  for (const auto& peer : peers) {
    const Output out = RunInChild(peer.run, soup, target);
    if (out.soup.tri.empty()) {
      std::printf("  %-26s failed\n", peer.name);
      continue;
    }
    if (std::string(peer.name).rfind("meshoptimizer", 0) == 0)
      reference = out.ms;
    const Verdict v = Judge(soup, originalTree, originalSamples, out.soup, diagonal, samples);
    char ratio[16] = "-";
    if (reference > 0)
      std::snprintf(ratio, sizeof ratio, "%.2f", out.ms / reference);
    std::printf("  %-26s %9.0f %7s %9zu %9.4f %9.4f %8zu %8zu %8zu %9.1f%s\n", peer.name, out.ms, ratio, v.faces,
                100 * v.hausdorff, 100 * v.rms, v.doubled, v.overfull, v.turned, out.peakKb / 1024.0,
                out.ok ? "" : "  (target not reached)");
  }
}

} // namespace QuadricSimplifierBench

int main() {
  using namespace QuadricSimplifierBench;
  const int faces = bench_run::EnvInt("TW_BENCH_FACES", 1200000);
  const int samples = 200000;
  std::vector<Peer> peers;
#if TW_HAVE_MESHOPTIMIZER
  peers.push_back({"meshoptimizer simplify", &Meshoptimizer});
#endif
  peers.push_back({"ours (flat arrays)", &Ours});
#if TW_HAVE_CGAL
  peers.push_back({"CGAL edge_collapse GH", &Cgal});
#endif
#if TW_HAVE_OPENMESH
  peers.push_back({"OpenMesh ModQuadric", &OpenMeshQuadric});
#endif
  std::printf("Quadric simplification to 10 %%: surfaces of ~%d faces; distances from %d samples each way\n", faces,
              samples);
  std::printf("(ratio: time over meshoptimizer's; peak: resident memory above the parent's)\n");
  Measure(SphereSoup(faces), peers, samples);
  Measure(HeightGridSoup(faces), peers, samples);
  std::printf("\nGoals: ratio <= 1.0 at CGAL's quality (Hd, RMS <= 1.0x), no doubled, >2-face or turned face.\n");
  return 0;
}

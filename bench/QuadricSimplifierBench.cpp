// The quadric simplifier against the public simplifiers on the same
// surfaces in the same run: a closed noisy sphere and an open noisy height
// grid, each taken to a tenth of its faces.  Every run is made in a child
// process, so that its peak memory is its own; the parent judges what it
// gives back: time, faces, Hausdorff and RMS distance to the original
// (both directions, one sampler and seed, exact distances through a
// triangle tree) over the bounding-box diagonal, doubled faces, edges of
// more than two faces and faces turned against a neighbour.
//
// Beside the simplifier on flat arrays, the decimation task's quadric
// method (9) runs through the kernel's task manager on a mesh in the mesh
// manager, with the real advanced-mesh and selection modules: timed whole
// (the request alone) and without the handover, the copy of the mesh into
// the simplifier's model and of the result into the new mesh, which the
// task's own progress marks delimit.  The large-model method (14), which
// the desktop program's Decimate command uses, runs the same way on a mesh
// of about four million faces.
//
// MeshLab's quadric edge collapse runs as its program (meshlabserver, on
// an Xvfb of its own) on the surface written to a PLY file, with every
// parameter of the filter written out in its script; a run that only loads
// and saves the file is subtracted from its time.  Its peak is the
// program's own, from wait4.
//
// TW_BENCH_FACES=N sets the surfaces' size (default 1.2 million; the large
// model gets ten thirds of it).  TW_BENCH_PEERS picks the rows, a comma
// list of meshopt, ours, method9, cgal, openmesh, meshlab and method14 (the
// large model; default: all), and TW_BENCH_SURFACES the surfaces, sphere
// and grid (default: both), for quick runs while working on one of them.
// TW_BENCH_RUNS=N runs every in-process row N times in turns (round after
// round over the rows, so that a change of machine load falls on all of
// them alike) and keeps each row's fastest run (default 1); MeshLab makes
// its own repeats.

#include "BenchRun.h"
#include "HoledSurface.h"
#include "NoisySphere.h"
#include "PlyFile.h"
#include "ProgramLauncher.h"
#include "TriangleTree.h"
#include "XvfbServer.h"
#include "twQuadricEdgeCollapse.h"
#include "twStdModel.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#if TW_HAVE_KERNEL_HOST
#include "ProgressWatch.h"
#include "SoupMesh.h"
#include "TaskHost.h"
#include "twAppImpl.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskDataDecimateMesh.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#endif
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
using bench_run::ReadAll;
using bench_run::WriteAll;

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

// What a run may time itself.  A run through the kernel counts the request
// alone (not the host's start nor the loading of the mesh) and tells the
// handover apart; every other run is timed whole by its caller.
struct Clocks {
  double ms = -1;
  double intoMs = -1;   // the mesh into the simplifier's model
  double outOfMs = -1;  // the result into the new mesh
};

// What a run hands back: its time, its peak memory above what it
// inherited, and the faces it made (indices into its own vertex array).
struct Output {
  double ms = 0;
  double intoMs = -1;
  double outOfMs = -1;
  long peakKb = 0;
  bool ok = false;
  Soup soup;
  std::string note;  // printed under the row
};

using Simplifier = std::function<bool(const Soup& in, size_t targetFaces, Soup& out, Clocks& clocks)>;

long ResidentKb() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
      resident = 0;
    std::fclose(f);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

Output RunInChild(const Simplifier& simplify, const Soup& in, size_t targetFaces) {
  int fds[2];
  Output out;
  if (pipe(fds) != 0)
    return out;
  const long inherited = ResidentKb();
  // Whatever the parent has not printed yet must not be printed twice.
  std::fflush(stdout);
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    // The kernel's start-up notes are not part of the table.
    const int quiet = open("/dev/null", O_WRONLY);
    if (quiet >= 0)
      dup2(quiet, 1);
    Soup result;
    Clocks clocks;
    const auto start = Clock::now();
    const bool ok = simplify(in, targetFaces, result, clocks);
    const double whole = MillisSince(start);
    const double times[3] = {clocks.ms >= 0 ? clocks.ms : whole, clocks.intoMs, clocks.outOfMs};
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const long peak = std::max(0L, usage.ru_maxrss - inherited);
    const uint64_t sizes[2] = {result.xyz.size(), result.tri.size()};
    const char okByte = ok ? 1 : 0;
    const bool sent = WriteAll(fds[1], times, sizeof times) && WriteAll(fds[1], &peak, sizeof peak) &&
                      WriteAll(fds[1], &okByte, 1) && WriteAll(fds[1], sizes, sizeof sizes) &&
                      WriteAll(fds[1], result.xyz.data(), sizes[0] * sizeof(float)) &&
                      WriteAll(fds[1], result.tri.data(), sizes[1] * sizeof(uint32_t));
    _exit(sent ? 0 : 1);
  }
  close(fds[1]);
  uint64_t sizes[2] = {0, 0};
  double times[3] = {0, -1, -1};
  char okByte = 0;
  bool read = ReadAll(fds[0], times, sizeof times) && ReadAll(fds[0], &out.peakKb, sizeof out.peakKb) &&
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
  out.ms = times[0];
  out.intoMs = times[1];
  out.outOfMs = times[2];
  out.ok = read && okByte && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return out;
}

// ---- the simplifiers ----

bool Ours(const Soup& in, size_t targetFaces, Soup& out, Clocks&) {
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
bool Meshoptimizer(const Soup& in, size_t targetFaces, Soup& out, Clocks&) {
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
bool Cgal(const Soup& in, size_t targetFaces, Soup& out, Clocks&) {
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
bool OpenMeshQuadric(const Soup& in, size_t targetFaces, Soup& out, Clocks&) {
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

#if TW_HAVE_KERNEL_HOST
constexpr int kDecimateTask = 0x2012;
constexpr int kMeshIndex = 1;

// Method 9 sets progress 3 before it fills the simplifier's model, 20 once
// the model holds the mesh and 50 once the simplified surface has been read
// back out of it; the topology build of the new mesh reports 60 first.
// Between 50 and 60 the old mesh is dropped and the new one filled.
void HandoverFromMarks(const ProgressWatch& watch, Clocks& clocks) {
  const auto& changes = watch.Changes();
  int begin = watch.Find(0, 3, 3);
  if (begin < 0)
    begin = watch.Find(0, 2, 2);
  const int filled = begin < 0 ? -1 : watch.Find(begin, 20, 100);
  const int simplified = filled < 0 ? -1 : watch.Find(filled, 50, 100);
  const int rebuilding = simplified < 0 ? -1 : watch.Find(simplified, 60, 100);
  if (rebuilding < 0)
    return;
  clocks.intoMs = changes[filled].ms - changes[begin].ms;
  clocks.outOfMs = changes[rebuilding].ms - changes[simplified].ms;
}

// The live part of a kernel mesh, renumbered.
void ReadBack(twTriMesh& mesh, Soup& out) {
  twPointSet* vertices = mesh.GetPointSetSlot(0);
  twTriSet* faces = mesh.GetTriSet();
  std::vector<int64_t> number(vertices->GetNumElements(), -1);
  for (int i = 0; i < vertices->GetNumElements(); ++i) {
    if (!vertices->IsElementUsed(i))
      continue;
    number[i] = int64_t(out.Vertices());
    const twVec3f* p = vertices->GetPoint(i);
    out.xyz.insert(out.xyz.end(), {p->x, p->y, p->z});
  }
  for (int j = 0; j < faces->GetNumElements(); ++j) {
    if (!faces->IsElementUsed(j))
      continue;
    const int* t = faces->GetFaceVertices(j);
    bool live = true;
    for (int k = 0; k < 3; ++k)
      live = live && t[k] >= 0 && t[k] < int(number.size()) && number[t[k]] >= 0;
    if (live)
      out.tri.insert(out.tri.end(), {uint32_t(number[t[0]]), uint32_t(number[t[1]]), uint32_t(number[t[2]])});
  }
}

// One decimation request as the desktop program makes it: the mesh loaded
// as a finished scan stands and selected, operation 0 on the selected
// meshes, in the caller's thread.  The count is method 9's target; method
// 14 aims at half of what it measures itself and ignores it.
bool ThroughKernel(int method, const Soup& in, size_t targetFaces, Soup& out, Clocks& clocks) {
  TaskHost host(64, 64, {TW_MESH_SELECTION_PLUGIN, TW_ADV_MESH_PLUGIN});
  if (!host.Started())
    return false;
  {
    std::vector<twVec3f> points(in.Vertices());
    for (size_t v = 0; v < in.Vertices(); ++v)
      points[v] = twVec3f(in.xyz[3 * v], in.xyz[3 * v + 1], in.xyz[3 * v + 2]);
    std::vector<std::array<int, 3>> faces(in.Faces());
    for (size_t f = 0; f < in.Faces(); ++f)
      faces[f] = {int(in.tri[3 * f]), int(in.tri[3 * f + 1]), int(in.tri[3 * f + 2])};
    if (!SoupMesh::Load(*host.Meshes(), kMeshIndex, points, faces))
      return false;
  }
  host.Meshes()->SelectObject(kMeshIndex, false);
  auto* record = dynamic_cast<twTaskDataDecimateMesh*>(host.NewRecord(kDecimateTask));
  if (!record)
    return false;
  record->opCode = twDecimateOp::kDecimate;
  record->scope = twDecimateScope::kSelectedMeshes;
  record->method = method;
  record->faceCount = int(targetFaces);
  bool ok = false;
  {
    ProgressWatch watch(host.App());
    const auto start = Clock::now();
    ok = host.Run(kDecimateTask, record);
    clocks.ms = MillisSince(start);
    watch.Stop();
    if (method == 9)
      HandoverFromMarks(watch, clocks);
  }
  record->Release();
  twTriMesh* mesh = host.Meshes()->GetMesh(kMeshIndex);
  if (!mesh)
    return false;
  ReadBack(*mesh, out);
  return ok && out.Faces() <= targetFaces;
}

bool Method9(const Soup& in, size_t targetFaces, Soup& out, Clocks& clocks) {
  return ThroughKernel(9, in, targetFaces, out, clocks);
}

bool Method14(const Soup& in, size_t targetFaces, Soup& out, Clocks& clocks) {
  return ThroughKernel(14, in, targetFaces, out, clocks);
}
#endif

// MeshLab's filter "Simplification: Quadric Edge Collapse Decimation".
// meshlabserver aborts on a script that leaves a parameter out, so every
// one is written: MeshLab's usual values (quality threshold 0.3, optimal
// placement, cleaning afterwards), with the boundary preserved as our
// method preserves it (the open grid's rim would drift otherwise).
struct MeshLabSettings {
  double qualityThreshold = 0.3;
  bool preserveBoundary = true;
  double boundaryWeight = 1.0;
  bool preserveNormal = false;
  bool preserveTopology = false;
  bool optimalPlacement = true;
  bool planarQuadric = false;
  double planarWeight = 0.001;
  bool qualityWeight = false;
  bool autoClean = true;
  bool selectedOnly = false;

  std::string Describe() const {
    char text[320];
    std::snprintf(text, sizeof text,
                  "QualityThr %.2f, PreserveBoundary %s (BoundaryWeight %.1f), PreserveNormal %s, PreserveTopology %s, "
                  "OptimalPlacement %s, PlanarQuadric %s (PlanarWeight %g), QualityWeight %s, AutoClean %s, Selected %s",
                  qualityThreshold, OnOff(preserveBoundary), boundaryWeight, OnOff(preserveNormal),
                  OnOff(preserveTopology), OnOff(optimalPlacement), OnOff(planarQuadric), planarWeight,
                  OnOff(qualityWeight), OnOff(autoClean), OnOff(selectedOnly));
    return text;
  }

  static const char* OnOff(bool b) { return b ? "on" : "off"; }
};

bool WriteScript(const std::string& path, size_t targetFaces, const MeshLabSettings& m) {
  std::ofstream out(path);
  const auto flag = [](bool b) { return b ? "true" : "false"; };
  out << "<!DOCTYPE FilterScript>\n<FilterScript>\n"
      << " <filter name=\"Simplification: Quadric Edge Collapse Decimation\">\n"
      << "  <Param type=\"RichInt\" name=\"TargetFaceNum\" value=\"" << targetFaces << "\"/>\n"
      << "  <Param type=\"RichFloat\" name=\"TargetPerc\" value=\"0\"/>\n"
      << "  <Param type=\"RichFloat\" name=\"QualityThr\" value=\"" << m.qualityThreshold << "\"/>\n"
      << "  <Param type=\"RichBool\" name=\"PreserveBoundary\" value=\"" << flag(m.preserveBoundary) << "\"/>\n"
      << "  <Param type=\"RichFloat\" name=\"BoundaryWeight\" value=\"" << m.boundaryWeight << "\"/>\n"
      << "  <Param type=\"RichBool\" name=\"PreserveNormal\" value=\"" << flag(m.preserveNormal) << "\"/>\n"
      << "  <Param type=\"RichBool\" name=\"PreserveTopology\" value=\"" << flag(m.preserveTopology) << "\"/>\n"
      << "  <Param type=\"RichBool\" name=\"OptimalPlacement\" value=\"" << flag(m.optimalPlacement) << "\"/>\n"
      << "  <Param type=\"RichBool\" name=\"PlanarQuadric\" value=\"" << flag(m.planarQuadric) << "\"/>\n"
      << "  <Param type=\"RichFloat\" name=\"PlanarWeight\" value=\"" << m.planarWeight << "\"/>\n"
      << "  <Param type=\"RichBool\" name=\"QualityWeight\" value=\"" << flag(m.qualityWeight) << "\"/>\n"
      << "  <Param type=\"RichBool\" name=\"AutoClean\" value=\"" << flag(m.autoClean) << "\"/>\n"
      << "  <Param type=\"RichBool\" name=\"Selected\" value=\"" << flag(m.selectedOnly) << "\"/>\n"
      << " </filter>\n</FilterScript>\n";
  return bool(out);
}

// meshlabserver on the benchmark's own X server, with a home of its own so
// that no saved setting of an earlier start counts.
struct MeshLabProgram {
  ProgramLauncher* launcher = nullptr;
  std::string path;
  std::string display;
  MeshLabSettings settings;
};

std::string LastLines(const std::string& path, size_t lines) {
  std::ifstream in(path);
  std::vector<std::string> all;
  for (std::string line; std::getline(in, line);)
    if (!line.empty())
      all.push_back(line);
  std::string out;
  for (size_t i = all.size() > lines ? all.size() - lines : 0; i < all.size(); ++i)
    out += (out.empty() ? "" : " | ") + all[i];
  return out;
}

Output ThroughMeshLab(const MeshLabProgram& meshlab, const Soup& in, size_t targetFaces) {
  Output out;
  namespace fs = std::filesystem;
  std::string pattern = (fs::temp_directory_path() / "twQuadricBench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    out.note = "    (no temporary folder)";
    return out;
  }
  const fs::path folder = pattern;
  const fs::path home = folder / "home", runtime = folder / "run";
  fs::create_directories(home);
  fs::create_directories(runtime);
  fs::permissions(runtime, fs::perms::owner_all);
  const std::string input = (folder / "in.ply").string(), script = (folder / "decimate.mlx").string();
  if (!PlyFile::Write(input, in.xyz, in.tri) || !WriteScript(script, targetFaces, meshlab.settings)) {
    out.note = "    (cannot write the input)";
    fs::remove_all(folder);
    return out;
  }
  const auto run = [&](const std::string& output, bool decimate) {
    ProgramLauncher::Request r;
    r.argv = {meshlab.path, "-i", input, "-o", (folder / output).string()};
    if (decimate)
      r.argv.insert(r.argv.end(), {"-s", script});
    r.env = {{"DISPLAY", meshlab.display},
             {"QT_QPA_PLATFORM", "xcb"},
             {"HOME", home.string()},
             {"XDG_CONFIG_HOME", (home / ".config").string()},
             {"XDG_CACHE_HOME", (home / ".cache").string()},
             {"XDG_RUNTIME_DIR", runtime.string()}};
    r.folder = folder.string();
    r.log = (folder / (output + ".log")).string();
    return meshlab.launcher->Run(r);
  };
  // The program's start alone takes seconds and varies by a good part of
  // that, so load and save alone runs before, between and after two
  // decimations, and the cheapest of each kind is taken.
  ProgramLauncher::Result plain, decimated;
  plain.ms = decimated.ms = HUGE_VAL;
  for (int i = 0; i < 5; ++i) {
    const bool decimate = i % 2 == 1;
    const std::string output = decimate ? "out.ply" : "plain.ply";
    const ProgramLauncher::Result r = run(output, decimate);
    if (!r.Succeeded()) {
      out.note = std::string("    (") + (decimate ? "decimation" : "load and save") + " run " +
                 (r.timedOut ? "timed out" : "failed") + ", wait status " + std::to_string(r.status) + ": " +
                 LastLines((folder / (output + ".log")).string(), 3) + ")";
      fs::remove_all(folder);
      return out;
    }
    ProgramLauncher::Result& best = decimate ? decimated : plain;
    if (r.ms < best.ms)
      best = r;
  }
  std::string error;
  if (!PlyFile::Read((folder / "out.ply").string(), out.soup.xyz, out.soup.tri, error)) {
    out.note = "    (its output: " + error + ")";
    fs::remove_all(folder);
    return out;
  }
  out.ms = decimated.ms - plain.ms;
  out.peakKb = decimated.peakKb;
  out.ok = out.soup.Faces() <= targetFaces;
  char note[200];
  std::snprintf(note, sizeof note,
                "    (best of 2 program runs %.0f ms less best of 3 load-and-save runs %.0f ms; peak: the whole program's)",
                decimated.ms, plain.ms);
  out.note = note;
  fs::remove_all(folder);
  return out;
}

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

Verdict Judge(const TriangleTree& originalTree, const std::vector<twVec3d>& originalSamples,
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
  std::string name;
  std::function<Output(const Soup& in, size_t targetFaces)> run;
  bool repeatable = true;
};

Peer InChild(const char* name, Simplifier simplify) {
  return {name, [simplify](const Soup& in, size_t targetFaces) { return RunInChild(simplify, in, targetFaces); }};
}

// Whether `key` is in the comma list of the environment variable, or the
// variable is unset or empty.
bool Chosen(const char* variable, const char* key) {
  const char* list = std::getenv(variable);
  if (!list || !*list)
    return true;
  const std::string text = std::string(",") + list + ",";
  return text.find(std::string(",") + key + ",") != std::string::npos;
}

// Each peer's fastest of `runs` runs, made in turns; a failed run counts
// only when no run succeeds.
std::vector<Output> RunPeers(const Soup& soup, const std::vector<Peer>& peers, size_t target, int runs) {
  std::vector<Output> best(peers.size());
  std::vector<bool> have(peers.size(), false);
  for (int round = 0; round < runs; ++round)
    for (size_t i = 0; i < peers.size(); ++i) {
      if (round > 0 && !peers[i].repeatable)
        continue;
      Output out = peers[i].run(soup, target);
      const bool good = !out.soup.tri.empty();
      const bool bestGood = have[i] && !best[i].soup.tri.empty();
      if (!have[i] || (good && (!bestGood || out.ms < best[i].ms))) {
        best[i] = std::move(out);
        have[i] = true;
      }
    }
  return best;
}

void Measure(const Soup& soup, const std::vector<Peer>& peers, int samples, int runs) {
  const size_t target = soup.Faces() / 10;
  const double diagonal = Diagonal(soup);
  std::printf("\n== %s: %zu faces, %zu vertices, to %zu faces; diagonal %.1f mm\n", soup.name.c_str(), soup.Faces(),
              soup.Vertices(), target, diagonal);
  const auto originalTriangles = Triangles(soup);
  const TriangleTree originalTree(originalTriangles);
  const auto originalSamples = Sample(originalTriangles, samples);
  std::printf("  %-30s %9s %7s %9s %9s %9s %8s %8s %8s %9s\n", "simplifier", "ms", "ratio", "faces", "Hd/diag %",
              "RMS/diag %", "doubled", ">2-face", "turned", "peak MB");
  double reference = 0;
  const auto ratio = [&reference](double ms) {
    char text[16] = "-";
    if (reference > 0)
      std::snprintf(text, sizeof text, "%.2f", ms / reference);
    return std::string(text);
  };
  const std::vector<Output> outputs = RunPeers(soup, peers, target, runs);
  for (const Peer& peer : peers)
    if (peer.name.rfind("meshoptimizer", 0) == 0)
      reference = outputs[&peer - peers.data()].ms;
  for (const auto& peer : peers) {
    const Output& out = outputs[&peer - peers.data()];
    if (out.soup.tri.empty()) {
      std::printf("  %-30s failed\n%s%s", peer.name.c_str(), out.note.c_str(), out.note.empty() ? "" : "\n");
      std::fflush(stdout);
      continue;
    }
    const Verdict v = Judge(originalTree, originalSamples, out.soup, diagonal, samples);
    std::printf("  %-30s %9.0f %7s %9zu %9.4f %9.4f %8zu %8zu %8zu %9.1f%s\n", peer.name.c_str(), out.ms,
                ratio(out.ms).c_str(), v.faces, 100 * v.hausdorff, 100 * v.rms, v.doubled, v.overfull, v.turned,
                out.peakKb / 1024.0, out.ok ? "" : "  (target not reached)");
    if (out.intoMs >= 0 && out.outOfMs >= 0) {
      const double apart = out.ms - out.intoMs - out.outOfMs;
      std::printf("  %-30s %9.0f %7s    (into the model %.0f ms, into the new mesh %.0f ms)\n", "  without the handover",
                  apart, ratio(apart).c_str(), out.intoMs, out.outOfMs);
    }
    if (!out.note.empty())
      std::printf("%s\n", out.note.c_str());
    std::fflush(stdout);
  }
}

#if TW_HAVE_KERNEL_HOST
// The large-model method on a closed sphere: no distance columns, the
// method aims at half of the faces by passes of its own.
void MeasureLargeModel(int faces) {
  Soup soup = SphereSoup(faces);
  const size_t target = soup.Faces() / 2;
  std::printf("\n== method 14 on a %s: %zu faces, %zu vertices, aimed at %zu faces\n", soup.name.c_str(), soup.Faces(),
              soup.Vertices(), target);
  std::printf("  %-30s %9s %9s %9s\n", "run", "ms", "faces", "peak MB");
  std::fflush(stdout);
  const Output out = RunInChild(&Method14, soup, target);
  if (out.soup.tri.empty()) {
    std::printf("  %-30s failed\n", "method 14 through the kernel");
    return;
  }
  std::printf("  %-30s %9.0f %9zu %9.1f%s\n", "method 14 through the kernel", out.ms, out.soup.Faces(),
              out.peakKb / 1024.0, out.ok ? "" : "  (target not reached)");
}
#endif

} // namespace QuadricSimplifierBench

int main() {
  using namespace QuadricSimplifierBench;
  // First, while this process is small: the programs it starts are charged
  // for its memory otherwise.
  ProgramLauncher launcher;
  const int faces = bench_run::EnvInt("TW_BENCH_FACES", 1200000);
  const int samples = 200000;
  const int runs = bench_run::EnvInt("TW_BENCH_RUNS", 1);
  std::vector<Peer> peers;
#if TW_HAVE_MESHOPTIMIZER
  if (Chosen("TW_BENCH_PEERS", "meshopt"))
    peers.push_back(InChild("meshoptimizer simplify", &Meshoptimizer));
#endif
  if (Chosen("TW_BENCH_PEERS", "ours"))
    peers.push_back(InChild("ours (flat arrays)", &Ours));
#if TW_HAVE_KERNEL_HOST
  if (Chosen("TW_BENCH_PEERS", "method9"))
    peers.push_back(InChild("method 9 through the kernel", &Method9));
#endif
#if TW_HAVE_CGAL
  if (Chosen("TW_BENCH_PEERS", "cgal"))
    peers.push_back(InChild("CGAL edge_collapse GH", &Cgal));
#endif
#if TW_HAVE_OPENMESH
  if (Chosen("TW_BENCH_PEERS", "openmesh"))
    peers.push_back(InChild("OpenMesh ModQuadric", &OpenMeshQuadric));
#endif
  XvfbServer xvfb;
  MeshLabProgram meshlab;
  std::string meshlabMissing;
  meshlab.path = ProgramLauncher::Find("meshlabserver");
  if (!Chosen("TW_BENCH_PEERS", "meshlab"))
    meshlabMissing = "not chosen in TW_BENCH_PEERS";
  else if (meshlab.path.empty())
    meshlabMissing = "meshlabserver is not on PATH (scripts/bench.sh installs meshlab)";
  else if (!launcher.Ready())
    meshlabMissing = "no launcher process";
  else if (!xvfb.Start(1280, 1024, 24, meshlabMissing))
    meshlab.path.clear();
  if (!meshlab.path.empty() && meshlabMissing.empty()) {
    meshlab.launcher = &launcher;
    meshlab.display = xvfb.DisplayName();
    peers.push_back({"MeshLab quadric collapse",
                     [&meshlab](const Soup& in, size_t target) { return ThroughMeshLab(meshlab, in, target); },
                     false});
  }
  std::printf("Quadric simplification to 10 %%: surfaces of ~%d faces; distances from %d samples each way\n", faces,
              samples);
  std::printf("(ratio: time over meshoptimizer's; peak: resident memory above the parent's)\n");
#if TW_HAVE_KERNEL_HOST
  std::printf("(method 9: the decimation task through the kernel's task manager, selected mesh, the request timed;\n"
              " without the handover: less the copies into the simplifier's model and into the new mesh)\n");
#else
  std::printf("(no kernel host in this build: the decimation task's rows are left out)\n");
#endif
  if (meshlabMissing.empty())
    std::printf("(MeshLab: meshlabserver on its own Xvfb, %s)\n", meshlab.settings.Describe().c_str());
  else
    std::printf("(no MeshLab row: %s)\n", meshlabMissing.c_str());
  if (runs > 1)
    std::printf("(each row: the fastest of %d runs, made in turns)\n", runs);
  if (Chosen("TW_BENCH_SURFACES", "sphere"))
    Measure(SphereSoup(faces), peers, samples, runs);
  if (Chosen("TW_BENCH_SURFACES", "grid"))
    Measure(HeightGridSoup(faces), peers, samples, runs);
#if TW_HAVE_KERNEL_HOST
  if (Chosen("TW_BENCH_PEERS", "method14"))
    MeasureLargeModel(int(int64_t(faces) * 10 / 3));
#endif
  std::printf("\nGoals: ratio <= 1.0 at CGAL's quality (Hd, RMS <= 1.0x), no doubled, >2-face or turned face.\n");
  return 0;
}

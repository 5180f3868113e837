// Building and walking triangle meshes of 1 and 4 million faces: the
// topology build from a triangle soup, the normals and one walk over the
// faces, compared in the same run with OpenMesh (a TriMesh with face and
// vertex normals) when it is installed.
//
// The soup is the noisy scan of a sphere of NoisySphere, a clean oriented
// manifold with holes: both libraries must take every face.
//
// Our side builds the mesh as the mesh tests do (vertex set in a real
// point-set manager on the stand-in kernel), with face normals (face
// attribute 29) like OpenMesh's requested face normals.  The soup-to-mesh
// copy ("Load") is timed apart from BuildTopology; the summary adds the two
// where OpenMesh's add_vertex / add_face does both at once.
//
// Before anything is timed the workload is checked: our topology must find
// exactly the soup's holes and both face walks must sum the soup's area.  A
// benchmark of a wrong answer is worthless, so a mismatch aborts the run.  An
// operation that is not there yet (it leaves no neighbour entries, no
// normals, or visits no face) is reported as a stub in the summary and its
// figures mean nothing.
//
// Memory is the growth of the resident set (/proc/self/statm) from before
// the soup is handed over to after the mesh is built with its normals,
// measured after malloc_trim so that freed pages do not count; the peak is
// VmHWM after a reset through /proc/self/clear_refs.

#include "MeshFixture.h"
#include "NoisySphere.h"
#include "twFaceFunc.h"
#include "twPointSet.h"
#include "twTriSet.h"
#include "twTypeCodes.h"
#include "twVec3.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#ifdef TW_HAVE_OPENMESH
#include "OpenMeshSoup.h"
#endif

namespace {

using twTypeCode::kMeshes;
constexpr int kPositions = 27;      // vertex and face sets alike: positions, vertex triples
constexpr int kNeighbours = 28;     // face set
constexpr int kFaceNormals = 29;    // face set
constexpr int kVertexNormals = 58;  // vertex set

struct Size {
  const char* name;
  int rings, segments;  // faces = 2 * segments * (rings - 1) before the holes
};
constexpr Size kSizes[] = {{"1M", 500, 1000}, {"4M", 1000, 2000}};
constexpr int kBuildRuns[] = {5, 3};

// --- Memory ------------------------------------------------------------------------------------

size_t ResidentBytes()
{
  std::ifstream statm("/proc/self/statm");
  size_t total = 0, resident = 0;
  statm >> total >> resident;
  return resident * size_t(sysconf(_SC_PAGESIZE));
}

// VmHWM restarts from the current resident set; false where the kernel
// does not allow it.
bool ResetPeak()
{
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  return bool(clear);
}

size_t PeakBytes()
{
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmHWM:") {
      size_t kib = 0;
      status >> kib;
      return kib * 1024;
    }
    status.ignore(1 << 20, '\n');
  }
  return 0;
}

struct Memory {
  double retained = 0;  // bytes per face
  double peak = 0;      // bytes per face, 0 when unknown
};

// Runs build() and measures what it leaves behind and what it touched at most.
template <class Build>
Memory MeasureMemory(size_t faces, Build&& build)
{
  malloc_trim(0);
  const size_t before = ResidentBytes();
  const bool peakKnown = ResetPeak();
  build();
  const size_t peak = PeakBytes();
  malloc_trim(0);
  const size_t after = ResidentBytes();
  Memory m;
  m.retained = after > before ? double(after - before) / double(faces) : 0.0;
  if (peakKnown && peak > before)
    m.peak = double(peak - before) / double(faces);
  return m;
}

// --- Our mesh ----------------------------------------------------------------------------------

// A mesh with its vertex set; both go when it is dropped, the vertex set
// through the point-set manager that owns it.
class TwMesh {
public:
  TwMesh(MeshKernel& kernel, int index) : kernel_(kernel), index_(index) {}
  ~TwMesh()
  {
    mesh.reset();
    kernel_.points.DeleteObject(index_, false);
  }
  TwMesh(const TwMesh&) = delete;
  TwMesh& operator=(const TwMesh&) = delete;

  std::unique_ptr<twTriMeshImpl> mesh;

private:
  MeshKernel& kernel_;
  int index_;
};

// As MeshKernel::Make with kNoTopology, with the sets reserved up front as
// a reader that knows its counts does, and face normals enabled.
std::unique_ptr<TwMesh> LoadTw(MeshKernel& kernel, const NoisySphere& soup)
{
  static int nextIndex = 1000;
  const int index = nextIndex++;
  auto owner = std::make_unique<TwMesh>(kernel, index);
  owner->mesh = std::make_unique<twTriMeshImpl>(&kernel.app, index, kMeshes);
  twTriMeshImpl& mesh = *owner->mesh;
  mesh.SetApp(&kernel.app);
  twPointSet* vertices = kernel.points.CreatePointSet({index, kMeshes, nullptr, nullptr});
  mesh.SetPointSetSlot(0, index);
  vertices->CreateAttribute(kPositions);
  vertices->Reserve(uint32_t(soup.points.size()));
  for (const twVec3f& p : soup.points)
    vertices->SetPointXYZ(vertices->AddElement(), p.x, p.y, p.z);
  twTriSet* faces = mesh.GetTriSet();
  faces->CreateAttribute(kPositions);
  faces->CreateAttribute(kFaceNormals);
  faces->Reserve(uint32_t(soup.faces.size()));
  for (const auto& f : soup.faces)
    faces->SetFaceVertices(faces->AddElement(), f.data());
  return owner;
}

twPointSet* VertexSetOf(MeshKernel& kernel, twTriMeshImpl& mesh)
{
  return kernel.points.GetPointSet(mesh.GetIndex());
}

// Sums face areas from the vertex positions; the arrays are fetched once
// per pass, as a functor that runs over millions of faces does.
class FaceAreaSum : public twFaceFunc {
public:
  void Begin() override
  {
    positions_ = vertexSet ? vertexSet->GetAttributeArrayVec3f(kPositions) : nullptr;
    triples_ = faceSet ? static_cast<const twLong3*>(faceSet->GetAttributeData(kPositions)) : nullptr;
    area = 0;
    visited = 0;
  }
  void Apply(int face) override
  {
    const int32_t* v = triples_[face].v;
    area += TriangleArea(positions_[v[0]], positions_[v[1]], positions_[v[2]]);
    ++visited;
  }

  double area = 0;
  int64_t visited = 0;

private:
  const twVec3f* positions_ = nullptr;
  const twLong3* triples_ = nullptr;
};

double WalkTw(twTriMeshImpl& mesh, FaceAreaSum& sum)
{
  sum = FaceAreaSum();
  mesh.ForEachFace(&sum, 0, 0, kMeshes, nullptr, 1);
  return sum.area;
}

// --- OpenMesh ----------------------------------------------------------------------------------

#ifdef TW_HAVE_OPENMESH

double WalkOm(const OmMesh& mesh)
{
  double area = 0;
  for (const auto face : mesh.faces()) {
    auto h = mesh.halfedge_handle(face);
    const auto& a = mesh.point(mesh.to_vertex_handle(h));
    h = mesh.next_halfedge_handle(h);
    const auto& b = mesh.point(mesh.to_vertex_handle(h));
    h = mesh.next_halfedge_handle(h);
    const auto& c = mesh.point(mesh.to_vertex_handle(h));
    area += TriangleArea({a[0], a[1], a[2]}, {b[0], b[1], b[2]}, {c[0], c[1], c[2]});
  }
  return area;
}
#endif

// --- Workloads ---------------------------------------------------------------------------------

// Which of our operations did real work when the workload was checked.
struct OurStatus {
  bool topology = false;
  bool normals = false;
  bool walk = false;
};

// One soup with one built mesh of each library; only one is alive at a
// time, so the 4M runs do not carry the 1M meshes.
struct Workload {
  int size = -1;
  NoisySphere soup;
  MeshKernel kernel;
  std::unique_ptr<TwMesh> tw;  // BuildTopology(1): compacted, with normals
  OurStatus status;
  Memory twMemory, twMemoryNoNormals;
#ifdef TW_HAVE_OPENMESH
  std::unique_ptr<OmMesh> om;  // built, normals updated
  Memory omMemory;
#endif
};

// What the summary prints, kept after the workload itself is gone.
struct Facts {
  size_t faces = 0;
  int holes = 0;
  OurStatus status;
  Memory tw, twNoNormals;
  bool om = false;
  Memory omMemory;
};
std::map<int, Facts> gFacts;

[[noreturn]] void Fail(const char* size, const std::string& what)
{
  std::fprintf(stderr, "%s: %s\n", size, what.c_str());
  std::abort();
}

bool SameArea(double a, double b) { return std::abs(a - b) <= 1e-9 * std::abs(b); }

void CheckTw(Workload& w)
{
  const char* name = kSizes[w.size].name;
  twTriMeshImpl& mesh = *w.tw->mesh;
  twTriSet* faces = mesh.GetTriSet();
  const NoisySphere& soup = w.soup;

  // Without neighbour entries nothing was built; anything less than the
  // soup's exact topology is a fault.
  w.status.topology = faces->HasAttribute(kNeighbours) && mesh.GetVertexFanState(soup.interiorVertex) == 0;
  if (w.status.topology) {
    if (faces->GetNumLiveElements() != int(soup.faces.size()))
      Fail(name, "BuildTopology kept " + std::to_string(faces->GetNumLiveElements()) + " of " +
                     std::to_string(soup.faces.size()) + " faces");
    if (faces->GetNumHoles() != soup.holes)
      Fail(name, "BuildTopology found " + std::to_string(faces->GetNumHoles()) + " holes, the soup has " +
                     std::to_string(soup.holes));
    if (mesh.GetVertexFanState(soup.boundaryVertex) >= 0)
      Fail(name, "a vertex on a hole has fan state " + std::to_string(mesh.GetVertexFanState(soup.boundaryVertex)));
  }

  // Unit normals everywhere; away from the poles, whose sliver fans the
  // noise tilts freely, they point roughly away from the centre.
  mesh.UpdateNormals(true, true, true);
  twPointSet* vertices = VertexSetOf(w.kernel, mesh);
  if (vertices->HasAttribute(kVertexNormals)) {
    const twVec3f* normals = vertices->GetAttributeArrayVec3f(kVertexNormals);
    w.status.normals = normals[soup.interiorVertex].Length() > 0.5f;
    for (size_t v = 0; w.status.normals && v < soup.points.size(); ++v) {
      const twVec3f& p = soup.points[v];
      if (std::abs(normals[v].Length() - 1.0f) > 1e-3f)
        Fail(name, "vertex " + std::to_string(v) + " has a normal of length " + std::to_string(normals[v].Length()));
      if (std::abs(p.z) < 0.5f * p.Length() && normals[v].Dot(p.Normalized()) < 0.3f)
        Fail(name, "the normal of vertex " + std::to_string(v) + " points sideways or inwards");
    }
  }
  if (w.status.normals && faces->HasAttribute(kFaceNormals)) {
    const twVec3f* normals = faces->GetAttributeArrayVec3f(kFaceNormals);
    for (size_t f = 0; f < soup.faces.size(); ++f)
      if (std::abs(normals[f].Length() - 1.0f) > 1e-3f)
        Fail(name, "face " + std::to_string(f) + " has a normal of length " + std::to_string(normals[f].Length()));
  }

  FaceAreaSum sum;
  WalkTw(mesh, sum);
  w.status.walk = sum.visited > 0;
  if (w.status.walk && (sum.visited != int64_t(soup.faces.size()) || !SameArea(sum.area, soup.area)))
    Fail(name, "ForEachFace visited " + std::to_string(sum.visited) + " faces of " +
                   std::to_string(soup.faces.size()) + ", area " + std::to_string(sum.area) + " for " +
                   std::to_string(soup.area));
}

#ifdef TW_HAVE_OPENMESH
void CheckOm(Workload& w)
{
  const char* name = kSizes[w.size].name;
  if (w.om->n_faces() != w.soup.faces.size())
    Fail(name, "OpenMesh took " + std::to_string(w.om->n_faces()) + " of " +
                   std::to_string(w.soup.faces.size()) + " faces");
  if (!SameArea(WalkOm(*w.om), w.soup.area))
    Fail(name, "the OpenMesh face loop sums a different area");
  // Both libraries store the unit cross product of the same triangles.
  twTriSet* faces = w.tw->mesh->GetTriSet();
  if (!w.status.normals || !faces->HasAttribute(kFaceNormals))
    return;
  const twVec3f* ours = faces->GetAttributeArrayVec3f(kFaceNormals);
  size_t differing = 0;
  for (const auto face : w.om->faces()) {
    const auto& n = w.om->normal(face);
    const twVec3f& m = ours[face.idx()];
    if ((twVec3f(n[0], n[1], n[2]) - m).Length() > 1e-4f && differing++ < 5)
      std::fprintf(stderr, "face %d: normal (%g, %g, %g), OpenMesh (%g, %g, %g)\n", face.idx(), m.x, m.y, m.z,
                   double(n[0]), double(n[1]), double(n[2]));
  }
  if (differing)
    Fail(name, std::to_string(differing) + " face normals differ from OpenMesh's");
}
#endif

Workload& Load(int size)
{
  static std::unique_ptr<Workload> current;
  if (current && current->size == size)
    return *current;
  current.reset();
  current = std::make_unique<Workload>();
  Workload& w = *current;
  w.size = size;
  w.soup = NoisySphere::Make(kSizes[size].rings, kSizes[size].segments, 20240 + size);
  if (w.soup.interiorVertex < 0 || w.soup.boundaryVertex < 0)
    Fail(kSizes[size].name, "the generated sphere has no probe vertices");
  const size_t faces = w.soup.faces.size();

  w.twMemoryNoNormals = MeasureMemory(faces, [&] {
    w.tw = LoadTw(w.kernel, w.soup);
    w.tw->mesh->BuildTopology(2, 0, 100);
  });
  w.tw.reset();
  w.twMemory = MeasureMemory(faces, [&] {
    w.tw = LoadTw(w.kernel, w.soup);
    w.tw->mesh->BuildTopology(1, 0, 100);
  });
  CheckTw(w);
#ifdef TW_HAVE_OPENMESH
  w.omMemory = MeasureMemory(faces, [&] {
    w.om = BuildOm(w.soup);
    w.om->update_normals();
  });
  CheckOm(w);
#endif

  Facts& facts = gFacts[size];
  facts.faces = faces;
  facts.holes = w.soup.holes;
  facts.status = w.status;
  facts.tw = w.twMemory;
  facts.twNoNormals = w.twMemoryNoNormals;
#ifdef TW_HAVE_OPENMESH
  facts.om = true;
  facts.omMemory = w.omMemory;
#endif
  return w;
}

// --- Benchmarks --------------------------------------------------------------------------------

enum Case {
  kTwLoad,
  kTwTopology2,
  kTwTopology1,
  kTwNormals,
  kTwWalk,
  kOmBuild,
  kOmNormals,
  kOmWalk,
};

// Mean milliseconds per iteration of the timed part, by size and case, as
// measured by the last run of each benchmark.
std::map<std::pair<int, Case>, double> gMillis;

using Clock = std::chrono::steady_clock;

class Stopwatch {
public:
  void Start() { start_ = Clock::now(); }
  void Stop() { total_ += Clock::now() - start_; }
  double Millis() const { return std::chrono::duration<double, std::milli>(total_).count(); }

private:
  Clock::time_point start_;
  Clock::duration total_{};
};

void Record(benchmark::State& state, int size, Case c, const Stopwatch& watch)
{
  if (state.iterations() > 0)
    gMillis[{size, c}] = watch.Millis() / double(state.iterations());
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(gFacts[size].faces));
}

void SetMemoryCounters(benchmark::State& state, const Memory& m)
{
  state.counters["B/face"] = m.retained;
  if (m.peak > 0)
    state.counters["peakB/face"] = m.peak;
}

void LoadOurs(benchmark::State& state, int size)
{
  Workload& w = Load(size);
  Stopwatch watch;
  for (auto _ : state) {
    watch.Start();
    auto mesh = LoadTw(w.kernel, w.soup);
    watch.Stop();
    state.PauseTiming();
    mesh.reset();
    state.ResumeTiming();
  }
  Record(state, size, kTwLoad, watch);
}

void BuildTopologyOurs(benchmark::State& state, int size, int mode)
{
  Workload& w = Load(size);
  Stopwatch watch;
  for (auto _ : state) {
    state.PauseTiming();
    auto mesh = LoadTw(w.kernel, w.soup);
    state.ResumeTiming();
    watch.Start();
    benchmark::DoNotOptimize(mesh->mesh->BuildTopology(mode, 0, 100));
    watch.Stop();
    state.PauseTiming();
    mesh.reset();
    state.ResumeTiming();
  }
  Record(state, size, mode == 1 ? kTwTopology1 : kTwTopology2, watch);
  SetMemoryCounters(state, mode == 1 ? w.twMemory : w.twMemoryNoNormals);
}

void UpdateNormalsOurs(benchmark::State& state, int size)
{
  Workload& w = Load(size);
  Stopwatch watch;
  watch.Start();
  for (auto _ : state)
    w.tw->mesh->UpdateNormals(true, true, true);
  watch.Stop();
  Record(state, size, kTwNormals, watch);
}

void FaceWalkOurs(benchmark::State& state, int size)
{
  Workload& w = Load(size);
  FaceAreaSum sum;
  Stopwatch watch;
  watch.Start();
  for (auto _ : state)
    benchmark::DoNotOptimize(WalkTw(*w.tw->mesh, sum));
  watch.Stop();
  Record(state, size, kTwWalk, watch);
}

#ifdef TW_HAVE_OPENMESH
void BuildOpenMesh(benchmark::State& state, int size)
{
  Workload& w = Load(size);
  Stopwatch watch;
  for (auto _ : state) {
    watch.Start();
    auto mesh = BuildOm(w.soup);
    watch.Stop();
    state.PauseTiming();
    mesh.reset();
    state.ResumeTiming();
  }
  Record(state, size, kOmBuild, watch);
  SetMemoryCounters(state, w.omMemory);
}

void UpdateNormalsOpenMesh(benchmark::State& state, int size)
{
  Workload& w = Load(size);
  Stopwatch watch;
  watch.Start();
  for (auto _ : state)
    w.om->update_normals();
  watch.Stop();
  Record(state, size, kOmNormals, watch);
}

void FaceWalkOpenMesh(benchmark::State& state, int size)
{
  Workload& w = Load(size);
  Stopwatch watch;
  watch.Start();
  for (auto _ : state)
    benchmark::DoNotOptimize(WalkOm(*w.om));
  watch.Stop();
  Record(state, size, kOmWalk, watch);
}
#endif

// Grouped by size, so each soup is made and checked once.
void RegisterAll()
{
  for (int size = 0; size < 2; ++size) {
    const std::string tag = kSizes[size].name;
    const int runs = kBuildRuns[size];
    benchmark::RegisterBenchmark(("Load/tw/" + tag).c_str(), LoadOurs, size)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(runs);
    benchmark::RegisterBenchmark(("BuildTopology2/tw/" + tag).c_str(), BuildTopologyOurs, size, 2)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(runs);
    benchmark::RegisterBenchmark(("BuildTopology1/tw/" + tag).c_str(), BuildTopologyOurs, size, 1)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(runs);
    benchmark::RegisterBenchmark(("UpdateNormals/tw/" + tag).c_str(), UpdateNormalsOurs, size)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("FaceWalk/tw/" + tag).c_str(), FaceWalkOurs, size)->Unit(benchmark::kMillisecond);
#ifdef TW_HAVE_OPENMESH
    benchmark::RegisterBenchmark(("Build/OpenMesh/" + tag).c_str(), BuildOpenMesh, size)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(runs);
    benchmark::RegisterBenchmark(("UpdateNormals/OpenMesh/" + tag).c_str(), UpdateNormalsOpenMesh, size)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("FaceWalk/OpenMesh/" + tag).c_str(), FaceWalkOpenMesh, size)
        ->Unit(benchmark::kMillisecond);
#endif
  }
}

// --- Summary -----------------------------------------------------------------------------------

const char* RealOrStub(bool real) { return real ? "real" : "STUB"; }

bool Millis(int size, Case c, double& out)
{
  const auto it = gMillis.find({size, c});
  if (it == gMillis.end())
    return false;
  out = it->second;
  return true;
}

// One row: the sum of our cases against the sum of OpenMesh's; a side
// with a case that did not run (or no case at all) prints "-".
void Row(int size, const char* what, std::initializer_list<Case> ours, std::initializer_list<Case> theirs)
{
  auto total = [&](std::initializer_list<Case> cases, double& sum) {
    sum = 0;
    for (Case c : cases) {
      double ms = 0;
      if (!Millis(size, c, ms))
        return false;
      sum += ms;
    }
    return cases.size() > 0;
  };
  double tw = 0, om = 0;
  const bool haveTw = total(ours, tw), haveOm = total(theirs, om);
  if (!haveTw)
    return;
  char omText[32] = "-", ratio[32] = "-";
  if (haveOm) {
    std::snprintf(omText, sizeof omText, "%.1f", om);
    if (om > 0)
      std::snprintf(ratio, sizeof ratio, "%.2f", tw / om);
  }
  std::printf("  %-40s %12.1f %12s %9s\n", what, tw, omText, ratio);
}

void MemoryRow(const char* what, double tw, double om, bool haveOm)
{
  char omText[32] = "-", ratio[32] = "-";
  if (haveOm && om > 0) {
    std::snprintf(omText, sizeof omText, "%.0f", om);
    std::snprintf(ratio, sizeof ratio, "%.2f", tw / om);
  }
  std::printf("  %-40s %12.0f %12s %9s\n", what, tw, omText, ratio);
}

void PrintSummary()
{
  for (const auto& [size, facts] : gFacts) {
    std::printf("\nMesh %s: %zu faces, %d holes; our operations: BuildTopology %s, UpdateNormals %s, "
                "ForEachFace %s%s\n",
                kSizes[size].name, facts.faces, facts.holes, RealOrStub(facts.status.topology),
                RealOrStub(facts.status.normals), RealOrStub(facts.status.walk),
                facts.om ? "" : "; OpenMesh not built in");
    std::printf("  %-40s %12s %12s %9s\n", "ms per run (mean)", "Corvane", "OpenMesh", "ours/OM");
    Row(size, "soup to mesh, topology only", {kTwLoad, kTwTopology2}, {kOmBuild});
    Row(size, "soup to mesh with normals", {kTwLoad, kTwTopology1}, {kOmBuild, kOmNormals});
    Row(size, "  of which Load", {kTwLoad}, {});
    Row(size, "  of which BuildTopology(2)", {kTwTopology2}, {});
    Row(size, "  of which BuildTopology(1)", {kTwTopology1}, {});
    Row(size, "UpdateNormals | update_normals", {kTwNormals}, {kOmNormals});
    Row(size, "face walk summing areas", {kTwWalk}, {kOmWalk});
    std::printf("  %-40s %12s %12s %9s\n", "bytes per face (RSS growth)", "Corvane", "OpenMesh", "ours/OM");
    MemoryRow("built with normals, retained", facts.tw.retained, facts.omMemory.retained, facts.om);
    MemoryRow("built with normals, peak", facts.tw.peak, facts.omMemory.peak, facts.om);
    MemoryRow("BuildTopology(2) only, retained", facts.twNoNormals.retained, 0, false);
  }
}

}  // namespace

int main(int argc, char** argv)
{
  RegisterAll();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  PrintSummary();
  benchmark::Shutdown();
  return 0;
}

// Subdividing a noisy scan: the subdivision task (0x2013, operation 1) on
// the mesh benchmark's noisy sphere of about a million faces, with its
// holes, through the task manager on the kernel host of the task tests
// with the real twMesh (the copy that keeps the lower level),
// twMeshSelection and twAdvMesh modules, against OpenMesh in the same run:
//   - scheme 0 (split only), against LoopT, one step on a TriMesh;
//   - the triangles paired into quads (untimed, across each cell's
//     diagonal), scheme 1 (Catmull-Clark), against CatmullClarkT, one step
//     on a PolyMesh of the same polygons;
// each with keepLowerLevel off and on.  Boundary edges are split on both
// sides (OpenMesh's schemes split every edge).  OpenMesh's clock covers
// the step and update_normals; ours the request alone.
//
// Untimed, each result is checked before its figures count: the counts of
// vertices and faces against OpenMesh's (our quads are two triangles), the
// topology checker on ours, and the one-sided distance of every result
// vertex to the input surface (Hausdorff = the largest, RMS), both over the
// input's bounding-box diagonal: the split adds none, the smoothing should
// add no more than CatmullClarkT's.  Peak memory is the rise of VmHWM over
// the resident set before the timed part.
//
// Quick runs: TW_BENCH_FACES=N makes a sphere of about N faces (default
// a million); TW_BENCH_REPEATS=N runs each side at most N times (default
// 3, only while a run is cheap).  Nothing is asserted about time; the goal
// printed beside each ratio (keepLowerLevel off) is "no slower than
// OpenMesh".

#include "BenchRun.h"
#include "MeshTopologyChecker.h"
#include "NoisySphere.h"
#include "SoupMesh.h"
#include "TaskHost.h"
#include "TriangleTree.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskDataSubdivideMesh.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#if TW_HAVE_OPENMESH
#include "OpenMeshSoup.h"
#include <OpenMesh/Core/Mesh/PolyMesh_ArrayKernelT.hh>
#include <OpenMesh/Tools/Subdivider/Uniform/CatmullClarkT.hh>
#include <OpenMesh/Tools/Subdivider/Uniform/LoopT.hh>
#endif

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace SubdivideMeshBenchDetail {

constexpr int kDefaultFaces = 1000000;
constexpr uint32_t kSeed = 20240;  // the mesh benchmark's sphere
constexpr int kDefaultRepeats = 3;
constexpr double kRepeatBelowMs = 2000;
constexpr int kTask = twTaskDataSubdivideMesh::kTaskId;

using Clock = bench_run::Clock;
using bench_run::EnvInt;
using bench_run::MillisSince;
using bench_run::Timing;
using Polygon = std::vector<int>;

[[noreturn]] void Fail(const std::string& what) { bench_run::Fail("SubdivideMeshBench", what); }

// --- Memory ----------------------------------------------------------------------------------

size_t StatusBytes(const char* wanted)
{
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == wanted) {
      size_t kib = 0;
      status >> kib;
      return kib * 1024;
    }
    status.ignore(1 << 20, '\n');
  }
  return 0;
}

// Clears the peak and answers the resident set it restarts from.
size_t StartPeak()
{
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
  return StatusBytes("VmRSS:");
}

double PeakMiB(size_t start)
{
  const size_t peak = StatusBytes("VmHWM:");
  return peak > start ? double(peak - start) / (1024.0 * 1024.0) : 0.0;
}

// --- The input and its polygons ---------------------------------------------------------------

// The soup's triangles paired across each cell's diagonal (the longest
// edge shared by two triangles that are both still free), the rest left
// as triangles; quads keep the orientation: (a0, a1, a2) + b1.
std::vector<Polygon> PairIntoQuads(const NoisySphere& soup, std::vector<std::pair<int, int>>& pairs)
{
  std::map<std::pair<int, int>, int> byEdge;
  for (int f = 0; f < int(soup.faces.size()); ++f)
    for (int k = 0; k < 3; ++k)
      byEdge[{soup.faces[f][k], soup.faces[f][(k + 1) % 3]}] = f;
  std::vector<char> taken(soup.faces.size(), 0);
  std::vector<Polygon> polygons;
  for (int f = 0; f < int(soup.faces.size()); ++f) {
    if (taken[f])
      continue;
    const auto& t = soup.faces[f];
    int longest = 0;
    float best = -1.0f;
    for (int k = 0; k < 3; ++k) {
      const float l = (soup.points[t[k]] - soup.points[t[(k + 1) % 3]]).Length();
      if (l > best) {
        best = l;
        longest = k;
      }
    }
    const int a = t[longest], b = t[(longest + 1) % 3], c = t[(longest + 2) % 3];
    const auto it = byEdge.find({b, a});
    const int g = it == byEdge.end() ? -1 : it->second;
    if (g < 0 || taken[g]) {
      taken[f] = 1;
      polygons.push_back({t[0], t[1], t[2]});
      continue;
    }
    const auto& u = soup.faces[g];
    int d = -1;
    for (int k = 0; k < 3; ++k)
      if (u[k] != a && u[k] != b)
        d = u[k];
    taken[f] = taken[g] = 1;
    pairs.emplace_back(f, g);
    polygons.push_back({b, c, a, d});
  }
  return polygons;
}

// One-sided distances from result vertices to the input surface.
struct Distance {
  double hausdorff = 0;
  double rms = 0;
};

Distance Measure(const TriangleTree& input, const std::vector<twVec3f>& points, double diagonal)
{
  double largest = 0, sum = 0;
  for (const twVec3f& p : points) {
    const double d = input.Distance(twVec3d(p.x, p.y, p.z));
    largest = std::max(largest, d);
    sum += d * d;
  }
  Distance out;
  out.hausdorff = largest / diagonal;
  out.rms = points.empty() ? 0 : std::sqrt(sum / double(points.size())) / diagonal;
  return out;
}

// --- Ours ------------------------------------------------------------------------------------

class Ours {
public:
  explicit Ours(const NoisySphere& soup)
      : host_(64, 64, {TW_MESH_PLUGIN, TW_MESH_SELECTION_PLUGIN, TW_ADV_MESH_PLUGIN}), soup_(soup)
  {
    if (!host_.Started())
      Fail("the kernel did not start");
    twTaskData* probe = host_.NewRecord(kTask);
    if (!dynamic_cast<twTaskDataSubdivideMesh*>(probe))
      Fail("twAdvMesh registers no subdivision task 0x2013");
    probe->Release();
  }

  // The soup as a kernel mesh, selected; with `pairs`, the triangles
  // paired into quads.
  void MakeMesh(const std::vector<std::pair<int, int>>* pairs)
  {
    Drop();
    twTriMesh* mesh = SoupMesh::Load(*host_.Meshes(), ++index_, soup_.points, soup_.faces);
    if (!mesh)
      Fail("the mesh manager made no mesh");
    if (pairs)
      for (const auto& [f, g] : *pairs)
        if (!mesh->MakeQuad(f, g))
          Fail("a cell's triangles would not pair");
    host_.Meshes()->SelectObject(index_, false);
  }

  double Subdivide(int scheme, bool keepLowerLevel)
  {
    auto* record = dynamic_cast<twTaskDataSubdivideMesh*>(host_.NewRecord(kTask));
    if (!record)
      Fail("task 0x2013 hands out no record");
    record->opCode = 1;
    record->scheme = scheme;
    record->keepLowerLevel = keepLowerLevel;
    record->splitBoundary = true;
    const auto start = Clock::now();
    const bool answered = host_.Run(kTask, record);
    const double ms = MillisSince(start);
    record->Release();
    if (!answered)
      Fail("task 0x2013 answered false");
    return ms;
  }

  // The refined mesh: the higher level when the lower one was kept.
  twTriMesh* Result()
  {
    twTriMesh* mesh = host_.Meshes()->GetMesh(index_);
    if (mesh && mesh->GetIntB() >= 0)
      mesh = host_.Meshes()->GetMesh(mesh->GetIntB());
    if (!mesh)
      Fail("the refined mesh is gone");
    return mesh;
  }

  void Drop()
  {
    twTriMesh* mesh = host_.Meshes()->GetMesh(index_);
    if (!mesh)
      return;
    const int higher = mesh->GetIntB();
    host_.Meshes()->DeleteObject(index_, false);
    if (higher >= 0)
      host_.Meshes()->DeleteObject(higher, false);
  }

  static std::vector<twVec3f> Positions(twTriMesh* mesh)
  {
    std::vector<twVec3f> out;
    twPointSet* vertices = mesh->GetPointSetSlot(0);
    for (int i = 0; i < vertices->GetNumElements(); ++i)
      if (vertices->IsElementUsed(i))
        out.push_back(*vertices->GetPoint(i));
    return out;
  }

private:
  TaskHost host_;
  const NoisySphere& soup_;
  int index_ = 0;
};

struct Result {
  Timing time;
  double peakMiB = 0;
  size_t vertices = 0, faces = 0;
  Distance distance;
  std::string verdict = "sound";
};

void PrintHeader()
{
  std::printf("  %-44s %9s %4s %9s %9s %9s %11s %11s   %s\n", "method", "ms (best)", "runs", "peak MiB", "vertices",
              "faces", "Hausdorff", "RMS", "verdict");
}

void PrintRow(const std::string& method, const Result& r)
{
  std::printf("  %-44s %9.1f %4d %9.1f %9zu %9zu %11.3e %11.3e   %s\n", method.c_str(), r.time.ms, r.time.runs,
              r.peakMiB, r.vertices, r.faces, r.distance.hausdorff, r.distance.rms, r.verdict.c_str());
  std::fflush(stdout);
}

Result RunOurs(Ours& ours, const std::vector<std::pair<int, int>>* pairs, int scheme, bool keepLowerLevel,
               int repeats, const TriangleTree& input, double diagonal)
{
  Result r;
  size_t start = 0;
  r.time = bench_run::Repeat(
      repeats, kRepeatBelowMs,
      [&] {
        ours.MakeMesh(pairs);
        start = StartPeak();
        const double ms = ours.Subdivide(scheme, keepLowerLevel);
        r.peakMiB = std::max(r.peakMiB, PeakMiB(start));
        return ms;
      },
      [&] {
        twTriMesh* mesh = ours.Result();
        const std::vector<twVec3f> points = Ours::Positions(mesh);
        r.vertices = points.size();
        r.faces = size_t(mesh->GetTriSet()->GetNumLiveElements());
        r.distance = Measure(input, points, diagonal);
        const ::testing::AssertionResult sound = CheckTopology(*mesh);
        if (!sound)
          r.verdict = std::string("TOPOLOGY: ") + sound.message();
      },
      [&] { ours.Drop(); });
  return r;
}

// --- OpenMesh --------------------------------------------------------------------------------

#if TW_HAVE_OPENMESH

using OmPoly = OpenMesh::PolyMesh_ArrayKernelT<>;

std::unique_ptr<OmPoly> BuildPoly(const NoisySphere& soup, const std::vector<Polygon>& polygons)
{
  auto mesh = std::make_unique<OmPoly>();
  mesh->request_face_normals();
  mesh->request_vertex_normals();
  for (const twVec3f& p : soup.points)
    mesh->add_vertex(OmPoly::Point(p.x, p.y, p.z));
  std::vector<OmPoly::VertexHandle> corners;
  for (const Polygon& polygon : polygons) {
    corners.clear();
    for (const int v : polygon)
      corners.emplace_back(v);
    mesh->add_face(corners);
  }
  return mesh;
}

template <class Mesh>
std::vector<twVec3f> OmPositions(const Mesh& mesh)
{
  std::vector<twVec3f> out;
  for (const auto v : mesh.vertices()) {
    const auto& p = mesh.point(v);
    out.emplace_back(p[0], p[1], p[2]);
  }
  return out;
}

template <class Mesh, class Build, class Step>
Result RunOm(int repeats, Build&& build, Step&& step, const TriangleTree& input, double diagonal)
{
  Result r;
  std::unique_ptr<Mesh> mesh;
  r.time = bench_run::Repeat(
      repeats, kRepeatBelowMs,
      [&] {
        mesh = build();
        const size_t start = StartPeak();
        const auto begin = Clock::now();
        step(*mesh);
        mesh->update_normals();
        const double ms = MillisSince(begin);
        r.peakMiB = std::max(r.peakMiB, PeakMiB(start));
        return ms;
      },
      [&] {
        const std::vector<twVec3f> points = OmPositions(*mesh);
        r.vertices = mesh->n_vertices();
        r.faces = mesh->n_faces();
        r.distance = Measure(input, points, diagonal);
      },
      [&] { mesh.reset(); });
  return r;
}

#endif

void PrintRatio(const char* what, const Result& ours, const Result& peer)
{
  const double ratio = peer.time.ms > 0 ? ours.time.ms / peer.time.ms : HUGE_VAL;
  std::printf("  %-58s %6.2fx  (goal <= 1.0x: %s)\n", what, ratio, ratio <= 1.0 ? "met" : "NOT met");
}

}  // namespace SubdivideMeshBenchDetail

int main()
{
  using namespace SubdivideMeshBenchDetail;
  const int faces = EnvInt("TW_BENCH_FACES", kDefaultFaces);
  const int repeats = EnvInt("TW_BENCH_REPEATS", kDefaultRepeats);
  const auto made = Clock::now();
  const NoisySphere soup = NoisySphere::OfFaces(faces, kSeed);
  std::vector<std::pair<int, int>> pairs;
  const std::vector<Polygon> polygons = PairIntoQuads(soup, pairs);

  std::vector<HoledSurface::Triangle> triangles;
  twVec3d lo(1e30, 1e30, 1e30), hi(-1e30, -1e30, -1e30);
  for (const twVec3f& p : soup.points) {
    lo = twVec3d(std::min(lo.x, double(p.x)), std::min(lo.y, double(p.y)), std::min(lo.z, double(p.z)));
    hi = twVec3d(std::max(hi.x, double(p.x)), std::max(hi.y, double(p.y)), std::max(hi.z, double(p.z)));
  }
  for (const auto& f : soup.faces) {
    HoledSurface::Triangle t;
    for (int k = 0; k < 3; ++k)
      t[k] = twVec3d(soup.points[f[k]].x, soup.points[f[k]].y, soup.points[f[k]].z);
    triangles.push_back(t);
  }
  const TriangleTree input(std::move(triangles));
  const double diagonal = (hi - lo).Length();

  std::printf("Subdivide mesh: noisy sphere, %zu faces, %zu vertices, %d holes (made in %.0f ms); %zu quads "
              "paired untimed; boundary edges split; at most %d runs per side\n",
              soup.faces.size(), soup.points.size(), soup.holes, MillisSince(made), pairs.size(), repeats);
  std::printf("Hausdorff and RMS: one-sided distance of the result's vertices to the input surface, over the "
              "input's box diagonal (%.1f mm)\n\n",
              diagonal);
  PrintHeader();

  Ours ours(soup);
  const Result split = RunOurs(ours, nullptr, 0, false, repeats, input, diagonal);
  PrintRow("0x2013 op 1, scheme 0 (ours)", split);
  const Result splitKept = RunOurs(ours, nullptr, 0, true, repeats, input, diagonal);
  PrintRow("0x2013 op 1, scheme 0, lower level kept (ours)", splitKept);
  const Result smooth = RunOurs(ours, &pairs, 1, false, repeats, input, diagonal);
  PrintRow("0x2013 op 1, scheme 1 on quads (ours)", smooth);
  const Result smoothKept = RunOurs(ours, &pairs, 1, true, repeats, input, diagonal);
  PrintRow("0x2013 op 1, scheme 1, lower level kept (ours)", smoothKept);
  for (const Result* r : {&split, &splitKept, &smooth, &smoothKept})
    if (r->verdict != "sound")
      Fail("our subdivision is wrong: " + r->verdict);
  if (split.distance.hausdorff > 1e-6)
    Fail("the split moved points off the input surface");

#if !TW_HAVE_OPENMESH
  std::printf("\nOpenMesh is not present: only our figures are printed.\n");
#else
  const Result loop = RunOm<OmMesh>(
      repeats, [&] { return BuildOm(soup); },
      [](OmMesh& mesh) {
        OpenMesh::Subdivider::Uniform::LoopT<OmMesh> loopStep;
        loopStep.attach(mesh);
        loopStep(1);
        loopStep.detach();
      },
      input, diagonal);
  PrintRow("OpenMesh LoopT, one step", loop);
  if (loop.distance.hausdorff > 1.0)
    std::printf("  (LoopT's result leaves the input's box: its boundary rule misplaces points at the holes)\n");
  const Result cc = RunOm<OmPoly>(
      repeats, [&] { return BuildPoly(soup, polygons); },
      [](OmPoly& mesh) {
        OpenMesh::Subdivider::Uniform::CatmullClarkT<OmPoly> ccStep;
        ccStep.attach(mesh);
        ccStep(1);
        ccStep.detach();
      },
      input, diagonal);
  PrintRow("OpenMesh CatmullClarkT, one step (quads)", cc);

  std::printf("\n");
  if (split.vertices != loop.vertices || split.faces != loop.faces)
    std::printf("  COUNTS DIFFER: split %zu/%zu, LoopT %zu/%zu\n", split.vertices, split.faces, loop.vertices,
                loop.faces);
  // Our quads are pairs of triangles.
  if (smooth.vertices != cc.vertices || smooth.faces != 2 * cc.faces)
    std::printf("  COUNTS DIFFER: scheme 1 %zu/%zu, CatmullClarkT %zu/%zu (x2 triangles)\n", smooth.vertices,
                smooth.faces, cc.vertices, cc.faces);
  PrintRatio("scheme 0 / LoopT (keepLowerLevel off)", split, loop);
  PrintRatio("scheme 0 / LoopT (keepLowerLevel on)", splitKept, loop);
  PrintRatio("scheme 1 / CatmullClarkT (keepLowerLevel off)", smooth, cc);
  PrintRatio("scheme 1 / CatmullClarkT (keepLowerLevel on)", smoothKept, cc);
  std::printf("  smoothing's distance: ours RMS %.3e, CatmullClarkT's %.3e (goal: no more: %s)\n", smooth.distance.rms,
              cc.distance.rms, smooth.distance.rms <= cc.distance.rms ? "met" : "NOT met");
#endif
  return 0;
}

// Selecting faces of a scanned mesh of a million faces through the mesh
// selection task (0x2002), each workload beside the plain walk a hand-written
// tool would do over flat arrays, in the same run:
//
//  - a rectangle through the model over the whole view: every vertex
//    projected and tested, then the faces around the vertices inside;
//    against one projection loop over the position array and one pass
//    over the face triples;
//  - a visible rectangle over the whole view, grown from the front faces of
//    the pick picture to the whole component: against a scan of the same
//    picture, a breadth-first walk over a compressed adjacency table and
//    the faces of the vertices reached;
//  - a sphere brush at a pick covering half of the sphere: against the same
//    breadth-first walk with the sphere test.
//
// Then the collectors alone (the vertex work of the second and third
// workload, without the pick picture and the face selection) against the
// walk part of the same baselines, and beside the first workload what the
// face set's own selection of every face costs by itself.  Last, selecting
// every face, inverting and clearing through the task, each against a plain
// loop over a byte of flags per face.
//
// The kernel is the plain kernel host of the task tests: the real twKernel
// and image modules, the tests' fixed front camera, and a pick picture of
// the sphere drawn as the picking shader would (nearest face wins).  The
// mesh is MeshBench's noisy holed sphere made a real kernel mesh.  The flat
// tables of the baselines (positions, triples, normals, vertex rings and
// vertex fans) are built untimed, as the mesh's own topology is.
//
// Before anything is timed each workload's task result must select exactly
// the faces its baseline selects: a fast wrong answer is worthless, so a
// difference ends the run with a failure.  Figures are means over the
// iterations; the selection is cleared untimed before every task run.
// Nothing here asserts anything about time; the summary prints the ratio
// task / baseline against the goal of 3.

#include "NoisySphere.h"
#include "TaskHost.h"
#include "twApp.h"
#include "twAppImpl.h"
#include "twCamera.h"
#include "twDisplayMgr.h"
#include "twMat4.h"
#include "twPickIndex.h"
#include "twPointSet.h"
#include "twSelectionCollectors.h"
#include "twSphere3f.h"
#include "twSurfaceMgr.h"
#include "twTaskDataMeshSelection.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twTypeCodes.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kRings = 500, kSegments = 1000;  // MeshBench's 1M sphere
constexpr uint32_t kSeed = 20240;
constexpr int kWidth = 1024, kHeight = 1024;
using twTypeCode::kMeshes;
constexpr int kMeshIndex = 1;
constexpr int kPickChannel = 1;
constexpr int kSelectionTask = 0x2002;
constexpr int kSelectFaces = 6;            // select the faces found, keep the others
constexpr int kShapeRectangle = 0, kShapeSphereAtPick = 3;
constexpr int kVisibleFlag = 0x10D02;      // bool: visible variants, else through the model
constexpr int kSphereRadiusFlag = 0x44002;  // float: sphere brush radius, model units
constexpr float kFrontFacing = 0.0001f;
constexpr double kGoal = 3.0;
constexpr int kTaskRuns = 5, kBaselineRuns = 10;

using Clock = std::chrono::steady_clock;

[[noreturn]] void Fail(const std::string& what)
{
  std::fprintf(stderr, "MeshSelectionBench: %s\n", what.c_str());
  std::exit(1);
}

// --- The scene ---------------------------------------------------------------------------------

// Compressed rows: the entries of row i are items[start[i] .. start[i + 1]).
struct Table {
  std::vector<int> start, items;
};

struct Scene {
  TaskHost host{kWidth, kHeight};
  twTriMesh* mesh = nullptr;
  bool taskRegistered = false;

  // Flat copies of the mesh for the baselines.
  std::vector<twVec3f> points;
  std::vector<std::array<int, 3>> faces;
  std::vector<twVec3f> normals;
  Table rings;  // neighbour vertices of each vertex
  Table fans;   // faces around each vertex

  twMat4d window;
  twBox2d viewRect;
  std::vector<int32_t> picture;
  int firstPick = 0;

  // The brush: picked at the screen centre, on the front of the sphere.
  float pickX = 0, pickY = 0;
  int pickedFace = -1;
  twVec3f brushCentre;
  float brushRadius = 0;
};

Table BuildTable(int rows, const std::vector<std::pair<int, int>>& pairs)
{
  Table t;
  t.start.assign(rows + 1, 0);
  for (const auto& [row, item] : pairs)
    ++t.start[row + 1];
  for (int i = 0; i < rows; ++i)
    t.start[i + 1] += t.start[i];
  t.items.resize(pairs.size());
  std::vector<int> at(t.start.begin(), t.start.end() - 1);
  for (const auto& [row, item] : pairs)
    t.items[at[row]++] = item;
  return t;
}

std::unique_ptr<Scene> MakeScene()
{
  auto scene = std::make_unique<Scene>();
  TaskHost& host = scene->host;
  if (!host.Started())
    Fail("the kernel did not start");
  scene->taskRegistered = [&] {
    twTaskData* record = host.NewRecord(kSelectionTask);
    if (!record)
      return false;
    record->Release();
    return true;
  }();

  const NoisySphere soup = NoisySphere::Make(kRings, kSegments, kSeed);
  twTriMesh* mesh = host.Meshes()->CreateMesh(kMeshIndex, kMeshes, nullptr, nullptr);
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  vertices->CreateAttribute(27);
  for (const twVec3f& p : soup.points)
    vertices->SetPointXYZ(vertices->AddElement(), p.x, p.y, p.z);
  twTriSet* faceSet = mesh->GetTriSet();
  faceSet->CreateAttribute(27);
  for (const auto& f : soup.faces)
    faceSet->SetFaceVertices(faceSet->AddElement(), f.data());
  mesh->BuildTopology(1, 0, 100);
  mesh->ResetBoundingBox();
  scene->mesh = mesh;

  // The flat copies, read back from the built mesh.
  const int vertexCount = vertices->GetNumElements();
  const int faceCount = faceSet->GetNumElements();
  for (int v = 0; v < vertexCount; ++v) {
    scene->points.push_back(*vertices->GetPoint(v));
    scene->normals.push_back(vertices->GetNormal(v, 0));
  }
  std::vector<std::pair<int, int>> edges, fans;
  for (int f = 0; f < faceCount; ++f) {
    const int* t = faceSet->GetFaceVertices(f);
    scene->faces.push_back({t[0], t[1], t[2]});
    for (int k = 0; k < 3; ++k) {
      edges.emplace_back(t[k], t[(k + 1) % 3]);
      edges.emplace_back(t[(k + 1) % 3], t[k]);
      fans.emplace_back(t[k], f);
    }
  }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  scene->rings = BuildTable(vertexCount, edges);
  scene->fans = BuildTable(vertexCount, fans);

  // The sphere (radius 100) fills most of the view; eye on +z.
  TaskViewSettings& view = host.View();
  view.pixelsPerUnit = 4.5;
  view.originX = kWidth / 2.0;
  view.originY = kHeight / 2.0;
  const twPickIndex* numbering = host.NumberMeshes(kPickChannel);
  host.DrawMeshPicks(kPickChannel);
  scene->picture = host.Picture(kPickChannel);
  if (!numbering || numbering->FirstNumbers().count(kMeshIndex) == 0 || scene->picture.empty())
    Fail("no pick picture of the mesh");
  scene->firstPick = numbering->FirstNumbers().at(kMeshIndex);
  twCamera* camera = host.App().GetDisplayMgr()->GetActiveCamera();
  scene->window = camera->GetWindowTransform();
  scene->viewRect = camera->ClipRectToViewport({-10.0, -10.0}, {kWidth + 10.0, kHeight + 10.0});

  scene->pickX = kWidth / 2.0f + 0.5f;
  scene->pickY = kHeight / 2.0f + 0.5f;
  const int id = scene->picture[size_t(kHeight / 2) * kWidth + kWidth / 2];
  if (id < scene->firstPick)
    Fail("nothing under the screen centre");
  scene->pickedFace = id - scene->firstPick;
  scene->brushCentre = scene->points[scene->faces[scene->pickedFace][0]];
  // A ball of radius R * sqrt(2) round a point of a sphere of radius R
  // holds the hemisphere facing it.
  scene->brushRadius = scene->brushCentre.Length() * std::sqrt(2.0f);
  return scene;
}

Scene& TheScene()
{
  static std::unique_ptr<Scene> scene = MakeScene();
  return *scene;
}

// --- The baselines over flat arrays ------------------------------------------------------------

struct Projector {
  const twMat4d& m;
  twVec2f operator()(const twVec3f& p) const
  {
    const double x = p.x, y = p.y, z = p.z;
    double w = m.m[12] * x + m.m[13] * y + m.m[14] * z + m.m[15];
    if (std::fabs(w) < 1e-8)
      w = 1.0;
    return {float((m.m[0] * x + m.m[1] * y + m.m[2] * z + m.m[3]) / w),
            float((m.m[4] * x + m.m[5] * y + m.m[6] * z + m.m[7]) / w)};
  }
};

bool InRect(const twBox2d& r, twVec2f s)
{
  return r.min.x <= s.x && s.x <= r.max.x && r.min.y <= s.y && s.y <= r.max.y;
}

// The faces around the marked vertices, as bytes; their number.
size_t SelectFacesOf(const Scene& s, const std::vector<int>& vertices, std::vector<uint8_t>& selected)
{
  selected.assign(s.faces.size(), 0);
  size_t count = 0;
  for (int v : vertices)
    for (int i = s.fans.start[v]; i < s.fans.start[v + 1]; ++i) {
      const int f = s.fans.items[i];
      count += !selected[f];
      selected[f] = 1;
    }
  return count;
}

size_t BaselineThrough(const Scene& s)
{
  const Projector project{s.window};
  std::vector<uint8_t> kept(s.points.size());
  for (size_t v = 0; v < s.points.size(); ++v)
    kept[v] = InRect(s.viewRect, project(s.points[v]));
  std::vector<uint8_t> selected(s.faces.size());
  size_t count = 0;
  for (size_t f = 0; f < s.faces.size(); ++f) {
    const auto& t = s.faces[f];
    selected[f] = kept[t[0]] | kept[t[1]] | kept[t[2]];
    count += selected[f];
  }
  return count;
}

// The vertices of the seed faces inside, then breadth-first through the
// rings while inside; the vertices reached, in the order found.
template <class Inside>
std::vector<int> Walk(const Scene& s, const std::vector<int>& seedFaces, const Inside& inside)
{
  enum : uint8_t { kUnseen, kIn, kOut };
  std::vector<uint8_t> state(s.points.size(), kUnseen);
  std::vector<int> reached;
  for (int f : seedFaces)
    for (int v : s.faces[f]) {
      if (state[v] != kUnseen)
        continue;
      state[v] = inside(v) ? kIn : kOut;
      if (state[v] == kIn)
        reached.push_back(v);
    }
  for (size_t head = 0; head < reached.size(); ++head) {
    const int u = reached[head];
    for (int i = s.rings.start[u]; i < s.rings.start[u + 1]; ++i) {
      const int n = s.rings.items[i];
      if (state[n] != kUnseen)
        continue;
      state[n] = inside(n) ? kIn : kOut;
      if (state[n] == kIn)
        reached.push_back(n);
    }
  }
  return reached;
}

// The front faces the picture shows inside the rectangle.
std::vector<int> VisibleSeeds(const Scene& s)
{
  std::vector<uint8_t> seen(s.faces.size());
  std::vector<int> seeds;
  const twMat4d& m = s.window;
  for (int y = int(s.viewRect.min.y); y <= s.viewRect.max.y; ++y)
    for (int x = int(s.viewRect.min.x); x <= s.viewRect.max.x; ++x) {
      const int id = s.picture[size_t(y) * kWidth + x];
      if (id < s.firstPick)
        continue;
      const int f = id - s.firstPick;
      if (seen[f])
        continue;
      seen[f] = 1;
      const twVec3f& n = s.normals[s.faces[f][0]];
      if (float(n.x * m(2, 0) + n.y * m(2, 1) + n.z * m(2, 2)) < kFrontFacing)
        seeds.push_back(f);
    }
  return seeds;
}

auto BoxTest(const Scene& s)
{
  return [&s, project = Projector{s.window}](int v) { return InRect(s.viewRect, project(s.points[v])); };
}

auto SphereTest(const Scene& s)
{
  // The containment of twSphere3f, written out.
  return [&s](int v) {
    const twVec3f& p = s.points[v];
    const float r = s.brushRadius;
    const float dx = (s.brushCentre.x - p.x) / r, dy = (s.brushCentre.y - p.y) / r,
                dz = (s.brushCentre.z - p.z) / r;
    return dx * dx + dy * dy + dz * dz <= 1;
  };
}

size_t BaselineVisible(const Scene& s)
{
  std::vector<uint8_t> selected;
  return SelectFacesOf(s, Walk(s, VisibleSeeds(s), BoxTest(s)), selected);
}

size_t BaselineSphere(const Scene& s)
{
  std::vector<uint8_t> selected;
  return SelectFacesOf(s, Walk(s, {s.pickedFace}, SphereTest(s)), selected);
}

// --- The task ----------------------------------------------------------------------------------

struct Workload {
  const char* name;
  bool visible;
  int shape;
};
const Workload kWorkloads[] = {
    {"through-the-model rectangle, whole view", false, kShapeRectangle},
    {"visible rectangle grown to the component", true, kShapeRectangle},
    {"sphere brush over half the sphere", true, kShapeSphereAtPick},
};

size_t Baseline(const Scene& s, int workload)
{
  switch (workload) {
  case 0:
    return BaselineThrough(s);
  case 1:
    return BaselineVisible(s);
  default:
    return BaselineSphere(s);
  }
}

// One run of the task on a cleared selection; the milliseconds of the run
// and the faces it selected.
double RunTask(Scene& s, int workload, size_t& selected)
{
  const Workload& w = kWorkloads[workload];
  twTriSet* faces = s.mesh->GetTriSet();
  faces->ClearElementSelection();
  s.host.App().SetBooleanFlag(kVisibleFlag, w.visible, false);
  s.host.App().SetFloatFlag(kSphereRadiusFlag, s.brushRadius, false);
  auto* record = dynamic_cast<twTaskDataMeshSelection*>(s.host.NewRecord(kSelectionTask));
  if (!record)
    Fail("task 0x2002 hands out no selection record");
  record->opCode = kSelectFaces;
  record->shape = w.shape;
  if (w.shape == kShapeRectangle) {
    record->x0 = float(s.viewRect.min.x);
    record->y0 = float(s.viewRect.min.y);
    record->x1 = float(s.viewRect.max.x);
    record->y1 = float(s.viewRect.max.y);
  } else {
    record->x0 = s.pickX;
    record->y0 = s.pickY;
    record->centre = s.brushCentre;
  }
  const auto start = Clock::now();
  const bool ok = s.host.Run(kSelectionTask, record);
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  record->Release();
  if (!ok)
    Fail(std::string("the task refused: ") + w.name);
  selected = size_t(faces->GetNumSelectedElements());
  return ms;
}

// --- The collectors alone ----------------------------------------------------------------------

using CollectorSet = std::vector<int>;

CollectorSet Ascending(std::vector<int> faces)
{
  std::sort(faces.begin(), faces.end());
  faces.erase(std::unique(faces.begin(), faces.end()), faces.end());
  return faces;
}

size_t CollectorsBox(Scene& s, const CollectorSet& seeds)
{
  CollectorSet vertices;
  twSelectionCollectors::CollectFaceVerticesInBox(s.mesh, s.window, s.viewRect, seeds, vertices);
  twSelectionCollectors::GrowVerticesInBox(s.mesh, s.window, s.viewRect, vertices);
  return vertices.size();
}

size_t CollectorsRegion(Scene& s)
{
  const twSphere3f sphere(s.brushCentre, s.brushRadius);
  CollectorSet vertices;
  twSelectionCollectors::CollectFaceVerticesInRegion(s.mesh, sphere, {s.pickedFace}, vertices);
  twSelectionCollectors::GrowVerticesInRegion(s.mesh, sphere, vertices);
  return vertices.size();
}


// --- Figures -----------------------------------------------------------------------------------

enum Side { kOurs, kFloor };
std::map<std::pair<std::string, Side>, double> gMillis;
std::map<std::string, size_t> gCounts;

void Record(benchmark::State& state, const std::string& row, Side side, double totalMs, size_t count)
{
  if (state.iterations() > 0)
    gMillis[{row, side}] = totalMs / double(state.iterations());
  gCounts[row] = count;
  state.counters["elements"] = double(count);
}

void TaskBench(benchmark::State& state, int workload)
{
  Scene& s = TheScene();
  double total = 0;
  size_t selected = 0;
  for (auto _ : state) {
    const double ms = RunTask(s, workload, selected);
    state.SetIterationTime(ms / 1000.0);
    total += ms;
  }
  Record(state, kWorkloads[workload].name, kOurs, total, selected);
}

template <class Fn>
void Timed(benchmark::State& state, const std::string& row, Side side, Fn&& fn)
{
  double total = 0;
  size_t count = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    count = fn();
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    benchmark::DoNotOptimize(count);
    state.SetIterationTime(ms / 1000.0);
    total += ms;
  }
  Record(state, row, side, total, count);
}

const char* kCollectBox = "collectors: box collect + grow, whole component";
const char* kCollectRegion = "collectors: region collect + grow, half";
const char* kSetOnly = "  the face set selecting every face alone";

// What the face set's selection costs by itself: every face handed to
// SelectElementList in ascending order, as the task hands them, on a
// cleared selection (cleared untimed).
const std::vector<int>& EveryFace()
{
  static const std::vector<int> every = [] {
    std::vector<int> all(TheScene().faces.size());
    for (size_t f = 0; f < all.size(); ++f)
      all[f] = int(f);
    return all;
  }();
  return every;
}

double FaceSetOnly(size_t& selected)
{
  Scene& s = TheScene();
  twTriSet* faces = s.mesh->GetTriSet();
  faces->ClearElementSelection();
  const auto start = Clock::now();
  faces->SelectElementList(EveryFace(), true);
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  selected = size_t(faces->GetNumSelectedElements());
  return ms;
}

// --- Whole-mesh operations --------------------------------------------------------------------
//
// Selecting every face, inverting and clearing through the task, each
// against a plain loop over a byte of flags per face doing the same to one
// bit (and counting what it set, as a selection keeps its count).

struct WholeOp {
  const char* name;
  int opCode;
  bool startSelected;  // every face selected (untimed) before the run
  bool endSelected;    // every face selected after it
};
const WholeOp kWholeOps[] = {
    {"select all faces", 14, false, true},
    {"invert, nothing selected", 18, false, true},
    {"clear, every face selected", 22, true, false},
};

double RunWholeOp(Scene& s, const WholeOp& op, size_t& selected)
{
  twTriSet* faces = s.mesh->GetTriSet();
  faces->ClearElementSelection();
  if (op.startSelected)
    faces->SelectElementList(EveryFace(), true);
  auto* record = dynamic_cast<twTaskDataMeshSelection*>(s.host.NewRecord(kSelectionTask));
  if (!record)
    Fail("task 0x2002 hands out no selection record");
  record->opCode = op.opCode;
  const auto start = Clock::now();
  const bool ok = s.host.Run(kSelectionTask, record);
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  record->Release();
  if (!ok)
    Fail(std::string("the task refused: ") + op.name);
  selected = size_t(faces->GetNumSelectedElements());
  return ms;
}

size_t FlagLoop(const WholeOp& op)
{
  static std::vector<uint8_t> flags(TheScene().faces.size());
  size_t count = 0;
  switch (op.opCode) {
  case 14:
    for (uint8_t& f : flags) {
      count += !(f & 1);
      f |= 1;
    }
    break;
  case 18:
    for (uint8_t& f : flags) {
      f ^= 1;
      count += f & 1;
    }
    break;
  default:
    for (uint8_t& f : flags) {
      count += f & 1;
      f &= uint8_t(~1);
    }
    break;
  }
  return count;
}

// Each task result against its baseline, and the collectors' vertex counts
// against the walks', before anything is timed.
void CheckWorkloads()
{
  Scene& s = TheScene();
  if (s.taskRegistered)
    for (int w = 0; w < 3; ++w) {
      size_t selected = 0;
      RunTask(s, w, selected);
      const size_t expected = Baseline(s, w);
      if (selected != expected || selected == 0)
        Fail(std::string(kWorkloads[w].name) + ": the task selected " + std::to_string(selected) +
             " faces, the baseline " + std::to_string(expected));
    }
  if (s.taskRegistered)
    for (const WholeOp& op : kWholeOps) {
      size_t selected = 0;
      RunWholeOp(s, op, selected);
      if (selected != (op.endSelected ? s.faces.size() : 0))
        Fail(std::string(op.name) + ": " + std::to_string(selected) + " faces selected after the run");
    }
  const std::vector<int> seeds = VisibleSeeds(s);
  const size_t box = CollectorsBox(s, Ascending(seeds));
  const size_t boxWalk = Walk(s, seeds, BoxTest(s)).size();
  const size_t region = CollectorsRegion(s);
  const size_t regionWalk = Walk(s, {s.pickedFace}, SphereTest(s)).size();
  if (box != boxWalk || region != regionWalk || box == 0 || region == 0)
    Fail("the collectors found " + std::to_string(box) + " / " + std::to_string(region) + " vertices, the walks " +
         std::to_string(boxWalk) + " / " + std::to_string(regionWalk));
}

void RegisterFaceSetOnly()
{
  benchmark::RegisterBenchmark("Reference/face set selection", [](benchmark::State& st) {
    double total = 0;
    size_t selected = 0;
    for (auto _ : st) {
      const double ms = FaceSetOnly(selected);
      st.SetIterationTime(ms / 1000.0);
      total += ms;
    }
    Record(st, kSetOnly, kOurs, total, selected);
  })->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kTaskRuns);
}

void RegisterAll()
{
  Scene& s = TheScene();
  if (s.taskRegistered)
    for (int w = 0; w < 3; ++w) {
      const std::string name = kWorkloads[w].name;
      benchmark::RegisterBenchmark(("Task/" + name).c_str(), TaskBench, w)
          ->Unit(benchmark::kMillisecond)
          ->UseManualTime()
          ->Iterations(kTaskRuns);
      benchmark::RegisterBenchmark(("Floor/" + name).c_str(),
                                   [w, name](benchmark::State& st) {
                                     Timed(st, name, kFloor, [w] { return Baseline(TheScene(), w); });
                                   })
          ->Unit(benchmark::kMillisecond)
          ->UseManualTime()
          ->Iterations(kBaselineRuns);
    }
  static const std::vector<int> seedList = VisibleSeeds(s);
  static const CollectorSet seedSet = Ascending(seedList);
  benchmark::RegisterBenchmark("Collectors/box", [](benchmark::State& st) {
    Timed(st, kCollectBox, kOurs, [] { return CollectorsBox(TheScene(), seedSet); });
  })->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kTaskRuns);
  benchmark::RegisterBenchmark("Floor/box walk", [](benchmark::State& st) {
    Timed(st, kCollectBox, kFloor, [] { return Walk(TheScene(), seedList, BoxTest(TheScene())).size(); });
  })->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kBaselineRuns);
  benchmark::RegisterBenchmark("Collectors/region", [](benchmark::State& st) {
    Timed(st, kCollectRegion, kOurs, [] { return CollectorsRegion(TheScene()); });
  })->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kTaskRuns);
  benchmark::RegisterBenchmark("Floor/region walk", [](benchmark::State& st) {
    Timed(st, kCollectRegion, kFloor,
          [] { return Walk(TheScene(), {TheScene().pickedFace}, SphereTest(TheScene())).size(); });
  })->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kBaselineRuns);
  if (s.taskRegistered)
    for (const WholeOp& op : kWholeOps) {
      benchmark::RegisterBenchmark((std::string("Task/") + op.name).c_str(), [&op](benchmark::State& st) {
        double total = 0;
        size_t selected = 0;
        for (auto _ : st) {
          const double ms = RunWholeOp(TheScene(), op, selected);
          st.SetIterationTime(ms / 1000.0);
          total += ms;
        }
        Record(st, op.name, kOurs, total, TheScene().faces.size());
      })->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kTaskRuns);
      benchmark::RegisterBenchmark((std::string("Floor/") + op.name).c_str(), [&op](benchmark::State& st) {
        Timed(st, op.name, kFloor, [&op] {
          FlagLoop(op);
          return TheScene().faces.size();
        });
      })->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kBaselineRuns);
    }
  // Last, so that the heap it leaves behind meets none of the rows above.
  if (s.taskRegistered)
    RegisterFaceSetOnly();
}

void PrintSummary()
{
  Scene& s = TheScene();
  std::printf("\nMesh: %zu faces, %zu vertices; view %d x %d; brush radius %.1f mm\n", s.faces.size(),
              s.points.size(), kWidth, kHeight, double(s.brushRadius));
  if (!s.taskRegistered)
    std::printf("Task 0x%x is not registered: only the collectors were measured.\n", kSelectionTask);
  std::printf("  %-50s %10s %10s %8s %10s\n", "ms per run (mean)", "ours", "floor", "ratio", "elements");
  std::vector<std::string> rows;
  if (s.taskRegistered) {
    for (const Workload& w : kWorkloads)
      rows.push_back(w.name);
    rows.insert(rows.begin() + 1, kSetOnly);  // against the first workload's floor
  }
  rows.push_back(kCollectBox);
  rows.push_back(kCollectRegion);
  if (s.taskRegistered)
    for (const WholeOp& op : kWholeOps)
      rows.push_back(op.name);
  for (const std::string& row : rows) {
    const auto ours = gMillis.find({row, kOurs});
    const auto floor = gMillis.find({row == kSetOnly ? std::string(kWorkloads[0].name) : row, kFloor});
    if (ours == gMillis.end() || floor == gMillis.end())
      continue;
    const double ratio = floor->second > 0 ? ours->second / floor->second : 0;
    std::printf("  %-50s %10.1f %10.1f %7.2fx %10zu%s\n", row.c_str(), ours->second, floor->second, ratio,
                gCounts[row], ratio > kGoal ? "  (above the goal of 3x)" : "");
  }
}

}  // namespace

int main(int argc, char** argv)
{
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  CheckWorkloads();
  RegisterAll();
  benchmark::RunSpecifiedBenchmarks();
  PrintSummary();
  benchmark::Shutdown();
  return 0;
}

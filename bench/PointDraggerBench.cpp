// Dragging a vertex of a constrained mesh: one drag step of the vertex
// dragger (the class of tool 0xC0008: sticky pick, constrained meshes) on a
// flat constrained mesh of 500k faces, relaxation modes 0 (the mesh's own
// smoothing of each ring) and 1 (translation from the press, each moved
// vertex projected back onto the reference), with 3 and 10 rings, against
// a plain loop that does the same pick, the same rings over a flat
// adjacency table with a stamp array, the same moves and the same kernel
// calls (surface-point evaluation, projection onto the reference, the
// vertex operation), in the same run.  The same steps on a mesh of 50k
// faces show whether a step grows with the mesh: it must not, the dragged
// region is the same.
//
// The kernel is the program's own (build/bin, every real module) with one
// offscreen view; the constrained mesh is made by twMesh's morphing task
// (operation 9) from a plain grid over a reference grid of the same size.
// The tool is the dragger class compiled in here, set up as the tool
// manager sets up 0xC0008 and pressed on the vertex at the centre of the
// view.  A step is timed without the redraw it asks for; the redraw of the
// list it shows is timed apart.
//
// Every step starts from the positions and surface points the press saw
// (restored untimed).  Before a figure counts, the positions after the
// tool's step must equal those after the plain loop's within 1e-6 of the
// mesh's diagonal: a fast wrong answer is worthless.
//
// Quick runs: TW_BENCH_FACES=N makes the large mesh of about N faces
// (default 500000); TW_BENCH_REPEATS=N times each side N times (default
// 40) and takes the median.  Nothing is asserted about time; the goals
// printed are at most 2 times the plain loop, and the large mesh's step
// within 1.2 times the small one's.

#include "BenchRun.h"
#include "ConstrainedPoint.h"
#include "ConstrainedPointEx.h"
#include "RenderBenchHost.h"
#include "twApi.h"
#include "twApp.h"
#include "twCamera.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twMat4.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskData.h"
#include "twTaskDataCMeshMorph.h"
#include "twTaskDataSmoothMesh.h"
#include "twTaskDataTriangleInfo.h"
#include "twTaskMgr.h"
#include "twToolMeshPointDragger.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kDefaultFaces = 500000;
constexpr int kSmallFaces = 50000;
constexpr int kDefaultRepeats = 40;
constexpr int kMeshes = 0x12000000;
constexpr int kConstrained = 0x1A000000;
constexpr int kMorphTask = 0x202C;
constexpr int kBuildConstrained = 9;
constexpr int kPickTask = twTaskDataTriangleInfo::kTaskId;
constexpr int kFlagRelaxMode = 0x24002;
constexpr int kFlagRings = 0x25000;
constexpr int kPositions = 27;
constexpr int kTies = 32;
constexpr double kRatioGoal = 2.0;
constexpr double kScaleGoal = 1.2;

using bench_run::EnvInt;

// The dragger of 0xC0008 with its drag step and its redraw opened to the
// benchmark.
class BenchDragger : public twToolMeshPointDragger {
public:
  BenchDragger() : twToolMeshPointDragger(kConstrained, true) {}
  using twToolMeshPointDragger::DragStep;
  using twToolMeshPointDragger::RedrawUVListHere;
};

// Compressed rows: the neighbours of vertex i are items[start[i] .. start[i + 1]).
struct Adjacency {
  std::vector<int> start, items;
};

// A flat grid of n x n cells over [-1, 1]^2 in z = 0, two triangles a cell.
int MakeGrid(twSurfaceMgr& meshes, int n)
{
  const int index = meshes.GetNewObjectIndex();
  twTriMesh* mesh = meshes.CreateMesh(index, kMeshes, nullptr, nullptr);
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  twTriSet* faces = mesh->GetTriSet();
  vertices->CreateAttribute(kPositions);
  const float step = 2.0f / float(n);
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i)
      vertices->SetPointXYZ(vertices->AddElement(), -1.0f + step * float(i), -1.0f + step * float(j), 0.0f);
  faces->CreateAttribute(27);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const int a = j * (n + 1) + i, b = a + 1, c = a + n + 2, d = a + n + 1;
      const int t1[3] = {a, b, c}, t2[3] = {a, c, d};
      faces->SetFaceVertices(faces->AddElement(), t1);
      faces->SetFaceVertices(faces->AddElement(), t2);
    }
  mesh->BuildTopology(1, 0, 100);
  mesh->ResetBoundingBox();
  mesh->SetFlag0(true, false);
  return index;
}

struct Scene {
  int reference = -1, constrained = -1;
  int faces = 0;
  twTriMesh* mesh = nullptr;
  twPointSet* vertices = nullptr;
  // What the press saw, to start every step from.
  std::vector<twVec3f> positions;
  std::vector<ConstrainedPoint> ties;
  Adjacency rings;
  std::vector<uint8_t> boundary;
  int picked = -1;
  twVec2d pressAt;
  // The cursor's way in a step: the same number of cells on every mesh, so
  // that the dragged region, not the mesh, sets the work.
  twVec2d dragTo;
  double diagonal = 0;
};

Scene MakeScene(RenderBenchHost& host, BenchDragger& tool, int faceGoal)
{
  twApp& app = host.app();
  twSurfaceMgr& meshes = *app.GetDataBaseMgr()->GetSurfaceMgr();
  const int n = std::max(2, int(std::lround(std::sqrt(faceGoal / 2.0))));
  Scene s;
  s.reference = MakeGrid(meshes, n);
  const int source = MakeGrid(meshes, n);
  twTaskMgr* tasks = app.GetTaskMgr();
  auto* morph = dynamic_cast<twTaskDataCMeshMorph*>(tasks->CreateTaskData(kMorphTask));
  if (!morph)
    Fail("no morphing task in twMesh");
  morph->AddRef();
  morph->opCode = 1;
  morph->operation = kBuildConstrained;
  meshes.SetPrimaryMeshIndex(source);
  meshes.SetSecondaryMeshIndex(s.reference);
  s.constrained = meshes.GetNewObjectIndex();
  const bool built = tasks->RunTask(kMorphTask, morph);
  morph->Release();
  if (!built || !meshes.GetMesh(s.constrained))
    Fail("the morphing task made no constrained mesh");
  meshes.DeleteObject(source, false);
  s.mesh = meshes.GetMesh(s.constrained);
  s.vertices = s.mesh->GetPointSetSlot(0);
  s.faces = s.mesh->GetTriSet()->GetNumLiveElements();

  // The flat tables of the plain loop, built untimed as the mesh's own
  // topology is.
  const int count = s.vertices->GetNumElements();
  std::vector<std::pair<int, int>> edges;
  twTriSet* faces = s.mesh->GetTriSet();
  for (int f = 0; f < faces->GetNumElements(); ++f) {
    if (!faces->IsElementUsed(f))
      continue;
    const int* t = faces->GetFaceVertices(f);
    for (int k = 0; k < 3; ++k) {
      edges.emplace_back(t[k], t[(k + 1) % 3]);
      edges.emplace_back(t[(k + 1) % 3], t[k]);
    }
  }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  s.rings.start.assign(size_t(count) + 1, 0);
  for (const auto& e : edges)
    ++s.rings.start[size_t(e.first) + 1];
  for (int i = 0; i < count; ++i)
    s.rings.start[size_t(i) + 1] += s.rings.start[size_t(i)];
  for (const auto& e : edges)
    s.rings.items.push_back(e.second);
  s.boundary.resize(size_t(count));
  for (int v = 0; v < count; ++v)
    s.boundary[size_t(v)] = s.mesh->GetVertexFanState(v) != 0;
  twBox3f box;
  s.mesh->GetBoundingBox(box, 0);
  s.diagonal = (twVec3d(box.max) - twVec3d(box.min)).Length();

  // The view on the meshes, its pick pictures drawn for it.
  twDisplayMgr& display = host.display();
  const int main = display.GetRedrawMode();
  host.SetFramePass(main);
  host.FitCamera(main);
  host.InvalidatePicture(1);
  host.InvalidatePicture(2);
  host.TimeRedraw(main);
  twCamera* camera = display.GetActiveCamera();
  float best = 1e20f;
  for (int v = 0; v < count; ++v) {
    const twVec3f& p = *s.vertices->GetPoint(v);
    if (p.x * p.x + p.y * p.y < best) {
      best = p.x * p.x + p.y * p.y;
      s.picked = v;
    }
  }
  const twMat4d toWindow = camera->GetWindowTransform();
  const twVec3d at(*s.vertices->GetPoint(s.picked));
  const double cell = 2.0 / n;
  s.pressAt = ProjectToScreen(toWindow, at);
  s.dragTo = ProjectToScreen(toWindow, at + twVec3d(2.5 * cell, 1.2 * cell, 0.0));
  tool.OnLeftDownInMode(float(s.pressAt.x), float(s.pressAt.y));
  if (!s.vertices->GetAttributeBackupArrayVec3f(kPositions))
    Fail("the press backed up no positions");
  s.positions.assign(s.vertices->GetAttributeArrayVec3f(kPositions),
                     s.vertices->GetAttributeArrayVec3f(kPositions) + count);
  const auto* ties = static_cast<const ConstrainedPoint*>(s.vertices->GetAttributeData(kTies));
  s.ties.assign(ties, ties + count);
  return s;
}

void Restore(Scene& s)
{
  std::memcpy(s.vertices->GetAttributeArrayVec3f(kPositions), s.positions.data(), s.positions.size() * sizeof(twVec3f));
  std::memcpy(s.vertices->GetAttributeData(kTies), s.ties.data(), s.ties.size() * sizeof(ConstrainedPoint));
  s.vertices->MarkChanged();
}

// --- The plain loop -----------------------------------------------------------------------------

struct PlainLoop {
  twApp* app = nullptr;
  twTaskDataTriangleInfo* pick = nullptr;
  std::vector<int> stamp;
  int round = 0;
  std::vector<int> front, next, ring;
  std::vector<ConstrainedPointEx> hints;

  bool Step(Scene& s, twVec2d at, int mode, int rings)
  {
    twDataBaseMgr& database = *app->GetDataBaseMgr();
    pick->targetKind = kMeshes;
    pick->x = float(at.x);
    pick->y = float(at.y);
    pick->wantVertex = false;
    if (!app->GetTaskMgr()->RunTask(kPickTask, pick) || !pick->hit || !pick->faceHit)
      return false;
    ConstrainedPoint target;
    target.kind = ConstrainedPoint::kFace;
    target.meshId = pick->meshIndex;
    target.element = pick->face;
    target.face = {float(pick->u), float(pick->v)};
    float position[3], normal[3];
    if (!database.GetPickPosition(&target, position, 0, true) || !database.GetSurfacePointNormal(&target, normal, false))
      return false;
    twPointSet& v = *s.vertices;
    const twVec3f p(position[0], position[1], position[2]), nn(normal[0], normal[1], normal[2]);
    v.SetAttr32Value(s.picked, &target);
    v.SetPointV(s.picked, &p);
    v.SetNormal(s.picked, &nn);

    const float w0 = app->GetFloatFlag(0x41000) * app->GetFloatFlag(0x44000);
    const float step = w0 * 0.9f / float(rings);
    const twVec3f* backup = v.GetAttributeBackupArrayVec3f(kPositions);
    const twVec3f d = p - backup[s.picked];
    twTriMesh* reference = app->GetDataBaseMgr()->GetSurfaceMgr()->GetMesh(target.meshId);
    const auto* smoothing = dynamic_cast<const twTaskDataSmoothMesh*>(app->GetTaskMgr()->GetDefaultTaskData(0x200C));
    const unsigned method = smoothing && smoothing->positionMethod == 5 ? 2u : 8u;
    hints.assign(1, ConstrainedPointEx{});
    hints[0].point = target;
    std::copy(position, position + 3, hints[0].position);

    if (stamp.size() < s.boundary.size())
      stamp.assign(s.boundary.size(), 0);
    ++round;
    stamp[size_t(s.picked)] = round;
    front.assign(1, s.picked);
    for (int k = 1; k <= rings && !front.empty(); ++k) {
      const float w = w0 - float(k - 1) * step;
      ring.clear();
      for (const int f : front)
        for (int i = s.rings.start[size_t(f)]; i < s.rings.start[size_t(f) + 1]; ++i) {
          const int c = s.rings.items[size_t(i)];
          if (stamp[size_t(c)] == round)
            continue;
          stamp[size_t(c)] = round;
          ring.push_back(c);
        }
      std::sort(ring.begin(), ring.end());
      next.clear();
      for (const int c : ring) {
        if (v.IsElementLocked(c) || s.boundary[size_t(c)])
          continue;
        next.push_back(c);
        if (mode == 0) {
          s.mesh->ApplyVertexOperationAt(kPositions, c, w, method, true);
          continue;
        }
        const twVec3f wanted = backup[c] + d * w;
        ConstrainedPoint found;
        float at3[3];
        if (!reference->FindSurfacePoint(hints, &found, &wanted, true, true) ||
            !database.GetPickPosition(&found, at3, 0, true))
          continue;
        const twVec3f q(at3[0], at3[1], at3[2]);
        v.SetAttr32Value(c, &found);
        v.SetPointV(c, &q);
        ConstrainedPointEx hint;
        hint.point = found;
        std::copy(at3, at3 + 3, hint.position);
        hints.push_back(hint);
      }
      front.swap(next);
    }
    return true;
  }
};

struct Figures {
  double tool = 0, plain = 0;
};

double TimeMs(const std::function<void()>& run)
{
  const Clock::time_point start = Clock::now();
  run();
  return MillisecondsSince(start);
}

// The tool's and the plain loop's step, each from the press state, the
// results compared first; medians of `repeats` steps.
Figures Measure(RenderBenchHost& host, BenchDragger& tool, PlainLoop& plain, Scene& s, int mode, int rings,
                int repeats)
{
  twApp& app = host.app();
  app.SetLongFlag(kFlagRelaxMode, mode, true);
  app.SetLongFlag(kFlagRings, rings, true);
  const twVec2d to = s.dragTo;

  Restore(s);
  tool.DragStep(float(to.x), float(to.y));
  const std::vector<twVec3f> byTool(s.vertices->GetAttributeArrayVec3f(kPositions),
                                    s.vertices->GetAttributeArrayVec3f(kPositions) + s.positions.size());
  Restore(s);
  if (!plain.Step(s, to, mode, rings))
    Fail("the plain loop found no target under the cursor");
  const twVec3f* byPlain = s.vertices->GetAttributeArrayVec3f(kPositions);
  size_t moved = 0;
  for (size_t v = 0; v < byTool.size(); ++v) {
    if ((byTool[v] - s.positions[v]).Length() > 0.0f)
      ++moved;
    if ((byTool[v] - byPlain[v]).Length() > 1e-6 * s.diagonal)
      Fail("mode " + std::to_string(mode) + ", " + std::to_string(rings) + " rings: vertex " + std::to_string(v) +
           " differs from the plain loop");
  }
  if (moved < 2)
    Fail("the step moved no ring");

  std::vector<double> toolMs, plainMs;
  for (int r = 0; r < repeats; ++r) {
    Restore(s);
    toolMs.push_back(TimeMs([&] { tool.DragStep(float(to.x), float(to.y)); }));
    Restore(s);
    plainMs.push_back(TimeMs([&] { plain.Step(s, to, mode, rings); }));
  }
  return {Median(toolMs), Median(plainMs)};
}

double MeasureRedraw(BenchDragger& tool, int repeats)
{
  std::vector<double> ms;
  for (int r = 0; r < repeats; ++r) {
    twApi_ActivateContext(RenderBenchHost::kView, nullptr);
    glFinish();
    const Clock::time_point start = Clock::now();
    tool.RedrawUVListHere();
    glFinish();
    ms.push_back(MillisecondsSince(start));
  }
  return Median(ms);
}

}  // namespace

int main()
{
  const int largeFaces = EnvInt("TW_BENCH_FACES", kDefaultFaces);
  const int smallFaces = std::min(kSmallFaces, largeFaces);
  const int repeats = EnvInt("TW_BENCH_REPEATS", kDefaultRepeats);

  RenderBenchHost host;
  twApp& app = host.app();
  BenchDragger tool;
  {
    const RenderBenchHost::Silence quiet;
    tool.SetApp(&app);
    tool.SetID(0xC0008);
    tool.Enter(false);
  }
  PlainLoop plain;
  plain.app = &app;
  plain.pick = dynamic_cast<twTaskDataTriangleInfo*>(app.GetTaskMgr()->CreateTaskData(kPickTask));
  if (!plain.pick)
    Fail("no triangle pick task");
  plain.pick->AddRef();

  struct Row {
    int mode, rings;
    Figures small, large;
  };
  std::vector<Row> rows = {{0, 3, {}, {}}, {0, 10, {}, {}}, {1, 3, {}, {}}, {1, 10, {}, {}}};
  double redrawSmall = 0, redrawLarge = 0;
  int facesSmall = 0, facesLarge = 0;
  for (const bool large : {false, true}) {
    Scene s;
    {
      const RenderBenchHost::Silence quiet;
      s = MakeScene(host, tool, large ? largeFaces : smallFaces);
    }
    (large ? facesLarge : facesSmall) = s.faces;
    for (Row& row : rows)
      (large ? row.large : row.small) = Measure(host, tool, plain, s, row.mode, row.rings, repeats);
    Restore(s);
    (large ? redrawLarge : redrawSmall) = MeasureRedraw(tool, std::max(5, repeats / 4));
    tool.OnLeftUpInMode(float(s.pressAt.x), float(s.pressAt.y));
    twSurfaceMgr& meshes = *app.GetDataBaseMgr()->GetSurfaceMgr();
    meshes.DeleteObject(s.constrained, false);
    meshes.DeleteObject(s.reference, false);
  }
  plain.pick->Release();

  std::printf("Point dragger: one drag step of the constrained-mesh dragger (0xC0008), medians of %d steps\n",
              repeats);
  std::printf("  constrained meshes of %d and %d faces; the redraw after a step timed apart\n", facesSmall,
              facesLarge);
  std::printf("  %-26s %12s %12s %8s   %12s %8s\n", "step", "ours ms", "plain ms", "ratio", "small ms", "large/small");
  bool ratiosMet = true, scalingMet = true;
  for (const Row& row : rows) {
    const double ratio = row.large.tool / row.large.plain;
    const double scale = row.large.tool / row.small.tool;
    ratiosMet = ratiosMet && ratio <= kRatioGoal;
    scalingMet = scalingMet && scale <= kScaleGoal;
    const std::string name = std::string(row.mode == 0 ? "smoothing" : "translation") + ", " +
                             std::to_string(row.rings) + " rings";
    std::printf("  %-26s %12.3f %12.3f %7.2fx   %12.3f %7.2fx\n", name.c_str(), row.large.tool, row.large.plain, ratio,
                row.small.tool, scale);
  }
  std::printf("  %-26s %12.3f %12s %8s   %12.3f %7.2fx\n", "redraw of the step's list", redrawLarge, "", "",
              redrawSmall, redrawLarge / redrawSmall);
  std::printf("\n  ours / plain loop on %d faces: goal <= %.1fx: %s\n", facesLarge, kRatioGoal,
              ratiosMet ? "met" : "NOT met");
  std::printf("  step on %d faces / step on %d faces: goal <= %.1fx: %s\n", facesLarge, facesSmall, kScaleGoal,
              scalingMet ? "met" : "NOT met");
  return 0;
}

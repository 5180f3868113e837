// Dragging the translation widget of the translate tool (0x301E) over a
// scanned mesh of a million faces, on llvmpipe, offscreen at 1280 x 1024,
// through the kernel's C interface as the desktop program drives it: the
// mesh selected, the tool set, the x handle pressed and dragged a pixel
// at a time for a hundred steps, released and dropped with the middle
// button.  A drag step is one twApi_OnMouseDrag: the widget's step, the
// step composed into the mesh's transform and the active view redrawn by
// the tool's own list with the pass of moving meshes (frame set-up, clear,
// light, grid, the moving meshes, the widget, the axis, the swap), timed
// whole between two glFinish calls.
//
// Against, in the same run and the same view: MeshRenderBench's baseline,
// one buffer and one glDrawElements of the whole mesh under the same
// matrix (the camera and the mesh's transform of that step), a clear and
// the draw timed; and the pass of moving meshes alone (shader 0x30005 on
// its record, the clear and the same state).  Baseline frames and steps
// take turns, so that both meet the same load of the machine.
//
// Quality, which ends the run with a failure when it does not hold: the
// last step's transform is the translation the cursor made along the
// handle; after the drop every vertex lies within 1e-5 of the mesh's
// diagonal of its start moved by that translation (in doubles); and the
// steps record no drawing of twKernel's cache again: a step changes only
// the mesh's transform, which no kept drawing holds.
//
// The mesh is MeshBench's noisy holed sphere (1M faces).  Nothing here
// asserts anything about time.

#include "KernelMesh.h"
#include "MeshBaseline.h"
#include "NoisySphere.h"
#include "RenderBenchHost.h"
#include "twApi.h"
#include "twApp.h"
#include "twAttributeIds.h"
#include "twBox.h"
#include "twCamera.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twMat4.h"
#include "twPointSet.h"
#include "twRenderCache.h"
#include "twShader.h"
#include "twShaderDataDefaultLight.h"
#include "twShaderDataFrameSetup.h"
#include "twShaderDataTriMeshMotion.h"
#include "twTaskDataCameraOp.h"
#include "twSurfaceMgr.h"
#include "twToolMgr.h"
#include "twTriMesh.h"
#include "twVec3.h"
#include "twWidget.h"
#include "twWidgetData.h"
#include "twXformf.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// Named: the sources of the program share unity batches.
namespace manipulator_bench {

constexpr int kWidth = RenderBenchHost::kWidth, kHeight = RenderBenchHost::kHeight;
constexpr int kRings = 500, kSegments = 1000;  // MeshBench's 1M sphere
constexpr uint32_t kSeed = 20240;
constexpr int kTranslateTool = 0x301E;
constexpr int kTranslationWidget = 0;
constexpr int kMotionShader = 0x30005;
constexpr int kSteps = 100;
constexpr int kFrontView = 4;
// Where the handle is grabbed, in pixels from the widget's centre.
constexpr float kGrab = 40.0f;
constexpr double kStepGoal = 1.0, kMotionGoal = 0.5;

// The pixel of the active view a scene point is drawn at, y down from the
// top as the host's pointer events count.
twVec2d WindowPixel(twDisplayMgr& display, const twVec3d& p)
{
  const twVec2d up = ProjectToScreen(display.GetActiveCamera()->GetWindowTransform(), p);
  return {up.x, kHeight - up.y};
}

// A cleared picture and the state the baseline and the moving meshes are
// drawn in: the clear and the drawing are what is timed.
void Clear()
{
  glClearColor(0.2f, 0.2f, 0.2f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_LIGHTING);
  glEnable(GL_COLOR_MATERIAL);
  glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
}

}  // namespace manipulator_bench

int main(int argc, char** argv)
{
  using namespace manipulator_bench;
  if (!Selected(argc, argv, "Manipulator"))
    return 0;
  const NoisySphere soup = NoisySphere::Make(kRings, kSegments, kSeed);
  RenderBenchHost host;
  twApp& app = host.app();
  twDisplayMgr& display = host.display();
  twSurfaceMgr* meshes = app.GetDataBaseMgr()->GetSurfaceMgr();
  if (!meshes)
    Fail("the kernel has no mesh manager");
  twTriMesh& mesh = MakeKernelMesh(*meshes, soup);
  twPointSet& vertices = *mesh.GetPointSetSlot(0);
  const twVec3f* positions = vertices.GetAttributeArrayVec3f(twVertexAttr::kPositions);
  const std::vector<twVec3f> start(positions, positions + vertices.GetNumElements());
  twBox3f box;
  mesh.GetBoundingBox(box, 0);
  const double diagonal = double((box.max - box.min).Length());

  meshes->SelectObject(mesh.GetIndex(), false);
  {
    const RenderBenchHost::Silence quiet;
    if (twApi_SetTool(kTranslateTool) != 1)
      Fail("no translate tool");
  }
  twWidget* widget = app.GetToolMgr()->GetWidget(kTranslationWidget);
  if (!widget || !widget->GetWidgetData() || !widget->GetWidgetData()->shown)
    Fail("the translate tool shows no widget at the selection");
  // The front view, where the widget's x handle points to the right.  The
  // tool's own list draws every step; the frames of the comparisons start
  // from its frame set-up and light.
  auto* view = dynamic_cast<twTaskDataCameraOp*>(twApi_GetDefaultTaskData(0));
  if (!view)
    Fail("the camera task has no record");
  view->opCode = twCameraOp::kSetViewType;
  view->viewType = kFrontView;
  if (twApi_OnTaskRequest(0, view, 1) != 1)
    Fail("the camera task did not set the front view");
  const int toolPass = display.GetRedrawMode();
  host.FitCamera(toolPass);
  const auto isSetup = [](twShaderData* r) { return dynamic_cast<twShaderDataFrameSetup*>(r) != nullptr; };
  host.SetFramePass(host.KeepRecords(
      toolPass, [&](twShaderData* r) { return isSetup(r) || dynamic_cast<twShaderDataDefaultLight*>(r); }, 2,
      "the frame set-up and the light"));
  twShader* motionShader = display.GetShader(kMotionShader);
  if (!motionShader)
    Fail("no shader of moving meshes");
  twShaderDataTriMeshMotion motionRecord;
  const MeshBaseline baseline(mesh);

  twVec3d centre;
  widget->GetPosition(&centre);
  const twVec2d o = WindowPixel(display, centre);
  const double unit = 1.0 / display.GetActiveCamera()->GetPixelsPerUnit(centre);
  twRenderCache& kernelCache = *host.KernelCache();

  const auto underTransform = [&] {
    twXformf m;
    mesh.GetTransform(m.m, 0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glMultMatrixf(m.m);
  };
  const auto drawBaseline = [&] {
    Clear();
    underTransform();
    baseline.Draw();
    glPopMatrix();
  };
  const auto drawMotion = [&] {
    Clear();
    motionShader->Draw(&motionRecord, 0);
  };

  // The press, and a first step whose drawing is made before the timed
  // ones.
  twApi_ActivateContext(RenderBenchHost::kView, nullptr);
  display.SetRedrawMode(toolPass);
  twApi_OnMouseButton(0, 0, float(o.x + kGrab), float(o.y));
  if (!widget->GetWidgetData()->dragging)
    Fail("the press took no handle of the widget");
  twApi_OnMouseDrag(float(o.x + kGrab + 1), float(o.y));

  std::vector<double> baselineMs, stepMs, motionMs;
  uint64_t recordedAgain = 0;
  for (int step = 2; step <= kSteps + 1; ++step) {
    baselineMs.push_back(host.TimeFrame(drawBaseline));
    motionMs.push_back(host.TimeFrame(drawMotion));
    display.SetRedrawMode(toolPass);
    twApi_ActivateContext(RenderBenchHost::kView, nullptr);
    const uint64_t builds = kernelCache.GetCounters().builds;
    glFinish();
    const Clock::time_point at = Clock::now();
    twApi_OnMouseDrag(float(o.x + kGrab + step), float(o.y));
    glFinish();
    stepMs.push_back(MillisecondsSince(at));
    recordedAgain += kernelCache.GetCounters().builds - builds;
  }
  if (recordedAgain != 0)
    Fail("the steps recorded a kept drawing again " + std::to_string(recordedAgain) + " times");
  const float end = float(o.x + kGrab + kSteps + 1);

  // The transform of the last step, the release and the drop.
  twXformf last;
  mesh.GetTransform(last.m, 0);
  display.SetRedrawMode(toolPass);
  twApi_OnMouseButton(0, 1, end, float(o.y));
  twApi_OnMouseButton(1, 0, end, float(o.y) + 200);
  const double wanted = (kSteps + 1) * unit;
  if (std::fabs(last.m[12] - wanted) > 1e-3 * wanted || std::fabs(last.m[13]) > 1e-3 * wanted ||
      std::fabs(last.m[14]) > 1e-3 * wanted)
    Fail("the last step's transform moves by (" + std::to_string(last.m[12]) + ", " + std::to_string(last.m[13]) +
         ", " + std::to_string(last.m[14]) + "), not " + std::to_string(wanted) + " along x");
  twXformf left;
  mesh.GetTransform(left.m, 0);
  if (!left.IsIdentity())
    Fail("the drop left a transform on the mesh");
  // In doubles: the start moved by what the cursor moved along the handle.
  const twVec3f* now = vertices.GetAttributeArrayVec3f(twVertexAttr::kPositions);
  double worst = 0;
  for (size_t v = 0; v < start.size(); ++v) {
    const twVec3d want = twVec3d(start[v]) + twVec3d(wanted, 0, 0);
    worst = std::max(worst, (twVec3d(now[v]) - want).Length());
  }
  if (worst > 1e-5 * diagonal)
    Fail("a vertex lies " + std::to_string(worst) + " from where the drag put it (diagonal " +
         std::to_string(diagonal) + ")");

  const double base = Median(baselineMs), stepped = Median(stepMs), motion = Median(motionMs);
  std::printf("\nDragging the translation widget, %zu faces, %zu vertices, %d x %d offscreen, fitted camera\n",
              soup.faces.size(), soup.points.size(), kWidth, kHeight);
  std::printf("  renderer: %s; %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
              reinterpret_cast<const char*>(glGetString(GL_VERSION)));
  std::printf("  threads: %s\n", Threads().c_str());
  std::printf("  %-52s %10s %10s %10s\n", "ms (glFinish-timed), over 100 steps", "median", "min", "/baseline");
  const auto row = [&](const char* what, const std::vector<double>& ms) {
    std::printf("  %-52s %10.2f %10.2f %10.2f\n", what, Median(ms), *std::min_element(ms.begin(), ms.end()),
                Median(ms) / base);
  };
  row("baseline: one buffer, one glDrawElements, same matrix", baselineMs);
  row("a drag step through the tool (twApi_OnMouseDrag)", stepMs);
  row("the pass of moving meshes alone (shader 0x30005)", motionMs);
  std::printf("  step / baseline %.2fx (goal <= %.1fx); moving meshes / baseline %.2fx (goal <= %.2fx)\n",
              stepped / base, kStepGoal, motion / base, kMotionGoal);
  std::printf("  twKernel's cache recorded again during the %d steps: none\n", kSteps);
  std::printf("  after the drop: every vertex within %.2g of where the cursor's move puts it (diagonal %.1f)\n",
              worst, diagonal);
  return 0;
}

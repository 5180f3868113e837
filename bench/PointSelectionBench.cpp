// Selecting points of a five-million-point cloud by a rectangle through the
// model: twKernel's point-cloud selection task (0x1001, mode 6, shape 0)
// run through the real task manager, against the floor of the same work, a
// plain loop over flat arrays that projects every live point with the same
// window transform, tests it against the same rectangle and collects the
// indices.  Both run in one process, one after the other, round by round.
//
//   twPointSelectionBench                    five million points
//   TW_BENCH_POINTS=200000 twPointSelectionBench
//
// The kernel is started through its C interface on the program's own
// folder (build/bin, every real module) with one offscreen view of
// 1280 x 1024; the frame set-up of the point pass fits the camera to the
// cloud and leaves its matrices in the view's context, where the task's
// camera reads them, as between two frames of the program.
//
// Two rectangles: a tenth of the cloud's screen box, and the whole view.
// The task's figure includes making the selection (the point set's
// selection sets); a third figure gives that part alone, as the sets take
// it from the floor's list of hits.  Before anything is timed, the task
// must select exactly the points the floor finds: a fast selection of the
// wrong points is worthless.  Nothing here asserts anything about time.

#include "RenderBenchHost.h"
#include "twApp.h"
#include "twBox.h"
#include "twCamera.h"
#include "twComplexObjectAdaptor.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twMat4.h"
#include "twPointMgr.h"
#include "twPointSet.h"
#include "twShaderData.h"
#include "twShaderDataDefaultLight.h"
#include "twShaderDataFrameSetup.h"
#include "twTaskData.h"
#include "twTaskDataPointCloudSelection.h"
#include "twTaskMgr.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr long kDefaultPoints = 5'000'000;
constexpr uint32_t kSeed = 77031;
constexpr uint32_t kClouds = 0x11000000;
constexpr int kPositions = 27;
constexpr int kSelectionTask = 0x1001;
constexpr int kAddToSelection = 6;
constexpr int kRectangleThroughModel = 0;
constexpr int kPointWorkPass = 0x10000003;
constexpr int kRounds = 7;
constexpr double kGoal = 3.0;

long PointCount()
{
  const char* text = std::getenv("TW_BENCH_POINTS");
  if (!text)
    return kDefaultPoints;
  char* end = nullptr;
  const long points = std::strtol(text, &end, 10);
  if (!end || *end || points < 1 || points > 0x7FFFFFFF)
    Fail(std::string("not a point count: ") + text);
  return points;
}

// A scanned slab: points spread over a 200 x 200 square with a little
// depth, every eleventh slot deleted as edits leave a cloud, so that the
// walks meet slots that are not in use.
twPointSet& MakeCloud(twApp& app, long count)
{
  twPointMgr* points = app.GetDataBaseMgr()->GetPointMgr();
  twPointSet* cloud = points ? points->CreatePointSet({points->GetNewObjectIndex(), kClouds, L"Scan", nullptr})
                             : nullptr;
  if (!cloud || !cloud->CreateAttribute(kPositions))
    Fail("the point manager made no point set with positions");
  cloud->SetNumElements(uint32_t(count));
  twVec3f* positions = cloud->GetAttributeArrayVec3f(kPositions);
  uint32_t state = kSeed;
  auto unit = [&state] {  // xorshift32: the same cloud on every run
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return float(state >> 8) / float(1u << 24);
  };
  for (long i = 0; i < count; ++i)
    positions[i] = twVec3f(200.0f * unit() - 100.0f, 200.0f * unit() - 100.0f, 4.0f * unit());
  cloud->MarkChanged();
  for (long i = 5; i < count; i += 11)
    cloud->DeleteElement(int(i));
  cloud->ResetBoundingBox();
  return *cloud;
}

struct Rect {
  double x0, y0, x1, y1;
};

// The floor: project, test, collect.
std::vector<int> FloorHits(const twMat4d& toScreen, const std::vector<twVec3f>& positions,
                           const std::vector<uint8_t>& used, const Rect& r)
{
  std::vector<int> hits;
  hits.reserve(positions.size());
  const int n = int(positions.size());
  for (int i = 0; i < n; ++i) {
    if (!used[size_t(i)])
      continue;
    const twVec3f& p = positions[size_t(i)];
    const twVec2d s = ProjectToScreen(toScreen, {p.x, p.y, p.z});
    if (r.x0 <= s.x && s.x <= r.x1 && r.y0 <= s.y && s.y <= r.y1)
      hits.push_back(i);
  }
  return hits;
}

double Milliseconds(const std::function<void()>& work)
{
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

struct Row {
  const char* what;
  Rect rect;
  size_t hits = 0;
  std::vector<double> floorMs, taskMs, selectMs;
};

}  // namespace

int main(int argc, char** argv)
{
  if (!Selected(argc, argv, "PointSelection"))
    return 0;
  const long count = PointCount();
  RenderBenchHost host;
  twApp& app = host.app();
  twPointSet& cloud = MakeCloud(app, count);
  const int setupPass = host.KeepRecords(
      kPointWorkPass,
      [](twShaderData* record) {
        return dynamic_cast<twShaderDataFrameSetup*>(record) || dynamic_cast<twShaderDataDefaultLight*>(record);
      },
      2, "the frame set-up and the light");
  host.SetFramePass(setupPass);
  host.FitCamera(setupPass);
  // The frame's camera stays in the view's context for the task to read.
  host.BeginFrame();
  twCamera* camera = host.display().GetActiveCamera();
  twTaskMgr* tasks = app.GetTaskMgr();
  if (!camera || !tasks)
    Fail("no active camera or task manager");
  const twMat4d toScreen = camera->GetWindowTransform();

  // The floor's own flat arrays, copied out of the cloud.
  const int slots = cloud.GetNumElements();
  const twVec3f* stored = cloud.GetAttributeArrayVec3f(kPositions);
  std::vector<twVec3f> positions(stored, stored + slots);
  std::vector<uint8_t> used(static_cast<size_t>(slots));
  for (int i = 0; i < slots; ++i)
    used[size_t(i)] = cloud.IsElementUsed(i) ? 1 : 0;
  const int live = cloud.GetNumLiveElements();

  twBox2d screen;
  for (int i = 0; i < slots; ++i)
    if (used[size_t(i)]) {
      const twVec3f& p = positions[size_t(i)];
      screen.Extend(ProjectToScreen(toScreen, {p.x, p.y, p.z}));
    }
  const double w = screen.max.x - screen.min.x, h = screen.max.y - screen.min.y;
  if (screen.IsEmpty() || w < 100 || h < 100)
    Fail("the fitted camera shows the cloud on too few pixels");
  const double side = std::sqrt(0.1);
  const double cx = screen.min.x + 0.5 * w, cy = screen.min.y + 0.5 * h;
  Row rows[] = {
      {"a tenth of the cloud",
       {cx - 0.5 * side * w, cy - 0.5 * side * h, cx + 0.5 * side * w, cy + 0.5 * side * h}, 0, {}, {}, {}},
      {"the whole view", {0, 0, RenderBenchHost::kWidth - 1.0, RenderBenchHost::kHeight - 1.0}, 0, {}, {}, {}},
  };

  auto runTask = [&](const Rect& r) {
    twTaskData* data = tasks->CreateTaskData(kSelectionTask);
    auto* record = dynamic_cast<twTaskDataPointCloudSelection*>(data);
    if (!record)
      Fail("the kernel registered no point-cloud selection task");
    data->AddRef();
    record->selectionMode = kAddToSelection;
    record->opCode = kRectangleThroughModel;
    record->x0 = r.x0, record->y0 = r.y0, record->x1 = r.x1, record->y1 = r.y1;
    const bool ok = tasks->RunTask(kSelectionTask, record);
    data->Release();
    if (!ok)
      Fail("the selection task answered false");
  };

  for (Row& row : rows) {
    const std::vector<int> hits = FloorHits(toScreen, positions, used, row.rect);
    row.hits = hits.size();
    cloud.ClearElementSelection();
    runTask(row.rect);
    const twElementSet& selected = *cloud.GetSelectedElements();
    if (selected.size() != hits.size() || !std::equal(hits.begin(), hits.end(), selected.begin()))
      Fail(std::string("the task selected other points than the floor found for ") + row.what + ": " +
           std::to_string(selected.size()) + " against " + std::to_string(hits.size()));
    cloud.ClearElementSelection();
    for (int k = 0; k < kRounds; ++k) {
      std::vector<int> found;
      row.floorMs.push_back(Milliseconds([&] { found = FloorHits(toScreen, positions, used, row.rect); }));
      row.taskMs.push_back(Milliseconds([&] { runTask(row.rect); }));
      cloud.ClearElementSelection();
      row.selectMs.push_back(Milliseconds([&] { cloud.SelectElementList(found, true); }));
      cloud.ClearElementSelection();
    }
  }
  // What a selection of the whole view keeps: the current set and the
  // recently selected one (a bit per slot each), beside the flag byte every
  // element has anyway.
  cloud.ClearElementSelection();
  cloud.ClearSelectionChanges();
  runTask(rows[1].rect);
  size_t selectionBytes = cloud.GetSelectedElements()->MemoryBytes();
  if (const auto* adaptor = dynamic_cast<twComplexObjectAdaptor*>(&cloud)) {
    for (const twElementSet* set : {adaptor->RecentlySelected(), adaptor->RecentlyDeselected()})
      if (set)
        selectionBytes += set->MemoryBytes();
  }
  const size_t selectedCount = cloud.GetSelectedElements()->size();
  cloud.ClearElementSelection();
  host.EndFrame();

  std::printf("\nPoint selection by a rectangle through the model, %ld slots (%d live), fitted camera, "
              "%d x %d view\n",
              count, live, RenderBenchHost::kWidth, RenderBenchHost::kHeight);
  std::printf("  the task selected exactly the points the floor found, for both rectangles\n");
  std::printf("  %-24s %10s %12s %12s %10s %12s %12s\n", "ms (median of 7)", "hits", "floor", "task 0x1001",
              "/floor", "selection", "sel./floor");
  for (const Row& row : rows) {
    const double floor = Median(row.floorMs), task = Median(row.taskMs), select = Median(row.selectMs);
    std::printf("  %-24s %10zu %12.2f %12.2f %10.2f %12.2f %12.2f\n", row.what, row.hits, floor, task,
                task / floor, select, select / floor);
  }
  std::printf("  goal: the task within %.0fx the floor; the selection column is the point set's own selection\n"
              "  sets taking the floor's hits (SelectElementList), which the task's figure includes\n",
              kGoal);
  std::printf("  memory of the whole view's selection (%zu points): %.2f MB in its sets, %.3f bytes per slot\n"
              "  (the flag byte each element has anyway not counted)\n",
              selectedCount, double(selectionBytes) / 1e6, double(selectionBytes) / double(slots));
  return 0;
}

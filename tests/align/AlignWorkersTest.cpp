// The correspondence search may run on several threads: an ICP run must
// leave the same placement, links and figures whether it used one worker
// or eight.  The scans are large enough for several chunks of samples.

#include "AlignTaskHost.h"
#include "twIcpRun.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace AlignTasks {

// One run configuration. Method 0 stands for point-to-plane and 1 for point-to-point, and
// cloudNormals has no effect on the mesh rows.
struct WorkerCase {
  const char* name;
  bool clouds;
  bool cloudNormals;
  int method;
  bool allowBoundary;
  bool ignoreNormal;
};

const WorkerCase kWorkerCases[] = {
    {"mesh point-to-plane", false, true, 0, false, false},
    {"mesh point-to-point", false, true, 1, false, false},
    {"mesh with boundary, normals ignored", false, true, 0, true, true},
    {"clouds point-to-plane", true, true, 0, false, false},
    {"clouds without normals, point-to-point", true, false, 1, false, false},
};

struct RunOutcome {
  twIcpResult result;
  std::vector<twVec3f> positions;
  std::set<int> links;
};

// Loads both scans afresh, since a run moves the second one in place, and returns copies of the
// positions and links, so that the outcome outlives the next call's Clear. Between two calls for
// the same row only the worker count differs.
RunOutcome RunWith(AlignHost& host, const AlignScanPair& pair, const WorkerCase& row, int workers)
{
  host.Clear();
  twIcpSettings settings;
  settings.allowBoundary = row.allowBoundary;
  settings.ignoreNormal = row.ignoreNormal;
  // The full rate, so that the sample count follows the size of the scan, which the test's check
  // for several chunks relies on.
  settings.sampleRate = 1.0f;
  settings.iterations = 3;
  settings.method = row.method;
  settings.workers = workers;
  RunOutcome out;
  if (row.clouds) {
    host.AddCloud(1, pair.fixed, row.cloudNormals);
    twPointSet* moving = host.AddCloud(2, pair.moving, row.cloudNormals);
    // Clouds get a far smaller factor than the 8 used for meshes below.
    settings.distanceFactor = 0.2f;
    out.result = twIcpRun::RunCloudICP(&host.App(), 2, {1}, settings);
    out.positions = AlignHost::Positions(moving);
    out.links = *moving->GetIds();
  }
  else {
    host.AddScan(1, pair.fixed);
    twTriMesh* moving = host.AddScan(2, pair.moving);
    settings.distanceFactor = 8.0f;
    out.result = twIcpRun::RunMeshICP(&host.App(), 2, {1}, settings);
    out.positions = AlignHost::Positions(moving->GetPointSetSlot(0));
    out.links = *dynamic_cast<twAlignmentField*>(moving)->GetIds();
  }
  return out;
}

TEST(AlignWorkers, OneAndEightWorkersLeaveTheSameRun)
{
  AlignHost host;
  ASSERT_TRUE(host.Started());
  const AlignScanPair pair = AlignScanGenerator::Make({.rings = 60, .segments = 120});
  // Smaller scans could leave the workers nothing to share, and equal results would then say
  // nothing about threading.
  ASSERT_GT(pair.moving.points.size(), 2500u) << "several chunks of samples";
  for (const WorkerCase& row : kWorkerCases) {
    const RunOutcome one = RunWith(host, pair, row, 1);
    const RunOutcome eight = RunWith(host, pair, row, 8);
    // Checked first, because two runs that both failed could agree in every figure.
    ASSERT_TRUE(one.result.ok) << row.name;
    EXPECT_GT(one.result.pairCount, 1000) << row.name;
    EXPECT_EQ(eight.result.ok, one.result.ok) << row.name;
    EXPECT_EQ(eight.result.pairCount, one.result.pairCount) << row.name;
    // The figures are compared exactly. Adding the same floating-point terms in another order can
    // change the last bits, so the totals must not depend on which worker finishes first.
    EXPECT_EQ(eight.result.rmse, one.result.rmse) << row.name;
    EXPECT_EQ(eight.result.mean, one.result.mean) << row.name;
    EXPECT_EQ(eight.result.minimum, one.result.minimum) << row.name;
    EXPECT_EQ(eight.result.maximum, one.result.maximum) << row.name;
    EXPECT_EQ(eight.result.stdDev, one.result.stdDev) << row.name;
    EXPECT_EQ(eight.result.trimDistance, one.result.trimDistance) << row.name;
    EXPECT_EQ(eight.links, one.links) << row.name;
    EXPECT_TRUE(eight.positions == one.positions) << row.name << ": the moving scan ends elsewhere";
    // The run moved the scan at all, so that equal placements mean something.
    EXPECT_LT(AlignScanGenerator::ErrorOfDiagonal(pair, one.positions),
              AlignScanGenerator::ErrorOfDiagonal(pair, pair.moving.points))
        << row.name;
  }
}

}  // namespace AlignTasks

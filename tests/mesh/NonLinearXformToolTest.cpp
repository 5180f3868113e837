// The non-linear deformation tool (0x3072) through the kernel's input
// path, on twMesh's own task (0x2005): a release runs the task once with
// the stretch the drag gives (1 + 0.05 per pixel to the right), cross
// scales 1.2, the zone [0, 1] along world x, uniform cross scale; a drag
// more than 20 pixels to the left runs nothing; the middle button's frame
// never reaches the task; Delete only redraws.  The expected positions are
// the task's map worked out here in doubles.

#include "MeshToolHost.h"
#include "twApi.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twDisplayMgr.h"
#include "twPointSet.h"
#include "twShaderDataContext.h"
#include "twSurfaceMgr.h"
#include "twTriMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// Named: the tests of this program share unity batches.
namespace non_linear_xform_tool_test {

constexpr int kTool = 0x3072;
constexpr int kDeleteKey = 0x2E;

// The deformation with the tool's settings: the zone [0, 1] along x, the
// cross section (y, z) scaled by 1.2 everywhere.
twVec3d Deformed(const twVec3d& p, double stretch)
{
  constexpr double kZone = 1.0, kCross = 1.2;
  double u = p.x;
  if (u >= kZone)
    u += kZone * (stretch - 1);
  else if (u > 0)
    u *= stretch;
  return {u, p.y * kCross, p.z * kCross};
}

class NonLinearXformToolTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(host.Ready());
    // Across the zone: from x = -0.5 to 1.5.
    sphere = host.Import("sphere", MeshFixtures::Sphere({0.5f, 0, 0}, 1.0f));
    ASSERT_GE(sphere, 0);
    vertices = host.App()->GetDataBaseMgr()->GetSurfaceMgr()->GetMesh(sphere)->GetPointSetSlot(0);
    start = Positions();
    ASSERT_TRUE(host.SetTool(kTool));
    ASSERT_TRUE(host.SetViewType(MeshToolHost::kFrontView));
  }

  std::vector<twVec3f> Positions()
  {
    std::vector<twVec3f> out;
    for (int v = 0; v < vertices->GetNumElements(); ++v)
      out.push_back(*vertices->GetPoint(v));
    return out;
  }
  void Restore()
  {
    for (int v = 0; v < vertices->GetNumElements(); ++v)
      vertices->SetPointV(v, &start[size_t(v)]);
  }

  MeshToolHost host;
  int sphere = -1;
  twPointSet* vertices = nullptr;
  std::vector<twVec3f> start;
};

TEST_F(NonLinearXformToolTest, AReleaseRunsOnceWithTheStretchOfTheDrag)
{
  const struct {
    const char* name;
    int pixels;  // dragged to the right
    bool middleFirst;
    bool runs;
    double stretch;
  } rows[] = {
      {"20 px right", 20, false, true, 2.0},
      {"a click", 0, false, true, 1.0},
      {"19 px left", -19, false, true, 0.05},
      {"20 px left: a stretch of 0", -20, false, true, 0.0},
      {"21 px left: the zone would fold", -21, false, false, 1.0},
      // Whatever frame the middle button stepped to, the release runs in
      // the identity frame.
      {"after the middle button", 20, true, true, 2.0},
  };
  const float x0 = 300, y0 = 200;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Restore();
    if (row.middleFirst) {
      host.Click(MeshToolHost::kMiddle, x0, y0);
      host.Click(MeshToolHost::kMiddle, x0, y0);
    }
    host.Press(MeshToolHost::kLeft, x0, y0);
    const int steps = std::abs(row.pixels);
    for (int i = 1; i <= steps; ++i)
      host.Drag(x0 + float(row.pixels > 0 ? i : -i), y0);
    host.Release(MeshToolHost::kLeft, x0 + float(row.pixels), y0);

    const std::vector<twVec3f> now = Positions();
    for (size_t v = 0; v < now.size(); ++v) {
      if (!vertices->IsElementUsed(int(v)))
        continue;
      const twVec3d want = row.runs ? Deformed(twVec3d(start[v]), row.stretch) : twVec3d(start[v]);
      ASSERT_NEAR((twVec3d(now[v]) - want).Length(), 0.0, 1e-5 * 2 * std::sqrt(3.0)) << "vertex " << v;
    }
  }
}

TEST_F(NonLinearXformToolTest, DeleteOnlyRedraws)
{
  twDisplayMgr* display = host.App()->GetDisplayMgr();
  const uint32_t frames = display->GetActiveViewInfo()->frameSerial;
  const int meshes = host.App()->GetDataBaseMgr()->GetSurfaceMgr()->GetNumObjects();
  host.KeyStroke(kDeleteKey);
  host.Pump();
  EXPECT_GT(display->GetActiveViewInfo()->frameSerial, frames);
  EXPECT_EQ(host.App()->GetDataBaseMgr()->GetSurfaceMgr()->GetNumObjects(), meshes);
  EXPECT_EQ(Positions(), start);
}

}  // namespace non_linear_xform_tool_test

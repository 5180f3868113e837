/*
 * Lets a test drive the surface point picker base and see which hooks it calls. Hooks note
 * themselves in the probe under the tool's id, while PickAt carries a pick's fields into
 * PickSurfacePoint and back out.
 */
#include "PointPickerTestTool.h"

#include "ConstrainedPoint.h"
#include "twVersion.h"

namespace {

PointPickerTestTool* g_tool = nullptr;

}  // namespace

PointPickerTestTool::PointPickerTestTool(int objectKind, MeshToolProbe* probe)
    : twToolMeshPointPickerBase(objectKind), probe_(probe)
{
  g_tool = this;
}

PointPickerTestTool::~PointPickerTestTool()
{
  // A newer instance may have taken the pointer over; destroying an older one must not clear it.
  if (g_tool == this)
    g_tool = nullptr;
}

void PointPickerTestTool::RedrawStep(int step) { probe_->Note(tool_id_, "RedrawStep", static_cast<float>(step)); }
void PointPickerTestTool::BeforeBuildLists() { probe_->Note(tool_id_, "BeforeBuildLists"); }
void PointPickerTestTool::AfterBuildLists() { probe_->Note(tool_id_, "AfterBuildLists"); }

twMat4f PointPickerTestTool::GetPickerMatrix() { return twMat4f(); }

bool PointPickerTestTool::Enter(bool sameGroup)
{
  const bool entered = twToolMeshPointPickerBase::Enter(sameGroup);
  // Set after the base has entered, and even when it returned false.
  SetRedrawMode(firstList);
  return entered;
}

void PointPickerTestTool::Resume() { SetRedrawMode(firstList); }

PointPickerTestTool::Pick PointPickerTestTool::PickAt(float x, float y, const Pick& before)
{
  ConstrainedPoint out;
  // The cast narrows to a byte, so the default -1 goes in as 255.
  out.kind = static_cast<uint8_t>(before.kind);
  out.meshId = before.meshIndex;
  out.element = before.face;
  out.face = {before.u, before.v};
  Pick after;
  after.hit = PickSurfacePoint(x, y, &out);
  after.kind = out.kind;
  after.meshIndex = out.meshId;
  after.face = out.element;
  after.u = out.face.u;
  after.v = out.face.v;
  return after;
}

// The tool the module's map made last; null before.
TW_EXPORT PointPickerTestTool* MeshToolTestPointPicker() { return g_tool; }

#pragma once
// The point picker base as a registered tool of the test module: the
// hooks a real subclass supplies, each noted in the module's probe, and
// the first list shown while it is current.  The test program reaches the
// tool through the module's export MeshToolTestPointPicker and calls only
// virtual operations and inline members, so it does not link the tool
// code.

#include "MeshToolProbe.h"
#include "twToolMeshPointPickerBase.h"

class PointPickerTestTool : public twToolMeshPointPickerBase {
public:
  static constexpr int kToolId = 0x7F300;

  // What PickSurfacePoint wrote; the fields keep the values given when it
  // wrote nothing.
  struct Pick {
    bool hit = false;
    int kind = -1;
    int meshIndex = -1;
    int face = -1;
    float u = -1.0f, v = -1.0f;
  };

  PointPickerTestTool(int objectKind, MeshToolProbe* probe);
  ~PointPickerTestTool() override;

  void RedrawStep(int step) override;
  void BeforeBuildLists() override;
  void PickerHook() override {}
  twMat4f GetPickerMatrix() override;
  bool QueryPicker(int, int) override { return false; }
  void AfterBuildLists() override;
  bool Enter(bool sameGroup) override;
  void Suspend() override {}
  void Resume() override;

  // PickSurfacePoint at (x, y) into a surface point holding `before`.
  virtual Pick PickAt(float x, float y, const Pick& before);

private:
  MeshToolProbe* probe_;
};

#pragma once
// twToolMeshPlaneInputProjection (tool 0x600C): projects every image,
// through the plane, onto the meshes' per-vertex data by the per-vertex
// attribute task (0x2032), which no module of this system offers: its
// requests are skipped while the record is absent.  Value 23 is sent while
// the plane moves, 25 to make the projection final.

#include "twToolMeshPlane.h"

class twToolMeshPlaneInputProjection : public twToolMeshPlane {
public:
  explicit twToolMeshPlaneInputProjection(int objectKind);

  // twTool.
  bool Enter(bool sameGroup) override;
  void Exit(bool sameGroup) override;

  // Manipulator hooks.
  void FitWidgetToBox(const twBox3f& box, int refit) override;
  void Refresh(bool allViews) override;
  bool FinishWidgetEdit(float x, float y) override;
  bool OnButtonDownWithoutWidgetAfter(float x, float y) override;
  void RedrawAllViews() override;
  void FlushPendingRefresh() override {}

protected:
  // The per-vertex record with operation 1 and the value, through this
  // tool's filter; false, with nothing set, while the record is absent.
  bool RequestPerVertex(int value, bool wait);
};

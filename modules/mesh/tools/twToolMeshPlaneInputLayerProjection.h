#pragma once
// twToolMeshPlaneInputLayerProjection (tool 0x600D): projects the selected
// image, through the plane, onto the input layer of the meshes by the
// per-vertex layer task (0x2033), and reports and selects under the cursor
// the image bound to a mesh's UV layer.  No module of this system offers
// the layer task, so its requests are skipped while the record is absent;
// the hover report and the click select remain.
//
// The layer value sent while the plane moves follows long flag 0x20071:
// `codeB` when it is 2, else `codeA` (the flag then made 1).

#include "twProjectionImageLayers.h"
#include "twToolMeshPlane.h"

class twTaskDataPVLAttribute;

class twToolMeshPlaneInputLayerProjection : public twToolMeshPlane {
public:
  explicit twToolMeshPlaneInputLayerProjection(int objectKind);

  // twTool.
  bool Enter(bool sameGroup) override;
  void Exit(bool sameGroup) override;
  void Suspend() override;
  int OnMouseMotion(twVec2f pos) override;
  bool OnTaskRequest(int taskId, twTaskData* data, bool wait) override;
  bool BeforeFlagChange(int kind, int flagId) override;
  bool AfterFlagChange(int kind, int flagId) override;

  // Manipulator hooks.
  void FitWidgetToBox(const twBox3f& box, int refit) override;
  void Refresh(bool allViews) override;
  bool FinishWidgetEdit(float x, float y) override;
  bool OnButtonDownWithoutWidgetAfter(float x, float y) override;
  void FlushPendingRefresh() override {}

protected:
  int LayerValue();
  bool RequestLayer(int operation, int value, bool wait);
  twTaskDataPVLAttribute* LayerRecord();
  twProjectionImageLayers ImageLayers() { return twProjectionImageLayers(app_); }

  bool layerPending = false;
  int finalCode = 12;
  int codeA = 8;
  int codeB = 9;
};

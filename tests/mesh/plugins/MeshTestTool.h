#pragma once
// The mesh-tool base as a registered tool of the test module: a mode and
// the face operation codes of the selection task (Ctrl deselects, Shift
// adds, plain replaces; the clear code empties the face selection), with
// every report and hook noted in the module's probe.  Like the real tools
// it picks the overlay figure of its gesture (band, circle, sphere, point
// strip, marks).  The test program
// gets a tool from the module's export MeshToolTestTool and reads the base's
// state through the members made public here; it calls only virtual
// operations and these members, so it does not link the tool code.

#include "MeshToolProbe.h"
#include "twToolMeshSelectionBase.h"

class MeshTestTool : public twToolMeshSelectionBase {
public:
  static constexpr int kFirstToolId = 0x7F100;  // + mode, modes 0-9 and 42
  static constexpr int kKindToolId = 0x7F200;   // + 0..3: mode 1 for each object kind of kKinds
  static constexpr int kKinds[4] = {0x12000000, 0x1A000000, 0x18000000, 0x19000000};
  static constexpr int kDeselectFaces = 4, kReplaceFaces = 5, kAddFaces = 6, kClearFaces = 22;

  MeshTestTool(int objectKind, int toolMode, MeshToolProbe* probe);
  ~MeshTestTool() override;

  void ReportSelection(float x, float y) override;
  void ReportCounts() override;
  void OnStrokeApplied(float x, float y) override;
  void OnDragStrokeApplied(float x, float y) override;
  void OnStrokeFinished(float x, float y) override;
  void OnStrokeHook() override;
  void BeforeBuildMainList() override;
  void OnSelectionBoxShown() override;
  void FitWidgetToBox(const twBox3f& box, int how) override;
  void AfterBuildLists() override;

  int ToolId() const { return tool_id_; }
  int ObjectKind() const { return object_kind_; }
  bool RefreshPending() const { return update_on_exit_; }
  bool PackPending() const { return pack_on_exit_; }
  void SetWidgetId(int id) { widget_id_ = id; }
  void SetPending(bool refresh, bool pack)
  {
    update_on_exit_ = refresh;
    pack_on_exit_ = pack;
  }

  using twToolMeshSelectionBase::brushMode1;
  using twToolMeshSelectionBase::brushMode2;
  using twToolMeshSelectionBase::clearOp;
  using twToolMeshSelectionBase::decimateData;
  using twToolMeshSelectionBase::deleteData;
  using twToolMeshSelectionBase::edgeInfoData;
  using twToolMeshSelectionBase::holeBridgeData;
  using twToolMeshSelectionBase::holeFillData;
  using twToolMeshSelectionBase::holeSelectionData;
  using twToolMeshSelectionBase::lists;
  using twToolMeshSelectionBase::mode;
  using twToolMeshSelectionBase::overlay;
  using twToolMeshSelectionBase::overlay2;
  using twToolMeshSelectionBase::paintData;
  using twToolMeshSelectionBase::perVertexData;
  using twToolMeshSelectionBase::pickData;
  using twToolMeshSelectionBase::pickedFace;
  using twToolMeshSelectionBase::pickedMesh;
  using twToolMeshSelectionBase::pickedVertex;
  using twToolMeshSelectionBase::pickRadius;
  using twToolMeshSelectionBase::planeIntersectionData;
  using twToolMeshSelectionBase::planeSectionData;
  using twToolMeshSelectionBase::polygon;
  using twToolMeshSelectionBase::pvlData;
  using twToolMeshSelectionBase::resetCount;
  using twToolMeshSelectionBase::sculptData;
  using twToolMeshSelectionBase::selectionData;
  using twToolMeshSelectionBase::selectionData2;
  using twToolMeshSelectionBase::selectOp1;
  using twToolMeshSelectionBase::selectOp2;
  using twToolMeshSelectionBase::selectOp3;
  using twToolMeshSelectionBase::smoothAttributeData;
  using twToolMeshSelectionBase::smoothData;
  using twToolMeshSelectionBase::subdivideData;
  using twToolMeshSelectionBase::tagData;
  using twToolMeshSelectionBase::useWeightScale;

private:
  MeshToolProbe* probe_;
};

// The test module's tools as the tests name them: the tool of mode m is
// kModeTool + m, and kModeOneTool the one most of them drive.
inline constexpr int kModeTool = MeshTestTool::kFirstToolId;
inline constexpr int kModeOneTool = kModeTool + 1;

#pragma once
// twToolMeshTwoPlaneDeformer: a plane tool that shows two planes through
// the multi-plane widget with two members (widget 8) and deforms the
// selected meshes by the move of the planes.
//
// Unarmed it behaves as a plane tool whose second plane follows the first.
// H arms it: the current analytic plane becomes the reference pair, and
// every later finish of a widget edit requests the plane sculpt task
// (0x200E, operation 0) with the reference pair as source and the current
// pair as target, so that the meshes stretch between them; the current
// pair then becomes the new reference.  H again disarms.  '1' and '2' make
// the first or second plane the current one (drawn emphasised, taking the
// drags).
//
// Both members edit the one analytic plane whose id long flag 0x27000
// holds, so both planes of each pair are that plane: the stretch then
// moves every vertex off the reference plane by the plane's shift.

#include "twPlane3f.h"
#include "twToolMeshPlane.h"

#include <memory>
#include <vector>

class twShaderDataMultiPlaneWidget;
class twShaderDataPlaneWidget;
class twTaskDataPlaneSculptMesh;

class twToolMeshTwoPlaneDeformer : public twToolMeshPlane {
public:
  twToolMeshTwoPlaneDeformer(int objectKind, int mode);
  ~twToolMeshTwoPlaneDeformer() override;

  // twTool.
  bool Enter(bool sameGroup) override;
  void Exit(bool sameGroup) override;
  // '1', '2' and H act on key-down; their other actions are swallowed.
  void OnKey(int key, int action) override;
  // The plane-widget data of the current member.
  twWidgetData* GetWidgetData() override;

  // Manipulator and selection-base hooks.
  void BeforeBuildMainList() override;
  void FitWidgetToBox(const twBox3f& box, int refit) override;
  void AfterBuildLists() override;
  void HideWidgetObjects() override;
  void OnWidgetDragStart() override;
  bool FinishWidgetEdit(float x, float y) override;

  bool IsStretchArmed() const { return stretchArmed; }

protected:
  // Only the tool's own stretch passes the plane filter unchanged.
  bool PassesSculptAsBuilt(const twTaskData* request) override;

  bool stretchArmed = false;
  twPlane3f referencePlanes[2];

private:
  // The analytic plane of long flag 0x27000 as floats; false, with nothing
  // made, when that id holds no plane.
  bool ReadCurrentPlane(twPlane3f& out);
  // The second member's plane-widget data becomes a copy of the first's.
  void CopyFirstMemberToSecond();
  void RequestStretch(const twPlane3f& current);

  std::unique_ptr<twShaderDataMultiPlaneWidget> multiRecord_;
  std::vector<std::unique_ptr<twShaderDataPlaneWidget>> memberRecords_;
  // The stretch request under way from this tool, for the plane filter.
  const twTaskData* ownStretch_ = nullptr;
};

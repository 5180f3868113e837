#pragma once
// twToolMeshAlign: brings one scan, the moving mesh, into the frame of a
// group of others, the fixed group, and then adds it to that group.
//
// The operator places markers in pairs, one on the moving mesh and one on
// a fixed mesh; a marker alignment fits the moving mesh onto the fixed
// markers (Horn's closed-form fit from three pairs on, from one or two the
// first pair's points and normals).  Or the tool drives the alignment
// task's passes (0x201C) from its periodic update, one pass on every tenth
// idle update, each on its own copy of the task's default record.  Finish
// commits the moving mesh, and every mesh registered with it alone, into
// the fixed group; abort undoes the registration links.
//
// Roles: tag 0 on the fixed group, 1 on the moving mesh, -1 elsewhere;
// long flag 0x20070 is 1 while the tool is current, so the shaders draw by
// tag.  Four views: the moving mesh alone (long flag 0x20077), the fixed
// group (0x20078) and both (0x20079, 0x2007A).
//
// Markers live in the marker manager, which no module of this system
// registers: without one no marker is created, found or deleted, and a
// marker alignment does nothing.

#include "twMat4.h"
#include "twToolMeshMarkerEditor.h"

#include <set>
#include <vector>

class twSurfaceMgr;
class twTaskDataAlignMesh;

class twToolMeshAlign : public twToolMeshMarkerEditor {
public:
  twToolMeshAlign();
  ~twToolMeshAlign() override;

  // twToolAdaptor's grid.
  int ButtonDownLeftPlain(twVec2f pos) override;
  int ButtonDownMiddle(twVec2f pos) override;
  int ButtonUpLeft(twVec2f pos) override;

  // The new marker joins the side it stands on, replacing that side's
  // unpaired marker; on any other object it is deleted (-1).
  int CreateMarkerAt(float x, float y) override;
  // Only the role views search, each its own side's markers.
  int FindMarkerAt(float x, float y) override;

  virtual void EnterViewLayout();
  virtual void LeaveViewLayout();
  virtual void DeleteAllMarkers();

  // twTool.
  bool Enter(bool sameGroup) override;
  void Exit(bool sameGroup) override;
  void Suspend() override {}
  bool OnTaskRequest(int taskId, twTaskData* data, bool wait) override;
  bool OnTaskDone(int taskId, twTaskData* data, int state) override;
  void OnUpdate() override;

  int GetMovingMesh() const { return movingMesh_; }
  const std::set<int>& GetFixedGroup() const { return fixedGroup_; }
  const std::vector<int>& GetFixedMarkers() const { return fixedMarkers_; }
  const std::vector<int>& GetMovingMarkers() const { return movingMarkers_; }

private:
  twSurfaceMgr* Meshes();
  std::vector<int> VisibleMeshes();
  bool IsLocked(int mesh);
  bool Registered(int mesh);
  void Hide(int mesh);
  void RefitView(int viewFlag);
  void RedrawViews(std::initializer_list<int> viewFlags, int mode);

  bool AssignRoles();
  bool ChooseRoles();
  bool AssignFirstRoles(const std::vector<int>& visible);
  void SettleRoles();
  void CommitPairing();
  void CancelPairing();
  bool AlignByMarkers();
  void SetAndApply(int mesh, const twXformf& xf);

  bool RequestAlign(twTaskDataAlignMesh* record, bool wait);
  bool RequestTreeUpdate(twTaskData* data);
  bool StartPass();
  void RequestMerge();

  std::vector<int> fixedMarkers_;
  std::vector<int> movingMarkers_;
  std::set<int> fixedGroup_;
  int movingMesh_ = -1;
  int lastMovingMesh_ = -1;
  bool refitPending_ = true;
  twMat4f startTransform_;
  int savedViewTypes_[4] = {-1, -1, -1, -1};
  // The operation that armed the passes (1 pairwise or 3 global): each
  // pass runs it on its own copy of the default record.
  int armedOperation_ = 1;
};

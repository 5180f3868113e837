#pragma once
// The mesh deletion task (0x200B), by the record's operation code:
//   0  the selected meshes (to the trash unless boolean flag 0x10002 asks
//      for them to be destroyed), their alignment links undone both ways;
//   1  the mesh or constrained mesh at meshIndex, trashed likewise; no mesh
//      there is no error;
//   2  the selected faces of every mesh of the record's target kind;
//   3  every face around a selected vertex;
//   5  quick delete: selected faces that form whole pieces go with their
//      vertices and holes, without repair (a mesh whose selection touches a
//      face that stays gets the repairing deletion of 2);
//   6  the selected constrained meshes, destroyed;
//   8  the selected faces of every constrained mesh;
//   10, 12  crop every mesh to the plane's ellipse / rectangle: a face goes
//      when none of its vertices lies inside, hidden faces never; a region
//      that nothing can be inside (extents that are no numbers or crossed,
//      an ellipse without positive half-axes) is refused with false;
//   14  the selected region replaced by a filled and smoothed patch, through
//      the face feature selection (0x2003), smoothing (0x200C) and, when a
//      module offers it, hole fill (0x201A) tasks; refused, with nothing
//      changed, when either of the first two is missing.  The small pieces
//      the cut leaves go from the meshes it cut, never from the others.
// Every run, whatever its code, ends by destroying the meshes left without
// a live vertex; code 4 is that end alone.  Unknown codes answer false.

#include "twFaceFunc.h"
#include "twMeshFunc.h"
#include "twPlane3f.h"
#include "twTaskAdaptor.h"

#include <map>
#include <set>
#include <vector>

class twDataBaseMgr;
class twSurfaceMgr;
class twTaskDataDeleteMeshImpl;

class twTaskDeleteMesh : public twTaskAdaptor {
public:
  static constexpr int kTaskId = 0x200B;
  static constexpr int kDestroyFlag = 0x10002;

  // Collects, per mesh index, the faces with no vertex inside the plane's
  // rectangle (mode 0) or ellipse (mode 1), measured in plane coordinates.
  class theFaceSelectOnPlaneFunc : public twFaceFunc {
  public:
    theFaceSelectOnPlaneFunc(const twPlane3f& plane, int mode) : plane_(plane), mode_(mode) {}
    void Apply(int face) override;
    const std::map<int, std::set<int>>& Outside() const { return outside_; }

  private:
    bool Inside(const twVec3f& p) const;

    twPlane3f plane_;
    int mode_;
    std::map<int, std::set<int>> outside_;
  };

  // Collects the index of every mesh the walk offers, in walk order.
  class theCollectMeshIndexFunc : public twMeshFunc {
  public:
    void Apply(int objectIndex) override { indices_.push_back(objectIndex); }
    const std::vector<int>& Indices() const { return indices_; }

  private:
    std::vector<int> indices_;
  };

  // A record made by its constructor, then filled from the default record.
  twTaskData* CreateTaskData() override;
  twTaskData* GetDefaultTaskData() override;
  // Every field after the record's type; both must be deletion records.
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override;
  bool Execute(twTaskData* data) override;

private:
  bool RunOperation(twTaskDataDeleteMeshImpl& record, twDataBaseMgr& database, twSurfaceMgr& meshes);
  void DeleteSelectedMeshes(twDataBaseMgr& database, twSurfaceMgr& meshes);
  void DeleteMesh(int index, twDataBaseMgr& database, twSurfaceMgr& meshes);
  bool DeleteSelectedFaces(const twTaskDataDeleteMeshImpl& record, twDataBaseMgr& database, twSurfaceMgr& meshes);
  void DeleteSelectedConstrainedMeshes(twSurfaceMgr& meshes);
  bool Crop(const twTaskDataDeleteMeshImpl& record, int mode, twSurfaceMgr& meshes);
  bool ReplaceRegion(twTaskDataDeleteMeshImpl& record, twDataBaseMgr& database, twSurfaceMgr& meshes);
  size_t DestroyEmptyMeshes(twSurfaceMgr& meshes);
  bool KeepInTrash();
};

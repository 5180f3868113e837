#pragma once
// The mesh copy task (0x2014): copies, cuts, offsets and translates
// meshes or their selected faces into new meshes, combines and welds
// meshes, separates them into their connected pieces, merges two scans and
// mirrors, mirror-merges, caps and shells them at a plane.

#include "twFaceFunc.h"
#include "twFaceIslands.h"
#include "twMeshFunc.h"
#include "twPlane3f.h"
#include "twPointFunc.h"
#include "twTaskAdaptor.h"

#include <vector>

class twPointSet;
class twSurfaceMgr;
class twTaskDataCopyMesh;
class twTriMesh;

class twTaskCopyMesh : public twTaskAdaptor {
public:
  static constexpr int kTaskId = 0x2014;

  // Numbers the connected pieces (faces joined through shared vertices) of
  // each walked mesh and, at the end of the mesh, copies every piece into a
  // new mesh of its own, pieces in the order their first face was met.
  class SearchIslandFunc : public twFaceFunc {
  public:
    int objectKind = 0x12000000;
    int islandCount = 0;
    // Face count of each island, by island number.
    std::vector<int> islandSizes;

    void Begin() override;
    void Apply(int face) override;
    void End() override;

  private:
    void CopyIsland(const std::vector<int>& faces);

    twFaceIslands islands_;
    // The number each island got when the walk first met it, -1 before.
    std::vector<int> numberOf_;
  };

  // Gives every walked face island number -1 (face attribute 14).
  class InitTempVarFunc : public twFaceFunc {
  public:
    void Begin() override;
    void Apply(int face) override;
  };

  // Drops the island numbers again.
  class FinishTempVarFunc : public twMeshFunc {
  public:
    void Apply(int objectIndex) override;
  };

  // Lists the used vertices inside an XY rectangle and, at the end, deletes
  // every face touching one of them and compacts the mesh.
  class theDeletePointInXYBoxFunc : public twPointFunc {
  public:
    float minX = 0.0f;
    float minY = 0.0f;
    float maxX = 0.0f;
    float maxY = 0.0f;
    std::vector<int> inside;

    bool Apply(int vertex) override;
    void End() override;
  };

  // A fresh record given the module's default record's values.
  twTaskData* CreateTaskData() override;
  twTaskData* GetDefaultTaskData() override;
  // Nothing is copied unless both records are twTaskDataCopyMesh records.
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override;
  bool Execute(twTaskData* data) override;

private:
  bool CopyIntoNewMesh(twSurfaceMgr* meshes, twTaskDataCopyMesh& record);
  bool PlaneOperation(twSurfaceMgr* meshes, twTaskDataCopyMesh& record);
  bool CombineMeshes(twSurfaceMgr* meshes, twTaskDataCopyMesh& record);
  bool MergeTwoMeshes(twSurfaceMgr* meshes, twTaskDataCopyMesh& record);
  bool MergeScans(twSurfaceMgr* meshes, twTaskDataCopyMesh& record);
  bool Separate(twSurfaceMgr* meshes, twTaskDataCopyMesh& record);
  struct CopyPlan {
    int pointMode = 0;
    int copyMaps = 1;
    int faceMode = 0;
    bool reattach = false;
    bool textures = true;
    float tolerance = 0.0f;
    float secondFactor = 0.0f;
  };
  // Fills a new mesh with the selection mode's vertices and faces.
  void FillNewMesh(twSurfaceMgr* meshes, twTaskDataCopyMesh& record, twTriMesh* mesh, const CopyPlan& plan,
                   bool planeOp);
  void ClearTextureSeams();
  twTriMesh* NewMesh(twSurfaceMgr* meshes, const twTaskDataCopyMesh& record, int& index);
  // A new texture-coordinate point set entered as set A (or B) of the mesh.
  twPointSet* NewTextureSet(twTriMesh* mesh, int kind, bool setB);
};

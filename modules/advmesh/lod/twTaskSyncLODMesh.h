#pragma once
// The level-of-detail synchronisation task (0x202E): edits are made on the
// highest resolution of a chain, and this task pushes them down level by
// level, so that every coarser level follows.  Subdivision keeps vertex
// indices and appends the new vertices, so vertex i of a level is vertex i
// of every finer one and values travel element by element.
//
// Operation 0 copies positions, colours and constrained points, then the
// texture coordinates; 1 the texture coordinates alone; 2 the texture of
// appearance slot 0 and the UV layers' transform mode and image.  The walk
// starts from every selected, visible mesh of the record's target kind.

#include "twMeshFunc.h"
#include "twTaskAdaptor.h"

class twTriMesh;

class twTaskSyncLODMesh : public twTaskAdaptor {
public:
  static constexpr int kTaskId = 0x202E;

  twTaskData* CreateTaskData() override;
  twTaskData* GetDefaultTaskData() override;
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override;
  bool Execute(twTaskData* data) override;

  // Walks the chain of the mesh it is applied to, top-down, handing each
  // (finer, coarser) pair to Copy.
  class theChainFunc : public twMeshFunc {
  public:
    void Apply(int objectIndex) override;

  protected:
    virtual void Copy(twTriMesh& source, twTriMesh& destination) = 0;
  };

  class theUpdateLowerResMeshPositionFunc : public theChainFunc {
  protected:
    void Copy(twTriMesh& source, twTriMesh& destination) override;
  };

  class theUpdateLowerResUVPositionFunc : public theChainFunc {
  public:
    // The texture-coordinate copy, shared with the position functor.
    static void CopyUV(twTriMesh& source, twTriMesh& destination);

  protected:
    void Copy(twTriMesh& source, twTriMesh& destination) override;
  };

  class theUpdateLowerAppearanceFunc : public theChainFunc {
  protected:
    void Copy(twTriMesh& source, twTriMesh& destination) override;
  };
};

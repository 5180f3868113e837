#pragma once
// The tag editor task (task 12): element flags of vertices and faces
// (locked, hidden, texture seam), whole meshes and point sets locked,
// texture-seam faces and edges, the morphing source and target, and the
// 64-bit layer bits of attribute 8.  The record's tag kind chooses one
// functor, its operation code the walk that applies it (the table is in
// twTaskDataTagEditor.h).
//
// Execute answers true for every tag kind and operation code, known or
// not; false only for a record of another class, a task without its
// application, or a walk that ran out of memory.  The traversal filters of the mesh and point-set managers
// stay as Execute set them.

#include "twTaskAdaptor.h"

class twTaskDataTagEditor;

class twTaskTagEditor : public twTaskAdaptor {
public:
  static constexpr int kTaskId = 0xC;

  // A fresh record filled from the module's default record.
  twTaskData* CreateTaskData() override;
  twTaskData* GetDefaultTaskData() override;
  // The header after the reference count and every field; both records
  // must be tag-editor records, otherwise nothing is copied.
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override;
  bool Execute(twTaskData* data) override;

private:
  // Vertex and face functors of the element flags.
  class theTagPointFunc;
  class theTagFaceFunc;
  class theLockFaceAndPointFunc;
  class theInverseLockFaceAndPointFunc;
  class theHideFaceAndPointFunc;
  class theInverseHideFaceAndPointFunc;
  class theTagSeamFaceFunc;
  // Whole objects.
  class theLockMeshFunc;
  class theLockCloudFunc;
  class theSetTextureSeamEdgeFunc;
  // Layer bits.
  class theSetFaceSelectionToPointFlagFunc;
  class theSetFaceSelectionFlagFunc;
  class theClearPointFlagFunc;
  class theClearFaceFlagFunc;

  struct Functors;
  static Functors MakeFunctors(int tagKind, int parameter);
  bool SetLayerBits(twTaskDataTagEditor& record);
};

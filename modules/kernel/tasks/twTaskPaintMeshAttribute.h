#pragma once
// The paint task (0x2011), the engine of the mesh brushes: writes a value
// into a per-vertex or per-face attribute of the meshes a brush step
// reaches.  The operation code chooses the vertices and faces:
//
//   0  every unlocked vertex of every visible mesh (with progress)
//   1  every unlocked vertex of the selected meshes (with progress)
//   2  the selected vertices that are not locked
//   3  the unlocked vertices of the selected faces; face targets paint the
//      selected faces that are not locked
//   4  every unlocked vertex of the mesh at the record's mesh index
//
// The paint mode (long flag 0x24000) and the record's paint target choose
// what is written (see the painter table in the source).  Paint mode 10 is
// the clone brush, whatever the operation code: it copies the colours seen
// around one screen position onto the vertices under the brush at another,
// picking each through the triangle-info task (0x2000).
//
// Hole rims are locked for the step unless the record says otherwise, so
// their vertices keep their values; afterwards only the locks the step set
// are taken off again.
//
// Execute answers false for a record of another class, an operation code
// outside 0-4 and, in the clone mode, a view without a mesh pick picture;
// true otherwise.  Nothing it meets is thrown past it.

#include "twTaskAdaptor.h"

class twTaskDataPaintMeshAttribute;

class twTaskPaintMeshAttribute : public twTaskAdaptor {
public:
  static constexpr int kTaskId = 0x2011;

  // A record with the constructor's defaults, not the default record's.
  twTaskData* CreateTaskData() override;
  twTaskData* GetDefaultTaskData() override;
  // Both must be paint records, otherwise nothing is copied.
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override;
  bool Execute(twTaskData* data) override;

private:
  bool Paint(const twTaskDataPaintMeshAttribute& record);
  bool Clone(const twTaskDataPaintMeshAttribute& record);
};

#pragma once
// The field-backup task (task 1): the undo backup of whatever an interactive
// tool edits.  The tool manager runs it with one of four operation codes of
// the tool's backup mode (back up when the tool is pushed, commit, restore
// on undo, discard when the tool is popped):
//
//   27-30  point sets the tool deleted: the point-set manager's trash
//   31-34  meshes the tool deleted: the mesh manager's trash
//   51-54  point clouds copied into their paging files
//   55-58  mesh geometry: positions, normals, element counts and free lists
//   59-62  meshes copied into their paging files
//   63-66  vertex colours of the meshes
//
// Any other code is a direct field operation on every walked mesh with the
// record's attribute id (see MeshFieldsFunc in the source).  The backups
// themselves live in the objects and managers; the task keeps no state.
//
// Execute answers what the operation achieved: false for a record of
// another class, a scope the walks do not know, a manager the operation
// needs that is not registered or that reports a failure, or an object that
// could not be written to or read back from its paging file.  Walks that
// find no object have nothing to do and succeed.  While boolean flag
// 0x10002 is on every operation is suspended and answers true.

#include "twTaskAdaptor.h"

class twTaskBackupField : public twTaskAdaptor {
public:
  static constexpr int kTaskId = 1;
  static constexpr int kSuspendFlag = 0x10002;

  // A fresh record filled from the module's default record.
  twTaskData* CreateTaskData() override;
  twTaskData* GetDefaultTaskData() override;
  // The header after the reference count and every field of the record;
  // both must be backup records, otherwise nothing is copied.
  void CopyTaskData(const twTaskData* source, twTaskData* destination) override;
  bool Execute(twTaskData* data) override;
};

#pragma once
// The record of the kernel's tree-update task (task 6): one edit of a
// single object of the scene tree, or of a whole kind of objects, which the
// tool manager carries out before the request reaches the current tool.
//
// Operations: 0 select, 1 unselect, 2 lock, 3 unlock, 4 rename, 5 annotate,
// 9 delete, 10 show the object, 11 show all, 12 show all meshes, 13 show
// all point sets, 14 show all curves, 17 hide the object, 18 hide all, 19
// hide all meshes, 20 hide all point sets, 21 hide all curves; other codes
// do nothing.

#include "twTaskData.h"

class twTaskDataTreeUpdate : public twTaskData {
public:
  static constexpr int kTaskId = 6;

  twTaskDataTreeUpdate() { targetKind = -1; }

  int32_t operation = 0;
  // Copied with the record; no operation reads it.
  wchar_t text1[1024] = {};
  // The new name (4) or annotation (5), zero-terminated.
  wchar_t text[1024] = {};
  // High byte the object manager's type code, low 24 bits the object index.
  int32_t objectId = 0;
};

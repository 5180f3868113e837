#pragma once
// The record of the patch map creator task (0x6004), which no module of
// this system registers: images made from the NURBS patches (texture,
// displacement, normal, bump, signed and unsigned error) written as
// <folder>/<base name>...  The requester sets run mode 1: the maps are
// made on the worker thread from a copy.  The texts are UTF-16, each array
// holding its terminating zero.

#include "twTaskData.h"

#include <cstdint>

class twTaskDataPatchMapCreator : public twTaskData {
public:
  static constexpr int kTaskId = 0x6004;
  static constexpr int kFolderUnits = 1024;
  static constexpr int kNameUnits = 256;

  twTaskDataPatchMapCreator() { targetKind = 0x14000000; }

  bool texture = true;
  bool displacement = false;
  bool normal = false;
  bool bump = false;
  bool signedError = false;
  bool unsignedError = false;
  bool dump = false;
  int32_t width = 1024;
  int32_t height = 1024;
  char16_t outputFolder[kFolderUnits] = {};
  char16_t baseName[kNameUnits] = {};
};

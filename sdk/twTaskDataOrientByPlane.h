#pragma once
// The record of the orient-by-plane task (0x2022): the selected meshes are
// moved so that `plane` becomes the xy plane through the origin, u along x
// and v along y.  The task rewrites `plane` as it is after the move and
// stores the map it applied in `transform`.  The record reads no operation
// code.

#include "twMat4.h"
#include "twPlane3f.h"
#include "twTaskData.h"

#include <cstdint>

class twTaskDataOrientByPlane : public twTaskData {
public:
  static constexpr int kTaskId = 0x2022;

  twTaskDataOrientByPlane() { targetKind = -1; }

  twPlane3f plane;
  // Row-major, translation in elements 3, 7 and 11.
  twMat4f transform;
  int32_t reserved = 1;
};

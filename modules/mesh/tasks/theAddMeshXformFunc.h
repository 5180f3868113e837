#pragma once
// Composes a matrix into each walked mesh's transform under a frame key so
// that it acts after the transform already there: the matrix is a change
// seen from the world (a drag step of a widget, a task's offset), made to
// the mesh as it is shown.  The manipulators and the transform tasks apply
// the result with theApplyMeshXformFunc.

#include "twMeshFunc.h"
#include "twXformf.h"

class theAddMeshXformFunc : public twMeshFunc {
public:
  theAddMeshXformFunc(int key, const twXformf& matrix) : key_(key), matrix_(matrix) {}
  void Apply(int objectIndex) override;

private:
  int key_;
  twXformf matrix_;
};

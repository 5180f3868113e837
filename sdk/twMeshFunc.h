#pragma once
// A functor applied to whole meshes by the mesh manager's walk, after it has
// written the fields (application, manager and the current mesh).

#include "twMeshFunctorFields.h"

class twMeshFunc : public twMeshFunctorFields {
public:
  virtual void Apply(int objectIndex) = 0;
  virtual ~twMeshFunc() = default;
};

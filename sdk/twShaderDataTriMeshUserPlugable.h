#pragma once
// Meshes drawn by functors of the caller's own, through the ordinary render
// pipeline: the user-pluggable mesh shader hands each functor that is set
// to the mesh manager's walk over every triangle mesh (type code
// 0x12000000), faces first, then vertices, then hole ids.  The functors
// belong to the caller, who keeps them alive until the draw has returned;
// a null functor skips its walk.  The modes are traversal modes of the
// mesh walks.  Pointers are pointer-sized here: no size is stated.

#include "twShaderData.h"

#include <cstdint>

class twFaceFunc;
class twPointFunc;

class twShaderDataTriMeshUserPlugable : public twShaderData {
public:
  static constexpr int kShaderId = 0x30006;
  twShaderDataTriMeshUserPlugable() : twShaderData(kShaderId) {}

  int32_t faceMode = 0;
  int32_t pointMode = 0;
  int32_t holeMode = 0;
  twFaceFunc* faceFunc = nullptr;
  twPointFunc* pointFunc = nullptr;
  twFaceFunc* holeFunc = nullptr;
};

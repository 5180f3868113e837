#pragma once
// The mesh shader of functors supplied by the caller (shader id 0x30006,
// render record twShaderDataTriMeshUserPlugable): it draws nothing of its
// own and changes no GL state; the functors set and restore what they need
// in their Begin and End.  It sets no traversal filter either: the walks
// admit the meshes the mesh manager's current filter admits.

#include "twShaderAdaptor.h"

class twTriMeshUserPlugable : public twShaderAdaptor {
public:
  static constexpr int kShaderId = 0x30006;

  void Draw(twShaderData* data, int flags) override;
};

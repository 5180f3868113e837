#pragma once
// The level-of-detail chain a mesh belongs to, read from the meshes' level
// links (twTriMesh::GetIntA names the next lower resolution, GetIntB the
// next higher one, -1 none).  The synchronisation task and the indexed
// grid of the quick level of detail walk chains through here, and so does
// map baking.
//
// Links come from model files, so they may name a mesh that is gone or
// lead back to a mesh already on the walk: the walk ends at either.

#include <vector>

class twSurfaceMgr;

class twLODChain {
public:
  // The mesh indices of the chain through `meshIndex`, the highest
  // resolution first and the base last; empty for a mesh without links
  // or an index without a mesh.
  static std::vector<int> TopDown(twSurfaceMgr& meshes, int meshIndex);
};

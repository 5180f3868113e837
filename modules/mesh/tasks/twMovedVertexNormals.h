#pragma once
// Brings a mesh's normals and bounding box up to date after some of its
// vertices moved.  The mesh's local update recomputes only the listed
// vertices' normals, from the faces at them, and leaves the stored face
// normals alone; here the faces at the moved vertices get new face normals
// and every vertex of those faces (the moved ones and their ring) a new
// vertex normal, and the box grows to hold the moved vertices.  Past a
// share of the mesh the full update is cheaper: the box is measured again
// and the normals are recomputed, deleting no vertex.

#include <vector>

class twTriMesh;

class twMovedVertexNormals {
public:
  // `moved` may hold repeats and any order; it is sorted in place, and
  // indices outside the vertex set are dropped from it.
  static void Refresh(twTriMesh& mesh, std::vector<int>& moved);
};

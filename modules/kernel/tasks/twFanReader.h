#pragma once
// The fans of many vertices in a row, for a task that edits nothing while it
// asks (a selection brush, a rectangle over the whole view).  On the
// kernel's own mesh they are read straight from its arrays, looked up once
// rather than once per vertex; a fan the arrays cannot close goes to the
// mesh's own query, which repairs it and so moves the arrays: the reader
// then looks them up anew.  Any other mesh is asked vertex by vertex.
//
// The lists answered are the mesh's (GetVertexNeighbours, GetVertexFaces),
// valid until the next call.

#include "twMeshNeighbourhood.h"

#include <cstdint>
#include <optional>
#include <vector>

class twTriMesh;
class twTriMeshImpl;

class twFanReader {
public:
  explicit twFanReader(twTriMesh* mesh);

  const std::vector<int>& Neighbours(int vertex);
  // Faces, and hole ids (negative) on a boundary.
  const std::vector<int>& Faces(int vertex);
  // The live faces with a corner among the vertices, ascending, by one pass
  // over the faces.
  std::vector<int> FacesTouching(const std::vector<int>& vertices);
  // Whether a fan went to the mesh's own query, which may have repaired
  // the topology (and moved elements).
  bool AskedMesh() const { return askedMesh_; }

private:
  using ArrayRead = bool (twMeshNeighbourhood::FanReader::*)(int, std::vector<int>&) const;
  using MeshQuery = const std::vector<int>& (twTriMesh::*)(int);
  // From the arrays, or from the mesh (which repairs) when they cannot tell.
  const std::vector<int>& Read(int vertex, ArrayRead fromArrays, MeshQuery fromMesh);
  void Renew();

  twTriMesh* mesh_;
  twTriMeshImpl* impl_;
  std::optional<twMeshNeighbourhood::FanReader> reader_;
  std::vector<int> list_;
  bool askedMesh_ = false;
};

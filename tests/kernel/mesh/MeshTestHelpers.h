#pragma once
// Small readers of a mesh's state that several mesh tests share: a grid's
// vertex numbers, positions, edges and the ids of the holes.

#include "twPointSet.h"
#include "twTriMeshImpl.h"
#include "twTriSet.h"
#include "twTriSetImpl.h"
#include "twVec3.h"

#include <climits>
#include <vector>

// Hole ids count up from here, in the order the holes are first met.
inline constexpr int kFirstHole = INT_MIN;

// MeshShapes::Grid(n): the vertex at (x, y).
inline int GridVertex(int n, int x, int y) { return y * (n + 1) + x; }

inline twVec3f Position(twTriMeshImpl& mesh, int v) { return *mesh.VertexSet()->GetPoint(v); }

inline bool HasEdge(twTriMeshImpl& mesh, int a, int b)
{
  int faces[2];
  return mesh.FindEdgeFaces(a, b, faces);
}

// In the face set's own order.
inline std::vector<int> HoleIds(twTriSet& faces)
{
  std::vector<int> ids;
  int id = 0;
  for (faces.GetFirstHoleId(&id); id != faces.GetHoleEndId(); faces.GetNextHoleId(&id))
    ids.push_back(id);
  return ids;
}

inline std::vector<int> HoleIds(twTriMeshImpl& mesh) { return HoleIds(*mesh.FaceSet()); }

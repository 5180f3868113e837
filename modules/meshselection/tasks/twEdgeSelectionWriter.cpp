/*
 * Edits a mesh's edge selection through a copy taken at construction, against which Set decides
 * what has to change. Set updates mesh and copy together, since a copy left behind would misjudge
 * later calls. IsMeshEdge stands apart from that state and checks a vertex pair before a walk
 * starts from it.
 */
#include "twEdgeSelectionWriter.h"

#include "twPointSet.h"
#include "twTriMesh.h"

#include <algorithm>

twEdgeSelectionWriter::twEdgeSelectionWriter(twTriMesh& mesh) : mesh_(mesh) { mesh_.GetSelectedEdges(selected_); }

void twEdgeSelectionWriter::Set(int a, int b, bool select)
{
  const twEdgeKey given = twEdgeKey::AsGiven(a, b);
  const twEdgeKey reversed = twEdgeKey::AsGiven(b, a);
  if (select) {
    if (selected_.count(given) || selected_.count(reversed))
      return;
    mesh_.AddSelectedEdge(a, b);
    selected_.insert(given);
    return;
  }
  for (const twEdgeKey& key : {given, reversed})
    if (selected_.erase(key))
      mesh_.RemoveSelectedEdge(key.lo, key.hi);
}

bool twEdgeSelectionWriter::IsMeshEdge(twTriMesh& mesh, int a, int b)
{
  twPointSet* vertices = mesh.GetPointSetSlot(0);
  if (!vertices || a == b || a < 0 || b < 0)
    return false;
  const int count = vertices->GetNumElements();
  // The range tests come first, so IsElementUsed is asked only about indices within the set.
  if (a >= count || b >= count || !vertices->IsElementUsed(a) || !vertices->IsElementUsed(b))
    return false;
  int sides[2];
  if (mesh.FindEdgeFaces(a, b, sides))
    return true;
  // A boundary edge may have no hole recorded on its open side.
  const std::vector<int>& ring = mesh.GetVertexNeighbours(a);
  return std::find(ring.begin(), ring.end(), b) != ring.end();
}

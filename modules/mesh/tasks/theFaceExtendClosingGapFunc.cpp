/*
 * Walks a hole's rim as a closed loop and joins each edge to its copy, found through vertex
 * attribute 12, which must already be filled for every rim vertex.
 */
#include "theFaceExtendClosingGapFunc.h"

#include "twHole.h"
#include "twPointSet.h"
#include "twTriMesh.h"
#include "twTriSet.h"

#include <vector>

void theFaceExtendClosingGapFunc::Apply(int hole)
{
  if (!faceSet || !vertexSet || !mesh)
    return;
  const twHole* record = faceSet->GetHole(hole);
  if (!record || record->vertices.empty())
    return;
  // The hole record goes with the band; copy the loop before touching it.
  const std::vector<int> loop(record->vertices.begin(), record->vertices.end());
  const size_t m = loop.size();
  const auto copyOf = [&](int v) { return static_cast<int>(vertexSet->GetAttr12Value(v)); };
  for (size_t k = 0; k < m; ++k) {
    const int b = loop[k];
    // The modulo closes the loop. For an edge 5 to 7 with copies 15 and 17, the triangles are (5,
    // 7, 17) and (5, 17, 15), sharing the diagonal 5 to 17.
    const int c = loop[(k + 1) % m];
    triple_[0] = b;
    triple_[1] = c;
    triple_[2] = copyOf(c);
    faceSet->SetFaceVertices(faceSet->AddElement(), triple_);
    triple_[1] = copyOf(c);
    triple_[2] = copyOf(b);
    faceSet->SetFaceVertices(faceSet->AddElement(), triple_);
  }
  mesh->DeleteHole(hole);
}

/*
 * Apply only gathers face ids and End deletes them, so the hole records stay as they are during
 * the walk. The set merges faces reached from several vertices or holes.
 */
#include "twDeleteHoleEdgePointFunc.h"

#include "twHole.h"
#include "twPointSet.h"
#include "twTriMesh.h"
#include "twTriSet.h"

void twDeleteHoleEdgePointFunc::Begin() { faces_.clear(); }

void twDeleteHoleEdgePointFunc::Apply(int hole)
{
  const twHole* record = faceSet && mesh && vertexSet ? faceSet->GetHole(hole) : nullptr;
  if (!record)
    return;
  std::set<int> vertices;
  for (const int v : record->vertices)
    if (vertexSet->IsElementUsed(v))
      vertices.insert(v);
  if (rings_ > 0)
    mesh->GrowVertexSet(vertices, rings_);
  // Negative entries around a vertex are not faces and are left out.
  for (const int v : vertices)
    for (const int f : mesh->GetVertexFaces(v))
      if (f >= 0)
        faces_.insert(f);
}

void twDeleteHoleEdgePointFunc::End()
{
  if (!faceSet || !mesh)
    return;
  faceSet->ClearHoleSelection();
  if (!faces_.empty()) {
    mesh->DeleteFaces(faces_, nullptr, nullptr, false);
    mesh->Compact(false);
  }
  faces_.clear();
}

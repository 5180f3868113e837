/*
 * Fills one mesh's edge entry: Begin initialises the decimator for the mesh and picks the entry
 * that Apply then adds edges to.
 */
#include "twCreateEdgeInfo.h"

#include "twEdgeUodateDecimatorBase.h"
#include "twTriMesh.h"

void twCreateEdgeInfo::Begin()
{
  decimator_->app = app;
  decimator_->Init(mesh);
  // Without a mesh the entry is null, and Apply creates nothing.
  entry_ = mesh ? &(*edges_)[mesh->GetIndex()] : nullptr;
}

bool twCreateEdgeInfo::Apply(int vertex)
{
  if (!mesh || !entry_)
    return true;
  const std::vector<int> ring = mesh->GetVertexNeighbours(vertex);
  for (const int n : ring)
    if (n > vertex)
      decimator_->CreateEdge(*entry_, vertex, n);
  return true;
}

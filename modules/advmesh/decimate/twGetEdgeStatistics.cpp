/*
 * Points the decimator at the walked mesh, then passes it each neighbour pair once, leaving the
 * decimator to decide which lengths count.
 */
#include "twGetEdgeStatistics.h"

#include "twEdgeUodateDecimatorBase.h"
#include "twTriMesh.h"

void twGetEdgeStatistics::Begin()
{
  decimator_->app = app;
  decimator_->Init(mesh);
}

bool twGetEdgeStatistics::Apply(int vertex)
{
  if (!mesh)
    return true;
  const std::vector<int> ring = mesh->GetVertexNeighbours(vertex);
  for (const int n : ring)
    if (n > vertex)
      decimator_->AddLength(lengths, vertex, n);
  return true;
}

#include "theCollectEmptyMeshFunc.h"

#include "twPointSet.h"

void theCollectEmptyMeshFunc::Apply(int objectIndex)
{
  // A mesh without a vertex set at all is not judged: nothing says it
  // lost its vertices.
  if (vertexSet && vertexSet->GetNumLiveElements() == 0)
    empty_.push_back(objectIndex);
}

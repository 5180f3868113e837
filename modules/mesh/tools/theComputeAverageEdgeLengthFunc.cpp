#include "theComputeAverageEdgeLengthFunc.h"

#include "twAlignmentField.h"
#include "twTriMesh.h"

void theComputeAverageEdgeLengthFunc::Apply(int /*objectIndex*/)
{
  // A mesh keeps its mean edge length as its alignment tolerance, computed
  // on first use.
  // A mesh without one adds nothing and must not count: it would pull the
  // mean towards zero.
  if (auto* field = dynamic_cast<twAlignmentField*>(mesh)) {
    sum += field->GetTolerance();
    ++meshes;
  }
}

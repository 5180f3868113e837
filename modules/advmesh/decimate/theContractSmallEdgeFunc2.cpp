/*
 * Derives the length limit from the mesh in Begin, then lets the base class contract edges until
 * the live face count is below the target.
 */
#include "theContractSmallEdgeFunc2.h"

#include "twAlignmentField.h"
#include "twFaceTargets.h"
#include "twTriMesh.h"
#include "twTriSet.h"

void theContractSmallEdgeFunc2::Begin()
{
  target_ = targets_ ? targets_->For(mesh) : 0;
  double mean = 0.0;
  // A mesh that is no twAlignmentField keeps a mean of 0, hence a limit of 0, and no edge is
  // contracted. With a mean of 2 and a tolerance of 0.12 the squared limit is 0.0576.
  if (auto* field = dynamic_cast<twAlignmentField*>(mesh))
    mean = field->GetTolerance();
  const double limit = mean * relativeTolerance_;
  squaredLengthLimit_ = limit * limit;
}

bool theContractSmallEdgeFunc2::BelowTarget()
{
  twTriSet* faces = mesh ? mesh->GetTriSet() : nullptr;
  return !faces || faces->GetNumLiveElements() < target_;
}

bool theContractSmallEdgeFunc2::ProcessAll(int /*value*/) { return BelowTarget(); }

bool theContractSmallEdgeFunc2::Apply(int vertex)
{
  if (BelowTarget())
    return true;
  return theContractSmallEdgeFunc::Apply(vertex);
}

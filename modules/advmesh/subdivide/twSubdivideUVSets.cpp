/*
 * Gives the subdivision one interface to both UV sets, choosing the attribute numbers by set
 * index. Fetch has to come first: it binds the faces and keeps a set's points only when its UV and
 * corner attributes both exist. UV and Corners answer (0, 0) and -1 for missing values, while
 * Blend expects a set that Has accepts.
 */
#include "twSubdivideUVSets.h"

#include "twPointSet.h"
#include "twTriMesh.h"
#include "twTriSet.h"

void twSubdivideUVSets::Fetch(twTriMesh* mesh, twTriSet* faces)
{
  faces_ = faces;
  twPointSet* sets[kSets] = {mesh ? mesh->GetExtraPointSetA() : nullptr, mesh ? mesh->GetExtraPointSetB() : nullptr};
  for (int s = 0; s < kSets; ++s) {
    const bool usable = sets[s] && faces && faces->HasAttribute(kFaceAttr[s]) && sets[s]->HasAttribute(kUVAttr[s]);
    points_[s] = usable ? sets[s] : nullptr;
  }
}

twVec2f twSubdivideUVSets::UV(int set, int point) const
{
  if (!points_[set] || point < 0 || point >= points_[set]->GetNumElements())
    return twVec2f(0.0f, 0.0f);
  const auto* uv = static_cast<const twVec2f*>(points_[set]->GetAttributeElement(kUVAttr[set], point));
  return uv ? *uv : twVec2f(0.0f, 0.0f);
}

twLong3 twSubdivideUVSets::Corners(int set, int face) const
{
  const twLong3* corners = faces_->GetValueLong3(kFaceAttr[set], face);
  return corners ? *corners : twLong3{{-1, -1, -1}};
}

void twSubdivideUVSets::SetCorners(int set, int face, const twLong3& corners) const
{
  faces_->SetValueLong3(kFaceAttr[set], face, corners);
}

// Every source is checked before the element is added, so a corner of -1 makes the call return -1
// without leaving a stray point behind.
int twSubdivideUVSets::Blend(int set, int count, const int* sources, const float* weights) const
{
  twPointSet* points = points_[set];
  for (int k = 0; k < count; ++k)
    if (sources[k] < 0 || sources[k] >= points->GetNumElements())
      return -1;
  const int q = points->AddElement();
  points->BlendAttributes(q, count, sources, weights);
  return q;
}

#include "theLaplacianSmoothFunc.h"

#include "twAttributeIds.h"
#include "twPointSet.h"
#include "twTriMesh.h"
#include "twVec3.h"

#include <vector>

using twVertexAttr::kPositions;

void theLaplacianSmoothFunc::Begin()
{
  positions_ = vertexSet && vertexSet->HasAttribute(kPositions) ? vertexSet->GetAttributeArrayVec3f(kPositions)
                                                                 : nullptr;
  allowed_ = nullptr;
  if (restricted_) {
    const auto it = restrictions_.find(mesh);
    allowed_ = it == restrictions_.end() ? nullptr : &it->second;
  }
}

bool theLaplacianSmoothFunc::ProcessAll(int)
{
  // A restricted walk over a mesh it was given nothing for has nothing to
  // move either.
  return !positions_ || !mesh || (restricted_ && !allowed_);
}

bool theLaplacianSmoothFunc::Apply(int vertex)
{
  if (allowed_ && !allowed_->count(vertex))
    return true;
  // Copied: the walk and the next query share the mesh's ring buffer.
  const std::vector<int> ring = mesh->GetVertexNeighbours(vertex);
  if (ring.empty())
    return true;
  double sum[3] = {0.0, 0.0, 0.0};
  for (const int w : ring) {
    const twVec3f& q = positions_[w];
    sum[0] += q.x;
    sum[1] += q.y;
    sum[2] += q.z;
  }
  const double scale = 1.0 / static_cast<double>(ring.size());
  // Through the setter, which keeps the set's box and point search in step.
  const twVec3f mean(static_cast<float>(sum[0] * scale), static_cast<float>(sum[1] * scale),
                     static_cast<float>(sum[2] * scale));
  vertexSet->SetPointV(vertex, &mean);
  moved_.push_back(vertex);
  return true;
}

void theLaplacianSmoothFunc::End()
{
  // Moved vertices would otherwise keep the normals of where they were.
  if (mesh && !moved_.empty())
    mesh->UpdateNormalsAtVertices(moved_);
  moved_.clear();
}

void theLaplacianSmoothFunc::RestrictTo(const twTriMesh* restrictedMesh, std::set<int> vertices)
{
  restricted_ = true;
  restrictions_[restrictedMesh] = std::move(vertices);
}

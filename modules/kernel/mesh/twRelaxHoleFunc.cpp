#include "twRelaxHoleFunc.h"

#include "twHole.h"
#include "twPointSet.h"
#include "twTriMesh.h"
#include "twTriSet.h"
#include "twVec3.h"

#include <vector>

namespace {

twVec3f Blend(const twVec3f& before, const twVec3f& at, const twVec3f& after)
{
  return before * 0.25f + at * 0.5f + after * 0.25f;
}

}  // namespace

void twRelaxHoleFunc::Apply(int hole)
{
  if (!faceSet || !vertexSet)
    return;
  const twHole* record = faceSet->GetHole(hole);
  if (!record)
    return;
  const std::vector<int> loop(record->vertices.begin(), record->vertices.end());
  const int n = static_cast<int>(loop.size());
  const int count = vertexSet->GetNumElements();
  if (n < 3)
    return;
  for (const int v : loop)
    if (v < 0 || v >= count || !vertexSet->IsElementUsed(v))
      return;

  std::vector<twVec3f> p(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i)
    p[i] = *vertexSet->GetPoint(loop[i]);
  // In place, front to back: each vertex sees its predecessor's new
  // position.  The two ends, whose list neighbours wrap, come last.
  for (int i = 1; i + 1 < n; ++i)
    p[i] = Blend(p[i - 1], p[i], p[i + 1]);
  p[0] = Blend(p[n - 1], p[0], p[1]);
  p[n - 1] = Blend(p[n - 2], p[n - 1], p[0]);

  for (int i = 0; i < n; ++i) {
    vertexSet->SetPointV(loop[i], &p[i]);
    ProjectVertexToConstraint(loop[i]);
  }
  // The faces along the boundary turned with it.
  if (mesh)
    mesh->UpdateNormalsAtVertices(loop);
}

/*
 * Begin prepares the vertex set, then Apply extends it by one copy per call, so Begin has to run
 * before each pass.
 */
#include "thePointExtendFunc.h"

#include "twPointSet.h"
#include "twTriMesh.h"

namespace {

constexpr int kLinkAttribute = 12;

}  // namespace

void thePointExtendFunc::Begin()
{
  // Copies from an earlier pass count as ordinary vertices in this one, so their indices are
  // forgotten here.
  made_.clear();
  if (!vertexSet)
    return;
  if (mesh && !vertexSet->HasNormals(0))
    mesh->UpdateNormals(false, false, false);
  vertexSet->CreateAttribute(kLinkAttribute);
  if (mesh)
    touched.insert(mesh);
}

bool thePointExtendFunc::Apply(int vertex)
{
  if (!vertexSet || made_.count(vertex))
    return true;
  const int copy = vertexSet->AddElement();
  made_.insert(copy);
  vertexSet->SetAttr12Value(vertex, static_cast<uint32_t>(copy));
  const twVec3f normal = vertexSet->GetNormal(vertex, 0);
  const twVec3f moved = *vertexSet->GetPoint(vertex) + normal * distance;
  vertexSet->SetPointV(copy, &moved);
  return true;
}

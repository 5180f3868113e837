/*
 * Copies stored tentacle ends into the vertex positions, with a sampled colour where possible, and
 * leaves mesh-wide upkeep to End. Apply only notes in moved_ that something changed, so the box is
 * measured once per pass.
 */
#include "theUpdateMeshFromTentacleFunc.h"

#include "theRelaxhMeshOnTargetBaseFunc.h"
#include "twDataBaseMgr.h"
#include "twPointSet.h"
#include "twTriMesh.h"

#include <cstring>

theUpdateMeshFromTentacleFunc::theUpdateMeshFromTentacleFunc(bool colours) : colours_(colours) {}

void theUpdateMeshFromTentacleFunc::Begin()
{
  theUpdateBaseFunc::Begin();
  // Colours go only into an array the mesh already has; none is created here.
  hasColours_ = colours_ && database_ && vertexSet && vertexSet->HasAttribute(kColours);
  moved_ = false;
}

bool theUpdateMeshFromTentacleFunc::Apply(int i)
{
  const ConstrainedPointEx& t = tentacles_[i];
  if (t.point.kind == theRelaxhMeshOnTargetBaseFunc::kUnattached)
    return true;
  const twVec3f end(t.position[0], t.position[1], t.position[2]);
  vertexSet->SetPointV(i, &end);
  moved_ = true;
  if (hasColours_) {
    unsigned char rgba[4];
    if (database_->GetSurfacePointColor(&t.point, rgba, 0, 0)) {
      TData32 colour;
      static_assert(sizeof(colour) == sizeof(rgba));
      std::memcpy(&colour, rgba, sizeof(rgba));
      vertexSet->SetColour(i, &colour);
    }
  }
  return true;
}

void theUpdateMeshFromTentacleFunc::End()
{
  // ProcessAll does not keep End from running, so a skipped mesh is left here.
  if (!tentacles_ || !mesh)
    return;
  // The box is measured again: the vertices may have gone anywhere.
  if (moved_)
    mesh->ResetBoundingBox();
  mesh->UpdateNormals(true, true, true);
}

#include "twTaskMeshNonLinearXform.h"

#include "twApp.h"
#include "twMeshTaskServices.h"
#include "twMovedVertexNormals.h"
#include "twNonLinearAxisMap.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskDataCopy.h"
#include "twTaskDataMeshNonLinearXform.h"
#include "twTriMesh.h"

#include <vector>

namespace {

// Built when the module is loaded; requesters edit it in place, so every
// later request starts from its values.
twTaskDataMeshNonLinearXform g_meshNonLinearXformDefaults;

void Deform(twTriMesh& mesh, const twNonLinearAxisMap& map)
{
  twPointSet* vertices = mesh.GetPointSetSlot(0);
  if (!vertices)
    return;
  std::vector<int> moved;
  const int count = vertices->GetNumElements();
  int i = 0;
  for (vertices->GetFirstElement(i); i < count; vertices->GetNextElement(i)) {
    twVec3f to;
    if (!map.Map(*vertices->GetPoint(i), to))
      continue;
    vertices->SetPointV(i, &to);
    moved.push_back(i);
  }
  // Nearly every vertex moves as a rule: this is the full update then.
  twMovedVertexNormals::Refresh(mesh, moved);
}

}  // namespace

twTaskData* twTaskMeshNonLinearXform::CreateTaskData()
{
  // A record with the defaults, not a copy of the default record.
  return new twTaskDataMeshNonLinearXform;
}

twTaskData* twTaskMeshNonLinearXform::GetDefaultTaskData() { return &g_meshNonLinearXformDefaults; }

void twTaskMeshNonLinearXform::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  twCopyTaskData<twTaskDataMeshNonLinearXform>(source, destination);
}

bool twTaskMeshNonLinearXform::Execute(twTaskData* data)
{
  auto* record = dynamic_cast<twTaskDataMeshNonLinearXform*>(data);
  if (!record || !app_)
    return false;
  twNonLinearAxisMap map;
  if (!map.Set(*record))
    return false;
  twSurfaceMgr* meshes = twMeshTaskServices::Meshes(app_);
  if (!meshes)
    return false;
  int index = 0;
  for (bool more = meshes->GetFirstObjectIndex(&index); more; more = meshes->GetNextObjectIndex(&index))
    if (twTriMesh* mesh = meshes->GetMesh(index))
      Deform(*mesh, map);
  return true;
}

#include "twTaskPlaneSculptMesh.h"

#include "twTaskDataPlaneSculptMesh.h"
#include "twTaskDataCopy.h"

namespace {

// Built when the module is loaded; requesters edit it in place, so every
// later request starts from its values.
twTaskDataPlaneSculptMeshImpl g_defaults(2);

}  // namespace

twTaskData* twTaskPlaneSculptMesh::CreateTaskData()
{
  auto* record = new twTaskDataPlaneSculptMeshImpl(2);
  CopyTaskData(&g_defaults, record);
  return record;
}

twTaskData* twTaskPlaneSculptMesh::GetDefaultTaskData() { return &g_defaults; }

void twTaskPlaneSculptMesh::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  // EXECUTE-PLACEHOLDER: copies the smaller count of planes.
  (void)source;
  (void)destination;
}

bool twTaskPlaneSculptMesh::Execute(twTaskData* data)
{
  auto* record = dynamic_cast<twTaskDataPlaneSculptMesh*>(data);
  if (!record)
    return false;
  // EXECUTE-PLACEHOLDER
  return false;
}

#include "twTaskCollapseEdge.h"

#include "twEdgeEditCheck.h"
#include "twPointSet.h"
#include "twTaskDataCollapseEdge.h"
#include "twTaskDataCopy.h"
#include "twTriMesh.h"

namespace {

// Built when the module is loaded; the task command library edits it in
// place, so every later request starts from its values.
twTaskDataCollapseEdge g_collapseEdgeDefaults;

}  // namespace

twTaskData* twTaskCollapseEdge::CreateTaskData()
{
  auto* record = new twTaskDataCollapseEdge;
  CopyTaskData(&g_collapseEdgeDefaults, record);
  return record;
}

twTaskData* twTaskCollapseEdge::GetDefaultTaskData() { return &g_collapseEdgeDefaults; }

void twTaskCollapseEdge::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  twCopyTaskData<twTaskDataCollapseEdge>(source, destination);
}

bool twTaskCollapseEdge::Execute(twTaskData* data)
{
  auto* record = dynamic_cast<twTaskDataCollapseEdge*>(data);
  if (!record)
    return false;
  twTriMesh* mesh = twEdgeEditCheck::FindMesh(app_, record->meshIndex);
  if (!mesh || !twEdgeEditCheck::IsValidEdge(*mesh, record->firstVertex, record->secondVertex, record->t))
    return false;
  twPointSet* vertices = mesh->GetPointSetSlot(0);
  const twVec3f first = *vertices->GetPoint(record->firstVertex);
  const twVec3f second = *vertices->GetPoint(record->secondVertex);
  const float t = record->t;
  const twVec3f target(t * first.x + (1.0f - t) * second.x, t * first.y + (1.0f - t) * second.y,
                       t * first.z + (1.0f - t) * second.z);
  // The second vertex stays and takes the target; the first goes.
  return mesh->CollapseEdge(record->secondVertex, record->firstVertex, target) >= 0;
}

#include "twTaskBreakEdge.h"

#include "twEdgeEditCheck.h"
#include "twTaskDataBreakEdge.h"
#include "twTaskDataCopy.h"
#include "twTriMesh.h"

namespace {

// Built when the module is loaded; the task command library edits it in
// place, so every later request starts from its values.
twTaskDataBreakEdge g_breakEdgeDefaults;

}  // namespace

twTaskData* twTaskBreakEdge::CreateTaskData()
{
  auto* record = new twTaskDataBreakEdge;
  CopyTaskData(&g_breakEdgeDefaults, record);
  return record;
}

twTaskData* twTaskBreakEdge::GetDefaultTaskData() { return &g_breakEdgeDefaults; }

void twTaskBreakEdge::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  twCopyTaskData<twTaskDataBreakEdge>(source, destination);
}

bool twTaskBreakEdge::Execute(twTaskData* data)
{
  auto* record = dynamic_cast<twTaskDataBreakEdge*>(data);
  if (!record)
    return false;
  // Whatever stops the break below, the requester reads "no vertex".
  record->newVertex = -1;
  twTriMesh* mesh = twEdgeEditCheck::FindMesh(app_, record->meshIndex);
  if (!mesh || !twEdgeEditCheck::IsValidEdge(*mesh, record->firstVertex, record->secondVertex, record->t))
    return false;
  // The mesh weights edge[0] by t: t = 1 lands on the first vertex.
  const int edge[2] = {record->firstVertex, record->secondVertex};
  record->newVertex = mesh->BreakEdge(edge, record->t);
  return record->newVertex >= 0;
}

#include "twTaskQuadMesh.h"

#include "twTaskDataMeshQuadEditor.h"
#include "twTaskDataCopy.h"

namespace {

// Built when the module is loaded; the task command library edits it in
// place, so every later request starts from its values.
twTaskDataMeshQuadEditor g_defaults;

}  // namespace

twTaskData* twTaskQuadMesh::CreateTaskData()
{
  auto* record = new twTaskDataMeshQuadEditor;
  CopyTaskData(&g_defaults, record);
  return record;
}

twTaskData* twTaskQuadMesh::GetDefaultTaskData() { return &g_defaults; }

void twTaskQuadMesh::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  twCopyTaskData<twTaskDataMeshQuadEditor>(source, destination);
}

bool twTaskQuadMesh::Execute(twTaskData* data)
{
  // EXECUTE-PLACEHOLDER
  return dynamic_cast<twTaskDataMeshQuadEditor*>(data) != nullptr && false;
}

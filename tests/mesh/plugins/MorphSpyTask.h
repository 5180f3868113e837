#pragma once
// The spy of the morphing task (0x202C): besides the run it notes the
// vertex scope, the operation and which vertices of every mesh were
// selected when the run started, since the anchor editor hands the
// morphing task its vertices as a selection and empties it again right
// after the run.

#include "SpyTask.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twElementSet.h"
#include "twPointSet.h"
#include "twSurfaceMgr.h"
#include "twTaskDataCMeshMorph.h"
#include "twTriMesh.h"

class MorphSpyTask : public SpyTask<twTaskDataCMeshMorph> {
public:
  explicit MorphSpyTask(MeshToolProbe* probe) : SpyTask<twTaskDataCMeshMorph>(probe), probe_(probe) {}

  bool Execute(twTaskData* data) override
  {
    MeshToolProbe::MorphRun noted;
    if (const auto* record = dynamic_cast<const twTaskDataCMeshMorph*>(data)) {
      noted.scope = record->opCode;
      noted.operation = record->operation;
    }
    twApp* app = GetApp();
    twSurfaceMgr* meshes = app ? app->GetDataBaseMgr()->GetSurfaceMgr() : nullptr;
    int index = 0;
    for (bool more = meshes && meshes->GetFirstObjectIndex(&index); more; more = meshes->GetNextObjectIndex(&index)) {
      twTriMesh* mesh = meshes->GetMesh(index);
      const twElementSet* selected = mesh ? mesh->GetPointSetSlot(0)->GetSelectedElements() : nullptr;
      if (selected && !selected->empty()) {
        const std::vector<int> vertices = selected->ToVector();
        noted.selected[index] = std::set<int>(vertices.begin(), vertices.end());
      }
    }
    probe_->NoteMorphRun(std::move(noted));
    return SpyTask<twTaskDataCMeshMorph>::Execute(data);
  }

private:
  MeshToolProbe* probe_;
};

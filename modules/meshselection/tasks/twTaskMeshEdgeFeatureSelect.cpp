/*
 * Runs an edge ring or loop selection over the meshes as a task. Execute first clears the
 * selection if the record's opCode asks for it, then uses method to choose a walk function and
 * hands it to the surface manager. Methods 2 to 5 grow from what is selected; 6 to 8 grow from the
 * record's start edge and report whether it was found. The path walk also writes its vertices back
 * into the record.
 */
#include "twTaskMeshEdgeFeatureSelect.h"

#include "twTaskDataCopy.h"
#include "twTaskDataMeshEdgeFeatureSelect.h"

#include "SeedFillParallelQuadEdgeFunc.h"
#include "SeedFillSerialQuadEdgeFunc.h"
#include "theClearEdgeSelectionFunc.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twSurfaceMgr.h"
#include "twWalkModes.h"

#include <cstdint>

namespace {

// Built when the module is loaded; requesters edit it in place, so every
// later request starts from its values.
twTaskDataMeshEdgeFeatureSelect g_edgeFeatureSelectDefaults;

constexpr int kSelect = 0;
constexpr int kClearThenSelect = 1;
constexpr int kDeselect = 2;
constexpr int kClearOnly = 4;

using twMeshWalk::kEveryMesh;

}  // namespace

twTaskData* twTaskMeshEdgeFeatureSelect::CreateTaskData()
{
  auto* record = new twTaskDataMeshEdgeFeatureSelect;
  CopyTaskData(&g_edgeFeatureSelectDefaults, record);
  return record;
}

twTaskData* twTaskMeshEdgeFeatureSelect::GetDefaultTaskData() { return &g_edgeFeatureSelectDefaults; }

void twTaskMeshEdgeFeatureSelect::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  twCopyTaskData<twTaskDataMeshEdgeFeatureSelect>(source, destination);
}

bool twTaskMeshEdgeFeatureSelect::Execute(twTaskData* data)
{
  // The cast yields null for null data as well as for a record of another type, so both fail here.
  auto* record = dynamic_cast<twTaskDataMeshEdgeFeatureSelect*>(data);
  if (!record || !GetApp())
    return false;
  twDataBaseMgr* database = GetApp()->GetDataBaseMgr();
  twSurfaceMgr* meshes = database ? database->GetSurfaceMgr() : nullptr;
  if (!meshes)
    return false;
  meshes->SetTraversalFilter(true, true, true);
  const int action = record->opCode;
  const int kind = record->targetKind;
  // Clearing has to come before the growth, or it would wipe what the walks select. Methods 6 to 8
  // bring their own start edge and so can still grow afterwards.
  if (action == kClearOnly || action == kClearThenSelect) {
    theClearEdgeSelectionFunc clear;
    meshes->ApplyMeshFunc(&clear, kEveryMesh, kind, nullptr, 1);
  }
  // An opCode outside the three selecting and deselecting ones ends here with success, which
  // includes the pure clear.
  if (action != kSelect && action != kClearThenSelect && action != kDeselect)
    return true;

  // Only methods 6 to 8 read this; the walks from the selection take no such flag.
  const bool select = action != kDeselect;
  switch (record->method) {
  case 2:
  case 4: {
    SeedFillParallelQuadEdgeFunc rings;
    meshes->ApplyMeshFunc(&rings, kEveryMesh, kind, nullptr, 1);
    return true;
  }
  case 3:
  case 5: {
    // The default limit reads as negative: method 5 then walks nothing.
    SeedFillSerialQuadEdgeFunc loops(record->method == 3 ? int64_t{0x7FFFFFFF} : int64_t{record->maxSteps});
    meshes->ApplyMeshFunc(&loops, kEveryMesh, kind, nullptr, 1);
    return true;
  }
  case 6: {
    // Every mesh is walked, but the function returns at once for an objectIndex other than
    // meshIndex.
    SeedFillParallelQuadEdgeFunc ring(record->meshIndex, record->startV0, record->startV1, select);
    meshes->ApplyMeshFunc(&ring, kEveryMesh, kind, nullptr, 1);
    return ring.StartFound();
  }
  case 7:
  case 8: {
    const bool path = record->method == 8;
    // Emptied first, so no vertices of an earlier run stay in the record while the walk runs.
    if (path)
      record->pathVertices.clear();
    SeedFillSerialQuadEdgeFunc loop(record->meshIndex, record->startV0, record->startV1, select, path,
                                    record->maxSteps);
    meshes->ApplyMeshFunc(&loop, kEveryMesh, kind, nullptr, 1);
    if (path)
      record->pathVertices = loop.Path();
    // A start edge that is no edge of a walked mesh leaves everything as it was.
    return loop.StartFound();
  }
  default:
    return true;
  }
}

#include "twTaskConvertUnit.h"

#include "theConvertUnitFunc.h"
#include "theSetUnitFunc.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twMeshTaskCodes.h"
#include "twSurfaceMgr.h"
#include "twTaskDataConvertUnit.h"
#include "twTaskDataCopy.h"
#include "twTypeCodes.h"
#include "twWalkModes.h"

namespace {

// Built when the module is loaded; requesters edit it in place, so every
// later request starts from its values.
twTaskDataConvertUnit g_convertUnitDefaults;

using twTypeCode::kMeshes;
constexpr int kFlagSceneUnit = 0x26000;
using twElementWalk::kVerticesOfSelectedMeshes;
using twMeshWalk::kSelectedMeshes;

enum ConvertUnitOperation { kSetSceneUnit = 0, kSetMeshUnit = 1, kConvertMeshes = 2 };

}  // namespace

twTaskData* twTaskConvertUnit::CreateTaskData()
{
  auto* record = new twTaskDataConvertUnit;
  CopyTaskData(&g_convertUnitDefaults, record);
  return record;
}

twTaskData* twTaskConvertUnit::GetDefaultTaskData() { return &g_convertUnitDefaults; }

void twTaskConvertUnit::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  twCopyTaskData<twTaskDataConvertUnit>(source, destination);
}

bool twTaskConvertUnit::Execute(twTaskData* data)
{
  auto* record = dynamic_cast<twTaskDataConvertUnit*>(data);
  if (!record || !app_)
    return false;
  twDataBaseMgr* database = app_->GetDataBaseMgr();
  auto* meshes = database ? dynamic_cast<twSurfaceMgr*>(database->GetObjectMgr(kMeshes)) : nullptr;
  // Hidden meshes keep a unit too: only the flag and selectability count.
  if (meshes)
    meshes->SetTraversalFilter(true, false, true);

  switch (record->opCode) {
    case kSetSceneUnit:
      app_->SetLongFlag(kFlagSceneUnit, record->unit, true);
      break;
    case kSetMeshUnit:
      if (meshes && record->skipMeshes == 0) {
        theSetUnitFunc setUnit(record->unit);
        meshes->ApplyMeshFunc(&setUnit, kSelectedMeshes, kMeshes, nullptr, 1);
      }
      break;
    case kConvertMeshes:
      if (meshes && record->skipMeshes == 0) {
        theConvertUnitFunc convert(record->unit);
        app_->SetProgressRange(100);
        meshes->SetProgressRange(true, 1, 100);
        meshes->ApplyPointFunc(&convert, kVerticesOfSelectedMeshes, 0, kMeshes, nullptr, 1);
        meshes->SetProgressRange(false, 0, 0);
        app_->EndProgress();
      }
      break;
    default:
      break;
  }
  return true;
}

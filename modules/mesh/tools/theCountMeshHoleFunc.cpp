/*
 * Adds up total and selected holes through a mesh walk, then sends both sums as one status
 * message. Apply only accumulates, so CountAndReport uses a fresh functor for each report.
 */
#include "theCountMeshHoleFunc.h"

#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twMeshToolCodes.h"
#include "twMsg.h"
#include "twSurfaceMgr.h"
#include "twTriSet.h"
#include "twTypeCodes.h"
#include "twWalkModes.h"

namespace {

using twMeshWalk::kEveryMesh;
using twTypeCode::kMeshes;

constexpr uint16_t kMsgHoleCount = 37;

}  // namespace

void theCountMeshHoleFunc::Apply(int)
{
  if (!faceSet)
    return;
  holes += faceSet->GetNumHoles();
  selectedHoles += faceSet->GetNumSelectedHoles();
}

void theCountMeshHoleFunc::CountAndReport(twApp* app)
{
  if (!app)
    return;
  theCountMeshHoleFunc count;
  twDataBaseMgr* database = app->GetDataBaseMgr();
  // Every shown mesh counts, selectable or not.
  if (twSurfaceMgr* surfaces = database ? database->GetSurfaceMgr() : nullptr) {
    surfaces->SetTraversalFilter(true, true, false);
    surfaces->ApplyMeshFunc(&count, kEveryMesh, kMeshes, nullptr, 1);
  }
  // Sent even when there is no database or surface manager, in which case both counts are 0.
  const twMsg msg = twMsg::Ints(twMsg::kStatus, kMsgHoleCount, count.holes, count.selectedHoles);
  app->SendMsg(&msg);
}

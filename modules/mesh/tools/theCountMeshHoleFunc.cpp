#include "theCountMeshHoleFunc.h"

#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twMsg.h"
#include "twSurfaceMgr.h"
#include "twTriSet.h"

namespace {

constexpr int kMeshes = 0x12000000;
constexpr int kEveryMesh = 0;
constexpr uint16_t kMsgStatus = 0;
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
  const twMsg msg = twMsg::Ints(kMsgStatus, kMsgHoleCount, count.holes, count.selectedHoles);
  app->SendMsg(&msg);
}

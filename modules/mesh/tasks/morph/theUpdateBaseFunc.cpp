/*
 * Looks up the tentacles once per pass and has ProcessAll skip a mesh without them, so Apply may
 * index them untested; database_ can still be null.
 */
#include "theUpdateBaseFunc.h"

#include "theRelaxhMeshOnTargetBaseFunc.h"
#include "twApp.h"
#include "twPointSet.h"

void theUpdateBaseFunc::Begin()
{
  database_ = app ? app->GetDataBaseMgr() : nullptr;
  constexpr int kTentacles = theRelaxhMeshOnTargetBaseFunc::kTentacles;
  tentacles_ = vertexSet && vertexSet->HasAttribute(kTentacles)
                   ? static_cast<ConstrainedPointEx*>(vertexSet->GetAttributeData(kTentacles))
                   : nullptr;
}

bool theUpdateBaseFunc::ProcessAll(int /*value*/) { return !tentacles_; }

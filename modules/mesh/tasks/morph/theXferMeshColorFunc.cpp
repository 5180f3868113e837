/*
 * Samples the target's colour at each tentacle and writes it to the vertex, leaving positions
 * alone. Begin leaves tentacles_ null unless the database is there too, so one test in ProcessAll
 * covers both pointers Apply uses.
 */
#include "theXferMeshColorFunc.h"

#include "theRelaxhMeshOnTargetBaseFunc.h"
#include "twApp.h"
#include "twAttributeIds.h"
#include "twAttributeTypes.h"
#include "twDataBaseMgr.h"
#include "twPointSet.h"

namespace {
using twVertexAttr::kColours;
}  // namespace

void theXferMeshColorFunc::Begin()
{
  database_ = app ? app->GetDataBaseMgr() : nullptr;
  tentacles_ = nullptr;
  constexpr int kTentacles = theRelaxhMeshOnTargetBaseFunc::kTentacles;
  if (!vertexSet || !database_ || !vertexSet->HasAttribute(kTentacles))
    return;
  tentacles_ = static_cast<ConstrainedPointEx*>(vertexSet->GetAttributeData(kTentacles));
  // Made only once tentacles are found, so a skipped mesh gains no colour array.
  if (tentacles_ && !vertexSet->HasAttribute(kColours))
    vertexSet->CreateAttribute(kColours);
}

bool theXferMeshColorFunc::ProcessAll(int /*value*/) { return !tentacles_; }

bool theXferMeshColorFunc::Apply(int vertex)
{
  unsigned char rgba[4];
  if (!database_->GetSurfacePointColor(&tentacles_[vertex].point, rgba, 0, 0))
    return true;
  TData32 colour;
  colour.rgba = {rgba[0], rgba[1], rgba[2], rgba[3]};
  vertexSet->SetColour(vertex, &colour);
  return true;
}

#include "theConvertCloudToSceneUnitFunc.h"

#include "twAlignmentField.h"
#include "twPointSet.h"

void theConvertCloudToSceneUnitFunc::Apply(int, int, int)
{
  if (!pointSet || !change_.Changes())
    return;
  change_.ScalePoints(*pointSet);
  change_.ScalePlacement(*pointSet);
  if (auto* field = dynamic_cast<twAlignmentField*>(pointSet)) {
    change_.ScaleAlignment(*field);
    field->SetTolerance(-1.0f);
  }
}

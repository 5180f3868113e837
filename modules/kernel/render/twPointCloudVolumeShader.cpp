/*
 * Draws the volume view's point clouds through the inherited DrawClouds, supplying the volume
 * functors by overriding the two factory methods.
 */
#include "twPointCloudVolumeShader.h"

#include "theRenderPointCloudVolumeFunc.h"
#include "theRenderPointVolumeSelectionUpdateFunc.h"
#include "twApp.h"
#include "twShaderDataPointCloud.h"
#include "twViewFlags.h"

void twPointCloudVolumeShader::Draw(twShaderData* data, int)
{
  if (!app_ || !app_->GetBooleanFlag(twViewFlag::kPointSetsShown))
    return;
  // The cast gives null for a null record or one of another type, and either then means a full
  // drawing.
  auto* record = dynamic_cast<twShaderDataPointCloud*>(data);
  DrawClouds(record && record->updateSelectionOnly != 0);
}

std::unique_ptr<theRenderPointCloudBaseFunc> twPointCloudVolumeShader::MakeCloudFunc(int transformKey)
{
  return std::make_unique<theRenderPointCloudVolumeFunc>(transformKey, this, 100, true);
}

std::unique_ptr<theRenderPointCloudBaseFunc> twPointCloudVolumeShader::MakeUpdateFunc(int transformKey)
{
  return std::make_unique<theRenderPointVolumeSelectionUpdateFunc>(transformKey, this, 100, true);
}

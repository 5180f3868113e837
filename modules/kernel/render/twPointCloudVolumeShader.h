#pragma once
// The point clouds of the volume view: drawn as the default shader draws
// them, by the volume twins of its functors, without the alignment layout
// or the slice view.  The kernel makes one but registers it under no id.

#include "twPointCloudDefaultShader.h"

class twPointCloudVolumeShader : public twPointCloudDefaultShader {
public:
  void Draw(twShaderData* data, int flags) override;

protected:
  std::unique_ptr<theRenderPointCloudBaseFunc> MakeCloudFunc(int transformKey) override;
  std::unique_ptr<theRenderPointCloudBaseFunc> MakeUpdateFunc(int transformKey) override;
};

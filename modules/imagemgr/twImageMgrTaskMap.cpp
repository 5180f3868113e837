// The tasks of the module: the image tasks and map baking (0x202A).

#include "twImageMgrTaskMap.h"

#include "twTaskCreateMeshTextureMap.h"
#include "twTaskDitherImage.h"
#include "twTaskEditMonoImage.h"
#include "twTaskEditRGBImage.h"
#include "twTaskSurfaceMap.h"
#include "twTaskTransformImage.h"

namespace twImageMgrTaskMap {

void Fill(twTaskMap& tasks)
{
  tasks[twTaskDitherImage::kTaskId] = new twTaskDitherImage;
  tasks[twTaskEditRGBImage::kTaskId] = new twTaskEditRGBImage;
  tasks[twTaskEditMonoImage::kTaskId] = new twTaskEditMonoImage;
  tasks[twTaskTransformImage::kTaskId] = new twTaskTransformImage;
  tasks[twTaskSurfaceMap::kTaskId] = new twTaskSurfaceMap;
  tasks[twTaskCreateMeshTextureMap::kTaskId] = new twTaskCreateMeshTextureMap;
}

}  // namespace twImageMgrTaskMap

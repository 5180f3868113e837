// The image tasks of the module.  Map baking (0x202A) is not among them
// yet.

#include "twImageMgrTaskMap.h"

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
}

}  // namespace twImageMgrTaskMap

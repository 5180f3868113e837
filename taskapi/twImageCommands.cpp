// The image command that answers with a value: the screen capture runs on
// the colour-image task's default record in the caller's thread and leaves
// the captured image's id there.  The rest of the family is in the command
// table.

#include "twTaskApi.h"
#include "twTaskDataEditRGBImage.h"
#include "twTaskFrame.h"

namespace {

constexpr int32_t kCaptureScreen = 0;

}  // namespace

TW_TASKAPI int doCaptureScreenImage(void)
{
  return twTaskFrame::Guard(0, [] {
    return twTaskFrame::Query<int, twTaskDataEditRGBImage>(
        twTaskDataEditRGBImage::kTaskId, twTaskFrame::Source::kDefault, kCaptureScreen, twTaskFrame::kNoRedraw,
        [](twTaskDataEditRGBImage&) {}, [](const twTaskDataEditRGBImage& r) { return r.imageId; });
  });
}

// The view commands that a table row cannot state: one reads a kernel flag
// and writes through the caller's pointers, one makes two requests on one
// record.  The rest of the family is in the command table.

#include "twTaskApi.h"
#include "twTaskDataCameraOp.h"
#include "twTaskFrame.h"

namespace {

constexpr int kCameraTask = 0;
// Vec3f flag: the centre of the scanner's measuring volume.
constexpr int kScanCenterFlag = 0x6F000;

}  // namespace

TW_TASKAPI bool doSetCameraEyeToScanCenter(float* x, float* y, float* z)
{
  // A null pointer would be written through: refused before a record is
  // made, so nothing is requested and no float is written.
  if (!x || !y || !z)
    return false;
  return twTaskFrame::Guard(false, [&] {
    twTaskRecord<twTaskDataCameraOp> record = twTaskRecord<twTaskDataCameraOp>::New(kCameraTask);
    if (!record)
      return false;
    *x = twApi_GetVec3fFlag(kScanCenterFlag, 0);
    *y = twApi_GetVec3fFlag(kScanCenterFlag, 1);
    *z = twApi_GetVec3fFlag(kScanCenterFlag, 2);
    record->opCode = twCameraOp::kSetEye;
    record->x = *x;
    record->y = *y;
    record->z = *z;
    twTaskFrame::Submit(kCameraTask, record.get(), twTaskFrame::kRedraw.flag);
    return true;
  });
}

TW_TASKAPI bool doSetCameraViewMode(int viewType)
{
  return twTaskFrame::Guard(false, [&] {
    twTaskRecord<twTaskDataCameraOp> record = twTaskRecord<twTaskDataCameraOp>::New(kCameraTask);
    if (!record)
      return false;
    // The type is stored as given; the camera task decides what a type
    // outside 0-7 does.  The views are reset afterwards in any case, and
    // only that second run redraws.
    record->opCode = twCameraOp::kSetViewType;
    record->viewType = viewType;
    twTaskFrame::Submit(kCameraTask, record.get(), twTaskFrame::kNoRedraw.flag);
    record->opCode = twCameraOp::kResetAllViews;
    twTaskFrame::Submit(kCameraTask, record.get(), twTaskFrame::kRedraw.flag);
    return true;
  });
}

/*
 * Bakes one float displacement map for a mesh, then derives the requested files from it. The map's
 * statistics set a clamp that both integer encodings share, and each encoding works on its own
 * copy, so the float map is exported with its values unclamped. A failed copy or export sets
 * `failed`, which is not cleared here, and the remaining outputs are still attempted.
 */
#include "theCreateDisplacementMapFunc.h"

#include "tw2DImageMgr.h"
#include "twApp.h"
#include "twDataBaseMgr.h"
#include "twDisplacementInfoFile.h"
#include "twDisplacementStats.h"
#include "twHeldTaskData.h"
#include "twImage.h"
#include "twMapOutput.h"
#include "twMeshMapMaker.h"
#include "twTaskDataEditMonoImage.h"
#include "twTaskMgr.h"

#include <cmath>
#include <string>

namespace theCreateDisplacementMapFuncDetail {

constexpr int kUserClampFlag = 0x4400D;
constexpr int kEditMonoTask = 0x9003;
constexpr int kThreePointMap = 7;
constexpr int k8BitFile = 0xF001;
constexpr int k16BitFile = 0xF002;
constexpr int kFloatFile = 0xF003;
// Half of 256 and half of 65536, the middle of each integer range.
constexpr int k8BitOffset = 128;
constexpr int k16BitOffset = 32768;

}  // namespace theCreateDisplacementMapFuncDetail

void theCreateDisplacementMapFunc::Apply(int objectIndex)
{
  using namespace theCreateDisplacementMapFuncDetail;
  if (!app)
    return;
  tw2DImageMgr* images = app->GetDataBaseMgr()->Get2DImageMgr();
  if (!images)
    return;
  twMeshMapMaker maker(app);
  const int map = maker.CreateMeshMap(objectIndex, twMeshMapMaker::kDisplacementMap, width, height, folder, prefix,
                                      false, true, maxUVLength);
  twImage* displacement = map == -1 ? nullptr : images->GetImage(map);
  if (!displacement)
    return;
  // Prefix "dm_" and object 4 give dm_4.info, dm_4_16bit.tif, dm_4_8bit.tif and dm_4_float.tif.
  const std::string stem = prefix + std::to_string(objectIndex);

  // This flag's value remains the clamp only when the statistics counted nothing.
  float clamp = app->GetFloatFlag(kUserClampFlag);
  const twDisplacementStats stats = twDisplacementStats::Of(*displacement);
  if (stats.count > 0) {
    // Symmetric around 0 yet wide enough for three deviations either side of the mean: mean -0.2
    // and deviation 0.1 give 0.5.
    clamp = static_cast<float>(std::fabs(stats.mean) + 3.0 * stats.deviation);
    // A statistics file that cannot be written does not stop the maps.
    twDisplacementInfoFile::WriteMesh(app, twMapOutput::Join(folder, stem + ".info"), stats, clamp);
  }

  // The encodings map -clamp..clamp onto the integer range around 0.
  auto encode = [&](int offset, int fileType, const std::string& name) {
    twTaskMgr* tasks = app->GetTaskMgr();
    twHeldTaskData held(tasks, kEditMonoTask);
    auto* record = held.As<twTaskDataEditMonoImage>();
    if (!record)
      return;
    // The task and the conversion change the image in place, and later outputs still need the
    // float values.
    const int copy = images->CopyImage(map, true);
    twImage* encoded = copy == -1 ? nullptr : images->GetImage(copy);
    if (!encoded) {
      failed = true;
      return;
    }
    record->opCode = kThreePointMap;
    record->imageId = copy;
    record->low = -clamp;
    record->mid = 0.0f;
    record->high = clamp;
    // Must run before the conversion, which works on the remapped values.
    tasks->RunTaskDirect(kEditMonoTask, record);
    encoded->ConvertFloatToInt(offset);
    if (!twMapOutput::Export(app, copy, fileType, twMapOutput::Join(folder, name + ".tif")))
      failed = true;
    // The copy is dropped whether or not its export succeeded.
    images->DeleteObject(copy, false);
  };
  if (map16Bit)
    encode(k16BitOffset, k16BitFile, stem + "_16bit");
  if (map8Bit)
    encode(k8BitOffset, k8BitFile, stem + "_8bit");
  if (floatMap && !twMapOutput::Export(app, map, kFloatFile, twMapOutput::Join(folder, stem + "_float.tif")))
    failed = true;
}

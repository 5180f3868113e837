/*
 * Checks a task record, creates the target image through the image manager and fills it by picking
 * one source pixel for each target pixel. The defaults record is one shared object: CreateTaskData
 * copies it into a new record, while GetDefaultTaskData hands out the object itself, so a change
 * made through that pointer shows in records created later.
 */
#include "twTaskTransformImage.h"

#include "tw2DImageMgr.h"
#include "twImage.h"
#include "twTaskDataCopy.h"
#include "twTaskDataTransformImage.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace twTransformImageDetail {

twTaskDataTransformImage g_transformDefaults;

// Source index of target index i of n over a source of m: the ends map to
// the ends; a target of one samples index 0.
int SourceIndex(int i, int n, int m)
{
  if (n <= 1)
    return 0;
  // The product is formed in 64 bits so large sizes cannot overflow. Shrinking 8 to 4 gives 0, 2,
  // 4, 7 for i = 0 to 3, as 3 * 7 / 3 is 7.
  return std::min(int(int64_t(i) * (m - 1) / (n - 1)), m - 1);
}

}  // namespace twTransformImageDetail

twTaskData* twTaskTransformImage::CreateTaskData()
{
  auto* record = new twTaskDataTransformImage;
  CopyTaskData(&twTransformImageDetail::g_transformDefaults, record);
  return record;
}

twTaskData* twTaskTransformImage::GetDefaultTaskData() { return &twTransformImageDetail::g_transformDefaults; }

void twTaskTransformImage::CopyTaskData(const twTaskData* source, twTaskData* destination)
{
  twCopyTaskData<twTaskDataTransformImage>(source, destination);
}

bool twTaskTransformImage::Execute(twTaskData* data)
{
  using twTransformImageDetail::SourceIndex;
  auto* record = dynamic_cast<twTaskDataTransformImage*>(data);
  if (!record || record->opCode != 0)
    return false;
  tw2DImageMgr* images = Images();
  twImage* source = ImageOf(record->imageId);
  if (!images || !source)
    return false;
  // Already done for this record: nothing to make, nothing to delete.
  if (record->resultImageId != -1)
    return true;
  if (!source->IsFloatMode() || source->GetChannels() != 4)
    return false;

  const int width = record->width, height = record->height;
  // CreateImage returns -1 for a width or height below 1, so the record's size needs no check of
  // its own.
  const int id = images->CreateImage(source->GetChannels(), width, height);
  twImage* result = id >= 0 ? images->GetImage(id) : nullptr;
  if (!result)
    return false;
  result->SetFloatMode(true);
  const int sw = source->GetWidth(), sh = source->GetHeight();
  // Pixels move as 32-bit words, which keeps the float bits exactly as they are.
  const auto* from = reinterpret_cast<const uint32_t*>(source->GetPixels());
  std::vector<uint32_t> words(size_t(width) * size_t(height));
  for (int y = 0; y < height; ++y) {
    const int sy = SourceIndex(y, height, sh);
    for (int x = 0; x < width; ++x)
      words[size_t(y) * width + x] = from[size_t(sy) * sw + SourceIndex(x, width, sw)];
  }
  std::memcpy(result->GetPixels(), words.data(), words.size() * sizeof(uint32_t));
  result->ReleaseTextures(-1);
  record->resultImageId = id;
  if (record->deleteSource)
    images->DeleteObject(record->imageId, false);
  return true;
}

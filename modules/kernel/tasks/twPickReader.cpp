#include "twPickReader.h"

#include "tw2DImageMgr.h"
#include "twDataBaseMgr.h"
#include "twImage.h"
#include "twObjectMgr.h"
#include "twPickIndex.h"
#include "twPointMgrImpl.h"
#include "twSurfaceMgrImpl.h"
#include "twTypeCodes.h"

#include <cmath>
#include <cstring>

using twTypeCode::kMeshes;
using twTypeCode::kPointSets;

namespace {

// The active view, as the image manager names it.
constexpr int kActiveView = -1;

}  // namespace

int twPickReader::LayerOf(uint32_t targetKind)
{
  switch (targetKind) {
    case 0x1A000000u: return 2;
    case 0x14000000u:
    case 0x18000000u:
    case 0x19000000u: return 3;
    default: return 1;
  }
}

twPickReader::twPickReader(tw2DImageMgr* images, twObjectMgr* owner, const twPickIndex* numbering, int layer)
    : owner_(owner), numbering_(numbering), layer_(layer)
{
  if (!images || !owner || !numbering || !images->HasMeshImage(kActiveView, layer))
    return;
  twImage* image = images->GetMeshImage(kActiveView, layer);
  if (!image || !image->GetPixels() || image->GetWidth() <= 0 || image->GetHeight() <= 0)
    return;
  pixels_ = image->GetPixels();
  width_ = image->GetWidth();
  height_ = image->GetHeight();
  mask_ = static_cast<uint32_t>(image->GetPickMask());
}

twPickReader twPickReader::ForMeshes(twDataBaseMgr* database, uint32_t targetKind)
{
  const int layer = LayerOf(targetKind);
  auto* meshes = database ? dynamic_cast<twSurfaceMgrImpl*>(database->GetObjectMgr(kMeshes)) : nullptr;
  return {database ? database->Get2DImageMgr() : nullptr, meshes, meshes ? meshes->GetPickIndex(layer) : nullptr,
          layer};
}

twPickReader twPickReader::ForPoints(twDataBaseMgr* database, int layer)
{
  auto* points = database ? dynamic_cast<twPointMgrImpl*>(database->GetObjectMgr(kPointSets)) : nullptr;
  return {database ? database->Get2DImageMgr() : nullptr, points, points ? points->GetPickIndex(layer) : nullptr,
          layer};
}

bool twPickReader::Read(int x, int y, Pick& pick) const
{
  if (!pixels_ || x < 0 || y < 0 || x >= width_ || y >= height_)
    return false;
  int32_t value;
  std::memcpy(&value, pixels_ + 4 * (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)),
              sizeof value);
  if (value == -1)
    return false;
  // Unsigned, so that a masked value with its top bit set is out of range
  // rather than a negative number.
  const uint32_t number = static_cast<uint32_t>(value) & mask_;
  if (number > 0x7FFFFFFFu)
    return false;
  // Neighbouring pixels mostly show one object: its range is kept at hand,
  // and a whole picture costs a search of the numbering per object rather
  // than per pixel.
  const int n = static_cast<int>(number);
  if (!(n >= lastFirst_ && n < lastEnd_)) {
    int objectIndex = -1, first = 0, end = 0;
    if (!numbering_->FindRange(n, objectIndex, first, end))
      return false;
    lastObject_ = objectIndex;
    lastFirst_ = first;
    lastEnd_ = end;
  }
  // The picture outlives the objects it shows until the next pick pass.
  if (!owner_->GetObject(lastObject_))
    return false;
  pick.objectIndex = lastObject_;
  pick.element = n - lastFirst_;
  return true;
}

bool twPickReader::ReadAt(float x, float y, Pick& pick) const
{
  if (!(x >= 0.0f) || !(y >= 0.0f) || x >= float(width_) || y >= float(height_))
    return false;
  return Read(static_cast<int>(x), static_cast<int>(y), pick);
}

#include "twToolPrimitives.h"

#include "twApp.h"

namespace {

constexpr int kToolFlags[] = {0x27000, 0x27004, 0x27006, 0x27008};
constexpr int kBasePlane = 0x100000;
constexpr int kDisplayPlanes[] = {0x130000, 0x130001};
struct Range {
  int first, last;
};
constexpr Range kLayerRanges[] = {{0x150000, 0x16FFFF}, {0x450000, 0x45FFFF}};

}  // namespace

bool twToolPrimitives::Owns(twApp* app, int index)
{
  if (index == kBasePlane)
    return true;
  for (int id : kDisplayPlanes)
    if (index == id)
      return true;
  for (const Range& range : kLayerRanges)
    if (index >= range.first && index <= range.last)
      return true;
  if (app)
    for (int flag : kToolFlags)
      if (index == app->GetLongFlag(flag))
        return true;
  return false;
}

/*
 * Tells the tools' own primitives from others by comparing ids, first with fixed ids and ranges,
 * then with those the application's flags hold at call time.
 */
#include "twToolPrimitives.h"

#include "twApp.h"

namespace {

constexpr int kToolFlags[] = {0x27000, 0x27004, 0x27006, 0x27008};
constexpr int kBasePlane = 0x100000;
constexpr int kDisplayPlanes[] = {0x130000, 0x130001};
struct Range {
  int first, last;
};
// Both ends belong to the range, so 0x16FFFF matches and 0x170000 does not.
constexpr Range kLayerRanges[] = {{0x150000, 0x16FFFF}, {0x450000, 0x45FFFF}};

}  // namespace

std::array<int, 4> twToolPrimitives::NamedByFlags(twApp* app)
{
  std::array<int, 4> ids{};
  if (app)
    for (size_t i = 0; i < ids.size(); ++i)
      ids[i] = app->GetLongFlag(kToolFlags[i]);
  return ids;
}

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
  // Without this test a null app would give four zeros, and index 0 would count as owned.
  if (app)
    for (int id : NamedByFlags(app))
      if (index == id)
        return true;
  return false;
}

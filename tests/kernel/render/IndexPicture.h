#pragma once
// A picking picture as the image manager keeps it for a view and channel:
// one 32-bit number per pixel, rows from the bottom, -1 where nothing was
// drawn.

#include <array>
#include <cstdint>
#include <set>
#include <vector>

class tw2DImageMgr;

struct IndexPicture {
  // Whether the image manager holds the picture as current.
  bool valid = false;
  int width = 0, height = 0;
  // The bits of a number the picture kept.
  uint32_t mask = 0;
  std::vector<int32_t> values;

  // The picture the image manager keeps for the view's channel; no pixels
  // when it keeps none.
  static IndexPicture Read(tw2DImageMgr* images, int view, int channel);

  // -2 outside the picture.
  int32_t At(const std::array<int, 2>& pixel) const;
  // The number's bytes at the pixel, lowest first.
  std::array<int, 4> BytesAt(const std::array<int, 2>& pixel) const;
  // The numbers drawn anywhere (without -1).
  std::set<int32_t> Numbers() const;
};

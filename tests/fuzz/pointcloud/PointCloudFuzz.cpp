// Feeds arbitrary bytes to the point-cloud text reader as each handler runs
// it: the ASC/XYZ/TXT layouts (nine columns, intensities, plain), PTS, and
// the nine-column reader with line skipping and a clipping box.  Every
// block must hold finite positions, optional arrays of the same length and
// colour indices within the table; the points of the first block then go
// through the slice chain, as a slice export would order them.

#include "twPointCloudTextReader.h"
#include "twSliceChainOrder.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace {

void Check(const std::vector<twPointCloudTextReader::Block>& blocks)
{
  for (const twPointCloudTextReader::Block& block : blocks) {
    const size_t count = block.positions.size();
    if ((!block.colours.empty() && block.colours.size() != count) ||
        (!block.normals.empty() && block.normals.size() != count) ||
        (!block.colourIndices.empty() && block.colourIndices.size() != count))
      __builtin_trap();
    for (const twVec3f& p : block.positions)
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
        __builtin_trap();
    for (uint16_t index : block.colourIndices)
      if (index > 4095)
        __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  twPointCloudTextReader::Options options;
  for (int layout : {0, 1, 4}) {
    options.columnLayout = layout;
    std::vector<twPointCloudTextReader::Block> blocks;
    twPointCloudTextReader(text, options).ReadColumns(blocks);
    Check(blocks);
  }
  {
    std::vector<twPointCloudTextReader::Block> blocks;
    twPointCloudTextReader(text, options).ReadPts(blocks);
    Check(blocks);
    if (!blocks.empty() && blocks[0].positions.size() <= 4096) {
      const std::vector<twVec3f> chain = twSliceChainOrder::Order(blocks[0].positions);
      if (chain.size() > blocks[0].positions.size())
        __builtin_trap();
    }
  }
  options.columnLayout = 0;
  options.skipLines = size > 0 ? data[0] % 4 : 0;
  options.clipToBox = true;
  for (int axis = 0; axis < 3; ++axis) {
    options.boxMin[axis] = -1000.0;
    options.boxMax[axis] = 1000.0;
  }
  std::vector<twPointCloudTextReader::Block> clipped;
  twPointCloudTextReader(text, options).ReadColumns(clipped);
  Check(clipped);
  for (const twPointCloudTextReader::Block& block : clipped)
    for (const twVec3f& p : block.positions)
      if (std::fabs(p.x) > 1000.0f || std::fabs(p.y) > 1000.0f || std::fabs(p.z) > 1000.0f)
        __builtin_trap();
  return 0;
}

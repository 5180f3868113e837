// Feeds arbitrary bytes to the VRD reader: once with the layout told by
// the first lines, as the module reads a file, and once through each
// layout's reader directly, so that the fuzzer need not find a header
// before it reaches a body.  What a reader accepts must be usable as it
// stands: every face names a point of its scan, every point is finite,
// every binary or grid point has its grid place, and no record holds more
// than its counts promised.

#include "twVrdParser.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

void Check(twVrdParser::Status status, const twVrdDocument& document)
{
  if (status != twVrdParser::Status::Ok) {
    if (!document.scans.empty())
      __builtin_trap();
    return;
  }
  if (document.readVertices > document.statedVertices || document.readFaces > document.statedFaces)
    __builtin_trap();
  for (const twVrdScan& scan : document.scans) {
    if (document.layout != twVrdLayout::AsciiDocument && scan.gridPlaces.size() != scan.points.size())
      __builtin_trap();
    for (const twVec3f& p : scan.points)
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
        __builtin_trap();
    for (const auto& triangle : scan.triangles)
      for (const int32_t corner : triangle)
        if (corner < 0 || size_t(corner) >= scan.points.size())
          __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  twVrdDocument document;
  Check(twVrdParser::Parse(bytes, document), document);
  Check(twVrdParser::ParseBinary(bytes, document), document);
  Check(twVrdParser::ParseAsciiV6(bytes, document), document);
  Check(twVrdParser::ParseAsciiDocument(bytes, document), document);
  return 0;
}

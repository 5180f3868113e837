#pragma once
// The byte layout of a binary STL file, in one place for the reader and the
// writer: an 80-byte header, the facet count (u32) and 50-byte facet records
// (normal, three corners as little-endian floats, a 16-bit attribute word).
// Records sit at offsets 84 + 50 i, so their floats are unaligned: they are
// only ever moved with memcpy.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "STL floats are read in place as little-endian");

#pragma pack(push, 1)
struct twStlBinaryRecord {
  float normal[3];
  float corners[9];
  uint16_t attribute;
};
#pragma pack(pop)
static_assert(sizeof(twStlBinaryRecord) == 50);
static_assert(offsetof(twStlBinaryRecord, corners) == 12);
static_assert(offsetof(twStlBinaryRecord, attribute) == 48);

namespace twStlBinary {

inline constexpr size_t kHeaderSize = 80;
inline constexpr size_t kCountOffset = 80;
inline constexpr size_t kFirstRecord = 84;
inline constexpr size_t kRecordSize = sizeof(twStlBinaryRecord);
// The header our writer puts first: the text, a NUL, zeros up to 80 bytes.
inline constexpr char kExportHeader[] = "STLEXP - Binary";

inline uint32_t LoadU32(const char* at)
{
  uint32_t value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

inline uint16_t LoadU16(const char* at)
{
  uint16_t value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

}  // namespace twStlBinary

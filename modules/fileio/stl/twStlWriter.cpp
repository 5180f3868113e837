#include "twStlWriter.h"

#include "twStlBinaryRecord.h"

#include <charconv>
#include <cstring>
#include <string_view>

namespace {

// "%f" of the C locale: fixed notation, six decimals.
char* PutNumber(char* at, char* end, float value)
{
  return std::to_chars(at, end, value, std::chars_format::fixed, 6).ptr;
}

// `keyword` and the three coordinates, one line.
std::string_view Line(char* buffer, size_t size, std::string_view keyword, const twVec3f& v)
{
  char* at = buffer;
  char* const end = buffer + size - 1;
  std::memcpy(at, keyword.data(), keyword.size());
  at += keyword.size();
  for (int k = 0; k < 3; ++k) {
    *at++ = ' ';
    at = PutNumber(at, end, v[k]);
  }
  *at++ = '\n';
  return {buffer, static_cast<size_t>(at - buffer)};
}

}  // namespace

bool twStlWriter::BeginBinary(uint32_t count)
{
  char header[twStlBinary::kHeaderSize] = {};
  std::memcpy(header, twStlBinary::kExportHeader, sizeof twStlBinary::kExportHeader);
  headerStart_ = out_.Position();
  out_.Bytes(header, sizeof header);
  return out_.U32(count);
}

bool twStlWriter::BinaryFacet(const twVec3f& normal, const twVec3f corners[3])
{
  twStlBinaryRecord record;
  std::memcpy(record.normal, &normal, sizeof record.normal);
  std::memcpy(record.corners, corners, sizeof record.corners);
  record.attribute = 0;
  return out_.Bytes(&record, sizeof record);
}

bool twStlWriter::SetCount(uint32_t count) { return out_.PatchU32(headerStart_ + twStlBinary::kCountOffset, count); }

bool twStlWriter::BeginSolid()
{
  static constexpr std::string_view kSolid = "SOLID untitled_1\n";
  return out_.Bytes(kSolid.data(), kSolid.size());
}

bool twStlWriter::TextFacet(const twVec3f& normal, const twVec3f corners[3])
{
  // A float in "%f" takes at most 39 digits, a sign, a point and six
  // decimals; four lines of keyword and three such numbers fit with room.
  char text[4 * (16 + 3 * 48) + 64];
  size_t used = 0;
  const auto put = [&](std::string_view s) {
    std::memmove(text + used, s.data(), s.size());
    used += s.size();
  };
  char line[16 + 3 * 48];
  put(Line(line, sizeof line, "FACET NORMAL", normal));
  put("OUTER LOOP\n");
  for (int k = 0; k < 3; ++k)
    put(Line(line, sizeof line, "VERTEX", corners[k]));
  put("ENDLOOP\nENDFACET\n");
  return out_.Bytes(text, used);
}

bool twStlWriter::EndSolid()
{
  static constexpr std::string_view kEnd = "END SOLID\n";
  return out_.Bytes(kEnd.data(), kEnd.size());
}

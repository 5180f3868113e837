/*
 * Encodes values into little-endian bytes and hands them to Put, which appends to the file or,
 * without one, to buffer_. A failure clears ok_ through Fail, and later writes are then refused,
 * so multi-part writers can ignore single results and answer ok_ at the end. Chunks nest because
 * the caller keeps the start that BeginChunk answered; an inner chunk must be closed before its
 * outer one for both sizes to come out right.
 */
#include "twChunkWriter.h"

#include "twStringConv.h"

#include <bit>
#include <cstring>
#include <limits>

namespace {

template <class T>
void StoreLittleEndian(uint8_t* out, T value)
{
  // Shifting picks bytes by weight, not by memory order: 0x01020304 is stored as 04 03 02 01 on
  // any host.
  for (size_t k = 0; k < sizeof(T); ++k)
    out[k] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * k));
}

}  // namespace

twChunkWriter::twChunkWriter(FILE* file) : file_(file)
{
  // A null file_ also selects the memory sink, so without this a null file would quietly collect
  // bytes in buffer_.
  if (!file_)
    ok_ = false;
}

uint64_t twChunkWriter::Position() const
{
  if (!file_)
    return buffer_.size();
  const off_t at = ftello(file_);
  return at < 0 ? 0 : static_cast<uint64_t>(at);
}

bool twChunkWriter::Put(const void* data, size_t size)
{
  if (!ok_)
    return false;
  if (size == 0)
    return true;
  if (!file_) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    buffer_.insert(buffer_.end(), bytes, bytes + size);
    return true;
  }
  return std::fwrite(data, 1, size, file_) == size ? true : Fail();
}

bool twChunkWriter::U8(uint8_t value) { return Put(&value, 1); }

bool twChunkWriter::U16(uint16_t value)
{
  uint8_t bytes[2];
  StoreLittleEndian(bytes, value);
  return Put(bytes, sizeof bytes);
}

bool twChunkWriter::U32(uint32_t value)
{
  uint8_t bytes[4];
  StoreLittleEndian(bytes, value);
  return Put(bytes, sizeof bytes);
}

bool twChunkWriter::I32(int32_t value) { return U32(static_cast<uint32_t>(value)); }

bool twChunkWriter::F32(float value) { return U32(std::bit_cast<uint32_t>(value)); }

bool twChunkWriter::F64(double value)
{
  uint8_t bytes[8];
  StoreLittleEndian(bytes, std::bit_cast<uint64_t>(value));
  return Put(bytes, sizeof bytes);
}

bool twChunkWriter::I32Array(const int32_t* values, size_t count)
{
  if constexpr (std::endian::native == std::endian::little)
    return Put(values, count * sizeof(int32_t));
  for (size_t k = 0; k < count && ok_; ++k)
    I32(values[k]);
  return ok_;
}

bool twChunkWriter::Bytes(const void* data, size_t size) { return Put(data, size); }

bool twChunkWriter::Zeros(size_t size)
{
  static constexpr uint8_t kZeros[64] = {};
  while (size > 0 && ok_) {
    // 150 zeros go out as 64, 64 and 22.
    const size_t step = size < sizeof kZeros ? size : sizeof kZeros;
    Put(kZeros, step);
    size -= step;
  }
  return ok_;
}

bool twChunkWriter::Utf16Text(std::wstring_view text)
{
  // Counted after conversion, since one wide character can become two UTF-16 units.
  const std::u16string units = twWideToUtf16(text);
  if (units.size() > std::numeric_limits<uint32_t>::max())
    return Fail();
  U32(static_cast<uint32_t>(units.size()));
  for (char16_t unit : units)
    U16(static_cast<uint16_t>(unit));
  return ok_;
}

uint64_t twChunkWriter::BeginChunk(uint32_t tag, uint32_t third)
{
  const uint64_t start = Position();
  U32(tag);
  U32(0);
  U32(third);
  return start;
}

bool twChunkWriter::EndChunk(uint64_t start)
{
  const uint64_t end = Position();
  // A chunk begun at 100 with 8 body bytes ends at 120, so size 20 is patched in at 104. Fewer
  // than 12 bytes means the head itself is incomplete.
  if (!ok_ || end < start + 12 || end - start > std::numeric_limits<uint32_t>::max())
    return Fail();
  return PatchU32(start + 4, static_cast<uint32_t>(end - start));
}

bool twChunkWriter::PatchU32(uint64_t at, uint32_t value)
{
  if (!ok_)
    return false;
  uint8_t bytes[4];
  StoreLittleEndian(bytes, value);
  if (!file_) {
    if (at + 4 > buffer_.size())
      return Fail();
    std::memcpy(buffer_.data() + at, bytes, 4);
    return true;
  }
  // The position is restored afterwards so that the next write appends instead of overwriting the
  // body.
  const off_t end = ftello(file_);
  if (end < 0 || at + 4 > static_cast<uint64_t>(end))
    return Fail();
  if (fseeko(file_, static_cast<off_t>(at), SEEK_SET) != 0 || std::fwrite(bytes, 1, 4, file_) != 4 ||
      fseeko(file_, end, SEEK_SET) != 0)
    return Fail();
  return true;
}

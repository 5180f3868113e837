/*
 * Reads little-endian values, length-prefixed texts and nested chunks from a FILE or a memory
 * buffer. Values and texts are fetched through Take, which refuses more than Remaining and moves
 * pos_ only on success. For a chunk, call ReadHead, then Enter to push its end onto limits_, then
 * Leave to jump to that end, however much was read.
 */
#include "twChunkReader.h"

#include "twStringConv.h"

#include <bit>
#include <cstring>

namespace {

// Assembles the value by shifts, so the host's byte order does not matter: bytes 0x34, 0x12 give
// 0x1234.
template <class T>
T LoadLittleEndian(const uint8_t* in)
{
  uint64_t value = 0;
  for (size_t k = 0; k < sizeof(T); ++k)
    value |= static_cast<uint64_t>(in[k]) << (8 * k);
  return static_cast<T>(value);
}

}  // namespace

twChunkReader::twChunkReader(FILE* file) : file_(file)
{
  if (!file_)
    return;
  // Offsets are absolute in the file, and reading starts where the caller left it. A stream that
  // cannot seek is dropped.
  const off_t here = ftello(file_);
  if (here < 0 || fseeko(file_, 0, SEEK_END) != 0) {
    file_ = nullptr;
    return;
  }
  const off_t end = ftello(file_);
  if (end < here || fseeko(file_, here, SEEK_SET) != 0) {
    file_ = nullptr;
    return;
  }
  pos_ = static_cast<uint64_t>(here);
  end_ = static_cast<uint64_t>(end);
}

// Keeps the pointer without copying, so the buffer must outlive the reader.
twChunkReader::twChunkReader(const void* data, size_t size)
    : data_(static_cast<const uint8_t*>(data)), end_(data ? size : 0)
{
}

bool twChunkReader::Seek(uint64_t offset)
{
  if (offset > Limit())
    return false;
  if (file_ && fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0)
    return false;
  pos_ = offset;
  return true;
}

bool twChunkReader::Take(void* data, size_t size)
{
  if (size > Remaining())
    return false;
  if (size == 0)
    return true;
  if (file_) {
    if (std::fread(data, 1, size, file_) != size) {
      // The file shrank under us: nothing more can be trusted from it.
      end_ = pos_;
      limits_.clear();
      return false;
    }
  }
  else {
    std::memcpy(data, data_ + pos_, size);
  }
  pos_ += size;
  return true;
}

bool twChunkReader::U8(uint8_t& value) { return Take(&value, 1); }

bool twChunkReader::U16(uint16_t& value)
{
  uint8_t bytes[2];
  if (!Take(bytes, sizeof bytes))
    return false;
  value = LoadLittleEndian<uint16_t>(bytes);
  return true;
}

bool twChunkReader::U32(uint32_t& value)
{
  uint8_t bytes[4];
  if (!Take(bytes, sizeof bytes))
    return false;
  value = LoadLittleEndian<uint32_t>(bytes);
  return true;
}

bool twChunkReader::I32(int32_t& value)
{
  uint32_t word;
  if (!U32(word))
    return false;
  value = static_cast<int32_t>(word);
  return true;
}

bool twChunkReader::F32(float& value)
{
  uint32_t word;
  if (!U32(word))
    return false;
  value = std::bit_cast<float>(word);
  return true;
}

bool twChunkReader::F64(double& value)
{
  uint8_t bytes[8];
  if (!Take(bytes, sizeof bytes))
    return false;
  value = std::bit_cast<double>(LoadLittleEndian<uint64_t>(bytes));
  return true;
}

bool twChunkReader::Bytes(void* data, size_t size) { return Take(data, size); }

// Testing size first keeps pos_ + size from wrapping.
bool twChunkReader::Skip(uint64_t size) { return size <= Remaining() && Seek(pos_ + size); }

bool twChunkReader::Fits(uint64_t count, uint64_t element_size) const
{
  // Dividing the room avoids overflow in count * element_size: with 10 bytes left and elements of
  // 4, 2 fit and 3 do not.
  if (element_size == 0)
    return true;
  const uint64_t room = Remaining() < kMaxAllocationBytes ? Remaining() : kMaxAllocationBytes;
  return count <= room / element_size;
}

bool twChunkReader::Utf16Text(std::wstring& text)
{
  uint32_t units = 0;
  // Checked before allocating, so a corrupt count cannot request a huge string; text stays
  // untouched on failure.
  if (!U32(units) || units > kMaxTextUnits || !Fits(units, 2))
    return false;
  std::u16string utf16(units, u'\0');
  for (char16_t& unit : utf16) {
    uint16_t word;
    if (!U16(word))
      return false;
    unit = static_cast<char16_t>(word);
  }
  text = twUtf16ToWide(utf16);
  return true;
}

bool twChunkReader::Utf8Text(std::wstring& text)
{
  uint32_t bytes = 0;
  if (!U32(bytes) || bytes > kMaxTextUnits || !Fits(bytes, 1))
    return false;
  std::string utf8(bytes, '\0');
  if (!Take(utf8.data(), bytes))
    return false;
  text = twUtf8ToWide(utf8);
  return true;
}

// Running out of input counts as End, like tags 0 and 1, and is reported as tag 1; a head cut off
// after its tag is Bad.
twChunkReader::Head twChunkReader::ReadHead(twChunkHead& head)
{
  head = twChunkHead();
  head.start = pos_;
  if (!U32(head.tag)) {
    head.tag = 1;
    return Head::End;
  }
  if (head.tag == 0 || head.tag == 1)
    return Head::End;
  if (!U32(head.size) || !U32(head.third))
    return Head::Bad;
  // The size includes the 12 head bytes: from start 100 with limit 150, 50 is accepted and 51
  // refused.
  if (head.size < 12 || head.size > Limit() - head.start)
    return Head::Bad;
  return Head::Ok;
}

bool twChunkReader::Enter(const twChunkHead& head)
{
  // Testing start against Limit first keeps the subtraction from wrapping. The position may be
  // anywhere inside the chunk, not just behind its head.
  if (head.size < 12 || head.start > Limit() || head.size > Limit() - head.start || pos_ < head.start ||
      pos_ > head.End())
    return false;
  limits_.push_back(head.End());
  return true;
}

bool twChunkReader::Leave()
{
  if (limits_.empty())
    return false;
  // Popped before seeking, so the target is checked against the enclosing limit.
  const uint64_t end = limits_.back();
  limits_.pop_back();
  return Seek(end);
}

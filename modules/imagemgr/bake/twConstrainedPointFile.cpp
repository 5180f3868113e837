#include "twConstrainedPointFile.h"

#include "twFileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace twConstrainedPointFileDetail {

constexpr uint8_t kEmptyKind = 0xFF;
// About a megabyte of empty records per write while a file is created.
constexpr size_t kRecordsPerChunk = 52429;

void PutWord(unsigned char* at, uint32_t word)
{
  at[0] = static_cast<unsigned char>(word);
  at[1] = static_cast<unsigned char>(word >> 8);
  at[2] = static_cast<unsigned char>(word >> 16);
  at[3] = static_cast<unsigned char>(word >> 24);
}

uint32_t GetWord(const unsigned char* at)
{
  return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

bool WriteAll(FILE* file, const void* bytes, size_t count)
{
  return std::fwrite(bytes, 1, count, file) == count;
}

// Writes the header and every record empty, front to back.
bool WriteEmptyFile(FILE* file, int width, int height)
{
  unsigned char header[twConstrainedPointFile::kHeaderBytes] = {};
  PutWord(header, static_cast<uint32_t>(width));
  PutWord(header + 4, static_cast<uint32_t>(height));
  if (!WriteAll(file, header, sizeof header))
    return false;
  const size_t records = size_t(width) * size_t(height);
  std::vector<unsigned char> chunk(std::min(records, kRecordsPerChunk) * twConstrainedPointFile::kRecordBytes, 0);
  for (size_t i = 0; i < chunk.size(); i += twConstrainedPointFile::kRecordBytes)
    chunk[i] = kEmptyKind;
  for (size_t done = 0; done < records;) {
    const size_t n = std::min(records - done, kRecordsPerChunk);
    if (!WriteAll(file, chunk.data(), n * twConstrainedPointFile::kRecordBytes))
      return false;
    done += n;
  }
  return std::fflush(file) == 0 && !std::ferror(file);
}

bool SameFile(const std::string& path, int fd)
{
  struct stat named {};
  struct stat held {};
  return ::lstat(path.c_str(), &named) == 0 && ::fstat(fd, &held) == 0 && S_ISREG(named.st_mode) &&
         named.st_dev == held.st_dev && named.st_ino == held.st_ino;
}

}  // namespace twConstrainedPointFileDetail


twConstrainedPointFile::~twConstrainedPointFile()
{
  Close();
  Forget();
}

void twConstrainedPointFile::Forget()
{
  if (createdFd_ >= 0)
    ::close(createdFd_);
  createdFd_ = -1;
  created_ = false;
}

bool twConstrainedPointFile::Create(const std::string& path, int width, int height)
{
  Close();
  Forget();
  path_ = path;
  if (width <= 0 || height <= 0)
    return false;
  FILE* file = twCreateFileExclusive(path);
  if (!file)
    return false;
  // Large writes straight to the file: the buffer of the stream would only
  // copy them.
  std::setvbuf(file, nullptr, _IONBF, 0);
  createdFd_ = ::fcntl(fileno(file), F_DUPFD_CLOEXEC, 0);
  if (createdFd_ < 0) {
    // Made a moment ago and not yet known to anyone.
    std::fclose(file);
    ::unlink(path.c_str());
    return false;
  }
  created_ = true;
  const bool ready = twConstrainedPointFileDetail::WriteEmptyFile(file, width, height) &&
                     map_.MapWritable(fileno(file)) &&
                     map_.Size() == kHeaderBytes + kRecordBytes * size_t(width) * size_t(height);
  std::fclose(file);
  if (!ready) {
    Remove();
    return false;
  }
  records_ = size_t(width) * size_t(height);
  return true;
}

bool twConstrainedPointFile::Open(const std::string& path)
{
  Close();
  Forget();
  path_ = path;
  if (!map_.Open(path))
    return false;
  if (map_.Size() < kHeaderBytes) {
    map_.Close();
    return false;
  }
  const int width = HeaderWidth();
  const int height = HeaderHeight();
  if (width > 0 && height > 0) {
    const size_t stored = (map_.Size() - kHeaderBytes) / kRecordBytes;
    records_ = std::min(size_t(width) * size_t(height), stored);
  }
  return true;
}

void twConstrainedPointFile::Close()
{
  map_.Close();
  records_ = 0;
}

bool twConstrainedPointFile::Remove()
{
  Close();
  if (!created_)
    return false;
  const bool removed = createdFd_ >= 0 && twConstrainedPointFileDetail::SameFile(path_, createdFd_) &&
                       ::unlink(path_.c_str()) == 0;
  Forget();
  return removed;
}

bool twConstrainedPointFile::IsOpen() const { return map_.IsOpen(); }

int twConstrainedPointFile::HeaderWidth() const
{
  if (!map_.IsOpen() || map_.Size() < kHeaderBytes)
    return 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(map_.Data());
  return static_cast<int32_t>(twConstrainedPointFileDetail::GetWord(bytes));
}

int twConstrainedPointFile::HeaderHeight() const
{
  if (!map_.IsOpen() || map_.Size() < kHeaderBytes)
    return 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(map_.Data());
  return static_cast<int32_t>(twConstrainedPointFileDetail::GetWord(bytes + 4));
}

bool twConstrainedPointFile::Matches(int width, int height) const
{
  if (width <= 0 || height <= 0 || HeaderWidth() != width || HeaderHeight() != height)
    return false;
  return map_.Size() == kHeaderBytes + kRecordBytes * size_t(width) * size_t(height);
}

void twConstrainedPointFile::Write(size_t index, const ConstrainedPoint& point)
{
  char* data = map_.MutableData();
  if (!data || index >= RecordCount())
    return;
  auto* at = reinterpret_cast<unsigned char*>(data) + kHeaderBytes + kRecordBytes * index;
  // The two parameter words are copied as bits whatever the kind keeps in
  // them (barycentric weights, an edge's vertex and weight, a position).
  uint32_t parameters[2];
  std::memcpy(parameters, &point.face, sizeof parameters);
  at[0] = point.kind;
  at[1] = at[2] = at[3] = 0;
  twConstrainedPointFileDetail::PutWord(at + 4, static_cast<uint32_t>(point.meshId));
  twConstrainedPointFileDetail::PutWord(at + 8, static_cast<uint32_t>(point.element));
  twConstrainedPointFileDetail::PutWord(at + 12, parameters[0]);
  twConstrainedPointFileDetail::PutWord(at + 16, parameters[1]);
}

bool twConstrainedPointFile::Read(size_t index, ConstrainedPoint* out) const
{
  if (!out || !map_.IsOpen() || index >= RecordCount())
    return false;
  const auto* at = reinterpret_cast<const unsigned char*>(map_.Data()) + kHeaderBytes + kRecordBytes * index;
  namespace detail = twConstrainedPointFileDetail;
  if (at[0] == detail::kEmptyKind)
    return false;
  ConstrainedPoint point;
  point.kind = at[0];
  point.meshId = static_cast<int32_t>(detail::GetWord(at + 4));
  point.element = static_cast<int32_t>(detail::GetWord(at + 8));
  const uint32_t parameters[2] = {detail::GetWord(at + 12), detail::GetWord(at + 16)};
  std::memcpy(&point.face, parameters, sizeof parameters);
  *out = point;
  return true;
}

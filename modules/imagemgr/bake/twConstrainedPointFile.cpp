#include "twConstrainedPointFile.h"

#include "twFileSystem.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace twConstrainedPointFileDetail {

constexpr uint8_t kEmptyKind = 0xFF;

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

// Reserves the whole file on disk, so that a full disk fails here and not
// in a store through the map (which would end the process), and maps it.
bool ReserveAndMap(int fd, size_t bytes, twMappedFile& map)
{
  if (::posix_fallocate(fd, 0, static_cast<off_t>(bytes)) != 0 || !map.MapWritable(fd) || map.Size() != bytes)
    return false;
  // Every page is written below: fault them in at once, writable (kernels
  // without this advice just fault them one by one).
#ifdef MADV_POPULATE_WRITE
  ::madvise(map.MutableData(), bytes, MADV_POPULATE_WRITE);
#endif
  return true;
}

// The header and every record empty, front to back, through the map: the
// pages a bake then stores into are already mapped and writable, where
// records first written with write() would cost a write fault each on the
// bake's scattered first stores.
void WriteEmptyRecords(char* data, int width, int height)
{
  auto* bytes = reinterpret_cast<unsigned char*>(data);
  std::memset(bytes, 0, twConstrainedPointFile::kHeaderBytes);
  PutWord(bytes, static_cast<uint32_t>(width));
  PutWord(bytes + 4, static_cast<uint32_t>(height));
  const size_t records = size_t(width) * size_t(height);
  unsigned char* at = bytes + twConstrainedPointFile::kHeaderBytes;
  for (size_t i = 0; i < records; ++i, at += twConstrainedPointFile::kRecordBytes) {
    std::memset(at, 0, twConstrainedPointFile::kRecordBytes);
    at[0] = kEmptyKind;
  }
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
  createdFd_ = ::fcntl(fileno(file), F_DUPFD_CLOEXEC, 0);
  if (createdFd_ < 0) {
    // Made a moment ago and not yet known to anyone.
    std::fclose(file);
    ::unlink(path.c_str());
    return false;
  }
  created_ = true;
  const bool ready = twConstrainedPointFileDetail::ReserveAndMap(
      fileno(file), kHeaderBytes + kRecordBytes * size_t(width) * size_t(height), map_);
  std::fclose(file);
  if (!ready) {
    Remove();
    return false;
  }
  twConstrainedPointFileDetail::WriteEmptyRecords(map_.MutableData(), width, height);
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

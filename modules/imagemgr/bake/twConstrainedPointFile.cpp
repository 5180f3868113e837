#include "twConstrainedPointFile.h"

#include "twFileSystem.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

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

// The header and every record empty, written front to back in calls that
// each end on a multiple of 4 MiB, so that the page cache holds the file in
// huge folios where the system has them: the writable map then maps 2 MiB
// at a time, and the bake's scattered stores neither fault nor miss the
// TLB page by page (records written through the map alone, or written in
// calls that end anywhere, cost several times more than writing them
// out).  A full disk fails here rather than in a store through the map,
// which would end the process.  The calls gather their bytes from one
// header and one run of empty records.
bool WriteEmptyFile(int fd, int width, int height, size_t bytes)
{
  constexpr size_t kHeader = twConstrainedPointFile::kHeaderBytes;
  constexpr size_t kRecord = twConstrainedPointFile::kRecordBytes;
  constexpr size_t kRun = kRecord * 4096;
  constexpr size_t kCall = size_t(4) << 20;
  constexpr int kPieces = int(kCall / kRun) + 3;
  unsigned char header[kHeader] = {};
  PutWord(header, static_cast<uint32_t>(width));
  PutWord(header + 4, static_cast<uint32_t>(height));
  // A run of empty records from every phase of a record: a piece that
  // starts inside a record starts that far into the run.
  std::vector<unsigned char> run(kRun + kRecord, 0);
  for (size_t i = 0; i < run.size(); i += kRecord)
    run[i] = kEmptyKind;
  size_t at = 0;
  while (at < bytes) {
    iovec pieces[kPieces];
    int count = 0;
    const size_t end = std::min(bytes, (at / kCall + 1) * kCall);
    for (size_t next = at; next < end && count < kPieces; ++count) {
      if (next < kHeader) {
        pieces[count] = {header + next, std::min(kHeader, end) - next};
      } else {
        const size_t phase = (next - kHeader) % kRecord;
        pieces[count] = {run.data() + phase, std::min(end - next, kRun)};
      }
      next += pieces[count].iov_len;
    }
    const ssize_t written = ::pwritev(fd, pieces, count, static_cast<off_t>(at));
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0)
      return false;
    at += static_cast<size_t>(written);
  }
  return true;
}

// Reserves the whole file on disk and writes it empty, then maps it.
bool CreateAndMap(int fd, int width, int height, size_t bytes, twMappedFile& map)
{
  if (::posix_fallocate(fd, 0, static_cast<off_t>(bytes)) != 0 || !WriteEmptyFile(fd, width, height, bytes) ||
      !map.MapWritable(fd) || map.Size() != bytes)
    return false;
  // Every page is written by a bake: fault them in at once, writable
  // (kernels without this advice just fault them one by one).
#ifdef MADV_POPULATE_WRITE
  ::madvise(map.MutableData(), bytes, MADV_POPULATE_WRITE);
#endif
  return true;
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
  const bool ready = twConstrainedPointFileDetail::CreateAndMap(
      fileno(file), width, height, kHeaderBytes + kRecordBytes * size_t(width) * size_t(height), map_);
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

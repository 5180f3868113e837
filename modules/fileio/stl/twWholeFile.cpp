/*
 * Fills a buffer sized by fstat with repeated reads and keeps it only once it is full; the
 * descriptor closes itself on every return.
 */
#include "twWholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

struct Descriptor {
  int fd;
  ~Descriptor()
  {
    if (fd >= 0)
      ::close(fd);
  }
};

}  // namespace

bool twWholeFile::Read(const std::string& utf8Path)
{
  // Dropped first, so that no failure below leaves an earlier file's bytes behind.
  Release();
  const Descriptor file{::open(utf8Path.c_str(), O_RDONLY | O_CLOEXEC)};
  const int fd = file.fd;
  if (fd < 0)
    return false;
  struct stat info {};
  bool read = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  if (read) {
    const auto size = static_cast<size_t>(info.st_size);
    twLargeArray<char> bytes(size);
    size_t got = 0;
    // One read may return less than asked: 100 bytes can come as 60, then 40. An empty file skips
    // the loop and succeeds.
    while (got < size) {
      const ssize_t n = ::read(fd, bytes.data() + got, size - got);
      if (n < 0 && errno == EINTR)
        continue;
      if (n <= 0)
        break;
      got += static_cast<size_t>(n);
    }
    // A file that shrank while it was read is refused rather than half read.
    read = got == size;
    if (read) {
      bytes.resize(size);
      bytes_ = std::move(bytes);
    }
  }
  return read;
}

/*
 * Maps a regular file whole, read-only or shared for writing. Both ways in close the current view
 * first and take the size from fstat; a failure leaves the object closed. Close resets every
 * field, so calling it twice is harmless.
 */
#include "twMappedFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

twMappedFile::~twMappedFile() { Close(); }

bool twMappedFile::Open(const std::string& path)
{
  Close();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return false;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return false;
  }
  size_ = static_cast<size_t>(info.st_size);
  // mmap refuses a length of zero, so an empty file skips it and still counts as open, with a null
  // data pointer.
  if (size_ > 0) {
    void* mapped = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapped == MAP_FAILED) {
      ::close(fd);
      size_ = 0;
      return false;
    }
    // Parsers read front to back.
    ::madvise(mapped, size_, MADV_SEQUENTIAL);
    data_ = mapped;
  }
  ::close(fd);
  // The mapping stays valid after its descriptor is closed.
  open_ = true;
  return true;
}

bool twMappedFile::MapWritable(int fd)
{
  Close();
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    return false;
  size_ = static_cast<size_t>(info.st_size);
  if (size_ > 0) {
    void* mapped = ::mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (mapped == MAP_FAILED) {
      size_ = 0;
      return false;
    }
    data_ = mapped;
  }
  open_ = true;
  writable_ = true;
  return true;
}

void twMappedFile::Close()
{
  if (data_)
    ::munmap(data_, size_);
  data_ = nullptr;
  size_ = 0;
  open_ = false;
  writable_ = false;
}

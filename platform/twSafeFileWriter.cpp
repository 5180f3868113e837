#include "twSafeFileWriter.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Temporary names stay well below the 255 bytes a file name may have, so a
// target whose own name is near that limit can still be written.
constexpr size_t kNameBytesKept = 160;

// A UTF-8 name cut to at most `bytes`, never inside a character.
std::string Shortened(const std::string& name, size_t bytes)
{
  if (name.size() <= bytes)
    return name;
  size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
    --end;
  return name.substr(0, end);
}

std::string FolderOf(const std::string& path)
{
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

int NotRegular(const struct stat& info) { return S_ISDIR(info.st_mode) ? EISDIR : EINVAL; }

// The rename is only durable once the folder's entry is; a folder that
// cannot be synced (some file systems refuse) still holds the new file.
void SyncFolder(const std::string& folder)
{
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

twSafeFileWriter::~twSafeFileWriter() { Discard(); }

bool twSafeFileWriter::Fail(int error)
{
  if (error_ == 0)
    error_ = error;
  errno = error;
  return false;
}

bool twSafeFileWriter::Open(const std::string& target, Backup backup)
{
  Discard();
  error_ = 0;
  backup_ = backup;
  target_.clear();
  if (target.empty())
    return Fail(ENOENT);

  std::string resolved = target;
  bool exists = false;
  mode_t mode = 0;
  struct stat info {};
  if (::lstat(target.c_str(), &info) == 0) {
    if (S_ISLNK(info.st_mode)) {
      char* real = ::realpath(target.c_str(), nullptr);
      if (!real)
        return Fail(errno);
      resolved = real;
      std::free(real);
      if (::stat(resolved.c_str(), &info) != 0)
        return Fail(errno);
    }
    if (!S_ISREG(info.st_mode))
      return Fail(NotRegular(info));
    exists = true;
    mode = info.st_mode & 0777;
  } else if (errno != ENOENT) {
    return Fail(errno);
  }

  const std::string folder = FolderOf(resolved);
  const std::string name = resolved.substr(folder.size());
  if (name.empty())
    return Fail(EISDIR);
  // Hidden, and unique within the process and across processes: the pid
  // and a counter, retried while a name is taken by someone else.
  static std::atomic<unsigned> serial{0};
  const std::string stem = folder + "." + Shortened(name, kNameBytesKept) + ".twTemp" + std::to_string(::getpid()) + "-";
  int fd = -1;
  std::string temporary;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = stem + std::to_string(serial.fetch_add(1));
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST)
      return Fail(errno);
  }
  if (fd < 0)
    return Fail(EEXIST);
  // The replacement keeps the permissions the user gave the old file; a
  // file we may not chmod keeps the umask's.
  if (exists)
    (void)::fchmod(fd, mode);
  file_ = ::fdopen(fd, "wb");
  if (!file_) {
    const int error = errno;
    ::close(fd);
    ::unlink(temporary.c_str());
    return Fail(error);
  }
  target_ = resolved;
  temporary_ = temporary;
  return true;
}

bool twSafeFileWriter::Commit()
{
  if (!file_)
    return Fail(EBADF);
  int error = std::fflush(file_) != 0 ? errno : 0;
  // The stream remembers a failed write even when its caller did not look;
  // its errno is long gone by now.
  if (std::ferror(file_) && error == 0)
    error = EIO;
  if (::fsync(::fileno(file_)) != 0 && error == 0)
    error = errno;
  // A full disk often shows only here.
  if (std::fclose(file_) != 0 && error == 0)
    error = errno;
  file_ = nullptr;
  if (error == 0 && !Replace())
    error = error_;
  if (error != 0) {
    ::unlink(temporary_.c_str());
    temporary_.clear();
    return Fail(error);
  }
  temporary_.clear();
  SyncFolder(FolderOf(target_));
  return true;
}

bool twSafeFileWriter::Replace()
{
  struct stat info {};
  const bool hadTarget = ::lstat(target_.c_str(), &info) == 0;
  // Something else took the name while we wrote: it is not ours to replace.
  if (hadTarget && !S_ISREG(info.st_mode))
    return Fail(NotRegular(info));
  const std::string backup = target_ + ".bak";
  bool targetMoved = false;
  if (hadTarget && backup_ == Backup::KeepPrevious) {
    ::unlink(backup.c_str());
    // A second name for the old file keeps the target in place throughout;
    // only where links are refused does the old file move aside.
    if (::link(target_.c_str(), backup.c_str()) != 0) {
      if (::rename(target_.c_str(), backup.c_str()) != 0)
        return Fail(errno);
      targetMoved = true;
    }
  }
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
    const int error = errno;
    if (targetMoved)
      ::rename(backup.c_str(), target_.c_str());
    return Fail(error);
  }
  return true;
}

void twSafeFileWriter::Discard()
{
  if (file_) {
    std::fclose(file_);
    file_ = nullptr;
  }
  if (!temporary_.empty()) {
    ::unlink(temporary_.c_str());
    temporary_.clear();
  }
}

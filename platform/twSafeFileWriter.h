#pragma once
// Writes a file the user named without ever leaving it half written: the
// bytes go to a temporary file created exclusively beside the target (same
// folder, so the same file system and an atomic rename), and only a file
// that was written, flushed, synced and closed without a single error
// replaces the target.  Until then, and whenever anything fails, the file
// at the target stays as it was, byte for byte, and the temporary is
// removed.  A writer destroyed without Commit discards what it wrote.
//
// The target is followed through symbolic links, so a linked file is
// updated in its own folder and the link stays a link.  Only a regular file
// is ever replaced: a folder or device under the target's name is refused
// before anything is written.  A new file gets mode 0666 less the umask;
// one that replaces an existing file takes over its permission bits.
//
// Paths are UTF-8.  Not thread-safe; separate writers may run in parallel.

#include <cstdio>
#include <string>

class twSafeFileWriter {
public:
  enum class Backup {
    None,
    // The file replaced stays as "<target>.bak" (any older one goes).
    KeepPrevious,
  };

  twSafeFileWriter() = default;
  ~twSafeFileWriter();
  twSafeFileWriter(const twSafeFileWriter&) = delete;
  twSafeFileWriter& operator=(const twSafeFileWriter&) = delete;

  // Creates the temporary file for `target`, discarding whatever this
  // writer had open.  False when it cannot (Error() tells why); nothing at
  // the target is touched either way.
  bool Open(const std::string& target, Backup backup = Backup::None);
  // Where the caller writes, buffered: null unless open.  The stream stays
  // the writer's; the caller must not close it.
  FILE* File() const { return file_; }
  bool IsOpen() const { return file_ != nullptr; }

  // Flushes, syncs and closes the temporary and moves it over the target.
  // True only when every write so far, the flush, the sync, the close and
  // the rename succeeded; otherwise the temporary is gone and the target
  // is as before.  The writer is closed afterwards either way.
  bool Commit();
  // Drops the temporary; the target is not touched.
  void Discard();

  // The errno of the first failure of the last Open or Commit; 0 if none.
  int Error() const { return error_; }
  // The file Commit replaces (links resolved) and the temporary written.
  const std::string& Target() const { return target_; }
  const std::string& TemporaryPath() const { return temporary_; }

private:
  bool Fail(int error);
  bool Replace();

  FILE* file_ = nullptr;
  std::string target_;
  std::string temporary_;
  Backup backup_ = Backup::None;
  int error_ = 0;
};

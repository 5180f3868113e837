#pragma once
// A whole file mapped read-only, for parsers that work on bytes: the file
// is never copied, and a million-facet scan costs no more memory than the
// pages it touches.  An empty file maps to an empty view.
//
// The writable form maps a file that its caller has already created and
// sized, shared: stores through MutableData reach the file without a
// system call each, which is what writers of scattered fixed-size records
// need.  The mapping never changes the file's length.

#include <cstddef>
#include <string>
#include <string_view>

class twMappedFile {
public:
  twMappedFile() = default;
  ~twMappedFile();
  twMappedFile(const twMappedFile&) = delete;
  twMappedFile& operator=(const twMappedFile&) = delete;

  // Maps the file at the UTF-8 path; false (and nothing mapped) when it
  // cannot be opened, is not a regular file or cannot be mapped.
  bool Open(const std::string& path);
  // Maps the regular file open for reading and writing behind `fd`, whole
  // and shared; the descriptor stays the caller's.  False (nothing mapped)
  // when it is not a regular file or cannot be mapped.
  bool MapWritable(int fd);
  void Close();

  bool IsOpen() const { return open_; }
  bool IsWritable() const { return writable_; }
  const char* Data() const { return static_cast<const char*>(data_); }
  // Null unless mapped writable.
  char* MutableData() { return writable_ ? static_cast<char*>(data_) : nullptr; }
  size_t Size() const { return size_; }
  std::string_view Bytes() const { return {Data(), size_}; }

private:
  void* data_ = nullptr;
  size_t size_ = 0;
  bool open_ = false;
  bool writable_ = false;
};

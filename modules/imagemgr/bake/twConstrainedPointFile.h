#pragma once
// The side file of map baking that names, for every pixel of a map, the
// surface point the pixel shows: 128 header bytes (int32 width, int32
// height, 120 zero bytes) and one 20-byte record per pixel in the image's
// pixel order, little-endian: kind (0xFF none), three zero bytes, int32
// object, int32 element, float32 weight 0, float32 weight 1.
//
// A bake writes a record per covered pixel, millions of them in no useful
// order, so the file is created whole (its space reserved and every record
// written empty, so that a full disk fails here and not in the middle of
// drawing) and then mapped writable.  Files are created exclusively: a
// file the run did not make is never overwritten, and Remove deletes only
// what Create made.
// Readers trust nothing of what they map: a header that does not match or a
// file too short for its records fails the read.

#include "ConstrainedPoint.h"
#include "twMappedFile.h"

#include <cstddef>
#include <cstdint>
#include <string>

class twConstrainedPointFile {
public:
  static constexpr size_t kHeaderBytes = 128;
  static constexpr size_t kRecordBytes = 20;

  twConstrainedPointFile() = default;
  ~twConstrainedPointFile();  // Close; the file stays on disk
  twConstrainedPointFile(const twConstrainedPointFile&) = delete;
  twConstrainedPointFile& operator=(const twConstrainedPointFile&) = delete;

  // Creates `path` (UTF-8) exclusively with width x height empty records
  // and maps it writable.  False when the file exists, cannot be created,
  // written or mapped, or the size is not positive; a file this call
  // created is removed again on failure.
  bool Create(const std::string& path, int width, int height);
  // Maps an existing file read-only (tests, fuzzing).  False when it
  // cannot be opened or is shorter than its header.
  bool Open(const std::string& path);
  void Close();
  // Closes and deletes the file, only when Create made it.
  bool Remove();

  bool IsOpen() const;
  const std::string& Path() const { return path_; }

  // The header's size; both 0 when the file is shorter than its header.
  int HeaderWidth() const;
  int HeaderHeight() const;
  // True when the header names exactly this size and the file holds all
  // its records: the check every reader makes before reading.
  bool Matches(int width, int height) const;

  // Record of pixel `index` (y * width + x).  Writes outside the records
  // are ignored; reads outside them, or of an empty record, give false.
  void Write(size_t index, const ConstrainedPoint& point);
  bool Read(size_t index, ConstrainedPoint* out) const;

private:
  void Forget();
  // Records that both the header and the file's length admit.
  size_t RecordCount() const { return records_; }

  std::string path_;
  bool created_ = false;
  // The file Create made, held open until Remove or destruction: while it
  // is held its identity cannot pass to another file, so Remove never
  // deletes a file that has since taken its name.
  int createdFd_ = -1;
  twMappedFile map_;
  size_t records_ = 0;
};

#pragma once
// The lines of point-cloud text, written through one buffer per file.
// Every line reads exactly as printf would print it ("%f" is "%.6f" of the
// value as a double), but the numbers are formatted with to_chars, which
// needs no locale and is several times faster on clouds of millions of
// points.
//
// Failure is sticky: once a write fails nothing more is written, and
// Close answers false, as it does when the close itself fails (a full disk
// often shows only there).  The lines go to a temporary file that replaces
// the target only when Close finds all of them written, so a failed or
// abandoned file leaves whatever was at the path untouched.

#include "twAttributeTypes.h"
#include "twSafeFileWriter.h"
#include "twVec3.h"

#include <cstdio>
#include <string>
#include <string_view>

class twPointCloudTextWriter {
public:
  twPointCloudTextWriter() = default;
  ~twPointCloudTextWriter();
  twPointCloudTextWriter(const twPointCloudTextWriter&) = delete;
  twPointCloudTextWriter& operator=(const twPointCloudTextWriter&) = delete;

  // Starts the file for the UTF-8 path; false when it cannot be written
  // there.  A file still open is dropped.
  bool Open(const std::string& path);
  // Flushes, closes and puts the file in place; true when every write, the
  // close and the replacement succeeded.  On false the path keeps what it
  // had.
  bool Close();
  bool IsOpen() const { return out_.IsOpen(); }
  // Drops the file unwritten: the path keeps what it had.
  void Discard();

  // "%d\n"
  void Count(int count);
  // "%f %f %f\n"
  void Point(const twVec3f& p);
  // "%f %f %f %d %d %d\n"
  void PointColour(const twVec3f& p, TData32 colour);
  // "%f %f %f %f %f %f\n"
  void PointNormal(const twVec3f& p, const twVec3f& n);
  // "%f %f %f %d %d %d %f %f %f\n"
  void PointColourNormal(const twVec3f& p, TData32 colour, const twVec3f& n);
  // "%f %f %f %d\n"
  void PointIntensity(const twVec3f& p, int intensity);
  // "%f %f %f %d %d %d %d\n"
  void PointIntensityColour(const twVec3f& p, int intensity, TData32 colour);
  // "%.3f %.3f %.3f\n"
  void SlicePoint(float x, float y, float z);
  // The vertex-list document: its head with the point count, one line per
  // point numbered from 0, and its tail.
  void VertexListHead(int count);
  void VertexListPoint(int number, const twVec3f& p);
  void VertexListTail();

private:
  void Text(std::string_view text);
  void Fixed(float value, int decimals);
  void Integer(int value);
  void Xyz(const twVec3f& p);
  void Rgb(TData32 colour);
  // Writes the buffer out once it holds more than a line's worth.
  void EndLine();
  void Flush();

  twSafeFileWriter out_;
  std::string buffer_;
  bool ok_ = false;
};

#pragma once
// Point clouds stored as lines of numbers, read from bytes in memory into
// plain arrays: one block per point set the scene will get.  Nothing here
// knows the kernel, so the fuzzer and the benchmark drive it directly.
//
// Lines are cut like the line reader cuts them (after '\n' or 4095 bytes).
// A line that holds no number at all (blank, a comment, a column title) is
// passed over wherever it stands and counts for nothing; a line with fewer
// than three numbers counts as a line read but makes no point.  Colour and
// normal columns missing from a line carry over from the line before.
//
// ASC / XYZ / TXT (ReadColumns): the first line holding a number decides
// the mode.  Fewer than three numbers there make it a count header and the
// points follow it; otherwise the whole file is points.  Column layouts:
//   0, 2, 3  x y z [r g b [nx ny nz]]   separators: blanks, tabs, ',' ';'
//   1        x y z intensity r g b      separators: blanks, tabs, ',' ';'
//   4        x y z                      separators: blanks, tabs, ';'
// PTS (ReadPts): blocks of "count" then count lines of x y z intensity r g b,
// or, when the first line already holds a point, one block of every line.
//
// Colours and normals are switched on by the first processed point line
// (r, g, b all >= 0; a normal unless a component is left at 100).  The
// colour scale is decided once per block by the first line whose colour is
// not black: fractions when every component is <= 1, bytes otherwise; the
// results are clamped to 0..255.  Intensities become indices 0..4095 into
// the kernel's colour tables, spread over the block's own range (2048 when
// the range is empty).
//
// Numbers are 32-bit floats; "nan", "inf" and values beyond the float range
// are not numbers here, so such a column ends the line.

#include "twAttributeTypes.h"
#include "twLargeArray.h"
#include "twVec3.h"

#include <cstdint>
#include <string_view>
#include <vector>

class twPointCloudTextReader {
public:
  struct Options {
    int columnLayout = 0;
    // Keep every (skipLines + 1)-th line of a block; 0 keeps all.
    int skipLines = 0;
    // Keep only points with boxMin <= p <= boxMax on every axis.
    bool clipToBox = false;
    double boxMin[3] = {-1e20, -1e20, -1e20};
    double boxMax[3] = {1e20, 1e20, 1e20};
  };

  template <class T>
  using Array = twLargeArray<T>;

  // What one point set receives.  The optional arrays are empty or hold one
  // entry per position.
  struct Block {
    Array<twVec3f> positions;
    Array<TData32> colours;
    Array<twVec3f> normals;
    Array<uint16_t> colourIndices;
  };

  enum class Status {
    Read,           // blocks filled (a block may be empty: a count of 0)
    NoData,         // not one line holds a number
    UnknownLayout,  // the column layout names no reader
  };

  twPointCloudTextReader(std::string_view text, const Options& options);

  // ASC, XYZ and TXT: at most one block.
  Status ReadColumns(std::vector<Block>& blocks);
  // PTS: one block per count header.
  Status ReadPts(std::vector<Block>& blocks);

private:
  // Nine-column reader: runs to the end of the text; `expected` only sizes
  // the arrays.
  Block ReadNineColumns(int64_t expected);
  // Intensity reader: at most `lines` lines that hold a number.
  Block ReadIntensities(int64_t lines);
  // Plain x y z reader.
  Block ReadPlain();

  // The next line: its numbers (at most `max`) scanned into values, and
  // the reader moved past it; false at the end of the text.
  bool NextLine(std::string_view& line, float* values, int max, int& count);
  // The next line that holds a number.
  bool NextNumberLine(std::string_view& line, float* values, int max, int& count);
  // Room for the points the rest of the text can hold, at most `expected`.
  size_t Capacity(int64_t expected) const;
  bool Inside(float x, float y, float z) const;

  std::string_view text_;
  // Offset of the next line.
  size_t next_ = 0;
  Options options_;
  bool plain_ = false;
};

#pragma once
// Point clouds stored as lines of numbers, read from bytes in memory into
// plain arrays: one block per point set the scene will get.  Nothing here
// knows the kernel, so the fuzzer and the benchmark drive it directly.
//
// Lines are cut like the line reader cuts them (after '\n' or 4095 bytes).
// Blank lines, comments ('#') and the title lines above the first number
// are passed over and count for nothing.  A point line holds three numbers
// or more, no more than its layout has columns, separated as the layout
// says and followed by nothing else; colour and normal columns missing from
// it carry over from the point line before.  Every other line is malformed:
// it makes no point and carries nothing, and is counted (Tally).  A line
// that holds a number counts as a line read (for a count header and for
// line skipping) whether it is a point or not.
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
// Numbers are 32-bit floats.  "nan", "inf" and values beyond the float
// range are read as what they are, numbers that are not finite; a point
// line with such a coordinate is dropped and counted, one with such a
// colour, normal or intensity is malformed.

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

  // What the text held that did not become points, over the whole text
  // (every block of a PTS file).  Lines passed over by line skipping are
  // not looked at.
  struct Tally {
    // Point lines dropped for a coordinate that is not finite.
    int64_t nonFinite = 0;
    // Lines that are neither points, counts, comments, titles nor blank.
    int64_t malformed = 0;
    // The count headers' total when the text ended before the lines they
    // promised; -1 when no header promised more than the text held.
    int64_t promised = -1;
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
  // What the last read passed over.
  const Tally& Counts() const { return tally_; }

private:
  // How a line ended after its numbers.
  struct Scan {
    int count = 0;
    // Text after the numbers that is no separator: a word, a number beyond
    // the ones wanted, a number in a form the layout does not separate.
    bool leftover = false;
    // No number, and '#' first.
    bool comment = false;
  };
  // What a line holding numbers is; the ones that are no point are counted.
  enum class Verdict { Point, NonFinite, Malformed };

  // Nine-column reader: runs to the end of the text; `expected` only sizes
  // the arrays, and is a header's promise when `counted`.
  Block ReadNineColumns(int64_t expected, bool counted);
  // Intensity reader: at most `lines` lines that hold a number, which a
  // header promised when `counted`.
  Block ReadIntensities(int64_t lines, bool counted);
  // Plain x y z reader.
  Block ReadPlain();

  // The next line: its numbers (at most `max`) scanned into values, and
  // the reader moved past it; false at the end of the text.
  bool NextLine(std::string_view& line, float* values, int max, Scan& scan);
  // The next line that holds a number; the lines of text passed over on
  // the way below the first number line are counted as malformed.
  bool NextNumberLine(std::string_view& line, float* values, int max, Scan& scan);
  Verdict Judge(const Scan& scan, const float* values);
  // Notes a header's count and whether the lines fell short of it.
  void NotePromise(int64_t stated, int64_t read);
  // Back to the start of the text with nothing counted; Finish settles the
  // promise once every block is read.
  void Restart();
  void Finish();
  // Room for the points the rest of the text can hold, at most `expected`.
  size_t Capacity(int64_t expected) const;
  bool Inside(float x, float y, float z) const;

  std::string_view text_;
  // Offset of the next line.
  size_t next_ = 0;
  Options options_;
  bool plain_ = false;
  // Offset of the first line holding a number; text above it is titles.
  size_t firstData_ = 0;
  Tally tally_;
  // The count headers read so far, and whether the text ended before one.
  int64_t stated_ = 0;
  bool shortOfCount_ = false;
};

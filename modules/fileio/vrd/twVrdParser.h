#pragma once
// The reader of the scanner software's VRD documents and VRP projects:
// bytes in, plain arrays out, no scene objects.  Three layouts share the
// extension: the binary document (the scanner's dump), the "VERSION=6"
// text of one scan on a regular grid, and the "ASCII" text document of
// several scans with their faces.
//
// Every count the file states is only a hint: reservations are capped by
// the bytes left, and what is built is what the bytes hold.  A file is
// refused (Malformed, nothing returned) when a value it needs would make
// the geometry meaningless: a resolution or x-pitch at or below 0, a
// turntable position without a positive turn, a face entry that is neither
// a triangle nor a quad, a number that does not parse where one is needed,
// or a grid larger than its 16-bit places can hold.  A binary record that
// the end of the file cuts short keeps what it read, as the scanner leaves
// a dump that stopped mid-write.  A text vertex whose numbers are there but
// not finite (inf, nan, beyond float's range) is left out and counted; the
// faces that name it go with it.  What was left out or cut short is kept
// in the document for the import's notice.
//
// Positions are in inches, the unit of the format; the caller converts.

#include "twVec3.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// One scan record of a binary or text document, or the one grid of a
// "VERSION=6" file.
struct twVrdScan {
  // One position per vertex entry in file order, so that faces name them
  // by position; an invalid entry repeats the last valid position of its
  // record (the origin before the first).
  std::vector<twVec3f> points;
  // Per point, its place in the scan grid.  Binary: column x 65536 + line,
  // lines counted from the last (vertex attribute 40).  "VERSION=6":
  // line x 65536 + column (vertex attribute 39).  Empty for text documents.
  std::vector<uint32_t> gridPlaces;
  // Points of the first scan line that has any, and the number of lines.
  int32_t gridLineLength = 0;
  int32_t gridLineCount = 0;
  // Triangles over `points`, quads already split; only entries whose
  // vertices all lie in the record are kept.
  std::vector<std::array<int32_t, 3>> triangles;
  // Summed length and number of the outer edges of the kept face entries
  // (three per triangle, four per quad), for the point-cloud tolerance.
  double edgeLengthSum = 0.0;
  int64_t edgeCount = 0;
  // Turntable steps per revolution and position of this scan.
  int32_t stepsPerTurn = 0;
  int32_t turntablePosition = 0;
};

enum class twVrdLayout { Binary, AsciiV6, AsciiDocument };

struct twVrdDocument {
  twVrdLayout layout = twVrdLayout::Binary;
  std::vector<twVrdScan> scans;
  // "VERSION=6" only: how many points each scan line held before it was
  // brought to the grid's line length.
  std::vector<int32_t> lineReadCounts;

  // Text vertex entries left out for a coordinate that is not finite.
  int64_t nonFiniteVertices = 0;
  // Binary records: the vertex and face entries their counts promised and
  // those the file held (fewer only where its end cut a record short), and
  // the records it cut before their counts, of which nothing was read.
  int64_t statedVertices = 0;
  int64_t readVertices = 0;
  int64_t statedFaces = 0;
  int64_t readFaces = 0;
  int64_t cutRecords = 0;
};

class twVrdParser {
public:
  enum class Status {
    Ok,
    // Not a layout this reader takes (unknown first line, a project that is
    // not binary): nothing was read.
    Unrecognised,
    // Recognised but unusable; `out` holds nothing.
    Malformed,
  };

  // Tells the layout from the first lines and reads the whole file.
  static Status Parse(std::string_view bytes, twVrdDocument& out);
  // The binary layout from the start of the file (its byte-order mark at
  // offset 50).
  static Status ParseBinary(std::string_view bytes, twVrdDocument& out);
  static Status ParseAsciiV6(std::string_view bytes, twVrdDocument& out);
  static Status ParseAsciiDocument(std::string_view bytes, twVrdDocument& out);
};

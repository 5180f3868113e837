#pragma once
// Reads the bytes of an STL file into facets (twStlFacets); knows nothing
// of meshes or of the scene.
//
// The form is told from the bytes, never from the first word alone, since
// many binary writers start their header with "solid":
//   1. binary when 84 + 50 x count is exactly the size;
//   2. text when, after leading blanks and in any letter case, it starts
//      with "solid" and holds "facet" somewhere;
//   3. binary when at least one whole record follows the header, the count
//      cut to the records present (a truncated file is read as far as it
//      goes, and its count kept as twStlFacets::promised);
//   4. otherwise the bytes are no STL at all.
//
// Text is read line by line (lines cut after 4095 bytes), keywords in any
// letter case: "solid" and "facet" are needed once per file, after which
// each "loop" opens a triangle whose three "vertex" lines must each give
// three numbers, closed by "endloop".  Facet normals are not read.
//
// Numbers beyond float's range read as infinities, as "%f" makes them, and
// "inf" and "nan" as what they say; a facet with such a corner is dropped in
// either form and counted (twStlFacets::nonFinite), and the box holds only
// the facets kept.

#include "twStlFacets.h"

#include <string_view>

class twStlParser {
public:
  enum class Form { None, Binary, Text };
  enum class Status {
    Ok,
    NotStl,     // none of the forms above
    BadVertex,  // a text vertex line without three numbers
  };

  static Form Detect(std::string_view bytes);
  // Fills `out` (replacing what it held).  On any status but Ok `out` holds
  // no facets.
  static Status Read(std::string_view bytes, twStlFacets& out);

private:
  static void ReadBinary(std::string_view bytes, twStlFacets& out);
  static Status ReadText(std::string_view bytes, twStlFacets& out);
};

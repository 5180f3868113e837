#pragma once
// Turns the facets of an STL file into an indexed mesh by merging corners
// that coincide, the import rule of the STL handler:
//
// - Tolerance t > 0 merges.  Models smaller than a diagonal of 1000 are
//   compared as if scaled up to it (s = 1000 / diagonal), so that t keeps
//   one relative meaning for every model size; the stored positions are the
//   file's own.  A corner joins the first vertex, in order of creation,
//   whose position-hash key (twPositionHash::Key of the scaled position)
//   equals its own and whose scaled coordinates each differ from its own by
//   less than t; otherwise it makes a new vertex.  A facet whose three
//   corners do not end on three different vertices makes no triangle.
// - With normal-aware merging (binary files, 0 < angle < 179 degrees) the
//   vertex's running normal must also lie within the angle of the facet's
//   normal, and it takes the facet's normal in on every merge.
// - t <= 0 (or NaN) merges nothing: three vertices per facet, as read.
// - Colour layouts 4 and 5 (binary files) colour each vertex from the
//   attribute word of the last facet that used it.
//
// The search is a hash table over (key, cell) where a cell is a slab of the
// scaled coordinates 2t wide, or a single float value where floats lie 2t
// or more apart; a corner looks into the one to eight cells that can hold
// a partner within t and takes the oldest match.  This finds exactly the
// vertex the rule names, and it keeps every probe short however many
// vertices share a key (far-off models, where the key saturates, and
// garbage coordinates would otherwise put a whole file into one chain).
// Corners with a NaN or infinite coordinate can match nothing and are never
// entered.  In front of the table a small cache keeps the answers given
// for exact file positions, which is where facets in surface order find
// most of their corners.

#include "twStlFacets.h"
#include "twStlMesh.h"

class twStlWelder {
public:
  struct Options {
    double tolerance = 1e-8;
    // Degrees; normal-aware merging when 0 < normalAngle < 179.
    double normalAngle = 0.0;
    // 4 or 5: vertex colours from the attribute words; else none.
    int colourLayout = 1;
  };

  // Fills `out` (replacing what it held).  False, `out` empty, when the
  // facets would need more vertices than an int can number.
  static bool Weld(const twStlFacets& facets, const Options& options, twStlMesh& out);

  // The factor the merge compares at: 1000 / diagonal of the box, or 1 for
  // a diagonal of 1000 or more, or none to speak of (empty, a single point,
  // NaN or infinite).
  static double MergeScale(const twStlFacets& facets);
  // The colour an attribute word gives in layout 4 (red in bits 10-14) or 5
  // (red in bits 0-4): 5-bit values times 8, alpha 255.
  static TData32 Colour(uint16_t word, int layout);
};

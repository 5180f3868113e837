#pragma once
// The facets of one STL file as the parser found them, in file order: three
// corners each and, for binary files, the attribute word, plus the box of
// the corners read.
//
// Facets are addressed through a strided view so that a binary file is
// never copied: its corners are read in place from the file's bytes (the
// facets must not outlive the bytes they were parsed from).  Text files are
// parsed into `textCorners`, nine floats per facet, which the view then
// points into.  A facet with a corner that is not finite is no facet: the
// parser leaves it out and counts it, and a binary file that has any then
// has its other records copied into `keptRecords`, which the view uses.

#include "twLargeArray.h"
#include "twStlBinaryRecord.h"
#include "twVec3.h"

#include <cstdint>
#include <cstring>

struct twStlFacets {
  bool binary = false;
  uint32_t count = 0;
  // Corner k of facet i is three floats at first + i * stride + 12 k; the
  // attribute word of a binary facet follows its third corner.
  const char* first = nullptr;
  size_t stride = 0;
  twLargeArray<float> textCorners;
  twLargeArray<char> keptRecords;
  // Facets left out for a corner coordinate that is inf or NaN.
  uint64_t nonFinite = 0;
  // A binary file's facet count when fewer whole records follow it; -1
  // when the records are all there (or the file is text).
  int64_t promised = -1;
  // Over every corner read that is not NaN; empty (min > max) without one.
  twVec3d boxMin{1e300, 1e300, 1e300};
  twVec3d boxMax{-1e300, -1e300, -1e300};

  twStlFacets() = default;
  // A copy would point into the other's corners.
  twStlFacets(const twStlFacets&) = delete;
  twStlFacets& operator=(const twStlFacets&) = delete;
  twStlFacets(twStlFacets&&) = default;
  twStlFacets& operator=(twStlFacets&&) = default;

  twVec3f Corner(uint32_t i, int k) const
  {
    twVec3f p;
    std::memcpy(&p, first + i * stride + 12 * k, sizeof p);
    return p;
  }
  // 0 for text facets, which carry none.
  uint16_t Attribute(uint32_t i) const { return binary ? twStlBinary::LoadU16(first + i * stride + 36) : 0; }
  bool BoxEmpty() const { return boxMin.x > boxMax.x; }
};

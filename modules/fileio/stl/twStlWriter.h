#pragma once
// Writes STL, binary or text, into a chunk writer (a file or memory); knows
// nothing of meshes.  The caller passes finished facets: the normal as it
// goes out and the three corners, already in the file's unit.
//
// Binary: the header "STLEXP - Binary" padded with zeros to 80 bytes, the
// facet count, 50-byte records with attribute word 0.  Text: one block per
// mesh, "SOLID untitled_1" ... "END SOLID", keywords in upper case and
// numbers as "%f" prints them in the C locale (whatever locale the host
// has set: a decimal comma would make the file unreadable).
//
// The chunk writer's first failure sticks; every call answers whether all
// writes so far succeeded.

#include "twChunkWriter.h"
#include "twVec3.h"

#include <cstdint>

class twStlWriter {
public:
  explicit twStlWriter(twChunkWriter& out) : out_(out) {}

  // The header with `count`; SetCount corrects it when fewer records follow.
  bool BeginBinary(uint32_t count);
  bool BinaryFacet(const twVec3f& normal, const twVec3f corners[3]);
  bool SetCount(uint32_t count);

  bool BeginSolid();
  bool TextFacet(const twVec3f& normal, const twVec3f corners[3]);
  bool EndSolid();

private:
  twChunkWriter& out_;
  uint64_t headerStart_ = 0;
};

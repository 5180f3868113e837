#pragma once
// The model of the file case: a torus of 2 x rings x tubes facets written
// as binary STL.  A closed surface in which every vertex is shared by six
// facets, so that a reader that merges coincident points does real work;
// the same model the STL import benchmark reads.

#include <string>

class TorusStl {
public:
  // Writes the file; false when it cannot be written.
  static bool Write(const std::string& path, int rings, int tubes);
};

#pragma once
// Triangle meshes in PLY files, the way the benchmarks hand meshes to
// other programs and read back what they wrote: written as binary little
// endian with float positions and int triples; read from ASCII or binary
// little-endian files with any property types, other elements and
// properties skipped, polygons split into fans.

#include <cstdint>
#include <string>
#include <vector>

class PlyFile {
public:
  // xyz: three floats a vertex; tri: three vertex indices a face.
  static bool Write(const std::string& path, const std::vector<float>& xyz, const std::vector<uint32_t>& tri);
  // False with the reason in `error` when the file cannot be read.
  static bool Read(const std::string& path, std::vector<float>& xyz, std::vector<uint32_t>& tri, std::string& error);
};

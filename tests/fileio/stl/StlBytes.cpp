/*
 * Builds STL files as byte strings in memory and moves such strings to and from disk, so that a
 * test can cut, extend or compare the bytes in between. Facets are plain corner triples, made
 * singly or as a cube or a grid, and the same list can be turned into the binary or the text form.
 * Both forms derive each normal from the order of the corners, so the winding of a facet decides
 * which way it faces. Nothing is shared between calls, and they may come in any order.
 */
#include "StlBytes.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// Shifting takes the low byte first whatever the byte order of the machine: 12 becomes 0C 00 00
// 00.
void PutU32(std::string& out, uint32_t value)
{
  for (int k = 0; k < 4; ++k)
    out.push_back(static_cast<char>((value >> (8 * k)) & 0xFF));
}

// Copies the bit pattern instead of converting the value, so NaN and infinity reach the file
// unchanged. 1.0f is 0x3F800000 and is stored as 00 00 80 3F.
void PutF32(std::string& out, float value)
{
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  PutU32(out, bits);
}

// The unit vector along (b - a) x (c - a): corners (0,0,0), (1,0,0), (0,1,0) give (0,0,1). A facet
// without area gets a zero normal, and so does one whose length comes out as NaN, because the
// comparison with 0 is then false.
void Normal(const StlFacet& f, float n[3])
{
  const float* a = f.corners[0];
  const float* b = f.corners[1];
  const float* c = f.corners[2];
  const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const float v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  n[0] = u[1] * v[2] - u[2] * v[1];
  n[1] = u[2] * v[0] - u[0] * v[2];
  n[2] = u[0] * v[1] - u[1] * v[0];
  const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  for (int k = 0; k < 3; ++k)
    n[k] = length > 0 ? n[k] / length : 0.0f;
}

}  // namespace

std::string StlBytes::Binary(const std::vector<StlFacet>& facets, std::string_view header,
                             std::optional<uint32_t> count)
{
  std::string out(header.substr(0, 80));
  out.resize(80, '\0');
  // A given count is written as it is, even if it differs from the number of records that follow;
  // tests use this to promise more facets than the file holds.
  PutU32(out, count.value_or(static_cast<uint32_t>(facets.size())));
  for (const StlFacet& f : facets) {
    float n[3];
    Normal(f, n);
    for (float value : n)
      PutF32(out, value);
    for (const auto& corner : f.corners)
      for (float value : corner)
        PutF32(out, value);
    // The attribute closes the record, low byte first: 12 bytes of normal, 36 of corners and 2
    // here make 50, so a file has 84 + 50 x facets bytes.
    out.push_back(static_cast<char>(f.attribute & 0xFF));
    out.push_back(static_cast<char>(f.attribute >> 8));
  }
  return out;
}

std::string StlBytes::CadText(const std::vector<StlFacet>& facets, std::string_view name)
{
  std::string out = "solid " + std::string(name) + "\r\n";
  char line[256];
  for (const StlFacet& f : facets) {
    float n[3];
    Normal(f, n);
    std::snprintf(line, sizeof line, "  facet normal %e %e %e\r\n    outer loop\r\n", n[0], n[1], n[2]);
    out += line;
    for (const auto& c : f.corners) {
      std::snprintf(line, sizeof line, "      vertex %e %e %e\r\n", c[0], c[1], c[2]);
      out += line;
    }
    out += "    endloop\r\n  endfacet\r\n";
  }
  out += "endsolid " + std::string(name) + "\r\n";
  return out;
}

StlFacet StlBytes::Facet(float ax, float ay, float az, float bx, float by, float bz, float cx, float cy, float cz,
                         uint16_t attribute)
{
  StlFacet f;
  const float values[9] = {ax, ay, az, bx, by, bz, cx, cy, cz};
  std::memcpy(f.corners, values, sizeof values);
  f.attribute = attribute;
  return f;
}

// Each row of kFaces is wound so that its normal points out of the cube. Row {0, 2, 1} runs
// (0,0,0), (0,1,0), (1,0,0) and gives (0,0,-1), the underside; swapping two indices would turn
// that facet inwards.
std::vector<StlFacet> StlBytes::Cube(float size, float x, float y, float z)
{
  // Corner i sits at the bits of i: x in bit 0, y in bit 1, z in bit 2.
  static const int kFaces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                                    {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
  std::vector<StlFacet> facets;
  for (const auto& face : kFaces) {
    StlFacet f;
    for (int k = 0; k < 3; ++k) {
      const int i = face[k];
      // A corner shared by several facets is computed by the same expression each time, so its
      // copies are equal bit for bit. Corner 5 is binary 101: x + size, y, z + size.
      f.corners[k][0] = x + size * float(i & 1);
      f.corners[k][1] = y + size * float((i >> 1) & 1);
      f.corners[k][2] = z + size * float((i >> 2) & 1);
    }
    facets.push_back(f);
  }
  return facets;
}

// Yields 2n² facets over (n + 1)² distinct corners, each square split along its diagonal from (x0,
// y0) to (x1, y1) and facing +z. Neighbouring squares compute their common edge from the same
// product, so those corners match exactly. n = 0 gives an empty list.
std::vector<StlFacet> StlBytes::Grid(int n, float step)
{
  std::vector<StlFacet> facets;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const float x0 = step * i, x1 = step * (i + 1), y0 = step * j, y1 = step * (j + 1);
      facets.push_back(Facet(x0, y0, 0, x1, y0, 0, x1, y1, 0));
      facets.push_back(Facet(x0, y0, 0, x1, y1, 0, x0, y1, 0));
    }
  return facets;
}

// Binary mode keeps CRLF and zero bytes as they are. An existing file is replaced, and the
// temporary stream closes at the end of the statement, so the bytes can be read back at once.
void StlBytes::Write(const std::filesystem::path& path, std::string_view bytes)
{
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The stream buffer iterators take every byte, white space included. A file that cannot be opened
// reads as an empty string.
std::string StlBytes::Read(const std::filesystem::path& path)
{
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

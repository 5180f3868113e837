#pragma once
// STL files made the way other programs make them, byte by byte from the
// public layout of the format and independent of our writer: binary files
// with any header and count, and text as CAD exporters print it (indented,
// exponents, CRLF line ends, "endsolid").

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct StlFacet {
  float corners[3][3] = {};
  uint16_t attribute = 0;
};

class StlBytes {
public:
  // Header (cut or zero-padded to 80 bytes), count (the number of facets
  // unless given), 50-byte records whose normals are the corners' own.
  static std::string Binary(const std::vector<StlFacet>& facets, std::string_view header = "",
                            std::optional<uint32_t> count = std::nullopt);
  // "solid <name>" ... "endsolid <name>", numbers in %e, CRLF.
  static std::string CadText(const std::vector<StlFacet>& facets, std::string_view name = "part");

  // An axis-aligned cube, 12 facets over 8 corners, outward normals.
  static std::vector<StlFacet> Cube(float size = 1.0f, float x = 0.0f, float y = 0.0f, float z = 0.0f);
  // An n x n grid of squares in z = 0, two facets per square.
  static std::vector<StlFacet> Grid(int n, float step = 1.0f);
  static StlFacet Facet(float ax, float ay, float az, float bx, float by, float bz, float cx, float cy, float cz,
                        uint16_t attribute = 0);

  static void Write(const std::filesystem::path& path, std::string_view bytes);
  static std::string Read(const std::filesystem::path& path);
};

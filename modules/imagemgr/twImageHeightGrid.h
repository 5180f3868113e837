#pragma once
// A textured height-grid mesh made from an image: columns x rows vertices
// spread evenly over the image, each lifted by the brightness (the HSV
// value, the largest of R, G and B) of the image sampled bilinearly there.
// The grid is size wide in x and size x height / width deep in y; a white
// pixel stands `height` high.  Every vertex carries its grid place
// (attribute 39: column + row x 65536) and its texture coordinates
// (attribute 352, tied to the image), and texture slot 0 of the mesh shows
// the image.
//
// Columns and rows run 2..65535 each (the grid place holds 16 bits of
// each) and their product at most kMaxPoints; other grids are refused
// before anything is made.

#include "twVec2.h"
#include "twVec3.h"

#include <cstdint>

class twApp;
class twImage;

class twImageHeightGrid {
public:
  static constexpr int kMinSide = 2;
  static constexpr int kMaxSide = 65535;
  static constexpr int64_t kMaxPoints = int64_t(1) << 24;

  struct Grid {
    int columns = 1000;
    int rows = 1000;
    float size = 1000.0f;
    float height = 100.0f;
  };

  static bool IsValid(const Grid& grid);
  // The vertex of grid place (column, row): its position and texture
  // coordinates.  The image must have pixels; the grid must be valid.
  static void Vertex(twImage& image, const Grid& grid, int column, int row, twVec3f& position, twVec2f& uv);
  // Builds the mesh under the surface manager's next index; answers it, or
  // -1 when the grid is invalid, the image empty or no mesh could be made.
  static int Build(twApp* app, int imageIndex, twImage& image, const Grid& grid, const wchar_t* name);
};

#pragma once
// What must hold for any bytes read as an image file: under each coder of
// the allow-list that the fuzz covers (PNG, TIFF, JPEG, TGA), chosen by the
// file's extension, the decoder either refuses the bytes or yields a
// picture of a size within its limits whose every pixel is opaque; a
// picture read is then sampled as a small height grid whose vertices are
// finite, inside the grid's rectangle and no higher than a white pixel.
// Shared by the fuzz target and the test that replays its corpus.

#include <string>
#include <string_view>

class ImageFuzzCheck {
public:
  // Empty when everything held, else what broke first.
  static std::string Run(std::string_view bytes);
};

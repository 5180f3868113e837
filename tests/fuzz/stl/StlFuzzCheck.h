#pragma once
// What must hold for any bytes given to the STL reader: the parse either
// refuses them or yields facets inside the bytes (or the parser's copy of
// them), every corner finite and a binary count kept only when the records
// fall short of it; the merge, under several
// option sets, yields triangles over existing vertices (three different
// ones when merging), as many colours and normals as vertices, finite
// normals; and the triangles written as binary STL read back the same.
// Shared by the fuzz target and the test that replays its findings.

#include <string>
#include <string_view>

class StlFuzzCheck {
public:
  // Empty when everything held, else what broke first.
  static std::string Run(std::string_view bytes);
};

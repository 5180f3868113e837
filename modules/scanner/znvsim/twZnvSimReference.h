#pragma once
// The object on the simulated turntable: a triangle soup in inches, the
// turntable axis being the y axis and the table at y = 0.  Either a turned
// vase built here (closed dome on top, a lug on one side, a gap below it so
// the first lines of a scan see nothing) or the facets of an STL file.
//
// Every scan ray is horizontal, so each line needs only the cross-section
// of the soup at the line's height (twZnvSimSection); triangles are kept
// sorted by their lowest corner so that a section skips those above it.

#include "twVec3.h"

#include <string>
#include <vector>

class twZnvSimSection;

class twZnvSimReference {
public:
  struct Triangle {
    twVec3d a, b, c;
    twVec3d normal;  // unit; zero for a degenerate triangle
    double minY, maxY;
  };

  // The built-in vase.
  static twZnvSimReference Vase();
  // False when the file cannot be read or holds no facets.
  bool LoadStl(const std::string& utf8Path);

  // The vase's wall spans these heights (inches); its dome rises above.
  static constexpr double kVaseBottom = 0.25;
  static constexpr double kVaseTop = 5.25;
  static constexpr double kDomeHeight = 0.3;

  // Cross-section at height y, replacing what `out` held.
  void Slice(double y, twZnvSimSection& out) const;

  const std::vector<Triangle>& Triangles() const { return triangles_; }
  void Add(const twVec3d& a, const twVec3d& b, const twVec3d& c);
  // Sorts by lowest corner; call after the last Add.
  void Finish();

private:
  std::vector<Triangle> triangles_;
  double maxHeight_ = 0;  // largest triangle height, bounds the section's search
};

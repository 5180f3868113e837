#pragma once
// Lays a grid of quads out on the unit square: the strips through the
// seed quad (the smallest selected face's quad) count the columns and the
// rows, and every grid vertex gets evenly spaced coordinates (row value,
// column value) in corner set B.  Vertices on the grid's border keep one
// point per border role, so a grid that closes on itself still spans 0 to
// 1 on both sides of the closing line.

#include "twMeshFunc.h"

#include <map>
#include <vector>

class theSetQuadMeshUVLayoutFunc : public twMeshFunc {
public:
  void Apply(int objectIndex) override;

private:
  enum Map { kFirstRowStart, kFirstRowInner, kFirstRowEnd, kColumnStart, kInner, kColumnEnd, kLastRowStart,
             kLastRowInner, kLastRowEnd, kMaps };

  void AddChain(const std::vector<int>& chain, float row, Map start, Map inner, Map end);
  int Lookup(int vertex, const std::vector<Map>& order) const;

  std::vector<float> columns_;
  std::map<int, int> maps_[kMaps];
};

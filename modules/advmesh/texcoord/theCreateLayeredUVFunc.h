#pragma once
// Vertex layer k (attribute 474 + k) into set B, for the vertices inside
// the layer: a vertex whose layer mask (vertex attribute 8) has bit k, and
// all of whose neighbours have it too, gets a point of its own when its
// coordinates lie in the unit square.  A vertex on the layer's rim gets
// nothing, so no face reaches across the rim into coordinates that were
// never painted.  The walk is skipped without the layer, the masks or set B.

#include "twPointFunc.h"
#include "twVec2.h"

#include <cstdint>

class twUVLayerArray;

class theCreateLayeredUVFunc : public twPointFunc {
public:
  theCreateLayeredUVFunc(int layer, twUVLayerArray* array) : layer_(layer), array_(array) {}

  void Begin() override;
  bool ProcessAll(int value) override;
  bool Apply(int vertex) override;

private:
  bool InLayer(int vertex) const;

  int layer_;
  twUVLayerArray* array_;
  twPointSet* setB_ = nullptr;
  const twVec2f* uvs_ = nullptr;
  const int64_t* masks_ = nullptr;
  int count_ = 0;
};

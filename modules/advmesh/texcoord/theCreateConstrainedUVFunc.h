#pragma once
// Layer k of the constraining mesh, read at every vertex's surface point
// there (vertex attribute 32): with addPoints, each vertex whose
// coordinates lie in the unit square gets a point in set B (only where the
// constraining face is in the layer); without, only its coordinates are
// noted for the repair of faces no layer covered.  The layer's parameters
// come from the constraining mesh.  The walk is skipped without a
// constraining mesh, without the layer there, or without set B.

#include "twPointFunc.h"

class twDataBaseMgr;
class twUVLayerArray;

class theCreateConstrainedUVFunc : public twPointFunc {
public:
  theCreateConstrainedUVFunc(int layer, bool addPoints, twUVLayerArray* array)
      : layer_(layer), addPoints_(addPoints), array_(array)
  {
  }

  void Begin() override;
  bool ProcessAll(int value) override;
  bool Apply(int vertex) override;

private:
  int layer_;
  bool addPoints_;
  twUVLayerArray* array_;
  twDataBaseMgr* database_ = nullptr;
  twPointSet* setB_ = nullptr;
  bool ready_ = false;
};

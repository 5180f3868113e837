#pragma once
// Vertex walk: creates the edge record of every edge once (from its lower
// end) in the walked mesh's entry of the edge map.

#include "twEdgeRecord.h"
#include "twPointFunc.h"

class twEdgeUodateDecimatorBase;

class twCreateEdgeInfo : public twPointFunc {
public:
  twCreateEdgeInfo(twEdgeUodateDecimatorBase* decimator, twEdgeMap* edges) : decimator_(decimator), edges_(edges) {}

  void Begin() override;
  bool Apply(int vertex) override;

private:
  twEdgeUodateDecimatorBase* decimator_;
  twEdgeMap* edges_;
  twEdgeEntry* entry_ = nullptr;
};

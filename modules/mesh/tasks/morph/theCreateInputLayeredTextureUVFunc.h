#pragma once
// Carries the target's per-vertex texture-coordinate layers (352-412) and
// their byte weights (413-473) over to the walked vertices of the morphing
// source through their tentacles.  Begin makes every layer the target has
// on the source (zeroed, tag 0, window (0, 0, 1, 1)) and binds it to the
// target layer's image; a new weight layer starts full (255).
//
// A vertex tied into a target face takes the face's values blended by its
// tentacle's weights (weights truncated).  A vertex tied to a target vertex
// or edge keeps what a layer already held; in a layer this walk made it has
// nothing worth keeping, so it takes the target vertex's value, or the two
// edge vertices' blended along the edge.

#include "twPointFunc.h"

#include "twVec2.h"

#include <cstdint>
#include <vector>

struct ConstrainedPointEx;
class twDataBaseMgr;
class twPointSet;
class twTriMesh;
class twTriSet;

class theCreateInputLayeredTextureUVFunc : public twPointFunc {
public:
  explicit theCreateInputLayeredTextureUVFunc(int target) : target_(target) {}

  void Begin() override;
  bool ProcessAll(int value) override;
  bool Apply(int vertex) override;

private:
  struct UVLayer {
    twVec2f* source;
    const twVec2f* target;
    bool created;
  };
  struct WeightLayer {
    uint8_t* source;
    const uint8_t* target;
    bool created;
  };

  // The target vertices and weights the tentacle blends; 0 when it names
  // no live element of the target.
  int Blend(const ConstrainedPointEx& tentacle, int vertices[3], float weights[3]);

  int target_;
  twDataBaseMgr* database_ = nullptr;
  ConstrainedPointEx* tentacles_ = nullptr;
  twTriMesh* targetMesh_ = nullptr;
  twPointSet* targetVertices_ = nullptr;
  twTriSet* targetFaces_ = nullptr;
  std::vector<UVLayer> layers_;
  std::vector<WeightLayer> weights_;
};

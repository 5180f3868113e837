#pragma once
// What the vertex functors that tie the walked mesh to a target mesh share:
// the target, the database manager that evaluates surface points, the
// tentacles of the walked vertex set (vertex attribute 47: a surface point
// of the target and its position) and reusable buffers for rings and
// seeds, so that a walk allocates nothing per vertex.
//
// A tentacle is attached when its kind is not 255.  Begin fetches the
// target and the arrays once per pass; ProcessAll skips the pass when the
// target or the tentacles are missing, so only End runs then.

#include "twAttributeTypes.h"
#include "twPointFunc.h"
#include "twTentacleNeighbourMap.h"
#include "twVec3.h"

#include <cstdint>
#include <vector>

class twDataBaseMgr;

class theRelaxhMeshOnTargetBaseFunc : public twPointFunc {
public:
  static constexpr int kTentacles = 47;
  static constexpr int kAnchors = 3;
  static constexpr int kPositions = 27;
  // Vertex element flag: the closest-point refinement settled the vertex.
  // One of the bits the sets leave to their callers: the mesh keeps its
  // closed-fan marks in the temporary-mark bit, and clearing those would
  // mislead its later topology edits.
  static constexpr int kSettledBit = 5;
  static constexpr uint8_t kUnattached = 255;
  static constexpr int32_t kNoAnchor = -1;

  int Target() const { return target_; }
  void Begin() override;
  bool ProcessAll(int value) override;

protected:
  explicit theRelaxhMeshOnTargetBaseFunc(int target) : target_(target) {}

  // The anchor array, created filled with -1 when missing; false without a
  // vertex set.
  bool FetchAnchors();
  bool Anchored(int v) const { return anchors_ && anchors_[v] != kNoAnchor; }
  bool Attached(int v) const { return tentacles_[v].point.kind != kUnattached; }
  twVec3f Position(int v) const { return positions_[v]; }
  static twVec3f EndOf(const ConstrainedPointEx& t) { return {t.position[0], t.position[1], t.position[2]}; }
  // The position of a surface point of the target; false when the point is
  // none or cannot be evaluated.
  bool Evaluate(const ConstrainedPoint& s, twVec3f& out) const;
  void Store(int v, const ConstrainedPoint& s, const twVec3f& at);
  // The walked mesh's one-ring of v, copied so that further mesh queries
  // cannot overwrite it under the caller.
  const std::vector<int>& Ring(int v);
  // Appends the tentacles of v's attached ring neighbours to seeds_ and
  // adds their positions to sum; the number of them.
  int GatherAttached(int v, twVec3f& sum);
  // The attached ring neighbours of v in the neighbour map, keyed by the
  // squared distance from their tentacle ends to p.
  void MapAttached(int v, const twVec3f& p);
  void MoveVertex(int v, const twVec3f& to);
  // The snapping search distance: the diagonal of the walked mesh's box,
  // 0 while the box is empty.
  float WalkedMeshDiagonal() const;

  int target_ = -1;
  twDataBaseMgr* database_ = nullptr;
  twTriMesh* targetMesh_ = nullptr;
  ConstrainedPointEx* tentacles_ = nullptr;
  int32_t* anchors_ = nullptr;
  twVec3f* positions_ = nullptr;

  std::vector<int> ring_;
  std::vector<ConstrainedPointEx> seeds_;
  twTentacleNeighbourMap neighbours_;
};

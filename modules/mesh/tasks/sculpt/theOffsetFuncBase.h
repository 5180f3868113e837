#pragma once
// What the sculpt task's offset functors share: the offset, the attribute
// arrays fetched once per mesh in Begin (a target, a base, a direction per
// vertex or one fixed direction, weights), a base and direction read from
// the attributes' backups when the functor measures from the start
// position, and the two ways of moving a vertex: straight to base + o·dir,
// or by the monotone rule that only ever takes a vertex further from its
// base.
//
// A vertex that the backup does not cover (added after it, or a deleted
// index handed out again) has no start position: it starts where it is, its
// current position as base and its current normal as direction.

#include "theMovedVertexFunc.h"
#include "twVec3.h"

class theOffsetFuncBase : public theMovedVertexFunc {
public:
  static constexpr int kPositions = 27;
  static constexpr int kNormals = 58;
  static constexpr int kWeights = 31;

  bool ProcessAll(int) override { return skip_; }

protected:
  // ids -1: positions as target and base, normals as direction, attribute
  // 31 as weights.
  theOffsetFuncBase(float offset, int target, int base, int direction, int weight, const twVec3f& fixedDirection);

  // Begin's steps.  Each answers whether its array is there; the functor
  // sets skip_ from them.
  void Reset();
  bool FetchTarget(bool create);
  bool FetchBase(bool fromBackup);
  bool FetchDirection(bool fromBackup);
  // Weights are optional: without them weights_ stays null.
  void FetchWeights();

  const twVec3f& BaseAt(int i) const
  {
    return baseFromBackup_ && !Covered(kPositions, i, baseCovered_) ? target_[i] : base_[i];
  }
  twVec3f DirectionAt(int i) const
  {
    if (directionFromBackup_ && !Covered(kNormals, i, directionCovered_))
      return liveNormals_ ? liveNormals_[i] : twVec3f(0.0f, 0.0f, 0.0f);
    return direction_[i];
  }

  // target = base + scale·dir.
  void Place(int i, const twVec3f& base, float scale, const twVec3f& dir)
  {
    const twVec3f to = base + dir * scale;
    if (!(to == target_[i])) {
      target_[i] = to;
      AddMoved(i);
    }
  }
  // The monotone rule: moves only when |w·o| exceeds the distance the
  // vertex already has from its base, so a repeated or weaker stroke never
  // pulls it back.
  void MoveFurther(int i, float weight, const twVec3f& dir)
  {
    if (weight == 0.0f)
      return;
    const twVec3f& base = BaseAt(i);
    const float reach = weight * offset_;
    if (reach * reach > (target_[i] - base).LengthSquared())
      Place(i, base, reach, dir);
  }

  float offset_;
  int targetId_;
  int baseId_;
  int directionId_;
  int weightId_;
  twVec3f fixed_;

  twVec3f* target_ = nullptr;
  const twVec3f* base_ = nullptr;
  const twVec3f* direction_ = nullptr;
  const twVec3f* liveNormals_ = nullptr;
  const float* weights_ = nullptr;
  bool skip_ = false;

private:
  bool Covered(int id, int i, int count) const;

  bool baseFromBackup_ = false;
  bool directionFromBackup_ = false;
  int baseCovered_ = 0;
  int directionCovered_ = 0;
};

#pragma once
// Face walk: a face with a blunt corner (the dot product of two of its
// unit edge directions above the limit) has its shortest edge collapsed at
// the midpoint, when the faces around the edge are flat enough.  A mesh
// below its face target is skipped and stops being reduced once it falls
// below it.

#include "twFaceFunc.h"
#include "twVec3.h"

class twFaceTargets;

class theContractBluntAngleFunc : public twFaceFunc {
public:
  theContractBluntAngleFunc(double dotLimit, double flatnessLimit, const twFaceTargets* targets)
      : dotLimit_(dotLimit), flatnessLimit_(flatnessLimit), targets_(targets)
  {
  }

  void Begin() override;
  bool ProcessAll(int value) override;
  void Apply(int face) override;

  // The shortest edge of a triangle with corners q and edge lengths
  // L0 = |q0 q1|, L1 = |q1 q2|, L2 = |q2 q0|: equal lengths take the first
  // edge in the order (q0, q1), (q1, q2), (q0, q2).
  static void ShortestEdge(const int q[3], double l0, double l1, double l2, int& a, int& b);
  // True when a corner of the triangle is blunter than the limit allows.
  static bool IsBlunt(const twVec3f p[3], double dotLimit, double lengths[3]);

private:
  bool BelowTarget();

  double dotLimit_;
  double flatnessLimit_;
  const twFaceTargets* targets_;
  int target_ = 0;
};

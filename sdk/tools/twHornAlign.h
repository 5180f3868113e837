#pragma once
// Closed-form rigid fit of paired points (Horn's unit-quaternion method):
// the rotation R and translation t with b ≈ R a + t for every pair.

#include "twVec3.h"

#include <span>

// out = quaternion (w, x, y, z) followed by the translation (x, y, z).
// False, with out untouched, for fewer than 3 pairs (with a message), for a
// second set shorter than the first, and when no rotation can be found
// (all points equal).  Long, thin point sets still align.
bool horn_align(std::span<const twVec3f> a, std::span<const twVec3f> b, double out[7]);

// Unit eigenvector (w, x, y, z) of the largest eigenvalue of the symmetric
// matrix n.  False (q set to the identity) when the shifted matrix cannot be
// factored.
bool maxEigenVector(const double n[4][4], double q[4]);

// Rotation matrix of the quaternion (w, x, y, z), not normalised first.
void QuaternionToRotation3d(const double q[4], double r[3][3]);

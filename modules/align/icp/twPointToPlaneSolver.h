#pragma once
// The small rigid motion that moves points onto their partners' tangent
// planes: the point-to-plane error linearised about the moving points'
// centroid, a 6 x 6 normal-equation system solved by Cholesky, its three
// angles turned into a rotation (R = Rx Ry Rz) and that into a unit
// quaternion.  All in double precision on the stack.
//
// The cosines are taken as the positive root, so a solved angle acts as
// asin(sin(angle)): increments stay within plus or minus 90 degrees.

#include "twVec3.h"

#include <vector>

class twPointToPlaneSolver {
public:
  // out = quaternion (w, x, y, z), then the translation: x -> R x + t moves
  // the moving points towards their partners.  False when the normal
  // matrix is not positive definite (too few pairs, parallel normals,
  // pairs on one line); the reason goes to the standard error stream.
  static bool SolvePointToPlane(const std::vector<twVec3f>& moving, const std::vector<twVec3f>& partner,
                                const std::vector<twVec3f>& normals, double out[7]);
  // A is read from its upper triangle; the factor goes into its lower
  // triangle and diag.
  static bool CholeskyDecompose(double A[6][6], double diag[6]);
  static void CholeskySolve(const double diag[6], const double A[6][6], const double b[6], double x[6]);
  static void EulerToRotation(const double x[6], double R[3][3], double t[3]);
  // M column-major (element (r, c) at 4c + r); q = (w, x, y, z).
  static void RotationToQuaternion(const double M[16], double q[4]);
};

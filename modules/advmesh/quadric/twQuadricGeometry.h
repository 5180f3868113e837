#pragma once
// The small vector, plane and triangle helpers of the quadric simplifier,
// with the packing of unit normals into 16-bit fields.

#include <cstdint>

class twQuadricGeometry {
public:
  // out = a - b over n floats.
  static void Subtract(float* out, const float* a, const float* b, int n);
  // v *= 1 / s over n floats.
  static void DivideInPlace(float* v, float s, int n);
  static float Dot(const float* a, const float* b, int n);
  // Makes v unit and answers its former length.  A vector whose squared
  // length is exactly 0 or 1 is left alone and that value returned, so a
  // zero vector never turns into NaNs.
  static float Unitize(float* v, int n);
  static double Unitize(double v[3]);

  // (p1 - p0) x (p2 - p0).  Inline: the contraction checks take two per face.
  static void RawNormal(const double* p0, const double* p1, const double* p2, double out[3]) {
    const double e1[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    const double e2[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
    out[0] = e1[1] * e2[2] - e1[2] * e2[1];
    out[1] = e1[2] * e2[0] - e1[0] * e2[2];
    out[2] = e1[0] * e2[1] - e1[1] * e2[0];
  }
  // The plane (a, b, c, d) through three points with the unit normal, offset -n·p0.
  static void Plane(const double* p0, const double* p1, const double* p2, double out[4]);
  // The same plane with the raw, unnormalised normal.
  static void RawPlane(const double* p0, const double* p1, const double* p2, double out[4]);
  // 2√3 · |raw normal| / (sum of squared edge lengths): 1 for an
  // equilateral triangle, 0 for a degenerate one.
  static double Compactness(const double* p0, const double* p1, const double* p2);
  static double SquaredSides(const double* p0, const double* p1, const double* p2);

  // Below this compactness a face's corners lie nearly on one line.
  static constexpr double kCompactnessFloor = 1e-3;
  // Whether a face whose raw normal length and squared sides go from
  // (lengthBefore, sidesBefore) to (lengthAfter, sidesAfter) is left too
  // thin by a contraction: below the floor, and less compact than it was
  // (a face that was already thin may keep its shape or improve).
  // Compared without dividing, so a face on one point needs no care.
  static bool LeftTooThin(double lengthBefore, double sidesBefore, double lengthAfter, double sidesAfter) {
    return lengthAfter < kCompactnessFloor / (2.0 * 1.7320508075688772) * sidesAfter &&
           lengthAfter * sidesBefore < lengthBefore * sidesAfter;
  }

  // Each component clamped to [-1, 1] and stored as floor(c · 32767 + 0.5).
  static void PackNormal(const float n[3], int16_t out[3]);
};

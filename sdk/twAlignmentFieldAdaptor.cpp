// Landmarks given in world space are stored in the object's own space: the
// transform is inverted by Gauss-Jordan elimination with full pivoting and
// the point is mapped through the linear part of the inverse (divided by w
// as twXformf::TransformVector does; the translation is not added).
//
// The elimination treats the sixteen floats as a 4x4 array whose row k is
// a[4k .. 4k+3], which is the transpose of the column-major transform.  The
// inverse of the transpose is the transpose of the inverse, so the result
// lands in the same storage order as the input.  A singular transform is
// reported on standard output and nothing is stored: a partly reduced array
// is no inverse, and a landmark computed from it would silently be wrong.

#include "twAlignmentFieldAdaptor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

twAlignmentFieldAdaptor::twAlignmentFieldAdaptor()
{
  twAlignmentFieldAdaptor::Reset();
}

void twAlignmentFieldAdaptor::Reset()
{
  tag_ = -1;
  indices_.clear();
  ids_.clear();
  tolerance_ = -1.0f;
  tolerance_squared_ = -1.0f;
  transform_ = twXformf();
  landmarks_.assign(1, twVec3f(0.0f, 0.0f, -1.0f));
}

int twAlignmentFieldAdaptor::AddLandmark(double x, double y, double z, bool throughInverse)
{
  twVec3f entry;
  if (!MakeLandmark(x, y, z, throughInverse, entry))
    return -1;
  landmarks_.push_back(entry);
  return static_cast<int>(landmarks_.size()) - 1;
}

twVec3f* twAlignmentFieldAdaptor::SetLandmark(int i, double x, double y, double z, bool throughInverse)
{
  // The fill goes through AddLandmark so that an owner overriding it sees
  // every entry that is created.
  while (i >= GetNumLandmarks())
    if (AddLandmark(x, y, z, throughInverse) < 0)
      return nullptr;
  twVec3f entry;
  if (!MakeLandmark(x, y, z, throughInverse, entry))
    return nullptr;
  landmarks_[i] = entry;
  return &landmarks_[i];
}

double* twAlignmentFieldAdaptor::GetLandmark(double out[3], int i)
{
  const twVec3f& entry = landmarks_[i];
  out[0] = entry.x;
  out[1] = entry.y;
  out[2] = entry.z;
  return out;
}

void twAlignmentFieldAdaptor::RemoveLandmark(int i)
{
  if (i < 0 || i >= GetNumLandmarks())
    return;
  landmarks_.erase(landmarks_.begin() + i);
}

void twAlignmentFieldAdaptor::SetTransform(const float m[16])
{
  std::copy(m, m + 16, transform_.m);
}

float* twAlignmentFieldAdaptor::GetTransform(float out[16])
{
  std::copy(transform_.m, transform_.m + 16, out);
  return out;
}

bool twAlignmentFieldAdaptor::MakeLandmark(double x, double y, double z, bool throughInverse,
                                           twVec3f& entry) const
{
  const twVec3f point(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
  if (!throughInverse) {
    entry = point;
    return true;
  }
  twXformf inverse = transform_;
  if (!InvertGaussJordan(inverse.m))
    return false;
  entry = inverse.TransformVector(point);
  return true;
}

bool twAlignmentFieldAdaptor::InvertGaussJordan(float a[16])
{
  constexpr int n = 4;
  auto at = [a](int row, int col) -> float& { return a[n * row + col]; };

  int pivot_count[n] = {0, 0, 0, 0};
  int pivot_row[n];
  int pivot_col[n];
  // Kept across the steps: when no candidate compares (NaN entries) the
  // previous pivot is taken again, its counter passes 1 and the next search
  // reports the matrix as singular.
  int irow = 0;
  int icol = 0;

  for (int step = 0; step < n; ++step) {
    float largest = 0.0f;
    for (int j = 0; j < n; ++j) {
      if (pivot_count[j] == 1)
        continue;
      for (int k = 0; k < n; ++k) {
        if (pivot_count[k] == 0) {
          // Greater or equal: among equal magnitudes the last one wins, and
          // an all-zero remainder still yields a (zero) pivot.
          if (std::fabs(at(j, k)) >= largest) {
            largest = std::fabs(at(j, k));
            irow = j;
            icol = k;
          }
        } else if (pivot_count[k] > 1) {
          std::printf("gaussj: Singular Matrix-1\n");
          return false;
        }
      }
    }
    ++pivot_count[icol];
    // The pivot is moved onto the diagonal; the column order is put back
    // at the end.
    if (irow != icol)
      for (int l = 0; l < n; ++l)
        std::swap(at(irow, l), at(icol, l));
    pivot_row[step] = irow;
    pivot_col[step] = icol;

    if (at(icol, icol) == 0.0f) {
      std::printf("gaussj: Singular Matrix-2\n");
      return false;
    }
    const float pivot = at(icol, icol);
    at(icol, icol) = 1.0f;
    for (int l = 0; l < n; ++l)
      at(icol, l) /= pivot;
    for (int ll = 0; ll < n; ++ll) {
      if (ll == icol)
        continue;
      const float factor = at(ll, icol);
      at(ll, icol) = 0.0f;
      for (int l = 0; l < n; ++l)
        at(ll, l) -= at(icol, l) * factor;
    }
  }

  for (int l = n - 1; l >= 0; --l)
    if (pivot_row[l] != pivot_col[l])
      for (int k = 0; k < n; ++k)
        std::swap(at(k, pivot_row[l]), at(k, pivot_col[l]));
  return true;
}
